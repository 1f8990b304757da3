#include "gis/vector/GisTopology.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/vector/GisGeosGeometry.h"
#include "gis/vector/GisShapePolygon.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

// The polygon repair: a polygon the engine finds valid stays as it is; any other has its rings
// closed, its degenerate rings dropped and the rest made valid by the engine, whose polygonal
// result is written back as outer rings each followed by their holes.

namespace {

using FixRing = std::vector<TGIS_Point3D>;

// Rings as stored (layer coordinates), Z and M included.
std::vector<FixRing> storedRings(const TGIS_Shape &shape)
{
  const TGIS_ShapeLockLevel stored(shape, gisLockProjection);
  std::vector<FixRing> rings;
  for (std::int32_t part = 0; part < shape.GetNumParts(); ++part) {
    FixRing ring;
    const std::int32_t size = shape.GetPartSize(part);
    ring.reserve(std::size_t(size));
    for (std::int32_t pos = 0; pos < size; ++pos)
      ring.push_back(shape.GetPoint3D(part, pos));
    rings.push_back(std::move(ring));
  }
  return rings;
}

bool samePlace(const TGIS_Point3D &a, const TGIS_Point3D &b)
{
  return a.X == b.X && a.Y == b.Y;
}

bool isClosed(const FixRing &ring)
{
  return !ring.empty() && samePlace(ring.front(), ring.back());
}

bool allFinite(const FixRing &ring)
{
  return std::all_of(ring.begin(), ring.end(),
                     [](const TGIS_Point3D &p) { return std::isfinite(p.X) && std::isfinite(p.Y); });
}

bool hasThreeCorners(const FixRing &ring)
{
  std::set<std::pair<double, double>> corners;
  for (const TGIS_Point3D &p : ring) {
    corners.emplace(p.X, p.Y);
    if (corners.size() >= 3)
      return true;
  }
  return false;
}

// Twice the signed area (shoelace over consecutive vertices of a closed ring, relative to the
// first vertex for precision): negative for a clockwise ring.
double ringSignedSum(const FixRing &ring)
{
  double sum = 0;
  for (std::size_t i = 0; i + 1 < ring.size(); ++i)
    sum += (ring[i].X - ring[0].X) * (ring[i + 1].Y - ring[0].Y) -
           (ring[i + 1].X - ring[0].X) * (ring[i].Y - ring[0].Y);
  return sum;
}

bool needsRepair(const std::vector<FixRing> &rings)
{
  for (const FixRing &ring : rings)
    if (!isClosed(ring) || !allFinite(ring) || !hasThreeCorners(ring) || ringSignedSum(ring) == 0)
      return true;
  const TGIS_GeosGeometry geometry = GisRingsToGeos(rings, false);
  if (!geometry)
    return false;
  return GisGeosCheckedFlag(GEOSisValid_r(GisGeosContext(), geometry.get()), "validity") == 0;
}

FixRing sequenceRing(const GEOSGeometry *ring)
{
  GEOSContextHandle_t context = GisGeosContext();
  FixRing points;
  const GEOSCoordSequence *sequence = GEOSGeom_getCoordSeq_r(context, ring);
  unsigned size = 0;
  unsigned dimensions = 2;
  if (!sequence || !GEOSCoordSeq_getSize_r(context, sequence, &size))
    return points;
  GEOSCoordSeq_getDimensions_r(context, sequence, &dimensions);
  points.reserve(size);
  for (unsigned i = 0; i < size; ++i) {
    TGIS_Point3D ptg{0, 0, 0, 0};
    if (dimensions >= 3) {
      GEOSCoordSeq_getXYZ_r(context, sequence, i, &ptg.X, &ptg.Y, &ptg.Z);
      // Vertices the engine made up itself may come without a height.
      if (!std::isfinite(ptg.Z))
        ptg.Z = 0;
    } else {
      GEOSCoordSeq_getXY_r(context, sequence, i, &ptg.X, &ptg.Y);
    }
    points.push_back(ptg);
  }
  return points;
}

struct FixPolygon
{
  FixRing shell;
  std::vector<FixRing> holes;
  double area = 0;
};

void collectPolygons(const GEOSGeometry *geometry, std::vector<FixPolygon> &into)
{
  GEOSContextHandle_t context = GisGeosContext();
  if (GEOSisEmpty_r(context, geometry) == 1)
    return;
  const int type = GEOSGeomTypeId_r(context, geometry);
  if (type == GEOS_POLYGON) {
    FixPolygon polygon;
    polygon.shell = sequenceRing(GEOSGetExteriorRing_r(context, geometry));
    const int holes = GEOSGetNumInteriorRings_r(context, geometry);
    for (int i = 0; i < holes; ++i)
      polygon.holes.push_back(sequenceRing(GEOSGetInteriorRingN_r(context, geometry, i)));
    polygon.area = std::fabs(ringSignedSum(polygon.shell));
    if (polygon.area > 0)
      into.push_back(std::move(polygon));
    return;
  }
  if (type == GEOS_MULTIPOLYGON || type == GEOS_GEOMETRYCOLLECTION) {
    const int members = GEOSGetNumGeometries_r(context, geometry);
    for (int i = 0; i < members; ++i)
      collectPolygons(GEOSGetGeometryN_r(context, geometry, i), into);
  }
  // Lines and points left over by the repair bound no area.
}

void orient(FixRing &ring, bool clockwise)
{
  if ((ringSignedSum(ring) < 0) != clockwise)
    std::reverse(ring.begin(), ring.end());
}

// Starts a closed ring at a vertex that is not a vertex of other, so that the first-vertex test of
// the ring grouping never has to decide a point lying on other's outline.
void startOffOutline(FixRing &ring, const FixRing &other)
{
  if (ring.size() < 2 || other.empty())
    return;
  std::set<std::pair<double, double>> outline;
  for (const TGIS_Point3D &p : other)
    outline.emplace(p.X, p.Y);
  const std::size_t open = ring.size() - 1;
  for (std::size_t start = 0; start < open; ++start)
    if (!outline.count({ring[start].X, ring[start].Y})) {
      if (start == 0)
        return;
      FixRing turned(ring.begin() + std::ptrdiff_t(start), ring.begin() + std::ptrdiff_t(open));
      turned.insert(turned.end(), ring.begin(), ring.begin() + std::ptrdiff_t(start));
      turned.push_back(turned.front());
      ring = std::move(turned);
      return;
    }
}

// Merges each vertex within tolerance of the vertex kept before it into that one, and the ring's
// last vertex into its first; the ring stays closed.
void mergeNearVertices(FixRing &ring, double tolerance)
{
  const auto near = [tolerance](const TGIS_Point3D &a, const TGIS_Point3D &b) {
    return std::hypot(a.X - b.X, a.Y - b.Y) <= tolerance;
  };
  FixRing kept;
  kept.reserve(ring.size());
  for (std::size_t i = 0; i + 1 < ring.size(); ++i)
    if (kept.empty() || !near(ring[i], kept.back()))
      kept.push_back(ring[i]);
  while (kept.size() > 1 && near(kept.back(), kept.front()))
    kept.pop_back();
  if (!kept.empty())
    kept.push_back(kept.front());
  ring = std::move(kept);
}

// The repaired rings in the order the ring grouping reads back: polygons from the smallest outer
// ring up (an island inside a hole comes before the polygon holding it, so it is never read as
// one more hole of it), each outer ring clockwise and followed by its holes counter-clockwise.
std::vector<FixRing> repairedRings(const std::vector<FixRing> &rings, bool withZ, double tolerance)
{
  std::vector<FixRing> usable;
  for (FixRing ring : rings) {
    if (ring.empty() || !allFinite(ring))
      continue;
    if (!isClosed(ring))
      ring.push_back(ring.front());
    if (tolerance > 0)
      mergeNearVertices(ring, tolerance);
    if (!hasThreeCorners(ring))
      continue;
    usable.push_back(std::move(ring));
  }
  std::vector<FixRing> result;
  const TGIS_GeosGeometry input = GisRingsToGeos(usable, withZ);
  if (!input)
    return result;
  const TGIS_GeosGeometry valid(GisGeosChecked(GEOSMakeValid_r(GisGeosContext(), input.get()), "repair"));
  std::vector<FixPolygon> polygons;
  collectPolygons(valid.get(), polygons);
  std::stable_sort(polygons.begin(), polygons.end(),
                   [](const FixPolygon &a, const FixPolygon &b) { return a.area < b.area; });
  const FixRing *previousShell = nullptr;
  for (FixPolygon &polygon : polygons) {
    orient(polygon.shell, true);
    if (previousShell)
      startOffOutline(polygon.shell, *previousShell);
    result.push_back(polygon.shell);
    previousShell = &polygon.shell;
    for (FixRing &hole : polygon.holes) {
      orient(hole, false);
      startOffOutline(hole, polygon.shell);
      result.push_back(std::move(hole));
    }
  }
  return result;
}

// Rings into an emptied shape that is locked at gisLockProjection or above.
void writeRings(TGIS_Shape &target, const std::vector<FixRing> &rings, bool keepM)
{
  for (const FixRing &ring : rings) {
    target.AddPart();
    for (TGIS_Point3D ptg : ring) {
      if (!keepM)
        ptg.M = 0;
      target.AddPointUnconditional3D(ptg);
    }
  }
}

bool isRepairable(const TGIS_Shape &shape)
{
  return shape.ShapeType() == gisShapeTypePolygon;
}

// The repaired rings of a polygon, or nothing (with needed false) when it is valid as it is.
std::vector<FixRing> repairOf(const std::vector<FixRing> &rings, TGIS_DimensionType dim, double tolerance,
                              bool &needed)
{
  try {
    needed = needsRepair(rings);
    return needed ? repairedRings(rings, GisDimensionHasZ(dim), tolerance) : std::vector<FixRing>{};
  } catch (const Exception &failure) {
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_TOPOLOGY_CANTBEFIXED), failure, QString(), 0);
  }
}

} // namespace

void TGIS_Topology::FixShape(TGIS_Shape *shape)
{
  FixShape(shape, 0);
}

void TGIS_Topology::FixShape(TGIS_Shape *shape, double tolerance)
{
  if (!shape || !isRepairable(*shape))
    return;
  bool needed = false;
  const std::vector<FixRing> fixed = repairOf(storedRings(*shape), shape->Dimension(), tolerance, needed);
  if (!needed)
    return;
  const bool ownLock = shape->LockLevel() == gisLockNone;
  shape->Reset();
  if (ownLock)
    shape->Lock(gisLockProjection);
  try {
    const TGIS_ShapeLockLevel stored(*shape, gisLockProjection);
    writeRings(*shape, fixed, false);
  } catch (...) {
    if (ownLock)
      shape->Unlock();
    throw;
  }
  if (ownLock)
    shape->Unlock();
}

std::unique_ptr<TGIS_Shape> TGIS_Topology::FixShapeEx(TGIS_Shape *shape)
{
  if (!shape)
    return nullptr;
  if (!isRepairable(*shape))
    return shape->CreateCopy();
  const std::vector<FixRing> rings = storedRings(*shape);
  bool needed = false;
  const std::vector<FixRing> fixed = repairOf(rings, shape->Dimension(), 0, needed);
  auto copy = std::make_unique<TGIS_ShapePolygon>(nullptr, TGIS_GeometryBlock{}, false, shape->Uid(), shape->Layer(),
                                                  shape->Dimension());
  // Above gisLockProjection the copy neither widens the layer's extent nor marks the layer changed.
  copy->Lock(gisLockInternal);
  writeRings(*copy, needed ? fixed : rings, !needed);
  copy->Unlock();
  return copy;
}
