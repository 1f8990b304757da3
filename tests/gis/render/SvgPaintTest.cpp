/*
 * Feeds small drawings to a T_SVGParser as element events, replays them with Draw onto a
 * TRecordingCanvas and examines the canvas calls that result. The drawing has to be fed before it
 * is painted, and one parser can be painted repeatedly with other angles or offsets. The canvas
 * gathers calls until Clear, so a test that paints again on the same canvas clears it first.
 * Expected coordinates follow from the centre (50, 50), the scale and the turn given to Draw.
 */
#include "gis/core/GisColors.h"
#include "tests/gis/render/SvgTestSupport.h"
#include "tests/support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// A triangle in a view box of 100 x 100.
void ReadTriangleForPaintTest(T_SVGParser &parser, SvgEventFeeder::Attributes style = {})
{
  SvgEventFeeder feeder(parser);
  feeder.Start("svg", {{"viewBox", "0 0 100 100"}});
  // The style is set on the group and not on the polygon, so the colour tests also depend on
  // inheritance.
  feeder.Start("g", style).Empty("polygon", {{"points", "0,0 100,0 100,100"}}).End("g").End("svg");
}

// Arguments of a painting that tests override by name. The colours hold red in the lowest byte, so
// Color1 is red and Color2 is green.
struct SvgPaintCall
{
  double Angle = 0;
  double Scale = 0.5;
  TColor Color1 = 0x0000FF;
  TColor Color2 = 0x00FF00;
};

void PaintForTest(T_SVGParser &parser, TRecordingCanvas &canvas, const SvgPaintCall &call = {})
{
  // Draw takes the sine, the cosine and the angle itself, so the three must belong to the same
  // angle. Deriving them here keeps them in step.
  parser.Draw(&canvas, {50, 50}, {0, 0}, std::sin(call.Angle), std::cos(call.Angle), call.Angle, call.Scale,
              call.Color1, call.Color2);
}

// Pairs can be compared and printed by EXPECT_EQ, so a failure shows the coordinates.
std::vector<std::pair<int, int>> PointsOf(const TRecordedCall &call)
{
  std::vector<std::pair<int, int>> points;
  for (const TPoint &p : call.Points)
    points.emplace_back(p.X, p.Y);
  return points;
}

} // namespace

TEST(SvgPaint, PointsAreCentredScaledAndTurned)
{
  T_SVGParser parser;
  ReadTriangleForPaintTest(parser);
  TRecordingCanvas canvas;
  PaintForTest(parser, canvas);
  std::vector<TRecordedCall> polygons = canvas.CallsNamed(QStringLiteral("Polygon"), true);
  ASSERT_EQ(polygons.size(), 1u);
  // The middle of the view box, (50, 50), lands on the centre (50, 50). The corner (0, 0) thus
  // becomes 50 + (0 - 50) * 0.5 = 25 in both directions, and 100 becomes 75.
  EXPECT_EQ(PointsOf(polygons[0]), (std::vector<std::pair<int, int>>{{25, 25}, {75, 25}, {75, 75}}));

  canvas.Clear();
  PaintForTest(parser, canvas, {.Angle = std::numbers::pi / 2});
  polygons = canvas.CallsNamed(QStringLiteral("Polygon"), true);
  ASSERT_EQ(polygons.size(), 1u);
  // Unturned, this point is (75, 25), which is (25, -25) from the centre. A quarter turn makes
  // that (25, 25), hence (75, 75).
  EXPECT_EQ(PointsOf(polygons[0])[1], std::make_pair(75, 75));

  // The offset moves every point as the origin does.
  canvas.Clear();
  parser.Draw(&canvas, {50, 50}, {3, -4}, 0, 1, 0, 0.5, 0, 0);
  // Without the offset the first point is (25, 25), so (3, -4) gives (28, 21).
  EXPECT_EQ(PointsOf(canvas.CallsNamed(QStringLiteral("Polygon"), true)[0])[0], std::make_pair(28, 21));
}

TEST(SvgPaint, BlackIsRecolouredUnlessTheColourIsRender)
{
  struct Case
  {
    SvgEventFeeder::Attributes Style;
    TColor Color1;
    TColor ExpectedBrush;
    TColor ExpectedPen;
    int ExpectedPenWidth;
  };
  // Yellow is 0x00FFFF with red in the lowest byte. The pen width 3 is the stroke width 6 times
  // the scale 0.5, while the unstyled triangles get a pen of width 1.
  const Case cases[] = {
      // Unstyled: black fill in the first colour, outlined thinly in the same colour.
      {{}, 0x0000FF, 0x0000FF, 0x0000FF, 1},
      {{}, GIS_RENDER_COLOR, GIS_NONZERO_BLACK, GIS_NONZERO_BLACK, 1},
      // A black outline takes the second colour; coloured parts keep theirs.
      {{{"fill", "yellow"}, {"stroke", "black"}, {"stroke-width", "6"}}, 0x0000FF, 0x00FFFF, 0x00FF00, 3},
  };
  for (const Case &c : cases) {
    T_SVGParser parser;
    ReadTriangleForPaintTest(parser, c.Style);
    TRecordingCanvas canvas;
    // Naming just Color1 leaves the scale at 0.5 and Color2 at green, on which the expected
    // outline of the last case relies.
    PaintForTest(parser, canvas, {.Color1 = c.Color1});
    const std::vector<TRecordedCall> polygons = canvas.CallsNamed(QStringLiteral("Polygon"), true);
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].BrushColor, c.ExpectedBrush);
    EXPECT_EQ(polygons[0].BrushStyle, bsSolid);
    EXPECT_EQ(polygons[0].PenColor, c.ExpectedPen);
    EXPECT_EQ(polygons[0].PenStyle, psSolid);
    EXPECT_EQ(polygons[0].PenWidth, c.ExpectedPenWidth);
  }
}

TEST(SvgPaint, NeitherFillNorOutlineDrawsNothing)
{
  T_SVGParser parser;
  SvgEventFeeder(parser)
      .Start("svg", {{"viewBox", "0 0 10 10"}})
      .Empty("rect", {{"width", "5"}, {"height", "5"}, {"fill", "none"}})
      .Empty("polyline", {{"points", "0,0 5,5"}, {"fill", "none"}})
      .Empty("rect", {{"width", "5"}, {"height", "5"}, {"display", "none"}})
      .Empty("polyline", {{"points", "0,0 5,5"}, {"fill", "none"}, {"stroke", "red"}})
      .End("svg");
  TRecordingCanvas canvas;
  PaintForTest(parser, canvas);
  // The one call comes from the last polyline, which has a stroke. The first two shapes have
  // neither fill nor stroke, and the third is hidden by its display attribute.
  EXPECT_EQ(canvas.Sequence(), QStringLiteral("Polyline"));
}

TEST(SvgPaint, OpenLinesEndingAtTheirStartArePolygons)
{
  T_SVGParser parser;
  SvgEventFeeder(parser)
      .Start("svg", {{"viewBox", "0 0 10 10"}})
      .Empty("path", {{"d", "M0 0L10 0L10 10L0 0"}, {"stroke", "red"}})
      .Empty("path", {{"d", "M0 0h5v5z M6 6h2v2z"}})
      .End("svg");
  TRecordingCanvas canvas;
  PaintForTest(parser, canvas);
  // The first path has no closing command, but its last point equals its first, which is enough
  // for a Polygon call.
  EXPECT_EQ(canvas.Sequence(), QStringLiteral("Polygon PolyPolygon"));
  const TRecordedCall rings = canvas.CallsNamed(QStringLiteral("PolyPolygon"), true)[0];
  // Each ring has three corners and the repeated start point, so 4 points.
  EXPECT_EQ(rings.Parts, (std::vector<int>{4, 4}));
}

TEST(SvgPaint, PaintingStopsAtTheFirstEndOrAtTheEndOfData)
{
  T_SVGParser nested;
  SvgEventFeeder(nested)
      .Start("svg", {{"viewBox", "0 0 10 10"}})
      .Empty("rect", {{"width", "5"}, {"height", "5"}})
      .Start("svg")
      .End("svg")
      .Empty("rect", {{"width", "5"}, {"height", "5"}})
      .End("svg");
  TRecordingCanvas canvas;
  PaintForTest(nested, canvas);
  // The end of the inner svg element writes an end record between the two rects. Painting stops
  // there, so the second rect is recorded but not drawn.
  EXPECT_EQ(canvas.Count(QStringLiteral("Polygon")), 1);

  // A reading that failed half-way has no end record.
  T_SVGParser unfinished;
  // The rect has no height either, yet it still leads to a Polygon call.
  SvgEventFeeder(unfinished).Start("svg", {{"viewBox", "0 0 10 10"}}).Empty("rect", {{"width", "5"}});
  canvas.Clear();
  PaintForTest(unfinished, canvas);
  EXPECT_EQ(canvas.Count(QStringLiteral("Polygon")), 1);
}

TEST(SvgPaint, TextsAreDrawnAtTheirAnchorUnlessTiny)
{
  T_SVGParser parser;
  SvgEventFeeder(parser)
      .Start("svg", {{"viewBox", "0 0 100 100"}})
      .Start("text", {{"x", "50"}, {"y", "60"}, {"font-size", "40"}})
      .Text(QStringLiteral("N\u00f8rd"))
      .End("text")
      .Start("text", {{"x", "50"}, {"y", "60"}, {"font-size", "2"}})
      .Text(QStringLiteral("tiny"))
      .End("text")
      .End("svg");
  TRecordingCanvas canvas;
  // At scale 1 the box of 100 x 100 maps onto the canvas unchanged, so the anchor stays at (50,
  // 60).
  PaintForTest(parser, canvas, {.Scale = 1});
  const std::vector<TRecordedCall> texts = canvas.CallsNamed(QStringLiteral("DrawText"), true);
  // The text of size 2 is left out, the one of size 40 is drawn. Its default black fill is
  // replaced by the first colour, as with shapes.
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].Text, QStringLiteral("N\u00f8rd"));
  EXPECT_EQ(texts[0].FontColor, 0x0000FFu);
  EXPECT_EQ(texts[0].FontName, QStringLiteral("Verdana"));
  // Alignment 1 and the anchor (50 + 0, 50 + 10) as origin.
  EXPECT_EQ(texts[0].Ints[4], 1);
  EXPECT_EQ(texts[0].Ints[5], 50);
  EXPECT_EQ(texts[0].Ints[6], 60);
  EXPECT_EQ(texts[0].Ints[0], 50);
  EXPECT_LT(texts[0].FontSize, 0);
}
