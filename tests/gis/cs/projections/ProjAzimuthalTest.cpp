// The azimuthal projections beyond the reference tables.

#include "ProjTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

TEST(ProjAzimuthal, InverseOfTheFalseOriginIsTheCentre)
{
  for (const int32_t code : {810003, 810028, 9821}) {
    for (const int32_t datum : {6030, 6035}) {
      auto proj = ProjCopy(code, datum);
      proj->SetCentralMeridian(-30 * Deg);
      proj->SetLatitudeOfOrigin(35 * Deg);
      proj->SetFalseEasting(1000);
      proj->SetFalseNorthing(2000);
      const TGIS_Point centre = ProjInverse(*proj, 1000, 2000);
      EXPECT_EQ(proj->Error(), 0) << code;
      EXPECT_NEAR(centre.X, -30, 1e-12) << code;
      EXPECT_NEAR(centre.Y, 35, 1e-12) << code;
    }
  }
}

TEST(ProjAzimuthal, SphericalEquidistantInverseUpToTheAntipode)
{
  auto proj = ProjCopy(810003, 6035);
  proj->SetLatitudeOfOrigin(20 * Deg);
  const double r = 6371000;
  const TGIS_Point antipode = ProjInverse(*proj, 0, -r * (std::numbers::pi + 5e-11));
  EXPECT_EQ(proj->Error(), 0);
  EXPECT_NEAR(antipode.Y, -20, 1e-6);
  EXPECT_TRUE(IsProjMarker(proj->Unproject(TGIS_Point{0, -r * (std::numbers::pi + 1e-9)})));
  EXPECT_EQ(proj->Error(), 100);
}

// Near the centre the projected distance is the distance on the sphere: a point a few metres away
// must not fall on the centre (the cosine of so small an arc has no digits left for it).
TEST(ProjAzimuthal, SphericalEquidistantKeepsPointsNearTheCentreApart)
{
  const double r = 6371000;  // datum 6035
  for (const double lat0 : {0.0, 30.2345, -75.0}) {
    auto proj = ProjCopy(810003, 6035);
    proj->SetCentralMeridian(-120.2345 * Deg);
    proj->SetLatitudeOfOrigin(lat0 * Deg);
    for (const double metres : {0.001, 0.15, 10.0, 90.0, 500.0}) {
      const double arc = metres / r;  // due north-east of the centre, along a great circle
      const double lat = std::asin(std::sin(lat0 * Deg) * std::cos(arc) +
                                   std::cos(lat0 * Deg) * std::sin(arc) * std::cos(std::numbers::pi / 4));
      const double lon = -120.2345 * Deg + std::atan2(std::sin(std::numbers::pi / 4) * std::sin(arc) *
                                                         std::cos(lat0 * Deg),
                                                     std::cos(arc) - std::sin(lat0 * Deg) * std::sin(lat));
      const TGIS_Point p = ProjForward(*proj, lon / Deg, lat / Deg);
      ASSERT_EQ(proj->Error(), 0) << lat0 << " " << metres;
      EXPECT_NEAR(std::hypot(p.X, p.Y), metres, 1e-6) << lat0 << " " << metres;
      EXPECT_NEAR(p.X, p.Y, 1e-6) << lat0 << " " << metres;  // the azimuth of 45 degrees
    }
  }
}

TEST(ProjAzimuthal, LambertEqualAreaBeyondItsDiskFails)
{
  // Sphere: beyond 2 radii.
  auto sphere = ProjCopy(9821, 6035);
  EXPECT_TRUE(IsProjMarker(sphere->Unproject(TGIS_Point{2.001 * 6371000, 0})));
  EXPECT_EQ(sphere->Error(), 100);
  // Ellipsoid, oblique: beyond 2 rq (after the scaling by dd) no longer the origin.
  auto oblique = ProjCopy(9821, 6030);
  oblique->SetLatitudeOfOrigin(52 * Deg);
  EXPECT_TRUE(IsProjMarker(oblique->Unproject(TGIS_Point{0, 2.1 * 6378137})));
  EXPECT_EQ(oblique->Error(), 100);
  // Ellipsoid, polar: outside the disk of the whole ellipsoid.
  auto polar = ProjCopy(9821, 6030);
  polar->SetLatitudeOfOrigin(90 * Deg);
  EXPECT_TRUE(IsProjMarker(polar->Unproject(TGIS_Point{0, 2.1 * 6378137})));
  EXPECT_EQ(polar->Error(), 100);
  // Inside it works.
  EXPECT_FALSE(IsProjMarker(polar->Unproject(TGIS_Point{0, 1.9 * 6378137})));
}

TEST(ProjAzimuthal, ValidityExtents)
{
  // North-polar Lambert: southern latitudes go to 0.01 degrees.
  auto north = ProjCopy(9821, 6030);
  north->SetLatitudeOfOrigin(90 * Deg);
  const TGIS_Point clamped = ProjForward(*north, 20, -30);
  const TGIS_Point edge = ProjForward(*north, 20, 0.01);
  EXPECT_EQ(north->Error(), 0);
  EXPECT_EQ(clamped.X, edge.X);
  EXPECT_EQ(clamped.Y, edge.Y);
  auto south = ProjCopy(9821, 6030);
  south->SetLatitudeOfOrigin(-90 * Deg);
  EXPECT_EQ(ProjForward(*south, 20, 30).Y, ProjForward(*south, 20, -0.01).Y);

  // Oblique azimuthal equidistant: within 69.99 degrees of the central meridian, wherever that is
  // (the limits of 89.99 degrees are taken relative to it).
  auto aeqd = ProjCopy(810003, 6035);
  aeqd->SetLatitudeOfOrigin(40 * Deg);
  aeqd->SetCentralMeridian(120 * Deg);
  const TGIS_Point inside = ProjForward(*aeqd, 175, 40);
  const TGIS_Point far = ProjForward(*aeqd, -150, 40);
  const TGIS_Point limit = ProjForward(*aeqd, 120 + 69.99, 40);
  EXPECT_EQ(aeqd->Error(), 0);
  EXPECT_LT(inside.X, limit.X);
  EXPECT_EQ(far.X, limit.X);
  EXPECT_NEAR(aeqd->ValidityExtentWGS().XMax, (120 + 69.99) * Deg, 1e-12);
}

TEST(ProjAzimuthal, AiryDefaultsAndForwardOnly)
{
  auto airy = ProjCopy(810004, 6030);
  EXPECT_FALSE(airy->IsRevertible());
  EXPECT_EQ(airy->Azimuth(), 0);
  // Equatorial, on the equator: K = -ln(t)/s - Cb/t with Cb = ln(cos(pi/4)) / tan^2(pi/4).
  const double lam = 40 * Deg;
  const double cz = std::cos(lam);
  const double cb = std::log(std::cos(std::numbers::pi / 4));
  const double t = 0.5 * (1 + cz);
  const double k = -std::log(t) / (1 - cz) - cb / t;
  const TGIS_Point p = ProjForward(*airy, 40, 0);
  EXPECT_NEAR(p.X, 6378137 * k * std::sin(lam), 1e-6);
  EXPECT_NEAR(p.Y, 0, 1e-9);
  // Beyond the hemisphere of the centre.
  EXPECT_TRUE(IsProjMarker(ProjForward(*airy, 120, 0)));
  EXPECT_EQ(airy->Error(), 100);
}

TEST(ProjAzimuthal, NaNAndTheMarkerFail)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const int32_t code : {810003, 810028, 9821, 810004}) {
    for (const int32_t datum : {6030, 6035}) {
      auto proj = ProjCopy(code, datum);
      for (const TGIS_Point &in : {TGIS_Point{nan, 0.5}, TGIS_Point{0.1, 1.7e308}}) {
        EXPECT_TRUE(IsProjMarker(proj->Project(in))) << code;
        EXPECT_EQ(proj->Error(), 100) << code;
      }
      if (!proj->IsRevertible())
        continue;
      for (const TGIS_Point &in : {TGIS_Point{1, nan}, TGIS_Point{1.7e308, 1}}) {
        EXPECT_TRUE(IsProjMarker(proj->Unproject(in))) << code;
        EXPECT_EQ(proj->Error(), 100) << code;
      }
    }
  }
}
