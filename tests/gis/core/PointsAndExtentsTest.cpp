/*
 * Checks the free functions on 2D and 3D points and extents: union, intersection, containment,
 * conversion, distance and nearest point. Most tests run a table of cases through one function and
 * compare with the Same helpers, which print both values on failure. Two special extents recur:
 * the no extent, which is inverted and stands for nothing collected, and the whole world, whose
 * bounds are close to the limit of a double. In 3D the M value is carried along but left out of
 * the geometric tests, and NaN is a legal measure there.
 */
#include "gis/core/GisPointsAndExtents.h"
#include "tests/support/NumericConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

namespace {


// The stream's default precision is six significant digits, so two extents that differ further
// down print alike in a failure message.
std::string GeometryText(const TGIS_Extent &e)
{
  std::ostringstream s;
  s << "(" << e.XMin << ", " << e.YMin << ", " << e.XMax << ", " << e.YMax << ")";
  return s.str();
}

std::string GeometryText(const TGIS_Point &p)
{
  std::ostringstream s;
  s << "(" << p.X << ", " << p.Y << ")";
  return s.str();
}

// Returning an AssertionResult instead of a bool lets EXPECT_TRUE show both extents when they
// differ.
testing::AssertionResult Same(const TGIS_Extent &actual, const TGIS_Extent &expected)
{
  if (GisIsSameExtent(actual, expected))
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "got " << GeometryText(actual) << ", expected " << GeometryText(expected);
}

testing::AssertionResult Same(const TGIS_Point &actual, const TGIS_Point &expected)
{
  if (GisIsSamePoint(actual, expected))
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "got " << GeometryText(actual) << ", expected " << GeometryText(expected);
}

// Field by field, NaN matching NaN.
testing::AssertionResult Same(const TGIS_Extent3D &actual, const TGIS_Extent3D &expected)
{
  const double a[] = {actual.XMin, actual.YMin, actual.ZMin, actual.MMin,
                      actual.XMax, actual.YMax, actual.ZMax, actual.MMax};
  const double e[] = {expected.XMin, expected.YMin, expected.ZMin, expected.MMin,
                      expected.XMax, expected.YMax, expected.ZMax, expected.MMax};
  const char *names[] = {"XMin", "YMin", "ZMin", "MMin", "XMax", "YMax", "ZMax", "MMax"};
  for (int i = 0; i < 8; ++i) {
    // NaN never equals itself, so an expected NaN needs its own test. The other fields are
    // compared exactly, without a tolerance.
    const bool same = std::isnan(e[i]) ? std::isnan(a[i]) : a[i] == e[i];
    if (!same)
      return testing::AssertionFailure() << names[i] << " is " << a[i] << ", expected " << e[i];
  }
  return testing::AssertionSuccess();
}

const TGIS_Extent Unit = GisMakeExtent(0, 0, 1, 1);
// A real box that is a single point at the origin. It must not be mistaken for the no extent: its
// minima equal its maxima and are not above them.
const TGIS_Extent Zero = GisMakeExtent(0, 0, 0, 0);

} // namespace

TEST(PointsAndExtents, UnionSkipsTheNoExtentOnEitherSide)
{
  struct Case {
    TGIS_Extent a, b, expected;
  };
  // Each side of a union is the smaller minimum or the larger maximum. For (-5, 2, -1, 8) and the
  // unit box this gives XMin -5, YMin 0, XMax 1 and YMax 8.
  const Case cases[] = {
      {GisNoExtent(), GisNoExtent(), GisNoExtent()},
      {GisNoExtent(), Zero, Zero},
      {Zero, GisNoExtent(), Zero},
      {Unit, GisMakeExtent(2, 2, 3, 3), GisMakeExtent(0, 0, 3, 3)},
      {GisMakeExtent(-5, 2, -1, 8), Unit, GisMakeExtent(-5, 0, 1, 8)},
      // Any inverted box counts as nothing collected, not only the canonical one.
      {GisMakeExtent(4, 4, 3, 3), Unit, Unit},
      {GisNoExtent(), GisWholeWorldExtent(), GisWholeWorldExtent()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(GeometryText(c.a) + " + " + GeometryText(c.b));
    EXPECT_TRUE(Same(GisExtentUnion(c.a, c.b), c.expected));
  }
}

TEST(PointsAndExtents, FoldingIntoTheNoExtentGivesTheBoundingBox)
{
  const TGIS_Extent parts[] = {GisMakeExtent(3, 4, 5, 6), GisNoExtent(), GisMakeExtent(-2, 5, 0, 9),
                               GisMakeExtent(1, 1, 1, 1), GisNoExtent()};
  // Starting from the no extent lets a loop collect boxes without treating the first one
  // specially. Starting from Zero would pull the origin into the result: XMin and YMin here would
  // be -2 and 0 instead of -2 and 1.
  TGIS_Extent total = GisNoExtent();
  for (const TGIS_Extent &e : parts)
    total = GisExtentUnion(total, e);
  EXPECT_TRUE(Same(total, GisMakeExtent(-2, 1, 5, 9)));
}

TEST(PointsAndExtents, EmptyAndNoExtentAreDistinct)
{
  struct Case {
    TGIS_Extent e;
    bool empty, noExtent;
  };
  // Empty means no area, so a line or a point is empty and still a valid location. The no extent
  // is the narrower notion, a minimum above its maximum on at least one axis, and whatever is a no
  // extent here is empty too.
  const Case cases[] = {
      {GisMakeExtent(5, 5, 5, 9), true, false},  // a vertical line
      {Zero, true, false},                       // a point
      {GisNoExtent(), true, true},
      {GisMakeExtent(0, 0, 1, -1), true, true},  // inverted in Y only
      {Unit, false, false},
      {GisMakeExtent(NaN, 0, 1, 1), true, true}, // not a number is never a box
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(GeometryText(c.e));
    EXPECT_EQ(GisIsEmptyExtent(c.e), c.empty);
    EXPECT_EQ(GisIsNoExtent(c.e), c.noExtent);
  }
}

TEST(PointsAndExtents, OverlapIncludesBordersAndIntersectionIsZeroWithout)
{
  struct Case {
    TGIS_Extent a, b;
    bool overlap;
    TGIS_Extent intersection;
  };
  // Boxes that are apart give the same zero box as two boxes touching at the origin would. A
  // caller who has to tell these apart needs GisExtentsOverlap as well as the intersection.
  const Case cases[] = {
      {Unit, GisMakeExtent(1, 1, 2, 2), true, GisMakeExtent(1, 1, 1, 1)}, // touching at a corner
      {Unit, GisMakeExtent(1, 0, 2, 1), true, GisMakeExtent(1, 0, 1, 1)}, // sharing an edge
      {Unit, GisMakeExtent(2, 2, 3, 3), false, Zero},
      {Unit, GisMakeExtent(0, 2, 1, 3), false, Zero}, // apart in Y only
      {GisMakeExtent(0, 0, 4, 4), GisMakeExtent(1, 2, 3, 5), true, GisMakeExtent(1, 2, 3, 4)},
      {GisMakeExtent(0, 0, 10, 10), GisMakeExtent(2, 2, 3, 3), true, GisMakeExtent(2, 2, 3, 3)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(GeometryText(c.a) + " * " + GeometryText(c.b));
    EXPECT_EQ(GisExtentsOverlap(c.a, c.b), c.overlap);
    // Both functions have to be symmetric, so each pair is also tried with its operands swapped.
    EXPECT_EQ(GisExtentsOverlap(c.b, c.a), c.overlap);
    EXPECT_TRUE(Same(GisExtentIntersection(c.a, c.b), c.intersection));
    EXPECT_TRUE(Same(GisExtentIntersection(c.b, c.a), c.intersection));
  }
}

TEST(PointsAndExtents, ContainmentIncludesTheExtentItself)
{
  const TGIS_Extent extents[] = {Unit, Zero, GisMakeExtent(5, 5, 5, 9), GisWholeWorldExtent(),
                                 GisMakeExtent(-3.5, 1e-9, 2e6, 4)};
  for (const TGIS_Extent &e : extents) {
    SCOPED_TRACE(GeometryText(e));
    EXPECT_TRUE(GisExtentContainsExtent(e, e));
    EXPECT_TRUE(GisExtentWithinExtent(e, e));
  }

  const TGIS_Extent outer = GisMakeExtent(0, 0, 10, 10);
  // Inner touches the lower and upper borders of outer, so containment has to accept equal
  // coordinates.
  const TGIS_Extent inner = GisMakeExtent(2, 0, 3, 10);
  EXPECT_TRUE(GisExtentContainsExtent(outer, inner));
  EXPECT_FALSE(GisExtentContainsExtent(inner, outer));
  EXPECT_TRUE(GisExtentWithinExtent(inner, outer));
  EXPECT_FALSE(GisExtentWithinExtent(outer, inner));
}

TEST(PointsAndExtents, WholeWorldTestUsesATenthOfTheBoundOnEverySide)
{
  struct Case {
    TGIS_Extent e;
    bool wholeWorld;
  };
  // With bounds of 8.5e307 the threshold is 8.5e306. A side at 1e307 is past it and one at 1e306
  // is not, and a single side that falls short is enough to make the answer false.
  const Case cases[] = {
      {GisWholeWorldExtent(), true},
      {GisMakeExtent(-1e307, -1e307, 1e307, 1e307), true},
      {GisMakeExtent(-1e306, -1e307, 1e307, 1e307), false},
      {GisMakeExtent(-1e307, -1e307, 1e307, 1e306), false},
      {GisMakeExtent(-8.5e306, -1e307, 1e307, 1e307), false}, // the threshold itself is not past it
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(GeometryText(c.e));
    EXPECT_EQ(GisIsWholeWorldExtent(c.e), c.wholeWorld);
  }

  // Lifting the 2D world opens Z to the full range as well, which is why the result passes the 3D
  // test until ZMax is pulled back to 0.
  TGIS_Extent3D flatWorld = GisExtentTo3D(GisWholeWorldExtent());
  EXPECT_TRUE(GisIsWholeWorldExtent3D(flatWorld));
  flatWorld.MMin = 0; // M is not tested
  EXPECT_TRUE(GisIsWholeWorldExtent3D(flatWorld));
  flatWorld.ZMax = 0;
  EXPECT_FALSE(GisIsWholeWorldExtent3D(flatWorld));
}

TEST(PointsAndExtents, ConversionsFillTheMissingDimensions)
{
  // The 3D factories take all the minima first, then all the maxima, with M last in each group.
  // Lifting an extent leaves Z and M unbounded, so that it overlaps anything at any height, while
  // lifting a point sets both to 0.
  EXPECT_TRUE(Same(GisExtentTo3D(Unit), GisMakeExtent3D(0, 0, -8.5e307, -8.5e307, 1, 1, 8.5e307, 8.5e307)));
  EXPECT_TRUE(Same(GisMakeExtent3DXYZ(1, 2, 3, 4, 5, 6), GisMakeExtent3D(1, 2, 3, 0, 4, 5, 6, 0)));
  EXPECT_TRUE(Same(GisExtent3DTo2D(GisMakeExtent3D(1, 2, 3, 4, 5, 6, 7, 8)), GisMakeExtent(1, 2, 5, 6)));
  EXPECT_EQ(GisMakePoint3D(1, 2, 3).M, 0);
  const TGIS_Point3D lifted = GisPointTo3D(GisMakePoint(1, 2));
  EXPECT_TRUE(GisIsSamePoint3D(lifted, GisMakePoint3DM(1, 2, 0, 0)));
  EXPECT_EQ(lifted.M, 0);
}

TEST(PointsAndExtents, ThreeDimensionalTestsIgnoreM)
{
  EXPECT_TRUE(GisIsSamePoint3D(GisMakePoint3DM(1, 2, 3, 4), GisMakePoint3DM(1, 2, 3, 99)));
  EXPECT_FALSE(GisIsSamePoint3D(GisMakePoint3DM(1, 2, 3, 4), GisMakePoint3DM(1, 2, 4, 4)));

  EXPECT_TRUE(GisIsNoExtent3D(GisNoExtent3D()));
  EXPECT_FALSE(GisIsNoExtent3D(GisMakeExtent3D(0, 0, 0, 5, 1, 1, 1, -5))); // inverted only in M
  EXPECT_TRUE(GisIsNoExtent3D(GisMakeExtent3D(0, 0, 1, 0, 1, 1, 0, 0)));   // inverted in Z

  const TGIS_Extent3D cube = GisMakeExtent3D(0, 0, 0, 0, 1, 1, 1, 1);
  // The boxes meet in one corner, at (1, 1, 1). Their M ranges, 0 to 1 and 50 to 60, are far apart
  // and must not matter.
  EXPECT_TRUE(GisExtents3DOverlap(cube, GisMakeExtent3D(1, 1, 1, 50, 2, 2, 2, 60)));
  EXPECT_FALSE(GisExtents3DOverlap(cube, GisMakeExtent3D(0, 0, 2, 0, 1, 1, 3, 1)));
}

TEST(PointsAndExtents, ThreeDimensionalUnionKeepsNaNMeasures)
{
  struct Case {
    const char *name;
    TGIS_Extent3D a, b, expected;
  };
  // M is merged like the other axes, so ranges 1 to 2 and -4 to 7 give -4 to 7. A NaN in either
  // operand makes that end of the result NaN, whichever side it comes from, and leaves the other
  // end alone. When one operand is a no extent, the other is returned whole, NaN included.
  const Case cases[] = {
      {"plain", GisMakeExtent3D(0, 0, 0, 1, 1, 1, 1, 2), GisMakeExtent3D(-1, 2, 3, -4, 0, 5, 6, 7),
       GisMakeExtent3D(-1, 0, 0, -4, 1, 5, 6, 7)},
      {"NaN minimum in a", GisMakeExtent3D(0, 0, 0, NaN, 1, 1, 1, 2), GisMakeExtent3D(-1, 2, 3, -4, 0, 5, 6, 7),
       GisMakeExtent3D(-1, 0, 0, NaN, 1, 5, 6, 7)},
      {"NaN maximum in b", GisMakeExtent3D(0, 0, 0, 1, 1, 1, 1, 2), GisMakeExtent3D(-1, 2, 3, -4, 0, 5, 6, NaN),
       GisMakeExtent3D(-1, 0, 0, -4, 1, 5, 6, NaN)},
      {"no extent first", GisNoExtent3D(), GisMakeExtent3D(0, 0, 0, NaN, 1, 1, 1, NaN),
       GisMakeExtent3D(0, 0, 0, NaN, 1, 1, 1, NaN)},
      {"no extent second", GisMakeExtent3D(0, 0, 0, 3, 1, 1, 1, 4), GisNoExtent3D(),
       GisMakeExtent3D(0, 0, 0, 3, 1, 1, 1, 4)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Same(GisExtent3DUnion(c.a, c.b), c.expected));
  }
}

TEST(PointsAndExtents, ThreeDimensionalIntersectionKeepsNaNMeasures)
{
  const TGIS_Extent3D cube = GisMakeExtent3D(0, 0, 0, 0, 4, 4, 4, 10);
  struct Case {
    const char *name;
    TGIS_Extent3D a, b, expected;
  };
  // Each minimum is the larger of the two and each maximum the smaller. As M plays no part in the
  // overlap test, ranges 0 to 10 and 50 to 60 yield an inverted M of 50 to 10 while X, Y and Z
  // stay a proper box.
  const Case cases[] = {
      {"plain", cube, GisMakeExtent3D(1, 2, 3, 5, 6, 7, 8, 20), GisMakeExtent3D(1, 2, 3, 5, 4, 4, 4, 10)},
      {"NaN minimum in b", cube, GisMakeExtent3D(1, 2, 3, NaN, 6, 7, 8, 20),
       GisMakeExtent3D(1, 2, 3, NaN, 4, 4, 4, 10)},
      {"NaN maximum in a", GisMakeExtent3D(0, 0, 0, 0, 4, 4, 4, NaN), GisMakeExtent3D(1, 2, 3, 5, 6, 7, 8, 20),
       GisMakeExtent3D(1, 2, 3, 5, 4, 4, 4, NaN)},
      {"apart in Z", cube, GisMakeExtent3D(0, 0, 5, 0, 4, 4, 6, 10), GisMakeExtent3D(0, 0, 0, 0, 0, 0, 0, 0)},
      {"M apart is not tested", cube, GisMakeExtent3D(1, 1, 1, 50, 2, 2, 2, 60),
       GisMakeExtent3D(1, 1, 1, 50, 2, 2, 2, 10)},
      // The overlap test comes first: an overlapping no extent gives the other operand.
      {"no extent first", GisNoExtent3D(), GisMakeExtent3D(-5, -5, -5, 0, 5, 5, 5, 0),
       GisMakeExtent3D(-5, -5, -5, 0, 5, 5, 5, 0)},
      {"no extent second", cube, GisMakeExtent3D(3, 3, 3, 3, 2, 2, 2, 2), cube},
      {"no extent apart", GisNoExtent3D(), cube, GisMakeExtent3D(0, 0, 0, 0, 0, 0, 0, 0)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Same(GisExtent3DIntersection(c.a, c.b), c.expected));
  }
}

TEST(PointsAndExtents, AreaAndCenter)
{
  // The area of a no extent comes out positive because two negative factors cancel. A positive
  // area therefore doesn't prove that a box is valid; GisIsNoExtent has to be asked first.
  EXPECT_EQ(GisExtentArea(GisNoExtent()), 4); // both factors -2
  EXPECT_EQ(GisExtentArea(GisMakeExtent(1, 1, 3, 4)), 6);
  EXPECT_EQ(GisExtentArea(GisMakeExtent(5, 5, 5, 9)), 0);
  EXPECT_TRUE(Same(GisExtentCenter(GisMakeExtent(1, 1, 3, 4)), GisMakePoint(2, 2.5)));
  // The sides lie at opposite ends of the double range, so the centre has to be computed without
  // overflowing on the way to 0.
  EXPECT_TRUE(Same(GisExtentCenter(GisWholeWorldExtent()), GisMakePoint(0, 0)));
}

TEST(PointsAndExtents, PointArithmeticAndLerp)
{
  EXPECT_TRUE(Same(GisPointAdd(GisMakePoint(1, 2), GisMakePoint(10, 20)), GisMakePoint(11, 22)));
  EXPECT_TRUE(Same(GisPointSubtract(GisMakePoint(1, 2), GisMakePoint(10, 20)), GisMakePoint(-9, -18)));
  const TGIS_Point3D sum = GisPoint3DAdd(GisMakePoint3DM(1, 2, 3, 4), GisMakePoint3DM(10, 20, 30, 40));
  EXPECT_TRUE(GisIsSamePoint3D(sum, GisMakePoint3D(11, 22, 33)));
  EXPECT_EQ(sum.M, 44);
  EXPECT_EQ(GisPoint3DSubtract(GisMakePoint3DM(1, 2, 3, 4), GisMakePoint3DM(10, 20, 30, 40)).M, -36);

  EXPECT_TRUE(Same(GisPointLerp(GisMakePoint(0, 0), GisMakePoint(10, 20), 0.25), GisMakePoint(2.5, 5)));
  // The parameter isn't clamped to the range 0 to 1: a value of 2 runs past the second point to
  // twice the distance.
  EXPECT_TRUE(Same(GisPointLerp(GisMakePoint(0, 0), GisMakePoint(10, 20), 2), GisMakePoint(20, 40)));
  const TGIS_Point3D half = GisPoint3DLerp(GisMakePoint3DM(0, 0, 0, 7), GisMakePoint3DM(10, 10, 10, 9), 0.5);
  EXPECT_TRUE(GisIsSamePoint3D(half, GisMakePoint3D(5, 5, 5)));
  EXPECT_EQ(half.M, 7); // M is taken from the first point
}

TEST(PointsAndExtents, PointDistances)
{
  EXPECT_EQ(GisPointsDistance(GisMakePoint(1, 1), GisMakePoint(4, 5)), 5);
  EXPECT_EQ(GisDistance2D(GisMakePoint(4, 5), GisMakePoint(1, 1)), 5);
  // The squares are 4, 9 and 36, whose sum 49 gives 7. The M difference of 100 is left out.
  EXPECT_EQ(GisPointsDistance3D(GisMakePoint3DM(0, 0, 0, 0), GisMakePoint3DM(2, 3, 6, 100)), 7);
  // Differences whose squares overflow still give the finite distance.
  EXPECT_EQ(GisPointsDistance(GisMakePoint(-8.5e307, 0), GisMakePoint(8.5e307, 0)), 1.7e308);
  // Squaring 2e200 would give infinity, as the largest double is about 1.8e308, so a plain root of
  // the sum of squares would fail here.
  EXPECT_EQ(GisPointsDistance3D(GisMakePoint3D(0, 0, -1e200), GisMakePoint3D(0, 0, 1e200)), 2e200);
  EXPECT_TRUE(std::isnan(GisPointsDistance(GisMakePoint(NaN, 0), GisMakePoint(0, 0))));
}

TEST(PointsAndExtents, PointToSegmentDistance)
{
  const TGIS_Point s1 = GisMakePoint(0, 0);
  const TGIS_Point s2 = GisMakePoint(10, 0);
  struct Case {
    TGIS_Point s1, s2, p;
    double plain, weighted;
  };
  // The weighted distance is the plain one times 1 + 0.0001 t, where t is how far the projection
  // of p lies beyond the nearer end, in segment lengths. For (-3, 4) and a segment of length 10, t
  // is 0.3 and the result 5 * 1.00003 = 5.00015. Over the segment, or when its endpoints coincide,
  // the factor is 1.
  const Case cases[] = {
      {s1, s2, GisMakePoint(0, 5), 5, 5},                  // perpendicular, over the first endpoint
      {s1, s2, GisMakePoint(4, -3), 3, 3},                 // perpendicular, below the segment
      {s1, s2, GisMakePoint(-3, 4), 5, 5 * 1.00003},       // beyond s1 by 0.3 segment lengths
      {s1, s2, GisMakePoint(13, 4), 5, 5 * 1.00003},       // beyond s2 by 0.3 segment lengths
      {s2, s1, GisMakePoint(-3, 4), 5, 5 * 1.00003},       // reversed: now beyond the second endpoint
      {GisMakePoint(2, 2), GisMakePoint(2, 2), GisMakePoint(5, 6), 5, 5}, // coincident endpoints
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(GeometryText(c.s1) + "-" + GeometryText(c.s2) + " to " + GeometryText(c.p));
    EXPECT_DOUBLE_EQ(GisPointToSegmentDistance(c.s1, c.s2, c.p), c.plain);
    EXPECT_DOUBLE_EQ(GisPointToSegmentDistanceWeighted(c.s1, c.s2, c.p), c.weighted);
    // The 3D variant measures in the plane only. The Z values 50, -50 and 9 and the differing M
    // values are there to show that they have no effect.
    EXPECT_DOUBLE_EQ(GisPoint3DToSegmentDistanceWeighted(GisMakePoint3DM(c.s1.X, c.s1.Y, 50, 1),
                                                         GisMakePoint3DM(c.s2.X, c.s2.Y, -50, 2),
                                                         GisMakePoint3DM(c.p.X, c.p.Y, 9, 3)),
                     c.weighted);
  }
}

TEST(PointsAndExtents, WeightedDistanceRanksSegmentsSharingTheNearestEndpoint)
{
  // Both segments start at the origin, the nearest point of each to p; p projects 0.1 segment
  // lengths before the first and 0.05 before the second.
  const TGIS_Point p = GisMakePoint(-1, 0.5);
  const TGIS_Point origin = GisMakePoint(0, 0);
  const TGIS_Point east = GisMakePoint(10, 0);
  const TGIS_Point south = GisMakePoint(0, -10);
  // Both plain distances are the root of 1.25, so they can't say which segment p belongs to. The
  // factors 1.00001 for east and 1.000005 for south break the tie in favour of the segment that p
  // overshoots less.
  EXPECT_EQ(GisPointToSegmentDistance(origin, east, p), GisPointToSegmentDistance(origin, south, p));
  EXPECT_LT(GisPointToSegmentDistanceWeighted(origin, south, p),
            GisPointToSegmentDistanceWeighted(origin, east, p));
}

TEST(PointsAndExtents, SegmentsDistanceTakesTheSmallestEndpointDistance)
{
  struct Case {
    const char *name;
    TGIS_Point a1, a2, b1, b2;
    double expected;
  };
  // Each endpoint is measured against the other segment, not just against its endpoints: the
  // parallel pair gives 3, while the closest two endpoints are about 3.6 apart. Crossing segments
  // don't give 0 for the same reason, since the nearest endpoint in the first case is 1 away. When
  // every distance is NaN the result is 1.7e308, not NaN.
  const Case cases[] = {
      {"crossing at the middles", GisMakePoint(0, -1), GisMakePoint(0, 1), GisMakePoint(-1, 0),
       GisMakePoint(1, 0), 1},
      {"parallel", GisMakePoint(0, 0), GisMakePoint(10, 0), GisMakePoint(2, 3), GisMakePoint(8, 3), 3},
      {"in a line", GisMakePoint(0, 0), GisMakePoint(1, 0), GisMakePoint(4, 0), GisMakePoint(9, 0), 3},
      {"sharing an endpoint", GisMakePoint(0, 0), GisMakePoint(1, 1), GisMakePoint(1, 1), GisMakePoint(5, 0), 0},
      {"not a number", GisMakePoint(NaN, 0), GisMakePoint(1, 0), GisMakePoint(NaN, 2), GisMakePoint(1, NaN),
       1.7e308},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(GisSegmentsDistance(c.a1, c.a2, c.b1, c.b2), c.expected);
  }
}

TEST(PointsAndExtents, NearestPointOnSegment)
{
  const TGIS_Point s1 = GisMakePoint(0, 0);
  const TGIS_Point s2 = GisMakePoint(10, 0);
  struct Case {
    TGIS_Point s1, s2, p, expected;
  };
  // A projection that falls outside the segment is pulled back to the nearer endpoint. For (0, 4)
  // and the diagonal to (4, 4) the parameter is 16 / 32 = 0.5, hence (2, 2).
  const Case cases[] = {
      {s1, s2, GisMakePoint(5, 5), GisMakePoint(5, 0)},
      {s1, s2, GisMakePoint(20, 1), s2},
      {s1, s2, GisMakePoint(-4, 3), s1},
      {s1, s2, GisMakePoint(10, 7), s2},                  // exactly over an endpoint
      {GisMakePoint(0, 0), GisMakePoint(4, 4), GisMakePoint(0, 4), GisMakePoint(2, 2)},
      {GisMakePoint(3, 3), GisMakePoint(3, 3), GisMakePoint(9, 9), GisMakePoint(3, 3)}, // coincident
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(GeometryText(c.s1) + "-" + GeometryText(c.s2) + " from " + GeometryText(c.p));
    EXPECT_TRUE(Same(GisNearestPointOnSegment(c.s1, c.s2, c.p), c.expected));
  }

  const TGIS_Point3D nearest = GisNearestPointOnSegment3D(
      GisMakePoint3DM(0, 0, 5, 6), GisMakePoint3DM(10, 0, 7, 8), GisMakePoint3DM(5, 5, 1, 1));
  // Z and M of the result are 0, not values taken along the segment, which would be 6 and 7 at its
  // middle.
  EXPECT_TRUE(GisIsSamePoint3D(nearest, GisMakePoint3D(5, 0, 0)));
  EXPECT_EQ(nearest.M, 0);
}

TEST(PointsAndExtents, DevicePointsAndRectangles)
{
  constexpr TPoint p = GisMakeTPointB(-3, 7);
  constexpr TRect r = GisMakeTRectB(1, 2, 30, 40);
  static_assert(p.X == -3 && p.Y == 7);
  static_assert(r.Left == 1 && r.Top == 2 && r.Right == 30 && r.Bottom == 40);
  // Equal addresses show that the two names denote one and the same function, so they cannot drift
  // apart.
  EXPECT_EQ(&GisMakeTPointB, &GisMakeTPoint);
  EXPECT_EQ(&GisMakeTRectB, &GisMakeTRect);
}
