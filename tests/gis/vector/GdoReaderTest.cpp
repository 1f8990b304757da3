/*
 * Checks the GDO reader against blobs assembled in the test, value by value, with a chaining byte
 * builder. The first tests cover points, the labels that text points give to shapes of a layer,
 * and the part layout of collections and composites. The later ones feed it unusual numbers,
 * damaged blobs and random bytes. For those, a helper folds the outcome of a read into one string,
 * so that a shape, null and an error message with its offset can be compared in the same way.
 */
#include "gis/core/GisException.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisGDOFormat.h"
#include "gis/vector/GisGDOReader.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>

namespace {

// GDO blobs written value by value.
class GdoTestBytes
{
public:
  // Starts a blob or a member with its 16-byte type: the word that tells the types apart, low byte
  // first, then a tail of 14 bytes shared by the types. Like the other methods it returns the
  // builder, so calls chain in the order of the bytes.
  GdoTestBytes &guid(std::uint16_t word)
  {
    int16(word);
    bytes.append(reinterpret_cast<const char *>(GisGdoGuidTail), sizeof GisGdoGuidTail);
    return *this;
  }

  GdoTestBytes &int16(std::uint16_t value)
  {
    const std::uint16_t le = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char *>(&le), 2);
    return *this;
  }

  GdoTestBytes &int32(std::int32_t value)
  {
    const std::int32_t le = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char *>(&le), 4);
    return *this;
  }

  GdoTestBytes &reals(std::initializer_list<double> values)
  {
    for (double value : values) {
      // The swap works on the bit pattern as an integer, so a NaN or an infinity passes through
      // unchanged.
      const std::uint64_t le = qToLittleEndian(std::bit_cast<std::uint64_t>(value));
      bytes.append(reinterpret_cast<const char *>(&le), 8);
    }
    return *this;
  }

  GdoTestBytes &raw(const QByteArray &value)
  {
    bytes.append(value);
    return *this;
  }

  // A member: its length, then its bytes.
  GdoTestBytes &member(const QByteArray &value) { return int32(std::int32_t(value.size())).raw(value); }

  // The blob so far. It is public because chains end by taking it and some tests append single
  // bytes to it directly.
  QByteArray bytes;
};

QByteArray GdoPointBlob(double x, double y, double z)
{
  return GdoTestBytes().guid(gisGdoPoint).reals({x, y, z}).bytes;
}

// Puts the format at offset 74, the alignment at 75, the text length at 76 and the text from 80
// on: 16 bytes of type, four reals (32) and 26 zero bytes come before them. With the text Bergen
// the blob has 86 bytes.
QByteArray GdoTextPointBlob(double degrees, std::uint8_t format, std::uint8_t alignment, const QByteArray &text)
{
  GdoTestBytes blob;
  blob.guid(gisGdoTextPoint).reals({1, 2, 3, degrees}).raw(QByteArray(26, '\0'));
  blob.bytes.append(char(format)).append(char(alignment));
  return blob.int32(std::int32_t(text.size())).raw(text).bytes;
}

// Catches only EGIS_Exception. Any other exception goes through to the test framework and fails
// the test, which the random test relies on.
QString GdoReadFailure(const QByteArray &bytes)
{
  try {
    const std::unique_ptr<TGIS_Shape> shape = GisShapeFromGDO(bytes);
    return shape ? QStringLiteral("read") : QStringLiteral("nil");
  } catch (const EGIS_Exception &e) {
    return e.Message();
  }
}

QString GdoParseError(int offset)
{
  return QStringLiteral("0139 Parse error at position %1 within geometry text representation").arg(offset);
}

} // namespace

TEST(GisShapeFromGDO, AFortyBytePointReadsAsAnXYZPoint)
{
  const QByteArray blob = GdoPointBlob(1.5, -2.5, 7);
  ASSERT_EQ(blob.size(), 40);
  const std::unique_ptr<TGIS_Shape> point = GisShapeFromGDO(blob);
  ASSERT_TRUE(point);
  EXPECT_EQ(point->ShapeType(), gisShapeTypePoint);
  EXPECT_EQ(point->Dimension(), gisDimensionXYZ);
  // The reader hands the shape over unlocked, with its extent already in place, as the last check
  // here shows.
  EXPECT_EQ(point->LockLevel(), gisLockNone);
  const TGIS_Point3D p = point->GetPoint3D(0, 0);
  EXPECT_EQ(p.X, 1.5);
  EXPECT_EQ(p.Y, -2.5);
  EXPECT_EQ(p.Z, 7);
  EXPECT_EQ(p.M, 0);
  EXPECT_EQ(point->Extent().XMin, 1.5);
}

TEST(GisShapeFromGDO, TextPointAlignmentsPlaceTheLabel)
{
  const struct
  {
    // The values in the table add up from a horizontal part (0 centre, 1 left, 2 right) and a
    // vertical part (0 middle, 4 up, 8 down), so 9 = 8 + 1 is down and left. 3 and 255 are no such
    // sum.
    std::uint8_t alignment;
    TGIS_LabelPositions position;
  } cases[] = {
      {0, gisLabelPositionMiddleCenter}, {1, gisLabelPositionMiddleLeft}, {2, gisLabelPositionMiddleRight},
      {4, gisLabelPositionUpCenter},     {5, gisLabelPositionUpLeft},     {6, gisLabelPositionUpRight},
      {8, gisLabelPositionDownCenter},   {9, gisLabelPositionDownLeft},   {10, gisLabelPositionDownRight},
      // Other values leave the position the layer's style gives.
      {3, TGIS_LabelPositions(gisLabelPositionUpRight)},
      {255, TGIS_LabelPositions(gisLabelPositionUpRight)},
  };
  for (const auto &c : cases) {
    TGIS_LayerVector layer;
    const std::unique_ptr<TGIS_Shape> point =
        GisShapeFromGDO(GdoTextPointBlob(45, 1, c.alignment, QByteArrayLiteral("Bergen")), &layer);
    ASSERT_TRUE(point);
    TGIS_ParamsLabel *label = point->Params()->Labels();
    EXPECT_EQ(label->Position(), c.position) << int(c.alignment);
    // The blob holds degrees, the label radians turning the other way: 45 becomes -pi/4.
    EXPECT_NEAR(label->Rotate(), -std::numbers::pi / 4, 1e-15) << int(c.alignment);
    EXPECT_EQ(label->Width(), -1000) << int(c.alignment);
    EXPECT_EQ(label->Value(), QStringLiteral("Bergen")) << int(c.alignment);
    // The layer's own style is left alone.
    EXPECT_EQ(layer.Params()->Labels()->Value(), QString());
    // 2500 is the width a layer's label starts with; -1000 here would mean that the text point had
    // written into the layer's style and so into the labels of its other shapes.
    EXPECT_EQ(layer.Params()->Labels()->Width(), 2500);
  }
}

// The label is taken only if the shape has a layer, the layer's own label text is empty, the layer
// doesn't ignore shape parameters and the blob's format isn't 0. Each block breaks one of these
// conditions.
TEST(GisShapeFromGDO, TextPointsLabelOnlyShapesOfLayersWithoutLabelText)
{
  const QByteArray blob = GdoTextPointBlob(10, 2, 0, QByteArrayLiteral("Tromso"));
  const QByteArray unformatted = GdoTextPointBlob(10, 0, 0, QByteArrayLiteral("Tromso"));

  const std::unique_ptr<TGIS_Shape> loose = GisShapeFromGDO(blob);
  ASSERT_TRUE(loose);
  EXPECT_FALSE(loose->LocalParams());

  TGIS_LayerVector named;
  named.Params()->Labels()->SetValue(QStringLiteral("{NAME}"));
  EXPECT_FALSE(GisShapeFromGDO(blob, &named)->LocalParams());

  TGIS_LayerVector ignoring;
  ignoring.SetIgnoreShapeParams(true);
  EXPECT_FALSE(GisShapeFromGDO(blob, &ignoring)->LocalParams());

  // The same layer takes the label from the formatted blob and not from the other, so the refusals
  // above come from their conditions and not from the blob.
  TGIS_LayerVector plain;
  EXPECT_FALSE(GisShapeFromGDO(unformatted, &plain)->LocalParams());
  EXPECT_TRUE(GisShapeFromGDO(blob, &plain)->LocalParams());
}

TEST(GisShapeFromGDO, TextPointTextIsUnicodeOrAnsiAndTrimmed)
{
  // The encoding is told from the odd-indexed bytes, the high bytes of UTF-16 text stored low byte
  // first. In the first text all five are zero; in the second, two bytes of letter and space, none
  // is, so it is read as ANSI. Texts with zeros inside are built with an explicit size, since a
  // plain C string would end at the first zero.
  const struct
  {
    QByteArray bytes;
    const char16_t *text;
  } cases[] = {
      {QByteArray("B\0o\0d\0\xf8\0 \0", 10), u"Bodø"},
      // Even but mostly without zero high bytes: ANSI.
      {QByteArrayLiteral("\xe5s  "), u"ås"},
      {QByteArrayLiteral("  Molde "), u"Molde"},
      // One zero in three odd bytes is enough for UTF-16.
      {QByteArray("A\0\x42\x30\x43\x30", 6), u"A\u3042\u3043"},
      {QByteArray(), u""},
  };
  for (const auto &c : cases) {
    TGIS_LayerVector layer;
    const std::unique_ptr<TGIS_Shape> point = GisShapeFromGDO(GdoTextPointBlob(0, 1, 0, c.bytes), &layer);
    ASSERT_TRUE(point);
    EXPECT_EQ(point->Params()->Labels()->Value(), QString::fromUtf16(c.text)) << c.bytes.toHex().toStdString();
  }
}

// A bad text length is no parse error: the point, its height and the label's alignment are kept,
// and only the text stays empty.
TEST(GisShapeFromGDO, ATextLengthBeyondTheBlobEndsTheLabelQuietly)
{
  for (const std::int32_t length : {std::numeric_limits<std::int32_t>::max(), -1, 7}) {
    GdoTestBytes blob;
    // The helper's own length field, the last 4 bytes for an empty text, is cut off and replaced.
    // Three bytes of text follow, so even the small length 7 reaches past the end.
    blob.raw(GdoTextPointBlob(90, 1, 1, QByteArray()).chopped(4)).int32(length).raw("abc");
    TGIS_LayerVector layer;
    const std::unique_ptr<TGIS_Shape> point = GisShapeFromGDO(blob.bytes, &layer);
    ASSERT_TRUE(point) << length;
    EXPECT_EQ(point->GetPoint3D(0, 0).Z, 3) << length;
    EXPECT_EQ(point->Params()->Labels()->Position(), TGIS_LabelPositions(gisLabelPositionMiddleLeft));
    EXPECT_EQ(point->Params()->Labels()->Value(), QString()) << length;
  }
}

TEST(GisShapeFromGDO, ShapesAndPartsOfCollectionsAndComposites)
{
  const QByteArray square = GdoTestBytes()
                                .guid(gisGdoPolygon)
                                .int32(4)
                                .reals({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0})
                                .bytes;
  const QByteArray polyline = GdoTestBytes().guid(gisGdoPolyline).int32(2).reals({0, 0, 0, 5, 5, 0}).bytes;
  // A rectangle is stored as X, Y, Z, width and height, here a corner at (10, 10), height 3 and a
  // size of 2 by 1.
  const QByteArray rectangle = GdoTestBytes().guid(gisGdoRectangle).reals({10, 10, 3, 2, 1}).bytes;
  const QByteArray arc =
      GdoTestBytes().guid(gisGdoArc).reals({5, 5, 0, 3, 5, 0, 0, 0, 1, 1}).bytes;
  const struct
  {
    const char *name;
    QByteArray blob;
    TGIS_ShapeType type;
    // Expected vertex count of each part, in order. The same polyline and arc give one part of 2 +
    // 181 = 183 vertices in a composite polygon, where members are joined into a ring, but two
    // parts in a composite polyline.
    std::vector<std::int32_t> partSizes;
  } cases[] = {
      {"rectangle: four vertices, not closed", rectangle, gisShapeTypePolygon, {4}},
      {"two polygons", GdoTestBytes().guid(gisGdoCollection).int32(2).member(square).member(square).bytes,
       gisShapeTypePolygon, {4, 4}},
      {"two rectangles", GdoTestBytes().guid(gisGdoCollection).int32(2).member(rectangle).member(rectangle).bytes,
       gisShapeTypePolygon, {4, 4}},
      {"one polyline", GdoTestBytes().guid(gisGdoCollection).int32(1).member(polyline).bytes, gisShapeTypeArc, {2}},
      {"polyline and arc in one ring",
       GdoTestBytes().guid(gisGdoCompositePolygon).int32(2).member(polyline).member(arc).bytes,
       gisShapeTypePolygon, {2 + 181}},
      {"polyline and arc as two parts",
       GdoTestBytes().guid(gisGdoCompositePolyline).int32(2).member(polyline).member(arc).bytes, gisShapeTypeArc,
       {2, 181}},
      {"boundary with a single hole polygon",
       GdoTestBytes().guid(gisGdoBoundary).member(square).member(rectangle).bytes, gisShapeTypePolygon, {4, 4}},
      {"members too short for a type are passed over",
       GdoTestBytes().guid(gisGdoCollection).int32(3).member(square).member(QByteArray(1, '\0')).member({}).bytes,
       gisShapeTypePolygon, {4}},
      {"unknown members are passed over",
       GdoTestBytes().guid(gisGdoCollection).int32(3).member(square).member(GdoTestBytes().guid(0xFFD7).bytes)
           .member(square).bytes,
       gisShapeTypePolygon, {4, 4}},
  };
  for (const auto &c : cases) {
    const std::unique_ptr<TGIS_Shape> shape = GisShapeFromGDO(c.blob);
    ASSERT_TRUE(shape) << c.name;
    EXPECT_EQ(shape->ShapeType(), c.type) << c.name;
    // Collected first and compared as a whole, so a missing or extra part shows up as well as a
    // wrong size.
    std::vector<std::int32_t> sizes;
    for (std::int32_t part = 0; part < shape->GetNumParts(); ++part)
      sizes.push_back(shape->GetPartSize(part));
    EXPECT_EQ(sizes, c.partSizes) << c.name;
  }
}

TEST(GisShapeFromGDO, NonFiniteCoordinatesAreReadAsGiven)
{
  constexpr double inf = std::numeric_limits<double>::infinity();
  const std::unique_ptr<TGIS_Shape> point =
      GisShapeFromGDO(GdoPointBlob(std::numeric_limits<double>::quiet_NaN(), inf, -inf));
  ASSERT_TRUE(point);
  const TGIS_Point3D p = point->GetPoint3D(0, 0);
  // A NaN is unequal even to itself, so EXPECT_EQ could not be used here.
  EXPECT_TRUE(std::isnan(p.X));
  EXPECT_EQ(p.Y, inf);
  EXPECT_EQ(p.Z, -inf);
  // An arc of infinite radius still strokes a bounded number of vertices.
  const std::unique_ptr<TGIS_Shape> arc =
      GisShapeFromGDO(GdoTestBytes().guid(gisGdoArc).reals({0, 0, 0, 1, 0, 0, 0, 0, 1, inf}).bytes);
  ASSERT_TRUE(arc);
  EXPECT_LE(arc->GetPartSize(0), 361);
}

TEST(GisShapeFromGDO, DamagedBlobsFailAtTheOffsetWhereReadingStopped)
{
  const QByteArray point = GdoPointBlob(1, 2, 3);
  // Composite polylines, each the one member of the one before: 24 bytes a level.
  const auto nest = [&point](int levels) {
    // Built from the inside out: the point comes first and each round wraps the result once more,
    // with 16 bytes of type, 4 of count and 4 of length in front.
    QByteArray blob = point;
    for (int level = 0; level < levels; ++level)
      blob = GdoTestBytes().guid(gisGdoCompositePolyline).int32(1).member(blob).bytes;
    return blob;
  };
  // Offsets count from the start of the outermost blob, also inside members. They name the place
  // where the next value was due, which can lie past the end: a collection of only 20 bytes fails
  // at 24, after the member length it lacks.
  const struct
  {
    const char *name;
    // Lengths and counts are the interesting part. A member length of 30 leaves its 40-byte point
    // 14 bytes for coordinates, so reading stops at 24 + 16 = 40 although the blob itself goes on.
    // The huge counts are refused at 20, right after the count. A boundary has no count, so its
    // first member starts at 20 instead of 24.
    QByteArray blob;
    // Type numbers in messages are the type word in decimal: the bytes 01 02 give 0x0201 = 513. In
    // the deepest nest the point lies 33 members down, at 33 * 24 = 792, and is refused there; one
    // level less still reads.
    QString failure;
  } cases[] = {
      {"empty", QByteArray(), QStringLiteral("nil")},
      {"one byte", QByteArray(1, '\xC0'), GdoParseError(0)},
      {"point without its Z", point.chopped(8), GdoParseError(16)},
      {"unknown type", GdoTestBytes().guid(0xFFCD).reals({1, 2, 3}).bytes,
       QStringLiteral("0142 Unsupported GDO type 65485")},
      {"unused type", GdoTestBytes().guid(gisGdoUnused).bytes, QStringLiteral("0142 Unsupported GDO type 65476")},
      {"not a GDO type", QByteArrayLiteral("\x01\x02"), QStringLiteral("0142 Unsupported GDO type 513")},
      {"polyline count of 2^31-1", GdoTestBytes().guid(gisGdoPolyline).int32(0x7FFFFFFF).reals({1, 2, 3}).bytes,
       GdoParseError(20)},
      {"collection count of 2^31-1",
       GdoTestBytes().guid(gisGdoCollection).int32(0x7FFFFFFF).member(point).bytes, GdoParseError(20)},
      {"negative member length", GdoTestBytes().guid(gisGdoCollection).int32(1).int32(-40).raw(point).bytes,
       GdoParseError(24)},
      {"collection cut before its first member", GdoTestBytes().guid(gisGdoCollection).int32(1).bytes,
       GdoParseError(24)},
      {"collection cut inside its first member's length",
       GdoTestBytes().guid(gisGdoCollection).int32(1).int16(40).bytes, GdoParseError(24)},
      {"member length past the end", GdoTestBytes().guid(gisGdoCollection).int32(1).int32(41).raw(point).bytes,
       GdoParseError(24)},
      {"member length short of its member",
       GdoTestBytes().guid(gisGdoCollection).int32(1).int32(30).raw(point).bytes, GdoParseError(40)},
      {"first member length past the end",
       GdoTestBytes().guid(gisGdoBoundary).int32(1000).raw(point).bytes, GdoParseError(20)},
      {"members nested deeper than 32", nest(33), GdoParseError(33 * 24)},
      {"members nested 32 deep", nest(32), QStringLiteral("read")},
  };
  for (const auto &c : cases)
    EXPECT_EQ(GdoReadFailure(c.blob), c.failure) << c.name;
}

TEST(GisShapeFromGDO, RandomBytesAfterEveryTypeFailCleanly)
{
  // A fixed seed repeats the same bytes on each run, so a failure can be reproduced.
  std::mt19937 random(100);
  std::uniform_int_distribution<int> byte(0, 255);
  // Steps through the type words by number, which relies on the constants from point to composite
  // polygon being in rising order.
  for (std::uint16_t word = gisGdoPoint; word <= gisGdoCompositePolygon; ++word) {
    for (int round = 0; round < 200; ++round) {
      GdoTestBytes blob;
      blob.guid(word);
      // Lengths run from 0 to 119 and start again: in 200 rounds those up to 79 come twice, the
      // longer ones once, with new bytes each time.
      const int size = round % 120;
      for (int i = 0; i < size; ++i)
        blob.bytes.append(char(byte(random)));
      const QString result = GdoReadFailure(blob.bytes);
      EXPECT_TRUE(result == u"read" || result == u"nil" || result.startsWith(u"0139 ") || result.startsWith(u"0142 "))
          << std::hex << word << ": " << result.toStdString();
    }
  }
}
