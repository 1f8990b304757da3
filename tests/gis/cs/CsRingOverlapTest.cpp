/*
 * Checks GisCSRingOverlapPoints, which takes two rings as point lists and returns points that
 * bound the area they share. The order of the returned points is left open: the tests look at
 * their extent, at single points and at their number. Small helpers build the boxes and make those
 * comparisons.
 */
#include "gis/cs/GisCsRingOverlap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

TGIS_Extent ExtentOf(const std::vector<TGIS_Point> &_points)
{
  // Starts inverted so that the first point replaces every bound. An empty list keeps this extent
  // and so fails the comparison with a real one.
  TGIS_Extent e{1e308, 1e308, -1e308, -1e308};
  for (const TGIS_Point &p : _points)
    e = {std::min(e.XMin, p.X), std::min(e.YMin, p.Y), std::max(e.XMax, p.X), std::max(e.YMax, p.Y)};
  return e;
}

std::vector<TGIS_Point> Box(double _xmin, double _ymin, double _xmax, double _ymax)
{
  // Four corners, the first not repeated at the end; the count of 4 expected below relies on that.
  return {{_xmin, _ymin}, {_xmin, _ymax}, {_xmax, _ymax}, {_xmax, _ymin}};
}

bool Holds(const std::vector<TGIS_Point> &_points, const TGIS_Point &_p)
{
  return std::any_of(_points.begin(), _points.end(),
                     [&](const TGIS_Point &q) { return std::abs(q.X - _p.X) < 1e-12 && std::abs(q.Y - _p.Y) < 1e-12; });
}

void ExpectRingExtent(const TGIS_Extent &_actual, const TGIS_Extent &_expected)
{
  EXPECT_DOUBLE_EQ(_actual.XMin, _expected.XMin);
  EXPECT_DOUBLE_EQ(_actual.YMin, _expected.YMin);
  EXPECT_DOUBLE_EQ(_actual.XMax, _expected.XMax);
  EXPECT_DOUBLE_EQ(_actual.YMax, _expected.YMax);
}

} // namespace

TEST(CsRingOverlap, OverlappingRings)
{
  // Two squares sharing a corner region: the common square's corners are among the points.
  const std::vector<TGIS_Point> overlap = GisCSRingOverlapPoints(Box(0, 0, 2, 2), Box(1, 1, 3, 3));
  for (const TGIS_Point &p : {TGIS_Point{1, 1}, TGIS_Point{1, 2}, TGIS_Point{2, 2}, TGIS_Point{2, 1}})
    EXPECT_TRUE(Holds(overlap, p)) << p.X << " " << p.Y;
  ExpectRingExtent(ExtentOf(overlap), {1, 1, 2, 2});

  // A concave ring (an L) over a box: only the parts of the L inside it count, and the box corner
  // in the L's notch does not.
  const std::vector<TGIS_Point> ell{{0, 0}, {0, 4}, {1, 4}, {1, 1}, {4, 1}, {4, 0}};
  const std::vector<TGIS_Point> cut = GisCSRingOverlapPoints(ell, Box(0.5, 0.5, 3, 3));
  // The extent still reaches 3 both ways, through (3, 1) and (1, 3), so the notch needs its own
  // check of (3, 3).
  ExpectRingExtent(ExtentOf(cut), {0.5, 0.5, 3, 3});
  EXPECT_FALSE(Holds(cut, {3, 3}));
  EXPECT_TRUE(Holds(cut, {1, 3}));
  EXPECT_TRUE(Holds(cut, {3, 1}));
}

TEST(CsRingOverlap, OneRingInsideTheOther)
{
  const std::vector<TGIS_Point> inner = Box(1, 1, 2, 2);
  for (const auto &[a, b] : {std::pair{inner, Box(0, 0, 3, 3)}, std::pair{Box(0, 0, 3, 3), inner}}) {
    const std::vector<TGIS_Point> overlap = GisCSRingOverlapPoints(a, b);
    // Just the inner corners, in either argument order: no corner of the outer box and no repeats.
    EXPECT_EQ(overlap.size(), 4u);
    ExpectRingExtent(ExtentOf(overlap), {1, 1, 2, 2});
  }
  // Rings sharing edges: every point lies on the other ring.
  EXPECT_GE(GisCSRingOverlapPoints(inner, inner).size(), 8u);
}

TEST(CsRingOverlap, NothingInCommon)
{
  EXPECT_TRUE(GisCSRingOverlapPoints(Box(0, 0, 1, 1), Box(2, 2, 3, 3)).empty());
  // Two points enclose no area, although this segment is a diagonal of the box.
  EXPECT_TRUE(GisCSRingOverlapPoints(Box(0, 0, 1, 1), std::vector<TGIS_Point>{{0, 0}, {1, 1}}).empty());
  EXPECT_TRUE(GisCSRingOverlapPoints({}, Box(0, 0, 1, 1)).empty());
  const std::vector<TGIS_Point> nan{{NAN, NAN}, {NAN, NAN}, {NAN, NAN}};
  EXPECT_TRUE(GisCSRingOverlapPoints(nan, Box(0, 0, 1, 1)).empty());
}
