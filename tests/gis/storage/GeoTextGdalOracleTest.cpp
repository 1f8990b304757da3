#include "gis/storage/GisLayerSHP.h"
#include "gis/vector/GisGMLReader.h"
#include "gis/vector/GisJSONReader.h"
#include "gis/vector/GisShape.h"
#include "gis/vector/GisShapeComplex.h"
#include "gis/vector/GisWKTReader.h"
#include "gis/viewer/GisLayerRegistry.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

// GeoJSON and GML that GDAL wrote of a few Natural Earth shapes, read by our readers, give our
// shapefile layer's shapes; and what our writers make of them GDAL reads into the WKT we write
// (tests/fixtures/geojson and tests/fixtures/gml, COMMANDS.txt there).

namespace {

const QString geoTextNaturalEarthDir = QStringLiteral(CARTEVA_TEST_FIXTURES "/../../data/naturalearth/");
const QString geoJsonFixtureDir = QStringLiteral(CARTEVA_TEST_FIXTURES "/geojson/");
const QString gmlFixtureDir = QStringLiteral(CARTEVA_TEST_FIXTURES "/gml/");

QByteArray ReadGeoTextFixture(const QString &path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    ADD_FAILURE() << "cannot read " << path.toStdString();
  return file.readAll();
}

using GeoTextRing = std::vector<TGIS_Point3D>;

std::vector<GeoTextRing> RingsOfShape(const TGIS_Shape &shape)
{
  const TGIS_ShapeLockLevel ownCoordinates(shape, gisLockProjection);
  std::vector<GeoTextRing> rings;
  for (std::int32_t part = 0; part < shape.GetNumParts(); ++part) {
    rings.emplace_back();
    for (std::int32_t i = 0; i < shape.GetPartSize(part); ++i)
      rings.back().push_back(shape.GetPoint3D(part, i));
  }
  return rings;
}

bool SameRingWithin(const GeoTextRing &a, const GeoTextRing &b, bool reversed)
{
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const TGIS_Point3D &p = a[i];
    const TGIS_Point3D &q = reversed ? b[b.size() - 1 - i] : b[i];
    if (std::abs(p.X - q.X) > 1e-12 || std::abs(p.Y - q.Y) > 1e-12)
      return false;
  }
  return true;
}

// Part for part, vertex for vertex within 1e-12. Polygon rings may run either way and come in
// another order (a reader groups them into polygons with their holes).
void ExpectSameGeometry(const TGIS_Shape &ours, const TGIS_Shape &read, const std::string &what)
{
  const std::vector<GeoTextRing> expected = RingsOfShape(ours);
  const std::vector<GeoTextRing> actual = RingsOfShape(read);
  ASSERT_EQ(actual.size(), expected.size()) << what;
  const bool rings = ours.ShapeType() == gisShapeTypePolygon;
  std::vector<bool> used(actual.size(), false);
  for (std::size_t part = 0; part < expected.size(); ++part) {
    bool found = false;
    for (std::size_t candidate = 0; candidate < actual.size() && !found; ++candidate) {
      if (used[candidate] || (!rings && candidate != part))
        continue;
      if (SameRingWithin(expected[part], actual[candidate], false) ||
          (rings && SameRingWithin(expected[part], actual[candidate], true))) {
        used[candidate] = true;
        found = true;
      }
    }
    EXPECT_TRUE(found) << what << " part " << part << " of " << expected[part].size() << " points has no match";
  }
}

class GeoTextGdalOracle : public ::testing::Test
{
protected:
  void SetUp() override
  {
    UnregisterAllLayerClasses();
    RegisterBuiltinLayerKinds();
    for (const char *name : {"countries", "disputed_borders"}) {
      auto made = CreateLayerForPath(QLatin1String(name), geoTextNaturalEarthDir + QLatin1String(name) + ".shp");
      auto *layer = dynamic_cast<TGIS_LayerSHP *>(made.get());
      ASSERT_NE(layer, nullptr);
      made.release();
      layers[name].reset(layer);
      layer->Open();
    }
  }
  void TearDown() override
  {
    layers.clear();
    UnregisterAllLayerClasses();
  }

  // The shape of a source feature: GDAL's FID (recorded as shape_fid) is the record number - 1.
  TGIS_Shape *ShapeOf(const std::string &layer, int fid) { return layers.at(layer)->GetShape(fid + 1); }

  // Every GDAL feature of a GeoJSON file: its shape_fid and geometry object text.
  static std::vector<std::pair<int, QString>> GeoJsonFeatures(const QString &path)
  {
    std::vector<std::pair<int, QString>> features;
    const QJsonDocument document = QJsonDocument::fromJson(ReadGeoTextFixture(path));
    for (const QJsonValue &feature : document.object().value(QLatin1String("features")).toArray()) {
      const QJsonObject object = feature.toObject();
      features.emplace_back(object.value(QLatin1String("properties")).toObject().value(QLatin1String("shape_fid")).toInt(),
                            QString::fromUtf8(QJsonDocument(object.value(QLatin1String("geometry")).toObject())
                                                  .toJson(QJsonDocument::Compact)));
    }
    return features;
  }

  // Every feature of a GML file GDAL wrote: its shape_fid and the geometry element's text.
  static std::vector<std::pair<int, QString>> GmlFeatures(const QString &path)
  {
    std::vector<std::pair<int, QString>> features;
    const QString text = QString::fromUtf8(ReadGeoTextFixture(path));
    static const QRegularExpression feature(
        QStringLiteral("<ogr:geometryProperty>(.*?)</ogr:geometryProperty>.*?<ogr:shape_fid>(\\d+)</ogr:shape_fid>"),
        QRegularExpression::DotMatchesEverythingOption);
    for (const auto &match : feature.globalMatch(text))
      features.emplace_back(match.captured(2).toInt(), match.captured(1));
    return features;
  }

  std::map<std::string, std::unique_ptr<TGIS_LayerSHP>> layers;
};

const char *const GeoTextOracleLayers[] = {"countries", "disputed_borders"};

TEST_F(GeoTextGdalOracle, GdalGeoJsonReadsIntoOurShapes)
{
  for (const char *name : GeoTextOracleLayers) {
    const auto features = GeoJsonFeatures(geoJsonFixtureDir + QLatin1String(name) + ".geojson");
    EXPECT_GE(features.size(), 5u) << name;
    for (const auto &[fid, geometry] : features) {
      const auto read = GisShapeFromJSON(geometry);
      ASSERT_TRUE(read) << name << " " << fid;
      ExpectSameGeometry(*ShapeOf(name, fid), *read, std::string(name) + " " + std::to_string(fid));
    }
  }
}

TEST_F(GeoTextGdalOracle, GdalGml2AndGml3ReadIntoOurShapes)
{
  for (const char *name : GeoTextOracleLayers) {
    for (const char *format : {"GML2", "GML3"}) {
      const auto features = GmlFeatures(gmlFixtureDir + QLatin1String(name) + "." + QLatin1String(format) + ".gml");
      EXPECT_GE(features.size(), 5u) << name << " " << format;
      for (const auto &[fid, geometry] : features) {
        const auto read = GisShapeFromGML(geometry);
        ASSERT_TRUE(read) << name << " " << format << " " << fid;
        ExpectSameGeometry(*ShapeOf(name, fid), *read, std::string(name) + " " + format + " " + std::to_string(fid));
      }
    }
  }
}

// The shapes of our own files: the Natural Earth ones GDAL wrote, then a point, a multipoint and
// a collection; each with its WKT.
std::vector<std::unique_ptr<TGIS_Shape>> OwnGeoTextShapes(std::vector<std::unique_ptr<TGIS_Shape>> shapes)
{
  for (const char *wkt : {"POINT Z(44.5 40.25 1200)", "MULTIPOINT(14.5 35.9,14.25 36.05)",
                          "GEOMETRYCOLLECTION(POINT(1 2),LINESTRING(0 0,1 1),POLYGON((0 0,1 0,1 1,0 0)))"})
    shapes.push_back(GisShapeFromWKT(QString::fromLatin1(wkt)));
  return shapes;
}

// The lines of a feature collection holding our texts, one feature a line; GeoJSON, then GML.
QString OwnFeatureCollection(const std::vector<std::unique_ptr<TGIS_Shape>> &shapes, bool gml)
{
  QString out = gml ? QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<ogr:FeatureCollection "
                                     "xmlns:ogr=\"http://ogr.maptools.org/\" xmlns:gml=\"http://www.opengis.net/gml\">\n")
                    : QStringLiteral("{\"type\":\"FeatureCollection\",\"features\":[\n");
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    if (gml) {
      out += QStringLiteral("<gml:featureMember><ogr:ours><ogr:geometryProperty>%1</ogr:geometryProperty>"
                            "<ogr:index>%2</ogr:index></ogr:ours></gml:featureMember>\n")
                 .arg(shapes[i]->ExportToGML())
                 .arg(i);
    } else {
      out += QStringLiteral("{\"type\":\"Feature\",\"properties\":{\"index\":%1},\"geometry\":%2}%3\n")
                 .arg(i)
                 .arg(shapes[i]->ExportToJSON(), i + 1 < shapes.size() ? QStringLiteral(",") : QString());
    }
  }
  return out + (gml ? QStringLiteral("</ogr:FeatureCollection>\n") : QStringLiteral("]}\n"));
}

// The geometry WKT lines of `ogrinfo -al` output, in feature order.
std::vector<QString> OgrInfoGeometries(const QString &path)
{
  std::vector<QString> geometries;
  static const QRegularExpression wkt(QStringLiteral("^  ([A-Z]+( [ZM]+)? \\(.*)$"), QRegularExpression::MultilineOption);
  for (const auto &match : wkt.globalMatch(QString::fromUtf8(ReadGeoTextFixture(path)))) {
    QString geometry = match.captured(1);
    // GDAL writes each point of a multipoint in parentheses; our reader takes the bare list.
    if (geometry.startsWith(QLatin1String("MULTIPOINT")))
      geometry.replace(QLatin1String("(("), QLatin1String("(")).replace(QLatin1String("),("), QLatin1String(",")).replace(QLatin1String("))"), QLatin1String(")"));
    geometries.push_back(geometry);
  }
  return geometries;
}

TEST_F(GeoTextGdalOracle, GdalReadsOurTextsIntoTheWktWeWrite)
{
  // Copies at once: the layer hands out one shape object that the next look-up fills again.
  std::vector<std::unique_ptr<TGIS_Shape>> sources;
  for (const char *name : GeoTextOracleLayers)
    for (const auto &feature : GeoJsonFeatures(geoJsonFixtureDir + QLatin1String(name) + ".geojson"))
      sources.push_back(ShapeOf(name, feature.first)->CreateCopy());
  const auto shapes = OwnGeoTextShapes(std::move(sources));
  for (const bool gml : {false, true}) {
    const QString collection = OwnFeatureCollection(shapes, gml);
    const QString fileName = gml ? QStringLiteral("ours.gml") : QStringLiteral("ours.geojson");
    const QString dir = gml ? gmlFixtureDir : geoJsonFixtureDir;
    // The recorded files are what our writers still write, so GDAL's reading of them holds.
    EXPECT_EQ(QString::fromUtf8(ReadGeoTextFixture(dir + fileName)), collection) << fileName.toStdString();
    const std::vector<QString> geometries = OgrInfoGeometries(dir + fileName + QStringLiteral(".ogrinfo.txt"));
    ASSERT_EQ(geometries.size(), shapes.size()) << fileName.toStdString();
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      const auto gdal = GisShapeFromWKT(geometries[i]);
      ASSERT_TRUE(gdal) << fileName.toStdString() << " " << i;
      const std::string what = fileName.toStdString() + " " + std::to_string(i);
      if (shapes[i]->ShapeType() == gisShapeTypeComplex) {
        EXPECT_EQ(gdal->ExportToWKT(), shapes[i]->ExportToWKT()) << what;
        continue;
      }
      EXPECT_EQ(gdal->ShapeType(), shapes[i]->ShapeType()) << what;
      ExpectSameGeometry(*shapes[i], *gdal, what);
    }
  }
}

} // namespace
