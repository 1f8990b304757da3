#include "gis/core/GisVariant.h"
#include "gis/storage/GisLayerSHP.h"
#include "gis/vector/GisLayerUidListing.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "tests/support/CapturedMessages.h"
#include "tests/support/HandMadeShapefile.h"
#include "tests/support/OgrInfoNow.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

// Shapefiles as other tools write them (a set named in capitals, a header box that leaves records
// out, a file of null records, an index that points away from its records, texts of single-byte
// code pages that fill their fields): every record is read as GDAL reads it, and an export keeps
// every record and every character, as GDAL reads the export back.

// A namespace of its own: the storage tests build in unity batches, where other files' helpers
// share these names.
namespace shapefiles_of_other_tools {
namespace {

// A point record is 28 bytes: its 8-byte header and 20 bytes of content.
constexpr int PointRecordSize = 28;

std::unique_ptr<TGIS_LayerSHP> OpenShapefile(const QString &APath)
{
  auto layer = std::make_unique<TGIS_LayerSHP>();
  layer->SetPath(APath);
  layer->Open();
  return layer;
}

// The uid, X, Y and values of every shape a search of the whole layer finds (X and Y NaN for a
// record without geometry).
struct ReadRecord
{
  std::int32_t Uid;
  double X;
  double Y;
  QString Id;
  QString Name;
};

std::vector<ReadRecord> ReadAll(TGIS_LayerVector &ALayer)
{
  std::vector<ReadRecord> records;
  for (TGIS_Shape *shape : ALayer.Loop(GisWholeWorldExtent())) {
    const bool placed = !shape->IsEmpty();
    records.push_back({shape->Uid(), placed ? shape->GetPoint(0, 0).X : std::nan(""),
                       placed ? shape->GetPoint(0, 0).Y : std::nan(""), GisVarToString(shape->GetFieldEx(QStringLiteral("ID"))),
                       GisVarToString(shape->GetFieldEx(QStringLiteral("NAME")))});
  }
  return records;
}

// Expects the layer to hold, in order, every feature GDAL read, with its point and values.
void ExpectSameAsGdal(TGIS_LayerVector &ALayer, const OgrInfoLayer &AGdal)
{
  const std::vector<ReadRecord> records = ReadAll(ALayer);
  ASSERT_EQ(int(records.size()), AGdal.featureCount);
  ASSERT_EQ(records.size(), AGdal.features.size());
  for (std::size_t index = 0; index < records.size(); ++index) {
    SCOPED_TRACE(index);
    const OgrInfoFeature &feature = AGdal.features[index];
    EXPECT_EQ(records[index].Uid, std::int32_t(index) + 1);
    if (feature.wkt.isEmpty()) {
      EXPECT_TRUE(std::isnan(records[index].X));
    } else {
      ASSERT_FALSE(feature.parts.empty());
      EXPECT_EQ((std::vector<double>{records[index].X, records[index].Y}), feature.parts.front().front());
    }
    EXPECT_EQ(records[index].Id, feature.values.at(QStringLiteral("ID")).second);
    EXPECT_EQ(records[index].Name, feature.values.at(QStringLiteral("NAME")).second);
  }
}

void ExpectSameFeatures(const OgrInfoLayer &AWritten, const OgrInfoLayer &AExpected)
{
  ASSERT_EQ(AWritten.featureCount, AExpected.featureCount);
  ASSERT_EQ(AWritten.features.size(), AExpected.features.size());
  for (std::size_t index = 0; index < AExpected.features.size(); ++index) {
    EXPECT_EQ(AWritten.features[index].values, AExpected.features[index].values) << index;
    EXPECT_EQ(AWritten.features[index].wkt, AExpected.features[index].wkt) << index;
  }
}

// Exports a layer into new files through the shapefile layer, over the extent given.
QString ExportShapefile(TGIS_LayerVector &ASource, const QString &APath, const TGIS_Extent &AExtent)
{
  TGIS_LayerSHP exported;
  exported.SetPath(APath);
  exported.ImportLayer(&ASource, AExtent, gisShapeTypeUnknown, QString(), false);
  return APath;
}

QByteArray FileBytes(const QString &APath)
{
  QFile file(APath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString &APath, const QByteArray &ABytes)
{
  QFile file(APath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(ABytes);
}

// Puts a big-endian 32-bit value into a file at a byte offset.
void PatchBig32(const QString &APath, int AAt, std::int32_t AValue)
{
  QByteArray bytes = FileBytes(APath);
  bytes.replace(AAt, 4, HandBig32(AValue));
  WriteBytes(APath, bytes);
}

std::int32_t HeaderTypeOf(const QString &AShp)
{
  return qFromLittleEndian<std::int32_t>(FileBytes(AShp).constData() + 32);
}

// The main, index and table files in a folder (no backups, no .cpg, which a save adds).
QStringList ShapefileSetNames(const QString &AFolder)
{
  QStringList names;
  for (const QString &name : QDir(AFolder).entryList(QDir::Files, QDir::Name))
    if (!name.contains(QLatin1Char('~')) && !name.endsWith(QLatin1String(".cpg"), Qt::CaseInsensitive))
      names << name;
  return names;
}

} // namespace

// A set named in capitals, as older tools wrote them, or a table alone in capitals, reads as the
// lower-case set: every record with its values, as GDAL reads it; a save rewrites the files under
// the names they have, and makes no second set beside them.
TEST(ShapefilesOfOtherTools, ASetNamedInAnyLetterCaseReadsAndSavesUnderItsOwnNames)
{
  const struct
  {
    const char *name;
    const char *shp;
    const char *shx;
    const char *dbf;
  } cases[] = {
      {"all in capitals", "CITIES.SHP", "CITIES.SHX", "CITIES.DBF"},
      {"table in capitals", "cities.shp", "cities.shx", "cities.DBF"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    HandGridOfPoints({0, 0, 5, 5, 0, 0, 0, 0}).Write(dir.filePath(QStringLiteral("made")));
    for (const auto &[made, named] : {std::pair{".shp", c.shp}, std::pair{".shx", c.shx}, std::pair{".dbf", c.dbf}})
      ASSERT_TRUE(QFile::rename(dir.filePath(QStringLiteral("made") + QLatin1String(made)), dir.filePath(QLatin1String(named))));
    const QString shp = dir.filePath(QLatin1String(c.shp));
    const OgrInfoLayer gdal = OgrInfoNow(shp);
    ASSERT_EQ(gdal.featureCount, 36);
    const QStringList names = ShapefileSetNames(dir.path());

    {
      auto layer = OpenShapefile(shp);
      ExpectSameAsGdal(*layer, gdal);
      layer->GetShape(7)->MakeEditable()->SetField(QStringLiteral("NAME"), Variant(QStringLiteral("edited")));
      layer->SaveData();
    }
    EXPECT_EQ(ShapefileSetNames(dir.path()), names);
    const OgrInfoLayer saved = OgrInfoNow(shp);
    ASSERT_EQ(saved.featureCount, 36);
    EXPECT_EQ(saved.features[6].values.at(QStringLiteral("NAME")).second, QStringLiteral("edited"));
    auto reopened = OpenShapefile(shp);
    EXPECT_EQ(GisVarToString(reopened->GetShape(7)->GetFieldEx(QStringLiteral("NAME"))), QStringLiteral("edited"));
  }
}

// Records that lie outside the .shp header's box (a box drawn a little short, a box of zeros) are
// all found by a search of the whole layer and kept by every export, over the layer's extent or
// over the whole world, into a shapefile or into a layer in memory.
TEST(ShapefilesOfOtherTools, AnExportKeepsTheRecordsOutsideTheHeaderBox)
{
  for (const HandHeaderBox &c : HandBoxesShortOfTheGrid) {
    SCOPED_TRACE(c.Name);
    QTemporaryDir dir;
    HandGridOfPoints(c.Box).Write(dir.filePath(QStringLiteral("grid")));
    const QString shp = dir.filePath(QStringLiteral("grid.shp"));
    const OgrInfoLayer gdal = OgrInfoNow(shp);
    ASSERT_EQ(gdal.featureCount, 36);
    auto layer = OpenShapefile(shp);
    ExpectSameAsGdal(*layer, gdal);

    const struct
    {
      const char *name;
      TGIS_Extent extent;
    } extents[] = {{"the layer's extent", layer->Extent()}, {"the whole world", GisWholeWorldExtent()}};
    for (const auto &e : extents) {
      SCOPED_TRACE(e.name);
      const QString exported = ExportShapefile(*layer, dir.filePath(QStringLiteral("exported.shp")), e.extent);
      ExpectSameFeatures(OgrInfoNow(exported), gdal);
      for (const char *extension : {".shp", ".shx", ".dbf"})
        QFile::remove(dir.filePath(QStringLiteral("exported") + QLatin1String(extension)));

      TGIS_LayerVector memory;
      memory.ImportLayer(layer.get(), e.extent, gisShapeTypeUnknown, QString(), false);
      EXPECT_EQ(ReadAll(memory).size(), 36u);
    }
  }
}

// A file of type 0 (every record a null record) lists each row as a record without geometry with
// its values, as GDAL does; an export and a save keep them all, again as a file of null records.
TEST(ShapefilesOfOtherTools, AFileOfNullRecordsListsEveryRowAndExportsThem)
{
  QTemporaryDir dir;
  HandShapefile file;
  file.Type = 0;
  file.Fields = {{"ID", 'N', 5, 0}, {"NAME", 'C', 10, 0}};
  file.Records = {{0, QByteArray()}, {0, QByteArray()}};
  file.Values = {{"1", "first"}, {"2", "second"}};
  file.Write(dir.filePath(QStringLiteral("nulls")));
  const QString shp = dir.filePath(QStringLiteral("nulls.shp"));
  const OgrInfoLayer gdal = OgrInfoNow(shp);
  ASSERT_EQ(gdal.featureCount, 2);
  EXPECT_EQ(gdal.geometryType, QStringLiteral("Unknown (any)"));

  auto layer = OpenShapefile(shp);
  ExpectSameAsGdal(*layer, gdal);
  ASSERT_NE(layer->GetShape(2), nullptr);
  EXPECT_TRUE(layer->GetShape(2)->IsEmpty());
  std::vector<std::int32_t> listed;
  ASSERT_TRUE(GisListUidsWithoutShapes(*layer, GisWholeWorldExtent(), QString(), nullptr, true, listed));
  EXPECT_EQ(listed, (std::vector<std::int32_t>{1, 2}));

  const QString exported = ExportShapefile(*layer, dir.filePath(QStringLiteral("exported.shp")), layer->Extent());
  const OgrInfoLayer back = OgrInfoNow(exported);
  EXPECT_EQ(back.geometryType, QStringLiteral("Unknown (any)"));
  ExpectSameFeatures(back, gdal);
  EXPECT_EQ(HeaderTypeOf(exported), 0);

  // Rewritten into its own files, as a save does, it keeps both rows, and its type.
  layer = OpenShapefile(shp);
  layer->ImportLayer(layer.get(), GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false);
  ExpectSameFeatures(OgrInfoNow(shp), gdal);
  EXPECT_EQ(HeaderTypeOf(shp), 0);
}

// An index entry that points at another record, or into the middle of one, is checked against the
// records' own order in the main file: the record whose header carries the entry's number is read,
// as GDAL reads the sound file, and the disagreement is told once, naming the index. A file that
// numbers its records its own way keeps its sound index without a word; an entry that no record
// answers for costs only its record's geometry, noted as damage.
TEST(ShapefilesOfOtherTools, IndexEntriesThatPointAwayFromTheirRecordsAreCheckedByTheRecordsOrder)
{
  const int recordAt[] = {100, 100 + PointRecordSize, 100 + 2 * PointRecordSize, 100 + 3 * PointRecordSize};
  // Each case changes the sound files: (file, byte offset, big-endian value).
  struct Patch
  {
    const char *extension;
    int at;
    std::int32_t value;
  };
  const struct
  {
    const char *name;
    std::vector<Patch> patches;
    bool told;
    QString damage;
  } cases[] = {
      {"entry into the middle of a record", {{".shx", 100 + 2 * 8, (recordAt[0] + 12) / 2}}, true, QString()},
      {"entry at the next record", {{".shx", 100 + 2 * 8, recordAt[3] / 2}}, true, QString()},
      {"records numbered from 0, sound index",
       {{".shp", recordAt[0], 0}, {".shp", recordAt[1], 0}, {".shp", recordAt[2], 0}, {".shp", recordAt[3], 0}},
       false,
       QString()},
      {"no record of the entry's number",
       {{".shx", 100 + 2 * 8, recordAt[3] / 2}, {".shp", recordAt[2], 9}},
       false,
       QStringLiteral("record 3 of \"points.shp\" is damaged and has no geometry")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    HandShapefile file;
    file.Box = {1, 1, 4, 4, 0, 0, 0, 0};
    file.Fields = {{"ID", 'N', 5, 0}, {"NAME", 'C', 10, 0}};
    for (int index = 1; index <= 4; ++index) {
      file.Records.push_back({1, HandPoint(index, index)});
      file.Values.push_back({QByteArray::number(index), "point " + QByteArray::number(index)});
    }
    const QString base = dir.filePath(QStringLiteral("points"));
    file.Write(base);
    OgrInfoLayer sound = OgrInfoNow(base + QStringLiteral(".shp"));
    ASSERT_EQ(sound.featureCount, 4);
    for (const Patch &patch : c.patches)
      PatchBig32(base + QLatin1String(patch.extension), patch.at, patch.value);
    if (!c.damage.isEmpty())
      sound.features[2].wkt.clear();

    CapturedMessages log("carteva.gis");
    auto layer = OpenShapefile(base + QStringLiteral(".shp"));
    ExpectSameAsGdal(*layer, sound);
    ExpectSameAsGdal(*layer, sound);
    std::vector<std::int32_t> listed;
    ASSERT_TRUE(GisListUidsWithoutShapes(*layer, TGIS_Extent{2.5, 2.5, 3.5, 3.5}, QString(), nullptr, true, listed));
    EXPECT_EQ(listed, c.damage.isEmpty() ? std::vector<std::int32_t>{3} : std::vector<std::int32_t>{});
    EXPECT_EQ(layer->DamageNote(), c.damage);
    EXPECT_EQ(log.Messages().size(), c.told || !c.damage.isEmpty() ? 1 : 0) << log.Messages().join('\n').toStdString();
    if (c.told)
      EXPECT_TRUE(log.Messages().join('\n').contains(QStringLiteral("points.shx"))) << log.Messages().join('\n').toStdString();
  }
}

// A text that fills its field in a single-byte code page takes more bytes in UTF-8: an export, which
// writes UTF-8, widens the field to hold it, and GDAL reads every character back; a text longer
// than the widest field keeps what fits, and the log says so, naming the field.
TEST(ShapefilesOfOtherTools, AnExportWidensTextFieldsForTheirUtf8Bytes)
{
  const QString longText = QString(200, QChar(0x00E9));
  const struct
  {
    const char *encoding;
    const char *type;
    QString text;
    QString exported;
  } cases[] = {
      {"CP1252", "String(5)", QStringLiteral("Škoda"), QStringLiteral("Škoda")},
      {"CP1251", "String(6)", QStringLiteral("Москва"), QStringLiteral("Москва")},
      {"CP1250", "String(200)", longText, longText.left(127)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.encoding);
    QTemporaryDir dir;
    WriteBytes(dir.filePath(QStringLiteral("texts.csv")),
               "WKT,NAME,ID\n\"POINT (1 2)\",\"" + c.text.toUtf8() + "\",1\n\"POINT (3 4)\",short,2\n");
    WriteBytes(dir.filePath(QStringLiteral("texts.csvt")), QByteArray("WKT,") + c.type + ",Integer\n");
    const QString shp = dir.filePath(QStringLiteral("texts.shp"));
    RunReferenceTool(QStringLiteral("ogr2ogr"),
                     {QStringLiteral("-f"), QStringLiteral("ESRI Shapefile"), shp, dir.filePath(QStringLiteral("texts.csv")),
                      QStringLiteral("-oo"), QStringLiteral("GEOM_POSSIBLE_NAMES=WKT"), QStringLiteral("-oo"),
                      QStringLiteral("KEEP_GEOM_COLUMNS=NO"), QStringLiteral("-lco"),
                      QStringLiteral("ENCODING=") + QLatin1String(c.encoding)});
    const OgrInfoLayer gdal = OgrInfoNow(shp);
    ASSERT_EQ(gdal.featureCount, 2);
    ASSERT_EQ(gdal.features[0].values.at(QStringLiteral("NAME")).second, c.text);

    CapturedMessages log("carteva.gis");
    auto layer = OpenShapefile(shp);
    const OgrInfoLayer back = OgrInfoNow(ExportShapefile(*layer, dir.filePath(QStringLiteral("exported.shp")), layer->Extent()));
    ASSERT_EQ(back.featureCount, 2);
    EXPECT_EQ(back.features[0].values.at(QStringLiteral("NAME")).second, c.exported);
    EXPECT_EQ(back.features[1].values.at(QStringLiteral("NAME")).second, QStringLiteral("short"));
    const bool cut = c.exported != c.text;
    ASSERT_EQ(log.Messages().size(), cut ? 1 : 0) << log.Messages().join('\n').toStdString();
    if (cut)
      EXPECT_TRUE(log.Messages()[0].contains(QStringLiteral("\"NAME\""))) << log.Messages()[0].toStdString();
  }
}

} // namespace shapefiles_of_other_tools
