// The cylinders' behaviour beyond the reference tables.

#include "ProjTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

TEST(ProjCylindrical, CassiniClampsLongitudesToItsZone)
{
  auto cass = ProjCopy(9806, 6008);
  cass->SetCentralMeridian(-61 * Deg);
  const TGIS_Point edge = ProjForward(*cass, -61 + 79.99, 12);
  const TGIS_Point beyond = ProjForward(*cass, -61 + 85, 12);
  EXPECT_EQ(cass->Error(), 0);
  EXPECT_EQ(beyond.X, edge.X);
  EXPECT_EQ(beyond.Y, edge.Y);
}

TEST(ProjCylindrical, EqualAreaInverseAtAndBeyondThePoleOfTheSphere)
{
  auto cea = ProjCopy(810012, 6035);
  cea->SetStandardParallel_1(30 * Deg);
  const double k0 = std::cos(30 * Deg);
  const double a = 6371000;
  // A projected y a hair beyond the pole's (up to 1e-7 of it) is the pole.
  const TGIS_Point hair = ProjInverse(*cea, 0, a * (1 + 5e-8) / k0);
  EXPECT_EQ(cea->Error(), 0);
  EXPECT_EQ(hair.Y, 90);
  const TGIS_Point south = ProjInverse(*cea, 0, -a * (1 + 9e-8) / k0);
  EXPECT_EQ(south.Y, -90);
  const TGIS_Point beyond = ProjInverse(*cea, 0, a * (1 + 2e-7) / k0);
  EXPECT_TRUE(IsProjMarker(beyond));
  EXPECT_EQ(cea->Error(), 100);

  // On the ellipsoid the same bound holds on the authalic scale.
  auto ellipsoidal = ProjCopy(810012, 6030);
  EXPECT_TRUE(IsProjMarker(ellipsoidal->Unproject(TGIS_Point{0, 6378137 * 1.01})));
  EXPECT_EQ(ellipsoidal->Error(), 100);
}

TEST(ProjCylindrical, FixedParallelsAndTheirScale)
{
  // On the ellipsoid, x along the standard parallel is the parallel's true length.
  auto cea = ProjCopy(810012, 6030);
  cea->SetStandardParallel_1(30 * Deg);
  auto behrmann = ProjCopy(810013, 6030);
  const double es = 0.00669437999014;
  const double k0 = std::cos(30 * Deg) / std::sqrt(1 - es * 0.25);
  EXPECT_NEAR(ProjForward(*cea, 1, 10).X, 6378137 * k0 * Deg, 1e-6);
  EXPECT_NEAR(ProjForward(*behrmann, 1, 10).X, ProjForward(*cea, 1, 10).X, 1e-9);
  // Behrmann and Gall orthographic do not take a parallel.
  behrmann->SetStandardParallel_1(60 * Deg);
  EXPECT_TRUE(std::isnan(behrmann->StandardParallel_1()));
  EXPECT_NEAR(ProjForward(*behrmann, 1, 10).X, ProjForward(*cea, 1, 10).X, 1e-9);

  // Plate carree at 60 degrees halves the x scale.
  auto plate = ProjCopy(9823, 6030);
  const double full = ProjForward(*plate, 40, 20).X;
  plate->SetStandardParallel_1(60 * Deg);
  EXPECT_NEAR(ProjForward(*plate, 40, 20).X, full / 2, 1e-6);
}

TEST(ProjCylindrical, ParallelsBeyondThePoleAreUnusable)
{
  for (const int32_t code : {810012, 9823}) {
    auto proj = ProjCopy(code);
    proj->SetStandardParallel_1(95 * Deg);
    EXPECT_TRUE(IsProjMarker(ProjForward(*proj, 10, 10))) << code;
    EXPECT_EQ(proj->Error(), 101) << code;
    EXPECT_TRUE(IsProjMarker(proj->Unproject(TGIS_Point{1000, 1000}))) << code;
    EXPECT_EQ(proj->Error(), 101) << code;
    proj->SetStandardParallel_1(-80 * Deg);
    EXPECT_FALSE(IsProjMarker(ProjForward(*proj, 10, 10))) << code;
    EXPECT_EQ(proj->Error(), 0) << code;
  }
}

TEST(ProjCylindrical, CentralCylinderStaysAwayFromThePoles)
{
  // Latitudes are clamped to 79.99 degrees, short of the ten degrees around a pole where y
  // grows without bound.
  auto cc = ProjCopy(810011, 6030);
  const TGIS_Point clamped = ProjForward(*cc, 0, 89);
  EXPECT_EQ(cc->Error(), 0);
  EXPECT_NEAR(clamped.Y, 6378137 * std::tan(79.99 * Deg), 1e-6);
}

TEST(ProjCylindrical, NaNAndTheMarkerFail)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const int32_t code : {9806, 810011, 810012, 810013, 810014, 9823}) {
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
