/*
 * Checks how polygons keep their rings closed and how they are measured, clipped and tested
 * against points and circles. Several tests turn corner lists into a polygon with polygonOfRings,
 * and some read a stored ring back with polygonRingPoints to compare it point by point. Corner
 * lists leave out the closing point because AddPoint supplies it. Under a lock that closing waits
 * until Unlock, so the ring is then compared both before and after the call.
 */
#include "gis/core/GisPointsAndExtents.h"
#include "gis/vector/GisLayerVectorRoutines.h"
#include "gis/vector/GisShapeArc.h"
#include "gis/vector/GisShapeMultiPoint.h"
#include "gis/vector/GisShapePoint.h"
#include "gis/vector/GisShapePolygon.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using PolygonRings = std::vector<std::vector<TGIS_Point>>;

// Outer rings, holes and islands all go in as plain parts; only their coordinates and direction
// tell them apart.
std::unique_ptr<TGIS_ShapePolygon> polygonOfRings(const PolygonRings &rings)
{
  auto polygon = std::make_unique<TGIS_ShapePolygon>();
  for (const auto &ring : rings) {
    polygon->AddPart();
    for (const TGIS_Point &p : ring)
      polygon->AddPoint(p);
  }
  return polygon;
}

// The closing point is included, since the part size counts it: a ring given by three corners
// comes back with four points.
std::vector<TGIS_Point> polygonRingPoints(const TGIS_Shape &shape, std::int32_t part)
{
  std::vector<TGIS_Point> points;
  for (std::int32_t i = 0; i < shape.GetPartSize(part); ++i)
    points.push_back(shape.GetPoint(part, i));
  return points;
}

// Compares position by position, so the same ring started at another corner counts as different.
// The size check keeps b[i] within range.
bool samePolygonRing(const std::vector<TGIS_Point> &a, const std::vector<TGIS_Point> &b)
{
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!GisIsSamePoint(a[i], b[i]))
      return false;
  return true;
}

const TGIS_Point ringA{0, 0};
const TGIS_Point ringB{4, 0};
const TGIS_Point ringC{4, 3};

} // namespace

TEST(ShapePolygon, AddPointKeepsTheRingClosed)
{
  struct Case
  {
    const char *name;
    bool locked;
    std::vector<TGIS_Point> added;
    std::vector<TGIS_Point> stored;
  };
  const Case cases[] = {
      {"one point is held twice", false, {ringA}, {ringA, ringA}},
      {"closed after every point", false, {ringA, ringB, ringC}, {ringA, ringB, ringC, ringA}},
      {"the first point again adds nothing", false, {ringA, ringB, ringC, ringA}, {ringA, ringB, ringC, ringA}},
      {"under a lock the closing waits", true, {ringA, ringB, ringC}, {ringA, ringB, ringC}},
  };
  for (const Case &c : cases) {
    TGIS_ShapePolygon polygon;
    // The lock must come before the first point, or that point would already be stored with its
    // closing copy.
    if (c.locked)
      polygon.Lock(gisLockExtent);
    polygon.AddPart();
    for (const TGIS_Point &p : c.added)
      polygon.AddPoint(p);
    EXPECT_TRUE(samePolygonRing(polygonRingPoints(polygon, 0), c.stored)) << c.name;
    if (c.locked) {
      // Unlock does the closing that was put off: the three stored points become four.
      polygon.Unlock();
      EXPECT_TRUE(samePolygonRing(polygonRingPoints(polygon, 0), {ringA, ringB, ringC, ringA})) << c.name;
    }
  }
}

TEST(ShapePolygon, AddPointUnconditionalAlwaysRecloses)
{
  TGIS_ShapePolygon polygon;
  polygon.AddPart();
  // AddPoint would take the last ringA as the closing point and store four points. Here it is kept
  // as a vertex and the ring is closed after it, giving five. Closings made by earlier calls do
  // not pile up between the vertices.
  for (const TGIS_Point &p : {ringA, ringB, ringC, ringA})
    polygon.AddPointUnconditional(p);
  EXPECT_TRUE(samePolygonRing(polygonRingPoints(polygon, 0), {ringA, ringB, ringC, ringA, ringA}));
}

TEST(ShapePolygon, AreaCentroidAndLengthOfASquareWithACentredHole)
{
  // The hole runs against the outer ring, as shapefiles keep them.
  const auto polygonOwner = polygonOfRings({{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {{3, 3}, {7, 3}, {7, 7}, {3, 7}}});
  const auto &polygon = *polygonOwner;
  EXPECT_DOUBLE_EQ(polygon.Area(), 100 - 16);
  // The hole is centred on (5, 5) as well, so taking it out does not move the centroid: (100 * 5 -
  // 16 * 5) / 84 = 5.
  EXPECT_TRUE(GisIsSamePoint(polygon.Centroid(), TGIS_Point{5, 5}));
  // The hole's border counts too, and so do the closing edges that were never passed in: 4 * 10 +
  // 4 * 4.
  EXPECT_DOUBLE_EQ(polygon.Length(), 40 + 16);
  EXPECT_DOUBLE_EQ(polygon.PartLength(1), 16);
  // The parts are 0 and 1; an index past the last one measures 0.
  EXPECT_EQ(polygon.PartLength(2), 0);
}

TEST(ShapePolygon, DistanceInsideARingComesOutSlightlyNearer)
{
  const auto polygonOwner = polygonOfRings({{{0, 0}, {0, 100}, {100, 100}, {100, 0}}});
  const auto &polygon = *polygonOwner;
  TGIS_Point nearest{0, 0};
  struct Case
  {
    TGIS_Point query;
    double precision;
    double distance;
  };
  // Inside the ring the result is the smaller of precision and edge distance, times 0.95: at (50,
  // 50) the edge is 50 away, so 10 * 0.95 = 9.5. A polygon holding the query point therefore beats
  // a shape that is exactly as far away as its edge.
  const Case cases[] = {
      {{50, 50}, 10, 9.5},       // deep inside: the precision, times 0.95
      {{50, 3}, 10, 3 * 0.95},   // inside near an edge: the edge, times 0.95
      {{50, -3}, 10, 3},         // outside: the plain distance
      {{50, 50}, -1, 50},        // a negative precision switches the inside rule off
  };
  for (const Case &c : cases)
    EXPECT_DOUBLE_EQ(polygon.Distance2Part(c.query, c.precision, 0, nearest), c.distance) << c.query.Y;
}

TEST(ShapePolygon, ClippingKeepsRingsClosedAndDropsEdgeTouches)
{
  const TGIS_Extent rectangle{0, 0, 10, 10};
  // Touches the rectangle along its right edge only.
  EXPECT_EQ(polygonOfRings({{{10, 2}, {20, 2}, {20, 8}, {10, 8}}})->ClipToExtent(rectangle, false), nullptr);
  // Wholly outside.
  EXPECT_EQ(polygonOfRings({{{20, 20}, {30, 20}, {30, 30}}})->ClipToExtent(rectangle, false), nullptr);

  // Half inside: the part left of x = 10, closed along the edge.
  const auto half = polygonOfRings({{{5, 2}, {15, 2}, {15, 8}, {5, 8}}})->ClipToExtent(rectangle, false);
  ASSERT_NE(half, nullptr);
  // What remains spans x 5 to 10 and y 2 to 8, so 5 * 6 = 30.
  EXPECT_DOUBLE_EQ(half->Area(), 30);
  const auto ring = polygonRingPoints(*half, 0);
  EXPECT_TRUE(GisIsSamePoint(ring.front(), ring.back()));

  // Around the rectangle: the clip is the rectangle itself, by the corners it passes.
  const auto around = polygonOfRings({{{-5, -5}, {15, -5}, {15, 15}, {-5, 15}}})->ClipToExtent(rectangle, false);
  ASSERT_NE(around, nullptr);
  EXPECT_DOUBLE_EQ(around->Area(), 100);
}

TEST(ShapePolygon, PointOnShapeOfACShapeLiesInside)
{
  // A C opening to the right: its centroid falls in the opening.
  const auto polygonOwner = polygonOfRings({{{0, 0}, {10, 0}, {10, 2}, {2, 2}, {2, 8}, {10, 8}, {10, 10}, {0, 10}}});
  const auto &polygon = *polygonOwner;
  // Guards the test itself: with the centroid inside, returning it would be enough to pass. The
  // spine has area 20 at x = 1 and the arms 32 at x = 6, so the centroid is at x = 212 / 52, about
  // 4.08, and y = 5, in the opening.
  ASSERT_FALSE(GisPointInPolygon(polygon.Centroid(), &polygon));
  const TGIS_Point inside = polygon.PointOnShape();
  EXPECT_TRUE(GisPointInPolygon(inside, &polygon)) << inside.X << " " << inside.Y;
}

TEST(ShapePolygon, CommonPointTestsEveryIsland)
{
  const auto islandsOwner = polygonOfRings({{{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {{4, 4}, {6, 4}, {6, 6}, {4, 6}}});
  const auto &islands = *islandsOwner;
  TGIS_ShapePoint inSecond;
  inSecond.AddPart();
  inSecond.AddPoint(TGIS_Point{5, 5});
  TGIS_ShapePoint between;
  between.AddPart();
  // (3, 3) lies within the joint extent {0, 0, 6, 6} but in neither island, so an extent test
  // alone would answer wrongly.
  between.AddPoint(TGIS_Point{3, 3});
  EXPECT_TRUE(islands.IsCommonPoint(&inSecond));
  EXPECT_EQ(islands.IsCommonPoint(&inSecond), inSecond.IsCommonPoint(&islands));
  EXPECT_FALSE(islands.IsCommonPoint(&between));
}

TEST(ShapePolygon, CirclesMeetThePolygonByVertexInteriorOrEdge)
{
  const auto polygonOwner = polygonOfRings({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
  const auto &polygon = *polygonOwner;
  struct Case
  {
    TGIS_Point center;
    double radius;
    TGIS_InsideType itype;
    bool inside;
  };
  // Full needs the farthest corner, 5 * sqrt(2) or about 7.071 from the centre, so 7.08 holds the
  // square and 7 does not. Partial counts mere contact: the edge y = 0 is exactly 1 from (5, -1).
  // Centroid looks at (5, 5) alone, so even radius 0.1 is enough.
  const Case cases[] = {
      {{5, 5}, 1, gisInsideTypePartial, true},   // centre inside
      {{5, -1}, 1, gisInsideTypePartial, true},  // touches an edge
      {{5, -1}, 0.9, gisInsideTypePartial, false},
      {{5, 5}, 7.08, gisInsideTypeFull, true},
      {{5, 5}, 7, gisInsideTypeFull, false},
      {{5, 5}, 0.1, gisInsideTypeCentroid, true},
  };
  for (const Case &c : cases)
    EXPECT_EQ(polygon.IsInsideCircle(c.center, c.radius, c.itype), c.inside)
        << c.center.X << "," << c.center.Y << " r " << c.radius;
}
