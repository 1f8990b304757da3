/*
 * Builds well-known binary by hand, reads it with GisShapeFromWKB and compares the shapes, the
 * bytes written back and the parse errors with expected values. WkbTestBytes supplies the input:
 * chained calls append order bytes, type words, counts and coordinates. Results are mostly stated
 * as WKT, so many tests also lean on ExportToWKT and some on GisShapeFromWKT. Failures are
 * compared as message text through wkbFailure and wkbParseError. The later tests send a table of
 * polygons through the reader twice, alone and wrapped in a multipolygon, and demand equal shapes
 * and matching error positions.
 */
#include "gis/core/GisException.h"
#include "gis/core/GisRawBytes.h"
#include "gis/vector/GisWKBReader.h"
#include "gis/vector/GisWKBWriter.h"
#include "gis/vector/GisWKTReader.h"
#include "gis/vector/GisShape.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <bit>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Well-known binary written value by value, in either byte order.
class WkbTestBytes
{
public:
  explicit WkbTestBytes(bool bigEndian = false) : bigEndian(bigEndian) {}

  // Starts a geometry with one order byte, 1 for little-endian and 0 for big-endian, then the type
  // word: five bytes together. A member inside a container needs its own call, because the format
  // repeats the order byte and type there.
  WkbTestBytes &header(std::uint32_t type)
  {
    bytes.append(char(bigEndian ? 0 : 1));
    return uint32(type);
  }

  // The value is taken to lie in memory little-endian, so just the big-endian output needs a swap.
  // Returning the object keeps the calls chainable.
  WkbTestBytes &uint32(std::uint32_t value)
  {
    if (bigEndian)
      value = qbswap(value);
    bytes.append(reinterpret_cast<const char *>(&value), 4);
    return *this;
  }

  WkbTestBytes &reals(std::initializer_list<double> values)
  {
    for (double value : values) {
      // The swap works on the integer image of the double, so the value is never handled as a
      // number while reversed and a NaN keeps its exact bits.
      std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
      if (bigEndian)
        bits = qbswap(bits);
      bytes.append(reinterpret_cast<const char *>(&bits), 8);
    }
    return *this;
  }

  // Public so that a chain can end in .bytes. The builder is often a temporary that dies with the
  // full expression, so copy the array if it has to live longer.
  QByteArray bytes;

private:
  bool bigEndian;
};

// The offset must point just past an order byte: 1 for the outermost geometry, and 9 + 1 = 10 for
// the first member of a container, whose own header and count take 5 + 4 bytes.
std::uint32_t wkbTypeAt(const QByteArray &bytes, qsizetype offset)
{
  return std::uint32_t(GisRawInt32(bytes.constData() + offset));
}

// The parse error's position and the wrapped reason's first line, or "read" when it read.
QString wkbFailure(const QByteArray &bytes)
{
  // The shape itself is dropped, so a null result also counts as "read". An exception of another
  // type is not caught here and fails the calling test.
  try {
    GisShapeFromWKB(bytes);
    return QStringLiteral("read");
  } catch (const EGIS_Exception &e) {
    return e.Message();
  }
}

// Tests compare the whole message, so leaving out the reason also asserts that no second line
// follows the position.
QString wkbParseError(int offset, const char *reason = nullptr)
{
  QString text = QStringLiteral("0139 Parse error at position %1 within geometry text representation").arg(offset);
  if (reason)
    text += QStringLiteral("\r\n") + QLatin1String(reason);
  return text;
}

TEST(GisShapeFromWKB, BigAndLittleEndianPointsAreEqual)
{
  const auto little = GisShapeFromWKB(WkbTestBytes(false).header(1).reals({1.5, -2}).bytes);
  const auto big = GisShapeFromWKB(WkbTestBytes(true).header(1).reals({1.5, -2}).bytes);
  ASSERT_TRUE(little && big);
  EXPECT_EQ(little->ExportToWKT(), QStringLiteral("POINT(1.5 -2)"));
  EXPECT_EQ(big->ExportToWKT(), little->ExportToWKT());
}

TEST(GisShapeFromWKB, FlagBitsAndIsoCodesGiveTheSameDimensions)
{
  // 0xA0000001 joins the Z flag 0x80000000, the SRID flag 0x20000000 and the point code 1. The
  // SRID flag puts one more word, here 4326, between the type and the coordinates.
  const auto ewkbPoint = GisShapeFromWKB(WkbTestBytes().header(0xA0000001).uint32(4326).reals({1, 2, 3}).bytes);
  EXPECT_EQ(ewkbPoint->Dimension(), gisDimensionXYZ);
  EXPECT_EQ(ewkbPoint->ExportToWKT(), QStringLiteral("POINT Z(1 2 3)"));

  // The M dimension in both spellings: flag 0x40000000 added to code 2, and the ISO code 2000 + 2.
  // The coordinates are the same, so the texts must agree.
  const auto flagged = GisShapeFromWKB(WkbTestBytes().header(0x40000002).uint32(2).reals({0, 0, 5, 1, 1, 6}).bytes);
  const auto iso = GisShapeFromWKB(WkbTestBytes().header(2002).uint32(2).reals({0, 0, 5, 1, 1, 6}).bytes);
  EXPECT_EQ(flagged->ShapeType(), gisShapeTypeArc);
  EXPECT_EQ(flagged->Dimension(), gisDimensionXYM);
  EXPECT_EQ(flagged->ExportToWKT(), QStringLiteral("LINESTRING M(0 0 5,1 1 6)"));
  EXPECT_EQ(iso->ExportToWKT(), flagged->ExportToWKT());

  // 0xC0000001 sets the Z and M flags together, which gives four ordinates in the order X, Y, Z,
  // M.
  const auto zm = GisShapeFromWKB(WkbTestBytes().header(0xC0000001).reals({1, 2, 3, 4}).bytes);
  EXPECT_EQ(zm->ExportToWKT(), QStringLiteral("POINT ZM(1 2 3 4)"));
}

TEST(GisShapeFromWKB, RepeatedVerticesAreKeptWithTheirOwnZ)
{
  // The first two vertices share X and Y and differ in Z alone; a reader that merged neighbours by
  // position would lose the Z of 2.
  const auto line = GisShapeFromWKB(WkbTestBytes().header(1002).uint32(3).reals({10, 10, 1, 10, 10, 2, 20, 20, 3}).bytes);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->ExportToWKT(), QStringLiteral("LINESTRING Z(10 10 1,10 10 2,20 20 3)"));
}

TEST(GisShapeFromWKB, FlagsStayInForceForLaterHeaders)
{
  // The second member's plain code 1 is read as XYZ after the first member's Z flag.
  const auto multipoint = GisShapeFromWKB(
      WkbTestBytes().header(4).uint32(2).header(0x80000001).reals({1, 2, 3}).header(1).reals({4, 5, 6}).bytes);
  ASSERT_TRUE(multipoint);
  EXPECT_EQ(multipoint->GetNumPoints(), 2);
  EXPECT_EQ(multipoint->GetPoint(0, 1).X, 4);
  EXPECT_EQ(multipoint->GetPoint(0, 1).Y, 5);
}

TEST(GisShapeFromWKB, UnsupportedCodesFailWhereTheirGeometryStarts)
{
  EXPECT_EQ(wkbFailure(WkbTestBytes().header(8).reals({1, 2}).bytes),
            wkbParseError(0, "0140 Unsupported WKB type 8"));
  EXPECT_EQ(wkbFailure(WkbTestBytes().header(1015).reals({1, 2}).bytes),
            wkbParseError(0, "0140 Unsupported WKB type 1015"));
  // The second member starts at 30: 9 bytes of container header and count, then 21 for the first
  // point (5 + 2 * 8). The error names that start, not the end of the type word.
  EXPECT_EQ(wkbFailure(WkbTestBytes().header(4).uint32(2).header(1).reals({1, 2}).header(8).reals({3, 4}).bytes),
            wkbParseError(30, "0140 Unsupported WKB type 8"));
  // A member of another kind than its container holds.
  EXPECT_EQ(wkbFailure(WkbTestBytes().header(5).uint32(1).header(1).reals({1, 2}).bytes),
            wkbParseError(9, "0140 Unsupported WKB type 1"));
}

TEST(GisShapeFromWKB, CountsBeyondTheBytesLeftFailWithTheOffsetReached)
{
  // The offset 9 lies just after the count (5 + 4), before any vertex is read. At 16 bytes a
  // vertex this count asks for more than 32 bits can hold, so a size check has to be done in a
  // wider type.
  EXPECT_EQ(wkbFailure(WkbTestBytes().header(2).uint32(0x7FFFFFFF).reals({1, 2}).bytes), wkbParseError(9));
  // As a signed 32-bit number this ring count would be -1, which must not pass as "nothing to
  // read".
  EXPECT_EQ(wkbFailure(WkbTestBytes().header(3).uint32(0xFFFFFFFF).bytes), wkbParseError(9));
  // A million members are announced and nine bytes follow: the one polygon header and its zero
  // ring count. The failure comes at the container's count, before that member is looked at.
  EXPECT_EQ(wkbFailure(WkbTestBytes().header(6).uint32(1000000).header(3).uint32(0).bytes), wkbParseError(9));
  // Half a point is an error at 5, where its coordinates begin. A header with no coordinates at
  // all reads as an empty point instead, as EmptyPointsReadAsEmpty shows.
  EXPECT_EQ(wkbFailure(WkbTestBytes().header(1).reals({1}).bytes), wkbParseError(5));
}

TEST(GisShapeFromWKB, EveryTruncationOfValidBytesFails)
{
  QByteArray bytes;
  GisShapeFromWKT(u"MULTIPOLYGON ZM(((0 0 1 2,0 10 1 2,10 10 1 2,10 0 1 2,0 0 1 2),(2 2 1 2,4 2 1 2,4 4 1 2,2 2 1 2)),"
                  u"((20 20 0 0,20 21 0 0,21 21 0 0,20 20 0 0)))")
      ->ExportToWKB(bytes);
  // The uncut bytes must read first; otherwise the throws below would say nothing about the
  // cutting.
  ASSERT_TRUE(GisShapeFromWKB(bytes));
  // Starts at 1 because zero bytes give a null shape rather than an exception, and stops one short
  // of the full size.
  for (qsizetype length = 1; length < bytes.size(); ++length) {
    const QByteArray cut = bytes.left(length);
    EXPECT_THROW(GisShapeFromWKB(cut), EGIS_Exception) << length;
  }
}

// An empty point has two accepted encodings: NaN in the ordinates, or nothing after the type word.
// The dimension comes from the type word in both, so 1001 gives POINT Z EMPTY and 2001 gives POINT
// M EMPTY.
TEST(GisShapeFromWKB, EmptyPointsReadAsEmpty)
{
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  struct EmptyPointCase
  {
    QByteArray bytes;
    const char *wkt;
  };
  const EmptyPointCase cases[] = {
    {WkbTestBytes().header(1).reals({nan, nan}).bytes, "POINT EMPTY"},
    {WkbTestBytes(true).header(1001).reals({nan, nan, nan}).bytes, "POINT Z EMPTY"},
    // Written before empty points carried coordinates: the header alone.
    {WkbTestBytes().header(1).bytes, "POINT EMPTY"},
    {WkbTestBytes().header(2001).bytes, "POINT M EMPTY"},
  };
  for (const EmptyPointCase &c : cases) {
    const auto shape = GisShapeFromWKB(c.bytes);
    ASSERT_TRUE(shape) << c.wkt;
    EXPECT_EQ(shape->ExportToWKT(), QLatin1String(c.wkt));
  }
}

TEST(GisShapeFromWKB, NoBytesGiveNoShape)
{
  // No input is not an error: callers get a null pointer and have to test for it before using the
  // shape.
  EXPECT_EQ(GisShapeFromWKB(QByteArray()), nullptr);
}

TEST(GisShapeToWKB, PolygonRingsComeOutCounterClockwiseWithClockwiseHoles)
{
  // Outer ring counter-clockwise, hole clockwise, as GDAL writes them; stored the other way round.
  const QByteArray written = WkbTestBytes()
                                 .header(6)
                                 .uint32(1)
                                 .header(3)
                                 .uint32(2)
                                 .uint32(5)
                                 .reals({0, 0, 10, 0, 10, 10, 0, 10, 0, 0})
                                 .uint32(5)
                                 .reals({2, 2, 2, 4, 4, 4, 4, 2, 2, 2})
                                 .bytes;
  // Reading turns both rings: the outer one, given as (0 0, 10 0, 10 10, 0 10), is stored as (0 0,
  // 0 10, 10 10, 10 0), and the hole is reversed likewise.
  const auto polygon = GisShapeFromWKB(written);
  ASSERT_TRUE(polygon);
  EXPECT_EQ(polygon->ExportToWKT(), QStringLiteral("POLYGON((0 0,0 10,10 10,10 0,0 0),(2 2,4 2,4 4,2 4,2 2))"));
  QByteArray again;
  polygon->ExportToWKB(again);
  // One group: written as a polygon, rings back in their first orientation.
  const QByteArray expected =
      WkbTestBytes().header(3).uint32(2).uint32(5).reals({0, 0, 10, 0, 10, 10, 0, 10, 0, 0}).uint32(5).reals({2, 2, 2, 4, 4, 4, 4, 2, 2, 2}).bytes;
  // The bytes are not equal to the input: the multipolygon wrapper of 9 bytes is gone, and what
  // remains is its single member.
  EXPECT_EQ(again, expected);
}

TEST(GisShapeToWKB, MultiPolygonOfTwoGroups)
{
  // The text says POLYGON, yet the second ring lies outside the first and is no hole of it, so the
  // writer has to make it a polygon of its own.
  const auto polygon = GisShapeFromWKT(u"POLYGON Z((0 0 1,0 1 1,1 1 1,0 0 1),(5 5 2,6 5 2,6 6 2,5 5 2))");
  QByteArray bytes;
  polygon->ExportToWKB(bytes);
  // Container header and count take 9 bytes. Each member has 9 for header and ring count, 4 for
  // the vertex count and 4 * 24 for the XYZ vertices, so 109; the total is 9 + 2 * 109 = 227.
  ASSERT_EQ(bytes.size(), 9 + 2 * (9 + 4 + 4 * 24));
  EXPECT_EQ(wkbTypeAt(bytes, 1), 1006u);
  EXPECT_EQ(wkbTypeAt(bytes, 10), 1003u);
  // The first ring was stored clockwise: reversed, so (1 1) comes second. The second was
  // counter-clockwise: kept.
  EXPECT_EQ(GisRawDouble(bytes.constData() + 9 + 9 + 4 + 24), 1.0);
  EXPECT_EQ(GisRawDouble(bytes.constData() + 9 + 9 + 4 + 24 + 8), 1.0);
  // Skips the container's 9 bytes, the first member's 109, then 9 + 4 + 24 to pass the second
  // member's counts and first vertex. Offset 155 is therefore the X of its second vertex, 6 as in
  // the text.
  EXPECT_EQ(GisRawDouble(bytes.constData() + 9 + (9 + 4 + 4 * 24) + 9 + 4 + 24), 6.0);
  EXPECT_EQ(GisRawDouble(bytes.constData() + 9 + (9 + 4 + 4 * 24) + 9 + 4 + 24 + 8), 5.0);
  // Read back, every outer ring is stored clockwise.
  EXPECT_EQ(GisShapeFromWKB(bytes)->ExportToWKT(),
            QStringLiteral("MULTIPOLYGON Z(((0 0 1,0 1 1,1 1 1,0 0 1)),((5 5 2,6 6 2,6 5 2,5 5 2)))"));
}

struct WkbLayoutCase
{
  const char *wkt;
  qsizetype size;
  std::uint32_t type;
};

// The type word is the plain code plus 1000 for Z, 2000 for M or 3000 for ZM. A point is 5 bytes
// plus 8 per ordinate, and an empty one has the same size because its ordinates are still written.
// An arc is a line string (2) with one part and a multi line string (5) with two or with none, so
// LINESTRING EMPTY comes out as 5.
TEST(GisShapeToWKB, SizesAndTypeCodes)
{
  const WkbLayoutCase cases[] = {
    {"POINT(1 2)", 21, 1},
    {"POINT Z(1 2 3)", 29, 1001},
    {"POINT M(1 2 3)", 29, 2001},
    {"POINT ZM(1 2 3 4)", 37, 3001},
    {"POINT EMPTY", 21, 1},
    {"POINT Z EMPTY", 29, 1001},
    {"POINT ZM EMPTY", 37, 3001},
    {"MULTIPOINT(1 2,3 4)", 9 + 2 * 21, 4},
    {"MULTIPOINT EMPTY", 9, 4},
    {"LINESTRING(1 2,3 4)", 9 + 2 * 16, 2},
    {"LINESTRING EMPTY", 9, 5},
    {"MULTILINESTRING M((1 2 3,4 5 6),(7 8 9,1 1 1))", 9 + 2 * (9 + 2 * 24), 2005},
    {"POLYGON EMPTY", 9, 3},
    {"POLYGON ZM EMPTY", 9, 3003},
    {"POLYGON((0 0,0 1,1 1,0 0))", 9 + 4 + 4 * 16, 3},
  };
  for (const WkbLayoutCase &c : cases) {
    const auto shape = GisShapeFromWKT(QString::fromLatin1(c.wkt));
    QByteArray bytes;
    shape->ExportToWKB(bytes);
    EXPECT_EQ(bytes.size(), c.size) << c.wkt;
    EXPECT_EQ(bytes.at(0), 1) << c.wkt;
    EXPECT_EQ(wkbTypeAt(bytes, 1), c.type) << c.wkt;
    // For these shapes, read without a layer, the extended form is byte for byte the plain one:
    // ISO codes, no flag bits and no SRID word.
    QByteArray extended;
    shape->ExportToEWKB(extended);
    EXPECT_EQ(extended, bytes) << c.wkt;
    EXPECT_EQ(GisShapeFromWKB(bytes)->ExportToWKT(), shape->ExportToWKT()) << c.wkt;
  }
}

TEST(GisShapeToWKB, TwoPartArcMembersAreLineStrings)
{
  const auto arc = GisShapeFromWKT(u"MULTILINESTRING Z((1 2 3,4 5 6),(7 8 9,1 1 1))");
  QByteArray bytes;
  arc->ExportToWKB(bytes);
  EXPECT_EQ(wkbTypeAt(bytes, 1), 1005u);
  EXPECT_EQ(wkbTypeAt(bytes, 10), 1002u);
  // The first member fills 9 + 2 * 24 = 57 bytes after the container's 9, so the second starts at
  // 66 and its type word at 67.
  EXPECT_EQ(wkbTypeAt(bytes, 9 + 9 + 2 * 24 + 1), 1002u);
}

} // namespace

namespace {

struct FlatPolygonCase
{
  const char *Name;
  std::vector<std::vector<double>> Rings;  // X, Y pairs
};

// A polygon of the rings, its type word as given (an SRID follows the extended flag).
QByteArray flatPolygonBytes(const FlatPolygonCase &test, bool bigEndian, std::uint32_t type = 3)
{
  WkbTestBytes bytes(bigEndian);
  bytes.header(type);
  // The SRID word has to come before the ring count; swapped, the reader would take 4326 for the
  // number of rings.
  if (type & 0x20000000)
    bytes.uint32(4326);
  bytes.uint32(std::uint32_t(test.Rings.size()));
  for (const std::vector<double> &ring : test.Rings) {
    bytes.uint32(std::uint32_t(ring.size() / 2));
    for (double value : ring)
      bytes.reals({value});
  }
  return bytes.bytes;
}

// The same polygon as the one member of a multipolygon, which the reader takes ring by ring.
QByteArray asMultiPolygon(const QByteArray &polygon, bool bigEndian)
{
  // Adds exactly 9 bytes in front. The polygon keeps its own order byte and type, so its bytes
  // need no change to become a member.
  return WkbTestBytes(bigEndian).header(6).uint32(1).bytes + polygon;
}

// Turns a null pointer into an empty array, so shapes without stored points can be compared
// without reading through null.
QByteArray bytesOf(const std::uint8_t *data, std::int32_t size)
{
  return data ? QByteArray(reinterpret_cast<const char *>(data), size) : QByteArray();
}

// Compares state flags and raw buffers as well as coordinates, so two reading paths cannot differ
// in a cached box, a lock or a modified mark unnoticed.
void expectSameShape(const TGIS_Shape &read, const TGIS_Shape &expected)
{
  EXPECT_EQ(read.ShapeType(), expected.ShapeType());
  EXPECT_EQ(read.Dimension(), expected.Dimension());
  EXPECT_EQ(read.IsEmpty(), expected.IsEmpty());
  EXPECT_EQ(read.IsModified(), expected.IsModified());
  EXPECT_EQ(read.GeometryChanged(), expected.GeometryChanged());
  EXPECT_EQ(read.IsFixed(), expected.IsFixed());
  EXPECT_EQ(read.LockLevel(), expected.LockLevel());
  EXPECT_EQ(read.GetNumParts(), expected.GetNumParts());
  EXPECT_EQ(read.GetNumPoints(), expected.GetNumPoints());
  // The header bytes hold the box (NaN included, bit for bit), the counts and the part offsets.
  EXPECT_EQ(bytesOf(read.Parts(), read.PartsSize()), bytesOf(expected.Parts(), expected.PartsSize()));
  EXPECT_EQ(bytesOf(read.Points(), read.PointsSize()), bytesOf(expected.Points(), expected.PointsSize()));
  EXPECT_EQ(read.PointsZMin(), expected.PointsZMin());
  EXPECT_EQ(read.PointsMMax(), expected.PointsMMax());
}

// Skips the nine characters of "position " and takes the digits up to the next space, so "at
// position 9 within" gives 9. Text without that word, such as "read", gives -1.
int parseErrorPosition(const QString &failure)
{
  const qsizetype at = failure.indexOf(QStringLiteral("position "));
  return at < 0 ? -1 : failure.mid(at + 9).section(QLatin1Char(' '), 0, 0).toInt();
}

const double nan = std::numeric_limits<double>::quiet_NaN();

// Rings of both turns, unclosed, too short or too flat to have an area, holding NaN or extreme
// values, or empty. No expected result is listed: the tests ask that both ways of reading agree.
const FlatPolygonCase flatPolygonCases[] = {
    {"counter-clockwise square", {{0, 0, 1, 0, 1, 1, 0, 1, 0, 0}}},
    {"clockwise square", {{0, 0, 0, 1, 1, 1, 1, 0, 0, 0}}},
    {"holes of both turns", {{0, 0, 0, 9, 9, 9, 9, 0, 0, 0}, {1, 1, 1, 2, 2, 2, 1, 1}, {5, 5, 6, 5, 6, 6, 5, 5}}},
    {"open rings", {{0, 0, 4, 0, 4, 4, 0, 4}, {1, 1, 2, 1, 2, 2}}},
    {"rings of one and two vertices", {{3, 4}, {1, 1, 2, 2}, {7, 7}}},
    {"a vertex of NaN", {{0, 0, nan, 1, 1, 1, 0, 0}}},
    {"a ring on one spot", {{2, 2, 2, 2, 2, 2}}},
    {"a ring without area", {{0, 0, 1, 1, 3, 3, 0, 0}}},
    {"large and small magnitudes", {{1e300, -1e-300, -1e300, 5, 3.5, 1e300, 1e300, -1e-300}}},
    {"an empty ring between others", {{0, 0, 0, 1, 1, 1, 0, 0}, {}, {5, 5, 6, 5, 6, 6, 5, 5}}},
    {"an empty first ring", {{}, {0, 0, 0, 1, 1, 1, 0, 0}}},
    {"no rings", {}},
};

} // namespace

TEST(GisShapeFromWKB, FlatPolygonsReadAsTheSameShapesAsMultiPolygonMembers)
{
  for (const FlatPolygonCase &test : flatPolygonCases) {
    for (const bool bigEndian : {false, true}) {
      // Only the lone polygon gets the SRID flag; the member it is compared with is always plain
      // type 3. The SRID must therefore leave no trace in anything expectSameShape looks at.
      for (const std::uint32_t type : {3u, 0x20000003u}) {
        SCOPED_TRACE(std::string(test.Name) + (bigEndian ? ", big-endian" : "") + (type != 3 ? ", with SRID" : ""));
        const QByteArray polygon = flatPolygonBytes(test, bigEndian, type);
        const auto read = GisShapeFromWKB(polygon);
        const auto member = GisShapeFromWKB(asMultiPolygon(flatPolygonBytes(test, bigEndian), bigEndian));
        ASSERT_TRUE(read && member);
        expectSameShape(*read, *member);
      }
    }
  }
}

TEST(GisShapeFromWKB, TruncatedFlatPolygonsFailWhereTheirMultiPolygonMembersFail)
{
  for (const FlatPolygonCase &test : flatPolygonCases) {
    SCOPED_TRACE(test.Name);
    const QByteArray polygon = flatPolygonBytes(test, false);
    const QByteArray multi = asMultiPolygon(polygon, false);
    // This is 9, the length of the wrapper. Cutting the wrapped bytes at memberStart + length
    // leaves the polygon itself cut at the same place as the lone one.
    const int memberStart = int(multi.size() - polygon.size());
    for (qsizetype length = 1; length < polygon.size(); ++length) {
      const QString failure = wkbFailure(polygon.left(length));
      const QString memberFailure = wkbFailure(multi.left(memberStart + length));
      ASSERT_NE(failure, QStringLiteral("read")) << length;
      // Positions count from the start of the whole input, so a failure at 9 in the lone polygon
      // has to be reported at 18 in the wrapped one.
      EXPECT_EQ(parseErrorPosition(failure) + memberStart, parseErrorPosition(memberFailure)) << length;
    }
  }
}

TEST(GisShapeFromWKB, FlatPolygonsInACollectionKeepTheirLayerAndUid)
{
  const FlatPolygonCase square{"square", {{0, 0, 1, 0, 1, 1, 0, 1, 0, 0}}};
  const auto read = GisShapeFromWKB(flatPolygonBytes(square, false), nullptr, 17);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Uid(), 17);
  EXPECT_EQ(read->ExportToWKT(), QStringLiteral("POLYGON((0 0,0 1,1 1,1 0,0 0))"));
  // The collection's header and count are followed by the complete polygon bytes, which are read
  // as a member and turned clockwise just as the lone polygon is.
  const auto collection =
      GisShapeFromWKB(WkbTestBytes().header(7).uint32(1).bytes + flatPolygonBytes(square, false));
  ASSERT_TRUE(collection);
  EXPECT_EQ(collection->ExportToWKT(), QStringLiteral("GEOMETRYCOLLECTION(POLYGON((0 0,0 1,1 1,1 0,0 0)))"));
}
