/*
 * Feeds small hand-made polygons to the code that sorts rings into outer rings with holes, and to
 * the ring checks for containment, winding and signed sum. Rings are written as open vertex lists,
 * then closed and added as parts in list order, so a position in the list is also the ring number
 * an expectation names. The signed sum is tested on a plain point list and needs no shape.
 */
#include "gis/vector/GisRingGrouping.h"
#include "gis/vector/GisShapePolygon.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using RingList = std::vector<std::vector<TGIS_Point>>;

// A polygon whose parts are the given rings in the given order, each closed.
std::unique_ptr<TGIS_ShapePolygon> makePolygonForGroupingTest(const RingList &rings)
{
  auto polygon = std::make_unique<TGIS_ShapePolygon>(gisDimensionXY);
  polygon->Lock(gisLockInternal);
  for (const auto &ring : rings) {
    polygon->AddPart();
    for (const TGIS_Point &point : ring)
      polygon->AddPointUnconditional(point);
    // Repeating the first vertex closes the ring; a ring in the list must not be empty, since
    // front() needs an element.
    polygon->AddPointUnconditional(ring.front());
  }
  polygon->Unlock();
  return polygon;
}

std::vector<TGIS_Point> squareRing(double x, double y, double side)
{
  // The lower left corner comes first, which matters wherever the first vertex alone decides
  // containment.
  return {{x, y}, {x, y + side}, {x + side, y + side}, {x + side, y}};
}

std::vector<TGIS_Point> reversedRing(std::vector<TGIS_Point> ring)
{
  return {ring.rbegin(), ring.rend()};
}

struct GroupingCase
{
  const char *name;
  RingList rings;
  std::vector<std::pair<int, int>> groups;  // first ring, hole count
};

TEST(GisGroupRings, GroupsConsecutiveHolesUnderTheirOuterRing)
{
  // Grouping only looks back to an earlier outer ring: a small square stored before the big one
  // around it stays a group of its own, {0, 0}, and the big one gets no hole.
  const std::vector<GroupingCase> cases = {
    {"one ring", {squareRing(0, 0, 10)}, {{0, 0}}},
    {"outer with a hole", {squareRing(0, 0, 10), squareRing(2, 2, 2)}, {{0, 1}}},
    {"second outside, third inside the second",
     {squareRing(0, 0, 10), squareRing(20, 0, 10), squareRing(22, 2, 2)},
     {{0, 0}, {1, 1}}},
    {"a ring crossing the outer ring with its first vertex outside",
     {squareRing(0, 0, 10), {{12, 5}, {5, 5}, {5, 6}}},
     {{0, 0}, {1, 0}}},
    {"hole stored before its outer ring", {squareRing(2, 2, 2), squareRing(0, 0, 10)}, {{0, 0}, {1, 0}}},
    {"two holes then a separate polygon",
     {squareRing(0, 0, 10), squareRing(1, 1, 1), squareRing(5, 5, 1), squareRing(30, 30, 1)},
     {{0, 2}, {3, 0}}},
  };
  for (const GroupingCase &c : cases) {
    const auto polygon = makePolygonForGroupingTest(c.rings);
    const std::vector<TGIS_RingGroup> groups = GisGroupRings(*polygon);
    // Stops here on a wrong count, because the loop below indexes both lists by the same i.
    ASSERT_EQ(groups.size(), c.groups.size()) << c.name;
    for (std::size_t i = 0; i < groups.size(); ++i) {
      EXPECT_EQ(groups[i].FirstRing, c.groups[i].first) << c.name;
      EXPECT_EQ(groups[i].HoleCount, c.groups[i].second) << c.name;
    }
  }
}

TEST(GisGroupRings, NoPartsNoGroups)
{
  TGIS_ShapePolygon polygon(gisDimensionXY);
  EXPECT_TRUE(GisGroupRings(polygon).empty());
}

TEST(GisRingInsideRing, OnlyTheFirstVertexDecides)
{
  // The second ring starts inside the first and leaves it.
  const auto polygon = makePolygonForGroupingTest({squareRing(0, 0, 10), {{5, 5}, {50, 5}, {50, 6}}});
  EXPECT_TRUE(GisRingInsideRing(*polygon, 0, 1));
  // The other way round, the square's first vertex (0, 0) lies outside the thin triangle.
  EXPECT_FALSE(GisRingInsideRing(*polygon, 1, 0));
}

TEST(GisRingIsClockwise, SignOfTheShiftedArea)
{
  const auto polygon =
      makePolygonForGroupingTest({squareRing(1000, 1000, 10), reversedRing(squareRing(1002, 1002, 2))});
  // squareRing runs up the left side first: clockwise.
  EXPECT_TRUE(GisRingIsClockwise(*polygon, 0));
  EXPECT_FALSE(GisRingIsClockwise(*polygon, 1));
}

TEST(GisRingSignedSum, TwiceTheAreaCounterClockwisePositive)
{
  const std::vector<TGIS_Point3D> ring = {{0, 0, 0, 0}, {4, 0, 0, 0}, {4, 3, 0, 0}, {0, 3, 0, 0}, {0, 0, 0, 0}};
  EXPECT_DOUBLE_EQ(GisRingSignedSum(ring, 0, 0), 24.0);
  // Shifting a closed ring leaves the sum alone: 4 by 3 has area 12, so 24 with either shift.
  EXPECT_DOUBLE_EQ(GisRingSignedSum(ring, -7, 11), 24.0);
}

} // namespace
