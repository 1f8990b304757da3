/*
 * Runs the path parser, the ellipse ring and the rounded rectangle against a sink that keeps the
 * points in memory, so the geometry is checked without a T_SVGParser. The geometry code calls the
 * sink back for the start of a subpath, its points, a closing and the end of a part.
 * SvgPathCollector turns these calls into a list of points and a list of part lengths, which the
 * tests compare with coordinates worked out by hand. Curves are compared within a tolerance, but
 * their end points exactly.
 */
#include "gis/render/GisSvgPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

struct SvgPathTestPoint
{
  double X, Y;
};

// Collects what the path geometry hands on: points, subpath ends and closings.
class SvgPathCollector : public T_SVGPathSink
{
public:
  // The start of a subpath carries no coordinates, so a flag makes the next point the one to which
  // a closing returns.
  void svgPathStartSubpath() override { FStartNext = true; }
  void svgPathAddPoint(double x, double y) override
  {
    if (FStartNext) {
      First = {x, y};
      FStartNext = false;
    }
    Points.push_back({x, y});
  }
  // Adds the start point again and writes it back to the caller's position, so that a relative
  // command after the closing counts from there.
  void svgPathClose(double &x, double &y) override
  {
    svgPathAddPoint(First.X, First.Y);
    x = First.X;
    y = First.Y;
  }
  void svgPathAddPart() override
  {
    // A part is stored as its own length, not as a running total: ends at 4 and 6 points give 4
    // and 2.
    Parts.push_back(static_cast<int>(Points.size()) - FPartStart);
    FPartStart = static_cast<int>(Points.size());
  }
  int svgPathPointCount() const override { return static_cast<int>(Points.size()); }

  std::vector<SvgPathTestPoint> Points;
  std::vector<int> Parts;
  // Stays at the origin until a point follows the start of a subpath.
  SvgPathTestPoint First{0, 0};

private:
  bool FStartNext = false;
  int FPartStart = 0;
};

SvgPathCollector CollectPath(const QString &data, T_SVGPathShape *shape = nullptr)
{
  SvgPathCollector collector;
  // The 0.1 is the tolerance for flattening, on which the checks for distance from a curve rely.
  const T_SVGPathShape result = svgParsePathData(data, 0.1, collector);
  if (shape)
    *shape = result;
  return collector;
}

void ExpectPathPoints(const SvgPathCollector &collector, const std::vector<SvgPathTestPoint> &expected)
{
  // Stops this helper before the loop could index past the shorter list. The calling test itself
  // goes on.
  ASSERT_EQ(collector.Points.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(collector.Points[i].X, expected[i].X, 1e-9) << "point " << i;
    EXPECT_NEAR(collector.Points[i].Y, expected[i].Y, 1e-9) << "point " << i;
  }
}

} // namespace

TEST(SvgPath, ClosedSquareIsOneRingEndingAtItsStart)
{
  T_SVGPathShape shape;
  const SvgPathCollector path = CollectPath(QStringLiteral("M 0 0 L 10 0 L 10 10 Z"), &shape);
  ExpectPathPoints(path, {{0, 0}, {10, 0}, {10, 10}, {0, 0}});
  EXPECT_EQ(shape.Parts, 1);
  EXPECT_TRUE(shape.Closed);
}

TEST(SvgPath, NumbersAfterAMoveDrawLines)
{
  T_SVGPathShape shape;
  const SvgPathCollector path = CollectPath(QStringLiteral("M0,0 10,0 10,10"), &shape);
  // Pairs after the first one are taken as lines. No closing point is added, as there is no Z.
  ExpectPathPoints(path, {{0, 0}, {10, 0}, {10, 10}});
  EXPECT_FALSE(shape.Closed);
}

TEST(SvgPath, RelativeMoveAfterCloseStartsFromTheClosedSubpath)
{
  T_SVGPathShape shape;
  const SvgPathCollector path = CollectPath(QStringLiteral("M 0 0 h 10 v 10 z m 2 2 h 1"), &shape);
  // The z returns the position to (0, 0), so "m 2 2" leads to (2, 2) and not to (12, 12).
  ExpectPathPoints(path, {{0, 0}, {10, 0}, {10, 10}, {0, 0}, {2, 2}, {3, 2}});
  EXPECT_EQ(path.Parts, (std::vector<int>{4, 2}));
  EXPECT_EQ(shape.Parts, 2);
}

TEST(SvgPath, StraightCubicAddsItsQuarterPoints)
{
  const SvgPathCollector path = CollectPath(QStringLiteral("M0 0C3 0 6 0 9 0"));
  // The control points are evenly spaced on the line, so x is 9t: t = 0.25 gives 2.25 and t = 0.75
  // gives 6.75. The middle at 4.5 is not added.
  ExpectPathPoints(path, {{0, 0}, {2.25, 0}, {6.75, 0}, {9, 0}});
}

TEST(SvgPath, CurvesEndExactlyAtTheirEndPointAndStayNearTheCurve)
{
  struct Case
  {
    const char *Data;
    SvgPathTestPoint End;
  };
  // The last two cases use the smooth commands, which mirror the previous control point. After the
  // first cubic, (10, 10) mirrored at (10, 0) gives (10, -10), and the relative end leads to (20,
  // 0).
  const Case cases[] = {
      {"M0 0Q5 5 10 0", {10, 0}},
      {"M0 0C0 10 10 10 10 0", {10, 0}},
      {"M0 0c0 10 10 10 10 0s10 -10 10 0", {20, 0}},
      {"M0 0q5 5 10 0t10 0", {20, 0}},
  };
  for (const Case &c : cases) {
    const SvgPathCollector path = CollectPath(QString::fromLatin1(c.Data));
    ASSERT_GE(path.Points.size(), 4u) << c.Data;
    // Compared without tolerance, since a rounded end would shift what continues from it.
    EXPECT_EQ(path.Points.back().X, c.End.X) << c.Data;
    EXPECT_EQ(path.Points.back().Y, c.End.Y) << c.Data;
  }
  // The quadratic's top lies at y 2.5; its flattened points come within the tolerance of it.
  const SvgPathCollector quadratic = CollectPath(QStringLiteral("M0 0Q5 5 10 0"));
  double highest = 0;
  for (const SvgPathTestPoint &p : quadratic.Points) {
    highest = std::max(highest, p.Y);
    EXPECT_LE(p.Y, 2.5 + 1e-12);
    // This curve has x = 10t and y = 10t(1 - t), so y = x(10 - x) / 10. At x = 5 that is 25 / 10 =
    // 2.5, the top.
    EXPECT_NEAR(p.Y, p.X * (10 - p.X) / 10, 1e-9) << p.X;
  }
  EXPECT_NEAR(highest, 2.5, 0.1);
}

TEST(SvgPath, NumbersWrittenTogetherAreSplitAtSigns)
{
  struct Case
  {
    const char *Data;
    std::vector<SvgPathTestPoint> Points;
  };
  // A sign starts a new number unless it follows the exponent letter: "10-5" is two numbers,
  // "1e-3" is one. In the last case the second relative pair counts from (5, 5), which gives (10,
  // 0).
  const Case cases[] = {
      {"M10-5", {{10, -5}}},
      {"M1e-3 2E+1", {{0.001, 20}}},
      {"M-1-2L+3-4", {{-1, -2}, {3, -4}}},
      {"M0,0l5,5 5,-5", {{0, 0}, {5, 5}, {10, 0}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Data);
    ExpectPathPoints(CollectPath(QString::fromLatin1(c.Data)), c.Points);
  }
}

TEST(SvgPath, HalfCircleArcIsTwoPiecesThroughItsTop)
{
  // The end points are 10 apart, twice the radius, so the centre is (5, 0). Sweep flag 1 leads
  // through smaller y, with the top at (5, -5).
  const SvgPathCollector path = CollectPath(QStringLiteral("M0 0 A5 5 0 0 1 10 0"));
  ASSERT_GE(path.Points.size(), 3u);
  bool throughTop = false;
  for (const SvgPathTestPoint &p : path.Points) {
    EXPECT_NEAR(std::hypot(p.X - 5, p.Y), 5, 0.1) << p.X << "," << p.Y;
    throughTop = throughTop || (std::abs(p.X - 5) < 1e-9 && std::abs(p.Y + 5) < 1e-9);
  }
  EXPECT_TRUE(throughTop);
  EXPECT_NEAR(path.Points.back().X, 10, 1e-9);
  EXPECT_NEAR(path.Points.back().Y, 0, 1e-9);
  // Two cubic pieces: the end of each is one of the points, the top the end of the first.
  int pieceEnds = 0;
  for (const SvgPathTestPoint &p : path.Points)
    if ((std::abs(p.X - 5) < 1e-9 && std::abs(p.Y + 5) < 1e-9) || (std::abs(p.X - 10) < 1e-9 && std::abs(p.Y) < 1e-9))
      ++pieceEnds;
  EXPECT_EQ(pieceEnds, 2);
}

TEST(SvgPath, SweepFlagChoosesTheSide)
{
  const SvgPathCollector below = CollectPath(QStringLiteral("M0 0 A5 5 0 0 0 10 0"));
  // With sweep flag 0 the arc runs through larger y. The small slack allows for rounding at the
  // two ends.
  for (const SvgPathTestPoint &p : below.Points)
    EXPECT_GE(p.Y, -1e-9);
}

TEST(SvgPath, DegenerateArcs)
{
  // An arc ending where it starts adds nothing; an arc without a radius is a straight line.
  ExpectPathPoints(CollectPath(QStringLiteral("M3 4 A5 5 0 0 1 3 4")), {{3, 4}});
  ExpectPathPoints(CollectPath(QStringLiteral("M0 0 A0 5 0 0 1 10 0")), {{0, 0}, {10, 0}});
  // The line after the arc shows that a degenerate arc still moves the current position: 10 + 1 =
  // 11.
  ExpectPathPoints(CollectPath(QStringLiteral("M0 0 a5 0 0 0 1 10 0 l1 1")), {{0, 0}, {10, 0}, {11, 1}});
}

TEST(SvgPath, BadDataGivesNoPointsOrRaises)
{
  // Numbers before any command belong to none.
  EXPECT_TRUE(CollectPath(QStringLiteral("10 20 30")).Points.empty());
  EXPECT_TRUE(CollectPath(QString()).Points.empty());
  // A second decimal point does not start a new number here but makes the data invalid.
  EXPECT_THROW(CollectPath(QStringLiteral("M1.2.3 4")), std::exception);
}

TEST(SvgPath, EllipseRingHasNinetyPointsStartingOnTheRight)
{
  SvgPathCollector ring;
  svgEllipseRing(ring, 10, 20, 5, 3);
  // The count includes the closing point, which repeats the start at x = 10 + 5 = 15.
  ASSERT_EQ(ring.Points.size(), 90u);
  EXPECT_NEAR(ring.Points.front().X, 15, 1e-12);
  EXPECT_NEAR(ring.Points.front().Y, 20, 1e-12);
  EXPECT_NEAR(ring.Points.back().X, 15, 1e-9);
  EXPECT_NEAR(ring.Points.back().Y, 20, 1e-9);
  // Towards smaller y first.
  EXPECT_LT(ring.Points[1].Y, 20);
  // Tests the ellipse equation around the centre (10, 20), with 25 and 9 as the squares of the
  // radii 5 and 3.
  for (const SvgPathTestPoint &p : ring.Points)
    EXPECT_NEAR((p.X - 10) * (p.X - 10) / 25 + (p.Y - 20) * (p.Y - 20) / 9, 1, 1e-9);

  SvgPathCollector point;
  // Radii of zero do not shorten the ring: it keeps 90 points, which coincide with the centre.
  svgEllipseRing(point, 1, 2, 0, 0);
  ASSERT_EQ(point.Points.size(), 90u);
  for (const SvgPathTestPoint &p : point.Points) {
    EXPECT_EQ(p.X, 1);
    EXPECT_EQ(p.Y, 2);
  }

  SvgPathCollector mirrored;
  // A negative x radius starts the ring on the left, at 0 - 5, and its first step goes towards
  // larger y instead of smaller.
  svgEllipseRing(mirrored, 0, 0, -5, 3);
  EXPECT_NEAR(mirrored.Points.front().X, -5, 1e-12);
  EXPECT_GT(mirrored.Points[1].Y, 0);
}

TEST(SvgPath, RoundedRectangleIsFourCornersAndAClosingPoint)
{
  SvgPathCollector rect;
  svgRoundedRect(rect, 0, 0, 20, 10, 2, 2);
  // Four corners of 16 points and the closing point make 65, so the second corner starts at index
  // 16, at x = 20 - 2 = 18.
  ASSERT_EQ(rect.Points.size(), 65u);
  // Top left corner from its left end towards the top.
  EXPECT_NEAR(rect.Points[0].X, 0, 1e-12);
  EXPECT_NEAR(rect.Points[0].Y, 2, 1e-12);
  EXPECT_NEAR(rect.Points[16].X, 18, 1e-12);
  EXPECT_NEAR(rect.Points[16].Y, 0, 1e-12);
  EXPECT_NEAR(rect.Points.back().X, 0, 1e-12);
  EXPECT_NEAR(rect.Points.back().Y, 2, 1e-12);
  // The corners must not bulge out of the rectangle. The slack covers rounding.
  for (const SvgPathTestPoint &p : rect.Points) {
    EXPECT_GE(p.X, -1e-9);
    EXPECT_LE(p.X, 20 + 1e-9);
    EXPECT_GE(p.Y, -1e-9);
    EXPECT_LE(p.Y, 10 + 1e-9);
  }
}
