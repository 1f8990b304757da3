/*
 * Two fill functions build small layers in memory, and the parameterised test sends each through
 * the three writers into a temporary folder. Byte equality with the fixtures comes first; it ties
 * the fresh files to the recorded ogrinfo text, which is then checked against the same in-memory
 * shapes. The layer object supplies field definitions and the code page, while geometry and values
 * live in the separate shape list, so that list is the reference at both ends.
 */
#include "gis/storage/GisFileDBF.h"
#include "gis/storage/GisFileSHP.h"
#include "gis/vector/GisLayerVector.h"
#include "platform/rtl/DateTime.h"
#include "tests/support/OgrInfoExpectations.h"
#include "tests/support/ShapeTestKinds.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

// Shapefiles written by the main, index and table writers for a fixed set of shapes and fields
// are compared with committed bytes, and those bytes with what `ogrinfo -al` read from them
// (tests/fixtures/shape/COMMANDS.txt). Set CARTEVA_REWRITE_SHAPE_FIXTURES to write the files into
// the fixture folder instead, then record ogrinfo's output beside them.

namespace {

const QString writtenFixtureDir = QStringLiteral(CARTEVA_TEST_FIXTURES "/shape/written/");

// Holds its attribute values itself, since these shapes are never added to a layer. A name missing
// from the map yields a default Variant instead of an error.
template <typename Kind>
class ValuedShapeForWritingTest : public Kind
{
public:
  explicit ValuedShapeForWritingTest(TGIS_DimensionType dim) : Kind(dim) {}
  std::map<QString, Variant> values;
  Variant GetFieldEx(const QString &field) override
  {
    const auto found = values.find(field);
    return found == values.end() ? Variant() : found->second;
  }
};

// The shapes are owned here, in record order. The list must not be empty, because the writer takes
// the file's shape type from its first entry.
struct WrittenLayerForTest
{
  QString name;
  TGIS_LayerVector layer;
  std::vector<std::unique_ptr<TGIS_Shape>> shapes;
};

// Each inner list becomes one part, so AddPart has to come before its points. Points are given as
// x, y, z, m.
template <typename Kind>
std::unique_ptr<ValuedShapeForWritingTest<Kind>> shapeForWritingTest(TGIS_DimensionType dim,
                                                                     const std::vector<std::vector<TGIS_Point3D>> &parts)
{
  auto shape = std::make_unique<ValuedShapeForWritingTest<Kind>>(dim);
  for (const auto &part : parts) {
    shape->AddPart();
    for (const TGIS_Point3D &ptg : part)
      shape->AddPoint3D(ptg);
  }
  return shape;
}

// Roads: XYZ lines with a field of every type, one row of nulls.
void fillRoadsForWritingTest(WrittenLayerForTest &out)
{
  out.name = QStringLiteral("roads");
  TGIS_LayerVector &layer = out.layer;
  // In code page 1252 the Ü of "Über Ring" is one byte, so that name takes 9 of the 12 bytes of
  // its field.
  layer.SetCodePage(1252);
  layer.AddField(QStringLiteral("Name"), gisFieldTypeString, 12, 0);
  layer.AddField(QStringLiteral("Lanes"), gisFieldTypeNumber, 3, 0);
  layer.AddField(QStringLiteral("Length"), gisFieldTypeNumber, 10, 3);
  layer.AddField(QStringLiteral("Speed"), gisFieldTypeFloat, 20, 5);
  layer.AddField(QStringLiteral("Open"), gisFieldTypeBoolean, 1, 0);
  layer.AddField(QStringLiteral("Built"), gisFieldTypeDate, 8, 0);
  // Runs once all fields exist: the test later matches ogrinfo's names against the export names. A
  // DBF field name holds at most 10 characters.
  layer.PrepareExportFieldNames(10);

  auto main = shapeForWritingTest<TestArc>(gisDimensionXYZ, {{{0, 0, 10, 0}, {100, 50, 12.5, 0}, {200, 0, 11, 0}}});
  // Length has three decimals, so 1234.5678 cannot be held in full by its column.
  main->values = {{"Name", Variant(QStringLiteral("Main"))},
                  {"Lanes", Variant(std::int32_t(2))},
                  {"Length", Variant(1234.5678)},
                  {"Speed", Variant(50.5)},
                  {"Open", Variant(true)},
                  {"Built", Variant::FromDate(EncodeDate(2020, 5, 17))}};
  auto ring = shapeForWritingTest<TestArc>(
      gisDimensionXYZ, {{{-10, -10, 1, 0}, {-20, -5, 2, 0}}, {{300, 300, -3, 0}, {310, 320, -4, 0}, {330, 300, -5, 0}}});
  ring->values = {{"Name", Variant(QStringLiteral("Über Ring"))},
                  {"Lanes", Variant(std::int32_t(4))},
                  {"Length", Variant(0.5)},
                  {"Speed", Variant(-0.001)},
                  {"Open", Variant(false)},
                  {"Built", Variant::FromDate(EncodeDate(1999, 12, 31))}};
  auto unnamed = shapeForWritingTest<TestArc>(gisDimensionXYZ, {{{5, 5, 0, 0}, {6, 7, 0.25, 0}}});
  // The nulls are set explicitly, so a lookup finds a null value and not a missing name.
  unnamed->values = {{"Name", Variant::Null()}, {"Lanes", Variant::Null()}, {"Length", Variant::Null()},
                     {"Speed", Variant::Null()}, {"Open", Variant::Null()}, {"Built", Variant::Null()}};
  out.shapes.push_back(std::move(main));
  out.shapes.push_back(std::move(ring));
  out.shapes.push_back(std::move(unnamed));
}

// Parcels: XY polygons (an outer ring with a hole, and a triangle) without fields.
void fillParcelsForWritingTest(WrittenLayerForTest &out)
{
  out.name = QStringLiteral("parcels");
  // Shapefile rings repeat their first point at the end. The outer ring runs clockwise and the
  // hole counter-clockwise, which is how the format tells them apart.
  out.shapes.push_back(shapeForWritingTest<TestPolygon>(
      gisDimensionXY, {{{0, 0, 0, 0}, {0, 10, 0, 0}, {10, 10, 0, 0}, {10, 0, 0, 0}, {0, 0, 0, 0}},
                       {{2, 2, 0, 0}, {4, 2, 0, 0}, {4, 4, 0, 0}, {2, 4, 0, 0}, {2, 2, 0, 0}}}));
  out.shapes.push_back(shapeForWritingTest<TestPolygon>(
      gisDimensionXY, {{{20, 20, 0, 0}, {20, 21, 0, 0}, {21, 21, 0, 0}, {20, 20, 0, 0}}}));
}

// The three files as a shapefile layer writes them: headers first, then for each shape its index
// entry, record and table row, then the headers again with the lengths, box and count.
void writeShapefileForTest(const QString &base, WrittenLayerForTest &source)
{
  TGIS_FileSHP shp(base + QStringLiteral(".shp"), gisStreamCreate);
  TGIS_FileSHX shx(base + QStringLiteral(".shx"), gisStreamCreate);
  TGIS_FileDBF dbf(base + QStringLiteral(".dbf"), &source.layer, gisStreamCreate);
  const TGIS_Shape &first = *source.shapes.front();
  // One code stands for type and dimension together and goes into both headers, so all shapes of a
  // layer must agree with the first in both.
  shp.ShapeType = shx.ShapeType = TGIS_FileSHPInternal::ShapeTypeToInt(first.ShapeType(), first.Dimension());
  // Starting from a real shape avoids a zero box that would pull the limits towards the origin.
  // For the roads, the first line alone spans X 0 to 200; the second widens it to -20 to 330, and
  // Z ends as -5 to 12.5.
  TGIS_Extent3D box = first.Extent3D();
  for (const auto &shape : source.shapes) {
    const TGIS_Extent3D e = shape->Extent3D();
    box = {std::min(box.XMin, e.XMin), std::min(box.YMin, e.YMin), std::min(box.ZMin, e.ZMin),
           std::min(box.MMin, e.MMin), std::max(box.XMax, e.XMax), std::max(box.YMax, e.YMax),
           std::max(box.ZMax, e.ZMax), std::max(box.MMax, e.MMax)};
  }
  shp.WriteExtent(box);
  shx.WriteExtent(box);
  shp.WriteHeader();
  shx.WriteHeader();
  dbf.WriteHeader();
  dbf.WriteStructure();
  std::int32_t number = 0;
  for (const auto &shape : source.shapes) {
    TGIS_RecordSHP rec;
    // Record numbers in a shapefile start at 1, hence the increment before use.
    rec.RecordNumber = ++number;
    rec.ContentLength = TGIS_FileSHP::ContentLengthOf(*shape);
    rec.ShapeType = shape->ShapeType();
    rec.Dimension = shape->Dimension();
    // The index entry needs the offset where the record begins, so the position is taken before
    // the main file's record is written. For the first shape that is byte 100, right after the
    // header; after WriteRecord it would point past the record's start.
    shx.WriteRecord(shp.Position(), rec);
    shp.WriteRecord(rec);
    shp.WriteGeometry(*shape);
    dbf.AddRecord(*shape);
  }
  shp.WriteHeader();
  shx.WriteHeader();
  dbf.WriteHeader();
}

// A file that cannot be opened is reported as a failure, but the test goes on with empty bytes.
QByteArray fileBytesForWritingTest(const QString &path)
{
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

// The table header's date (bytes 1 to 3) changes with the day of writing.
QByteArray withoutTableDate(QByteArray bytes)
{
  if (bytes.size() >= 4)
    bytes.replace(1, 3, QByteArray(3, '\0'));
  return bytes;
}

// The parameter is a fill function, so every run builds its layer afresh.
class ShapefileWriting : public ::testing::TestWithParam<void (*)(WrittenLayerForTest &)>
{
};

} // namespace

TEST_P(ShapefileWriting, FilesMatchTheCommittedBytesThatGdalRead)
{
  WrittenLayerForTest source;
  GetParam()(source);
  QTemporaryDir dir;
  const bool rewrite = qEnvironmentVariableIsSet("CARTEVA_REWRITE_SHAPE_FIXTURES");
  if (rewrite)
    QDir().mkpath(writtenFixtureDir);
  const QString base = (rewrite ? writtenFixtureDir : dir.path() + QLatin1Char('/')) + source.name;
  // The writers are destroyed when this returns, before any of the files is read back.
  writeShapefileForTest(base, source);
  if (rewrite)
    GTEST_SKIP() << "written into " << writtenFixtureDir.toStdString();

  for (const char *extension : {".shp", ".shx"})
    EXPECT_EQ(fileBytesForWritingTest(base + QLatin1String(extension)),
              fileBytesForWritingTest(writtenFixtureDir + source.name + QLatin1String(extension)))
        << extension;
  EXPECT_EQ(withoutTableDate(fileBytesForWritingTest(base + QStringLiteral(".dbf"))),
            withoutTableDate(fileBytesForWritingTest(writtenFixtureDir + source.name + QStringLiteral(".dbf"))));

  // What GDAL read from those bytes: the count, the box, every geometry and every value.
  const OgrInfoLayer info = ReadOgrInfoLayer(writtenFixtureDir + source.name + QStringLiteral(".ogrinfo.txt"));
  // Fatal checks, since the loop below indexes the features by shape number.
  ASSERT_EQ(info.featureCount, std::int32_t(source.shapes.size()));
  ASSERT_EQ(info.features.size(), source.shapes.size());
  // The box is read back from the new file, so the header's content is compared and not just the
  // value computed in memory. ogrinfo's extent is ordered as minimum X and Y, then maximum X and
  // Y.
  TGIS_FileSHP shp(base + QStringLiteral(".shp"), gisStreamRead);
  shp.CursorOpen(0);
  const TGIS_Extent3D box = shp.ReadExtent();
  EXPECT_DOUBLE_EQ(info.extent[0], box.XMin);
  EXPECT_DOUBLE_EQ(info.extent[1], box.YMin);
  EXPECT_DOUBLE_EQ(info.extent[2], box.XMax);
  EXPECT_DOUBLE_EQ(info.extent[3], box.YMax);
  for (std::size_t i = 0; i < source.shapes.size(); ++i) {
    TGIS_Shape &shape = *source.shapes[i];
    const OgrInfoFeature &feature = info.features[i];
    const auto parts = OgrInfoPartsOfShape(shape);
    EXPECT_EQ(feature.parts, parts) << feature.wkt.toStdString();

    for (const auto &[name, typed] : feature.values) {
      const std::string where = name.toStdString() + " of " + std::to_string(i + 1);
      // ogrinfo knows a field by its export name, the shape by its NewName, so the layer's fields
      // translate between them. A name without a match leaves the expected value a default
      // Variant.
      Variant expected;
      for (const auto &field : source.layer.Fields())
        if (field->ExportName() == name)
          expected = shape.GetFieldEx(field->NewName());
      ExpectOgrInfoValue(typed.second, expected, where);
    }
  }
}

// A further layer needs its own .shp, .shx, .dbf and .ogrinfo.txt in the fixture folder, named
// after the name its fill function sets.
INSTANTIATE_TEST_SUITE_P(FixedLayers, ShapefileWriting,
                         ::testing::Values(&fillRoadsForWritingTest, &fillParcelsForWritingTest));
