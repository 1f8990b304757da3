/*
 * Checks the byte array that ExportToVAR writes and ImportFromVAR reads, first at fixed offsets in
 * small shapes, then against stored record bodies for several kinds and dimensions. The layout is
 * that of a shapefile record without its type tag, so the reader depends on the kind and dimension
 * of the shape being filled. arcLike builds the multi-part shapes of the first group, and
 * doubleAt, intAt and zerosFrom look into the bytes. In the second group fixturePoints computes
 * the geometry used for both directions.
 */
#include "gis/core/GisException.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisRawBytes.h"
#include "gis/vector/GisShapeVar.h"
#include "gis/vector/GisShapeArc.h"
#include "gis/vector/GisShapeMultiPoint.h"
#include "gis/vector/GisShapePoint.h"
#include "gis/vector/GisShapePolygon.h"
#include "tests/support/ShapeTestKinds.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

template <typename Kind>
std::unique_ptr<TGIS_Shape> arcLike(TGIS_DimensionType dim, const std::vector<std::vector<TGIS_Point3D>> &parts)
{
  auto shape = std::make_unique<Kind>(dim);
  for (const auto &part : parts) {
    shape->AddPart();
    for (const TGIS_Point3D &ptg : part)
      shape->AddPoint3D(ptg);
  }
  return shape;
}

// The offset need not be a multiple of 8 (the points of a one-part arc start at byte 44), but
// eight bytes must remain from there on.
double doubleAt(const QByteArray &bytes, qsizetype offset)
{
  return GisRawDouble(bytes.constData() + offset);
}

std::int32_t intAt(const QByteArray &bytes, qsizetype offset)
{
  return GisRawInt32(bytes.constData() + offset);
}

// Also true when the offset is the end of the array, so a missing tail passes unless the size is
// checked as well.
bool zerosFrom(const QByteArray &bytes, qsizetype offset)
{
  for (qsizetype i = offset; i < bytes.size(); ++i)
    if (bytes[i] != 0)
      return false;
  return true;
}

} // namespace

// The size is 32 for the box, 8 for the counts of parts and points, 4 for the one part start, 48
// for the points, and 16 + 24 each for Z and M: 32 + 8 + 4 + 48 + 40 + 40 = 172. The M block is
// written as zeros although the arc has no measures.
TEST(ShapeByteArray, XYZArcOfThreePointsTakes172Bytes)
{
  const auto arc = arcLike<TestArc>(gisDimensionXYZ, {{{0, 0, 5, 0}, {1, 2, 6, 0}, {3, 1, 4, 0}}});
  QByteArray bytes;
  arc->ExportToVAR(bytes);
  ASSERT_EQ(bytes.size(), 172);
  EXPECT_EQ(intAt(bytes, 32), 1);
  EXPECT_EQ(intAt(bytes, 36), 3);
  EXPECT_EQ(intAt(bytes, 40), 0);
  EXPECT_EQ(doubleAt(bytes, 44 + 16), 1);
  EXPECT_EQ(doubleAt(bytes, 92), 4);  // Z range
  EXPECT_EQ(doubleAt(bytes, 100), 6);
  EXPECT_EQ(doubleAt(bytes, 108), 5); // first Z
  EXPECT_TRUE(zerosFrom(bytes, 132));
}

TEST(ShapeByteArray, XYMPolygonHasItsMeasureRangeRightAfterThePoints)
{
  const auto polygon =
      arcLike<TestPolygon>(gisDimensionXYM, {{{0, 0, 0, 7}, {0, 1, 0, 9}, {1, 1, 0, 8}, {0, 0, 0, 7}}});
  QByteArray bytes;
  polygon->ExportToVAR(bytes);
  // Box and counts take 40 bytes, the single part start 4 and the four points 64, so the measures
  // begin at 108, with no Z block before them.
  const qsizetype afterPoints = 40 + 4 + 16 * 4;
  ASSERT_EQ(bytes.size(), afterPoints + 16 + 8 * 4);
  EXPECT_EQ(doubleAt(bytes, afterPoints), 7);
  EXPECT_EQ(doubleAt(bytes, afterPoints + 8), 9);
  EXPECT_EQ(doubleAt(bytes, afterPoints + 16 + 8), 9);

  // Read back as XYZ the measures come out as heights: the array has no tag.
  TestPolygon misread(gisDimensionXYZ);
  misread.ImportFromVAR(bytes);
  EXPECT_EQ(misread.GetPoint3D(0, 1).Z, 9);
}

TEST(ShapeByteArray, XYZPointIs32BytesEndingInZeros)
{
  TestPoint point(gisDimensionXYZ);
  point.SetPoint(TGIS_Point3D{1.5, 2.5, 3.5, 0});
  QByteArray bytes;
  point.ExportToVAR(bytes);
  ASSERT_EQ(bytes.size(), 32);
  EXPECT_EQ(doubleAt(bytes, 16), 3.5);
  EXPECT_TRUE(zerosFrom(bytes, 24));

  TestPoint back(gisDimensionXYZ);
  back.ImportFromVAR(bytes);
  EXPECT_TRUE(GisIsSamePoint3D(back.GetPoint3D(0, 0), TGIS_Point3D{1.5, 2.5, 3.5, 0}));

  const std::vector<std::pair<TGIS_DimensionType, qsizetype>> sizes{
      {gisDimensionXY, 16}, {gisDimensionXYM, 24}, {gisDimensionXYZM, 32}};
  for (const auto &[dim, size] : sizes) {
    TestPoint other(dim);
    other.SetPoint(TGIS_Point3D{1, 2, 3, 4});
    QByteArray out;
    other.ExportToVAR(out);
    EXPECT_EQ(out.size(), size) << int(dim);
    // The last double is Y for XY and the measure for the two dimensions with M.
    EXPECT_EQ(doubleAt(out, size - 8), dim == gisDimensionXY ? 2 : 4) << int(dim);
  }
}

// Export leaves its argument untouched when there is nothing to write: old bytes are not cleared
// and a null array stays null. A caller reusing a buffer must not take its content for a new
// result.
TEST(ShapeByteArray, EmptyShapesAndComplexShapesWriteNoArray)
{
  const QByteArray kept("kept");
  QByteArray bytes = kept;
  TestArc().ExportToVAR(bytes);
  EXPECT_EQ(bytes, kept);
  TestPoint().ExportToVAR(bytes);
  EXPECT_EQ(bytes, kept);
  TestComplex complex;
  complex.ExportToVAR(bytes);
  EXPECT_EQ(bytes, kept);
  QByteArray unassigned;
  TestMultiPoint().ExportToVAR(unassigned);
  EXPECT_TRUE(unassigned.isNull());
}

// Both shapes have two parts, so the part starts 0 and 3 fill bytes 40 to 48. The multipatch adds
// two part types and its points begin at 56, while the arc's begin at 48; the second part's point
// lies 3 * 16 bytes further on.
TEST(ShapeByteArray, OnlyAMultipatchWritesPartTypes)
{
  const std::vector<std::vector<TGIS_Point3D>> parts{{{0, 0, 1, 0}, {1, 0, 1, 0}, {1, 1, 1, 0}}, {{5, 5, 2, 0}}};
  auto patch = arcLike<TestMultiPatch>(gisDimensionXYZM, parts);
  patch->SetPartType(0, gisPartTypeTriangleStrip);
  patch->SetPartType(1, gisPartTypeOuterRing);
  QByteArray bytes;
  patch->ExportToVAR(bytes);
  EXPECT_EQ(intAt(bytes, 40), 0);
  EXPECT_EQ(intAt(bytes, 44), 3);
  EXPECT_EQ(intAt(bytes, 48), gisPartTypeTriangleStrip);
  EXPECT_EQ(intAt(bytes, 52), gisPartTypeOuterRing);
  EXPECT_EQ(doubleAt(bytes, 56), 0);
  EXPECT_EQ(doubleAt(bytes, 56 + 3 * 16), 5);
  EXPECT_EQ(bytes.size(), 56 + 4 * 16 + 2 * (16 + 4 * 8));

  TestMultiPatch back(gisDimensionXYZM);
  back.ImportFromVAR(bytes);
  EXPECT_EQ(back.GetPartType(0), gisPartTypeTriangleStrip);
  EXPECT_EQ(back.GetPartType(1), gisPartTypeOuterRing);

  auto arc = arcLike<TestArc>(gisDimensionXY, parts);
  QByteArray arcBytes;
  arc->ExportToVAR(arcBytes);
  EXPECT_EQ(doubleAt(arcBytes, 48), 0);
  EXPECT_EQ(doubleAt(arcBytes, 48 + 3 * 16), 5);
  EXPECT_EQ(arcBytes.size(), 48 + 4 * 16);
}

TEST(ShapeByteArray, ImportCopiesAndKeepsUidAndLayer)
{
  const auto arc = arcLike<TestArc>(gisDimensionXYZM, {{{1, 2, 3, 4}, {5, 6, 7, 8}}});
  QByteArray bytes;
  arc->ExportToVAR(bytes);
  TestArc target(nullptr, TGIS_GeometryBlock{}, false, 42, nullptr, gisDimensionXYZM);
  target.ImportFromVAR(bytes);
  // Overwriting the source shows that the shape holds its own copy of the points and does not read
  // through to the array.
  bytes.fill('\0');
  EXPECT_EQ(target.Uid(), 42);
  EXPECT_FALSE(target.IsMapped());
  EXPECT_TRUE(GisIsSamePoint3D(target.GetPoint3D(0, 1), TGIS_Point3D{5, 6, 7, 8}));
  EXPECT_EQ(target.PointsMMin(), 4);
  EXPECT_EQ(target.PointsZMax(), 7);
}

TEST(ShapeByteArray, ATruncatedArrayIsRejected)
{
  const auto arc = arcLike<TestArc>(gisDimensionXYZ, {{{1, 2, 3, 0}, {5, 6, 7, 0}}});
  QByteArray bytes;
  arc->ExportToVAR(bytes);
  // The zero M block of an XYZ array is not needed to read it back; the Z block is.
  TestArc shortM(gisDimensionXYZ);
  // The array has 140 bytes: 44 before the points, 32 for them, 32 for Z and 32 for M. This cuts
  // exactly the M block.
  shortM.ImportFromVAR(bytes.left(bytes.size() - 32));
  EXPECT_EQ(shortM.GetPoint3D(0, 1).Z, 7);
  TestArc shortZ(gisDimensionXYZ);
  // 100 bytes end after the Z range and the first of two Z values. A block that is begun but
  // incomplete raises, and the shape stays empty.
  EXPECT_THROW(shortZ.ImportFromVAR(bytes.left(40 + 4 + 32 + 16 + 8)), EGIS_Exception);
  EXPECT_TRUE(shortZ.IsEmpty());
}

// Record bodies of shapefiles written by GDAL (tests/fixtures/shape/COMMANDS.txt).
namespace {

// One geometry of the fixtures. Its name and a suffix from fixtureDims give the file, as in
// "polygon_zm.body"; the parts hold only X and Y, as fixturePoints adds the rest.
struct FixtureKind
{
  const char *name;
  TGIS_ShapeType kind;
  std::vector<std::vector<std::pair<double, double>>> parts;
};

const std::vector<FixtureKind> fixtureKinds{
    {"point", gisShapeTypePoint, {{{1.5, 2.25}}}},
    {"multipoint", gisShapeTypeMultiPoint, {{{1, 2}, {3, 4}, {5, 6}}}},
    {"line", gisShapeTypeArc, {{{0, 0}, {10, 5}, {20, 0}}}},
    {"multiline", gisShapeTypeArc, {{{0, 0}, {1, 1}}, {{2, 2}, {3, 3}, {4, 5}}}},
    {"polygon", gisShapeTypePolygon,
     {{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, {{2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}}}},
};

const std::vector<std::pair<const char *, TGIS_DimensionType>> fixtureDims{
    {"xy", gisDimensionXY}, {"z", gisDimensionXYZ}, {"m", gisDimensionXYM}, {"zm", gisDimensionXYZM}};

// The fixture's points as GDAL wrote them: the point of global index i has Z = 100 + i and
// M = 1000 + 10 i, and a ring's closing point repeats its first.
std::vector<std::vector<TGIS_Point3D>> fixturePoints(const FixtureKind &kind, TGIS_DimensionType dim)
{
  std::vector<std::vector<TGIS_Point3D>> parts;
  // Runs on over the parts and counts closing points too: the polygon's hole starts at index 5,
  // with Z 105 and M 1050.
  int index = 0;
  for (const auto &part : kind.parts) {
    std::vector<TGIS_Point3D> points;
    for (std::size_t j = 0; j < part.size(); ++j, ++index) {
      TGIS_Point3D ptg{part[j].first, part[j].second, 100.0 + index, 1000.0 + 10 * index};
      if (kind.kind == gisShapeTypePolygon && j + 1 == part.size()) {
        ptg.Z = points.front().Z;
        ptg.M = points.front().M;
      }
      if (!GisDimensionHasZ(dim))
        ptg.Z = 0;
      if (!GisDimensionHasM(dim))
        ptg.M = 0;
      points.push_back(ptg);
    }
    // Points are stored with their heights, so reversing the hole below keeps each height at its
    // place: 105, 106, 107, 108, 105 becomes 105, 108, 107, 106, 105.
    parts.push_back(points);
  }
  // GDAL writes the hole of a polygon with Z in the other direction.
  if (kind.kind == gisShapeTypePolygon && GisDimensionHasZ(dim))
    std::reverse(parts[1].begin(), parts[1].end());
  return parts;
}

// A kind without a case of its own comes out as a polygon, so a new fixture kind needs a case
// here.
std::unique_ptr<TGIS_Shape> shapeOfKind(TGIS_ShapeType kind, TGIS_DimensionType dim)
{
  switch (kind) {
  case gisShapeTypePoint: return std::make_unique<TGIS_ShapePoint>(dim);
  case gisShapeTypeMultiPoint: return std::make_unique<TGIS_ShapeMultiPoint>(dim);
  case gisShapeTypeArc: return std::make_unique<TGIS_ShapeArc>(dim);
  default: return std::make_unique<TGIS_ShapePolygon>(dim);
  }
}

QByteArray readFixture(const QString &name)
{
  QFile file(QStringLiteral(CARTEVA_TEST_FIXTURES "/shape/") + name + QStringLiteral(".body"));
  // An unreadable file comes back empty, which both tests reject before comparing.
  if (!file.open(QIODevice::ReadOnly))
    return {};
  return file.readAll();
}

} // namespace

TEST(ShapeByteArray, ExportMatchesGdalRecordBodies)
{
  for (const FixtureKind &kind : fixtureKinds) {
    for (const auto &[dimName, dim] : fixtureDims) {
      const QString name = QLatin1String(kind.name) + QLatin1Char('_') + QLatin1String(dimName);
      SCOPED_TRACE(name.toStdString());
      const QByteArray body = readFixture(name);
      ASSERT_FALSE(body.isEmpty());

      const auto parts = fixturePoints(kind, dim);
      // The kinds' own editing rules (a ring closed by its first point, a point replaced) build
      // exactly the geometry GDAL wrote.
      auto shape = shapeOfKind(kind.kind, dim);
      for (const auto &part : parts) {
        shape->AddPart();
        for (const TGIS_Point3D &ptg : part)
          shape->AddPoint3D(ptg);
      }
      QByteArray bytes;
      shape->ExportToVAR(bytes);

      // GDAL writes no M block for the Z kinds; the array carries one of zeros there.
      qsizetype zeroTail = 0;
      // A point's M is one double; the other kinds have a range and a value per point, 16 + 8 * 3
      // = 40 bytes for the three-point line.
      if (dim == gisDimensionXYZ)
        zeroTail = kind.kind == gisShapeTypePoint ? 8 : 16 + 8 * shape->GetNumPoints();
      ASSERT_EQ(bytes.size(), body.size() + zeroTail);
      EXPECT_EQ(bytes.left(body.size()), body);
      EXPECT_TRUE(zerosFrom(bytes, body.size()));
    }
  }
}

TEST(ShapeByteArray, ImportOfGdalRecordBodiesGivesTheirPoints)
{
  for (const FixtureKind &kind : fixtureKinds) {
    for (const auto &[dimName, dim] : fixtureDims) {
      const QString name = QLatin1String(kind.name) + QLatin1Char('_') + QLatin1String(dimName);
      SCOPED_TRACE(name.toStdString());
      const QByteArray body = readFixture(name);
      ASSERT_FALSE(body.isEmpty());
      const auto parts = fixturePoints(kind, dim);

      auto shape = shapeOfKind(kind.kind, dim);
      // The Z bodies end without an M block and must still be accepted, with M read as 0.
      shape->ImportFromVAR(body);
      ASSERT_EQ(shape->GetNumParts(), kind.kind == gisShapeTypeMultiPoint ? 1 : std::int32_t(parts.size()));
      std::int32_t part = 0;
      std::int32_t pos = 0;
      for (const auto &expectedPart : parts) {
        for (const TGIS_Point3D &expected : expectedPart) {
          EXPECT_TRUE(GisIsSamePoint3D(shape->GetPoint3D(part, pos), expected)) << part << "," << pos;
          ++pos;
        }
        if (kind.kind != gisShapeTypeMultiPoint) {
          ++part;
          pos = 0;
        }
      }
    }
  }
}
