#include "gis/core/GisPointsAndExtents.h"
#include "gis/storage/GisLayerSHP.h"
#include "gis/vector/GisShape.h"
#include "tests/support/OgrInfoFixture.h"
#include "tests/support/ReferenceTools.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Shapefiles GDAL's ogr2ogr makes (its N(24,15) numbers, dates, long texts, Z and M, a coordinate
// system) read, saved into themselves after an edit and exported into new files: ogrinfo -al reads
// every value as it read it from GDAL's own file.

namespace {

// Three lines with Z and M: a number with 15 decimals, one with 7 integer digits and a sign, the
// smallest the field holds; a text of 240 characters; empty values.
const char roundTripCsv[] =
    "\"WKT\",\"AMOUNT\",\"WHEN\",\"NOTE\",\"COUNT\"\n"
    "\"LINESTRING ZM (1 2 3 4,5 6 7 8)\",12345.678901234567,2024/05/17,\"%1\",7\n"
    "\"LINESTRING ZM (10 20 30 -1,11 21 31 -2.5)\",-1234567.25,1999/12/31,\"short\",-3\n"
    "\"LINESTRING ZM (0 0 0 0,1 1 1 1)\",0.000000000000001,,\"\",\n";
const char roundTripCsvTypes[] = "\"String\",\"Real\",\"Date\",\"String(240)\",\"Integer\"\n";

void writeRoundTripFile(const QString &path, const QByteArray &bytes)
{
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

QString makeShapefileWithOgr2ogr(const QTemporaryDir &dir)
{
  writeRoundTripFile(dir.filePath(QStringLiteral("source.csv")),
                     QString::fromLatin1(roundTripCsv).arg(QStringLiteral("Long text ").repeated(24)).toUtf8());
  writeRoundTripFile(dir.filePath(QStringLiteral("source.csvt")), roundTripCsvTypes);
  const QString made = dir.filePath(QStringLiteral("made.shp"));
  RunReferenceTool(QStringLiteral("ogr2ogr"),
                   {QStringLiteral("-f"), QStringLiteral("ESRI Shapefile"), made, dir.filePath(QStringLiteral("source.csv")),
                    QStringLiteral("-oo"), QStringLiteral("GEOM_POSSIBLE_NAMES=WKT"), QStringLiteral("-oo"),
                    QStringLiteral("KEEP_GEOM_COLUMNS=NO"), QStringLiteral("-nlt"), QStringLiteral("LINESTRINGZM"),
                    QStringLiteral("-a_srs"), QStringLiteral("EPSG:4326"), QStringLiteral("-lco"),
                    QStringLiteral("ENCODING=UTF-8")});
  return made;
}

// What ogrinfo -al reads from a shapefile, with the layer's field declarations ("AMOUNT: Real (24.15)").
struct RoundTripReading
{
  OgrInfoLayer Layer;
  QStringList Declarations;
  bool HasSystem = false;
};

RoundTripReading readWithOgrinfo(const QString &shp)
{
  const QByteArray out = RunReferenceTool(QStringLiteral("ogrinfo"), {QStringLiteral("-al"), shp});
  const QString text = QDir(QFileInfo(shp).absolutePath()).filePath(QFileInfo(shp).completeBaseName() + ".ogrinfo");
  writeRoundTripFile(text, out);
  RoundTripReading reading;
  reading.Layer = ReadOgrInfoLayer(text);
  for (const QByteArray &line : out.split('\n')) {
    if (line.contains(": Real (") || line.contains(": Date (") || line.contains(": String (") ||
        line.contains(": Integer ("))
      reading.Declarations << QString::fromUtf8(line);
    if (line.contains("ID[\"EPSG\",4326]"))
      reading.HasSystem = true;
  }
  return reading;
}

// The values a feature has; GDAL lists a null date written as blanks as unset, not as "(null)":
// both are no value.
std::string roundTripValues(const OgrInfoFeature &feature)
{
  QString text;
  for (const auto &[name, value] : feature.values)
    if (value.second != u"(null)")
      text += name + " (" + value.first + ") = " + value.second + '\n';
  return text.toStdString();
}

void expectSameReading(const RoundTripReading &expected, const RoundTripReading &actual)
{
  EXPECT_EQ(actual.Layer.geometryType, expected.Layer.geometryType);
  EXPECT_EQ(actual.Declarations.join('\n').toStdString(), expected.Declarations.join('\n').toStdString());
  EXPECT_TRUE(actual.HasSystem);
  ASSERT_EQ(actual.Layer.features.size(), expected.Layer.features.size());
  for (std::size_t i = 0; i < expected.Layer.features.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(actual.Layer.features[i].wkt.toStdString(), expected.Layer.features[i].wkt.toStdString());
    EXPECT_EQ(roundTripValues(actual.Layer.features[i]), roundTripValues(expected.Layer.features[i]));
  }
}

} // namespace

TEST(ShapefileGdalRoundTrip, AFileGdalMadeReadsTheSameAfterAnExportAndAfterASave)
{
  QTemporaryDir dir;
  const QString made = makeShapefileWithOgr2ogr(dir);
  RoundTripReading expected = readWithOgrinfo(made);
  ASSERT_EQ(expected.Layer.featureCount, 3);
  ASSERT_TRUE(expected.Declarations.contains(QStringLiteral("AMOUNT: Real (24.15)")))
      << expected.Declarations.join('\n').toStdString();

  // Exported into new files, which carry the source's coordinate system.
  {
    TGIS_LayerSHP source;
    source.SetPath(made);
    source.Open();
    TGIS_LayerSHP exported;
    exported.SetPath(dir.filePath(QStringLiteral("exported.shp")));
    exported.ImportLayer(&source, GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false);
  }
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("exported.prj"))));
  {
    SCOPED_TRACE("exported");
    expectSameReading(expected, readWithOgrinfo(dir.filePath(QStringLiteral("exported.shp"))));
  }

  // Saved into its own files after one text was edited.
  {
    TGIS_LayerSHP layer;
    layer.SetPath(made);
    layer.Open();
    layer.GetShape(2)->MakeEditable()->SetField(QStringLiteral("NOTE"), Variant(QStringLiteral("edited")));
    layer.SaveData();
  }
  expected.Layer.features[1].values[QStringLiteral("NOTE")].second = QStringLiteral("edited");
  {
    SCOPED_TRACE("saved");
    expectSameReading(expected, readWithOgrinfo(made));
  }
}
