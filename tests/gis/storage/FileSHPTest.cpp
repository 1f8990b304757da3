/*
 * Checks the reading and writing of shapefile main and index files down to single bytes. Reading
 * tests assemble files by hand, including broken ones, and writing tests inspect the raw bytes or
 * read them back through the same classes. A reader needs an opened cursor first; then a record
 * header is read before its body. Lengths and offsets are stored as 16-bit words, while positions
 * and file lengths in the interface are in bytes, so factors of two run through the expected
 * values. Integers mix byte orders: record numbers, lengths and offsets are big-endian, type codes
 * and coordinates little-endian.
 */
#include "gis/core/GisException.h"
#include "gis/core/GisRawBytes.h"
#include "gis/storage/GisFileSHP.h"
#include "gis/storage/GisShapeTypeCodes.h"
#include "tests/support/ShapeTestKinds.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Raw file contents for the reading tests.
class ShpBytesForFileTest
{
public:
  // The value is made unsigned before shifting so that negative lengths such as -5 give their
  // two's complement bytes. For 9994 the bytes are 00 00 27 0a, highest first.
  ShpBytesForFileTest &bigEndian(std::int32_t value)
  {
    const auto bits = std::uint32_t(value);
    for (int shift = 24; shift >= 0; shift -= 8)
      bytes.append(char(bits >> shift));
    return *this;
  }
  // Copies the integer as it lies in memory, so the result is little-endian on a little-endian
  // host, which these tests rely on. The same holds for real().
  ShpBytesForFileTest &little(std::int32_t value)
  {
    bytes.append(reinterpret_cast<const char *>(&value), 4);
    return *this;
  }
  ShpBytesForFileTest &real(double value)
  {
    bytes.append(reinterpret_cast<const char *>(&value), 8);
    return *this;
  }
  ShpBytesForFileTest &zeros(qsizetype count)
  {
    bytes.append(count, '\0');
    return *this;
  }
  // A file header of a main or index file whose file length is the given byte count.
  ShpBytesForFileTest &header(std::int32_t shapeType, std::int64_t fileBytes, double zmin = 0)
  {
    // The integers and zeros take 4 + 20 + 4 + 4 + 4 = 36 bytes and the eight doubles 64, giving
    // the 100 bytes of a header. The length is stored in words, so 124 bytes become 62. The box
    // values differ from one another so that a swapped field shows up.
    bigEndian(9994).zeros(20).bigEndian(std::int32_t(fileBytes / 2)).little(1000).little(shapeType);
    return real(1).real(2).real(3).real(4).real(zmin).real(6).real(7).real(8);
  }

  QByteArray bytes;
};

// The file is closed when the local QFile goes out of scope, so the contents are on disk before a
// reader opens the returned path.
QString writeFileForShpTest(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
  const QString path = dir.filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return path;
}

QByteArray readFileForShpTest(const QString &path)
{
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

// The error a call raises, checked to be the wrong-format error naming the path.
template <typename Call>
void expectBadFormatNaming(const QString &path, Call call)
{
  // A call that returns normally is reported as a failure, and an exception of another type leaves
  // the helper and fails the test.
  try {
    call();
    ADD_FAILURE() << "no error for " << path.toStdString();
  } catch (const EGIS_Exception &e) {
    EXPECT_TRUE(e.Message().startsWith(QLatin1String("0034 "))) << e.Message().toStdString();
    EXPECT_EQ(e.RefString, path);
  }
}

template <typename Kind>
std::unique_ptr<TGIS_Shape> shapeForShpTest(TGIS_DimensionType dim, const std::vector<std::vector<TGIS_Point3D>> &parts)
{
  auto shape = std::make_unique<Kind>(dim);
  // A point has no parts to add, so it takes the first vertex of the first part and ignores the
  // rest of the data.
  if constexpr (std::is_same_v<Kind, TestPoint>) {
    shape->SetPoint(parts.front().front());
  } else {
    for (const auto &part : parts) {
      shape->AddPart();
      for (const TGIS_Point3D &ptg : part)
        shape->AddPoint3D(ptg);
    }
  }
  return shape;
}

// Vertices are X, Y, Z, M. The parts have three and two points, five in total, and that five
// enters the size calculations below. Unequal part sizes and negative values make mixed-up part
// offsets or ranges visible.
const std::vector<std::vector<TGIS_Point3D>> twoPartsForShpTest{
    {{0, 0, 1, 10}, {3, 4, 2, 20}, {6, 1, 3, 30}}, {{-2, 5, -1, 5}, {-1, 7, 9, 7}}};

} // namespace

TEST(ShapefileTypeCodes, EveryCodeReadsAsItsKindAndDimension)
{
  struct Case
  {
    std::int32_t code;
    TGIS_ShapeType kind;
    TGIS_DimensionType dim;
  };
  // The codes 11 to 18 read as XYZM because their records have room for measures. The last four
  // rows cover zero, a gap between valid codes, a negative code and one past the highest.
  const Case cases[] = {
      {1, gisShapeTypePoint, gisDimensionXY},         {3, gisShapeTypeArc, gisDimensionXY},
      {5, gisShapeTypePolygon, gisDimensionXY},       {8, gisShapeTypeMultiPoint, gisDimensionXY},
      {11, gisShapeTypePoint, gisDimensionXYZM},      {13, gisShapeTypeArc, gisDimensionXYZM},
      {15, gisShapeTypePolygon, gisDimensionXYZM},    {18, gisShapeTypeMultiPoint, gisDimensionXYZM},
      {21, gisShapeTypePoint, gisDimensionXYM},       {23, gisShapeTypeArc, gisDimensionXYM},
      {25, gisShapeTypePolygon, gisDimensionXYM},     {28, gisShapeTypeMultiPoint, gisDimensionXYM},
      {31, gisShapeTypeMultiPatch, gisDimensionXYZM}, {0, gisShapeTypeUnknown, gisDimensionUnknown},
      {2, gisShapeTypeUnknown, gisDimensionUnknown},  {-1, gisShapeTypeUnknown, gisDimensionUnknown},
      {33, gisShapeTypeUnknown, gisDimensionUnknown},
  };
  for (const Case &c : cases) {
    const TGIS_ShapeTypeCode read = GisShapeTypeFromCode(c.code);
    EXPECT_EQ(read.Kind, c.kind) << c.code;
    EXPECT_EQ(read.Dimension, c.dim) << c.code;
  }
  // Four kinds in three variants each plus the multipatch make 13 entries.
  EXPECT_EQ(GisShapeTypeCodes().size(), 13u);
}

TEST(ShapefileTypeCodes, EveryKindAndDimensionWritesItsCode)
{
  struct Case
  {
    TGIS_ShapeType kind;
    std::int32_t xy, xyz, xym, xyzm, unset;
  };
  // XYZ and XYZM share a code, since no code exists for Z alone, and an unset dimension is written
  // as XY. Multipatch is 31 whatever the dimension, and kinds without a code of their own fall
  // back to 1.
  const Case cases[] = {
      {gisShapeTypePoint, 1, 11, 21, 11, 1},         {gisShapeTypeMultiPoint, 8, 18, 28, 18, 8},
      {gisShapeTypeArc, 3, 13, 23, 13, 3},           {gisShapeTypePolygon, 5, 15, 25, 15, 5},
      {gisShapeTypeMultiPatch, 31, 31, 31, 31, 31},  {gisShapeTypeComplex, 1, 1, 1, 1, 1},
      {gisShapeTypeNull, 1, 1, 1, 1, 1},             {gisShapeTypeUnknown, 1, 1, 1, 1, 1},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(TGIS_FileSHPInternal::ShapeTypeToInt(c.kind, gisDimensionXY), c.xy) << int(c.kind);
    EXPECT_EQ(TGIS_FileSHPInternal::ShapeTypeToInt(c.kind, gisDimensionXYZ), c.xyz) << int(c.kind);
    EXPECT_EQ(TGIS_FileSHPInternal::ShapeTypeToInt(c.kind, gisDimensionXYM), c.xym) << int(c.kind);
    EXPECT_EQ(TGIS_FileSHPInternal::ShapeTypeToInt(c.kind, gisDimensionXYZM), c.xyzm) << int(c.kind);
    EXPECT_EQ(TGIS_FileSHPInternal::ShapeTypeToInt(c.kind, gisDimensionUnset), c.unset) << int(c.kind);
  }
  // Every code written for a record kind reads back as that kind.
  for (const TGIS_ShapeTypeCode &entry : GisShapeTypeCodes())
    EXPECT_EQ(GisShapeTypeFromCode(TGIS_FileSHPInternal::ShapeTypeToInt(entry.Kind, entry.Dimension)).Kind,
              entry.Kind);
}

TEST(ShapefileHeader, AnEmptyLayersMainFileIsOneHundredBytesLong)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("empty.shp");
  {
    // The inner block ends the stream's life before the file is read back as raw bytes.
    TGIS_FileSHP shp(path, gisStreamCreate);
    shp.ShapeType = 5;
    shp.WriteExtent(GisNoExtent3D());
    shp.WriteHeader();
    shp.WriteHeader();  // the length is the stream's size, so a second write keeps it
    EXPECT_EQ(shp.FileLength, 100);
  }
  const QByteArray bytes = readFileForShpTest(path);
  ASSERT_EQ(bytes.size(), 100);
  EXPECT_EQ(bytes.left(4), QByteArray::fromHex("0000270a"));
  EXPECT_EQ(bytes.mid(24, 4), QByteArray::fromHex("00000032"));  // 50 words
  EXPECT_EQ(GisRawInt32(bytes.constData() + 28), 1000);
  EXPECT_EQ(GisRawInt32(bytes.constData() + 32), 5);
  // The box in file order: XMin, YMin, XMax, YMax, ZMin, ZMax, MMin, MMax.
  const double expected[8] = {1, 1, -1, -1, 1, -1, 1, -1};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(GisRawDouble(bytes.constData() + 36 + 8 * i), expected[i]) << i;

  TGIS_FileSHP back(path, gisStreamRead);
  // Opening the cursor is what reads the header, so the length and type are set and the position
  // stands at the first record, byte 100.
  back.CursorOpen(0);
  EXPECT_EQ(back.FileLength, 100);
  EXPECT_EQ(back.ShapeType, 5);
  EXPECT_EQ(back.Position(), 100);
  const TGIS_Extent3D extent = back.ReadExtent();
  EXPECT_EQ(extent.XMax, -1);
  EXPECT_EQ(extent.ZMin, 1);
  EXPECT_EQ(extent.MMax, -1);
}

TEST(ShapefileHeader, NotANumberRangesReadAsZeroAndShortHeadersAreRefused)
{
  QTemporaryDir dir;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const QString path =
      writeFileForShpTest(dir, "nan.shp", ShpBytesForFileTest().header(13, 100, nan).bytes);
  TGIS_FileSHP shp(path, gisStreamRead);
  shp.CursorOpen(1);
  // Only the not-a-number minimum is replaced by zero; its neighbours keep the values from
  // header(): ZMax 6, XMin 1, YMax 4.
  EXPECT_EQ(shp.ReadExtent().ZMin, 0);
  EXPECT_EQ(shp.ReadExtent().ZMax, 6);
  EXPECT_EQ(shp.ReadExtent().XMin, 1);
  EXPECT_EQ(shp.ReadExtent().YMax, 4);

  // One byte short of a full header. The constructor accepts the file and the error comes from
  // CursorOpen, which is why just that call sits in the lambda.
  const QString shortPath = writeFileForShpTest(dir, "short.shx", ShpBytesForFileTest().header(1, 100).bytes.left(99));
  TGIS_FileSHX shx(shortPath, gisStreamRead);
  expectBadFormatNaming(shortPath, [&] { shx.CursorOpen(0); });
}

TEST(ShapefileRecords, ContentLengthsDecideBetweenNullRecordsAndBadFiles)
{
  QTemporaryDir dir;
  ShpBytesForFileTest file;
  // The header states a length of 0, yet both records below can be read, so the stated length does
  // not limit reading.
  file.header(1, 0);
  // The content length includes the 4-byte type code: 2 words are the code alone, hence no body,
  // and 10 words are 20 bytes, the code plus two doubles.
  file.bigEndian(1).bigEndian(2).little(0);                  // a null record
  file.bigEndian(2).bigEndian(10).little(1).real(7).real(8);  // a point
  const QString path = writeFileForShpTest(dir, "records.shp", file.bytes);
  TGIS_FileSHP shp(path, gisStreamRead);
  shp.CursorOpen(0);
  const TGIS_RecordSHP &null = shp.ReadRecord(0);
  EXPECT_EQ(null.RecordNumber, 1);
  EXPECT_EQ(null.ShapeType, gisShapeTypeUnknown);
  EXPECT_TRUE(shp.ReadOffset(0).empty());
  // No position is set here: reading the null record's header and empty body leaves the cursor at
  // the next record.
  const TGIS_RecordSHP &point = shp.ReadRecord(0);
  EXPECT_EQ(point.RecordNumber, 2);
  EXPECT_EQ(point.ContentLength, 10);
  EXPECT_EQ(point.ShapeType, gisShapeTypePoint);
  EXPECT_EQ(point.Dimension, gisDimensionXY);
  const auto body = shp.ReadOffset(0);
  ASSERT_EQ(body.size(), 16u);
  EXPECT_EQ(GisRawDouble(body.data() + 8), 8);

  // Lengths below 2 words, beyond the largest body or beyond the end of the file.
  for (const std::int32_t length : {0, 1, -5, 0x4000003, 11}) {
    ShpBytesForFileTest bad;
    bad.header(1, 0).bigEndian(1).bigEndian(length).little(1).real(7).real(8);
    const QString badPath = writeFileForShpTest(dir, QStringLiteral("bad%1.shp").arg(length), bad.bytes);
    TGIS_FileSHP badShp(badPath, gisStreamRead);
    badShp.CursorOpen(0);
    // The header itself reads without error; the length is judged when the body is requested. The
    // buffer size staying 0 shows that the check comes before any allocation, so a bogus length
    // costs no memory.
    badShp.ReadRecord(0);
    expectBadFormatNaming(badPath, [&] { badShp.ReadOffset(0); });
    EXPECT_EQ(badShp.CursorBufferSize(0), 0) << length;
  }

  // A record header cut off by the end of the file.
  ShpBytesForFileTest cut;
  // Number and length are present but the type code is missing, so 8 of the 12 bytes that
  // ReadRecord needs are there.
  cut.header(1, 0).bigEndian(1).bigEndian(10);
  const QString cutPath = writeFileForShpTest(dir, "cut.shp", cut.bytes);
  TGIS_FileSHP cutShp(cutPath, gisStreamRead);
  cutShp.CursorOpen(0);
  expectBadFormatNaming(cutPath, [&] { cutShp.ReadRecord(0); });
}

TEST(ShapefileRecords, TheBodyBufferGrowsInWholeStepsAndIsReused)
{
  QTemporaryDir dir;
  ShpBytesForFileTest file;
  file.header(3, 0);
  // The length is (100000 + 4) / 2 = 50002 words, the 4 being the type code.
  file.bigEndian(1).bigEndian((100000 + 4) / 2).little(3).zeros(100000);
  file.bigEndian(2).bigEndian((10 + 4) / 2).little(3).zeros(10);
  const QString path = writeFileForShpTest(dir, "big.shp", file.bytes);
  TGIS_FileSHP shp(path, gisStreamRead);
  shp.CursorOpen(2);
  shp.ReadRecord(2);
  const auto large = shp.ReadOffset(2);
  EXPECT_EQ(large.size(), 100000u);
  // The 100000 bytes are rounded up to 131072, which is 2 times 65536.
  EXPECT_EQ(shp.CursorBufferSize(2), 131072);
  shp.ReadRecord(2);
  const auto small = shp.ReadOffset(2);
  EXPECT_EQ(small.size(), 10u);
  // Both spans start at the same address, so the earlier body is overwritten by the later read. A
  // body must be used or copied before the next one is read on that cursor.
  EXPECT_EQ(small.data(), large.data());
  EXPECT_EQ(shp.CursorBufferSize(2), 131072);
  // Other cursors keep buffers of their own.
  EXPECT_EQ(shp.CursorBufferSize(0), 0);
  shp.CursorClose(2);
  EXPECT_EQ(shp.CursorBufferSize(2), 0);
}

TEST(ShapefileIndex, EntriesAreReadByRecordNumber)
{
  QTemporaryDir dir;
  ShpBytesForFileTest file;
  file.header(1, 124);
  // Three pairs of word offset and word length. The offsets 50, 64 and 72 come back as bytes 100,
  // 128 and 144, while the lengths stay in words.
  file.bigEndian(50).bigEndian(10).bigEndian(64).bigEndian(2).bigEndian(72).bigEndian(10);
  const QString path = writeFileForShpTest(dir, "three.shx", file.bytes);
  ASSERT_EQ(file.bytes.size(), 124);
  TGIS_FileSHX shx(path, gisStreamRead);
  std::vector<std::int32_t> readAt;
  // The hook records where each stream read starts, which shows that an entry is fetched directly
  // and not by scanning the ones before it.
  shx.SetOnRead([&](TGIS_Stream *, std::int32_t pos, void *, std::int32_t) { readAt.push_back(pos); });
  shx.CursorOpen(0);
  EXPECT_EQ(shx.RecordsCount(), 3);
  // Drops the reads made while opening the cursor, so the first position left belongs to the
  // entry: 100 + (2 - 1) * 8 = 108.
  readAt.clear();
  const TGIS_RecordSHX &second = shx.ReadRecord(2, 0);
  EXPECT_EQ(second.Offset, 128);
  EXPECT_EQ(second.ContentLength, 2);
  ASSERT_FALSE(readAt.empty());
  EXPECT_EQ(readAt.front(), 108);
  // Going to the last entry and then back to the first shows that the order of access does not
  // matter.
  EXPECT_EQ(shx.ReadRecord(3, 0).Offset, 144);
  EXPECT_EQ(shx.ReadRecord(1, 0).Offset, 100);
  // Record numbers run from 1 to 3 here; the numbers just outside at both ends throw.
  EXPECT_THROW(shx.ReadRecord(4, 0), EGIS_Exception);
  EXPECT_THROW(shx.ReadRecord(0, 0), EGIS_Exception);
}

TEST(ShapefileIndex, AnEntryPointingBeyondTheMainFileIsRefused)
{
  QTemporaryDir dir;
  ShpBytesForFileTest file;
  // The file is 100 + 8 + 20 = 128 bytes long, so the entry {100, 10} ends exactly at its end and
  // is accepted.
  file.header(1, 0).bigEndian(1).bigEndian(10).little(1).real(1).real(2);
  const QString path = writeFileForShpTest(dir, "one.shp", file.bytes);
  TGIS_FileSHP shp(path, gisStreamRead);
  shp.CursorOpen(0);
  shp.PositionAt(TGIS_RecordSHX{100, 10});
  EXPECT_EQ(shp.ReadRecord(0).ContentLength, 10);
  // An entry holds a byte offset and a word length. The first two would end at byte 130, the third
  // points into the file header, the fourth starts past the end, and the last has a negative
  // length.
  for (const TGIS_RecordSHX &entry : {TGIS_RecordSHX{100, 11}, TGIS_RecordSHX{102, 10}, TGIS_RecordSHX{40, 2},
                                      TGIS_RecordSHX{1000, 2}, TGIS_RecordSHX{100, -1}})
    expectBadFormatNaming(path, [&] { shp.PositionAt(entry); });
}

TEST(ShapefileWriting, PointRecordLengthsFollowTheDimension)
{
  struct Case
  {
    TGIS_DimensionType dim;
    std::int32_t words;
  };
  // With the 4-byte type code, XY takes 4 + 16 = 20 bytes or 10 words and XYM 28 bytes or 14
  // words. XYZ takes 36 bytes or 18 words like XYZM, because its record also stores a measure.
  for (const Case c : {Case{gisDimensionXY, 10}, Case{gisDimensionXYZ, 18}, Case{gisDimensionXYM, 14},
                       Case{gisDimensionXYZM, 18}, Case{gisDimensionUnset, 10}}) {
    TestPoint point(c.dim);
    point.SetPoint(TGIS_Point3D{1, 2, 3, 4});
    EXPECT_EQ(TGIS_FileSHP::ContentLengthOf(point), c.words) << int(c.dim);
  }
}

// The body written for a shape is its byte array: the shape reads a record body in place.
TEST(ShapefileWriting, RecordBodiesAreTheShapesByteArrays)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("kinds.shp");
  std::vector<std::unique_ptr<TGIS_Shape>> shapes;
  for (const TGIS_DimensionType dim : {gisDimensionXY, gisDimensionXYZ, gisDimensionXYM, gisDimensionXYZM}) {
    shapes.push_back(shapeForShpTest<TestPoint>(dim, twoPartsForShpTest));
    // A multipoint is given a single part, unlike the line, polygon and multipatch.
    shapes.push_back(shapeForShpTest<TestMultiPoint>(dim, {twoPartsForShpTest[0]}));
    shapes.push_back(shapeForShpTest<TestArc>(dim, twoPartsForShpTest));
    shapes.push_back(shapeForShpTest<TestPolygon>(dim, twoPartsForShpTest));
    auto patch = shapeForShpTest<TestMultiPatch>(dim, twoPartsForShpTest);
    // Part types are set by part index, so they follow the adding of the parts.
    patch->SetPartType(0, gisPartTypeTriangleFan);
    patch->SetPartType(1, gisPartTypeInnerRing);
    shapes.push_back(std::move(patch));
  }
  std::vector<std::int64_t> offsets;
  {
    TGIS_FileSHP shp(path, gisStreamCreate);
    // The first header occupies bytes 0 to 99 so that records start at 100. The second, after the
    // loop, stores the final length, which is not known before the records are written.
    shp.WriteHeader();
    std::int32_t number = 0;
    for (const auto &shape : shapes) {
      offsets.push_back(shp.Position());
      TGIS_RecordSHP rec;
      rec.RecordNumber = ++number;
      rec.ContentLength = TGIS_FileSHP::ContentLengthOf(*shape);
      rec.ShapeType = shape->ShapeType();
      rec.Dimension = shape->Dimension();
      shp.WriteRecord(rec);
      shp.WriteGeometry(*shape);
      // The header takes 8 bytes and the content length counts words after it, type code included.
      // This ties ContentLengthOf to what WriteGeometry really emits; if they disagreed, later
      // records would be misplaced for a reader.
      EXPECT_EQ(shp.Position() - offsets.back(), 8 + 2 * std::int64_t(rec.ContentLength)) << number;
    }
    shp.WriteHeader();
  }
  TGIS_FileSHP shp(path, gisStreamRead);
  shp.CursorOpen(0);
  EXPECT_EQ(shp.FileLength, readFileForShpTest(path).size());
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    const TGIS_Shape &shape = *shapes[i];
    // The offsets noted while writing stand in for an index file.
    shp.PositionAt(TGIS_RecordSHX{offsets[i], TGIS_FileSHP::ContentLengthOf(shape)});
    const TGIS_RecordSHP &rec = shp.ReadRecord(0);
    EXPECT_EQ(rec.RecordNumber, std::int32_t(i + 1));
    EXPECT_EQ(rec.ShapeType, shape.ShapeType()) << i;
    const auto body = shp.ReadOffset(0);
    QByteArray expected;
    shape.ExportToVAR(expected);
    // A multipatch record always has both sections; its byte array only those of its dimension.
    if (shape.ShapeType() == gisShapeTypeMultiPatch && shape.Dimension() != gisDimensionXYZM)
      continue;
    // An XYZ shape's M section (zeros in its byte array) is "no data" in the record, so that
    // readers find no measures: the range and one value per point.
    if (shape.Dimension() == gisDimensionXYZ && shape.ShapeType() != gisShapeTypeMultiPatch) {
      // A point has one measure and no range; other kinds have a minimum, a maximum and one value
      // per point. A line with five points gives 7 values, or 56 bytes.
      const qsizetype values = shape.ShapeType() == gisShapeTypePoint ? 1 : 2 + shape.GetNumPoints();
      QByteArray noData;
      for (qsizetype value = 0; value < values; ++value)
        noData += QByteArray(reinterpret_cast<const char *>(&TGIS_FileSHP::NoDataMeasure), 8);
      // The measures are the last section of the body, so the replacement counts back from the
      // end.
      expected.replace(expected.size() - noData.size(), noData.size(), noData);
    }
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(body.data()), qsizetype(body.size())), expected)
        << "kind " << int(shape.ShapeType()) << " dimension " << int(shape.Dimension());
  }
}

TEST(ShapefileWriting, AMultipatchAlwaysCarriesBothSections)
{
  const auto patch = shapeForShpTest<TestMultiPatch>(gisDimensionXY, twoPartsForShpTest);
  QTemporaryDir dir;
  const QString path = dir.filePath("patch.shp");
  {
    TGIS_FileSHP shp(path, gisStreamCreate);
    // Neither a file header nor a record header is written, so the file holds the bare body from
    // byte 0, without the type code.
    shp.WriteGeometry(*patch);
  }
  const QByteArray bytes = readFileForShpTest(path);
  // The box and the two counts take 40 bytes, two part offsets 8, two part types 8 and five XY
  // points 80, so the sections start at 136. Each has a 16-byte range and five doubles, 56 bytes,
  // for a total of 248.
  const qsizetype points = 40 + 8 + 8 + 5 * 16;
  ASSERT_EQ(bytes.size(), points + 2 * (16 + 5 * 8));
  EXPECT_EQ(2 * TGIS_FileSHP::ContentLengthOf(*patch), 4 + bytes.size());
  // Z and M are zero for an XY multipatch, ranges included; the measures are not marked as "no
  // data" here.
  EXPECT_EQ(bytes.mid(points), QByteArray(2 * (16 + 5 * 8), '\0'));
}

TEST(ShapefileWriting, ShapesWithoutARecordLayoutAreRefused)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("refused.shp");
  TGIS_FileSHP shp(path, gisStreamCreate);
  TestComplex complex;
  TestArc empty(gisDimensionXY);
  TestPoint emptyPoint(gisDimensionXY);
  // The list type is spelled out because the pointers have different classes and no common type
  // could be deduced.
  for (const TGIS_Shape *shape : std::initializer_list<const TGIS_Shape *>{&complex, &empty, &emptyPoint}) {
    try {
      shp.WriteGeometry(*shape);
      ADD_FAILURE() << "kind " << int(shape->ShapeType());
    } catch (const EGIS_Exception &e) {
      EXPECT_TRUE(e.Message().startsWith(QLatin1String("0010 "))) << e.Message().toStdString();
    }
    EXPECT_THROW(TGIS_FileSHP::ContentLengthOf(*shape), EGIS_Exception);
  }
  // Refusal happens before the first byte goes out, so a rejected shape leaves no partial record
  // behind.
  EXPECT_EQ(shp.Size(), 0);
}

TEST(ShapefileWriting, IndexEntriesHoldWordOffsetsAndLengths)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("index.shx");
  {
    TGIS_FileSHX shx(path, gisStreamCreate);
    shx.WriteHeader();
    TGIS_RecordSHP rec;
    rec.ContentLength = 10;
    shx.WriteRecord(100, rec);
    rec.ContentLength = 0x12345;
    // Half of 0x1FFFFFFF0 is 0xFFFFFFF8, which fits 32 bits only when taken as unsigned. Read as
    // signed it would be -8, so the final check on the offset guards files between 4 and 8 GiB.
    shx.WriteRecord(0x1FFFFFFF0LL, rec);
    shx.WriteHeader();
  }
  const QByteArray bytes = readFileForShpTest(path);
  ASSERT_EQ(bytes.size(), 116);
  // 116 bytes are 58 words, 0x3a: the header and two 8-byte entries.
  EXPECT_EQ(bytes.mid(24, 4), QByteArray::fromHex("0000003a"));
  EXPECT_EQ(bytes.mid(100), QByteArray::fromHex("000000320000000a" "fffffff800012345"));
  TGIS_FileSHX shx(path, gisStreamRead);
  shx.CursorOpen(0);
  EXPECT_EQ(shx.RecordsCount(), 2);
  EXPECT_EQ(shx.ReadRecord(2, 0).Offset, 0x1FFFFFFF0LL);
}
