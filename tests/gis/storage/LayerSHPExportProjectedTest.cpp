#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/storage/GisLayerSHP.h"
#include "gis/vector/GisShape.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

// The sample countries exported into a shapefile layer in EPSG 2180: the vertices converted as
// PROJ converts them (tests/fixtures/shape/countries_2180.txt) and the names with their accents.

namespace {

struct ProjectedVertexRecord
{
  QString name;
  std::int32_t vertex = 0;
  double lon = 0, lat = 0, easting = 0, northing = 0;
};

std::vector<ProjectedVertexRecord> readProjectedVertexRecords()
{
  std::vector<ProjectedVertexRecord> records;
  QFile file(QStringLiteral(CARTEVA_TEST_FIXTURES "/shape/countries_2180.txt"));
  if (!file.open(QIODevice::ReadOnly))
    return records;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    const QStringList cells = line.split(QLatin1Char(';'));
    if (line.startsWith(QLatin1Char('#')) || cells.size() != 6)
      continue;
    records.push_back({cells[0], cells[1].toInt(), cells[2].toDouble(), cells[3].toDouble(), cells[4].toDouble(),
                       cells[5].toDouble()});
  }
  return records;
}

// Each named shape's first part, keyed by name.
std::map<QString, std::vector<TGIS_Point>> firstPartsByName(TGIS_LayerVector &layer)
{
  std::map<QString, std::vector<TGIS_Point>> parts;
  for (TGIS_Shape *shape : layer.Loop()) {
    std::vector<TGIS_Point> &points = parts[shape->GetField(QStringLiteral("NAME")).AsString()];
    for (std::int32_t pos = 0; shape->GetNumParts() > 0 && pos < shape->GetPartSize(0); ++pos)
      points.push_back(shape->GetPoint(0, pos));
  }
  return parts;
}

} // namespace

TEST(LayerSHPExportProjected, CountriesInEpsg2180HoldPROJsVerticesAndTheirNames)
{
  const std::vector<ProjectedVertexRecord> records = readProjectedVertexRecords();
  ASSERT_GE(records.size(), 5u);

  TGIS_LayerSHP source;
  source.SetPath(QStringLiteral(CARTEVA_TEST_FIXTURES "/../../data/naturalearth/countries.shp"));
  source.Open();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("countries_2180.shp"));
  {
    TGIS_LayerSHP target;
    target.SetPath(path);
    target.SetCSByEPSG(2180);
    target.ImportLayer(&source, GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false);
  }
  TGIS_LayerSHP exported;
  exported.SetPath(path);
  exported.Open();
  EXPECT_EQ(exported.CS()->EPSG(), 2180);

  const auto before = firstPartsByName(source);
  const auto after = firstPartsByName(exported);
  for (const ProjectedVertexRecord &record : records) {
    SCOPED_TRACE(record.name.toStdString() + " vertex " + std::to_string(record.vertex));
    ASSERT_TRUE(before.count(record.name) && after.count(record.name));
    ASSERT_LT(std::size_t(record.vertex), after.at(record.name).size());
    const TGIS_Point lonLat = before.at(record.name)[std::size_t(record.vertex)];
    ASSERT_NEAR(lonLat.X, record.lon, 1e-9);
    ASSERT_NEAR(lonLat.Y, record.lat, 1e-9);
    const TGIS_Point converted = after.at(record.name)[std::size_t(record.vertex)];
    // The file holds the kernel's conversion of the vertex to the millimetre.
    const TGIS_Point kernel = exported.CS()->FromCS(source.CS(), lonLat);
    EXPECT_NEAR(converted.X, kernel.X, 0.001);
    EXPECT_NEAR(converted.Y, kernel.Y, 0.001);
    // PROJ takes WGS 84 and ETRF2000-PL as one datum for this pair, while the kernel's datum step
    // moves the points by 3 to 5 mm (mostly northwards); PROJ's values agree within a centimetre.
    EXPECT_NEAR(converted.X, record.easting, 0.01);
    EXPECT_NEAR(converted.Y, record.northing, 0.01);
  }
  for (const char *name : {"Åland", "Côte d'Ivoire", "Curaçao", "São Tomé and Principe"})
    EXPECT_TRUE(after.count(QString::fromUtf8(name))) << name;
}
