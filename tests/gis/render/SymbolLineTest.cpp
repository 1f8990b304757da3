/*
 * Checks how a bracketed line name turns into a dash pattern, and how dashes or repeated pictures
 * are laid along a polyline. List.Prepare builds the symbol from its name, symbol->Prepare then
 * fixes size, colours, rotation and gap for one viewer, and DrawPolylineWithSymbol walks the first
 * points held by that viewer. The canvas behind the viewer records the strokes and pictures that
 * the tests compare. The points may be set before or after symbol->Prepare, but must be there
 * before drawing.
 */
#include "gis/render/GisSymbolLine.h"
#include "gis/render/GisSymbolPicture.h"
#include "gis/render/GisSymbols.h"
#include "tests/gis/render/RecordingCanvas.h"
#include "tests/gis/render/SymbolFixtures.h"
#include "tests/gis/render/SymbolTestViewer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

TEST(DashPatternSymbol, ReadsElementsBetweenTheBrackets)
{
  // In the expected patterns T elements come out positive and W elements negative, so the sign
  // alone tells the unit: 10T gives 10 and 5W gives -5.
  const struct
  {
    const char *Name;
    std::vector<int> Pattern;
  } cases[] = {
      {"<[10T 5W]", {10, -5}},
      {"<[10t5w]>", {10, -5}},
      {"<[10T]", {10}},
      {"<[1 2T]", {12}},          // blanks join the digits around them
      {"<[1x2T]", {12}},          // so does any other character
      {"<[10T 0W 5W 7]", {10, -5}}, // zero elements and digits without a unit are dropped
      {"<[T W]", {}},
      {"20T <no brackets", {}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(TGIS_SymbolLine(QString::fromLatin1(c.Name)).Pattern(), c.Pattern) << c.Name;
}

namespace {

struct LineDrawingTest : ::testing::Test
{
  void Line(std::vector<TPoint> points) { Viewer.Points = std::move(points); }

  TGIS_SymbolList List;
  // Surface has to be declared before Viewer, because members are initialised in this order and
  // Viewer's initialiser already takes the canvas pointer.
  RecordingCanvasOnBitmap Surface{200, 120};
  SymbolTestViewer Viewer{Surface.Canvas.get()};
};

} // namespace

TEST_F(LineDrawingTest, DashPatternAlternatesStrokesAndBackgroundGaps)
{
  // 150 twips are 10 pixels; 5 widths of a 2-pixel line are 10 pixels.
  TGIS_SymbolAbstract *symbol = List.Prepare(QStringLiteral("<[150T 5W]"));
  ASSERT_NE(symbol, nullptr);
  // The gaps are expected in this colour, not in the clBlue passed to Prepare as second colour.
  Viewer.Background = 0x00FF00;
  Line({{0, 10}, {45, 10}, {45, 30}});
  symbol->Prepare(&Viewer, -2, clRed, clBlue, 0, 0, gisLabelPositionMiddleCenter, false);
  DrawPolylineWithSymbol(&Viewer, symbol, 3);
  const std::vector<RecordingCanvas::Shape> &pieces = Surface.Canvas->Lines;
  ASSERT_EQ(pieces.size(), 7U);
  // The path is 45 + 20 = 65 pixels long, so steps of 10 give six full pieces and a last one of 5.
  // The fifth piece runs 5 pixels to the corner and 5 beyond it, which is why it has three points:
  // the pattern carries on round a corner instead of starting afresh.
  const std::vector<std::vector<TPoint>> expected = {
      {{0, 10}, {10, 10}},  {{10, 10}, {20, 10}}, {{20, 10}, {30, 10}}, {{30, 10}, {40, 10}},
      {{40, 10}, {45, 10}, {45, 15}}, {{45, 15}, {45, 25}}, {{45, 25}, {45, 30}},
  };
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_EQ(pieces[i].Points.size(), expected[i].size()) << i;
    // The size check above does not stop the test, so the smaller count keeps the loop inside both
    // vectors when they differ.
    for (std::size_t j = 0; j < std::min(pieces[i].Points.size(), expected[i].size()); ++j) {
      EXPECT_EQ(pieces[i].Points[j].X, expected[i][j].X) << i << "," << j;
      EXPECT_EQ(pieces[i].Points[j].Y, expected[i][j].Y) << i << "," << j;
    }
    EXPECT_EQ(pieces[i].PenColor, i % 2 == 0 ? clRed : 0x00FF00) << i;
    EXPECT_EQ(pieces[i].PenWidth, 2) << i;
  }
}

TEST_F(LineDrawingTest, SingleElementDrawsThePlainLine)
{
  TGIS_SymbolAbstract *symbol = List.Prepare(QStringLiteral("<[10T]"));
  ASSERT_NE(symbol, nullptr);
  Line({{0, 0}, {50, 0}, {50, 50}});
  // This colour is set to tell the two cases apart: the single stroke must keep the pen already on
  // the canvas, not take the clRed given to Prepare.
  Surface.Canvas->Pen()->SetColor(clTeal);
  symbol->Prepare(&Viewer, -2, clRed, clRed, 0, 0, gisLabelPositionMiddleCenter, false);
  DrawPolylineWithSymbol(&Viewer, symbol, 3);
  ASSERT_EQ(Surface.Canvas->Lines.size(), 1U);
  EXPECT_EQ(Surface.Canvas->Lines[0].Points.size(), 3U);
  EXPECT_EQ(Surface.Canvas->Lines[0].PenColor, clTeal);
}

TEST_F(LineDrawingTest, NothingForNoPoints)
{
  TGIS_SymbolAbstract *symbol = List.Prepare(QStringLiteral("<[150T 5W]"));
  ASSERT_NE(symbol, nullptr);
  Line({{0, 0}, {50, 0}});
  symbol->Prepare(&Viewer, -2, clRed, clRed, 0, 0, gisLabelPositionMiddleCenter, false);
  // Both calls must leave the canvas untouched: a count of zero although the viewer holds points,
  // and a null symbol with a valid count.
  DrawPolylineWithSymbol(&Viewer, symbol, 0);
  DrawPolylineWithSymbol(&Viewer, nullptr, 2);
  EXPECT_TRUE(Surface.Canvas->Lines.empty());
}

namespace {

struct RepeatedSymbolTest : LineDrawingTest
{
  // Gives a 20-pixel square already prepared for Viewer without a gap, or null when the list could
  // not build it, so callers assert on the result first.
  TGIS_SymbolAbstract *Square()
  {
    TGIS_SymbolAbstract *symbol = List.Prepare(Folder.Picture(QStringLiteral("square.png"), 20, 20));
    if (symbol)
      symbol->Prepare(&Viewer, -20, clRed, clRed, 0, 0, gisLabelPositionMiddleCenter, false);
    return symbol;
  }

  // The anchor points of the drawn pictures (centres of their rectangles).
  std::vector<TPoint> Anchors() const
  {
    std::vector<TPoint> anchors;
    for (const RecordingCanvas::Picture &p : Surface.Canvas->Pictures)
      anchors.push_back({(p.Rect.Left + p.Rect.Right) / 2, (p.Rect.Top + p.Rect.Bottom) / 2});
    return anchors;
  }

  SymbolFixtureFolder Folder;
};

} // namespace

// A 200-pixel line with a step of 20 takes anchors 0, 20, up to 180. The end point at 200 gets no
// symbol, hence ten and not eleven.
TEST_F(RepeatedSymbolTest, SymbolsStandOneStepApart)
{
  RecordingCanvasOnBitmap wide{400, 120};
  SymbolTestViewer viewer(wide.Canvas.get());
  viewer.Points = {{0, 50}, {200, 50}};
  TGIS_SymbolAbstract *symbol = List.Prepare(Folder.Picture(QStringLiteral("square.png"), 20, 20));
  ASSERT_NE(symbol, nullptr);
  symbol->Prepare(&viewer, -20, clRed, clRed, 0, 0, gisLabelPositionMiddleCenter, false);
  DrawPolylineWithSymbol(&viewer, symbol, 2);
  const std::vector<RecordingCanvas::Picture> &drawn = wide.Canvas->Pictures;
  ASSERT_EQ(drawn.size(), 10U);
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_EQ((drawn[i].Rect.Left + drawn[i].Rect.Right) / 2, int(i) * 20) << i;
    EXPECT_EQ((drawn[i].Rect.Top + drawn[i].Rect.Bottom) / 2, 50) << i;
    EXPECT_DOUBLE_EQ(drawn[i].Angle, 0) << i;
  }
}

TEST_F(RepeatedSymbolTest, GapWidensTheStep)
{
  TGIS_SymbolAbstract *symbol = List.Prepare(Folder.Picture(QStringLiteral("square.png"), 20, 20));
  ASSERT_NE(symbol, nullptr);
  Line({{0, 50}, {120, 50}});
  // The gap of -10 is in pixels and adds to the 20-pixel symbol: a step of 30 over 120 pixels
  // gives anchors 0, 30, 60 and 90.
  symbol->Prepare(&Viewer, -20, clRed, clRed, 0, -10, gisLabelPositionMiddleCenter, false);
  DrawPolylineWithSymbol(&Viewer, symbol, 2);
  const std::vector<TPoint> anchors = Anchors();
  ASSERT_EQ(anchors.size(), 4U);
  for (std::size_t i = 0; i < anchors.size(); ++i)
    EXPECT_EQ(anchors[i].X, int(i) * 30);
}

TEST_F(RepeatedSymbolTest, SymbolsTurnWithEachChord)
{
  TGIS_SymbolAbstract *symbol = Square();
  ASSERT_NE(symbol, nullptr);
  // The first chord runs right and the second runs down, so the expected angle goes from 0 to a
  // quarter turn, since y grows downwards.
  Line({{20, 10}, {100, 10}, {100, 110}});
  DrawPolylineWithSymbol(&Viewer, symbol, 3);
  const std::vector<RecordingCanvas::Picture> &drawn = Surface.Canvas->Pictures;
  ASSERT_GE(drawn.size(), 8U);
  EXPECT_DOUBLE_EQ(drawn.front().Angle, 0);
  EXPECT_DOUBLE_EQ(drawn.back().Angle, std::numbers::pi / 2);
  const std::vector<TPoint> anchors = Anchors();
  EXPECT_EQ(anchors.back().X, 100);
  // Every symbol lies on the line.
  for (const TPoint &p : anchors)
    EXPECT_TRUE(p.Y == 10 || p.X == 100) << p.X << "," << p.Y;
}

TEST_F(RepeatedSymbolTest, SymbolsOutsideTheEnlargedClipAreSkipped)
{
  // The canvas's clip rectangle is (0, 0, 200, 120): x from -20 to 220 is drawn.
  TGIS_SymbolAbstract *symbol = Square();
  ASSERT_NE(symbol, nullptr);
  // Anchors fall at -100, -80 and so on. Those from -20 to 220 remain, both ends included: 240 /
  // 20 + 1 = 13. The clip is thus widened by 20 pixels, one symbol size, on either side.
  Line({{-100, 50}, {340, 50}});
  DrawPolylineWithSymbol(&Viewer, symbol, 2);
  const std::vector<TPoint> anchors = Anchors();
  ASSERT_FALSE(anchors.empty());
  EXPECT_EQ(anchors.front().X, -20);
  EXPECT_EQ(anchors.back().X, 220);
  EXPECT_EQ(anchors.size(), 13U);
}
