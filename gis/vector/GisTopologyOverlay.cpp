/*
 * Builds the overlay of two shapes as a new shape and finds the points where their linework meets,
 * both through GEOS. Combine converts the operands, puts an empty polygon in for a missing one,
 * runs the chosen operation and turns the result back into a shape. Crossings reduces areas to
 * their outlines, intersects the linework and then walks the result twice, once for single points
 * and once, after merging, for the ends of shared stretches.
 */
#include "gis/vector/GisTopology.h"

#include "gis/vector/GisGeosGeometry.h"
#include "gis/vector/GisShape.h"

// Overlay and crossing points through the engine.

namespace {

TGIS_GeosGeometry overlay(const GEOSGeometry *a, const GEOSGeometry *b, TGIS_TopologyCombineType operation)
{
  GEOSContextHandle_t context = GisGeosContext();
  switch (operation) {
  case gisTopologyCombineTypeUnion:
    return TGIS_GeosGeometry(GisGeosChecked(GEOSUnion_r(context, a, b), "union"));
  case gisTopologyCombineTypeIntersection:
    return TGIS_GeosGeometry(GisGeosChecked(GEOSIntersection_r(context, a, b), "intersection"));
  case gisTopologyCombineTypeDifference:
    return TGIS_GeosGeometry(GisGeosChecked(GEOSDifference_r(context, a, b), "difference"));
  case gisTopologyCombineTypeSymmetricalDifference:
    return TGIS_GeosGeometry(GisGeosChecked(GEOSSymDifference_r(context, a, b), "symmetrical difference"));
  }
  return nullptr;
}

// What of a shape can cross another's: a polygon's outline, else the geometry itself.
TGIS_GeosGeometry linework(TGIS_GeosGeometry geometry)
{
  GEOSContextHandle_t context = GisGeosContext();
  // Lines and points are handed back unchanged. For an area only the outline remains, so a polygon
  // lying inside another without touching its outline yields no crossings.
  if (GEOSGeom_getDimensions_r(context, geometry.get()) < 2)
    return geometry;
  return TGIS_GeosGeometry(GisGeosChecked(GEOSBoundary_r(context, geometry.get()), "boundary"));
}

// Compares coordinates exactly and scans the whole list, so nearly equal points both stay and the
// first one found keeps its place.
void addOnce(std::vector<TGIS_Point> &points, const TGIS_Point &ptg)
{
  for (const TGIS_Point &known : points)
    if (known.X == ptg.X && known.Y == ptg.Y)
      return;
  points.push_back(ptg);
}

void pointAt(const GEOSCoordSequence *sequence, unsigned index, std::vector<TGIS_Point> &into)
{
  TGIS_Point ptg{0, 0};
  GEOSCoordSeq_getXY_r(GisGeosContext(), sequence, index, &ptg.X, &ptg.Y);
  addOnce(into, ptg);
}

// Single points as they are (wanting points), or both ends of each line (wanting lines).
void crossingPoints(const GEOSGeometry *geometry, bool lines, std::vector<TGIS_Point> &into)
{
  GEOSContextHandle_t context = GisGeosContext();
  if (GEOSisEmpty_r(context, geometry) == 1)
    return;
  const int type = GEOSGeomTypeId_r(context, geometry);
  if (type == GEOS_POINT || type == GEOS_LINESTRING || type == GEOS_LINEARRING) {
    // One pass takes either points or lines, so the walk over the unmerged intersection does not
    // report the inner cut ends of a shared stretch.
    if ((type != GEOS_POINT) != lines)
      return;
    const GEOSCoordSequence *sequence = GEOSGeom_getCoordSeq_r(context, geometry);
    unsigned size = 0;
    if (!sequence || !GEOSCoordSeq_getSize_r(context, sequence, &size) || size == 0)
      return;
    pointAt(sequence, 0, into);
    // A closed line has equal ends, which addOnce reduces to one point.
    if (size > 1)
      pointAt(sequence, size - 1, into);
    return;
  }
  if (type == GEOS_POLYGON)
    return;
  const int members = GEOSGetNumGeometries_r(context, geometry);
  for (int i = 0; i < members; ++i)
    crossingPoints(GEOSGetGeometryN_r(context, geometry, i), lines, into);
}

} // namespace

std::unique_ptr<TGIS_Shape> TGIS_Topology::Combine(const TGIS_Shape *shape1, const TGIS_Shape *shape2,
                                                   TGIS_TopologyCombineType operation)
{
  if (!shape1)
    return nullptr;
  TGIS_GeosGeometry a = GisShapeToGeos(*shape1);
  TGIS_GeosGeometry b = shape2 ? GisShapeToGeos(*shape2) : nullptr;
  // An empty or missing operand is nowhere: the union and the differences keep the other one.
  if (!a && !b)
    return nullptr;
  GEOSContextHandle_t context = GisGeosContext();
  // The engine needs two geometries. With an empty first operand the intersection and the plain
  // difference come out empty, while the union gives the second operand.
  if (!a)
    a.reset(GisGeosChecked(GEOSGeom_createEmptyPolygon_r(context), "empty"));
  if (!b)
    b.reset(GisGeosChecked(GEOSGeom_createEmptyPolygon_r(context), "empty"));
  const TGIS_GeosGeometry result = overlay(a.get(), b.get(), operation);
  // The result is written in the coordinates the first shape was read in: a lock level from
  // gisLockProjection up maps to that one, a lower one to gisLockExtent.
  const TGIS_Lock level = shape1->LockLevel() >= gisLockProjection ? gisLockProjection : gisLockExtent;
  return GisGeosToShape(result.get(), shape1->Layer(), shape1->Dimension(), level);
}

std::vector<TGIS_Point> TGIS_Topology::Crossings(const TGIS_Shape *shape1, const TGIS_Shape *shape2)
{
  std::vector<TGIS_Point> points;
  if (!shape1 || !shape2)
    return points;
  TGIS_GeosGeometry a = GisShapeToGeos(*shape1);
  TGIS_GeosGeometry b = GisShapeToGeos(*shape2);
  if (!a || !b)
    return points;
  a = linework(std::move(a));
  b = linework(std::move(b));
  const TGIS_GeosGeometry meeting(
      GisGeosChecked(GEOSIntersection_r(GisGeosContext(), a.get(), b.get()), "intersection"));
  // Single points are taken before the merge, because merging keeps only lines.
  crossingPoints(meeting.get(), false, points);
  // The engine cuts a shared stretch at every vertex: merged, it gives its true ends.
  const TGIS_GeosGeometry stretches(GisGeosChecked(GEOSLineMerge_r(GisGeosContext(), meeting.get()), "merge"));
  crossingPoints(stretches.get(), true, points);
  return points;
}
