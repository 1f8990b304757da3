/*
 * Gives the clause tests their input systems and an independent way to read what comes out. A
 * system code is looked up in a constant table of projected definitions, whose degree values are
 * turned into radians just before a coordinate system is built from them. Recorded GDAL output is
 * loaded from text fixtures into a map of keys to values. Clauses are then broken into numbers by
 * a regular expression, so that the tests compare numbers and not spelling, and single parameters
 * are picked out of recorded WKT the same way.
 */
#pragma once

#include "gis/cs/GisCsGeographicList.h"
#include "gis/cs/GisCsProjList.h"
#include "gis/cs/GisCsProjected.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

// Systems, recorded GDAL clauses and a clause parser of their own for the MapInfo clause tests.

// A projected system as the EPSG dataset defines it: angles in degrees (longitudes from the prime
// meridian of the geographic system), the false origin in metres, a scale factor of 0 meaning 1.
struct TMapinfoSystemDefinition
{
  int32_t Code;
  int32_t Geocs;
  int32_t Units;
  int32_t Method;
  // Addressed by position, in the order in which MapinfoParameters fills the parameter record. A
  // row may stop early: the elements it leaves out are zero.
  std::array<double, 19> Values;
};

// Searched from the top by code, so each code must stand here once. False origins stay in metres
// even where the unit is a foot: 2236 holds 200000.0001016, which its clause gives as
// 656166.666999999 survey feet.
inline constexpr TMapinfoSystemDefinition MapinfoSystemDefinitions[] = {
    {32633, 4326, 9001, 9807, {15, 0, 500000, 0, 0, 0, 0, 0, 0.9996, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {32733, 4326, 9001, 9807, {15, 0, 500000, 10000000, 0, 0, 0, 0, 0.9996, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {27700, 4277, 9001, 9807, {-2, 49, 400000, -100000, 0, 0, 0, 0, 0.9996012717, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {2236, 4269, 9003, 9807,
     {-81, 24.3333333333333, 200000.0001016, 0, 0, 0, 0, 0, 0.999941177, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {3395, 4326, 9001, 9804, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {3388, 4284, 9001, 9805, {51, 0, 0, 0, 42, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {2154, 4171, 9001, 9802, {3, 46.5, 700000, 6600000, 49, 44, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {2227, 4269, 9003, 9802,
     {-120.5, 36.5, 2000000.0001016, 500000.0001016, 38.4333333333333, 37.0666666666667, 0, 0, 1, 0, 0, 0, 0, 0, 0,
      0, 0, 0, 0}},
    {3034, 4258, 9001, 9802, {10, 52, 4000000, 2800000, 35, 65, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {5070, 4269, 9001, 9822, {-96, 23, 0, 0, 29.5, 45.5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {3035, 4258, 9001, 9820, {10, 52, 4321000, 3210000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {3575, 4326, 9001, 9820, {10, 90, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {102018, 4326, 9001, 810054, {0, 90, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {27200, 4272, 9001, 9811, {173, -41, 2510000, 6023150, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {3068, 4314, 9001, 9806,
     {13.6272036666667, 52.4186482777778, 40000, 10000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {29101, 4618, 9001, 9818, {-54, 0, 5000000, 10000000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {5513, 4156, 9001, 9819,
     {0, 0, 0, 0, 0, 0, 78.5, 0, 0.9999, 24.8333333333333, 49.5, 30.2881397222222, 0, 0, 0, 0, -1, 1, 90}},
    {2065, 4818, 9001, 9819,
     {0, 0, 0, 0, 0, 0, 78.5, 0, 0.9999, 42.5, 49.5, 30.2881397222222, 0, 0, 0, 0, -1, 1, 90}},
    {5514, 4156, 9001, 1041,
     {0, 0, 0, 0, 0, 0, 78.5, 0, 0.9999, 24.8333333333333, 49.5, 30.2881397222222, 0, 0, 0, 0, 0, 0, 0}},
    {3078, 4269, 9001, 9812,
     {0, 0, 2546731.496, -4354009.816, 0, 0, 0, 0, 0.9996, -86, 45.3091666666667, 337.25556, 0, 0, 0, 0, 0, 0,
      337.25556}},
    {21781, 4149, 9001, 810132,
     {0, 0, 600000, 200000, 0, 0, 0, 0, 1, 7.43958333333333, 46.9524055555556, 90, 0, 0, 0, 0, 0, 0, 0}},
    {3413, 4326, 9001, 9829, {-45, 0, 0, 0, 70, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {32661, 4326, 9001, 9810, {0, 90, 2000000, 2000000, 0, 0, 0, 0, 0.994, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {27572, 4807, 9001, 9801, {0, 46.8, 600000, 2200000, 0, 0, 0, 0, 0.99987742, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {3857, 4326, 9001, 1024, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {28992, 4289, 9001, 9809,
     {5.38763888888889, 52.1561605555556, 155000, 463000, 0, 0, 0, 0, 0.9999079, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {32662, 4326, 9001, 9823, {}},
    {54003, 4326, 9001, 810034, {}},
    {54008, 4326, 9001, 810025, {}},
    {54009, 4326, 9001, 810040, {}},
    {54010, 4326, 9001, 810026, {}},
    {54012, 4326, 9001, 810021, {}},
    {54016, 4326, 9001, 810088, {}},
    {54030, 4326, 9001, 810060, {}},
    {54034, 4326, 9001, 810012, {}},
    {102016, 4326, 9001, 810003, {0, 90}},
    {102026, 4326, 9001, 810024, {95, 30, 0, 0, 15, 65}},
};

// The parameter record of degree values: angles to radians, the rest as they are.
inline TGIS_CSProjParameters MapinfoParameters(const std::array<double, 19> &_values)
{
  constexpr double deg = std::numbers::pi / 180;
  const auto &v = _values;
  // The order here must follow the fields of the record, since nothing but position ties them
  // together. Element 7 needs the cast because braces refuse to narrow a double to an integer. For
  // 32633 the 15 becomes about 0.2618 and 500000 stays; for 5070 the scale of 0 becomes 1.
  return {v[0] * deg,  v[1] * deg,  v[2],        v[3],        v[4] * deg,  v[5] * deg,  v[6] * deg,
          int32_t(v[7]), v[8] == 0 ? 1 : v[8], v[9] * deg, v[10] * deg, v[11] * deg, v[12] * deg, v[13] * deg,
          v[14] * deg, v[15] * deg, v[16],     v[17],       v[18] * deg};
}

// A projected system of the definitions; nil for a code they do not hold.
inline std::unique_ptr<TGIS_CSProjectedCoordinateSystem> MakeMapinfoSystem(int32_t _code)
{
  // Each call builds a new object that the caller owns, so a pointer taken from it with get() is
  // good only as long as the returned one lives.
  for (const TMapinfoSystemDefinition &d : MapinfoSystemDefinitions)
    if (d.Code == _code)
      return std::make_unique<TGIS_CSProjectedCoordinateSystem>(d.Code, QStringLiteral("system_%1").arg(d.Code),
                                                                d.Geocs, d.Units, d.Method,
                                                                MapinfoParameters(d.Values));
  return nullptr;
}

// The table row itself, with its angles still in degrees, or nullptr for a code not in the table.
// The row is static, so the caller must not delete it.
inline const TMapinfoSystemDefinition *MapinfoDefinition(int32_t _code)
{
  for (const TMapinfoSystemDefinition &d : MapinfoSystemDefinitions)
    if (d.Code == _code)
      return &d;
  return nullptr;
}

// The numbers of a clause, read independently of the reader under test.
struct TMapinfoClause
{
  // Stays false, with the other fields zero or empty, when the text is not an Earth clause of the
  // expected form.
  bool Earth = false;
  int32_t Projection = 0;
  int32_t Datum = 0;
  QString Units;
  std::vector<double> Values;
};

inline TMapinfoClause ParseMapinfoClause(const QString &_clause)
{
  TMapinfoClause result;
  // Leading blanks are allowed because the writer starts its clauses with one. Unit and values are
  // optional only together: "Projection 1, 104" matches without them, while "Projection 8, 104,
  // "m", 15,0,0.9996,500000,0" gives 8, 104, m and five values.
  static const QRegularExpression earth(
      QStringLiteral(R"(^\s*CoordSys Earth Projection\s+(\d+),\s*(\d+)(?:,\s*\"([^\"]*)\",\s*(.*))?$)"));
  const QRegularExpressionMatch m = earth.match(_clause);
  if (!m.hasMatch())
    return result;
  result.Earth = true;
  result.Projection = m.captured(1).toInt();
  result.Datum = m.captured(2).toInt();
  result.Units = m.captured(3);
  // A clause without values leaves this capture empty; skipping empty parts then gives no values
  // instead of a single 0.
  for (const QString &value : m.captured(4).split(QLatin1Char(','), Qt::SkipEmptyParts))
    result.Values.push_back(value.trimmed().toDouble());
  return result;
}

// The lines of a recorded table: "<key> | <value>", comments skipped.
inline QMap<QString, QString> ReadMapinfoFixture(const QString &_name)
{
  QMap<QString, QString> rows;
  QFile file(QStringLiteral(CARTEVA_TEST_FIXTURES "/cs/") + _name);
  // A file that cannot be opened gives an empty map, which the tests have to check for before they
  // look up a key.
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return rows;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
      continue;
    // Only the first separator splits the line, so a value may contain further bars. Lines without
    // one are ignored, and a repeated key keeps its last value.
    const qsizetype bar = line.indexOf(QStringLiteral(" | "));
    if (bar > 0)
      rows.insert(line.left(bar), line.mid(bar + 3));
  }
  return rows;
}

// A WKT PARAMETER value or TOWGS84 list as GDAL wrote it.
inline std::optional<double> MapinfoWktParameter(const QString &_wkt, const QString &_name)
{
  // Built on each call because the name is part of the pattern. It goes in unescaped and is
  // matched with its case.
  const QRegularExpression re(QStringLiteral("PARAMETER\\[\"%1\",([-0-9.eE+]+)\\]").arg(_name));
  const QRegularExpressionMatch m = re.match(_wkt);
  // A missing parameter is thus told apart from one written as 0.
  if (!m.hasMatch())
    return std::nullopt;
  return m.captured(1).toDouble();
}

inline std::vector<double> MapinfoWktToWgs84(const QString &_wkt)
{
  static const QRegularExpression re(QStringLiteral("TOWGS84\\[([^\\]]*)\\]"));
  std::vector<double> values;
  const QRegularExpressionMatch m = re.match(_wkt);
  if (m.hasMatch())
    for (const QString &v : m.captured(1).split(QLatin1Char(',')))
      values.push_back(v.toDouble());
  return values;
}
