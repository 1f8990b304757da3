#include "gis/core/GisException.h"
#include "gis/core/GisVariant.h"
#include "gis/storage/GisLayerSHP.h"
#include "gis/vector/GisLayerUidListing.h"
#include "gis/vector/GisShape.h"
#include "platform/rtl/DateTime.h"
#include "tests/support/CapturedMessages.h"
#include "tests/support/HandMadeShapefile.h"
#include "tests/support/OgrInfoFixture.h"
#include "tests/support/ReferenceTools.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

// Shapefiles as GDAL and other tools write them (made at test time by ogr2ogr, or by hand from the
// format's layout): every record, value, name and system they hold is read as GDAL reads it
// (`ogrinfo -al`), and survives a save or an export, as GDAL reads the result back.

namespace {

// What ogrinfo -al reads: the field names in their order and each feature's values and geometry.
struct GdalFeature
{
  std::map<QString, QString> Values;
  // Empty for a feature without geometry.
  QString Wkt;
};

struct GdalReading
{
  QString Geometry;
  int Count = -1;
  double Extent[4] = {0, 0, 0, 0};
  QStringList FieldNames;
  std::vector<GdalFeature> Features;
  QString Text;
};

GdalReading ReadWithGdal(const QString &AShp)
{
  GdalReading reading;
  reading.Text = QString::fromUtf8(RunReferenceTool(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), AShp}));
  static const QRegularExpression extent(
      QStringLiteral("^Extent: \\(([-0-9.]+), ([-0-9.]+)\\) - \\(([-0-9.]+), ([-0-9.]+)\\)"));
  static const QRegularExpression declaration(QStringLiteral("^(\\S+): (String|Real|Integer|Integer64|Date) \\("));
  static const QRegularExpression value(QStringLiteral("^  (\\S+) \\((\\w+)\\) = (.*)$"));
  static const QRegularExpression geometry(QStringLiteral("^  (MULTI)?(POINT|LINESTRING|POLYGON)\\b"));
  for (const QString &line : reading.Text.split(QLatin1Char('\n'))) {
    if (line.startsWith(QLatin1String("Geometry: "))) {
      reading.Geometry = line.mid(10);
    } else if (line.startsWith(QLatin1String("Feature Count: "))) {
      reading.Count = line.mid(15).toInt();
    } else if (const auto e = extent.match(line); e.hasMatch()) {
      for (int i = 0; i < 4; ++i)
        reading.Extent[i] = e.captured(i + 1).toDouble();
    } else if (const auto d = declaration.match(line); d.hasMatch() && reading.Features.empty()) {
      reading.FieldNames << d.captured(1);
    } else if (line.startsWith(QLatin1String("OGRFeature("))) {
      reading.Features.emplace_back();
    } else if (reading.Features.empty()) {
      continue;
    } else if (geometry.match(line).hasMatch()) {
      // An empty geometry is none.
      if (!line.endsWith(QLatin1String(" EMPTY")))
        reading.Features.back().Wkt = line.trimmed();
    } else if (const auto v = value.match(line); v.hasMatch()) {
      reading.Features.back().Values[v.captured(1)] = v.captured(3);
    }
  }
  return reading;
}

// The X, Y pairs of each part of a GDAL geometry, or of a shape.
std::vector<std::vector<std::vector<double>>> XYOfWkt(const QString &AWkt)
{
  auto parts = OgrInfoWktParts(AWkt);
  for (auto &part : parts)
    for (auto &tuple : part)
      tuple.resize(2);
  return parts;
}

std::vector<std::vector<std::vector<double>>> XYOfShape(const TGIS_Shape &AShape)
{
  std::vector<std::vector<std::vector<double>>> parts;
  for (std::int32_t part = 0; part < AShape.GetNumParts(); ++part) {
    std::vector<std::vector<double>> points;
    for (std::int32_t pos = 0; pos < AShape.GetPartSize(part); ++pos) {
      const TGIS_Point ptg = AShape.GetPoint(part, pos);
      points.push_back({ptg.X, ptg.Y});
    }
    parts.push_back(points);
  }
  // GDAL shows a multipoint's points one group each.
  if (AShape.ShapeType() == gisShapeTypeMultiPoint && parts.size() == 1) {
    std::vector<std::vector<std::vector<double>>> single;
    for (const auto &point : parts.front())
      single.push_back({point});
    return single;
  }
  return parts;
}

std::unique_ptr<TGIS_LayerSHP> OpenShapefile(const QString &APath)
{
  auto layer = std::make_unique<TGIS_LayerSHP>();
  layer->SetPath(APath);
  layer->Open();
  return layer;
}

// Every shape a search of the whole layer finds, as uid and XY parts (empty without geometry).
std::vector<std::pair<std::int32_t, std::vector<std::vector<std::vector<double>>>>> ReadAll(TGIS_LayerSHP &ALayer)
{
  std::vector<std::pair<std::int32_t, std::vector<std::vector<std::vector<double>>>>> shapes;
  for (TGIS_Shape *shape : ALayer.Loop())
    shapes.emplace_back(shape->Uid(), shape->IsEmpty() ? decltype(XYOfShape(*shape)){} : XYOfShape(*shape));
  return shapes;
}

// Expects the layer to hold every feature GDAL read, with its geometry and its ID.
void ExpectSameAsGdal(TGIS_LayerSHP &ALayer, const GdalReading &AGdal)
{
  const auto shapes = ReadAll(ALayer);
  ASSERT_EQ(int(shapes.size()), AGdal.Count) << AGdal.Text.toStdString();
  for (std::size_t index = 0; index < shapes.size(); ++index) {
    SCOPED_TRACE(index);
    const GdalFeature &feature = AGdal.Features[index];
    EXPECT_EQ(shapes[index].first, std::int32_t(index) + 1);
    EXPECT_EQ(shapes[index].second, XYOfWkt(feature.Wkt)) << feature.Wkt.toStdString();
    if (feature.Values.count(QStringLiteral("ID")))
      EXPECT_EQ(GisVarToString(ALayer.GetShape(shapes[index].first)->GetFieldEx(QStringLiteral("ID"))),
                feature.Values.at(QStringLiteral("ID")));
  }
}

QByteArray FileBytes(const QString &APath)
{
  QFile file(APath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::map<QString, QByteArray> FolderDigests(const QString &AFolder)
{
  std::map<QString, QByteArray> digests;
  for (const QString &name : QDir(AFolder).entryList(QDir::Files))
    digests[name] = QCryptographicHash::hash(FileBytes(AFolder + QLatin1Char('/') + name), QCryptographicHash::Sha256);
  return digests;
}

void WriteText(const QString &APath, const QByteArray &ABytes)
{
  QFile file(APath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(ABytes);
}

// A shapefile ogr2ogr makes from a CSV of WKT and columns (the types in csvt), with extra options.
QString MakeWithOgr2ogr(const QTemporaryDir &ADir, const QString &AName, const QByteArray &ACsv,
                        const QByteArray &ATypes, const QStringList &AOptions)
{
  const QString csv = ADir.filePath(AName + QStringLiteral(".csv"));
  WriteText(csv, ACsv);
  WriteText(ADir.filePath(AName + QStringLiteral(".csvt")), ATypes);
  const QString shp = ADir.filePath(AName + QStringLiteral(".shp"));
  RunReferenceTool(QStringLiteral("ogr2ogr"), QStringList{QStringLiteral("-f"), QStringLiteral("ESRI Shapefile"), shp, csv,
                                                          QStringLiteral("-oo"), QStringLiteral("GEOM_POSSIBLE_NAMES=WKT"),
                                                          QStringLiteral("-oo"), QStringLiteral("KEEP_GEOM_COLUMNS=NO")} +
                                                  AOptions);
  return shp;
}

// Exports a layer into new files through the shapefile layer.
QString ExportShapefile(TGIS_LayerSHP &ASource, const QString &APath)
{
  TGIS_LayerSHP exported;
  exported.SetPath(APath);
  exported.ImportLayer(&ASource, GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false);
  return APath;
}

// Three lines, the middle one as a case damages it.
HandShapefile ThreeLines(const QByteArray &AMiddle)
{
  HandShapefile file;
  file.Type = 3;
  file.Box = {0, 0, 3, 3, 0, 0, 0, 0};
  file.Records = {{3, HandPoints({{0, 0}, {1, 1}})}, {3, AMiddle}, {3, HandPoints({{2, 2}, {3, 3}})}};
  return file;
}

QByteArray Patched(QByteArray ABytes, int AAt, std::int32_t AValue)
{
  qToLittleEndian(AValue, ABytes.data() + AAt);
  return ABytes;
}

} // namespace

// A record whose content does not match its type has no geometry; every other record is read, the
// damage is told once with the file and the record's number, and an export keeps all three.
TEST(ShapefilesOfOtherWriters, ADamagedRecordCostsOnlyItsGeometryAndIsToldOnce)
{
  const QByteArray sound = HandPoints({{0, 0}, {1, 1}});
  const struct
  {
    const char *name;
    QByteArray middle;
  } cases[] = {
      {"more points than the content", Patched(sound, 36, 50)},
      {"a negative part count", Patched(sound, 32, -1)},
      {"a part starting past its points", Patched(sound, 40, 7)},
      {"content cut before its counts", sound.left(20)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("damaged"));
    ThreeLines(c.middle).Write(base);
    const GdalReading gdal = ReadWithGdal(base + QStringLiteral(".shp"));
    ASSERT_EQ(gdal.Count, 3);
    EXPECT_TRUE(gdal.Features[1].Wkt.isEmpty());

    CapturedMessages log("carteva.gis");
    auto layer = OpenShapefile(base + QStringLiteral(".shp"));
    ExpectSameAsGdal(*layer, gdal);
    ExpectSameAsGdal(*layer, gdal);
    EXPECT_EQ(layer->DamageNote(), QStringLiteral("record 2 of \"damaged.shp\" is damaged and has no geometry"));
    EXPECT_EQ(log.Messages().size(), 1u) << log.Messages().join('\n').toStdString();

    const GdalReading exported = ReadWithGdal(ExportShapefile(*layer, dir.filePath(QStringLiteral("exported.shp"))));
    ASSERT_EQ(exported.Count, 3);
    for (int index = 0; index < 3; ++index) {
      EXPECT_EQ(exported.Features[index].Wkt, gdal.Features[index].Wkt);
      EXPECT_EQ(exported.Features[index].Values, gdal.Features[index].Values);
    }
  }
}

// Measured shapes whose records leave out the optional M block read without measures, as GDAL
// reads them; so does a record whose measures are all the format's "no data".
TEST(ShapefilesOfOtherWriters, MeasuredRecordsWithoutMeasuresReadWithoutThem)
{
  const std::vector<std::pair<double, double>> line{{0, 0}, {1, 1}, {2, 0}};
  const std::vector<std::pair<double, double>> ring{{0, 0}, {0, 1}, {1, 1}, {0, 0}};
  const struct
  {
    const char *name;
    std::int32_t type;
    QByteArray first;
    QByteArray second;
  } cases[] = {
      {"PolyLineM without M block", 23, HandPoints(line), HandPoints(line, {1, 2, 3})},
      {"PolygonM without M block", 25, HandPoints(ring), HandPoints(ring)},
      {"MultiPointM without M block", 28, HandPoints(line, {}, true), HandPoints(line, {}, true)},
      {"PointM without M", 21, HandPoint(1, 2), HandPoint(3, 4)},
      {"PointM of no-data measure", 21, HandPoint(1, 2) + HandDoubles({-1e39}), HandPoint(3, 4) + HandDoubles({-1e39})},
      {"PolyLineM of no-data measures", 23, HandPoints(line, {-1e39, -2e39, -1e39}), HandPoints(line)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    HandShapefile file;
    file.Type = c.type;
    file.Box = {0, 0, 4, 4, 0, 0, 0, 0};
    file.Records = {{c.type, c.first}, {c.type, c.second}};
    const QString shp = dir.filePath(QStringLiteral("measured.shp"));
    file.Write(dir.filePath(QStringLiteral("measured")));
    const GdalReading gdal = ReadWithGdal(shp);
    ASSERT_EQ(gdal.Count, 2);
    EXPECT_FALSE(gdal.Features[0].Wkt.contains(QLatin1String(" M "))) << gdal.Features[0].Wkt.toStdString();

    auto layer = OpenShapefile(shp);
    ExpectSameAsGdal(*layer, gdal);
    EXPECT_EQ(layer->GetShape(1)->Dimension(), gisDimensionXY);
    EXPECT_EQ(layer->DefaultDimension(), gisDimensionXY);
    EXPECT_TRUE(layer->DamageNote().isEmpty()) << layer->DamageNote().toStdString();
  }
}

// A header box of NaN, or inverted as empty files have it, opens: the extent comes from the records,
// and an empty layer has none.
TEST(ShapefilesOfOtherWriters, AHeaderBoxThatIsNoBoxOpensWithTheRecordsExtent)
{
  const double nan = std::nan("");
  const struct
  {
    const char *name;
    std::array<double, 8> box;
    std::vector<HandRecord> records;
  } cases[] = {
      {"NaN box", {nan, nan, nan, nan, 0, 0, 0, 0}, {{1, HandPoint(1, 2)}, {1, HandPoint(3, 4)}}},
      {"inverted box", {0, 0, -1, -1, 0, 0, 0, 0}, {{1, HandPoint(1, 2)}, {1, HandPoint(-3, 4)}}},
      {"empty file", {0, 0, -1, -1, 0, 0, 0, 0}, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    HandShapefile file;
    file.Box = c.box;
    file.Records = c.records;
    file.Write(dir.filePath(QStringLiteral("box")));
    const QString shp = dir.filePath(QStringLiteral("box.shp"));
    const GdalReading gdal = ReadWithGdal(shp);

    std::unique_ptr<TGIS_LayerSHP> layer;
    ASSERT_NO_THROW(layer = OpenShapefile(shp));
    ExpectSameAsGdal(*layer, gdal);
    if (c.records.empty()) {
      EXPECT_TRUE(GisIsNoExtent(layer->Extent()));
      continue;
    }
    // The box of the points GDAL read.
    TGIS_Extent expected = GisNoExtent();
    for (const GdalFeature &feature : gdal.Features) {
      const auto xy = XYOfWkt(feature.Wkt).front().front();
      const TGIS_Extent point{xy[0], xy[1], xy[0], xy[1]};
      expected = GisIsNoExtent(expected) ? point : GisExtentUnion(expected, point);
    }
    EXPECT_TRUE(GisIsSameExtent(layer->Extent(), expected));
  }
}

// Null records and records of zero parts are listed by a whole-layer search with their attributes
// and kept, with them, by an export and by a save; drawing passes them over.
TEST(ShapefilesOfOtherWriters, RecordsWithoutGeometryKeepTheirAttributesThroughExportAndSave)
{
  QTemporaryDir dir;
  const QString made = MakeWithOgr2ogr(dir, QStringLiteral("nulls"),
                                       "WKT,NAME\n\"POLYGON ((0 0,0 1,1 1,0 0))\",first\n,second\n"
                                       "\"POLYGON ((5 5,5 6,6 6,5 5))\",third\n,fourth\n",
                                       "WKT,String\n", {});
  // A fifth record of zero parts, as some writers make an empty polygon.
  {
    auto layer = OpenShapefile(made);
    ASSERT_EQ(ReadAll(*layer).size(), 4u);
  }
  const GdalReading gdal = ReadWithGdal(made);
  ASSERT_EQ(gdal.Count, 4);
  ASSERT_TRUE(gdal.Features[1].Wkt.isEmpty());

  HandShapefile zeroParts;
  zeroParts.Type = 5;
  zeroParts.Box = {0, 0, 1, 1, 0, 0, 0, 0};
  QByteArray empty = HandDoubles({0, 0, 0, 0}) + HandLittle32(0) + HandLittle32(0);
  zeroParts.Records = {{5, HandPoints({{0, 0}, {0, 1}, {1, 1}, {0, 0}})}, {5, empty}, {0, QByteArray()}};
  zeroParts.Write(dir.filePath(QStringLiteral("zero")));
  const GdalReading gdalZero = ReadWithGdal(dir.filePath(QStringLiteral("zero.shp")));
  ASSERT_EQ(gdalZero.Count, 3);

  for (const auto &[shp, reading] : {std::pair{made, gdal}, std::pair{dir.filePath(QStringLiteral("zero.shp")), gdalZero}}) {
    SCOPED_TRACE(shp.toStdString());
    auto layer = OpenShapefile(shp);
    ExpectSameAsGdal(*layer, reading);
    const QString exported = ExportShapefile(*layer, dir.filePath(QStringLiteral("exported.shp")));
    const GdalReading back = ReadWithGdal(exported);
    ASSERT_EQ(back.Count, reading.Count) << back.Text.toStdString();
    for (int index = 0; index < reading.Count; ++index) {
      EXPECT_EQ(back.Features[index].Values, reading.Features[index].Values);
      EXPECT_EQ(back.Features[index].Wkt.isEmpty(), reading.Features[index].Wkt.isEmpty());
    }
    for (const char *extension : {".shp", ".shx", ".dbf"})
      QFile::remove(dir.filePath(QStringLiteral("exported") + QLatin1String(extension)));
  }

  // A save after an edit keeps the records without geometry and their values.
  {
    auto layer = OpenShapefile(made);
    layer->GetShape(1)->MakeEditable()->SetField(QStringLiteral("NAME"), Variant(QStringLiteral("edited")));
    layer->SaveData();
  }
  const GdalReading saved = ReadWithGdal(made);
  ASSERT_EQ(saved.Count, 4);
  EXPECT_EQ(saved.Features[0].Values.at(QStringLiteral("NAME")), QStringLiteral("edited"));
  for (int index = 1; index < 4; ++index) {
    EXPECT_EQ(saved.Features[index].Values, gdal.Features[index].Values);
    EXPECT_EQ(saved.Features[index].Wkt, gdal.Features[index].Wkt);
  }
}

// An index entry longer than its record (written so by some tools) still reads the record, by its
// own header, as GDAL reads the file with a sound index.
TEST(ShapefilesOfOtherWriters, AnIndexEntryLongerThanItsRecordReadsTheRecord)
{
  for (const int longer : {1, 3}) {
    SCOPED_TRACE(longer);
    QTemporaryDir dir;
    HandShapefile file;
    file.Box = {1, 2, 5, 6, 0, 0, 0, 0};
    file.Records = {{1, HandPoint(1, 2)}, {1, HandPoint(3, 4)}, {1, HandPoint(5, 6)}};
    const QString shp = dir.filePath(QStringLiteral("index.shp"));
    file.Write(dir.filePath(QStringLiteral("index")));
    const GdalReading sound = ReadWithGdal(shp);
    file.LongerEntries = {{longer, 10}};
    file.Write(dir.filePath(QStringLiteral("index")));

    auto layer = OpenShapefile(shp);
    ExpectSameAsGdal(*layer, sound);
    EXPECT_TRUE(layer->DamageNote().isEmpty()) << layer->DamageNote().toStdString();
  }
}

// Numbers that are no numbers ("nan", "inf") read as no value, where GDAL reads no finite number;
// dates written mm/dd/yyyy read as GDAL reads them.
TEST(ShapefilesOfOtherWriters, UnreadableNumbersHaveNoValueAndSlashedDatesReadAsDates)
{
  QTemporaryDir dir;
  HandShapefile file;
  file.Box = {1, 2, 7, 8, 0, 0, 0, 0};
  file.Records = {{1, HandPoint(1, 2)}, {1, HandPoint(3, 4)}, {1, HandPoint(5, 6)}, {1, HandPoint(7, 8)}};
  file.Fields = {{"ID", 'N', 5, 0}, {"REAL", 'N', 12, 3}, {"FLOAT", 'F', 20, 5}, {"WHEN", 'D', 10, 0}};
  file.Values = {{"1", "nan", "NaN", "04/25/1989"},
                 {"2", "inf", "-inf", "19890425"},
                 {"3", "12.5", "1.5E+02", "12/31/1999"},
                 {"4", "-nan", "Infinity", "02/30/2000"}};
  const QString shp = dir.filePath(QStringLiteral("values.shp"));
  file.Write(dir.filePath(QStringLiteral("values")));
  const GdalReading gdal = ReadWithGdal(shp);
  ASSERT_EQ(gdal.Count, 4);

  auto layer = OpenShapefile(shp);
  for (int index = 0; index < 4; ++index) {
    SCOPED_TRACE(index);
    TGIS_Shape *shape = layer->GetShape(index + 1);
    ASSERT_NE(shape, nullptr);
    for (const char *name : {"REAL", "FLOAT"}) {
      const QString gdalText = gdal.Features[index].Values.at(QLatin1String(name));
      const Variant value = shape->GetFieldEx(QLatin1String(name));
      bool finite = false;
      const double number = gdalText.toDouble(&finite);
      finite = finite && std::isfinite(number);
      if (finite) {
        ASSERT_FALSE(value.IsNull()) << name << " GDAL: " << gdalText.toStdString();
        EXPECT_DOUBLE_EQ(value.AsDouble(), number) << name;
      } else {
        EXPECT_TRUE(value.IsNull()) << name << " GDAL: " << gdalText.toStdString();
      }
    }
    const QString gdalDate = gdal.Features[index].Values.at(QStringLiteral("WHEN"));
    const Variant date = shape->GetFieldEx(QStringLiteral("WHEN"));
    if (index == 3) {
      // 30 February is no date: no value (GDAL shows the digits it was given).
      EXPECT_TRUE(date.IsNull());
      continue;
    }
    int year = 0, month = 0, day = 0;
    ASSERT_FALSE(date.IsNull());
    DecodeDate(date.AsDateTime(), year, month, day);
    EXPECT_EQ(QStringLiteral("%1/%2/%3").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0')),
              gdalDate);
  }
}

// GDAL writes nine integer digits into its N(24,15) fields, fewer decimals than declared: a save
// keeps them (as many decimals as fit), and a value whose integer part does not fit stops the save
// before any file is replaced, naming the field and the value.
TEST(ShapefilesOfOtherWriters, WideNumbersSurviveASaveAndOneThatCannotFitStopsIt)
{
  QTemporaryDir dir;
  const QString shp = MakeWithOgr2ogr(dir, QStringLiteral("wide"),
                                      "WKT,AREA,NOTE\n\"POINT (1 2)\",123456789.123456789,a\n"
                                      "\"POINT (3 4)\",-98765432.5,b\n\"POINT (5 6)\",0.000000000000001,c\n",
                                      "WKT,Real,String\n", {});
  const GdalReading before = ReadWithGdal(shp);
  ASSERT_TRUE(before.Text.contains(QStringLiteral("AREA: Real (24.15)"))) << before.Text.toStdString();
  {
    auto layer = OpenShapefile(shp);
    EXPECT_NEAR(layer->GetShape(1)->GetFieldEx(QStringLiteral("AREA")).AsDouble(), 123456789.123456789, 1e-6);
    layer->GetShape(3)->MakeEditable()->SetField(QStringLiteral("NOTE"), Variant(QStringLiteral("edited")));
    layer->SaveData();
  }
  const GdalReading saved = ReadWithGdal(shp);
  ASSERT_EQ(saved.Count, 3);
  for (int index = 0; index < 3; ++index)
    EXPECT_EQ(saved.Features[index].Values.at(QStringLiteral("AREA")), before.Features[index].Values.at(QStringLiteral("AREA")));

  const auto digests = FolderDigests(dir.path());
  auto layer = OpenShapefile(shp);
  const Variant tooWide(1.5e30);
  layer->GetShape(2)->MakeEditable()->SetField(QStringLiteral("AREA"), tooWide);
  try {
    layer->SaveData();
    ADD_FAILURE() << "saved";
  } catch (const EGIS_Exception &e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("\"AREA\""))) << e.Message().toStdString();
    EXPECT_TRUE(e.Message().contains(GisVarToString(tooWide))) << e.Message().toStdString();
  }
  layer.reset();
  EXPECT_EQ(FolderDigests(dir.path()), digests);
}

// Field names are read in the table's code page (a .cpg naming CP936, or UTF-8) as GDAL reads them,
// and a save keeps a stored, unrenamed field's name byte for byte.
TEST(ShapefilesOfOtherWriters, FieldNamesAreReadAndSavedInTheTablesCodePage)
{
  const struct
  {
    const char *name;
    QByteArray csv;
    QString encoding;
    QByteArray cpg;
  } cases[] = {
      {"CP936", QByteArray("WKT,\xe4\xb8\xad\xe5\x9b\xbd,ID\n\"POINT (1 2)\",\xe5\x8c\x97\xe4\xba\xac,1\n"),
       QStringLiteral("CP936"), "936"},
      {"UTF-8", QByteArray("WKT,Stra\xc3\x9f" "e,\xe4\xb8\xad\xe5\x9b\xbd,ID\n\"POINT (1 2)\",Haupt,\xe5\x8c\x97,1\n"),
       QStringLiteral("UTF-8"), "UTF-8"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const int columns = int(c.csv.left(c.csv.indexOf('\n')).count(',')) + 1;
    QByteArray types = "WKT";
    for (int column = 1; column < columns - 1; ++column)
      types += ",String";
    types += ",Integer\n";
    const QString shp = MakeWithOgr2ogr(dir, QStringLiteral("names"), c.csv, types,
                                        {QStringLiteral("-lco"), QStringLiteral("ENCODING=") + c.encoding});
    // The code page as the .cpg names of this system's table give it.
    WriteText(dir.filePath(QStringLiteral("names.cpg")), c.cpg);
    const GdalReading gdal = ReadWithGdal(shp);
    ASSERT_EQ(gdal.Count, 1) << gdal.Text.toStdString();
    const QByteArray descriptorsBefore = FileBytes(dir.filePath(QStringLiteral("names.dbf"))).mid(32, 32 * (columns - 1));

    {
      auto layer = OpenShapefile(shp);
      QStringList names;
      for (const auto &field : layer->Fields())
        names << field->NewName();
      EXPECT_EQ(names, gdal.FieldNames);
      TGIS_Shape *shape = layer->GetShape(1);
      for (const QString &name : gdal.FieldNames)
        EXPECT_EQ(GisVarToString(shape->GetFieldEx(name)), gdal.Features[0].Values.at(name)) << name.toStdString();
      shape->MakeEditable()->SetField(QStringLiteral("ID"), Variant(std::int32_t(2)));
      layer->SaveData();
    }
    const QByteArray descriptorsAfter = FileBytes(dir.filePath(QStringLiteral("names.dbf"))).mid(32, 32 * (columns - 1));
    for (int field = 0; field < columns - 1; ++field)
      EXPECT_EQ(descriptorsAfter.mid(32 * field, 11), descriptorsBefore.mid(32 * field, 11)) << field;
    const GdalReading saved = ReadWithGdal(shp);
    EXPECT_EQ(saved.FieldNames, gdal.FieldNames);
    ASSERT_EQ(saved.Count, 1);
    EXPECT_EQ(saved.Features[0].Values.at(QStringLiteral("ID")), QStringLiteral("2"));
  }
}

// A save that does not change the layer's system keeps the .prj a peer wrote byte for byte; one that
// changes it writes the new system.
TEST(ShapefilesOfOtherWriters, ASaveKeepsThePrjOfAnUnchangedSystem)
{
  QTemporaryDir dir;
  const QString shp = MakeWithOgr2ogr(dir, QStringLiteral("system"), "WKT,NOTE\n\"POINT (500000 500000)\",a\n",
                                      "WKT,String\n", {QStringLiteral("-a_srs"), QStringLiteral("EPSG:2180")});
  const QString prj = dir.filePath(QStringLiteral("system.prj"));
  const QByteArray peerPrj = FileBytes(prj);
  ASSERT_FALSE(peerPrj.isEmpty());
  {
    auto layer = OpenShapefile(shp);
    ASSERT_NE(layer->CS(), nullptr);
    layer->GetShape(1)->MakeEditable()->SetField(QStringLiteral("NOTE"), Variant(QStringLiteral("edited")));
    layer->SaveData();
  }
  EXPECT_EQ(FileBytes(prj), peerPrj);
  EXPECT_TRUE(ReadWithGdal(shp).Text.contains(QStringLiteral("CS92")));

  {
    auto layer = OpenShapefile(shp);
    layer->SetCSByEPSG(4326);
    layer->GetShape(1)->MakeEditable()->SetField(QStringLiteral("NOTE"), Variant(QStringLiteral("again")));
    layer->SaveData();
  }
  EXPECT_NE(FileBytes(prj), peerPrj);
  EXPECT_TRUE(ReadWithGdal(shp).Text.contains(QStringLiteral("WGS 84"))) << ReadWithGdal(shp).Text.toStdString();
}

// A point record whose coordinates are NaN (GDAL's pointnan.shp holds one) is a record without
// geometry that keeps its attributes, as GDAL reads it (POINT EMPTY): a search of the whole layer and
// the listing of uids find it, and an export keeps it.
TEST(ShapefilesOfOtherWriters, APointOfNaNCoordinatesIsARecordWithoutGeometry)
{
  const double nan = std::nan("");
  const struct
  {
    const char *name;
    double x, y;
    double boxCorner;  // the header box's X and Y corners: the sound point's, or NaN
  } cases[] = {{"both NaN", nan, nan, 1}, {"X NaN", nan, 5, 1}, {"Y NaN", 5, nan, 1}, {"both NaN, NaN box", nan, nan, nan}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    HandShapefile file;
    const double y = std::isnan(c.boxCorner) ? nan : 2;
    file.Box = {c.boxCorner, y, c.boxCorner, y, 0, 0, 0, 0};
    file.Records = {{1, HandPoint(1, 2)}, {1, HandPoint(c.x, c.y)}};
    file.Write(dir.filePath(QStringLiteral("pointnan")));
    const QString shp = dir.filePath(QStringLiteral("pointnan.shp"));
    const GdalReading gdal = ReadWithGdal(shp);
    ASSERT_EQ(gdal.Count, 2) << gdal.Text.toStdString();
    ASSERT_TRUE(gdal.Text.contains(QLatin1String("POINT EMPTY"))) << gdal.Text.toStdString();

    auto layer = OpenShapefile(shp);
    ExpectSameAsGdal(*layer, gdal);
    ASSERT_NE(layer->GetShape(2), nullptr);
    EXPECT_TRUE(layer->GetShape(2)->IsEmpty());
    EXPECT_TRUE(GisIsSameExtent(layer->Extent(), TGIS_Extent{1, 2, 1, 2}));
    std::vector<std::int32_t> listed;
    ASSERT_TRUE(GisListUidsWithoutShapes(*layer, GisWholeWorldExtent(), QString(), nullptr, true, listed));
    EXPECT_EQ(listed, (std::vector<std::int32_t>{1, 2}));

    const GdalReading exported = ReadWithGdal(ExportShapefile(*layer, dir.filePath(QStringLiteral("exported.shp"))));
    ASSERT_EQ(exported.Count, 2) << exported.Text.toStdString();
    for (int index = 0; index < 2; ++index) {
      EXPECT_EQ(exported.Features[index].Values, gdal.Features[index].Values);
      EXPECT_EQ(exported.Features[index].Wkt, gdal.Features[index].Wkt);
    }
  }
}

// A text in each code page GDAL writes shapefiles in, with the .cpg naming the page as GDAL names it
// ("CP1251", "ISO-8859-2"): it reads as GDAL reads it, and after a save, which keeps the code page
// and names it with the table's name, GDAL reads the same text.
TEST(ShapefilesOfOtherWriters, TextsInTheCodePagesGdalWritesReadAndSaveAsGdalReadsThem)
{
  const struct
  {
    const char *encoding;
    std::int32_t codePage;
    QByteArray savedCpg;
    const char *text;
  } cases[] = {
      {"CP936", 936, "936", "北京市海淀区"},
      {"CP1250", 1250, "1250", "Příliš žluťoučký kůň, Łódź"},
      {"CP1251", 1251, "1251", "Москва, Київ"},
      {"CP1253", 1253, "1253", "Αθήνα"},
      {"CP949", 949, "949", "서울특별시"},
      {"CP932", 932, "932", "東京都 カタカナ"},
      {"ISO-8859-2", 28592, "88592", "Kraków, Łódź"},
      {"UTF-8", 65001, "UTF-8", "Zürich · 北京 · Москва"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.encoding);
    QTemporaryDir dir;
    const QString text = QString::fromUtf8(c.text);
    const QString shp = MakeWithOgr2ogr(dir, QStringLiteral("texts"), "WKT,NAME,N\n\"POINT (1 2)\",\"" + text.toUtf8() + "\",1\n",
                                        "WKT,String,Integer\n",
                                        {QStringLiteral("-lco"), QStringLiteral("ENCODING=") + QLatin1String(c.encoding)});
    const QString cpg = dir.filePath(QStringLiteral("texts.cpg"));
    ASSERT_EQ(FileBytes(cpg).trimmed(), QByteArray(c.encoding)) << "GDAL names the code page so";
    const GdalReading gdal = ReadWithGdal(shp);
    ASSERT_EQ(gdal.Count, 1) << gdal.Text.toStdString();
    ASSERT_EQ(gdal.Features[0].Values.at(QStringLiteral("NAME")), text);

    {
      auto layer = OpenShapefile(shp);
      EXPECT_EQ(layer->CodePage(), c.codePage);
      TGIS_Shape *shape = layer->GetShape(1);
      ASSERT_NE(shape, nullptr);
      EXPECT_EQ(GisVarToString(shape->GetFieldEx(QStringLiteral("NAME"))), text);
      shape->MakeEditable()->SetField(QStringLiteral("N"), Variant(std::int32_t(2)));
      layer->SaveData();
    }
    EXPECT_EQ(FileBytes(cpg), c.savedCpg);
    const GdalReading saved = ReadWithGdal(shp);
    ASSERT_EQ(saved.Count, 1) << saved.Text.toStdString();
    EXPECT_EQ(saved.Features[0].Values.at(QStringLiteral("NAME")), text);
    EXPECT_EQ(saved.Features[0].Values.at(QStringLiteral("N")), QStringLiteral("2"));
  }
}

// A .cpg naming a code page that is not known is told once, with the file, however often the layer
// opens; the code page of the table's language-driver byte is taken.
TEST(ShapefilesOfOtherWriters, AnUnknownCpgNameIsToldOnceAndTheLanguageDriverDecides)
{
  QTemporaryDir dir;
  const QString shp = MakeWithOgr2ogr(dir, QStringLiteral("driver"), "WKT,NAME\n\"POINT (1 2)\",Москва\n",
                                      "WKT,String\n", {QStringLiteral("-lco"), QStringLiteral("ENCODING=CP1251")});
  // The language-driver byte of code page 1251.
  QByteArray table = FileBytes(dir.filePath(QStringLiteral("driver.dbf")));
  table[29] = char(0xC9);
  WriteText(dir.filePath(QStringLiteral("driver.dbf")), table);
  WriteText(dir.filePath(QStringLiteral("driver.cpg")), "KOI8-R\r\n");

  CapturedMessages log("carteva.gis");
  for (int opening = 0; opening < 3; ++opening) {
    auto layer = OpenShapefile(shp);
    EXPECT_EQ(layer->CodePage(), 1251);
    EXPECT_EQ(GisVarToString(layer->GetShape(1)->GetFieldEx(QStringLiteral("NAME"))), QStringLiteral("Москва"));
  }
  ASSERT_EQ(log.Messages().size(), 1) << log.Messages().join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(log.Messages()[0].contains(dir.filePath(QStringLiteral("driver.cpg")))) << log.Messages()[0].toStdString();
  EXPECT_TRUE(log.Messages()[0].contains(QLatin1String("\"KOI8-R\""))) << log.Messages()[0].toStdString();
}
