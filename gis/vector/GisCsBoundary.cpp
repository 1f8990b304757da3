/*
 * Builds the outline polygons of coordinate systems and intersects two of them. BoundingPolygon
 * gets both outlines from GetBoundaryShape in WGS, where they can be compared, intersects them
 * there and converts the vertices of the result with FromWGS into the coordinates of the system it
 * was called on. A system without an outline, or an intersection that throws, ends the work with
 * null.
 */
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsGeographic.h"
#include "gis/cs/GisCsProjected.h"
#include "gis/cs/GisCsValidArea.h"
#include "gis/vector/GisShapePolygon.h"

#include <numbers>
#include <span>

// The outlines of the areas coordinate systems can represent, and the area two systems share.

namespace {

std::unique_ptr<TGIS_ShapePolygon> ringPolygon(std::span<const TGIS_Point> _points)
{
  auto polygon = std::make_unique<TGIS_ShapePolygon>();
  polygon->Lock(gisLockExtent);
  polygon->AddPart();
  // Nothing here closes the ring: the points go in as given, which is why globe repeats its first
  // corner at the end.
  for (const TGIS_Point &ptg : _points)
    polygon->AddPointUnconditional(ptg);
  polygon->Unlock();
  return polygon;
}

} // namespace

std::unique_ptr<TGIS_ShapePolygon> TGIS_CSCoordinateSystem::GetBoundaryShape(bool)
{
  return nullptr;
}

std::unique_ptr<TGIS_ShapePolygon> TGIS_CSGeographicCoordinateSystem::GetBoundaryShape(bool)
{
  constexpr double pi = std::numbers::pi;
  const TGIS_Point globe[] = {{-pi, -pi / 2}, {-pi, pi / 2}, {pi, pi / 2}, {pi, -pi / 2}, {-pi, -pi / 2}};
  return ringPolygon(globe);
}

std::unique_ptr<TGIS_ShapePolygon> TGIS_CSProjectedCoordinateSystem::GetBoundaryShape(bool _wgs)
{
  std::vector<TGIS_Point> ring;
  // An empty boundary still gives a polygon, with one part and no points, not null.
  for (const TGIS_CSAreaSample &sample : ValidArea().Boundary())
    ring.push_back(_wgs ? sample.WGS : sample.Projected);
  return ringPolygon(ring);
}

std::unique_ptr<TGIS_ShapePolygon> TGIS_CSCoordinateSystem::BoundingPolygon(TGIS_CSCoordinateSystem *_cs)
{
  if (!_cs)
    return nullptr;
  const std::unique_ptr<TGIS_ShapePolygon> theirs = _cs->GetBoundaryShape(true);
  if (!theirs)
    return nullptr;
  const std::unique_ptr<TGIS_ShapePolygon> mine = GetBoundaryShape(true);
  if (!mine)
    return nullptr;
  std::unique_ptr<TGIS_Shape> common;
  try {
    common = theirs->Intersection(mine.get());
  } catch (const std::exception &) {
    return nullptr;
  }
  // Boundaries that only touch share no area.
  if (!common || common->ShapeType() != gisShapeTypePolygon)
    return nullptr;
  auto result = std::make_unique<TGIS_ShapePolygon>();
  result->Lock(gisLockExtent);
  for (std::int32_t part = 0; part < common->GetNumParts(); ++part) {
    result->AddPart();
    // Only the vertices are converted; the edges between them get no extra points.
    for (std::int32_t pos = 0; pos < common->GetPartSize(part); ++pos)
      result->AddPointUnconditional(FromWGS(common->GetPoint(part, pos)));
  }
  result->Unlock();
  return result;
}
