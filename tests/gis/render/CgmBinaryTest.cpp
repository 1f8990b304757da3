#include "gis/render/GisCgmDrawing.h"
#include "gis/render/GisSymbolCGM.h"
#include "platform/rtl/Exception.h"
#include "tests/gis/render/CgmTestSupport.h"

#include <gtest/gtest.h>

#include <random>

// Hand-made binary CGM files for what libplot never writes, each element written out byte by byte
// (CgmElement adds the header word and padding), and the libplot fixtures in both encodings.

namespace {

bool CgmSamePoint(const TPoint &a, const TPoint &b) { return a.X == b.X && a.Y == b.Y; }

// LINE (4/1) of the points, each coordinate `width` bytes wide.
QByteArray CgmLine(int width, std::initializer_list<std::int64_t> coordinates)
{
  return CgmElement(4, 1, CgmBytes(width, coordinates));
}

TEST(CgmBinary, IntegerPrecisionsOf8To32Bits)
{
  for (const int bits : {8, 16, 24, 32}) {
    const QByteArray file = CgmBeginMetafile()
                            // VDC INTEGER PRECISION (3/1): the bits of VDC integers
                            + CgmElement(3, 1, CgmBytes(2, {bits}))
                            // INTEGER PRECISION (1/4): the bits of integers (line widths)
                            + CgmElement(1, 4, CgmBytes(2, {bits}))
                            // LINE WIDTH (5/3), absolute: an integer of that precision
                            + CgmElement(5, 3, CgmBytes(bits / 8, {7}))
                            // LINE (4/1) from (-5, 100) to (120, -3)
                            + CgmLine(bits / 8, {-5, 100, 120, -3}) + CgmEndMetafile();
    const TGIS_CgmDrawing drawing = GisCompileCgm(file);
    EXPECT_TRUE(drawing.Binary);
    ASSERT_EQ(drawing.Records.size(), 1u) << bits;
    const std::vector<TPoint> &points = drawing.Records[0].Points;
    ASSERT_EQ(points.size(), 2u) << bits;
    EXPECT_TRUE(CgmSamePoint(points[0], {-5, -100})) << bits;
    EXPECT_TRUE(CgmSamePoint(points[1], {120, 3})) << bits;
    EXPECT_EQ(drawing.Records[0].PenWidth, 7) << bits;
  }
}

TEST(CgmBinary, RealPrecisionsOfVdcValues)
{
  struct Case
  {
    int Code;
    QByteArray OneAndAHalf;  // 1.5
    QByteArray MinusTwo;     // -2.25
  };
  const Case cases[] = {
    {9, CgmBytes(4, {0x3FC00000}), CgmBytes(4, {0xC0100000})},
    {12, CgmBytes(8, {0x3FF8000000000000}), CgmBytes(8, {std::int64_t(0xC002000000000000ull)})},
    // Fixed point: a signed whole part and an unsigned fraction.
    {16, CgmBytes(2, {1, 0x8000}), CgmBytes(2, {-3, 0xC000})},
    {32, CgmBytes(4, {1, 0x80000000}), CgmBytes(4, {-3, 0xC0000000})},
  };
  for (const Case &c : cases) {
    const QByteArray zero(c.OneAndAHalf.size(), '\0');
    const QByteArray file = CgmBeginMetafile()
                            // VDC TYPE (1/3): 1, real
                            + CgmElement(1, 3, CgmBytes(2, {1}))
                            // VDC REAL PRECISION (3/2): the form (ignored), then the precision code
                            + CgmElement(3, 2, CgmBytes(2, {c.Code == 16 || c.Code == 32 ? 1 : 0, c.Code, 0}))
                            // VDC EXTENT (2/6) from (0, 0) to (10, 10): a scale of 100
                            + CgmElement(2, 6, zero + zero + c.OneAndAHalf + c.OneAndAHalf)
                            // LINE (4/1) from (1.5, -2.25) to (-2.25, 1.5)
                            + CgmElement(4, 1, c.OneAndAHalf + c.MinusTwo + c.MinusTwo + c.OneAndAHalf);
    const TGIS_CgmDrawing drawing = GisCompileCgm(file);
    ASSERT_EQ(drawing.Records.size(), 1u) << c.Code;
    // The extent of 1.5 scales by 1000 / 1.5.
    const double scale = 1000 / 1.5;
    const std::vector<TPoint> &points = drawing.Records[0].Points;
    ASSERT_EQ(points.size(), 2u) << c.Code;
    EXPECT_EQ(points[0].X, std::lround(1.5 * scale)) << c.Code;
    EXPECT_EQ(points[0].Y, std::lround(2.25 * scale)) << c.Code;
    EXPECT_EQ(points[1].X, std::lround(-2.25 * scale)) << c.Code;
  }
}

TEST(CgmBinary, IndexedColoursComeFromTheColourTable)
{
  const QByteArray file = CgmBeginMetafile()
                          // COLOUR TABLE (5/34): start index 2, then (10, 20, 30) and (40, 50, 60)
                          + CgmElement(5, 34, CgmBytes(1, {2, 10, 20, 30, 40, 50, 60}))
                          // FILL COLOUR (5/23): index 3
                          + CgmElement(5, 23, CgmBytes(1, {3}))
                          // INTERIOR STYLE (5/22): 1, solid
                          + CgmElement(5, 22, CgmBytes(2, {1}))
                          // POLYGON (4/7) of three points
                          + CgmElement(4, 7, CgmBytes(2, {0, 0, 10, 0, 10, 10}))
                          // FILL COLOUR (5/23): index 9, never set: the initial near-black
                          + CgmElement(5, 23, CgmBytes(1, {9}))
                          // INTERIOR STYLE (5/22): 4, empty
                          + CgmElement(5, 22, CgmBytes(2, {4}))
                          + CgmElement(4, 7, CgmBytes(2, {0, 0, 10, 0, 10, 10}));
  const TGIS_CgmDrawing drawing = GisCompileCgm(file);
  ASSERT_EQ(drawing.Records.size(), 2u);
  EXPECT_EQ(drawing.Records[0].FillColor, 0x3C3228);
  EXPECT_EQ(drawing.Records[0].BrushStyle, bsSolid);
  EXPECT_EQ(drawing.Records[1].FillColor, 0x010101);
  EXPECT_EQ(drawing.Records[1].BrushStyle, bsClear);
}

TEST(CgmBinary, MetafileDefaultsReplacementIsReadOneLevelDeep)
{
  // Inside: COLOUR SELECTION MODE (2/2) direct, FILL COLOUR (5/23) (200, 100, 50), and a nested
  // METAFILE DEFAULTS REPLACEMENT (1/12) whose fill colour (1, 2, 3) is skipped.
  const QByteArray nested = CgmElement(5, 23, CgmBytes(1, {1, 2, 3}));
  const QByteArray defaults = CgmElement(2, 2, CgmBytes(2, {1})) + CgmElement(5, 23, CgmBytes(1, {200, 100, 50})) +
                              CgmElement(1, 12, nested);
  const QByteArray file = CgmBeginMetafile() + CgmElement(1, 12, defaults) +
                          CgmElement(4, 7, CgmBytes(2, {0, 0, 10, 0, 10, 10}));
  const TGIS_CgmDrawing drawing = GisCompileCgm(file);
  ASSERT_EQ(drawing.Records.size(), 1u);
  EXPECT_EQ(drawing.Records[0].FillColor, 0x3264C8);
}

TEST(CgmBinary, LongFormElementsAndPartitionsAndCuts)
{
  // LINE (4/1) of eight points: 32 bytes of parameters, so the long form.
  QByteArray longLine = CgmLine(2, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7});
  ASSERT_EQ(std::uint8_t(longLine[1]) & 0x1F, 31);
  const QByteArray file = CgmBeginMetafile() + longLine + CgmLine(2, {9, 9, 8, 8});
  const TGIS_CgmDrawing whole = GisCompileCgm(file);
  ASSERT_EQ(whole.Records.size(), 2u);
  EXPECT_EQ(whole.Records[0].Points.size(), 8u);

  // The partition flag (bit 15 of the long-form length) ends the reading there.
  QByteArray partitioned = CgmBeginMetafile() + CgmLine(2, {9, 9, 8, 8}) + longLine;
  const qsizetype flag = partitioned.size() - longLine.size() + 2;
  partitioned[flag] = char(std::uint8_t(partitioned[flag]) | 0x80);
  EXPECT_EQ(GisCompileCgm(partitioned).Records.size(), 1u);

  // Cut inside the second line: the first is kept whole.
  const QByteArray cut = file.left(file.size() - 3);
  const TGIS_CgmDrawing kept = GisCompileCgm(cut);
  ASSERT_GE(kept.Records.size(), 1u);
  EXPECT_EQ(kept.Records[0].Points.size(), 8u);
}

// --- the libplot fixtures ---------------------------------------------------------------------

TEST(CgmLibplotFixtures, BinaryAndClearTextCompileToTheSameRecords)
{
  for (const char *drawing : {"graph", "shapes"}) {
    const TGIS_CgmDrawing binary = GisCompileCgm(CgmFixtureBytes((std::string(drawing) + "_binary.cgm").c_str()));
    const TGIS_CgmDrawing clear = GisCompileCgm(CgmFixtureBytes((std::string(drawing) + "_clear.cgm").c_str()));
    EXPECT_TRUE(binary.Binary);
    EXPECT_FALSE(clear.Binary);
    ASSERT_GT(binary.Records.size(), 3u) << drawing;
    ASSERT_EQ(binary.Records.size(), clear.Records.size()) << drawing;
    EXPECT_EQ(binary.Extent.Right, clear.Extent.Right);
    EXPECT_EQ(binary.Height, clear.Height);
    for (std::size_t i = 0; i < binary.Records.size(); ++i) {
      const TGIS_CgmRecord &a = binary.Records[i];
      const TGIS_CgmRecord &b = clear.Records[i];
      EXPECT_EQ(a.Kind, b.Kind) << drawing << " " << i;
      EXPECT_EQ(a.FillColor, b.FillColor) << drawing << " " << i;
      EXPECT_EQ(a.PenColor, b.PenColor) << drawing << " " << i;
      EXPECT_EQ(a.BrushStyle, b.BrushStyle) << drawing << " " << i;
      EXPECT_EQ(a.PenWidth, b.PenWidth) << drawing << " " << i;
      ASSERT_EQ(a.Points.size(), b.Points.size()) << drawing << " " << i;
      for (std::size_t p = 0; p < a.Points.size(); ++p)
        EXPECT_TRUE(CgmSamePoint(a.Points[p], b.Points[p])) << drawing << " " << i << " " << p;
    }
  }
  // The shapes drawing: a grey filled circle, an empty ellipse, an arc, a box and a line.
  const TGIS_CgmDrawing shapes = GisCompileCgm(CgmFixtureBytes("shapes_binary.cgm"));
  ASSERT_EQ(shapes.Records.size(), 5u);
  EXPECT_EQ(shapes.Records[0].Kind, gisCgmRecordPolygon);
  EXPECT_EQ(shapes.Records[0].FillColor, 0x666666);
  EXPECT_EQ(shapes.Records[0].BrushStyle, bsSolid);
  EXPECT_EQ(shapes.Records[1].BrushStyle, bsClear);
  EXPECT_EQ(shapes.Records[2].Kind, gisCgmRecordPolyline);
  EXPECT_EQ(shapes.Records[3].Points.size(), 5u);
  EXPECT_EQ(shapes.Records[4].Points.size(), 3u);
}

// --- damaged files ----------------------------------------------------------------------------

// A file compiles or fails with the conversion error; nothing else may happen.
void CompileCgmOrFail(const QByteArray &bytes)
{
  try {
    GisCompileCgm(bytes);
  } catch (const EConvertError &) {
  }
}

TEST(CgmDamage, EveryTruncationCompilesOrFails)
{
  for (const char *name : {"graph_binary.cgm", "graph_clear.cgm", "shapes_binary.cgm", "shapes_clear.cgm"}) {
    const QByteArray bytes = CgmFixtureBytes(name);
    ASSERT_FALSE(bytes.isEmpty()) << name;
    for (qsizetype length = 0; length <= bytes.size(); ++length)
      CompileCgmOrFail(bytes.left(length));
  }
  // A binary file cut anywhere keeps the records before the cut.
  const QByteArray binary = CgmFixtureBytes("shapes_binary.cgm");
  std::size_t previous = 0;
  for (qsizetype length = 1; length <= binary.size(); ++length) {
    const std::size_t records = GisCompileCgm(binary.left(length)).Records.size();
    EXPECT_GE(records, previous) << length;
    previous = records;
  }
  EXPECT_EQ(previous, 5u);
}

TEST(CgmDamage, SeededRandomFilesCompileOrFail)
{
  const char *const words[] = {"LINE", "POLYGON", "RECT", "CIRCLE", "ARCCTR", "ELLIPSE", "ELLIPARC", "VDCEXT",
                               "COLRTABLE", "FILLCOLR", "COLRMODE", "INTSTYLE", "EDGEVIS", "LINEWIDTH",
                               "LINEWIDTHMODE", "fractional", "COLRVALUEEXT", ";", "(", ")", ",", "'", "\"", "0",
                               "-1", "1e9", "0.001", "65535", "999999999", "x"};
  std::mt19937 random(4164);
  for (int round = 0; round < 3000; ++round) {
    QByteArray bytes;
    const int length = int(random() % 300);
    if (round % 2 == 0) {
      bytes.append('\0');
      for (int i = 0; i < length; ++i)
        bytes.append(char(random() % 256));
    } else {
      bytes = "BEGMF ";
      for (int i = 0; i < length / 3; ++i) {
        bytes.append(words[random() % std::size(words)]);
        bytes.append(random() % 4 == 0 ? ';' : ' ');
      }
    }
    CompileCgmOrFail(bytes);
  }
}

} // namespace
