// The Krovak forms beyond the reference tables: the modified forms, their correction and round
// trips, and the parameters' special values.

#include "ProjTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// A point of the Czech and Slovak area, degrees.
const TGIS_Point Places[] = {{14.42, 50.08}, {16.849772, 50.209012}, {21.25, 48.72}, {12.5, 49.9}, {18.9, 49.3}};

} // namespace

TEST(ProjKrovak, ModifiedFormAddsItsCorrectionToTheSouthWestPlane)
{
  auto plain = ProjCopy(9819, 6004);
  plain->SetXScale(1);
  plain->SetYScale(1);
  plain->SetXYPlaneRotation(0);
  auto modified = ProjCopy(1042, 6004);
  modified->SetFalseEasting(0);
  modified->SetFalseNorthing(0);
  for (const TGIS_Point &ll : Places) {
    // The plain south-west plane: X southing, Y westing.
    const TGIS_Point sw = ProjForward(*plain, ll.X, ll.Y);
    const TGIS_Point m = ProjForward(*modified, ll.X, ll.Y);
    EXPECT_EQ(modified->Error(), 0);
    // Westing first, each less its correction (under two metres over the area).
    EXPECT_NEAR(m.X, sw.Y, 2);
    EXPECT_NEAR(m.Y, sw.X, 2);
    EXPECT_NE(m.X, sw.Y);
  }
  // The correction at the reference point (X0, Y0) is (C1, C2).
  const TGIS_Point reference = plain->Unproject(TGIS_Point{1089000, 654000});
  const TGIS_Point m = modified->Project(reference);
  EXPECT_NEAR(m.X, 654000 - 0.02515965696, 1e-6);
  EXPECT_NEAR(m.Y, 1089000 - 0.02946529277, 1e-6);
}

TEST(ProjKrovak, ModifiedFormsGoBackToTheirPoint)
{
  for (const int32_t code : {1042, 1043}) {
    for (const auto &[fe, fn] : {std::pair{5000000.0, 5000000.0}, std::pair{5000000.0, 3000000.0}}) {
      auto proj = ProjCopy(code, 6004);
      proj->SetFalseEasting(fe);
      proj->SetFalseNorthing(fn);
      for (const TGIS_Point &ll : Places) {
        const TGIS_Point p = ProjForward(*proj, ll.X, ll.Y);
        const TGIS_Point back = ProjInverse(*proj, p.X, p.Y);
        EXPECT_EQ(proj->Error(), 0) << code;
        // Within a millimetre on the ground (the correction is evaluated once, not iterated).
        EXPECT_NEAR((back.X - ll.X) * Deg * 6378137 * std::cos(ll.Y * Deg), 0, 1e-3) << code << " " << fe << " " << fn;
        EXPECT_NEAR((back.Y - ll.Y) * Deg * 6378137, 0, 1e-3) << code << " " << fe << " " << fn;
      }
    }
  }
}

TEST(ProjKrovak, NorthOrientedFormsNegateTheirCounterparts)
{
  auto modified = ProjCopy(1042, 6004);
  auto modifiedNorth = ProjCopy(1043, 6004);
  auto plain = ProjCopy(9819, 6004);
  auto north = ProjCopy(1041, 6004);
  for (const TGIS_Point &ll : Places) {
    const TGIS_Point m = ProjForward(*modified, ll.X, ll.Y);
    const TGIS_Point mn = ProjForward(*modifiedNorth, ll.X, ll.Y);
    EXPECT_EQ(mn.X, -m.X);
    EXPECT_EQ(mn.Y, -m.Y);
    // The plain form's defaults are the north-oriented plane.
    const TGIS_Point p = ProjForward(*plain, ll.X, ll.Y);
    const TGIS_Point n = ProjForward(*north, ll.X, ll.Y);
    EXPECT_NEAR(p.X, n.X, 1e-6);
    EXPECT_NEAR(p.Y, n.Y, 1e-6);
    const TGIS_Point back = ProjInverse(*north, n.X, n.Y);
    EXPECT_NEAR(back.X, ll.X, 1e-9 / Deg);
    EXPECT_NEAR(back.Y, ll.Y, 1e-9 / Deg);
  }
  // The fixed forms do not take the plane parameters.
  north->SetXScale(-1);
  EXPECT_TRUE(std::isnan(north->XScale()));
}

TEST(ProjKrovak, SpecialParameterValues)
{
  auto reference = ProjCopy(9819, 6004);
  const TGIS_Point expected = ProjForward(*reference, 16.849772, 50.209012);

  // Without pseudo standard parallel and azimuth the Czech and Slovak values are taken.
  auto empty = ProjCopy(9819, 6004);
  TGIS_CSProjParameters params = empty->GetParameters();
  params.PseudoStandardParallel_1 = 0;
  params.Azimuth = 0;
  empty->SetParameters(params);
  const TGIS_Point p = ProjForward(*empty, 16.849772, 50.209012);
  EXPECT_EQ(p.X, expected.X);
  EXPECT_EQ(p.Y, expected.Y);
  EXPECT_NEAR(empty->PseudoStandardParallel_1(), 78.5 * Deg, 1e-15);
  EXPECT_NEAR(empty->Azimuth(), 30.288139752777777 * Deg, 1e-15);

  // A plane scale of 0 is 1.
  auto unscaled = ProjCopy(9819, 6004);
  unscaled->SetXScale(0);
  unscaled->SetXYPlaneRotation(0);
  auto one = ProjCopy(9819, 6004);
  one->SetXScale(1);
  one->SetXYPlaneRotation(0);
  EXPECT_EQ(ProjForward(*unscaled, 16.8, 50.2).X, ProjForward(*one, 16.8, 50.2).X);

  // A pseudo standard parallel of 0 with an azimuth leaves no cone: every point fails with 101.
  auto flat = ProjCopy(9819, 6004);
  flat->SetPseudoStandardParallel_1(0);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(IsProjMarker(ProjForward(*flat, 16.8, 50.2)));
    EXPECT_EQ(flat->Error(), 101);
    EXPECT_TRUE(IsProjMarker(flat->Unproject(TGIS_Point{-700000, -1000000})));
    EXPECT_EQ(flat->Error(), 101);
  }
}

TEST(ProjKrovak, BadInputFailsAndTheApexInvertsToTheConesPole)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const int32_t code : {9819, 1041, 1042, 1043}) {
    auto proj = ProjCopy(code, 6004);
    for (const TGIS_Point &in : {TGIS_Point{nan, 0.8}, TGIS_Point{0.3, 1.7e308}}) {
      EXPECT_TRUE(IsProjMarker(proj->Project(in))) << code;
      EXPECT_EQ(proj->Error(), 100) << code;
    }
    for (const TGIS_Point &in : {TGIS_Point{1, nan}, TGIS_Point{1.7e308, 1}}) {
      EXPECT_TRUE(IsProjMarker(proj->Unproject(in))) << code;
      EXPECT_EQ(proj->Error(), 100) << code;
    }
  }
  // The plane's origin is the apex of the cone: the pole of the oblique sphere, on the longitude
  // of the centre (PROJ's cct -I +proj=krovak +ellps=bessel: 24.833333333 59.757598563).
  auto plain = ProjCopy(9819, 6004);
  const TGIS_Point apex = ProjInverse(*plain, 0, 0);
  EXPECT_EQ(plain->Error(), 0);
  EXPECT_NEAR(apex.X, 24.833333333, 1e-9);
  EXPECT_NEAR(apex.Y, 59.757598563, 1e-9);
  // A cone centred on a pole has no constants.
  for (const double pole : {-90.0, 90.0}) {
    auto polar = ProjCopy(9819, 6004);
    polar->SetLatitudeOfCenter(pole * Deg);
    EXPECT_TRUE(IsProjMarker(ProjForward(*polar, 17, 49))) << pole;
    EXPECT_EQ(polar->Error(), 101) << pole;
  }
}
