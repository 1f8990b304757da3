/*
 * Opens copies of fixture shapefiles through TGIS_LayerSHP and compares what it reads with the
 * text ogrinfo gave for the same files. A test copies a fixture into its own temporary folder, may
 * leave out a side file or patch bytes, then opens the layer and reads it by a cursor scan or by
 * uid lookup. Several tests run twice, with and without the .shx, because records are then found
 * through the index or by walking the main file. The later tests damage the files and check
 * whether that stops the opening, stops the scan or costs one record.
 */
#include "gis/core/GisException.h"
#include "gis/storage/GisFileDBF.h"
#include "gis/storage/GisFileSHP.h"
#include "gis/storage/GisLayerSHP.h"
#include "gis/vector/GisShape.h"
#include "platform/rtl/Stream.h"
#include "tests/support/CapturedMessages.h"
#include "tests/support/OgrInfoFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

const QString shpLayerFixtureDir = QStringLiteral(CARTEVA_TEST_FIXTURES "/shape/files/");

// Copies the files of a fixture shapefile into the folder (leaving out the extensions named) and
// returns the copy's .shp path.
QString copyShapefileForShpLayerTest(const QString &name, const QTemporaryDir &dir, const QStringList &leaveOut = {})
{
  // A side file the fixture does not have is passed over silently, so a fixture may come without a
  // .cpg or .prj.
  for (const QString &extension : {QStringLiteral("shp"), QStringLiteral("shx"), QStringLiteral("dbf"),
                                   QStringLiteral("cpg"), QStringLiteral("prj")}) {
    const QString source = shpLayerFixtureDir + name + QLatin1Char('.') + extension;
    if (QFile::exists(source) && !leaveOut.contains(extension))
      QFile::copy(source, dir.filePath(name + QLatin1Char('.') + extension));
  }
  return dir.filePath(name + QStringLiteral(".shp"));
}

// An opening that fails leaves as an exception and ends the calling test. Declare the
// QTemporaryDir before the layer, so that the layer is destroyed before its folder is removed.
std::unique_ptr<TGIS_LayerSHP> openShpLayerForTest(const QString &path)
{
  auto layer = std::make_unique<TGIS_LayerSHP>();
  layer->SetPath(path);
  layer->Open();
  return layer;
}

// Lists the uids in the order the cursor hands them out. CursorFirst starts the scan over, so a
// cursor can be used here again; it is left at its end.
std::vector<std::int32_t> uidsOfShpLayerScan(TGIS_LayerSHP &layer, std::int32_t cursor)
{
  std::vector<std::int32_t> uids;
  layer.CursorFirst(cursor, false, GisWholeWorldExtent(), QString(), nullptr, QString(), true);
  // The uid is copied out at each step because a stored shape does not outlast the cursor's next
  // read.
  for (; !layer.CursorEof(cursor); layer.CursorNext(cursor))
    uids.push_back(layer.CursorShape(cursor)->Uid());
  return uids;
}

// The shape's coordinates as ogrinfo prints them: X, Y, then Z and M where its dimension has them.
std::vector<std::vector<double>> tuplesOfShapeForShpLayerTest(const TGIS_Shape &shape)
{
  // Parts are joined into one list: a line with parts of 2 and 3 points gives 5 tuples. The
  // comparison therefore covers coordinates and their order, not where a part ends.
  std::vector<std::vector<double>> tuples;
  for (std::int32_t part = 0; part < shape.GetNumParts(); ++part)
    for (std::int32_t pos = 0; pos < shape.GetPartSize(part); ++pos) {
      const TGIS_Point3D point = shape.GetPoint3D(part, pos);
      std::vector<double> tuple{point.X, point.Y};
      if (GisDimensionHasZ(shape.Dimension()))
        tuple.push_back(point.Z);
      if (GisDimensionHasM(shape.Dimension()))
        tuple.push_back(point.M);
      tuples.push_back(tuple);
    }
  return tuples;
}

// Flattens the parts the same way as tuplesOfShapeForShpLayerTest, so that the two results can be
// compared directly.
std::vector<std::vector<double>> tuplesOfOgrFeatureForShpLayerTest(const OgrInfoFeature &feature)
{
  std::vector<std::vector<double>> tuples;
  for (const auto &part : feature.parts)
    tuples.insert(tuples.end(), part.begin(), part.end());
  return tuples;
}

// One row per fixture: which files to open and what the layer must report before and after its
// records are read.
struct ShpKindCaseForTest
{
  // Stem of the fixture's files and of its .ogrinfo.txt, and also the suffix of the test's name.
  const char *name;
  TGIS_ShapeType kind;
  // The dimension of the header's type, and what the first record narrows it to.
  TGIS_DimensionType declared;
  TGIS_DimensionType read;
};

class LayerSHPKinds : public ::testing::TestWithParam<ShpKindCaseForTest>
{
};

// GDAL writes no M values into the Z kinds: their records narrow the layer to XYZ.
const ShpKindCaseForTest shpKindCases[] = {
    {"point_xy", gisShapeTypePoint, gisDimensionXY, gisDimensionXY},
    {"point_z", gisShapeTypePoint, gisDimensionXYZM, gisDimensionXYZ},
    {"point_m", gisShapeTypePoint, gisDimensionXYM, gisDimensionXYM},
    {"point_zm", gisShapeTypePoint, gisDimensionXYZM, gisDimensionXYZM},
    {"multipoint_xy", gisShapeTypeMultiPoint, gisDimensionXY, gisDimensionXY},
    {"multipoint_z", gisShapeTypeMultiPoint, gisDimensionXYZM, gisDimensionXYZ},
    {"multipoint_m", gisShapeTypeMultiPoint, gisDimensionXYM, gisDimensionXYM},
    {"multipoint_zm", gisShapeTypeMultiPoint, gisDimensionXYZM, gisDimensionXYZM},
    {"line_xy", gisShapeTypeArc, gisDimensionXY, gisDimensionXY},
    {"line_z", gisShapeTypeArc, gisDimensionXYZM, gisDimensionXYZ},
    {"line_m", gisShapeTypeArc, gisDimensionXYM, gisDimensionXYM},
    {"line_zm", gisShapeTypeArc, gisDimensionXYZM, gisDimensionXYZM},
    {"polygon_xy", gisShapeTypePolygon, gisDimensionXY, gisDimensionXY},
    {"polygon_z", gisShapeTypePolygon, gisDimensionXYZM, gisDimensionXYZ},
    {"polygon_m", gisShapeTypePolygon, gisDimensionXYM, gisDimensionXYM},
    {"polygon_zm", gisShapeTypePolygon, gisDimensionXYZM, gisDimensionXYZM},
};

// gtest wants each suffix to be unique and made of letters, digits and underscores, so a fixture's
// name must keep to that too.
INSTANTIATE_TEST_SUITE_P(GdalFiles, LayerSHPKinds, ::testing::ValuesIn(shpKindCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Checks what the header alone gives first, then scans, then looks up each shape. The order
// matters: reading records narrows the layer's dimension, so the declared one can be seen only
// before the scan.
TEST_P(LayerSHPKinds, OpensWithTheHeadersKindAndReadsWhatGdalReads)
{
  const ShpKindCaseForTest &c = GetParam();
  const QString name = QString::fromLatin1(c.name);
  for (const bool withIndex : {true, false}) {
    SCOPED_TRACE(withIndex ? "with .shx" : "without .shx");
    QTemporaryDir dir;
    // Without the .shx the layer must still open and give the same shapes, now by walking from
    // record to record.
    const QString path =
        copyShapefileForShpLayerTest(name, dir, withIndex ? QStringList{} : QStringList{QStringLiteral("shx")});
    auto layer = openShpLayerForTest(path);
    EXPECT_EQ(layer->IndexFile() != nullptr, withIndex);
    EXPECT_EQ(layer->SupportedShapes(), GisShapeSetOf(c.kind));
    // For point_z this is still XYZM; after the scan below the same call answers XYZ.
    EXPECT_EQ(layer->SupportedDimensions(), GisDimensionSetOf(c.declared));
    // The 3D ending goes by the declared dimension being other than XY, so the kinds with M alone,
    // such as point_m, carry it too.
    EXPECT_EQ(layer->FileInfo(), c.declared == gisDimensionXY ? QStringLiteral("ArcView Shape Files (SHP)")
                                                              : QStringLiteral("ArcView Shape Files (SHP) 3D"));

    const OgrInfoLayer expected = ReadOgrInfoLayer(shpLayerFixtureDir + name + QStringLiteral(".ogrinfo.txt"));
    // The loop below takes features 0 to 2 by at(), so a wrong count has to end the test here.
    ASSERT_EQ(expected.featureCount, 3);
    // The expected extent is ordered XMin, YMin, XMax, YMax.
    EXPECT_DOUBLE_EQ(layer->Extent().XMin, expected.extent[0]);
    EXPECT_DOUBLE_EQ(layer->Extent().YMin, expected.extent[1]);
    EXPECT_DOUBLE_EQ(layer->Extent().XMax, expected.extent[2]);
    EXPECT_DOUBLE_EQ(layer->Extent().YMax, expected.extent[3]);

    // The null record in the middle is a record without geometry, as GDAL lists it.
    EXPECT_EQ(uidsOfShpLayerScan(*layer, 0), (std::vector<std::int32_t>{1, 2, 3}));
    // The first record has been read by now, so the layer reports the narrowed dimension, also as
    // the default for new shapes.
    EXPECT_EQ(layer->SupportedDimensions(), GisDimensionSetOf(c.read));
    EXPECT_EQ(layer->DefaultDimension(), c.read);

    for (std::int32_t uid = 1; uid <= 3; ++uid) {
      SCOPED_TRACE(uid);
      // Uids count from 1 and the parsed features from 0: uid 3 is feature 2.
      const OgrInfoFeature &feature = expected.features.at(std::size_t(uid - 1));
      TGIS_Shape *shape = layer->GetShape(uid);
      ASSERT_NE(shape, nullptr);
      // Checked before the empty shapes are skipped: a null record still has its row in the table,
      // and its fields must be readable.
      EXPECT_EQ(shape->GetField(QStringLiteral("id")).AsString(), feature.values.at(QStringLiteral("id")).second);
      // An empty WKT marks the feature without geometry; kind, dimension and coordinates are not
      // compared for it.
      if (feature.wkt.isEmpty()) {
        EXPECT_TRUE(shape->IsEmpty());
        continue;
      }
      EXPECT_EQ(shape->ShapeType(), c.kind);
      EXPECT_EQ(shape->Dimension(), c.read);
      EXPECT_TRUE(shape->IsMapped());
      // The doubles are compared exactly, with no tolerance, so the fixture's text must hold
      // enough digits to give back the same values.
      EXPECT_EQ(tuplesOfShapeForShpLayerTest(*shape), tuplesOfOgrFeatureForShpLayerTest(feature));
      EXPECT_EQ(shape->GetField(QStringLiteral("id")).AsString(), feature.values.at(QStringLiteral("id")).second);
    }
    // The null record counts as well: the last uid is 3, and a new shape would get the next one.
    EXPECT_EQ(layer->GetLastUid(), 3);
    EXPECT_EQ(layer->GetNewUid(), 4);
  }
}

// The layer is not opened, so the names follow from the path alone. There are two rules: .dbf,
// .shx, .prj and .cpg replace the extension, while .fld and .rtree are added after the whole file
// name.
TEST(LayerSHP, SideFilesAreNamedAfterTheMainFile)
{
  TGIS_LayerSHP layer;
  layer.SetPath(QStringLiteral("/data/maps/roads.shp"));
  EXPECT_EQ(layer.PathSHP(), QStringLiteral("/data/maps/roads.shp"));
  EXPECT_EQ(layer.PathDBF(), QStringLiteral("/data/maps/roads.dbf"));
  EXPECT_EQ(layer.PathSHX(), QStringLiteral("/data/maps/roads.shx"));
  EXPECT_EQ(layer.PathPRJ(), QStringLiteral("/data/maps/roads.prj"));
  EXPECT_EQ(layer.PathCPG(), QStringLiteral("/data/maps/roads.cpg"));
  EXPECT_EQ(layer.PathFLD(), QStringLiteral("/data/maps/roads.shp.fld"));
  EXPECT_EQ(layer.PathRTree(), QStringLiteral("/data/maps/roads.shp.rtree"));
  EXPECT_TRUE(layer.IsPersistent());
  EXPECT_TRUE(layer.IsExportable());
  // 65001 is UTF-8, the code page a layer has until an opening or SetCodePage changes it.
  EXPECT_EQ(layer.CodePage(), 65001);
  EXPECT_FALSE(layer.IsOpened());
}

// line_xy holds uids 1 to 3. A uid outside that range answers null and raises nothing, whether the
// records are found by index or by walking.
TEST(LayerSHP, GetShapeAnswersNothingOutsideTheRecords)
{
  for (const bool withIndex : {true, false}) {
    SCOPED_TRACE(withIndex ? "with .shx" : "without .shx");
    QTemporaryDir dir;
    auto layer = openShpLayerForTest(copyShapefileForShpLayerTest(
        QStringLiteral("line_xy"), dir, withIndex ? QStringList{} : QStringList{QStringLiteral("shx")}));
    EXPECT_EQ(layer->GetShape(0), nullptr);
    EXPECT_EQ(layer->GetShape(-1), nullptr);
    EXPECT_EQ(layer->GetShape(4), nullptr);
    // The null record: a shape without geometry.
    ASSERT_NE(layer->GetShape(2), nullptr);
    EXPECT_TRUE(layer->GetShape(2)->IsEmpty());
    // Moves the place forward to the last record, so that the lookup of uid 1 that follows has to
    // go back.
    ASSERT_NE(layer->GetShape(3), nullptr);
    // Backwards from the cursor's place: read again from the start without the index.
    ASSERT_NE(layer->GetShape(1), nullptr);
    EXPECT_EQ(layer->GetShape(1)->Uid(), 1);
    // Jumps from record 1 over the null record to record 3, whose two parts tell it from the
    // others.
    EXPECT_EQ(layer->GetShape(3)->GetNumParts(), 2);
  }
}

// Keeps one cursor on its first shape while a second cursor and cursor 0 read elsewhere in the
// same file, then continues with the first. A buffer or file position shared between cursors would
// show as changed coordinates or a skipped record.
TEST(LayerSHP, TwoCursorsKeepTheirOwnShapesAndPlaces)
{
  for (const bool withIndex : {true, false}) {
    SCOPED_TRACE(withIndex ? "with .shx" : "without .shx");
    QTemporaryDir dir;
    auto layer = openShpLayerForTest(copyShapefileForShpLayerTest(
        QStringLiteral("line_xy"), dir, withIndex ? QStringList{} : QStringList{QStringLiteral("shx")}));
    const std::int32_t first = layer->CursorOpen();
    const std::int32_t second = layer->CursorOpen();
    ASSERT_NE(first, second);

    layer->CursorFirst(first, false, GisWholeWorldExtent(), QString(), nullptr, QString(), true);
    TGIS_Shape *held = layer->CursorShape(first);
    ASSERT_NE(held, nullptr);
    // A copy of the coordinates is taken because an unchanged pointer alone would not show that
    // the shape behind it had been overwritten.
    const auto heldTuples = tuplesOfShapeForShpLayerTest(*held);

    // The second cursor reads the whole file, cursor 0 looks up shapes and counts uids in between.
    EXPECT_EQ(uidsOfShpLayerScan(*layer, second), (std::vector<std::int32_t>{1, 2, 3}));
    // The second argument is the cursor whose place and shape the lookup uses.
    ASSERT_NE(layer->GetShape(3, 0), nullptr);
    EXPECT_EQ(layer->GetLastUid(), 3);

    EXPECT_EQ(layer->CursorShape(first), held);
    EXPECT_EQ(held->Uid(), 1);
    EXPECT_EQ(tuplesOfShapeForShpLayerTest(*held), heldTuples);
    // The first cursor goes on to record 2, although the second has already run to the end of the
    // file.
    layer->CursorNext(first);
    ASSERT_FALSE(layer->CursorEof(first));
    EXPECT_EQ(layer->CursorShape(first)->Uid(), 2);
    EXPECT_TRUE(layer->CursorShape(first)->IsEmpty());
    layer->CursorNext(first);
    ASSERT_FALSE(layer->CursorEof(first));
    EXPECT_EQ(layer->CursorShape(first)->Uid(), 3);
    EXPECT_EQ(layer->CursorShape(first)->GetNumParts(), 2);
    layer->CursorNext(first);
    EXPECT_TRUE(layer->CursorEof(first));
    layer->CursorClose(second);
    layer->CursorClose(first);
  }
}

// An edited shape replaces the stored record at its own place in the scan, and a new shape follows
// after the last record.
TEST(LayerSHP, EditedAndNewShapesTakePartInTheScan)
{
  QTemporaryDir dir;
  auto layer = openShpLayerForTest(copyShapefileForShpLayerTest(QStringLiteral("line_xy"), dir));
  // MakeEditable gives a shape held by the layer and no longer mapped to the file, so this pointer
  // stays good while the scan reads on.
  TGIS_Shape *edited = layer->GetShape(3)->MakeEditable();
  ASSERT_NE(edited, nullptr);
  EXPECT_FALSE(edited->IsMapped());
  edited->AddPoint(TGIS_Point{50, 50});
  TGIS_Shape *added = layer->CreateShape(gisShapeTypeArc);
  ASSERT_NE(added, nullptr);
  // The file ends at uid 3, so the first new shape gets 4.
  EXPECT_EQ(added->Uid(), 4);
  added->AddPoint(TGIS_Point{1, 1});
  added->AddPoint(TGIS_Point{2, 2});

  // Pointers and uids as the scan hands them out: a stored shape lives until the next read.
  std::vector<std::pair<TGIS_Shape *, std::int32_t>> seen;
  layer->CursorFirst(0, false, GisWholeWorldExtent(), QString(), nullptr, QString(), true);
  for (; !layer->CursorEof(0); layer->CursorNext(0))
    seen.emplace_back(layer->CursorShape(0), layer->CursorShape(0)->Uid());
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].second, 1);
  EXPECT_TRUE(seen[0].first->IsMapped());
  EXPECT_EQ(seen[1].second, 2);  // the null record
  // Comparing pointers shows that the scan hands out the edited object itself and not a fresh
  // reading of record 3.
  EXPECT_EQ(seen[2], std::make_pair(edited, 3));
  EXPECT_EQ(seen[3], std::make_pair(added, 4));
  EXPECT_EQ(layer->GetShape(3), edited);
  EXPECT_EQ(layer->GetLastUid(), 4);
}

// Each case writes its own .cpg beside the same table and compares the layer's code page with the
// one expected, or with the one the table gives when the name is unknown.
TEST(LayerSHP, CpgFileNamesTheCodePageWhenItKnowsTheName)
{
  struct CpgCase
  {
    QByteArray text;
    std::int32_t codePage;  // 0: the table's own
  };
  QTemporaryDir reference;
  // Opened without any .cpg, so this is the code page that cases marked 0 must fall back to.
  const std::int32_t fromTable =
      openShpLayerForTest(copyShapefileForShpLayerTest(QStringLiteral("polish"), reference, {QStringLiteral("cpg")}))
          ->CodePage();
  // White space around the name is ignored, the CP prefix may be there or not, and 885911 maps to
  // 874. CP1259 and an empty file name no known code page, so the table decides.
  for (const CpgCase &c : {CpgCase{"utf-8\r\n", 65001}, CpgCase{" 1250 ", 1250}, CpgCase{"885911", 874},
                           CpgCase{"CP1250", 1250}, CpgCase{"CP1259", 0}, CpgCase{"", 0}}) {
    SCOPED_TRACE(c.text.toStdString());
    QTemporaryDir dir;
    const QString path = copyShapefileForShpLayerTest(QStringLiteral("polish"), dir, {QStringLiteral("cpg")});
    QFile cpg(dir.filePath(QStringLiteral("polish.cpg")));
    ASSERT_TRUE(cpg.open(QIODevice::WriteOnly));
    cpg.write(c.text);
    // Closing writes the buffered text out before the layer opens the file.
    cpg.close();
    EXPECT_EQ(openShpLayerForTest(path)->CodePage(), c.codePage ? c.codePage : fromTable);
  }

  // With its code page named, the table's Polish letters read as GDAL reads them.
  QTemporaryDir dir;
  const QString path = copyShapefileForShpLayerTest(QStringLiteral("polish"), dir, {QStringLiteral("cpg")});
  QFile cpg(dir.filePath(QStringLiteral("polish.cpg")));
  ASSERT_TRUE(cpg.open(QIODevice::WriteOnly));
  cpg.write("1250");
  cpg.close();
  auto layer = openShpLayerForTest(path);
  const OgrInfoLayer expected = ReadOgrInfoLayer(shpLayerFixtureDir + QStringLiteral("polish.ogrinfo.txt"));
  // Without features the loop below would compare nothing and still pass.
  ASSERT_FALSE(expected.features.empty());
  for (std::size_t index = 0; index < expected.features.size(); ++index)
    for (const auto &[field, value] : expected.features[index].values)
      if (value.first == QStringLiteral("String")) {
        // A value is a pair of the type name and the text as ogrinfo printed them; the comparison
        // keeps to the String fields, whose letters depend on the code page.
        EXPECT_EQ(layer->GetShape(std::int32_t(index) + 1)->GetField(field).AsString(), value.second) << field.toStdString();
      }
}

// The .shp and .shx are in place, so the failure comes from the table alone. After it the layer
// holds no main file, and GetShape answers null as on a layer not opened.
TEST(LayerSHP, AMissingTableFailsTheOpeningAndTheLayerStaysClosed)
{
  QTemporaryDir dir;
  const QString path = copyShapefileForShpLayerTest(QStringLiteral("line_xy"), dir, {QStringLiteral("dbf")});
  TGIS_LayerSHP layer;
  layer.SetPath(path);
  EXPECT_THROW(layer.Open(), EFOpenError);
  EXPECT_FALSE(layer.IsOpened());
  EXPECT_EQ(layer.ShapeFile(), nullptr);
  EXPECT_EQ(layer.GetShape(1), nullptr);
}

// Record 1 of line_xy starts at byte 100; its content length (in words) at 104.
void patchContentLengthForShpLayerTest(const QString &path, std::int32_t words)
{
  // ReadWrite keeps the rest of the file; WriteOnly alone would cut it to nothing.
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  file.seek(104);
  // The length is stored with its high byte first: 1 becomes 00 00 00 01 and -5 becomes FF FF FF
  // FB.
  const char bytes[4] = {char(words >> 24), char(words >> 16), char(words >> 8), char(words)};
  file.write(bytes, 4);
}

// With an index file a record of a bad length costs only itself: it has no geometry, the others
// are read, and the damage is told with the record's number. Without one, where the next record
// starts is unknown: the walk raises the wrong-format error with the path.
TEST(LayerSHP, BadRecordLengthsCostTheRecordOrRaiseTheWrongFormatErrorWithThePath)
{
  // A word is two bytes, so 0 and 1 leave no room for the four-byte type code; 0x7FFFFFF would be
  // 268,435,454 bytes, and -5 would lead the walk backwards.
  for (const std::int32_t words : {0, 1, 0x7FFFFFF, -5}) {
    for (const bool withIndex : {true, false}) {
      SCOPED_TRACE(testing::Message() << words << (withIndex ? " with .shx" : " without .shx"));
      QTemporaryDir dir;
      const QString path = copyShapefileForShpLayerTest(QStringLiteral("line_xy"), dir,
                                                        withIndex ? QStringList{} : QStringList{QStringLiteral("shx")});
      patchContentLengthForShpLayerTest(path, words);
      // Opening succeeds in both runs; the bad length matters only once records are read.
      auto layer = openShpLayerForTest(path);
      if (withIndex) {
        EXPECT_EQ(uidsOfShpLayerScan(*layer, 0), (std::vector<std::int32_t>{1, 2, 3}));
        EXPECT_TRUE(layer->GetShape(1)->IsEmpty());
        EXPECT_EQ(layer->GetShape(3)->GetNumParts(), 2);
        EXPECT_TRUE(layer->DamageNote().contains(QStringLiteral("record 1 of \"line_xy.shp\"")))
            << layer->DamageNote().toStdString();
        continue;
      }
      try {
        uidsOfShpLayerScan(*layer, 0);
        // ADD_FAILURE lets the test continue to the GetLastUid check, where FAIL would return at
        // once.
        ADD_FAILURE() << "no error";
      } catch (const EGIS_Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("0034 "))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(path)) << e.Message().toStdString();
      }
      // Without the index the last uid is found by walking as well, so it raises the error instead
      // of answering with too low a number.
      EXPECT_THROW(layer->GetLastUid(), EGIS_Exception);
    }
  }
}

// Record 1 of line_xy: its part count at byte 144, its point count at 148.
void patchRecordWordForShpLayerTest(const QString &path, qint64 offset, std::int32_t value)
{
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  file.seek(offset);
  // Counts inside the record are stored low byte first, the other way round from its length: -3
  // becomes FD FF FF FF.
  const char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
  file.write(bytes, 4);
}

// A record whose counts do not match its content has no geometry; the damage is told once, with
// the file and the record's number, and the other records are read.
TEST(LayerSHP, BadCountsInARecordCostOnlyThatRecordAndAreToldOnce)
{
  // The record starts at 100; 8 bytes of header, 4 of type code and 32 of box lead to the part
  // count at 144. Offset 152 is the first entry of the part table. 0x40000000 entries of four
  // bytes make 2^32 bytes, a size that would wrap to 0 in 32 bits.
  for (const auto &[offset, value] : {std::pair<qint64, std::int32_t>{144, -1}, {144, 0x40000000}, {148, -3},
                                      {148, 1000000}, {152, 5}}) {
    SCOPED_TRACE(testing::Message() << offset << " = " << value);
    QTemporaryDir dir;
    const QString path = copyShapefileForShpLayerTest(QStringLiteral("line_xy"), dir);
    patchRecordWordForShpLayerTest(path, offset, value);
    auto layer = openShpLayerForTest(path);
    // Capturing starts after the opening, so the single message expected below has to come from
    // the reads.
    CapturedMessages log("carteva.gis");
    ASSERT_NE(layer->GetShape(1), nullptr);
    EXPECT_TRUE(layer->GetShape(1)->IsEmpty());
    // The fields come from the table, which the patch leaves alone.
    EXPECT_EQ(layer->GetShape(1)->GetField(QStringLiteral("id")).AsString(), QStringLiteral("1"));
    EXPECT_EQ(uidsOfShpLayerScan(*layer, 0), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(layer->GetShape(3)->GetNumParts(), 2);
    EXPECT_EQ(layer->DamageNote(), QStringLiteral("record 1 of \"line_xy.shp\" is damaged and has no geometry"));
    // Record 1 has been read several times by now, by lookup and by scan, and still gave one
    // message.
    ASSERT_EQ(log.Messages().size(), 1);
    EXPECT_TRUE(log.Messages().front().contains(QStringLiteral("record 1 of \"line_xy.shp\"")));
  }
}

TEST(LayerSHP, AMainFileShorterThanItsHeaderFailsTheOpening)
{
  QTemporaryDir dir;
  const QString path = copyShapefileForShpLayerTest(QStringLiteral("line_xy"), dir);
  QFile file(path);
  // 60 of the header's 100 bytes remain: the type code at byte 32 is still there, but the box is
  // cut.
  ASSERT_TRUE(file.resize(60));
  TGIS_LayerSHP layer;
  layer.SetPath(path);
  EXPECT_THROW(layer.Open(), EGIS_Exception);
  EXPECT_FALSE(layer.IsOpened());
  EXPECT_EQ(layer.ShapeFile(), nullptr);
}

// A main file cut inside its last record is damaged, not unreadable: the whole records are read and
// the layer notes what is missing (the reader is told; see the project window).
TEST(LayerSHP, ATruncatedMainFileReadsItsWholeRecordsAndNotesTheRest)
{
  QTemporaryDir dir;
  // Left without its index, the file has its records found by walking, which is how the layer
  // learns where they stop.
  const QString path = copyShapefileForShpLayerTest(QStringLiteral("polygon_xy"), dir, {QStringLiteral("shx")});
  auto sound = openShpLayerForTest(path);
  const auto all = uidsOfShpLayerScan(*sound, 0);
  // Closes the first layer before the file under it is shortened.
  sound.reset();
  QFile file(path);
  // A polygon's point takes 16 bytes, so 20 bytes reach into the last record and leave the ones
  // before it whole.
  ASSERT_TRUE(file.resize(file.size() - 20));
  auto layer = openShpLayerForTest(path);
  // The note is there straight after the opening, before any record is read.
  EXPECT_TRUE(layer->DamageNote().contains(QStringLiteral("ends after"))) << layer->DamageNote().toStdString();
  const auto read = uidsOfShpLayerScan(*layer, 0);
  // Written as a sum because the sizes are unsigned, and subtracting 1 from an empty list's size
  // would wrap.
  EXPECT_EQ(read.size() + 1, all.size());
}

} // namespace
