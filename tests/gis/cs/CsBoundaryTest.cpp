#include "gis/cs/GisCsGeographicList.h"
#include "gis/cs/GisCsProjections.h"
#include "gis/cs/GisCsUnknown.h"
#include "gis/cs/GisCsValidArea.h"
#include "gis/vector/GisShapePolygon.h"

#include "tests/gis/cs/CsProjectedSystems.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

// The boundary polygons of the kinds of coordinate system, the area two systems share and the
// boundary method of the extent conversions.

namespace {

constexpr double BoundaryPi = std::numbers::pi;

// Works within 0.5 radians of (0, 0) except in a slit running east from x = 0.2 along the X axis
// (|y| < 0.1), where it fails with Error 100: its boundary has a notch, which an extent can meet on
// both sides. Own coordinates are WGS 84 radians times 1000.
class TSlitSystemForBoundaryTest final : public TGIS_CSCoordinateSystem
{
public:
  TSlitSystemForBoundaryTest() : TGIS_CSCoordinateSystem(-1, QStringLiteral("Slit")) {}

  void FromWGS3D_Ref(TGIS_Point3D &_ptg) override
  {
    FError = Works(_ptg.X, _ptg.Y) ? 0 : 100;
    if (FError == 0) {
      _ptg.X *= 1000;
      _ptg.Y *= 1000;
    }
  }
  void ToWGS3D_Ref(TGIS_Point3D &_ptg) override
  {
    FError = Works(_ptg.X / 1000, _ptg.Y / 1000) ? 0 : 100;
    if (FError == 0) {
      _ptg.X /= 1000;
      _ptg.Y /= 1000;
    }
  }

private:
  static bool Works(double _x, double _y) { return std::hypot(_x, _y) <= 0.5 && !(_x > 0.2 && std::fabs(_y) < 0.1); }
};

struct PolarGridPoint
{
  TGIS_Point wgs;
  TGIS_Point projected;
};

std::vector<PolarGridPoint> readPolarGrid()
{
  std::vector<PolarGridPoint> grid;
  QFile file(QStringLiteral(CARTEVA_TEST_FIXTURES "/cs/utm33n_polar_grid.txt"));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return grid;
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (line.startsWith(QLatin1Char('#')))
      continue;
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() == 4)
      grid.push_back({{words[0].toDouble(), words[1].toDouble()}, {words[2].toDouble(), words[3].toDouble()}});
  }
  return grid;
}

} // namespace

TEST(CsBoundary, GeographicUnknownAndProjectedBoundaries)
{
  TGIS_CSGeographicCoordinateSystem *wgs84 = GisCSGeographicCoordinateSystemListInstance()->ByEPSG(4326);
  ASSERT_TRUE(wgs84);
  const std::unique_ptr<TGIS_ShapePolygon> globe = wgs84->GetBoundaryShape(true);
  ASSERT_TRUE(globe);
  ASSERT_EQ(globe->GetPartSize(0), 5);
  const TGIS_Point corners[] = {{-BoundaryPi, -BoundaryPi / 2},
                                {-BoundaryPi, BoundaryPi / 2},
                                {BoundaryPi, BoundaryPi / 2},
                                {BoundaryPi, -BoundaryPi / 2},
                                {-BoundaryPi, -BoundaryPi / 2}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(globe->GetPoint(0, i).X, corners[i].X);
    EXPECT_EQ(globe->GetPoint(0, i).Y, corners[i].Y);
  }

  TGIS_CSUnknownCoordinateSystem *unknown = GisCSUnknownCoordinateSystemInstance();
  EXPECT_FALSE(unknown->GetBoundaryShape(true));
  EXPECT_FALSE(unknown->BoundingPolygon(wgs84));
  EXPECT_FALSE(wgs84->BoundingPolygon(unknown));
  EXPECT_FALSE(wgs84->BoundingPolygon(nullptr));

  const std::unique_ptr<TGIS_CSProjectedCoordinateSystem> utm = MakeUtm33N();
  const std::unique_ptr<TGIS_ShapePolygon> boundary = utm->GetBoundaryShape(true);
  ASSERT_TRUE(boundary);
  ASSERT_EQ(boundary->GetNumParts(), 1);
  const std::int32_t points = boundary->GetPartSize(0);
  // 72 rays, the ring closed by its kind.
  EXPECT_GE(points, 72);
  EXPECT_LE(points, 73);
  const TGIS_Point origin = utm->Projection()->ValidityOriginWGS();
  EXPECT_NEAR(boundary->GetPoint(0, 0).X, origin.X, 1e-12);
  EXPECT_LT(boundary->GetPoint(0, 0).Y, origin.Y);

  const std::unique_ptr<TGIS_ShapePolygon> projected = utm->GetBoundaryShape(false);
  ASSERT_TRUE(projected);
  const TGIS_Point south = utm->FromWGS(boundary->GetPoint(0, 0));
  EXPECT_NEAR(projected->GetPoint(0, 0).X, south.X, 1e-6);
  EXPECT_NEAR(projected->GetPoint(0, 0).Y, south.Y, 1e-6);

  // The area UTM 33N shares with the geographic system is its own, in its own coordinates.
  const std::unique_ptr<TGIS_ShapePolygon> common = utm->BoundingPolygon(wgs84);
  ASSERT_TRUE(common);
  EXPECT_NEAR(common->Area(), projected->Area(), 1e-6 * projected->Area());
}

TEST(CsBoundary, ExtentCrossingTheValidAreaCoversTheReferenceGrid)
{
  const std::vector<PolarGridPoint> grid = readPolarGrid();
  ASSERT_EQ(grid.size(), 21u * 15u);
  const std::unique_ptr<TGIS_CSProjectedCoordinateSystem> utm = MakeUtm33N();
  const TGIS_Extent extent{5 * ProjDeg, 75 * ProjDeg, 25 * ProjDeg, 90 * ProjDeg};
  TGIS_CSValidArea area(*utm, utm->Projection()->ValidityOriginWGS(), utm->Projection()->ValidityExtentWGS());
  ASSERT_EQ(area.MethodFromWGS(extent), gisCSExtentByBoundary);

  const TGIS_Extent converted = utm->ExtentFromWGS(extent);
  ASSERT_EQ(utm->Error(), 0);
  TGIS_Extent reference{1.7e308, 1.7e308, -1.7e308, -1.7e308};
  double step = 0;
  for (const PolarGridPoint &p : grid) {
    reference = {std::min(reference.XMin, p.projected.X), std::min(reference.YMin, p.projected.Y),
                 std::max(reference.XMax, p.projected.X), std::max(reference.YMax, p.projected.Y)};
    for (const PolarGridPoint &q : grid)
      if (std::fabs(q.wgs.X - p.wgs.X) + std::fabs(q.wgs.Y - p.wgs.Y) == 1)
        step = std::max(step, std::hypot(q.projected.X - p.projected.X, q.projected.Y - p.projected.Y));
  }
  // Every grid point covered (to the millimetres by which the projections differ), and no more
  // than one grid step beyond them.
  constexpr double Agreement = 0.01;
  EXPECT_LE(converted.XMin, reference.XMin + Agreement);
  EXPECT_LE(converted.YMin, reference.YMin + Agreement);
  EXPECT_GE(converted.XMax, reference.XMax - Agreement);
  EXPECT_GE(converted.YMax, reference.YMax - Agreement);
  EXPECT_GE(converted.XMin, reference.XMin - step);
  EXPECT_GE(converted.YMin, reference.YMin - step);
  EXPECT_LE(converted.XMax, reference.XMax + step);
  EXPECT_LE(converted.YMax, reference.YMax + step);
}

TEST(CsBoundary, BoundaryMethodConvertsEveryPartOfTheOverlap)
{
  TSlitSystemForBoundaryTest slit;
  TGIS_CSValidArea area(slit, {0, 0}, {-1, -1, 1, 1});
  // East of the notch's tip and on both sides of it: the overlap comes in two parts.
  const TGIS_Extent extent{0.3, -0.3, 0.45, 0.3};
  ASSERT_EQ(area.MethodFromWGS(extent), gisCSExtentByBoundary);
  const std::optional<TGIS_Extent> converted = area.ExtentFromWGS(extent);
  ASSERT_TRUE(converted);
  EXPECT_LT(converted->YMin, -250);
  EXPECT_GT(converted->YMax, 250);
  EXPECT_NEAR(converted->XMin, 300, 1e-9);

  // Wholly outside the valid area: nothing converts.
  EXPECT_FALSE(area.ExtentFromWGS({0.6, 0.6, 0.9, 0.9}));
}
