#pragma once

#include "tests/support/NumericConstants.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <numbers>
#include <vector>

// A reference table recorded with PROJ (tests/fixtures/projections, see the header of each file):
// longitude and latitude in degrees, easting and northing in metres, one point per line. Geocentric
// tables add the height before and Z after: longitude latitude height X Y Z.
struct TProjFixtureRow
{
  double Lon;
  double Lat;
  double E;
  double N;
  double H = 0;
  double Z = 0;
};

inline QString ProjFixturePath(const QString &_name)
{
  return QStringLiteral(CARTEVA_TEST_FIXTURES "/projections/") + _name + QStringLiteral(".txt");
}

inline std::vector<TProjFixtureRow> ReadProjFixture(const QString &_name)
{
  std::vector<TProjFixtureRow> rows;
  QFile file(ProjFixturePath(_name));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return rows;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
      continue;
    const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() == 4)
      rows.push_back({parts[0].toDouble(), parts[1].toDouble(), parts[2].toDouble(), parts[3].toDouble()});
    else if (parts.size() == 6)
      rows.push_back({parts[0].toDouble(), parts[1].toDouble(), parts[3].toDouble(), parts[4].toDouble(),
                      parts[2].toDouble(), parts[5].toDouble()});
  }
  return rows;
}

// The PROJ command that recorded a table (the second line of its header), empty when missing.
inline QString ReadProjFixtureCommand(const QString &_name)
{
  QFile file(ProjFixturePath(_name));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return QString();
  file.readLine();
  const QString line = QString::fromUtf8(file.readLine()).trimmed();
  return line.startsWith(QLatin1String("# ")) ? line.mid(2) : QString();
}
