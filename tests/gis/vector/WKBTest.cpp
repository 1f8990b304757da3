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

namespace {

// Well-known binary written value by value, in either byte order.
class WkbTestBytes
{
public:
  explicit WkbTestBytes(bool bigEndian = false) : bigEndian(bigEndian) {}

  WkbTestBytes &header(std::uint32_t type)
  {
    bytes.append(char(bigEndian ? 0 : 1));
    return uint32(type);
  }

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
      std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
      if (bigEndian)
        bits = qbswap(bits);
      bytes.append(reinterpret_cast<const char *>(&bits), 8);
    }
    return *this;
  }

  QByteArray bytes;

private:
  bool bigEndian;
};

std::uint32_t wkbTypeAt(const QByteArray &bytes, qsizetype offset)
{
  return std::uint32_t(GisRawInt32(bytes.constData() + offset));
}

// The parse error's position and the wrapped reason's first line, or "read" when it read.
QString wkbFailure(const QByteArray &bytes)
{
  try {
    GisShapeFromWKB(bytes);
    return QStringLiteral("read");
  } catch (const EGIS_Exception &e) {
    return e.Message();
  }
}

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
  const auto ewkbPoint = GisShapeFromWKB(WkbTestBytes().header(0xA0000001).uint32(4326).reals({1, 2, 3}).bytes);
  EXPECT_EQ(ewkbPoint->Dimension(), gisDimensionXYZ);
  EXPECT_EQ(ewkbPoint->ExportToWKT(), QStringLiteral("POINT Z(1 2 3)"));

  const auto flagged = GisShapeFromWKB(WkbTestBytes().header(0x40000002).uint32(2).reals({0, 0, 5, 1, 1, 6}).bytes);
  const auto iso = GisShapeFromWKB(WkbTestBytes().header(2002).uint32(2).reals({0, 0, 5, 1, 1, 6}).bytes);
  EXPECT_EQ(flagged->ShapeType(), gisShapeTypeArc);
  EXPECT_EQ(flagged->Dimension(), gisDimensionXYM);
  EXPECT_EQ(flagged->ExportToWKT(), QStringLiteral("LINESTRING M(0 0 5,1 1 6)"));
  EXPECT_EQ(iso->ExportToWKT(), flagged->ExportToWKT());

  const auto zm = GisShapeFromWKB(WkbTestBytes().header(0xC0000001).reals({1, 2, 3, 4}).bytes);
  EXPECT_EQ(zm->ExportToWKT(), QStringLiteral("POINT ZM(1 2 3 4)"));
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
  EXPECT_EQ(wkbFailure(WkbTestBytes().header(4).uint32(2).header(1).reals({1, 2}).header(8).reals({3, 4}).bytes),
            wkbParseError(30, "0140 Unsupported WKB type 8"));
  // A member of another kind than its container holds.
  EXPECT_EQ(wkbFailure(WkbTestBytes().header(5).uint32(1).header(1).reals({1, 2}).bytes),
            wkbParseError(9, "0140 Unsupported WKB type 1"));
}

TEST(GisShapeFromWKB, CountsBeyondTheBytesLeftFailWithTheOffsetReached)
{
  EXPECT_EQ(wkbFailure(WkbTestBytes().header(2).uint32(0x7FFFFFFF).reals({1, 2}).bytes), wkbParseError(9));
  EXPECT_EQ(wkbFailure(WkbTestBytes().header(3).uint32(0xFFFFFFFF).bytes), wkbParseError(9));
  EXPECT_EQ(wkbFailure(WkbTestBytes().header(6).uint32(1000000).header(3).uint32(0).bytes), wkbParseError(9));
  EXPECT_EQ(wkbFailure(WkbTestBytes().header(1).reals({1}).bytes), wkbParseError(5));
}

TEST(GisShapeFromWKB, EveryTruncationOfValidBytesFails)
{
  QByteArray bytes;
  GisShapeFromWKT(u"MULTIPOLYGON ZM(((0 0 1 2,0 10 1 2,10 10 1 2,10 0 1 2,0 0 1 2),(2 2 1 2,4 2 1 2,4 4 1 2,2 2 1 2)),"
                  u"((20 20 0 0,20 21 0 0,21 21 0 0,20 20 0 0)))")
      ->ExportToWKB(bytes);
  ASSERT_TRUE(GisShapeFromWKB(bytes));
  for (qsizetype length = 1; length < bytes.size(); ++length) {
    const QByteArray cut = bytes.left(length);
    EXPECT_THROW(GisShapeFromWKB(cut), EGIS_Exception) << length;
  }
}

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
  const auto polygon = GisShapeFromWKB(written);
  ASSERT_TRUE(polygon);
  EXPECT_EQ(polygon->ExportToWKT(), QStringLiteral("POLYGON((0 0,0 10,10 10,10 0,0 0),(2 2,4 2,4 4,2 4,2 2))"));
  QByteArray again;
  polygon->ExportToWKB(again);
  // One group: written as a polygon, rings back in their first orientation.
  const QByteArray expected =
      WkbTestBytes().header(3).uint32(2).uint32(5).reals({0, 0, 10, 0, 10, 10, 0, 10, 0, 0}).uint32(5).reals({2, 2, 2, 4, 4, 4, 4, 2, 2, 2}).bytes;
  EXPECT_EQ(again, expected);
}

TEST(GisShapeToWKB, MultiPolygonOfTwoGroups)
{
  const auto polygon = GisShapeFromWKT(u"POLYGON Z((0 0 1,0 1 1,1 1 1,0 0 1),(5 5 2,6 5 2,6 6 2,5 5 2))");
  QByteArray bytes;
  polygon->ExportToWKB(bytes);
  ASSERT_EQ(bytes.size(), 9 + 2 * (9 + 4 + 4 * 24));
  EXPECT_EQ(wkbTypeAt(bytes, 1), 1006u);
  EXPECT_EQ(wkbTypeAt(bytes, 10), 1003u);
  // The first ring was stored clockwise: reversed, so (1 1) comes second. The second was
  // counter-clockwise: kept.
  EXPECT_EQ(GisRawDouble(bytes.constData() + 9 + 9 + 4 + 24), 1.0);
  EXPECT_EQ(GisRawDouble(bytes.constData() + 9 + 9 + 4 + 24 + 8), 1.0);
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
  EXPECT_EQ(wkbTypeAt(bytes, 9 + 9 + 2 * 24 + 1), 1002u);
}

} // namespace
