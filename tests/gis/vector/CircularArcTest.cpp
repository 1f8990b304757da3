/*
 * Checks the circle fitted through three points and the points laid along the arc it gives. The
 * first tests look at the centre, radius and angles of the fit; the later ones count the points
 * and compare them with sines and cosines, going from the first point to the third by way of the
 * middle one. Two inputs are tried on both functions: equal ends mean a full circle, and three
 * points in a line have no circle.
 */
#include "gis/vector/GisCircularArc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;

TEST(GisCircleThroughPoints, HalfCircleCentreRadiusAndAngles)
{
  const TGIS_CircleThroughPoints fit = GisCircleThroughPoints(TGIS_Point{0, 0}, TGIS_Point{1, 1}, TGIS_Point{2, 0});
  ASSERT_TRUE(fit.Success);
  EXPECT_NEAR(fit.Center.X, 1, 1e-12);
  EXPECT_NEAR(fit.Center.Y, 0, 1e-12);
  EXPECT_NEAR(fit.Radius, 1, 1e-12);
  // Negated angles: (0 0) is at -pi, (1 1) at -pi/2, (2 0) at 0, so the arc runs upward.
  EXPECT_NEAR(fit.Start, -Pi, 1e-12);
  EXPECT_NEAR(fit.Stop, 0, 1e-12);
}

TEST(GisCircleThroughPoints, VerticalAndHorizontalChordsAreReordered)
{
  // x1 = x2 and y2 = y3: both slopes of the given order are unusable.
  const TGIS_CircleThroughPoints fit = GisCircleThroughPoints(TGIS_Point{0, 0}, TGIS_Point{0, 2}, TGIS_Point{2, 2});
  // The corner at (0 2) is a right angle, so (0 0) to (2 2) is a diameter: its middle (1 1) is the
  // centre and half its length the radius.
  ASSERT_TRUE(fit.Success);
  EXPECT_NEAR(fit.Center.X, 1, 1e-12);
  EXPECT_NEAR(fit.Center.Y, 1, 1e-12);
  EXPECT_NEAR(fit.Radius, std::sqrt(2.0), 1e-12);
}

TEST(GisCircleThroughPoints, EqualEndsGiveTheFullCircleAroundTheMidpoint)
{
  const TGIS_CircleThroughPoints fit =
      GisCircleThroughPoints3D(TGIS_Point3D{0, 0, 1, 0}, TGIS_Point3D{4, 0, 3, 0}, TGIS_Point3D{0, 0, 5, 0});
  ASSERT_TRUE(fit.Success);
  EXPECT_DOUBLE_EQ(fit.Center.X, 2);
  EXPECT_DOUBLE_EQ(fit.Center.Y, 0);
  EXPECT_DOUBLE_EQ(fit.Center.Z, 1 + (5 - 3) / 2.0);
  EXPECT_DOUBLE_EQ(fit.Radius, 2);
  EXPECT_NEAR(fit.Stop - fit.Start, 2 * Pi, 1e-12);
}

TEST(GisCircleThroughPoints, CollinearPointsFail)
{
  const TGIS_CircleThroughPoints fit = GisCircleThroughPoints(TGIS_Point{0, 0}, TGIS_Point{1, 1}, TGIS_Point{2, 2});
  EXPECT_FALSE(fit.Success);
  // A failed fit carries the angles of a full turn, so Success has to be looked at before the
  // angles are used.
  EXPECT_EQ(fit.Start, 0);
  EXPECT_EQ(fit.Stop, 2 * Pi);
}

TEST(GisCircularArcPoints, HalfCircleInStepsOfA64thOfAHalfTurn)
{
  const std::vector<TGIS_Point3D> points =
      GisCircularArcPoints(TGIS_Point3D{0, 0, 7, 8}, TGIS_Point3D{1, 1, 0, 0}, TGIS_Point3D{2, 0, 9, 10});
  ASSERT_EQ(points.size(), 65u);
  EXPECT_EQ(points.front().Z, 7);
  EXPECT_EQ(points.back().M, 10);
  for (std::size_t k = 1; k + 1 < points.size(); ++k) {
    // From pi clockwise down to 0 through pi/2.
    const double angle = Pi - double(k) * Pi / 64;
    EXPECT_NEAR(points[k].X, 1 + std::cos(angle), 1e-12) << k;
    EXPECT_NEAR(points[k].Y, std::sin(angle), 1e-12) << k;
    // Z and M run evenly from the first point's to the third's, whatever the middle one holds.
    EXPECT_NEAR(points[k].Z, 7 + 2 * double(k) / 64, 1e-12) << k;
    EXPECT_NEAR(points[k].M, 8 + 2 * double(k) / 64, 1e-12) << k;
  }
}

TEST(GisCircularArcPoints, SweepTakesTheWayThroughTheMiddlePoint)
{
  // From (1 0) over (0 -1) to (0 1): three quarters of a turn clockwise.
  const std::vector<TGIS_Point3D> points =
      GisCircularArcPoints(TGIS_Point3D{1, 0, 0, 0}, TGIS_Point3D{0, -1, 0, 0}, TGIS_Point3D{0, 1, 0, 0});
  // Three quarters of a turn are 96 steps of pi/64, hence 97 points. The middle point lies a
  // quarter turn along, at step 32.
  ASSERT_EQ(points.size(), 97u);
  EXPECT_NEAR(points[32].X, 0, 1e-12);
  EXPECT_NEAR(points[32].Y, -1, 1e-12);
}

TEST(GisCircularArcPoints, EqualEndsGiveTheWholeCircle)
{
  const std::vector<TGIS_Point3D> points =
      GisCircularArcPoints(TGIS_Point3D{0, 0, 0, 0}, TGIS_Point3D{2, 0, 0, 0}, TGIS_Point3D{0, 0, 0, 0});
  // A full turn is 128 steps, so 129 points with both ends counted; step 64 is the far side of the
  // circle.
  ASSERT_EQ(points.size(), 129u);
  EXPECT_NEAR(points[64].X, 2, 1e-12);
}

TEST(GisCircularArcPoints, CollinearPointsKeepTheEnds)
{
  const std::vector<TGIS_Point3D> points =
      GisCircularArcPoints(TGIS_Point3D{0, 0, 0, 0}, TGIS_Point3D{1, 1, 0, 0}, TGIS_Point3D{2, 2, 0, 0});
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[1].X, 2);
}

} // namespace
