/*
 * Turns a GEOS geometry into a new shape for a layer. collect walks the geometry, opens nested
 * collections and copies the coordinates into separate lists of points, lines and polygons;
 * GisGeosToShape then builds one shape from the highest dimension found. The source geometry is
 * only read and stays with its owner, and only X and Y are carried over.
 */
#include "gis/vector/GisGeosGeometry.h"

#include "gis/vector/GisShapeArc.h"
#include "gis/vector/GisShapeMultiPoint.h"
#include "gis/vector/GisShapePoint.h"
#include "gis/vector/GisShapePolygon.h"

#include <algorithm>
#include <vector>

// The way back from the engine: its results (overlays, crossings) become shapes.

namespace {

using Chain = std::vector<TGIS_Point>;

// The members of a geometry sorted by dimension; nested collections are opened up.
struct GeosComponents
{
  Chain points;
  std::vector<Chain> lines;
  // Each polygon's outer ring first, its holes after it.
  std::vector<std::vector<Chain>> polygons;
};

Chain sequencePoints(const GEOSGeometry *geometry)
{
  GEOSContextHandle_t context = GisGeosContext();
  Chain chain;
  // The sequence still belongs to the geometry and must not be destroyed here.
  const GEOSCoordSequence *sequence = GEOSGeom_getCoordSeq_r(context, geometry);
  unsigned size = 0;
  // A sequence that cannot be read gives an empty chain, not an exception.
  if (!sequence || !GEOSCoordSeq_getSize_r(context, sequence, &size))
    return chain;
  chain.reserve(size);
  for (unsigned i = 0; i < size; ++i) {
    TGIS_Point ptg{0, 0};
    GEOSCoordSeq_getXY_r(context, sequence, i, &ptg.X, &ptg.Y);
    chain.push_back(ptg);
  }
  return chain;
}

void collect(const GEOSGeometry *geometry, GeosComponents &into)
{
  GEOSContextHandle_t context = GisGeosContext();
  // An empty polygon would otherwise be listed and make the result a polygon, hiding real lines or
  // points beside it.
  if (GEOSisEmpty_r(context, geometry) == 1)
    return;
  switch (GEOSGeomTypeId_r(context, geometry)) {
  case GEOS_POINT: {
    const Chain chain = sequencePoints(geometry);
    into.points.insert(into.points.end(), chain.begin(), chain.end());
    break;
  }
  case GEOS_LINESTRING:
  case GEOS_LINEARRING:
    into.lines.push_back(sequencePoints(geometry));
    break;
  case GEOS_POLYGON: {
    std::vector<Chain> rings;
    // The outer ring has to go in first, since GisGeosToShape tells it from the holes by index 0
    // alone.
    rings.push_back(sequencePoints(GEOSGetExteriorRing_r(context, geometry)));
    const int holes = GEOSGetNumInteriorRings_r(context, geometry);
    for (int i = 0; i < holes; ++i)
      rings.push_back(sequencePoints(GEOSGetInteriorRingN_r(context, geometry, i)));
    into.polygons.push_back(std::move(rings));
    break;
  }
  // Multi-part geometries and collections are taken apart member by member, so their nesting
  // leaves no trace in the lists.
  default: {
    const int members = GEOSGetNumGeometries_r(context, geometry);
    for (int i = 0; i < members; ++i)
      collect(GEOSGetGeometryN_r(context, geometry, i), into);
  }
  }
}

double clockwiseArea(const Chain &ring)
{
  double twice = 0;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
    twice += (ring[j].X - ring[i].X) * (ring[j].Y + ring[i].Y);
  // Positive for a clockwise ring (with Y up).
  return twice / 2;
}

void addChain(TGIS_Shape &shape, const Chain &chain, bool skipClosingPoint)
{
  shape.AddPart();
  // Polygon rings are stored without the repeated end point: (0,0), (0,2), (2,2), (0,0) adds three
  // points, and GisRingsToGeos closes the ring again on the way back. A chain of one point keeps
  // it.
  std::size_t count = chain.size();
  if (skipClosingPoint && count > 1 && chain.front().X == chain.back().X && chain.front().Y == chain.back().Y)
    --count;
  for (std::size_t i = 0; i < count; ++i)
    shape.AddPointUnconditional(chain[i]);
}

// Builds the shape between Lock and Unlock, unlocking also when an exception passes.
template <class Kind, class Fill>
std::unique_ptr<TGIS_Shape> built(TGIS_LayerVector *layer, TGIS_DimensionType dim, TGIS_Lock level, Fill fill)
{
  auto shape = std::make_unique<Kind>(nullptr, TGIS_GeometryBlock{}, false, -1, layer, dim);
  shape->Lock(level);
  try {
    fill(*shape);
  } catch (...) {
    shape->Unlock();
    throw;
  }
  // Stands outside the try block, so an exception from this call does not lead to a second Unlock.
  shape->Unlock();
  return shape;
}

} // namespace

std::unique_ptr<TGIS_Shape> GisGeosToShape(const GEOSGeometry *geometry, TGIS_LayerVector *layer,
                                           TGIS_DimensionType dim, TGIS_Lock level)
{
  if (!geometry)
    return nullptr;
  GeosComponents parts;
  collect(geometry, parts);
  // The order of these tests picks the highest dimension: an overlay result of one polygon and a
  // touching line becomes the polygon alone.
  if (!parts.polygons.empty())
    return built<TGIS_ShapePolygon>(layer, dim, level, [&](TGIS_Shape &shape) {
      // The rings of all polygons become parts of one shape. Which polygon a ring came from is not
      // recorded; GisRingsToGeos works it out again from the nesting.
      for (const std::vector<Chain> &polygon : parts.polygons)
        for (std::size_t ring = 0; ring < polygon.size(); ++ring) {
          // A copy, so that reversing leaves the collected ring as it was.
          Chain points = polygon[ring];
          const bool clockwise = clockwiseArea(points) > 0;
          // Outer rings run clockwise, holes against them, as Area and Centroid expect.
          if (clockwise != (ring == 0))
            std::reverse(points.begin(), points.end());
          addChain(shape, points, true);
        }
    });
  // Closed lines keep their last point here, as dropping it would open them.
  if (!parts.lines.empty())
    return built<TGIS_ShapeArc>(layer, dim, level, [&](TGIS_Shape &shape) {
      for (const Chain &line : parts.lines)
        addChain(shape, line, false);
    });
  if (parts.points.size() == 1)
    return built<TGIS_ShapePoint>(layer, dim, level, [&](TGIS_Shape &shape) { addChain(shape, parts.points, false); });
  // All points go into a single part of the multipoint.
  if (!parts.points.empty())
    return built<TGIS_ShapeMultiPoint>(layer, dim, level,
                                       [&](TGIS_Shape &shape) { addChain(shape, parts.points, false); });
  // Reached when the geometry, or every member of it, was empty.
  return nullptr;
}
