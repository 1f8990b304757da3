// Every system of the projected catalogue against PROJ: two points of its area projected as PROJ
// projects them (tests/fixtures/cs/catalogue_golden.tsv, recorded by tools/catalogue_golden.py), and
// back to where they came from.

#include "tests/support/BuiltInCatalogue.h"

#include "gis/cs/GisCsProjections.h"
#include "gis/cs/GisCsUnits.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <set>

namespace {

constexpr double Deg = std::numbers::pi / 180;

// In the system's unit; the methods whose series or iterations PROJ computes otherwise get 1 cm.
double Tolerance(int32_t _method)
{
  static const std::set<int32_t> looser = {9819, 1041, 1042, 1043, 9812, 9815, 810132, 9811, 9818};
  return looser.contains(_method) ? 0.01 : 0.001;
}

struct TGoldenRow
{
  int32_t Code = 0;
  QString Definition;
  double Lon[2]{}, Lat[2]{};
  QString X[2], Y[2];  // empty: PROJ has no string; checked by the round trip only
};

std::vector<TGoldenRow> GoldenRows()
{
  std::vector<TGoldenRow> rows;
  QFile file(QStringLiteral(CARTEVA_TEST_FIXTURES "/cs/catalogue_golden.tsv"));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return rows;
  for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    if (line.startsWith(QLatin1Char('#')))
      continue;
    const QStringList f = line.split(QLatin1Char('\t'));
    if (f.size() != 11)
      continue;
    TGoldenRow row;
    row.Code = f[0].toInt();
    row.Definition = f[2];
    for (int i = 0; i < 2; ++i) {
      row.Lon[i] = f[3 + 4 * i].toDouble();
      row.Lat[i] = f[4 + 4 * i].toDouble();
      row.X[i] = f[5 + 4 * i];
      row.Y[i] = f[6 + 4 * i];
    }
    rows.push_back(row);
  }
  return rows;
}

} // namespace

TEST(CatalogueAgainstProj, EverySystemProjectsAsProjDoes)
{
  const std::vector<TGoldenRow> rows = GoldenRows();
  ASSERT_EQ(rows.size(), 4180u);  // 3923 EPSG and 257 ESRI-defined systems
  std::map<int32_t, int> missing;  // method: systems not in this build
  int checked = 0;
  for (const TGoldenRow &row : rows) {
    TGIS_CSProjectedCoordinateSystem *cs = GisCSProjectedCoordinateSystemListInstance()->ByEPSG(row.Code);
    if (!cs) {
      int32_t method = 0;
      for (const auto &step : {GisCSProjectedBuiltInSteps().EpsgSystems, GisCSProjectedBuiltInSteps().EsriSystems})
        for (const TGIS_CSProjectedRow &r : step)
          if (r.Code == row.Code)
            method = r.Projection;
      ASSERT_TRUE(MissingBuiltInMethods().contains(method)) << row.Code << " is missing from the catalogue";
      ++missing[method];
      continue;
    }
    ASSERT_EQ(cs->EPSG(), row.Code);
    TGIS_CSProjAbstract *projection = cs->Projection();
    const double unit = cs->Units()->Factor();
    const double tolerance = Tolerance(cs->ProjectionEPSG());
    for (int i = 0; i < 2; ++i) {
      TGIS_Point3D p{row.Lon[i] * Deg, row.Lat[i] * Deg, 0, 0};
      projection->Project3D_Ref(p);
      ASSERT_EQ(projection->Error(), 0) << row.Code << " point " << i;
      if (!row.X[i].isEmpty()) {
        EXPECT_NEAR(p.X / unit, row.X[i].toDouble(), tolerance) << row.Code << " " << row.Definition.toStdString();
        EXPECT_NEAR(p.Y / unit, row.Y[i].toDouble(), tolerance) << row.Code << " " << row.Definition.toStdString();
      }
      projection->Unproject3D_Ref(p);
      ASSERT_EQ(projection->Error(), 0) << row.Code << " point " << i << " back";
      EXPECT_NEAR(std::remainder(p.X / Deg - row.Lon[i], 360), 0, 1e-9) << row.Code;  // whatever turn
      EXPECT_NEAR(p.Y / Deg, row.Lat[i], 1e-9) << row.Code;
    }
    ++checked;
  }
  if (!missing.empty()) {
    std::string text;
    for (const auto &[method, count] : missing)
      text += " " + std::to_string(method) + " (" + std::to_string(count) + ")";
    GTEST_SKIP() << checked << " systems checked; not in this build, by method (systems):" << text;
  }
}
