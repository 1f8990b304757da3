// The stereographic family: the worked examples of the EPSG guidance, the polar variants' use of
// their parameters, and failures.

#include "ProjCct.h"
#include "ProjTestSupport.h"
#include "tests/support/CctReference.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Degrees, minutes and seconds.
constexpr double StereographicDms(double _d, double _m, double _s)
{
  return _d < 0 ? _d - _m / 60 - _s / 3600 : _d + _m / 60 + _s / 3600;
}

} // namespace

TEST(ProjStereographic, WorkedExamples)
{
  // Universal polar stereographic, north, WGS 84.
  auto ups = ProjCopy(810056, 6326);
  ups->SetLatitudeOfOrigin(90 * Deg);
  const TGIS_Point u = ProjForward(*ups, 44, 73);
  EXPECT_NEAR(u.X, 3320416.747, 1e-3);
  EXPECT_NEAR(u.Y, 632668.431, 1e-3);

  // Polar stereographic variant B, WGS 84.
  auto b = ProjCopy(9829, 6326);
  b->SetStandardParallel_1(-71 * Deg);
  b->SetCentralMeridian(70 * Deg);
  b->SetFalseEasting(6000000);
  b->SetFalseNorthing(6000000);
  const TGIS_Point pb = ProjForward(*b, 120, -75);
  EXPECT_NEAR(pb.X, 7255380.793, 1e-3);
  EXPECT_NEAR(pb.Y, 7053389.561, 1e-3);
  const TGIS_Point backB = ProjInverse(*b, pb.X, pb.Y);
  EXPECT_NEAR(backB.X, 120, 1e-9);
  EXPECT_NEAR(backB.Y, -75, 1e-9);

  // Oblique ("double") stereographic, Bessel 1841 (Amersfoort / RD New).
  auto rd = ProjCopy(9809, 6004);
  rd->SetLatitudeOfOrigin(StereographicDms(52, 9, 22.178) * Deg);
  rd->SetCentralMeridian(StereographicDms(5, 23, 15.5) * Deg);
  rd->SetScaleFactor(0.9999079);
  rd->SetFalseEasting(155000);
  rd->SetFalseNorthing(463000);
  const TGIS_Point prd = ProjForward(*rd, 6, 53);
  EXPECT_NEAR(prd.X, 196105.283, 1e-3);
  EXPECT_NEAR(prd.Y, 557057.739, 1e-3);
  const TGIS_Point origin = ProjForward(*rd, StereographicDms(5, 23, 15.5), StereographicDms(52, 9, 22.178));
  EXPECT_NEAR(origin.X, 155000, 1e-6);
  EXPECT_NEAR(origin.Y, 463000, 1e-6);
  const TGIS_Point backOrigin = ProjInverse(*rd, 155000, 463000);
  EXPECT_NEAR(backOrigin.X, StereographicDms(5, 23, 15.5), 1e-12);
  EXPECT_NEAR(backOrigin.Y, StereographicDms(52, 9, 22.178), 1e-12);
}

TEST(ProjStereographic, PolarVariantCInBothHemispheres)
{
  // International 1924, standard parallel 67 degrees south, longitude of origin 140 degrees east.
  auto south = ProjCopy(9830, 6022);
  auto north = ProjCopy(9830, 6022);
  for (auto *proj : {south.get(), north.get()}) {
    proj->SetCentralMeridian(140 * Deg);
    proj->SetFalseEasting(300000);
    proj->SetFalseNorthing(200000);
  }
  south->SetStandardParallel_1(-67 * Deg);
  north->SetStandardParallel_1(67 * Deg);
  const double lon = StereographicDms(140, 4, 17.040);
  const double lat = StereographicDms(-66, 36, 18.820);
  const TGIS_Point s = ProjForward(*south, lon, lat);
  EXPECT_NEAR(s.X, 303169.522, 1e-3);
  EXPECT_NEAR(s.Y, 244055.720, 1e-3);
  // The mirrored point: the same easting, the northing mirrored about the false northing.
  const TGIS_Point n = ProjForward(*north, lon, -lat);
  EXPECT_NEAR(n.X, 303169.522, 1e-3);
  EXPECT_NEAR(n.Y, 200000 - 44055.720, 1e-3);
  // The standard parallel on the longitude of origin is the false origin.
  for (auto &[proj, parallel] : {std::pair{south.get(), -67.0}, std::pair{north.get(), 67.0}}) {
    const TGIS_Point o = ProjForward(*proj, 140, parallel);
    EXPECT_NEAR(o.X, 300000, 1e-6);
    EXPECT_NEAR(o.Y, 200000, 1e-6);
    const TGIS_Point back = ProjInverse(*proj, 300000, 200000);
    EXPECT_NEAR(back.X, 140, 1e-9);
    EXPECT_NEAR(back.Y, parallel, 1e-9);
  }
  const TGIS_Point back = ProjInverse(*south, s.X, s.Y);
  EXPECT_NEAR(back.X, lon, 1e-9);
  EXPECT_NEAR(back.Y, lat, 1e-9);
}

TEST(ProjStereographic, PolarVariantAAtAPoleUsesTheScaleFactorElsewhereTheLatitude)
{
  auto atPole = ProjCopy(9810, 6030);
  atPole->SetLatitudeOfOrigin(90 * Deg);
  const TGIS_Point unscaled = ProjForward(*atPole, 20, 60);
  atPole->SetScaleFactor(0.994);
  const TGIS_Point scaled = ProjForward(*atPole, 20, 60);
  EXPECT_NEAR(scaled.X, 0.994 * unscaled.X, 1e-6);
  EXPECT_NEAR(scaled.Y, 0.994 * unscaled.Y, 1e-6);

  // At 71 degrees the latitude is the latitude of true scale; the scale factor does not apply.
  auto at71 = ProjCopy(9810, 6030);
  at71->SetLatitudeOfOrigin(71 * Deg);
  at71->SetScaleFactor(0.5);
  auto variantB = ProjCopy(9829, 6030);
  variantB->SetStandardParallel_1(71 * Deg);
  const TGIS_Point a = ProjForward(*at71, 20, 60);
  const TGIS_Point bb = ProjForward(*variantB, 20, 60);
  EXPECT_EQ(a.X, bb.X);
  EXPECT_EQ(a.Y, bb.Y);
  // The pole is written back; a copy, or setting the same projection up again, keeps 71 degrees.
  EXPECT_EQ(at71->LatitudeOfOrigin(), 90 * Deg);
  auto copy = at71->CreateCopy();
  EXPECT_EQ(ProjForward(*copy, 20, 60).Y, a.Y);
  at71->SetDatum(GisCSDatumListInstance()->ByEPSG(6030));
  EXPECT_EQ(ProjForward(*at71, 20, 60).Y, a.Y);
  // A southern latitude gives the south pole.
  at71->SetLatitudeOfOrigin(-71 * Deg);
  EXPECT_FALSE(IsProjMarker(ProjForward(*at71, 20, -60)));
  EXPECT_EQ(at71->LatitudeOfOrigin(), -90 * Deg);
}

TEST(ProjStereographic, PolarClassesWriteTheirPoleBack)
{
  auto b = ProjCopy(9829, 6030);
  b->SetStandardParallel_1(-71 * Deg);
  ProjForward(*b, 0, -80);
  EXPECT_TRUE(std::isnan(b->LatitudeOfOrigin()));  // not one of its parameters
  EXPECT_EQ(b->GetParameters().StandardParallel_1, -71 * Deg);

  auto ups = ProjCopy(810056, 6030);
  ups->SetLatitudeOfOrigin(-1);
  ProjForward(*ups, 0, -80);
  EXPECT_EQ(ups->LatitudeOfOrigin(), -90 * Deg);
  ups->SetLatitudeOfOrigin(0);
  ProjForward(*ups, 0, 80);
  EXPECT_EQ(ups->LatitudeOfOrigin(), 90 * Deg);
}

TEST(ProjStereographic, NorthPolarClampsFarSouthernLatitudes)
{
  auto north = ProjCopy(810054, 6030);
  north->SetLatitudeOfOrigin(90 * Deg);
  north->SetStandardParallel_1(70 * Deg);
  const TGIS_Point limit = ProjForward(*north, 30, -59.99);
  const TGIS_Point far = ProjForward(*north, 30, -80);
  EXPECT_EQ(north->Error(), 0);
  EXPECT_EQ(far.X, limit.X);
  EXPECT_EQ(far.Y, limit.Y);
}

TEST(ProjStereographic, SphericalInverseBeyondItsRangeFails)
{
  // Oblique on the sphere: the hemisphere around the centre is within 2 k0 (akm1) of it.
  auto oblique = ProjCopy(810054, 6035);
  oblique->SetLatitudeOfOrigin(40 * Deg);
  const double akm1 = 2 * 6371000;
  EXPECT_FALSE(IsProjMarker(oblique->Unproject(TGIS_Point{0, 0.999 * akm1})));
  EXPECT_TRUE(IsProjMarker(oblique->Unproject(TGIS_Point{0, 1.001 * akm1})));
  EXPECT_EQ(oblique->Error(), 100);
}

TEST(ProjStereographic, NaNAndTheMarkerFail)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const int32_t code : {810054, 9810, 9829, 9830, 810056, 9809}) {
    for (const int32_t datum : {6030, 6035}) {
      auto proj = ProjCopy(code, datum);
      for (const TGIS_Point &in : {TGIS_Point{nan, 0.5}, TGIS_Point{0.1, GIS_CS_PROJ_MARKER}}) {
        EXPECT_TRUE(IsProjMarker(proj->Project(in))) << code;
        EXPECT_EQ(proj->Error(), 100) << code;
      }
      for (const TGIS_Point &in : {TGIS_Point{1, nan}, TGIS_Point{GIS_CS_PROJ_MARKER, 1}}) {
        EXPECT_TRUE(IsProjMarker(proj->Unproject(in))) << code;
        EXPECT_EQ(proj->Error(), 100) << code;
      }
    }
  }
}

// Centred on a pole, the meridian opposite the central one runs through the map: every longitude
// is taken as it is (none is clamped 0.01 degrees short of it), so that a line reaching it from
// either side ends at the same place. PROJ's cct at the antimeridian, just short of it, and every
// 30 degrees, 10 degrees from the pole: UPS, EPSG 3031 and 3413 (polar stereographic with a
// latitude of true scale), the double stereographic at either pole, and the polar equal-area and
// equidistant azimuthals.
TEST(ProjStereographic, PolarAspectsTakeEveryLongitude)
{
  const struct
  {
    const char *Definition;
    double Latitude;
  } polar[] = {
      {"+proj=ups +ellps=WGS84", 81},
      {"+proj=ups +south +ellps=WGS84", -81},
      {"+proj=stere +lat_0=-90 +lat_ts=-71 +ellps=WGS84", -75},
      {"+proj=stere +lat_0=90 +lat_ts=70 +lon_0=-45 +ellps=WGS84", 80},
      {"+proj=sterea +lat_0=90 +ellps=GRS80", 80},
      {"+proj=sterea +lat_0=-90 +ellps=GRS80", -80},
      {"+proj=laea +lat_0=90 +lon_0=10 +ellps=WGS84", 80},
      {"+proj=aeqd +lat_0=-90 +ellps=WGS84", -80},
  };
  for (const auto &aspect : polar) {
    std::vector<TGIS_Point> points = {{180, aspect.Latitude}, {-180, aspect.Latitude}, {179.999, aspect.Latitude},
                                      {-179.999, aspect.Latitude}};
    for (int lon = -150; lon <= 150; lon += 30)
      points.push_back({double(lon), aspect.Latitude});
    std::string worst;
    const double miss = CctWorstForwardMiss(QString::fromLatin1(aspect.Definition), points, worst);
    EXPECT_LE(miss, 0.001) << aspect.Definition << ": " << worst;

    std::string why;
    const std::unique_ptr<TGIS_CSProjAbstract> proj =
        GieProjection({0, QString::fromLatin1(aspect.Definition), false, {}}, why);
    ASSERT_NE(proj, nullptr) << why;
    const TGIS_Point east = ProjForward(*proj, 180, aspect.Latitude);
    const TGIS_Point west = ProjForward(*proj, -180, aspect.Latitude);
    EXPECT_LE(std::hypot(east.X - west.X, east.Y - west.Y), 0.001) << aspect.Definition << ": a gap at 180 degrees";
  }
}

// Variants B and C are defined by their latitude of true scale: a standard parallel of 0 is the
// equator (PROJ's lat_ts=0, against cct for B; C counts from where the equator meets the longitude
// of origin, a semi-major axis from the pole), not a parallel left out; a polar stereographic
// without one keeps its true scale at the pole.
TEST(ProjStereographic, VariantsBAndCTakeTheEquatorAsTheirParallel)
{
  const std::vector<TCctPoint> points = {{30, 50}, {-120, 10}, {170, 80}};
  const std::vector<TCctPoint> expected =
      CctRun(QStringLiteral("+proj=stere +lat_0=90 +lat_ts=0 +ellps=WGS84"), points);
  ASSERT_EQ(expected.size(), points.size());
  auto variantB = ProjCopy(9829, 6326);
  variantB->SetStandardParallel_1(0);
  auto variantC = ProjCopy(9830, 6326);
  variantC->SetStandardParallel_1(0);
  for (size_t i = 0; i < points.size(); ++i) {
    const TGIS_Point b = ProjForward(*variantB, points[i].X, points[i].Y);
    EXPECT_LE(std::hypot(b.X - expected[i].X, b.Y - expected[i].Y), 0.001) << points[i].X << " " << points[i].Y;
    const TGIS_Point c = ProjForward(*variantC, points[i].X, points[i].Y);
    EXPECT_NEAR(c.X, b.X, 1e-6);
    EXPECT_NEAR(c.Y, b.Y + SemiMajorOf(*variantC), 1e-6);
  }
  auto plain = ProjCopy(810054, 6326);
  plain->SetLatitudeOfOrigin(90 * Deg);
  plain->SetScaleFactor(0.994);
  const std::vector<TCctPoint> ups = CctRun(QStringLiteral("+proj=stere +lat_0=90 +k=0.994 +ellps=WGS84"), points);
  ASSERT_EQ(ups.size(), points.size());
  const TGIS_Point p = ProjForward(*plain, points[0].X, points[0].Y);
  EXPECT_LE(std::hypot(p.X - ups[0].X, p.Y - ups[0].Y), 0.001);
}
