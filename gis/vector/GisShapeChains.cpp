/*
 * Measures distances and lengths along the parts of a shape, and tests its vertices and segments
 * against a circle. The plain versions work in map units on the points as read, the CS versions on
 * the earth's surface after converting them to geographic coordinates. Distance functions return
 * 1.7e308 when there is nothing to measure to, so a caller looking for a minimum can compare
 * results directly. Points that could not be converted carry a marker value, which several of the
 * loops test for in order to leave the affected segments out.
 */
#include "gis/vector/GisShapeChains.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/cs/GisCsDatum.h"
#include "gis/cs/GisCsEllipsoid.h"
#include "gis/cs/GisCsGeographic.h"
#include "gis/cs/GisCsProjected.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"

#include <cmath>
#include <numbers>

// Finds the nearest point on one part, treated as an open chain, and returns it in proj. If there
// is nothing to measure, proj is the query point itself.
double GisChainDistance(const TGIS_Shape &shape, const TGIS_Point &ptg, std::int32_t part, TGIS_Point &proj)
{
  proj = ptg;
  double best = 1.7e308;
  if (shape.IsEmpty() || part < 0 || part >= shape.GetNumParts())
    return best;
  const std::int32_t size = shape.GetPartSize(part);
  // A single vertex forms no segment, so it is measured directly.
  if (size == 1) {
    proj = shape.GetPoint(part, 0);
    return GisPointsDistance(ptg, proj);
  }
  TGIS_Point previous = size > 0 ? shape.GetPoint(part, 0) : ptg;
  for (std::int32_t i = 1; i < size; ++i) {
    const TGIS_Point current = shape.GetPoint(part, i);
    // Both ends must be usable. One bad vertex therefore drops the two segments that meet in it,
    // but not the rest of the chain.
    if (!GisIsUnconverted(previous.X, previous.Y) && !GisIsUnconverted(current.X, current.Y)) {
      const double distance = GisPointToSegmentDistance(previous, current, ptg);
      if (distance < best) {
        best = distance;
        proj = GisNearestPointOnSegment(previous, current, ptg);
      }
    }
    previous = current;
  }
  return best;
}

namespace {

// The distance to the great-circle segment between two vertices (in WGS 84), with the nearest
// point back in map coordinates; two equal ends measure to the vertex.
double segmentDistanceCS(const TGIS_Shape &shape, const TGIS_Point &query, const TGIS_Point &a, const TGIS_Point &b,
                         TGIS_Point &proj)
{
  // Two equal ends define no great circle, so this case cannot go to the segment formula.
  if (GisIsSamePoint(a, b)) {
    proj = shape.FromWGS(a);
    return TGIS_Shape::GeodesicDistance(query, a);
  }
  TGIS_Point nearest{0, 0};
  const double distance = TGIS_Shape::GeodesicDistanceToSegment(query, a, b, nearest, false);
  proj = shape.FromWGS(nearest);
  return distance;
}

} // namespace

// Finds the nearest vertex first and then measures only the segments that meet in it, which avoids
// the costlier geodesic calculation for the whole part. With ring set, the last vertex is expected
// to repeat the first.
double GisChainDistanceCS(const TGIS_Shape &shape, const TGIS_Point &ptg, std::int32_t part, TGIS_Point &proj,
                          bool ring)
{
  proj = ptg;
  if (shape.IsEmpty() || part < 0 || part >= shape.GetNumParts())
    return 1.7e308;
  const std::int32_t size = shape.GetPartSize(part);
  if (size == 0)
    return 1.7e308;
  const TGIS_Point query = shape.ToWGS(ptg);
  const auto vertexWGS = [&](std::int32_t i) { return shape.ToWGS(shape.GetPoint(part, i)); };

  // The shape may already know the nearest vertex. An index outside this part is not usable, and
  // the search below replaces it.
  std::int32_t k = shape.IndexDist2PartCS();
  if (k < 0 || k >= size) {
    double best = 1.7e308;
    k = 0;
    for (std::int32_t i = 0; i < size; ++i) {
      const double distance = TGIS_Shape::SphericalDistance(query, vertexWGS(i));
      // The comparison is strict, so the first of several equally near vertices is kept. In a ring
      // that prefers vertex 0 to the closing vertex at the same place.
      if (distance < best) {
        best = distance;
        k = i;
      }
    }
  }
  if (size == 1) {
    proj = shape.GetPoint(part, 0);
    return TGIS_Shape::GeodesicDistance(query, vertexWGS(0));
  }
  if (size == 2)
    return segmentDistanceCS(shape, query, vertexWGS(0), vertexWGS(1), proj);

  const TGIS_Point vk = vertexWGS(k);
  const bool hasPrevious = k > 0 || ring;
  const bool hasNext = k < size - 1;
  // In a ring the last vertex equals vertex 0, so the one before vertex 0 is size - 2: with 5
  // vertices that is index 3. Using size - 1 would give a segment of no length.
  const std::int32_t previousIndex = k > 0 ? k - 1 : size - 2;
  // These two cases return early because one neighbour is missing. The part has at least 3
  // vertices here, so the other neighbour exists.
  if (!hasNext)
    return segmentDistanceCS(shape, query, vertexWGS(k - 1), vk, proj);
  if (!hasPrevious)
    return segmentDistanceCS(shape, query, vk, vertexWGS(k + 1), proj);
  TGIS_Point before{0, 0};
  TGIS_Point after{0, 0};
  const double toPrevious = segmentDistanceCS(shape, query, vertexWGS(previousIndex), vk, before);
  const double toNext = segmentDistanceCS(shape, query, vk, vertexWGS(k + 1), after);
  if (toNext < toPrevious) {
    proj = after;
    return toNext;
  }
  proj = before;
  return toPrevious;
}

// Adds up the segment lengths of one part, or of all parts when part is negative. An empty shape
// or a part past the end gives 0.
double GisChainLength(const TGIS_Shape &shape, std::int32_t part, bool skipUnconverted)
{
  if (shape.IsEmpty())
    return 0;
  const std::int32_t parts = shape.GetNumParts();
  if (part >= parts)
    return 0;
  double length = 0;
  for (std::int32_t p = part < 0 ? 0 : part; p <= (part < 0 ? parts - 1 : part); ++p) {
    const std::int32_t size = shape.GetPartSize(p);
    if (size == 0)
      continue;
    TGIS_Point previous = shape.GetPoint(p, 0);
    for (std::int32_t i = 1; i < size; ++i) {
      const TGIS_Point current = shape.GetPoint(p, i);
      if (!skipUnconverted ||
          (!GisIsUnconverted(previous.X, previous.Y) && !GisIsUnconverted(current.X, current.Y)))
        length += GisPointsDistance(previous, current);
      previous = current;
    }
  }
  return length;
}

// Length on the ellipsoid for one part, or for all with -1. The result is -1 when the coordinate
// system has no ellipsoid or the part does not exist, so callers must test for it before adding
// results. An empty shape asked for all parts gives 0.
double GisChainLengthCS(const TGIS_Shape &shape, std::int32_t part, bool viaGeographic)
{
  TGIS_CSCoordinateSystem *cs = shape.MeasureCS();
  TGIS_CSGeographicCoordinateSystem *geographic = nullptr;
  // A projected system is measured on the geographic system beneath it. A null or other kind of
  // system leaves geographic null and ends in -1.
  if (auto *projected = dynamic_cast<TGIS_CSProjectedCoordinateSystem *>(cs))
    geographic = projected->Geocs();
  else
    geographic = dynamic_cast<TGIS_CSGeographicCoordinateSystem *>(cs);
  if (!geographic || !geographic->Datum() || !geographic->Datum()->Ellipsoid())
    return -1;
  const std::int32_t parts = shape.IsEmpty() ? 0 : shape.GetNumParts();
  if (part >= parts || part < -1)
    return -1;
  const TGIS_CSEllipsoid *ellipsoid = geographic->Datum()->Ellipsoid();
  // With an active transform the points are read in the viewer's system, which cs then is;
  // otherwise the stored points are in the layer's.
  const bool transformActive = cs != shape.Layer()->CS();
  // The lock is held until the function returns, so it covers every GetPoint call below.
  std::unique_ptr<TGIS_ShapeLockLevel> stored;
  if (!transformActive)
    stored = std::make_unique<TGIS_ShapeLockLevel>(shape, gisLockProjection);
  const auto converted = [&](const TGIS_Point &ptg) {
    if (!viaGeographic)
      return cs->ToWGS(ptg);
    // This route yields degrees while Distance is given radians, so 180 becomes pi.
    const TGIS_Point degrees = cs->ToCS(geographic, ptg);
    constexpr double toRadians = std::numbers::pi / 180;
    return TGIS_Point{degrees.X * toRadians, degrees.Y * toRadians};
  };
  double length = 0;
  for (std::int32_t p = part < 0 ? 0 : part; p <= (part < 0 ? parts - 1 : part); ++p) {
    const std::int32_t size = shape.GetPartSize(p);
    if (size == 0)
      continue;
    TGIS_Point previous = converted(shape.GetPoint(p, 0));
    for (std::int32_t i = 1; i < size; ++i) {
      const TGIS_Point current = converted(shape.GetPoint(p, i));
      // The test uses absolute values so that a marker with a negative sign is recognised too.
      if (!GisIsUnconverted(std::fabs(previous.X), std::fabs(previous.Y)) &&
          !GisIsUnconverted(std::fabs(current.X), std::fabs(current.Y)))
        length += ellipsoid->Distance(previous, current);
      previous = current;
    }
  }
  return length;
}

// A quick test that can rule a shape out but not confirm a hit. With centre (0, 0), radius 5 and a
// box from (4, 4) to (10, 10) it returns true, although the nearest corner is about 5.66 away.
// Touching edges count as meeting.
bool GisCircleBoxMeetsShape(const TGIS_Shape &shape, const TGIS_Point &center, double radius)
{
  const TGIS_Extent box = shape.Extent();
  return !(center.X + radius < box.XMin || center.X - radius > box.XMax || center.Y + radius < box.YMin ||
           center.Y - radius > box.YMax);
}

namespace {

// Runs the test on each vertex, part by part, and stops at the first one that passes. A shape
// without vertices gives false.
template <class Test>
bool anyVertex(const TGIS_Shape &shape, Test test)
{
  const std::int32_t parts = shape.GetNumParts();
  for (std::int32_t p = 0; p < parts; ++p) {
    const std::int32_t size = shape.GetPartSize(p);
    for (std::int32_t i = 0; i < size; ++i)
      if (test(shape.GetPoint(p, i)))
        return true;
  }
  return false;
}

} // namespace

bool GisAnyVertexWithin(const TGIS_Shape &shape, const TGIS_Point &center, double radius)
{
  return anyVertex(shape, [&](const TGIS_Point &ptg) { return GisPointsDistance(center, ptg) <= radius; });
}

// Looks for a vertex that is not within the radius. Writing it as a negated comparison makes a NaN
// distance count as outside. A shape without vertices gives true.
bool GisEveryVertexWithin(const TGIS_Shape &shape, const TGIS_Point &center, double radius)
{
  return !anyVertex(shape, [&](const TGIS_Point &ptg) { return !(GisPointsDistance(center, ptg) <= radius); });
}

// Catches shapes that cross the circle with all their vertices outside. The segment from (-10, 0)
// to (10, 0) passes a centre at (0, 3) at distance 3, so radius 5 finds it, though both ends are
// more than 10 away. A part with a single vertex has no segment and is not found here.
bool GisAnySegmentWithin(const TGIS_Shape &shape, const TGIS_Point &center, double radius)
{
  const std::int32_t parts = shape.GetNumParts();
  for (std::int32_t p = 0; p < parts; ++p) {
    const std::int32_t size = shape.GetPartSize(p);
    for (std::int32_t i = 1; i < size; ++i)
      if (GisPointToSegmentDistance(shape.GetPoint(p, i - 1), shape.GetPoint(p, i), center) <= radius)
        return true;
  }
  return false;
}
