// Pie and bar charts drawn on a recording canvas: the recorded Pie angles and bar polygons.

#include "gis/render/GisChart.h"
#include "tests/support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

constexpr double ChartTestPi = std::numbers::pi;
constexpr double ChartTestNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double ChartTestInf = std::numeric_limits<double>::infinity();

struct TChartPieSweep
{
  double Start, Stop;
  TColor Brush;
  TBrushStyle Style;
};

std::vector<TChartPieSweep> ChartPieSweeps(const TRecordingCanvas &canvas)
{
  std::vector<TChartPieSweep> sweeps;
  for (const TRecordedCall &call : canvas.CallsNamed(QStringLiteral("Pie"), true))
    sweeps.push_back({call.Reals[0], call.Reals[1], call.BrushColor, call.BrushStyle});
  return sweeps;
}

// The bars as (left, top, right, bottom) of their polygons.
std::vector<TRect> ChartBars(const TRecordingCanvas &canvas)
{
  std::vector<TRect> bars;
  for (const TRecordedCall &call : canvas.CallsNamed(QStringLiteral("Polygon"), true)) {
    EXPECT_EQ(call.Points.size(), 4u);
    bars.push_back(TRect{call.Points[0].X, call.Points[0].Y, call.Points[2].X, call.Points[2].Y});
  }
  return bars;
}

} // namespace

TEST(ChartDraw, PieSharesStartAtTheTopAndTurnClockwise)
{
  TRecordingCanvas canvas(120, 120);
  const std::vector<double> values{0, 0, 1, 1, 2};
  ASSERT_TRUE(DrawChartOnCanvas(canvas, TPoint{60, 60}, 40, gisChartStylePie, values));
  const std::vector<TChartPieSweep> sweeps = ChartPieSweeps(canvas);
  ASSERT_EQ(sweeps.size(), 3u);
  const double expected[3][2] = {{0, ChartTestPi / 2}, {ChartTestPi / 2, ChartTestPi}, {ChartTestPi, 2 * ChartTestPi}};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(sweeps[k].Start, expected[k][0], 1e-12) << k;
    EXPECT_NEAR(sweeps[k].Stop, expected[k][1], 1e-12) << k;
    EXPECT_EQ(sweeps[k].Brush, GisChartColors[k]) << k;
    EXPECT_EQ(sweeps[k].Style, bsSolid) << k;
  }
  const TRecordedCall pie = canvas.CallsNamed(QStringLiteral("Pie"), true)[0];
  EXPECT_EQ(pie.Ints, (std::vector<std::int64_t>{60, 60, 40}));
  EXPECT_EQ(pie.PenColor, TColor(0x010101));
  EXPECT_EQ(pie.PenWidth, 1);
  // The half drawn from the bottom to the top on the left: red, green and blue at their places
  // (the canvas draws in Windows colours, red in the low byte).
  const QImage image = canvas.Image();
  EXPECT_EQ(image.pixelColor(68, 52).red(), 255);   // first quarter, upper right
  EXPECT_EQ(image.pixelColor(68, 68).green(), 255); // second quarter, lower right
  EXPECT_EQ(image.pixelColor(50, 60).blue(), 255);  // the half, on the left
}

TEST(ChartDraw, PieSlotsKeepTheirColoursAndMissingValuesLeaveTheirSlotOut)
{
  struct Case
  {
    const char *name;
    std::vector<double> values;
    // The colour slots drawn, in order.
    std::vector<std::size_t> colourSlots;
  };
  const Case cases[] = {
      {"nine values, the ninth clear", {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"a tenth value ignored", {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 50}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"missing marks, NaN and infinities", {0, 0, 1, 1.7e308, ChartTestNaN, 1, ChartTestInf, -ChartTestInf, 1},
       {0, 3, 6}},
      {"zero and negative values", {0, 0, 0, 2, -1, 2}, {1, 3}},
  };
  for (const Case &c : cases) {
    TRecordingCanvas canvas(120, 120);
    EXPECT_TRUE(DrawChartOnCanvas(canvas, TPoint{60, 60}, 40, gisChartStylePie, c.values)) << c.name;
    const std::vector<TChartPieSweep> sweeps = ChartPieSweeps(canvas);
    ASSERT_EQ(sweeps.size(), c.colourSlots.size()) << c.name;
    double turned = 0;
    for (std::size_t k = 0; k < sweeps.size(); ++k) {
      EXPECT_EQ(sweeps[k].Brush, GisChartColors[c.colourSlots[k]]) << c.name << " " << k;
      EXPECT_EQ(sweeps[k].Style, c.colourSlots[k] == 8 ? bsClear : bsSolid) << c.name << " " << k;
      EXPECT_NEAR(sweeps[k].Start, turned, 1e-9) << c.name << " " << k;
      turned = sweeps[k].Stop;
    }
    EXPECT_NEAR(turned, 2 * ChartTestPi, 1e-9) << c.name;
  }
}

TEST(ChartDraw, BarsStandOnABaseLinePlacedByTheScale)
{
  TRecordingCanvas canvas(120, 120);
  const std::vector<double> values{0, 0, -1, 3};
  ASSERT_TRUE(DrawChartOnCanvas(canvas, TPoint{60, 60}, 40, gisChartStyleBar, values));
  // Range 4: the base line a quarter of the size above the box's bottom (60 + 20 - 10).
  const std::vector<TRecordedCall> axis = canvas.CallsNamed(QStringLiteral("DrawLineEx"), true);
  ASSERT_EQ(axis.size(), 1u);
  // slot 20, gap 4, bar width 16
  EXPECT_EQ(axis[0].Ints, (std::vector<std::int64_t>{36, 70, 84, 70}));
  EXPECT_EQ(axis[0].PenColor, TColor(0x010101));
  const std::vector<TRect> bars = ChartBars(canvas);
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[0].Left, 40);
  EXPECT_EQ(bars[0].Top, 80); // -1 hangs a quarter of the size below the base
  EXPECT_EQ(bars[0].Right, 56);
  EXPECT_EQ(bars[0].Bottom, 70);
  EXPECT_EQ(bars[1].Left, 60);
  EXPECT_EQ(bars[1].Top, 40); // 3 rises three quarters of it
  EXPECT_EQ(bars[1].Right, 76);
  EXPECT_EQ(bars[1].Bottom, 70);
  const std::vector<TRecordedCall> polygons = canvas.CallsNamed(QStringLiteral("Polygon"), true);
  EXPECT_EQ(polygons[0].BrushColor, GisChartColors[0]);
  EXPECT_EQ(polygons[1].BrushColor, GisChartColors[1]);
  EXPECT_EQ(polygons[1].PenStyle, int(psSolid));
}

TEST(ChartDraw, BarSlotsSkipMissingValuesAndKeepTheirColours)
{
  TRecordingCanvas canvas(120, 120);
  // Two values count: colourSlots of 20 pixels; NaN and infinity leave their slot out without moving
  // the scale, and the minimum and maximum do not depend on where they stand.
  const std::vector<double> values{0, 0, ChartTestNaN, 2, ChartTestInf, 2};
  ASSERT_TRUE(DrawChartOnCanvas(canvas, TPoint{60, 60}, 40, gisChartStyleBar, values));
  const std::vector<TRecordedCall> polygons = canvas.CallsNamed(QStringLiteral("Polygon"), true);
  ASSERT_EQ(polygons.size(), 2u);
  EXPECT_EQ(polygons[0].BrushColor, GisChartColors[1]);
  EXPECT_EQ(polygons[1].BrushColor, GisChartColors[3]);
  const std::vector<TRect> bars = ChartBars(canvas);
  EXPECT_EQ(bars[0].Left, 40);
  EXPECT_EQ(bars[1].Left, 60);
  // Range 2: the base at the box's bottom, each bar the full size.
  EXPECT_EQ(bars[0].Bottom, 80);
  EXPECT_EQ(bars[0].Top, 40);
  // Narrow bars lose their outline.
  TRecordingCanvas narrow(120, 120);
  const std::vector<double> many{0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  ASSERT_TRUE(DrawChartOnCanvas(narrow, TPoint{60, 60}, 20, gisChartStyleBar, many));
  const std::vector<TRecordedCall> thin = narrow.CallsNamed(QStringLiteral("Polygon"), true);
  ASSERT_EQ(thin.size(), 9u);
  EXPECT_EQ(thin[0].PenStyle, int(psClear));
  EXPECT_EQ(thin[8].BrushStyle, bsClear);
}

TEST(ChartDraw, NothingIsDrawnForNothingToShow)
{
  struct Case
  {
    const char *name;
    TGIS_ChartStyle style;
    std::int32_t size;
    std::vector<double> values;
  };
  const Case cases[] = {
      {"pie without values", gisChartStylePie, 40, {0, 10}},
      {"bar without values", gisChartStyleBar, 40, {0, 10}},
      {"pie summing to nothing", gisChartStylePie, 40, {0, 0, 0, -2, 1.7e308}},
      {"bar spanning nothing", gisChartStyleBar, 40, {0, 0, 0, 0}},
      {"bar of missing values only", gisChartStyleBar, 40, {0, 5, ChartTestNaN, 1.7e308}},
      {"pie of size 0", gisChartStylePie, 0, {0, 0, 1, 2}},
      {"bar of negative size", gisChartStyleBar, -5, {0, 0, 1, 2}},
      {"NaN scale entries", gisChartStyleBar, 40, {ChartTestNaN, ChartTestInf, 0}},
  };
  for (const Case &c : cases) {
    TRecordingCanvas canvas(60, 60);
    EXPECT_FALSE(DrawChartOnCanvas(canvas, TPoint{30, 30}, c.size, c.style, c.values)) << c.name;
    EXPECT_EQ(canvas.Sequence(), QString()) << c.name;
  }
}
