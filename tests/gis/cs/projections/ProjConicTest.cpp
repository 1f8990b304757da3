// The cones' behaviour beyond the reference tables: set-ups that cannot make a cone, the polar
// origin, the Lambert equal-area cone's pole, the west-oriented mirror and the validity extents.

#include "ProjTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct TUnusableCase
{
  const char *Name;
  int32_t Code;
  double Parallel1;
  double Parallel2;
  double Origin;
};

} // namespace

TEST(ProjConic, ParametersThatMakeNoConeFailEveryPointUntilMended)
{
  const TUnusableCase cases[] = {
      {"albers", 9822, 0.5, -0.5, 0},
      {"equidistant conic", 810024, -0.7, 0.7, 0},
      {"lambert conformal conic", 9802, 0.3, -0.3, 0.1},
      {"lambert conformal conic 1SP on the equator", 9801, 0, 0, 0},
      {"west-oriented on the equator", 9826, 0, 0, 0},
  };
  for (const TUnusableCase &c : cases) {
    auto proj = ProjCopy(c.Code);
    proj->SetStandardParallel_1(c.Parallel1);
    proj->SetStandardParallel_2(c.Parallel2);
    proj->SetLatitudeOfOrigin(c.Origin);
    for (int i = 0; i < 2; ++i) {
      EXPECT_TRUE(IsProjMarker(ProjForward(*proj, 5, 20))) << c.Name;
      EXPECT_EQ(proj->Error(), 101) << c.Name;
      EXPECT_TRUE(IsProjMarker(proj->Unproject(TGIS_Point{1000, 2000}))) << c.Name;
      EXPECT_EQ(proj->Error(), 101) << c.Name;
    }
    // Usable parameters bring the projection back.
    proj->SetStandardParallel_1(0.5);
    proj->SetStandardParallel_2(0.8);
    proj->SetLatitudeOfOrigin(0.6);
    const TGIS_Point p = ProjForward(*proj, 5, 20);
    EXPECT_EQ(proj->Error(), 0) << c.Name;
    const TGIS_Point back = ProjInverse(*proj, p.X, p.Y);
    EXPECT_NEAR(back.X, 5, 1e-7) << c.Name;
    EXPECT_NEAR(back.Y, 20, 1e-7) << c.Name;
  }
}

TEST(ProjConic, ConformalConeWithItsOriginAtThePole)
{
  // The origin at the cone's apex (rho0 = 0): the apex is the false origin, and the false origin
  // goes back to the pole.
  for (const int32_t datum : {6030, 6035}) {
    auto lcc = ProjCopy(9802, datum);
    lcc->SetStandardParallel_1(60 * Deg);
    lcc->SetStandardParallel_2(75 * Deg);
    lcc->SetLatitudeOfOrigin(90 * Deg);
    lcc->SetCentralMeridian(-40 * Deg);
    lcc->SetFalseEasting(100000);
    lcc->SetFalseNorthing(200000);
    const TGIS_Point pole = ProjInverse(*lcc, 100000, 200000);
    EXPECT_EQ(lcc->Error(), 0);
    EXPECT_EQ(pole.Y, 90);
    EXPECT_NEAR(pole.X, -40, 1e-12);
    // The top of the validity extent, on the central meridian, lies straight below the apex.
    const TGIS_Point top = ProjForward(*lcc, -40, 89.99);
    EXPECT_NEAR(top.X, 100000, 1e-6);
    EXPECT_LT(top.Y, 200000);
    EXPECT_GT(top.Y, 200000 - 2500);  // 0.01 degrees of meridian, enlarged by the cone near its apex
  }
}

TEST(ProjConic, LambertEqualAreaConeTakesThePoleOfItsSecondParallel)
{
  auto north = ProjCopy(810002, 6030);
  auto south = ProjCopy(810002, 6030);
  north->SetStandardParallel_2(0);  // 0 and above: the north pole
  south->SetStandardParallel_2(-0.3);
  const TGIS_Point n = ProjForward(*north, 30, 40);
  const TGIS_Point s = ProjForward(*south, 30, 40);
  EXPECT_EQ(north->StandardParallel_2(), (std::numbers::pi / 2));
  EXPECT_EQ(south->StandardParallel_2(), -(std::numbers::pi / 2));
  EXPECT_NE(n.Y, s.Y);

  // The same cone as Albers through 29.5 degrees and the south pole.
  auto albers = ProjCopy(9822, 6030);
  albers->SetStandardParallel_2(-(std::numbers::pi / 2));
  const TGIS_Point a = ProjForward(*albers, 30, 40);
  EXPECT_EQ(a.X, s.X);
  EXPECT_EQ(a.Y, s.Y);
}

TEST(ProjConic, WestOrientedMirrorsTheOneParallelConeAboutTheFalseEasting)
{
  auto plain = ProjCopy(9801, 6030);
  auto west = ProjCopy(9826, 6030);
  for (auto *proj : {plain.get(), west.get()}) {
    proj->SetLatitudeOfOrigin(-30 * Deg);
    proj->SetCentralMeridian(25 * Deg);
    proj->SetFalseEasting(800000);
    proj->SetFalseNorthing(1000000);
  }
  for (const TGIS_Point &ll : {TGIS_Point{21.5, -33}, TGIS_Point{29, -25.75}, TGIS_Point{25, -30}}) {
    const TGIS_Point p = ProjForward(*plain, ll.X, ll.Y);
    const TGIS_Point w = ProjForward(*west, ll.X, ll.Y);
    EXPECT_NEAR(w.X, 800000 - (p.X - 800000), 1e-6);
    EXPECT_EQ(w.Y, p.Y);
    const TGIS_Point back = ProjInverse(*west, w.X, w.Y);
    EXPECT_NEAR(back.X, ll.X, 1e-9);
    EXPECT_NEAR(back.Y, ll.Y, 1e-9);
  }
  // A false easting changed after the last point is in effect for the next inverse.
  west->SetFalseEasting(900000);
  const TGIS_Point w = ProjForward(*west, 27, -31);
  const TGIS_Point back = ProjInverse(*west, w.X, w.Y);
  EXPECT_NEAR(back.X, 27, 1e-9);
  // The marker is not mirrored into a number.
  EXPECT_TRUE(IsProjMarker(west->Unproject(TGIS_Point{GIS_CS_PROJ_MARKER, 0})));
  EXPECT_EQ(west->Error(), 100);
}

TEST(ProjConic, ValidityExtentsOfTheCones)
{
  // Two parallels: latitudes within 89.99 degrees of their mean, longitudes within 179.99 of the
  // central meridian (also across the antimeridian).
  auto lcc = ProjCopy(9802, 6030);
  lcc->SetStandardParallel_1(0.6);
  lcc->SetStandardParallel_2(0.9);
  lcc->SetCentralMeridian(-154 * Deg);
  const double lowest = 0.75 - GIS_CS_PROJ_HALF_WORLD_HEIGHT;
  const TGIS_Point edge = lcc->Project(TGIS_Point{-1, lowest});
  const TGIS_Point below = lcc->Project(TGIS_Point{-1, lowest - 0.2});
  EXPECT_EQ(lcc->Error(), 0);
  EXPECT_EQ(below.X, edge.X);
  EXPECT_EQ(below.Y, edge.Y);
  EXPECT_NEAR(lcc->ValidityExtentWGS().XMax, (-154 + 179.99) * Deg, 1e-12);
  EXPECT_NEAR(lcc->ValidityExtentWGS().XMin, (-154 - 179.99) * Deg, 1e-12);

  // One parallel: down to 84.99 degrees on the far side of the equator.
  auto one = ProjCopy(9801, 6030);
  one->SetLatitudeOfOrigin(-10 * Deg);
  const TGIS_Point far = ProjForward(*one, 3, 88);
  const TGIS_Point limit = ProjForward(*one, 3, 84.99);
  EXPECT_EQ(far.Y, limit.Y);
  EXPECT_NEAR(one->ValidityExtentWGS().YMin, -GIS_CS_PROJ_HALF_WORLD_HEIGHT, 1e-15);
}

TEST(ProjConic, NaNAndTheMarkerFail)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const int32_t code : {9822, 810002, 810024, 9802, 9801, 9826}) {
    auto proj = ProjCopy(code);
    for (const TGIS_Point &in : {TGIS_Point{nan, 0.5}, TGIS_Point{0.1, nan}, TGIS_Point{GIS_CS_PROJ_MARKER, 0.5}}) {
      EXPECT_TRUE(IsProjMarker(proj->Project(in))) << code;
      EXPECT_EQ(proj->Error(), 100) << code;
    }
    for (const TGIS_Point &in : {TGIS_Point{nan, 1}, TGIS_Point{1, GIS_CS_PROJ_MARKER}}) {
      EXPECT_TRUE(IsProjMarker(proj->Unproject(in))) << code;
      EXPECT_EQ(proj->Error(), 100) << code;
    }
  }
}
