#pragma once

#include "gis/core/GisTypes.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <vector>

// Points of EPSG 4326 with their coordinates in EPSG 2180 as PROJ gives them
// (tests/fixtures/vector/cs_copy_4326_2180.txt, made as its COMMANDS.txt says).
namespace RecordedConversionsForTests {

struct Row
{
  TGIS_Point3D geographic;  // longitude, latitude, height
  TGIS_Point3D projected;   // easting, northing, height
};

inline std::vector<Row> Wgs84ToPoland1992()
{
  std::vector<Row> rows;
  QFile file(QStringLiteral(CARTEVA_TEST_FIXTURES "/vector/cs_copy_4326_2180.txt"));
  if (!file.open(QIODevice::ReadOnly))
    return rows;
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
      continue;
    const QStringList v = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (v.size() != 6)
      continue;
    rows.push_back({{v[0].toDouble(), v[1].toDouble(), v[2].toDouble(), 0},
                    {v[3].toDouble(), v[4].toDouble(), v[5].toDouble(), 0}});
  }
  return rows;
}

} // namespace RecordedConversionsForTests
