/*
 * Checks that geometry collections survive the trip through WKT and WKB, and that bad ones are
 * refused with an exact message. The text tests parse strings directly, while most of the binary
 * ones build their input byte by byte with a helper, so an expected error position can be counted
 * from the layout. A second helper turns a thrown exception into its message for comparison. The
 * last test covers importing into an existing collection.
 */
#include "gis/core/GisException.h"
#include "gis/vector/GisWKBReader.h"
#include "gis/vector/GisWKTReader.h"
#include "gis/vector/GisShapeComplex.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Gives the message of the EGIS_Exception that the call throws, or "read" when it throws nothing,
// so an unexpected success shows up as a mismatch. Other exception types pass through.
QString collectionFailure(const std::function<void()> &read)
{
  try {
    read();
    return QStringLiteral("read");
  } catch (const EGIS_Exception &e) {
    return e.Message();
  }
}

// Values are written straight after the member type with no count, which suits points only. A
// negative srid leaves the field out; passing one needs a type with the SRID flag, as in
// 0x20000007.
QByteArray collectionWkb(std::initializer_list<std::pair<std::uint32_t, std::vector<double>>> members,
                         std::uint32_t type = 7, std::int32_t srid = -1)
{
  QByteArray bytes;
  const auto putInt = [&bytes](std::uint32_t value) { bytes.append(reinterpret_cast<const char *>(&value), 4); };
  // Byte order mark 1 promises little-endian data, while the numbers are copied in the host's
  // order, so the two agree on a little-endian host.
  bytes.append(char(1));
  putInt(type);
  if (srid >= 0)
    putInt(std::uint32_t(srid));
  putInt(std::uint32_t(members.size()));
  for (const auto &[memberType, values] : members) {
    bytes.append(char(1));
    putInt(memberType);
    for (double value : values)
      bytes.append(reinterpret_cast<const char *>(&value), 8);
  }
  return bytes;
}

TEST(GeometryCollectionText, MembersOfEveryKindRoundTrip)
{
  const char *texts[] = {
    "GEOMETRYCOLLECTION(POINT(1 2),LINESTRING(0 0,1 1),POLYGON((0 0,0 1,1 1,0 0)),MULTIPOINT(5 5,6 6))",
    "GEOMETRYCOLLECTION Z(POINT Z(1 2 3),LINESTRING Z(0 0 1,1 1 2))",
    "GEOMETRYCOLLECTION M(POINT M(1 2 3))",
    "GEOMETRYCOLLECTION(POINT(1 2),GEOMETRYCOLLECTION(POINT(3 4)))",
    "GEOMETRYCOLLECTION EMPTY",
  };
  for (const char *text : texts) {
    const auto shape = GisShapeFromWKT(QString::fromLatin1(text));
    ASSERT_TRUE(shape) << text;
    ASSERT_EQ(shape->ShapeType(), gisShapeTypeComplex) << text;
    EXPECT_EQ(shape->ExportToWKT(), QLatin1String(text)) << text;
    // The texts name no SRID, so the extended text and binary forms must equal the plain ones.
    EXPECT_EQ(shape->ExportToEWKT(), QLatin1String(text)) << text;
    QByteArray bytes;
    shape->ExportToWKB(bytes);
    EXPECT_EQ(GisShapeFromWKB(bytes)->ExportToWKT(), QLatin1String(text)) << text;
    QByteArray extended;
    shape->ExportToEWKB(extended);
    EXPECT_EQ(extended, bytes) << text;
  }
}

TEST(GeometryCollectionText, PlainCollectionTakesItsFirstMembersDimension)
{
  const auto shape = GisShapeFromWKT(u"GEOMETRYCOLLECTION(POINT(1 2 3),POINT Z(4 5 6))");
  ASSERT_TRUE(shape);
  // Neither the collection nor its first point is tagged Z; the three coordinates of that point
  // alone make the whole collection XYZ.
  EXPECT_EQ(shape->Dimension(), gisDimensionXYZ);
  const auto &complex = static_cast<const TGIS_ShapeComplex &>(*shape);
  ASSERT_EQ(complex.ShapesCount(), 2);
  EXPECT_EQ(complex.GetShape(1)->GetPoint3D(0, 0).Z, 6);
  EXPECT_EQ(complex.GetShape(0)->ParentShape(), shape.get());
}

TEST(GeometryCollectionText, MixedDimensionsAreRefused)
{
  // The text is 45 characters long, so the reported position is its end and not the start of the
  // second point, where the dimension changes.
  EXPECT_EQ(collectionFailure([] { GisShapeFromWKT(u"GEOMETRYCOLLECTION(POINT(1 2),POINT Z(1 2 3))"); }),
            QStringLiteral("0139 Parse error at position 45 within geometry text representation\r\n"
                           "0149 Different types of dimensionality not allowed in a geometry collection"));
  EXPECT_THROW(GisShapeFromWKT(u"GEOMETRYCOLLECTION Z(POINT(1 2))"), EGIS_Exception);
}

TEST(GeometryCollectionText, NestingIsLimited)
{
  const auto nested = [](int depth) {
    QString text;
    for (int i = 0; i < depth; ++i)
      text += QStringLiteral("GEOMETRYCOLLECTION(");
    text += QStringLiteral("POINT(1 2)");
    text += QString(depth, QLatin1Char(')'));
    return text;
  };
  EXPECT_TRUE(GisShapeFromWKT(nested(32)));
  // The limit is 32 levels: one more is refused, and so is a depth of thousands, with the same
  // exception type.
  EXPECT_THROW(GisShapeFromWKT(nested(33)), EGIS_Exception);
  EXPECT_THROW(GisShapeFromWKT(nested(5000)), EGIS_Exception);
}

TEST(GeometryCollectionBinary, ZFlagOfTheFirstMemberHoldsForTheNext)
{
  // Only the first type has the Z bit 0x80000000. The second is a bare 1, yet the reader must take
  // three doubles for it, not two.
  const auto shape = GisShapeFromWKB(collectionWkb({{0x80000001, {1, 2, 3}}, {1, {4, 5, 6}}}));
  ASSERT_TRUE(shape);
  const auto &complex = static_cast<const TGIS_ShapeComplex &>(*shape);
  ASSERT_EQ(complex.ShapesCount(), 2);
  EXPECT_EQ(complex.GetShape(1)->Dimension(), gisDimensionXYZ);
  EXPECT_EQ(complex.GetShape(1)->ExportToWKT(), QStringLiteral("POINT Z(4 5 6)"));
}

TEST(GeometryCollectionBinary, UnsupportedMemberFailsAtItsStart)
{
  // The collection header takes 1 + 4 + 4 = 9 bytes and the first point 1 + 4 + 16 = 21, so the
  // second member starts at offset 30.
  EXPECT_EQ(collectionFailure([] { GisShapeFromWKB(collectionWkb({{1, {1, 2}}, {8, {1, 2}}})); }),
            QStringLiteral("0139 Parse error at position 30 within geometry text representation\r\n"
                           "0140 Unsupported WKB type 8"));
  // The SRID adds 4 bytes to the header, so the first member starts at 13.
  EXPECT_EQ(collectionFailure([] { GisShapeFromWKB(collectionWkb({{1015, {1, 2}}}, 0x20000007, 4326)); }),
            QStringLiteral("0139 Parse error at position 13 within geometry text representation\r\n"
                           "0147 Unsupported EWKB type 1015"));
}

TEST(GeometryCollectionBinary, NestingIsLimited)
{
  QByteArray bytes;
  for (int i = 0; i < 40; ++i) {
    // Each header is a collection announcing one member, which is the next header; 40 levels
    // exceed the 32 allowed in text.
    const std::uint32_t header[2] = {7, 1};
    bytes.append(char(1));
    bytes.append(reinterpret_cast<const char *>(header), 8);
  }
  EXPECT_THROW(GisShapeFromWKB(bytes), EGIS_Exception);
}

TEST(GeometryCollectionImport, ComplexTakesTheParsedShapeOver)
{
  TGIS_ShapeComplex complex(gisDimensionXY);
  complex.ImportFromWKT(u"GEOMETRYCOLLECTION(POINT(1 2),LINESTRING(0 0,1 1))");
  EXPECT_EQ(complex.ShapesCount(), 2);
  // A second import replaces the earlier members, and a shape that is no collection becomes the
  // single member.
  complex.ImportFromWKT(u"POINT(7 8)");
  ASSERT_EQ(complex.ShapesCount(), 1);
  EXPECT_EQ(complex.ExportToWKT(), QStringLiteral("GEOMETRYCOLLECTION(POINT(7 8))"));
  // The closing parenthesis is missing; the failed import must leave the previous member in place.
  EXPECT_THROW(complex.ImportFromWKT(u"GEOMETRYCOLLECTION(POINT(1 2)"), EGIS_Exception);
  EXPECT_EQ(complex.ShapesCount(), 1);
}

} // namespace
