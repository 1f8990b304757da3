/*
 * Checks the basic drawing calls of the canvas: fills, rectangles, lines, pens, polygons and pies.
 * Most tests draw on a small bitmap and read a row or column back as text, where # is a pixel of
 * the given colour and . is any other, so the expected shape can be read directly. Pen tests also
 * look at the pen selected in the device context, and the pie tests use a recording canvas to see
 * the points passed on to Polygon.
 */
#include "tests/gis/render/CanvasOnBitmap.h"
#include "tests/support/ImageProbes.h"
#include "tests/support/RecordingCanvas.h"

#include "platform/gdi/GdiDeviceContext.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

namespace {

// Lines asked for in black come out in this colour, which keeps pure black free to mean an
// untouched pixel on a transparent layer.
const Rgb NonZeroBlack = {1, 1, 1};

} // namespace

TEST(TGIS_GDI32, TwentyFourBitBitmapsStoreBlueGreenRed)
{
  CanvasOnBitmap target(4, 1);
  target.Canvas->Brush()->SetColor(0x336699); // red $99, green $66, blue $33
  target.Canvas->FillRect({0, 0, 4, 1});
  const std::uint8_t *row = target.Bitmap.ScanLine(0);
  // The colour value holds red in its lowest byte, while the bitmap stores blue first, so the
  // order in memory is the reverse.
  EXPECT_EQ(row[0], 0x33);
  EXPECT_EQ(row[1], 0x66);
  EXPECT_EQ(row[2], 0x99);
  EXPECT_EQ(target.Image().format(), QImage::Format_BGR888);
}

TEST(TGIS_GDI32, RectangleCoversItsCornersWithOrWithoutAnOutline)
{
  CanvasOnBitmap clear(30, 30);
  clear.Canvas->Pen()->SetStyle(psClear);
  clear.Canvas->Brush()->SetColor(clRed);
  clear.Canvas->Rectangle(10, 10, 20, 20);
  // Columns 10 to 20 make eleven pixels. Plain GDI leaves the right and bottom edges out, but this
  // canvas includes both corners, even with a clear pen.
  EXPECT_EQ(RowPattern(clear.Image(), 15, 8, 22, Red), "..###########..");
  EXPECT_EQ(ColumnPattern(clear.Image(), 15, 8, 22, Red), "..###########..");

  CanvasOnBitmap outlined(30, 30);
  outlined.Canvas->Pen()->SetColor(clBlue);
  outlined.Canvas->Brush()->SetColor(clRed);
  outlined.Canvas->Rectangle(10, 10, 20, 20);
  // The outline takes columns 10 and 20, which leaves nine for the fill.
  EXPECT_EQ(RowPattern(outlined.Image(), 15, 8, 22, Blue), "..#.........#..");
  EXPECT_EQ(RowPattern(outlined.Image(), 15, 8, 22, Red), "...#########...");
  EXPECT_EQ(RowPattern(outlined.Image(), 10, 8, 22, Blue), "..###########..");
}

TEST(TGIS_GDI32, ADottedExtendedPenDashesTwoOnThreeOffAtOnePixelAndDotsWhenWider)
{
  CanvasOnBitmap thin(40, 10);
  thin.Canvas->SetLinePen(clBlack, psDot, nullptr, bsSolid, 1);
  thin.Canvas->DrawLineEx(0, 5, 39, 5);
  EXPECT_EQ(RowPattern(thin.Image(), 5, 0, 19, NonZeroBlack), "##...##...##...##...");
  const Gdi::TPenObject &thinPen = thin.Canvas->Handle()->Pen();
  // At one pixel the dots are spelled out as a dash list, two on and three off, while a wider line
  // keeps the system's dotted style on a geometric pen.
  EXPECT_EQ(thinPen.BaseStyle(), PS_USERSTYLE);
  EXPECT_EQ(thinPen.UserDashes, (std::vector<std::uint32_t>{2, 3}));

  CanvasOnBitmap wide(40, 10);
  wide.Canvas->SetLinePen(clBlack, psDot, nullptr, bsSolid, 2);
  wide.Canvas->DrawLineEx(0, 5, 39, 5);
  const Gdi::TPenObject &widePen = wide.Canvas->Handle()->Pen();
  EXPECT_EQ(widePen.BaseStyle(), PS_DOT);
  EXPECT_TRUE(widePen.Geometric());
  EXPECT_EQ(widePen.Width, 2);
  // The exact spacing of the wide line is left open; there just have to be both dots and gaps.
  const std::string row = RowPattern(wide.Image(), 5, 0, 39, NonZeroBlack);
  EXPECT_NE(row.find("#."), std::string::npos) << row;
  EXPECT_NE(row.find(".#"), std::string::npos) << row;
}

TEST(TGIS_GDI32, ANullLogBrushOrAZeroWidthDrawsNothing)
{
  CanvasOnBitmap nullBrush(20, 20);
  nullBrush.Canvas->SetLinePen(clBlack, psSolid, nullptr, bsClear, 3);
  nullBrush.Canvas->DrawLineEx(0, 10, 19, 10);
  EXPECT_TRUE(InkBox(nullBrush.Image(), White).isNull());

  CanvasOnBitmap zeroWidth(20, 20);
  // GDI itself would draw a pen of width 0 one pixel wide; here it means no line.
  zeroWidth.Canvas->Pen()->SetWidth(0);
  zeroWidth.Canvas->DrawLineEx(0, 10, 19, 10);
  EXPECT_TRUE(InkBox(zeroWidth.Image(), White).isNull());
}

TEST(TGIS_GDI32, PiecesInTwoAlternatingColoursSwitchBetweenTwoPensAndDrawEachInItsOwn)
{
  // A dash pattern draws its dashes and gaps as pieces, changing the pen colour for each.
  CanvasOnBitmap target(40, 10);
  std::vector<HPEN> handles;
  for (int piece = 0; piece < 8; ++piece) {
    target.Canvas->SetSymbolLinePen(piece % 2 == 0 ? clRed : clBlue, 1, 1);
    // A polyline leaves its last point undrawn, so a piece from 0 to 5 covers columns 0 to 4 and
    // the next one starts at 5 without overlap.
    const TPoint points[] = {{piece * 5, 5}, {piece * 5 + 5, 5}};
    target.Canvas->Polyline(points, 2);
    handles.push_back(target.Canvas->Pen()->Handle());
  }
  EXPECT_EQ(RowPattern(target.Image(), 5, 0, 39, Red), "#####.....#####.....#####.....#####.....");
  EXPECT_EQ(RowPattern(target.Image(), 5, 0, 39, Blue), ".....#####.....#####.....#####.....#####");
  // From the third piece on, each colour must come back with the handle it had the first time, so
  // switching between two colours makes no new pens.
  for (std::size_t piece = 2; piece < handles.size(); ++piece)
    EXPECT_EQ(handles[piece], handles[piece % 2]) << piece;
  EXPECT_NE(handles[0], handles[1]);

  // A third colour makes a pen of its own and the line keeps drawing in the right colours.
  target.Canvas->SetSymbolLinePen(clYellow, 1, 1);
  const TPoint yellow[] = {{0, 7}, {10, 7}};
  target.Canvas->Polyline(yellow, 2);
  // Red is asked for again after a third colour has come between, and it has to draw correctly
  // whether or not its old pen was kept.
  target.Canvas->SetSymbolLinePen(clRed, 1, 1);
  const TPoint red[] = {{10, 7}, {20, 7}};
  target.Canvas->Polyline(red, 2);
  EXPECT_EQ(RowPattern(target.Image(), 7, 0, 19, Yellow), "##########..........");
  EXPECT_EQ(RowPattern(target.Image(), 7, 0, 19, Red), "..........##########");
}

TEST(TGIS_GDI32, AHatchedWidePenPaintsItsHatchAndTheSlicesAreBoundsChecked)
{
  CanvasOnBitmap target(30, 30);
  target.Canvas->SetLinePen(clRed, psSolid, nullptr, bsHorizontal, 9);
  const TPoint points[] = {{0, 15}, {29, 15}};
  target.Canvas->PolylineEx(points, 0, 2);
  // The probe from row 10 to row 20 crosses the whole nine-pixel band around row 15.
  const std::string column = ColumnPattern(target.Image(), 15, 10, 20, Red);
  EXPECT_NE(column.find('#'), std::string::npos) << column;
  EXPECT_NE(column.find('.'), std::string::npos) << "hatch lines, not a solid band: " << column;

  CanvasOnBitmap untouched(30, 30);
  // These calls break the limits in turn: a slice past the end, a polygon of two points, a
  // negative start, parts that add up to five points where two exist, and no parts at all.
  untouched.Canvas->PolylineEx(points, 1, 5);
  untouched.Canvas->Polygon(points, 0, 2);
  untouched.Canvas->Polygon(points, -1, 2);
  const int parts[] = {2, 3};
  untouched.Canvas->PolyPolygon(points, parts, 2);
  untouched.Canvas->PolyPolyline(points, parts, 0);
  EXPECT_TRUE(InkBox(untouched.Image(), White).isNull());
}

TEST(TGIS_GDI32, PieDrawsThePolygonOfItsArcAndCentre)
{
  TRecordingCanvas canvas;
  // The third argument is a diameter. Angle 0 points straight up and angles grow clockwise, so
  // this is the upper right quarter.
  canvas.Pie(50, 50, 20, 0, std::numbers::pi / 2);
  const std::vector<TRecordedCall> polygons = canvas.CallsNamed(QStringLiteral("Polygon"));
  ASSERT_EQ(polygons.size(), 1u);
  // Depth 1 marks a call made from inside another, here from Pie; the sequence checked at the end
  // lists the outer call alone.
  EXPECT_EQ(polygons[0].Depth, 1);
  // Eight steps (7.5 rounded to even) of pi/16 from straight up to the right, radius 10.
  const std::vector<TPoint> expected = {{50, 40}, {52, 40}, {54, 41}, {56, 42}, {57, 43},
                                        {58, 44}, {59, 46}, {60, 48}, {60, 50}, {50, 50}};
  ASSERT_EQ(polygons[0].Points.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(polygons[0].Points[i].X, expected[i].X) << i;
    EXPECT_EQ(polygons[0].Points[i].Y, expected[i].Y) << i;
  }
  EXPECT_EQ(canvas.Sequence(), QStringLiteral("Pie"));
}

TEST(TGIS_GDI32, PieSweepsAWholeTurnAndTakesAtLeastFourSteps)
{
  TRecordingCanvas canvas;
  canvas.Pie(50, 50, 20, 1, 1 + 2 * std::numbers::pi);
  canvas.Pie(50, 50, 20, 0, 0.01);
  const std::vector<TRecordedCall> polygons = canvas.CallsNamed(QStringLiteral("Polygon"));
  ASSERT_EQ(polygons.size(), 2u);
  // A whole turn takes 30 steps, so 31 arc points and the centre make 32. The quarter above is 7.5
  // steps by the same measure.
  EXPECT_EQ(polygons[0].Points.size(), 32u);
  // An angle of 0.01 would round to no steps; the minimum of four gives five arc points and the
  // centre.
  EXPECT_EQ(polygons[1].Points.size(), 6u);
}

TEST(TGIS_GDI32, LinesUseNonZeroBlackAndRubberBandModesFromThePen)
{
  CanvasOnBitmap target(20, 5, Qt::white);
  target.Canvas->Pen()->SetColor(clBlack);
  target.Canvas->DrawLine(0, 2, 19, 2);
  EXPECT_EQ(PixelAt(target.Image(), 5, 2), NonZeroBlack);

  target.Canvas->Pen()->SetMode(pmNotXor);
  target.Canvas->Pen()->SetColor(clRed);
  target.Canvas->DrawLine(0, 1, 19, 1);
  // White xor red is cyan, and its inverse is red, so the pen colour appears unchanged on a white
  // ground.
  EXPECT_EQ(PixelAt(target.Image(), 5, 1), Red) << "not (red xor white) is red";
  target.Canvas->DrawLine(0, 1, 19, 1);
  // Red xor red is zero and its inverse is white, so the second line removes the first.
  EXPECT_EQ(PixelAt(target.Image(), 5, 1), White);
}
