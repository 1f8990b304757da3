/*
 * Checks the shape that holds loose points: how it stores them, clips them, measures distance to
 * them and tests them against circles and polygons. All points sit in part 0, and the helpers
 * depend on that when they read them back. Where several outcomes are possible, a table of cases
 * runs through one loop, with a name or the inputs printed on failure.
 */
#include "gis/core/GisPointsAndExtents.h"
#include "gis/vector/GisShapeMultiPoint.h"
#include "gis/vector/GisShapePolygon.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The part is added before the points, and a shape made this way can be read back with
// multiPointVertices in the same order.
std::unique_ptr<TGIS_ShapeMultiPoint> multiPointOf(std::initializer_list<TGIS_Point> points)
{
  auto shape = std::make_unique<TGIS_ShapeMultiPoint>();
  shape->AddPart();
  for (const TGIS_Point &p : points)
    shape->AddPoint(p);
  return shape;
}

// Counts the points of the whole shape but reads them from part 0, which works only while there is
// a single part.
std::vector<TGIS_Point> multiPointVertices(const TGIS_Shape &shape)
{
  std::vector<TGIS_Point> points;
  for (std::int32_t i = 0; i < shape.GetNumPoints(); ++i)
    points.push_back(shape.GetPoint(0, i));
  return points;
}

// Compares by position, so the same points in another order do not match.
bool sameMultiPointVertices(const std::vector<TGIS_Point> &a, const std::vector<TGIS_Point> &b)
{
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!GisIsSamePoint(a[i], b[i]))
      return false;
  return true;
}

} // namespace

TEST(ShapeMultiPoint, AllPointsStayInOnePart)
{
  const auto shapeOwner = multiPointOf({{1, 1}, {3, 2}});
  auto &shape = *shapeOwner;
  // A second AddPart starts no new part; the next point joins the first two.
  shape.AddPart();
  shape.AddPoint(TGIS_Point{-1, 5});
  EXPECT_EQ(shape.GetNumParts(), 1);
  EXPECT_EQ(shape.GetNumPoints(), 3);
  EXPECT_EQ(shape.GetPartSize(0), 3);
  EXPECT_EQ(shape.GetPartOffset(0), 0);
  EXPECT_TRUE(GisIsSameExtent(shape.Extent(), TGIS_Extent{-1, 1, 3, 5}));
  // This is the middle of the box, (-1 + 3) / 2 and (1 + 5) / 2. The mean of the points would have
  // Y = 8/3.
  EXPECT_TRUE(GisIsSamePoint(shape.Centroid(), TGIS_Point{1, 3}));
  // The header is the box and the count: 36 bytes, then the points.
  EXPECT_EQ(shape.PartsSize(), 36);
  // Three points of two 8-byte coordinates each.
  EXPECT_EQ(shape.PointsSize(), 48);
}

TEST(ShapeMultiPoint, ClipKeepsThePointsOnOrInsideTheRectangle)
{
  const TGIS_Extent rectangle{0, 0, 10, 10};
  struct Case
  {
    const char *name;
    std::unique_ptr<TGIS_ShapeMultiPoint> shape;
    std::vector<TGIS_Point> kept;
    bool nil;
  };
  // Points on the border are kept, as (0, 0) and (10, 3) show in the first case, provided the
  // boxes overlap by more than an edge. With no point left the result is null, not an empty shape.
  Case cases[] = {
      {"partly inside", multiPointOf({{-5, 5}, {0, 0}, {5, 5}, {10, 3}, {15, 15}}), {{0, 0}, {5, 5}, {10, 3}}, false},
      {"wholly inside", multiPointOf({{1, 1}, {9, 9}}), {{1, 1}, {9, 9}}, false},
      {"wholly outside", multiPointOf({{-5, -5}, {-1, 20}}), {}, true},
      {"overlapping box, no point inside", multiPointOf({{-5, 5}, {5, 15}}), {}, true},
      // The leftmost points lie on the right edge: the boxes only meet along it.
      {"edge only", multiPointOf({{10, 2}, {10, 8}, {20, 5}}), {}, true},
  };
  for (Case &c : cases) {
    const auto copy = c.shape->ClipToExtent(rectangle, false);
    if (c.nil) {
      EXPECT_EQ(copy, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(copy, nullptr) << c.name;
    EXPECT_TRUE(sameMultiPointVertices(multiPointVertices(*copy), c.kept)) << c.name;
  }
}

TEST(ShapeMultiPoint, DistanceFindsTheNearestPointAndTheEmptyShapeAnswersTheQuery)
{
  const auto shapeOwner = multiPointOf({{0, 0}, {10, 0}, {10, 0}});
  const auto &shape = *shapeOwner;
  TGIS_Point nearest{0, 0};
  // From (7, 4) to (10, 0) is 3 across and 4 down, so 5. The nearest point is stored twice, which
  // changes nothing.
  EXPECT_EQ(shape.Distance2Part(TGIS_Point{7, 4}, 0, 0, nearest), 5);
  EXPECT_TRUE(GisIsSamePoint(nearest, TGIS_Point{10, 0}));

  const TGIS_ShapeMultiPoint empty;
  EXPECT_EQ(empty.Distance2Part(TGIS_Point{7, 4}, 0, 0, nearest), 1.7e308);
  EXPECT_TRUE(GisIsSamePoint(nearest, TGIS_Point{7, 4}));
  EXPECT_EQ(empty.Distance2PartCS(TGIS_Point{7, 4}, 0, 0, nearest), 1.7e308);
  EXPECT_TRUE(GisIsSamePoint(nearest, TGIS_Point{7, 4}));
}

TEST(ShapeMultiPoint, CircleTestsByInsideType)
{
  const auto shapeOwner = multiPointOf({{0, 0}, {10, 0}});
  const auto &shape = *shapeOwner;
  struct Case
  {
    TGIS_Point center;
    double radius;
    TGIS_InsideType itype;
    bool inside;
  };
  // Partial needs one point in the circle and full needs all. With radius 10 the point (10, 0)
  // lies exactly on the circle and counts as inside. The centroid (5, 0) can be inside a circle
  // that holds no point at all.
  const Case cases[] = {
      {{0, 0}, 1, gisInsideTypePartial, true},  {{0, 0}, 1, gisInsideTypeFull, false},
      {{0, 0}, 10, gisInsideTypeFull, true},    {{5, 0}, 0.5, gisInsideTypeCentroid, true},
      {{5, 0}, 0.5, gisInsideTypePartial, false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(shape.IsInsideCircle(c.center, c.radius, c.itype), c.inside)
        << c.center.X << " " << c.radius << " " << int(c.itype);
}

TEST(ShapeMultiPoint, CommonPointWithAPolygonLooksAtEveryPoint)
{
  TGIS_ShapePolygon polygon;
  polygon.AddPart();
  for (const TGIS_Point &p : {TGIS_Point{0, 0}, TGIS_Point{4, 0}, TGIS_Point{4, 4}, TGIS_Point{0, 4}})
    polygon.AddPoint(p);
  EXPECT_TRUE(multiPointOf({{-1, -1}, {9, 9}, {2, 2}})->IsCommonPoint(&polygon));
  // The box of these points covers the whole polygon, yet (5, 2) lies just outside, so comparing
  // boxes would not be enough.
  EXPECT_FALSE(multiPointOf({{-1, -1}, {9, 9}, {5, 2}})->IsCommonPoint(&polygon));
  EXPECT_TRUE(multiPointOf({{7, 7}, {1, 1}})->IsCommonPoint(&polygon));
}
