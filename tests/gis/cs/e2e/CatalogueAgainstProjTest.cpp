// Every system of the projected catalogue against PROJ: two points of its area projected as PROJ
// projects them (tests/fixtures/cs/catalogue_golden.tsv, recorded by tools/catalogue_golden.py), and
// back to where they came from.

#include "tests/support/BuiltInCatalogue.h"

#include "gis/cs/GisCsProjections.h"
#include "gis/cs/GisCsUnits.h"
#include "tests/support/NumericConstants.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <set>

namespace {


// In the system's unit; the methods whose series or iterations PROJ computes otherwise get 1 cm.
double Tolerance(int32_t _method)
{
  static const std::set<int32_t> looser = {9819, 1041, 1042, 1043, 9812, 9815, 810132, 9811, 9818};
  return looser.contains(_method) ? 0.01 : 0.001;
}

// Degrees within which a point comes back. The transverse Mercator and Cassini series invert only
// approximately: 2e-8 degrees (2 mm) on points 3 to 6 degrees from the central meridian.
double ReturnTolerance(int32_t _method)
{
  static const std::set<int32_t> series = {9807, 9808, 9806};
  return series.contains(_method) ? 2e-8 : 1e-9;
}

constexpr double NotCompared = -1;

// Systems held to other bounds, each with the reason (reviewed): the forward bound in the system's
// unit and the return bound in degrees, for one point (0, 1) or both (-1).
struct TReviewed
{
  int32_t Code;
  int Point;
  double Forward;
  double Return;
  const char *Why;
};

constexpr TReviewed Reviewed[] = {
    // Inherited dataset errors, kept as stored projects name them (PROJ has the same).
    {2156, -1, 0.001, 1e-4, "UTM zone 59S for American Samoa: 12 degrees from the central meridian"},
    {26591, -1, 0.001, 1e-5, "the central meridian counted from Rome: 12 degrees from the area"},
    {26592, -1, 0.001, 1e-5, "the central meridian counted from Rome: 12 degrees from the area"},
    // Areas far from the central meridian (the Azores and Madeira on the mainland's grid).
    {102160, 0, 0.001, 1e-5, "a point 12.75 degrees from the central meridian"},
    {102164, 0, 0.001, 1e-5, "a point 12.75 degrees from the central meridian"},
    {102165, 0, 0.001, 1e-5, "a point 12.75 degrees from the central meridian"},
    {28191, -1, 0.001, 1e-7, "Cassini series 2.8 degrees from the central meridian"},
    // The world points beyond a method's reach: 100 degrees from the centre.
    {53021, 1, NotCompared, NotCompared, "polyconic 100 degrees from the central meridian"},
    {54021, 1, NotCompared, NotCompared, "polyconic 100 degrees from the central meridian"},
    {53028, 1, NotCompared, NotCompared, "Cassini 100 degrees from the central meridian"},
    {54028, -1, NotCompared, NotCompared, "ellipsoidal Cassini 10 and 100 degrees from the central meridian"},
    {53026, 1, NotCompared, NotCompared, "stereographic beyond the hemisphere of its centre"},
    // A point on the meridian opposite the centre: the window ends 0.01 degrees short of it.
    {3571, 0, 500, 0.011, "a point 180 degrees from the central meridian"},
    // Method conventions that differ from PROJ's by design.
    {53030, -1, 10000, 1e-5,
     "Robinson table with 0.4968 at 40 degrees (PROJ: 0.4958); its rows meet unevenly at the 20 degree knot"},
    {54030, -1, 10000, 1e-5,
     "Robinson table with 0.4968 at 40 degrees (PROJ: 0.4958); its rows meet unevenly at the 20 degree knot"},
    {54003, -1, 13000, 1e-9, "spherical Miller on the semi-major axis; PROJ's ESRI import takes the authalic radius"},
    // ESRI's azimuth 337.25556 is rounded; the rows keep the EPSG twin's 337 15 20.
    {102120, -1, 1.5, 1e-9, "ESRI's rounded azimuth in PROJ's string"},
    {102121, -1, 1.5, 1e-9, "ESRI's rounded azimuth in PROJ's string"},
    {102122, -1, 0.5, 1e-9, "ESRI's rounded azimuth in PROJ's string"},
    {102123, -1, 0.5, 1e-9, "ESRI's rounded azimuth in PROJ's string"},
};

const TReviewed *ReviewedOf(int32_t _code, int _point)
{
  for (const TReviewed &r : Reviewed)
    if (r.Code == _code && (r.Point < 0 || r.Point == _point))
      return &r;
  return nullptr;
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
  std::vector<std::string> differing;
  const auto differ = [&](const TGoldenRow &_row, int _point, const std::string &_what) {
    differing.push_back(std::to_string(_row.Code) + " point " + std::to_string(_point) + ": " + _what + "  [" +
                        _row.Definition.toStdString() + "]");
  };
  for (const TGoldenRow &row : rows) {
    TGIS_CSProjectedCoordinateSystem *cs = GisCSProjectedCoordinateSystemListInstance()->ByEPSG(row.Code);
    if (!cs || cs->EPSG() != row.Code) {
      differ(row, 0, "not in the catalogue");
      continue;
    }
    TGIS_CSProjAbstract *projection = cs->Projection();
    const double unit = cs->Units()->Factor();
    for (int i = 0; i < 2; ++i) {
      const TReviewed *reviewed = ReviewedOf(row.Code, i);
      const double tolerance = reviewed ? reviewed->Forward : Tolerance(cs->ProjectionEPSG());
      const double returnTolerance = reviewed ? reviewed->Return : ReturnTolerance(cs->ProjectionEPSG());
      TGIS_Point3D p{row.Lon[i] * Deg, row.Lat[i] * Deg, 0, 0};
      projection->Project3D_Ref(p);
      if (projection->Error() != 0) {
        if (tolerance != NotCompared)
          differ(row, i, "projection error " + std::to_string(projection->Error()));
        continue;
      }
      if (!row.X[i].isEmpty() && tolerance != NotCompared) {
        const double dx = p.X / unit - row.X[i].toDouble();
        const double dy = p.Y / unit - row.Y[i].toDouble();
        if (!(std::fabs(dx) <= tolerance && std::fabs(dy) <= tolerance))
          differ(row, i, "off by " + std::to_string(dx) + ", " + std::to_string(dy));
      }
      if (returnTolerance == NotCompared)
        continue;
      projection->Unproject3D_Ref(p);
      if (projection->Error() != 0) {
        differ(row, i, "inverse error " + std::to_string(projection->Error()));
        continue;
      }
      const double dlon = std::remainder(p.X / Deg - row.Lon[i], 360);  // whatever turn
      const double dlat = p.Y / Deg - row.Lat[i];
      if (!(std::fabs(dlon) <= returnTolerance && std::fabs(dlat) <= returnTolerance))
        differ(row, i, "returns off by " + std::to_string(dlon * 1e9) + "e-9, " + std::to_string(dlat * 1e9) + "e-9 deg");
    }
  }
  std::string text;
  for (const std::string &line : differing)
    text += line + "\n";
  EXPECT_TRUE(differing.empty()) << differing.size() << " differences:\n" << text;
}
