/*
 * Checks CGM drawings in two stages: clear text compiled into records, and a symbol that draws
 * such records through a viewer. The compile tests read points, colours and styles straight from
 * the records, where Y is negated and colours are in blue-green-red order. The symbol tests run
 * Prepare, Draw and Unprepare in that order, then look at bitmap pixels or at the calls a
 * recording canvas kept. Bitmap pixels are in red-green-blue order, so the same colour is written
 * differently in the two kinds of check.
 */
#include "gis/core/GisColors.h"
#include "gis/render/GisCgmDrawing.h"
#include "gis/render/GisSymbolCGM.h"
#include "gis/render/GisSymbols.h"
#include "platform/rtl/Exception.h"
#include "tests/gis/render/CanvasOnBitmap.h"
#include "tests/gis/render/CgmTestSupport.h"
#include "tests/gis/render/SymbolFixtures.h"
#include "tests/gis/render/SymbolTestViewer.h"
#include "tests/support/CapturedMessages.h"
#include "tests/support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

TGIS_CgmDrawing CompileCgmText(const char *text) { return GisCompileCgm(QByteArray(text)); }

using CgmXY = std::pair<int, int>;

std::vector<CgmXY> CgmPointsOf(const TGIS_CgmRecord &record)
{
  std::vector<CgmXY> points;
  for (const TPoint &p : record.Points)
    points.emplace_back(p.X, p.Y);
  return points;
}

TEST(CgmClearText, BegmfInAnyCaseIsClearText)
{
  // The lower-case opening word must be enough to choose the clear text reader over the binary
  // one.
  const TGIS_CgmDrawing drawing = CompileCgmText("begmf 'x'; line 0 0 5 5; endmf;");
  EXPECT_FALSE(drawing.Binary);
  ASSERT_EQ(drawing.Records.size(), 1u);
  EXPECT_EQ(drawing.Records[0].Kind, gisCgmRecordPolyline);
}

TEST(CgmClearText, AVdcExtentOfTenScalesByAHundredAndYPointsDown)
{
  // The extent of 10 becomes 1000 units, so the line's end (10, 10) lands at (1000, -1000). The
  // extent itself stays positive: only point coordinates change sign.
  const TGIS_CgmDrawing drawing = CompileCgmText("BEGMF; VDCEXT 0 0 10 10; LINE 0 0 10 10;");
  ASSERT_EQ(drawing.Records.size(), 1u);
  EXPECT_EQ(CgmPointsOf(drawing.Records[0]), (std::vector<CgmXY>{{0, 0}, {1000, -1000}}));
  EXPECT_EQ(drawing.Extent.Right, 1000);
  EXPECT_EQ(drawing.Extent.Bottom, 1000);
  EXPECT_DOUBLE_EQ(drawing.Height, 1000);
}

TEST(CgmClearText, ARectWithTwoCornerPairsIsOnePolygonOfTenPoints)
{
  // Each corner pair gives a closed ring of five points that repeats its first corner, and both
  // rings share one record. No extent is given, so coordinates keep their size and only Y changes
  // sign.
  const TGIS_CgmDrawing drawing = CompileCgmText("BEGMF; RECT (0, 0) (10, 5) (20, 20) (30, 25);");
  ASSERT_EQ(drawing.Records.size(), 1u);
  EXPECT_EQ(drawing.Records[0].Kind, gisCgmRecordPolygon);
  EXPECT_EQ(CgmPointsOf(drawing.Records[0]),
            (std::vector<CgmXY>{{0, 0}, {10, 0}, {10, -5}, {0, -5}, {0, 0}, {20, -20}, {30, -20}, {30, -25},
                                 {20, -25}, {20, -20}}));
}

TEST(CgmClearText, ACircleOfRadiusZeroHasRadiusOne)
{
  const TGIS_CgmDrawing drawing = CompileCgmText("BEGMF; CIRCLE 100 100 0;");
  ASSERT_EQ(drawing.Records.size(), 1u);
  const std::vector<TPoint> &points = drawing.Records[0].Points;
  // Even the smallest circle gets 90 points. Its centre (100, 100) is stored as (100, -100), hence
  // the plus sign in the Y check below.
  ASSERT_EQ(points.size(), 90u);
  for (const TPoint &p : points) {
    EXPECT_LE(std::abs(p.X - 100), 1);
    EXPECT_LE(std::abs(p.Y + 100), 1);
  }
  // The stroke starts at angle 0, on the right.
  EXPECT_EQ(CgmPointsOf(drawing.Records[0]).front(), (CgmXY{101, -100}));
}

TEST(CgmClearText, StateReachesTheRecords)
{
  // Elements set state that later shapes copy, so their order in this text matters. The mixed case
  // of keywords such as Solid, EMPTY and off is deliberate input too. The black FILLCOLR near the
  // end is replaced before the next polygon, so it reaches no record.
  const TGIS_CgmDrawing drawing = CompileCgmText(
      "BEGMF; COLRMODE direct; FILLCOLR 255 0 0; EDGECOLR 0 0 255; LINECOLR 0 128 0; INTSTYLE Solid; "
      "EDGEWIDTH 3; LINEWIDTH 4; EDGEVIS off; POLYGON 0 0 10 0 10 10; LINE 0 0 5 5; INTSTYLE EMPTY; "
      "EDGEVIS ON; POLYGON 0 0 1 1 2 0; FILLCOLR 0 0 0;"
      "COLRMODE indexed; COLRTABLE 1 10 20 30; FILLCOLR 1; POLYGON 0 0 1 1 2 0; FILLCOLR 300; POLYGON 0 0 1 1 2 0;");
  ASSERT_EQ(drawing.Records.size(), 5u);
  const TGIS_CgmRecord &polygon = drawing.Records[0];
  // Polygons take their pen from the EDGE elements: red 255 0 0 is stored as 0x0000FF and blue 0 0
  // 255 as 0xFF0000. Turning the edge off changes only the pen style; colour and width stay in the
  // record.
  EXPECT_EQ(polygon.FillColor, 0x0000FF);
  EXPECT_EQ(polygon.BrushStyle, bsSolid);
  EXPECT_EQ(polygon.PenColor, 0xFF0000);
  EXPECT_EQ(polygon.PenWidth, 3);
  EXPECT_EQ(polygon.PenStyle, psClear);
  // A line takes its pen from the LINE elements, so EDGEVIS off does not hide it. It still carries
  // the current fill colour, which matters when a closed line is drawn filled.
  const TGIS_CgmRecord &line = drawing.Records[1];
  EXPECT_EQ(line.Kind, gisCgmRecordPolyline);
  EXPECT_EQ(line.PenColor, 0x008000);
  EXPECT_EQ(line.PenWidth, 4);
  EXPECT_EQ(line.PenStyle, psSolid);
  EXPECT_EQ(line.FillColor, 0x0000FF);
  EXPECT_EQ(drawing.Records[2].BrushStyle, bsClear);
  EXPECT_EQ(drawing.Records[2].PenStyle, psSolid);
  // An indexed colour from the table; an index outside 0..255 takes entry 0.
  EXPECT_EQ(drawing.Records[3].FillColor, 0x1E140A);
  // Index 300 falls back to entry 0, whose black is stored as 0x010101.
  EXPECT_EQ(drawing.Records[4].FillColor, 0x010101);
}

TEST(CgmClearText, ColourValueExtentScalesComponents)
{
  // Components are scaled from 0..65535 to 0..255: 26214 / 257 = 102, which is 0x66, so the fill
  // is red 255, green 102, blue 0.
  const TGIS_CgmDrawing drawing =
      CompileCgmText("BEGMF; COLRVALUEEXT 0 0 0 65535 65535 65535; COLRMODE direct; FILLCOLR 65535 26214 0; "
                     "POLYGON 0 0 1 1 2 0;");
  ASSERT_EQ(drawing.Records.size(), 1u);
  EXPECT_EQ(drawing.Records[0].FillColor, 0x0066FF);
}

TEST(CgmClearText, UnknownElementsAreSkippedToTheirSemicolon)
{
  // A semicolon inside quotes does not end an element, and a doubled quote stays inside its
  // string. If either rule broke, the LINE within the TEXT string could be taken for a real one
  // and the record count would change.
  const TGIS_CgmDrawing drawing = CompileCgmText(
      "BEGMF \"a;b\"; MFDESC 'it''s; fine'; TEXT 0 0 final \"LINE 1 2 3 4;\"; LINE (1, 2) (3, 4);");
  ASSERT_EQ(drawing.Records.size(), 1u);
  EXPECT_EQ(CgmPointsOf(drawing.Records[0]), (std::vector<CgmXY>{{1, -2}, {3, -4}}));
}

TEST(CgmClearText, DamagedTextFailsTheCompilation)
{
  // The first three never open with BEGMF. The others have a coordinate that is no number, one
  // beyond the range of a double, an element cut off before its semicolon, and a point far outside
  // a one-unit extent.
  const char *const cases[] = {
    "",
    "BEGM",
    "XBEGMF;",
    "BEGMF; LINE 0 0 x 1;",
    "BEGMF; LINE 0 0 1e400 1;",
    "BEGMF; LINE 0 0 1 ",
    "BEGMF; VDCEXT 0 0 1 1; LINE 0 0 3000000 1;",
  };
  for (const char *text : cases)
    EXPECT_THROW(CompileCgmText(text), EConvertError) << text;
}

TEST(CgmClearText, AZeroOrNegativeExtentLeavesTheScale)
{
  // The point stays (10, -10), where a valid extent of 10 would have scaled it to (1000, -1000).
  for (const char *text : {"BEGMF; VDCEXT 0 0 0 0; LINE 0 0 10 10;", "BEGMF; VDCEXT 10 10 0 0; LINE 0 0 10 10;"}) {
    const TGIS_CgmDrawing drawing = CompileCgmText(text);
    ASSERT_EQ(drawing.Records.size(), 1u) << text;
    EXPECT_EQ(CgmPointsOf(drawing.Records[0])[1], (CgmXY{10, -10})) << text;
  }
}

TEST(CgmClearText, ArcVectorsBeyondTheRadiusStillGiveFinitePoints)
{
  // Both shapes reach at most 10 units from the origin, though their start and end vectors are
  // hundreds long. The bound of 11 leaves one unit for rounding, so a vector taken as a point on
  // the curve would fail.
  const TGIS_CgmDrawing drawing = CompileCgmText("BEGMF; ARCCTR 0 0 500 300 -400 900 10; ELLIPARC 0 0 10 0 0 5 900 900 -900 10;");
  ASSERT_EQ(drawing.Records.size(), 2u);
  for (const TGIS_CgmRecord &record : drawing.Records) {
    EXPECT_GE(record.Points.size(), 12u);
    for (const TPoint &p : record.Points) {
      EXPECT_LE(std::abs(p.X), 11);
      EXPECT_LE(std::abs(p.Y), 11);
    }
  }
}

TEST(CgmClearText, TheLimitsStopRunawayDrawings)
{
  // At 90 points each, the number the zero-radius circle has, 12000 circles would come to
  // 1,080,000 points. Compilation must fail rather than return a shortened drawing.
  QByteArray text("BEGMF;");
  for (int i = 0; i < 12000; ++i)
    text += " CIRCLE 0 0 5;";
  EXPECT_THROW(GisCompileCgm(text), EConvertError);
}

// --- the symbol -------------------------------------------------------------------------------

// A drawing of known extent: 2000 by 1000, a filled rectangle over all of it.
constexpr const char *CgmKnownExtent =
    "BEGMF; VDCEXT 0 0 2000 1000; COLRMODE direct; FILLCOLR 0 0 255; INTSTYLE solid; EDGEVIS off; "
    "RECT 0 0 2000 1000;";

TEST(SymbolCgm, SizesAndOffsetsFollowTheExtent)
{
  auto stream = StreamOf(CgmKnownExtent);
  TGIS_SymbolCGM symbol(QStringLiteral("priv://known.cgm"), stream.get());
  EXPECT_DOUBLE_EQ(symbol.SymHeight(), 1000);
  SymbolTestViewer viewer;
  struct Case
  {
    TGIS_LabelPosition Position;
    TPoint Offset;
  };
  // 32 pixels high: the scale is 0.032.
  const Case cases[] = {
    {gisLabelPositionUpLeft, {-64, -32}},    {gisLabelPositionUpCenter, {0, -32}},
    {gisLabelPositionUpRight, {0, -32}},     {gisLabelPositionMiddleLeft, {-64, 0}},
    {gisLabelPositionMiddleCenter, {0, 0}},  {gisLabelPositionMiddleRight, {0, 0}},
    {gisLabelPositionDownLeft, {-64, 0}},    {gisLabelPositionDownCenter, {0, 0}},
    {gisLabelPositionDownRight, {0, 0}},
  };
  // At this scale the drawing is 2000 * 0.032 = 64 pixels wide. Left positions shift it by that
  // full width and up positions by the full height of 32; centre, middle, right and down add no
  // shift of their own.
  for (const Case &c : cases) {
    // A negative size is in pixels. Every Prepare is paired with an Unprepare before the next
    // position is tried.
    symbol.Prepare(&viewer, -32, clBlack, clBlack, 0, 0, c.Position, true);
    EXPECT_DOUBLE_EQ(symbol.SymScale(), 0.032);
    EXPECT_EQ(symbol.SymOffset().X, c.Offset.X) << int(c.Position);
    EXPECT_EQ(symbol.SymOffset().Y, c.Offset.Y) << int(c.Position);
    EXPECT_EQ(symbol.MeasureWidth(), 64);
    EXPECT_EQ(symbol.MeasureHeight(), 32);
    // Width and Height report twice the measured size.
    EXPECT_EQ(symbol.Width(), 128);
    EXPECT_EQ(symbol.Height(), 64);
    symbol.Unprepare();
  }
  // Auto centring replaces the position's offset. The drawing reaches right and up from its
  // origin, so half the width to the left (-32) and half the height down (+16) puts its middle on
  // the anchor.
  symbol.SetAutoCenter(true);
  symbol.Prepare(&viewer, -32, clBlack, clBlack, 0, 0, gisLabelPositionUpLeft, true);
  EXPECT_EQ(symbol.SymOffset().X, -32);
  EXPECT_EQ(symbol.SymOffset().Y, 16);
  symbol.Unprepare();
}

// Rows of the image holding a pixel of the colour.
int CgmRowsWithColour(const QImage &image, QRgb colour)
{
  int rows = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) {
        // One match is enough: leaving the row here keeps a wide shape from being counted once per
        // pixel.
        ++rows;
        break;
      }
  return rows;
}

int CgmNonWhitePixels(const QImage &image)
{
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      count += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
  return count;
}

TEST(SymbolCgm, AStyleSizeOf32PixelsDrawsTheDrawing32PixelsHigh)
{
  auto stream = StreamOf(CgmKnownExtent);
  TGIS_SymbolCGM symbol(QStringLiteral("priv://known.cgm"), stream.get());
  CanvasOnBitmap bitmap(120, 120);
  SymbolTestViewer viewer(bitmap.Canvas.get());
  // The render colour keeps the drawing's own blue, which the row count below looks for. The edge
  // is off, so no outline adds rows to the 32.
  symbol.Prepare(&viewer, -32, GIS_RENDER_COLOR, GIS_RENDER_COLOR, 0, 0, gisLabelPositionMiddleCenter, true);
  // At 64 by 32 pixels the drawing lies right of and above this point, well inside the bitmap, so
  // no row is clipped.
  symbol.Draw(20, 80);
  symbol.Unprepare();
  EXPECT_EQ(CgmRowsWithColour(bitmap.Image(), qRgb(0, 0, 255)), 32);
}

TEST(SymbolCgm, AClosedLineIsFilledAndStyleColoursReplaceTheFilesUnlessRender)
{
  // The first line ends where it began and must reach the canvas as a filled polygon; the second
  // stays open and must remain a polyline.
  auto stream = StreamOf("BEGMF; COLRMODE direct; FILLCOLR 0 255 0; LINECOLR 255 0 0; INTSTYLE solid; "
                         "LINE 0 0 100 0 100 100 0 0; LINE 0 0 50 50;");
  TGIS_SymbolCGM symbol(QStringLiteral("priv://lines.cgm"), stream.get());
  TRecordingCanvas canvas(200, 200);
  SymbolTestViewer viewer(&canvas);
  symbol.Prepare(&viewer, -100, GIS_RENDER_COLOR, GIS_RENDER_COLOR, 0, 0, gisLabelPositionMiddleCenter, true);
  symbol.Draw(50, 150);
  symbol.Unprepare();
  const auto polygons = canvas.CallsNamed(QStringLiteral("Polygon"), true);
  ASSERT_EQ(polygons.size(), 1u);
  EXPECT_EQ(polygons[0].BrushColor, 0x00FF00);
  EXPECT_EQ(polygons[0].BrushStyle, bsSolid);
  // The outline keeps the line colour, red, even though the shape is now a polygon.
  EXPECT_EQ(polygons[0].PenColor, 0x0000FF);
  EXPECT_EQ(canvas.CallsNamed(QStringLiteral("Polyline"), true).size(), 1u);

  // Without this the polygon of the first drawing would be counted again below.
  canvas.Clear();
  // The first colour replaces the fill and the second the pen.
  symbol.Prepare(&viewer, -100, 0x123456, 0x654321, 0, 0, gisLabelPositionMiddleCenter, true);
  symbol.Draw(50, 150);
  symbol.Unprepare();
  const auto styled = canvas.CallsNamed(QStringLiteral("Polygon"), true);
  ASSERT_EQ(styled.size(), 1u);
  EXPECT_EQ(styled[0].BrushColor, 0x123456);
  EXPECT_EQ(styled[0].PenColor, 0x654321);
}

// The centre of libplot's filled circle, the first polygon of its drawing, on the bitmap.
TPoint CgmCircleCentreOnBitmap(const TGIS_SymbolCGM &symbol, double angle, int size, TPoint anchor)
{
  // Needs a drawing that is still cached and holds a solid polygon. The first match is kept, and
  // the mean of its points is taken as the centre.
  const TGIS_CgmRecord *circle = nullptr;
  for (const TGIS_CgmRecord &record : symbol.Drawing()->Records)
    if (!circle && record.Kind == gisCgmRecordPolygon && record.BrushStyle == bsSolid)
      circle = &record;
  double x = 0;
  double y = 0;
  for (const TPoint &p : circle->Points) {
    x += p.X;
    y += p.Y;
  }
  x /= double(circle->Points.size());
  y /= double(circle->Points.size());
  // The same scale as in the symbol: pixel height over drawing height.
  const double scale = size / symbol.SymHeight();
  // The centre is turned first, then scaled and moved to the anchor. At a quarter turn (x, y)
  // becomes (-y, x). No symbol offset is added, so this holds only for a position whose offset is
  // zero, such as middle centre.
  return {anchor.X + int(std::lround((x * std::cos(angle) - y * std::sin(angle)) * scale)),
          anchor.Y + int(std::lround((x * std::sin(angle) + y * std::cos(angle)) * scale))};
}

TEST(SymbolCgm, LibplotsFilledCircleDrawsInItsFillOrTheStyleColour)
{
  for (const char *fixture : {"shapes_binary.cgm", "shapes_clear.cgm"}) {
    TGIS_SymbolCGM symbol(CgmFixturePath(fixture));
    for (const double angle : {0.0, std::numbers::pi / 2}) {
      // The second style is red as a TColor, so the pixel expected below is 0xFF0000. With the
      // render colour the circle keeps its own grey, 0x666666.
      for (const TColor style : {GIS_RENDER_COLOR, TColor(0x0000FF)}) {
        CanvasOnBitmap bitmap(300, 300);
        SymbolTestViewer viewer(bitmap.Canvas.get());
        symbol.Prepare(&viewer, -300, style, GIS_RENDER_COLOR, angle, 0, gisLabelPositionMiddleCenter, true);
        symbol.Draw(150, 150);
        symbol.Unprepare();
        const TPoint centre = CgmCircleCentreOnBitmap(symbol, angle, 300, {150, 150});
        const QRgb inside = bitmap.Image().pixel(centre.X, centre.Y) & 0xFFFFFF;
        EXPECT_EQ(inside, style == GIS_RENDER_COLOR ? 0x666666u : 0xFF0000u) << fixture << " at " << angle;
        // Pixels near two opposite corners must stay white, so a symbol that filled its whole box
        // would fail.
        EXPECT_EQ(bitmap.Image().pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu) << fixture;
        EXPECT_EQ(bitmap.Image().pixel(295, 295) & 0xFFFFFF, 0xFFFFFFu) << fixture;
      }
    }
  }
}

TEST(SymbolCgm, ClearCacheThenDrawRebuildsFromTheFile)
{
  TGIS_SymbolCGM fromFile(CgmFixturePath("shapes_clear.cgm"));
  EXPECT_TRUE(fromFile.IsFileBased());
  // Drops the compiled drawing, but the symbol still knows its path, so the next Prepare and Draw
  // can build it again.
  fromFile.ClearCache();
  EXPECT_EQ(fromFile.Drawing(), nullptr);
  CanvasOnBitmap bitmap(100, 100);
  SymbolTestViewer viewer(bitmap.Canvas.get());
  fromFile.Prepare(&viewer, -100, GIS_RENDER_COLOR, GIS_RENDER_COLOR, 0, 0, gisLabelPositionMiddleCenter, true);
  fromFile.Draw(50, 50);
  fromFile.Unprepare();
  ASSERT_NE(fromFile.Drawing(), nullptr);
  EXPECT_FALSE(fromFile.Drawing()->Records.empty());
  // The threshold only proves that something visible was drawn; it does not check the shape.
  EXPECT_GT(CgmNonWhitePixels(bitmap.Image()), 50) << "the rebuilt drawing was drawn";

  auto stream = StreamOf(CgmFixtureBytes("shapes_clear.cgm"));
  TGIS_SymbolCGM fromStream(QStringLiteral("priv://not-a-file.cgm"), stream.get());
  EXPECT_FALSE(fromStream.IsFileBased());
  // This name is no file to read again, so after the cache is cleared the drawing stays null and
  // drawing does nothing, without an error.
  fromStream.ClearCache();
  CanvasOnBitmap blank(100, 100);
  SymbolTestViewer blankViewer(blank.Canvas.get());
  fromStream.Prepare(&blankViewer, -100, GIS_RENDER_COLOR, GIS_RENDER_COLOR, 0, 0, gisLabelPositionMiddleCenter, true);
  fromStream.Draw(50, 50);
  fromStream.Unprepare();
  EXPECT_EQ(fromStream.Drawing(), nullptr);
  EXPECT_EQ(CgmNonWhitePixels(blank.Image()), 0);
}

TEST(SymbolCgm, TheSymbolListBuildsCgmSymbolsFromFilesAndStreams)
{
  TGIS_SymbolList list;
  TGIS_SymbolAbstract *symbol = list.Prepare(CgmFixturePath("graph_binary.cgm"));
  ASSERT_NE(dynamic_cast<TGIS_SymbolCGM *>(symbol), nullptr);
  EXPECT_TRUE(static_cast<TGIS_SymbolCGM *>(symbol)->Binary());
  // Asking again for the same name must return the same object, not a second symbol.
  EXPECT_EQ(list.Prepare(CgmFixturePath("graph_binary.cgm")), symbol);

  // The stream starts at position 3, past the opening bytes, yet the symbol must build, and the
  // list must leave the position as it found it.
  auto stream = StreamOf(CgmFixtureBytes("graph_clear.cgm"), 3);
  TGIS_SymbolAbstract *fromStream = list.Prepare(QStringLiteral("priv://graph.cgm"), stream.get());
  ASSERT_NE(dynamic_cast<TGIS_SymbolCGM *>(fromStream), nullptr);
  EXPECT_FALSE(fromStream->IsFileBased());
  EXPECT_EQ(stream->Position(), 3);

  // The folder must outlive the loop, because its files are deleted with it.
  SymbolFixtureFolder folder;
  const QString damaged[] = {
    folder.Text(QStringLiteral("neither.cgm"), "PNG?"),
    folder.Text(QStringLiteral("number.cgm"), "BEGMF; LINE 0 0 one 1;"),
    folder.Text(QStringLiteral("tail.cgm"), "BEGMF; LINE 0 0 1 "),
  };
  for (const QString &name : damaged) {
    // A new capture for each name keeps the counts apart: each damaged file gives a null symbol
    // and exactly one message naming it.
    CapturedMessages log("carteva.gis");
    EXPECT_EQ(list.Prepare(name), nullptr) << name.toStdString();
    ASSERT_EQ(log.Messages().size(), 1) << name.toStdString();
    EXPECT_TRUE(log.Messages()[0].contains(name)) << log.Messages()[0].toStdString();
  }
}

} // namespace
