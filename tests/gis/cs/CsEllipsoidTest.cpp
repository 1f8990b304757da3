/*
 * Checks the ellipsoid catalogue and the geometry its entries compute. Catalogue tests build a
 * list of their own, then look up, prepare and add entries in it; geometry tests read ellipsoids
 * from the shared list. Recorded positions are run through the geodetic and geocentric conversions
 * separately, then a grid goes there and back, and finally distances are compared with reference
 * values or formulas. Angles are tabulated in degrees but passed in radians, so they are
 * multiplied by Deg first.
 */
#include "gis/core/GisAngles.h"
#include "gis/cs/GisCsEllipsoid.h"

#include "platform/rtl/Exception.h"
#include "tests/support/NumericConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {


const TGIS_CSEllipsoid &WGS84()
{
  return *GisCSEllipsoidListInstance()->ByEPSG(7030);
}

// Geodetic positions (degrees, metres) and their geocentric form on WGS 84, recorded with PROJ:
// cct -d 6 +proj=cart +ellps=WGS84
struct TGeocentricCase
{
  double Lon, Lat, H;
  double X, Y, Z;
};
// The rows mix both hemispheres, a pole, and heights above and below the surface. The row at
// longitude 45 on the equator is easy to check by hand: X and Y are both 6378137 / sqrt(2) =
// 4510023.924.
constexpr TGeocentricCase ProjCart[] = {
    {0, 0, 0, 6378137.000000, 0.000000, 0.000000},
    {0, 90, 0, 0.000000, 0.000000, 6356752.314245},
    {10, 50, 0, 4045456.405341, 713323.113541, 4862789.037706},
    {13.4, 52.5, 100, 3785100.745037, 901738.192554, 5036943.920166},
    {-120, -33, 5000, -2679334.069863, -4640742.739452, -3456681.836353},
    {179, 55, -8000, -3661447.169798, 63910.798080, 5194830.306848},
    {45, 0, 0, 4510023.924037, 4510023.924037, 0.000000},
    {-75, 89.9, 10000, 2895.368658, -10805.662939, 6366742.551878},
    {100, -60, -10000, -554303.144442, 3143609.345629, -5491816.879901},
    {-30, 55, 0, 3175363.135728, -1833296.761187, 5201383.523202},
};

} // namespace

TEST(CsEllipsoid, BuiltInTable)
{
  // A separate list keeps the exact count independent of entries that other tests may add to the
  // shared one.
  TGIS_CSEllipsoidList ellipsoids(nullptr);
  ASSERT_EQ(ellipsoids.Count(), 56 + 18);
  EXPECT_EQ(ellipsoids.GetItem(0)->EPSG(), 1024);
  // GetItem returns the alias entry itself, with its own code 1024 and its master's code 7019,
  // whereas ByEPSG(1024) goes on to the master.
  EXPECT_EQ(ellipsoids.GetItem(0)->MasterEPSG(), 7019);

  const TGIS_CSEllipsoid *wgs = ellipsoids.ByEPSG(7030);
  EXPECT_EQ(wgs->WKT(), QStringLiteral("WGS_1984"));
  EXPECT_EQ(wgs->SemiMajor(), 6378137.0);
  EXPECT_EQ(wgs->InverseFlattering(), 298.257223563);
  // The semi-minor axis follows from a * (1 - 1/298.257223563): 6378137 - 21384.685755 =
  // 6356752.314245.
  EXPECT_NEAR(wgs->SemiMinor(), 6356752.314245179, 1e-6);
  EXPECT_NEAR(wgs->EcntrMajor(), 0.00669437999014, 1e-14);
  // The second eccentricity squared is e2 / (1 - e2), here 0.00669438 / 0.99330562 = 0.00673950.
  EXPECT_NEAR(wgs->EcntrMinor(), 0.00673949674228, 1e-14);
  EXPECT_DOUBLE_EQ(wgs->EcntrMajorSqrt(), std::sqrt(wgs->EcntrMajor()));

  const TGIS_CSEllipsoid *sphere = ellipsoids.ByEPSG(7035);
  EXPECT_EQ(sphere->SemiMinor(), 6371000.0);
  EXPECT_EQ(sphere->Flattering(), 0.0);
  EXPECT_EQ(sphere->EcntrMajor(), 0.0);
  EXPECT_EQ(sphere->EcntrMinor(), 0.0);

  EXPECT_EQ(ellipsoids.ByEPSG(905005)->SemiMajor(), 6376896.0);
  EXPECT_EQ(ellipsoids.GetItem(ellipsoids.Count() - 1)->EPSG(), 905005);
}

TEST(CsEllipsoid, AliasesOfTheTable)
{
  TGIS_CSEllipsoidList ellipsoids(nullptr);
  const struct
  {
    const char *Name;
    int32_t Code;
  } byName[] = {
      {"WGS_84", 7030},          {"wgs84", 7030},           {"ANS", 7050},
      {"Australian", 7050},      {"Clarke 1880_Cape", 7013}, {"International_1979", 7019},
      {"GEM_10C", 7030},         {"CGCS2000", 7019},         {"Sphere_ARC_INFO", 7052},
      {"GRS_1967_SAD69", 7050},  {"International_1967", 7050},
  };
  for (const auto &c : byName)
    EXPECT_EQ(ellipsoids.ByWKT(QString::fromLatin1(c.Name))->EPSG(), c.Code) << c.Name;
  EXPECT_EQ(ellipsoids.ByEPSG(7031)->WKT(), QStringLiteral("WGS_1984"));
  EXPECT_EQ(ellipsoids.ByEPSG(1024)->WKT(), QStringLiteral("GRS_1980"));
  EXPECT_EQ(ellipsoids.ByEPSG(7003)->EPSG(), 7050);
}

TEST(CsEllipsoid, CodeZeroKeepsOnlyTheSemiMajorAxis)
{
  const TGIS_CSEllipsoid bare(0, QStringLiteral("Bare"), 6378137, 298.257223563);
  EXPECT_EQ(bare.SemiMajor(), 6378137.0);
  EXPECT_EQ(bare.InverseFlattering(), 0.0);
  EXPECT_EQ(bare.SemiMinor(), 0.0);
  EXPECT_EQ(bare.EcntrMajor(), 0.0);
}

TEST(CsEllipsoid, Prepare)
{
  TGIS_CSEllipsoidList ellipsoids(nullptr);
  // An inverse flattening of 1 stands for a sphere; taken literally it would flatten the
  // semi-minor axis to 0. The unknown name does not prevent the match by values.
  EXPECT_EQ(ellipsoids.Prepare(0, QStringLiteral("mySphere"), 6371000, 1)->EPSG(), 7035);
  EXPECT_EQ(ellipsoids.Prepare(7030, QString(), 6378137, 298.257223563)->EPSG(), 7030);
  // CGCS2000 at position 0 is never examined; GRS 1980 agrees within the tolerances.
  EXPECT_EQ(ellipsoids.Prepare(0, QString(), 6378137, 298.257223563)->EPSG(), 7019);
  // The name decides before the numbers do: the same axis and flattening without a name gave 7019
  // just above.
  EXPECT_EQ(ellipsoids.Prepare(0, QStringLiteral("WGS 84"), 6378137, 298.257223563)->EPSG(), 7030);

  const TGIS_CSEllipsoid *custom = ellipsoids.Prepare(0, QString(), 6000000, 300);
  EXPECT_EQ(custom->WKT(), QStringLiteral("Custom_Spheroid"));
  EXPECT_GT(custom->EPSG(), 7000000);
  // Offsets of 0.5 mm and 0.000001 fall within the matching tolerances, so the same entry must
  // come back instead of a near duplicate.
  EXPECT_EQ(ellipsoids.Prepare(-1, QString(), 6000000.0005, 300.000001), custom);

  // A sphere asked for with an inverse flattening of 1 is made as a sphere, and found again.
  const TGIS_CSEllipsoid *disc = ellipsoids.Prepare(0, QStringLiteral("Ball"), 5000000, 1);
  EXPECT_EQ(disc->InverseFlattering(), 0.0);
  EXPECT_EQ(disc->SemiMinor(), 5000000.0);
  EXPECT_EQ(ellipsoids.Prepare(0, QStringLiteral("Other"), 5000000, 1), disc);
}

TEST(CsEllipsoid, DuplicatesAreRefused)
{
  TGIS_CSEllipsoidList ellipsoids(nullptr);
  const int32_t count = ellipsoids.Count();
  EXPECT_THROW(ellipsoids.Add(7030, QStringLiteral("New"), 1, 1), Exception);
  // The code 12 is not the obstacle here; the name collides with WGS_84 although case and
  // separator differ.
  EXPECT_THROW(ellipsoids.Add(12, QStringLiteral("wgs 84"), 1, 1), Exception);
  EXPECT_EQ(ellipsoids.Count(), count);
}

TEST(CsEllipsoid, ToGeocentricAgreesWithProj)
{
  for (const auto &c : ProjCart) {
    const TGIS_Point3D p = WGS84().ToGeocentric({c.Lon * Deg, c.Lat * Deg, c.H, 7});
    EXPECT_NEAR(p.X, c.X, 1e-5) << c.Lon << " " << c.Lat;
    EXPECT_NEAR(p.Y, c.Y, 1e-5) << c.Lon << " " << c.Lat;
    EXPECT_NEAR(p.Z, c.Z, 1e-5) << c.Lon << " " << c.Lat;
    EXPECT_EQ(p.M, 7);
  }
  // echo "0 90 0" | cct -d 4 +proj=cart +ellps=WGS84
  EXPECT_NEAR(WGS84().ToGeocentric({0, HalfPi, 0, 0}).Z, 6356752.3142, 5e-5);
}

TEST(CsEllipsoid, ClosedFormToGeodeticIsWithinBoundsOfProj)
{
  for (const auto &c : ProjCart) {
    const TGIS_Point3D p = WGS84().ToGeodetic({c.X, c.Y, c.Z, 7});
    // At the pole every longitude describes the same point, so only latitude and height are
    // compared.
    if (c.Lat != 90) {
      EXPECT_NEAR(p.X, c.Lon * Deg, 1e-9) << c.Lon << " " << c.Lat;
    }
    // 1e-9 radians is about 6 mm on the ground, in keeping with the 0.01 m allowed for the height.
    EXPECT_NEAR(p.Y, c.Lat * Deg, 1e-9) << c.Lon << " " << c.Lat;
    EXPECT_NEAR(p.Z, c.H, 0.01) << c.Lon << " " << c.Lat;
    EXPECT_EQ(p.M, 7);
  }
}

TEST(CsEllipsoid, RoundTripOverTheGlobe)
{
  double worstHeight = 0;
  for (double lat = -89.5; lat <= 89.5; lat += 0.5)
    for (double lon = -179; lon <= 179; lon += 7)
      for (double h : {-10000.0, -100.0, 0.0, 2500.0, 10000.0}) {
        const TGIS_Point3D in{lon * Deg, lat * Deg, h, 0};
        const TGIS_Point3D out = WGS84().ToGeodetic(WGS84().ToGeocentric(in));
        // Near pi, neighbouring doubles lie about 4.4e-16 apart, so longitude may be off by only
        // two such steps. ASSERT ends the test at the first miss, rather than reporting thousands
        // of grid points.
        ASSERT_NEAR(out.X, in.X, 1e-15);
        ASSERT_NEAR(out.Y, in.Y, 1e-9) << lat << " " << h;
        ASSERT_NEAR(out.Z, in.Z, 0.01) << lat << " " << h;
        worstHeight = std::max(worstHeight, std::fabs(out.Z - in.Z));
      }
  // The closed form is not exact: a few millimetres at mid latitudes.
  EXPECT_GT(worstHeight, 0.001);
}

TEST(CsEllipsoid, SpecialPositions)
{
  const TGIS_CSEllipsoid &wgs = WGS84();
  const double b = wgs.SemiMinor();
  const auto near = [](const TGIS_Point3D &p, double x, double y, double z, double tolerance) {
    EXPECT_NEAR(p.X, x, tolerance);
    EXPECT_NEAR(p.Y, y, tolerance);
    EXPECT_NEAR(p.Z, z, tolerance);
  };
  near(wgs.ToGeocentric({0, 0, 0, 0}), 6378137, 0, 0, 1e-9);
  near(wgs.ToGeocentric({HalfPi, 0, 0, 0}), 0, 6378137, 0, 1e-6);
  near(wgs.ToGeocentric({0, HalfPi, 0, 0}), 0, 0, b, 1e-6);
  // Latitude and longitude beyond their ranges are clamped.
  near(wgs.ToGeocentric({0, 1.7, 0, 0}), 0, 0, b, 1e-6);
  // Longitude 4 is cut to pi, which gives X = -6378137; unclamped, the cosine of 4 would give
  // about -4169000.
  near(wgs.ToGeocentric({4, 0, 0, 0}), -6378137, 0, 0, 1e-6);

  // With no direction to go by, the centre is reported as lying one semi-minor axis below the
  // north pole.
  near(wgs.ToGeodetic({0, 0, 0, 0}), 0, HalfPi, -b, 1e-9);  // the centre
  near(wgs.ToGeodetic({0, 0, 6356752.314245, 0}), 0, HalfPi, 0, 1e-6);
  // This Z lies 10 m beyond the south pole, hence the positive height.
  near(wgs.ToGeodetic({0, 0, -6356762.314245, 0}), 0, -HalfPi, 10, 1e-6);
  // With X at 0 the quotient Y / X does not exist, so the sign of Y alone must choose the
  // longitude.
  EXPECT_EQ(wgs.ToGeodetic({0, -5, 0, 0}).X, -HalfPi);
  EXPECT_EQ(wgs.ToGeodetic({0, 5, 0, 0}).X, HalfPi);

  TGIS_Point3D inPlace{0, 0, 0, 3};
  wgs.ToGeocentric_Ref(inPlace);
  wgs.ToGeodetic_Ref(inPlace);
  near(inPlace, 0, 0, 0, 1e-9);
  EXPECT_EQ(inPlace.M, 3);
}

TEST(CsEllipsoid, DistanceOnTheEquatorAndAMeridian)
{
  const TGIS_CSEllipsoid &wgs = WGS84();
  // geod +ellps=WGS84 -I +units=m -F %.6f: 111319.490793 and 110574.388558.
  EXPECT_NEAR(wgs.Distance({0, 0}, {1 * Deg, 0}), 111319.490793, 1e-5);
  // The tolerance is wider than on the equator because a first-order arc departs slightly from the
  // true geodesic along a meridian.
  EXPECT_NEAR(wgs.Distance({0, 0}, {0, 1 * Deg}), 110574.388558, 2e-4);
  EXPECT_EQ(wgs.Distance({0.3, 0.4}, {0.3, 0.4}), 0.0);
  EXPECT_NEAR(wgs.Distance({-1, 0}, {2, 0}), 6378137 * 3, 1e-6);

  // From the equator along a meridian: the first-order great-ellipse arc.
  const double e2 = wgs.EcntrMajor();
  const double k = wgs.SemiMinorSq() / wgs.SemiMajorSq();
  for (double lat : {10.0, 45.0, 80.0}) {
    // psi is the geocentric latitude, with k = 1 - e2 = 0.99330562; geodetic 45 degrees becomes
    // about 44.808.
    const double psi = std::atan(k * std::tan(lat * Deg));
    // This is the integral of a * (1 - e2 / 2 * sin(psi)^2) from 0 to psi, where terms in e2
    // squared are dropped.
    const double expected = 6378137 * (psi * (1 - e2 / 4) + e2 * std::sin(2 * psi) / 8);
    EXPECT_NEAR(wgs.Distance({0, 0}, {0, lat * Deg}), expected, 1e-6) << lat;
  }

  const TGIS_CSEllipsoid &sphere = *GisCSEllipsoidListInstance()->ByEPSG(7035);
  EXPECT_NEAR(sphere.Distance({0, 0}, {HalfPi, 0}), 6371000 * HalfPi, 1e-6);
}
