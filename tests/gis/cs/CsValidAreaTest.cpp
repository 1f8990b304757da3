#include "gis/core/GisPointsAndExtents.h"
#include "gis/cs/GisCsGeographicList.h"
#include "gis/cs/GisCsProjections.h"
#include "gis/cs/GisCsValidArea.h"

#include "tests/gis/cs/CsProjectedSystems.h"
#include "tests/support/NumericConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <stdexcept>

namespace {

constexpr TGIS_Extent Globe{-Pi, -Pi / 2, Pi, Pi / 2};

// The northing of web Mercator at a latitude (degrees), and back.
double WebNorthing(double _lat)
{
  return 6378137 * std::log(std::tan(Pi / 4 + _lat * Deg / 2));
}

double WebLatitude(double _northing)
{
  return 2 * std::atan(std::exp(_northing / 6378137)) - Pi / 2;
}

TGIS_CSValidArea AreaOf(TGIS_CSProjectedCoordinateSystem &_cs)
{
  return TGIS_CSValidArea(_cs, _cs.Projection()->ValidityOriginWGS(), _cs.Projection()->ValidityExtentWGS());
}

// The extent of an extent's outline, converted point by point at 2000 points per edge: what the
// sampled conversions approach.
TGIS_Extent DenseOutline(const std::function<TGIS_Point(const TGIS_Point &)> &_convert, const TGIS_Extent &_extent)
{
  constexpr int Steps = 2000;
  TGIS_Extent result = GIS_CS_GROWING_EXTENT;
  for (int i = 0; i <= Steps; ++i) {
    const double x = _extent.XMin + (_extent.XMax - _extent.XMin) * i / Steps;
    const double y = _extent.YMin + (_extent.YMax - _extent.YMin) * i / Steps;
    for (const TGIS_Point &p : {TGIS_Point{x, _extent.YMin}, TGIS_Point{x, _extent.YMax}, TGIS_Point{_extent.XMin, y},
                                TGIS_Point{_extent.XMax, y}}) {
      const TGIS_Point q = _convert(p);
      result = {std::min(result.XMin, q.X), std::min(result.YMin, q.Y), std::max(result.XMax, q.X),
                std::max(result.YMax, q.Y)};
    }
  }
  return result;
}

void ExpectValidAreaExtent(const TGIS_Extent &_actual, const TGIS_Extent &_expected, double _tolerance)
{
  EXPECT_NEAR(_actual.XMin, _expected.XMin, _tolerance);
  EXPECT_NEAR(_actual.YMin, _expected.YMin, _tolerance);
  EXPECT_NEAR(_actual.XMax, _expected.XMax, _tolerance);
  EXPECT_NEAR(_actual.YMax, _expected.YMax, _tolerance);
}

void ExpectFailed(const TGIS_CSCoordinateSystem &_cs, const TGIS_Extent &_result)
{
  EXPECT_EQ(_cs.Error(), GIS_CS_ERROR_EXTENT);
  ExpectValidAreaExtent(_result, GIS_CS_GROWING_EXTENT, 0);
}

// A system that works within 0.5 radians of (0, 0) and fails outside: with Error 100, or by raising.
// Its own coordinates are WGS 84 radians times 1000.
class TDiscSystem final : public TGIS_CSCoordinateSystem
{
public:
  explicit TDiscSystem(bool _raises) : TGIS_CSCoordinateSystem(-1, QStringLiteral("Disc")), FRaises(_raises) {}

  static constexpr double Radius = 0.5;

  void FromWGS3D_Ref(TGIS_Point3D &_ptg) override
  {
    FError = 0;
    if (Fails(_ptg.X, _ptg.Y))
      return;
    _ptg.X *= 1000;
    _ptg.Y *= 1000;
  }
  void ToWGS3D_Ref(TGIS_Point3D &_ptg) override
  {
    FError = 0;
    if (!Fails(_ptg.X / 1000, _ptg.Y / 1000)) {
      _ptg.X /= 1000;
      _ptg.Y /= 1000;
    }
  }

private:
  bool Fails(double _x, double _y)
  {
    if (std::hypot(_x, _y) <= Radius)
      return false;
    if (FRaises)
      throw std::runtime_error("outside");
    FError = 100;
    return true;
  }

  bool FRaises;
};

} // namespace

TEST(CsValidArea, RaysFindTheEdgeOfTheWorkingArea)
{
  for (const bool raises : {false, true}) {
    TDiscSystem disc(raises);
    TGIS_CSValidArea area(disc, {0, 0}, {-1, -1, 1, 1});
    const std::vector<TGIS_CSAreaSample> &boundary = area.Boundary();
    ASSERT_EQ(boundary.size(), 72u) << raises;
    // The first ray points south, the 19th east.
    EXPECT_NEAR(boundary[0].WGS.X, 0, 1e-15);
    EXPECT_NEAR(boundary[0].WGS.Y, -TDiscSystem::Radius, 2e-7);
    EXPECT_NEAR(boundary[18].WGS.X, TDiscSystem::Radius, 2e-7);
    for (const TGIS_CSAreaSample &s : boundary) {
      EXPECT_NEAR(std::hypot(s.WGS.X, s.WGS.Y), TDiscSystem::Radius, 2e-7);
      EXPECT_NEAR(s.Projected.X, s.WGS.X * 1000, 1e-9);
    }

    // A limit cuts the rays short; a projected limit too; a limit without the origin's surroundings
    // leaves nothing.
    EXPECT_NEAR(area.Ray(Pi / 2, {-1, -1, 0.25, 1}, nullptr)->WGS.X, 0.25, 2e-7);
    const TGIS_Extent projectedLimit{-100, -100, 100, 100};
    EXPECT_NEAR(area.Ray(Pi, {-1, -1, 1, 1}, &projectedLimit)->WGS.Y, 0.1, 2e-7);
    EXPECT_FALSE(area.Ray(0, {0.5, 0.5, 1, 1}, nullptr));
  }
}

TEST(CsValidArea, TheMethodFollowsTheExtent)
{
  const std::unique_ptr<TGIS_CSProjectedCoordinateSystem> utm = MakeUtm33N();
  TGIS_CSValidArea area = AreaOf(*utm);
  struct Case
  {
    TGIS_Extent Extent;
    TGIS_CSExtentMethod Method;
  };
  // UTM zone 33: origin (15, 0) degrees, valid 79.99 degrees either side and to 89.99 north and south.
  const Case fromWGS[] = {
      {{16 * Deg, 48 * Deg, 16 * Deg, 48 * Deg}, gisCSExtentByCorners},    // a point
      {{10 * Deg, 48 * Deg, 20 * Deg, 48 * Deg}, gisCSExtentByCorners},    // a line
      {{15 * Deg, 40 * Deg, 25 * Deg, 50 * Deg}, gisCSExtentByCorners},    // the left edge runs through the origin
      {{10 * Deg, 0, 20 * Deg, 10 * Deg}, gisCSExtentByCorners},           // the bottom edge too
      {Globe, gisCSExtentByRays},                                          // around the origin
      {{10 * Deg, -5 * Deg, 20 * Deg, 5 * Deg}, gisCSExtentByRays},        //
      {{14.5 * Deg, -5 * Deg, 20 * Deg, 5 * Deg}, gisCSExtentByBoundary},  // the origin inside, not well inside
      {{10 * Deg, 45 * Deg, 20 * Deg, 55 * Deg}, gisCSExtentByBoundary},   // a layer in Europe
  };
  for (const Case &c : fromWGS)
    EXPECT_EQ(area.MethodFromWGS(c.Extent), c.Method) << c.Extent.XMin / Deg << " " << c.Extent.YMin / Deg;

  const Case toWGS[] = {
      {{600000, 5300000, 600000, 5400000}, gisCSExtentByCorners},  // a line
      {{600000, 5300000, 600001, 5400000}, gisCSExtentByCorners},  // a strip of a metre
      {{-1000000, -3000000, 2000000, 3000000}, gisCSExtentByRays},
      {{400000, 5000000, 700000, 5500000}, gisCSExtentByBoundary},
  };
  for (const Case &c : toWGS)
    EXPECT_EQ(area.MethodToWGS(c.Extent), c.Method) << c.Extent.XMin << " " << c.Extent.YMin;
}

TEST(CsValidArea, CornersWhereTheySuffice)
{
  const std::unique_ptr<TGIS_CSProjectedCoordinateSystem> utm = MakeUtm33N();
  const TGIS_Point point = utm->FromWGS({16.3738 * Deg, 48.2082 * Deg});
  const TGIS_Extent e = utm->ExtentFromWGS({16.3738 * Deg, 48.2082 * Deg, 16.3738 * Deg, 48.2082 * Deg});
  EXPECT_EQ(utm->Error(), 0);
  ExpectValidAreaExtent(e, {point.X, point.Y, point.X, point.Y}, 0);

  const TGIS_Extent back = utm->ExtentToWGS({point.X, point.Y, point.X, point.Y});
  EXPECT_EQ(utm->Error(), 0);
  ExpectValidAreaExtent(back, {16.3738 * Deg, 48.2082 * Deg, 16.3738 * Deg, 48.2082 * Deg}, 1e-12);

  // A corner outside the valid area (86.99 degrees north) is left out.
  const std::unique_ptr<TGIS_CSProjectedCoordinateSystem> web = MakeWebMercator();
  const TGIS_Extent line = web->ExtentFromWGS({10 * Deg, 80 * Deg, 10 * Deg, 89 * Deg});
  EXPECT_EQ(web->Error(), 0);
  EXPECT_NEAR(line.YMin, WebNorthing(80), 1e-6);
  EXPECT_EQ(line.YMax, line.YMin);
}

TEST(CsValidArea, LayerExtentsFollowTheirCurvedOutline)
{
  const std::unique_ptr<TGIS_CSProjectedCoordinateSystem> utm = MakeUtm33N();
  const TGIS_Extent europe{10 * Deg, 45 * Deg, 20 * Deg, 55 * Deg};
  const TGIS_Extent projected = utm->ExtentFromWGS(europe);
  EXPECT_EQ(utm->Error(), 0);
  ExpectValidAreaExtent(projected, DenseOutline([&](const TGIS_Point &p) { return utm->FromWGS(p); }, europe), 0.5);

  const TGIS_Extent layer{400000, 5000000, 700000, 5500000};
  const TGIS_Extent wgs = utm->ExtentToWGS(layer);
  EXPECT_EQ(utm->Error(), 0);
  ExpectValidAreaExtent(wgs, DenseOutline([&](const TGIS_Point &p) { return utm->ToWGS(p); }, layer), 1e-7);

  // The same through the conversions between systems, in degrees.
  TGIS_CSGeographicCoordinateSystem *geocs = GisCSGeographicCoordinateSystemListInstance()->ByEPSG(4326);
  const TGIS_Extent degrees = utm->ExtentToCS(geocs, layer);
  EXPECT_EQ(utm->Error(), 0);
  ExpectValidAreaExtent(degrees, {wgs.XMin / Deg, wgs.YMin / Deg, wgs.XMax / Deg, wgs.YMax / Deg}, 1e-9);
}

TEST(CsValidArea, RaysAroundTheOrigin)
{
  // The whole globe gives the projected valid area, no overflow: 179.99 degrees of longitude and
  // 86.99 degrees of latitude either way on the sphere of 6378137 metres. The rays stop within 1e-7
  // radians of the edge, which near the pole is up to 12 metres of northing.
  const std::unique_ptr<TGIS_CSProjectedCoordinateSystem> web = MakeWebMercator();
  const TGIS_Extent world = web->ExtentFromWGS(Globe);
  EXPECT_EQ(web->Error(), 0);
  const double halfWidth = 6378137 * 179.99 * Deg;
  EXPECT_NEAR(world.XMin, -halfWidth, 1);
  EXPECT_NEAR(world.XMax, halfWidth, 1);
  EXPECT_NEAR(world.YMin, -WebNorthing(86.99), 12);
  EXPECT_NEAR(world.YMax, WebNorthing(86.99), 12);
  ExpectValidAreaExtent(web->ValidityExtent(), world, 0);

  TGIS_CSGeographicCoordinateSystem *geocs = GisCSGeographicCoordinateSystemListInstance()->ByEPSG(4326);
  ExpectValidAreaExtent(web->ExtentFromCS(geocs, GisWholeWorldExtent()), world, 0);
  ExpectValidAreaExtent(web->ExtentFromCS(geocs, {-180, -90, 180, 90}), world, 0);

  // Around the origin in projected coordinates: the rays stop at the extent's outline, so the
  // result lies within the outline's extent and reaches it where a ray meets it (east, west, north
  // and south of the origin).
  const std::unique_ptr<TGIS_CSProjectedCoordinateSystem> utm = MakeUtm33N();
  const TGIS_Extent around{-1000000, -3000000, 2000000, 3000000};
  const TGIS_Extent wgs = utm->ExtentToWGS(around);
  EXPECT_EQ(utm->Error(), 0);
  const TGIS_Extent outline = DenseOutline([&](const TGIS_Point &p) { return utm->ToWGS(p); }, around);
  EXPECT_TRUE(GisExtentContainsExtent(outline, wgs));
  EXPECT_NEAR(wgs.YMin, utm->ToWGS({500000, -3000000}).Y, 1e-6);
  EXPECT_NEAR(wgs.YMax, utm->ToWGS({500000, 3000000}).Y, 1e-6);
  EXPECT_GT(wgs.XMax, outline.XMax - 0.5 * Deg);
}

TEST(CsValidArea, ExtentsAcrossTheEdgeOfTheValidArea)
{
  const std::unique_ptr<TGIS_CSProjectedCoordinateSystem> web = MakeWebMercator();
  // Towards the pole: cut at 86.99 degrees.
  const TGIS_Extent north = web->ExtentFromWGS({10 * Deg, 80 * Deg, 20 * Deg, 89.9 * Deg});
  EXPECT_EQ(web->Error(), 0);
  EXPECT_NEAR(north.YMin, WebNorthing(80), 1e-6);
  EXPECT_NEAR(north.YMax, WebNorthing(86.99), 12);
  EXPECT_NEAR(north.XMin, 6378137 * 10 * Deg, 1e-6);

  const TGIS_Extent back = web->ExtentToWGS({1000000, 20000000, 2000000, 30000000});
  EXPECT_EQ(web->Error(), 0);
  EXPECT_NEAR(back.YMin, WebLatitude(20000000), 1e-12);
  EXPECT_NEAR(back.YMax, 86.99 * Deg, 1e-6);

  // Past the east edge of UTM zone 33's area (94.99 degrees): the west corners count, the east ones
  // give way to the edge.
  const std::unique_ptr<TGIS_CSProjectedCoordinateSystem> utm = MakeUtm33N();
  const TGIS_Extent east = utm->ExtentFromWGS({80 * Deg, 10 * Deg, 120 * Deg, 20 * Deg});
  EXPECT_EQ(utm->Error(), 0);
  EXPECT_NEAR(east.XMin, utm->FromWGS({80 * Deg, 20 * Deg}).X, 1e-6);
  EXPECT_GT(east.XMax, utm->FromWGS({90 * Deg, 10 * Deg}).X);
  EXPECT_LE(east.XMax, utm->ValidityExtent().XMax);
}

TEST(CsValidArea, ExtentsOutsideTheValidAreaSetError103)
{
  const std::unique_ptr<TGIS_CSProjectedCoordinateSystem> utm = MakeUtm33N();
  TGIS_CSGeographicCoordinateSystem *geocs = GisCSGeographicCoordinateSystemListInstance()->ByEPSG(4326);

  ExpectFailed(*utm, utm->ExtentFromWGS({100 * Deg, 10 * Deg, 110 * Deg, 20 * Deg}));  // by the boundary
  ExpectFailed(*utm, utm->ExtentFromWGS({120 * Deg, 10 * Deg, 120 * Deg, 10 * Deg}));  // by the corners
  ExpectFailed(*utm, utm->ExtentToWGS({1e9, 1e9, 2e9, 2e9}));
  ExpectFailed(*utm, utm->ExtentToWGS({1e9, 1e9, 1e9, 1e9}));
  ExpectFailed(*utm, utm->ExtentFromWGS({NAN, NAN, NAN, NAN}));
  ExpectFailed(*utm, utm->ExtentToWGS({NAN, NAN, NAN, NAN}));

  // Passed on by the conversions between systems, which then give no extent.
  EXPECT_TRUE(GisIsNoExtent(utm->ExtentFromCS(geocs, {100, 10, 110, 20})));
  EXPECT_EQ(utm->Error(), GIS_CS_ERROR_EXTENT);
  EXPECT_TRUE(GisIsNoExtent(geocs->ExtentFromCS(utm.get(), {1e9, 1e9, 2e9, 2e9})));
  EXPECT_EQ(geocs->Error(), GIS_CS_ERROR_EXTENT);
  EXPECT_TRUE(GisIsNoExtent(utm->ExtentToCS(geocs, {1e9, 1e9, 2e9, 2e9})));
  EXPECT_EQ(utm->Error(), GIS_CS_ERROR_EXTENT);

  // A good extent afterwards clears it.
  utm->ExtentFromCS(geocs, {10, 45, 20, 55});
  EXPECT_EQ(utm->Error(), 0);
}

// The rays around the origin test only the limit where the rays tell that everything converts; the
// extents are the same as those of the rays searched sample by sample, bit for bit.
TEST(CsValidArea, RaysThroughConvertingLimitsFindTheSameSamples)
{
  const std::unique_ptr<TGIS_CSProjectedCoordinateSystem> web = MakeWebMercator();
  const std::unique_ptr<TGIS_CSProjectedCoordinateSystem> utm = MakeUtm33N();
  TDiscSystem disc(false);
  struct Case
  {
    TGIS_CSCoordinateSystem *System;
    TGIS_Point Origin;
    TGIS_Extent Valid;
    TGIS_Point Centre;
    double Reach;
  };
  const Case cases[] = {
      {web.get(), web->Projection()->ValidityOriginWGS(), web->Projection()->ValidityExtentWGS(), {0, 0}, 2},
      {utm.get(), utm->Projection()->ValidityOriginWGS(), utm->Projection()->ValidityExtentWGS(), {15 * Deg, 0}, 1.5},
      {&disc, {0, 0}, {-1, -1, 1, 1}, {0, 0}, 0.8},
  };
  constexpr double RayStep = 5 * Deg;
  for (const Case &c : cases) {
    TGIS_CSValidArea area(*c.System, c.Origin, c.Valid);
    TGIS_CSValidArea searched(*c.System, c.Origin, c.Valid);
    int rays = 0;
    for (int k = 1; k <= 40; ++k) {
      // Extents around the origin, from small to past the valid area, some lopsided.
      const double left = c.Reach * k / 40, right = c.Reach * (41 - k) / 40, down = c.Reach * (k % 7 + 1) / 7,
                   up = c.Reach * (k % 5 + 1) / 5;
      const TGIS_Extent extent{c.Centre.X - left, c.Centre.Y - down, c.Centre.X + right, c.Centre.Y + up};
      if (area.MethodFromWGS(extent) != gisCSExtentByRays)
        continue;
      ++rays;
      const std::optional<TGIS_Extent> fast = area.ExtentFromWGS(extent);
      const TGIS_Extent limit = GisExtentIntersection(c.Valid, extent);
      TGIS_Extent expected = GIS_CS_GROWING_EXTENT;
      for (int i = 0; i < 72; ++i)
        if (const std::optional<TGIS_CSAreaSample> sample = searched.Ray(i * RayStep, limit, nullptr))
          expected = {std::min(expected.XMin, sample->Projected.X), std::min(expected.YMin, sample->Projected.Y),
                      std::max(expected.XMax, sample->Projected.X), std::max(expected.YMax, sample->Projected.Y)};
      ASSERT_TRUE(fast.has_value()) << c.System->FullWKT().toStdString() << " " << k;
      ExpectValidAreaExtent(*fast, expected, 0);
    }
    EXPECT_GT(rays, 10) << c.System->FullWKT().toStdString();
  }
}
