// The geocentric conversion against "cct +proj=cart" (forward) and "cct -I" (the inverse, one
// Bowring step), with heights from -1 km to 10 km.

#include "ProjTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Table is the stem of two fixtures: the test appends "_forward" and "_inverse", so a new entry
// needs both files. Datum goes to ProjCopy with the projection's code.
struct TGeocentricTable
{
  const char *Table;
  int32_t Datum;
};

const TGeocentricTable Tables[] = {{"geocentric_wgs84", 6030}, {"geocentric_international", 6230}};

} // namespace

TEST(ProjGeocentric, AgainstPROJ)
{
  for (const TGeocentricTable &table : Tables) {
    auto cart = ProjCopy(810129, table.Datum);
    const QString name = QString::fromLatin1(table.Table);
    const auto forward = ReadProjFixture(name + QStringLiteral("_forward"));
    // ReadProjFixture returns no rows when the file cannot be opened and drops lines without 4 or
    // 6 columns, so this bound keeps a missing table from passing unnoticed.
    ASSERT_GE(forward.size(), 50u) << table.Table;
    for (const TProjFixtureRow &row : forward) {
      // The height goes in as Z. The 7 is a marker in M, which the projection must hand back
      // unchanged.
      TGIS_Point3D p{row.Lon * Deg, row.Lat * Deg, row.H, 7};
      cart->Project3D_Ref(p);
      EXPECT_EQ(cart->Error(), 0);
      EXPECT_NEAR(p.X, row.E, 1e-6) << table.Table << " " << row.Lon << " " << row.Lat << " " << row.H;
      EXPECT_NEAR(p.Y, row.N, 1e-6) << table.Table << " " << row.Lon << " " << row.Lat << " " << row.H;
      EXPECT_NEAR(p.Z, row.Z, 1e-6) << table.Table << " " << row.Lon << " " << row.Lat << " " << row.H;
      EXPECT_EQ(p.M, 7);
    }
    const auto inverse = ReadProjFixture(name + QStringLiteral("_inverse"));
    ASSERT_GE(inverse.size(), 50u) << table.Table;
    for (const TProjFixtureRow &row : inverse) {
      // The columns stay in the order longitude, latitude, height, X, Y, Z in this table too, so
      // E, N and Z are the input here and the angles and H are the expected result.
      TGIS_Point3D p{row.E, row.N, row.Z, 0};
      cart->Unproject3D_Ref(p);
      EXPECT_EQ(cart->Error(), 0);
      // The longitude of a pole is any.
      if (std::fabs(row.Lat) < 90) {
        // The remainder folds the difference into -pi to pi, so 180 and -180 degrees, a full turn
        // apart, compare as equal.
        EXPECT_NEAR(std::remainder(p.X - row.Lon * Deg, 2 * std::numbers::pi), 0, 1e-9)
            << table.Table << " " << row.E << " " << row.N << " " << row.Z;
      }
      // On the surface 1e-9 radians is about 6 mm, in keeping with the centimetre allowed for the
      // height below.
      EXPECT_NEAR(p.Y, row.Lat * Deg, 1e-9) << table.Table << " " << row.E << " " << row.N << " " << row.Z;
      EXPECT_NEAR(p.Z, row.H, 0.01) << table.Table << " " << row.E << " " << row.N << " " << row.Z;
    }
  }
}

TEST(ProjGeocentric, AxesAndFlags)
{
  auto cart = ProjCopy(810129);
  const TGIS_CSEllipsoid *ellipsoid = cart->Ellipsoid();
  EXPECT_TRUE(cart->IsXYZ());
  EXPECT_FALSE(cart->IsStandard());
  EXPECT_TRUE(cart->IsRevertible());
  EXPECT_EQ(cart->ParametersSet().Mask(), 0u);
  EXPECT_EQ(GisCSProjListInstance()->ByEPSG(810129)->WKT(), QStringLiteral("Geocentric"));

  const TGIS_Point3D equator = cart->Project3D({0, 0, 0, 0});
  EXPECT_EQ(equator.X, ellipsoid->SemiMajor());
  EXPECT_EQ(equator.Y, 0);
  EXPECT_EQ(equator.Z, 0);
  const TGIS_Point3D pole = cart->Project3D({0, std::numbers::pi / 2, 0, 0});
  // The double nearest to pi / 2 has a cosine of about 6e-17. Times an axis of 6.4e6 m that leaves
  // some 4e-10 m, so X cannot be compared with 0 exactly.
  EXPECT_NEAR(pole.X, 0, 1e-9);
  EXPECT_NEAR(pole.Z, ellipsoid->SemiMinor(), 1e-9);
  // Beyond the pole is the pole; nothing is clamped to a window, no false origin, no scaling.
  const TGIS_Point3D beyond = cart->Project3D({0, 2, 0, 0});
  // The latitude of 2 radians is about 114.6 degrees.
  EXPECT_NEAR(beyond.Z, ellipsoid->SemiMinor(), 1e-9);
  EXPECT_EQ(cart->Error(), 0);
  // On the axis X and Y are both 0 and fix no longitude; the class is expected to answer 0.
  const TGIS_Point3D back = cart->Unproject3D({0, 0, ellipsoid->SemiMinor(), 0});
  EXPECT_NEAR(back.X, 0, 1e-15);
  EXPECT_NEAR(back.Y, std::numbers::pi / 2, 1e-12);
  EXPECT_NEAR(back.Z, 0, 1e-6);
}

TEST(ProjGeocentric, NotANumberGivesTheMarker)
{
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  auto cart = ProjCopy(810129);
  for (const TGIS_Point3D &input : {TGIS_Point3D{nan, 0, 0, 0}, TGIS_Point3D{0, nan, 0, 0}, TGIS_Point3D{0, 0, nan, 0}}) {
    const TGIS_Point3D p = cart->Project3D(input);
    EXPECT_EQ(cart->Error(), 100);
    EXPECT_EQ(p.X, 1.7e308);
    EXPECT_EQ(p.Y, 1.7e308);
    EXPECT_EQ(p.Z, 1.7e308);
    cart->Unproject3D(input);
    EXPECT_EQ(cart->Error(), 100);
  }
  // The error belongs to the last call: a good point after the failures must bring it back to 0.
  cart->Project3D({0.3, 0.4, 100, 0});
  EXPECT_EQ(cart->Error(), 0);
}
