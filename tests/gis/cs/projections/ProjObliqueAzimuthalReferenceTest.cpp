// The oblique Mercator forms, Krovak and the azimuthal projections against tables recorded with
// PROJ. The two-point oblique Mercator and the ellipsoidal oblique and equatorial azimuthal
// equidistant have checks of their own below.

#include "ProjReferenceCases.h"
#include "ProjTestSupport.h"

namespace {

using P = TGIS_CSProjAbstract;

// Datums by ellipsoid: 6016 Everest 1830 (1967 definition), 6019 GRS 1980, 6004 Bessel 1841,
// 6030 WGS 84, 6022 International 1924, 6035 the sphere of radius 6371000.

void SwissCentre(P &p)
{
  // The rows for 810061, 810132 and 9812 set these values, while the 9814 row sets nothing and is
  // compared with the same table. The defaults of 9814 therefore have to agree with them.
  p.SetLongitudeOfCenter(7.4395375 * Deg);
  p.SetLatitudeOfCenter(46.952191667 * Deg);
  p.SetFalseEasting(600000);
  p.SetFalseNorthing(200000);
}

// Common set-up of two rows. Without _rotation the plane rotation is not touched and keeps the
// value of the copied projection.
void Timbalai(P &p, bool _rotation)
{
  p.SetLongitudeOfCenter(115 * Deg);
  p.SetLatitudeOfCenter(4 * Deg);
  p.SetScaleFactor(0.99984);
  p.SetFalseEasting(590476.87);
  p.SetFalseNorthing(442857.65);
  p.SetAzimuth(53.315820472222 * Deg);
  if (_rotation)
    p.SetXYPlaneRotation(53.130102361111 * Deg);
}

// A row names a recorded table, the projection code, the datum code and a set-up that runs on the
// projection. Rows that share a table, such as krovak for 9819 and 1041, must give the same
// coordinates by different forms; the PROJ options are written only at the first of them.
const TReferenceCase ObliqueAzimuthalReferenceCases[] = {
    {"omerc_variant_b_everest", 9815, 6016, [](P &p) { Timbalai(p, true); }, "+proj=omerc +lonc +alpha +gamma"},
    {"omerc_variant_a_grs80", 810130, 6019,
     [](P &p) {
       p.SetLongitudeOfCenter(130 * Deg);
       p.SetLatitudeOfCenter(-15 * Deg);
       p.SetAzimuth(-30 * Deg);
       // The rotation differs from the azimuth of -30 on purpose of coverage: using one in place
       // of the other would shift the results.
       p.SetXYPlaneRotation(-28 * Deg);
       p.SetScaleFactor(0.9996);
       p.SetFalseEasting(100000);
       p.SetFalseNorthing(200000);
     },
     "+proj=omerc +no_uoff +gamma"},
    {"omerc_variant_b_sphere", 9815, 6035,
     [](P &p) {
       p.SetLongitudeOfCenter(-100 * Deg);
       p.SetLatitudeOfCenter(40 * Deg);
       p.SetAzimuth(20 * Deg);
       p.SetXYPlaneRotation(20 * Deg);
     },
     "+proj=omerc +R=6371000"},
    {"omerc_azimuth_center", 810132, 6016,
     [](P &p) {
       Timbalai(p, false);
       // Replaces the longer azimuth that Timbalai has just set by the four decimals of the
       // recorded command, so it has to come after that call.
       p.SetAzimuth(53.3158 * Deg);
     },
     "+proj=omerc +alpha=53.3158"},
    {"swiss_oblique_mercator", 9814, 6004, [](P &) {}, "+proj=somerc"},
    {"swiss_oblique_mercator", 810061, 6004, SwissCentre},
    // Azimuth of exactly +90 degrees: the Swiss form.
    {"swiss_oblique_mercator", 810132, 6004, SwissCentre},
    {"swiss_oblique_mercator", 9812, 6004,
     [](P &p) {
       SwissCentre(p);
       // SwissCentre sets no azimuth, so it is given outright here, and the result has to match
       // the table of 9814.
       p.SetAzimuth(90 * Deg);
     }},
    {"krovak", 9819, 6004, [](P &) {}, "+proj=krovak +alpha=30.2881397527778"},
    {"krovak", 1041, 6004, [](P &) {}},
    {"krovak_south_west", 9819, 6004,
     [](P &p) {
       // Both scales at 1 and no rotation give the plane with X as southing and Y as westing. The
       // krovak table above holds the north-oriented plane of the defaults instead.
       p.SetXScale(1);
       p.SetYScale(1);
       p.SetXYPlaneRotation(0);
     },
     "+proj=krovak +axis=swu"},
    {"laea_etrs89", 9821, 6019,
     [](P &p) {
       p.SetLatitudeOfOrigin(52 * Deg);
       p.SetCentralMeridian(10 * Deg);
       p.SetFalseEasting(4321000);
       p.SetFalseNorthing(3210000);
     },
     "+proj=laea"},
    {"laea_equatorial_wgs84", 9820, 6030, [](P &p) { p.SetCentralMeridian(20 * Deg); }, "+proj=laea +lat_0=0"},
    {"laea_north_wgs84", 1027, 6030,
     [](P &p) {
       p.SetLatitudeOfOrigin(90 * Deg);
       // With the centre at a pole the central meridian turns the map about that pole, which a
       // value of 0 would not show.
       p.SetCentralMeridian(-40 * Deg);
     },
     "+proj=laea +lat_0=90"},
    {"laea_south_intl", 9821, 6022, [](P &p) { p.SetLatitudeOfOrigin(-90 * Deg); }, "+proj=laea +lat_0=-90"},
    {"laea_oblique_sphere", 9821, 6035,
     [](P &p) {
       p.SetLatitudeOfOrigin(-30 * Deg);
       p.SetCentralMeridian(140 * Deg);
     },
     "+proj=laea +R=6371000"},
    {"laea_equatorial_sphere", 9821, 6035, [](P &) {}, "+proj=laea +lat_0=0 +R=6371000"},
    {"laea_north_sphere", 9821, 6035,
     [](P &p) {
       p.SetLatitudeOfOrigin(90 * Deg);
       p.SetCentralMeridian(10 * Deg);
     },
     "+proj=laea +lat_0=90 +R=6371000"},
    {"laea_south_sphere", 9821, 6035, [](P &p) { p.SetLatitudeOfOrigin(-90 * Deg); }, "+proj=laea +R=6371000"},
    {"gnomonic_oblique", 810028, 6030,
     [](P &p) {
       // The datum is WGS 84, but the table was recorded on a sphere of its semi-major axis,
       // 6378137 m, so the flattening must not enter the result.
       p.SetLatitudeOfOrigin(40 * Deg);
       p.SetCentralMeridian(-100 * Deg);
     },
     "+proj=gnom +R=6378137"},
    {"gnomonic_equatorial", 810028, 6030, [](P &p) { p.SetCentralMeridian(20 * Deg); }, "+proj=gnom +lat_0=0"},
    {"gnomonic_north", 810028, 6030, [](P &p) { p.SetLatitudeOfOrigin(90 * Deg); }, "+proj=gnom +lat_0=90"},
    {"gnomonic_south", 810028, 6030, [](P &p) { p.SetLatitudeOfOrigin(-90 * Deg); }, "+proj=gnom +lat_0=-90"},
    {"aeqd_north_wgs84", 810003, 6030,
     [](P &p) {
       p.SetLatitudeOfOrigin(90 * Deg);
       p.SetCentralMeridian(-40 * Deg);
     },
     "+proj=aeqd +lat_0=90"},
    {"aeqd_south_intl", 810003, 6022, [](P &p) { p.SetLatitudeOfOrigin(-90 * Deg); }, "+proj=aeqd +lat_0=-90"},
    {"aeqd_oblique_sphere", 810003, 6035,
     [](P &p) {
       p.SetLatitudeOfOrigin(-35 * Deg);
       p.SetCentralMeridian(150 * Deg);
       p.SetFalseEasting(100000);
       p.SetFalseNorthing(200000);
     },
     "+proj=aeqd +R=6371000"},
    {"aeqd_equatorial_sphere", 810003, 6035, [](P &p) { p.SetCentralMeridian(20 * Deg); }, "+proj=aeqd +lat_0=0"},
    {"aeqd_north_sphere", 810003, 6035,
     [](P &p) {
       p.SetLatitudeOfOrigin(90 * Deg);
       p.SetCentralMeridian(10 * Deg);
     },
     "+proj=aeqd +lat_0=90 +R=6371000"},
    {"aeqd_south_sphere", 810003, 6035, [](P &p) { p.SetLatitudeOfOrigin(-90 * Deg); }, "+proj=aeqd +lat_0=-90"},
    {"airy_oblique", 810004, 6030,
     [](P &p) {
       p.SetLatitudeOfOrigin(45 * Deg);
       p.SetCentralMeridian(10 * Deg);
       // For this projection the azimuth parameter carries the limiting latitude: 30 here stands
       // against +lat_b=30 in the command. The airy_equatorial row leaves it unset and is compared
       // with +lat_b=0.
       p.SetAzimuth(30 * Deg);
     },
     "+proj=airy +lat_b=30 +R=6378137", 1e-6, NoInverse},
    {"airy_equatorial", 810004, 6030, [](P &p) { p.SetCentralMeridian(-30 * Deg); }, "+proj=airy +lat_b=0", 1e-6,
     NoInverse},
    {"airy_north", 810004, 6030,
     [](P &p) {
       p.SetLatitudeOfOrigin(90 * Deg);
       p.SetAzimuth(60 * Deg);
     },
     "+proj=airy +lat_b=60", 1e-6, NoInverse},
    {"airy_south", 810004, 6030,
     [](P &p) {
       p.SetLatitudeOfOrigin(-90 * Deg);
       p.SetCentralMeridian(20 * Deg);
       // Negative, to go with the centre at the south pole: the limiting latitude lies in the same
       // hemisphere.
       p.SetAzimuth(-20 * Deg);
     },
     "+proj=airy +lat_b=-20", 1e-6, NoInverse},
    {"airy_small_limiting_latitude", 810004, 6030,
     [](P &p) {
       p.SetLatitudeOfOrigin(30 * Deg);
       p.SetAzimuth(20 * Deg);
     },
     "+proj=airy +lat_b=20", 1e-6, NoInverse},
};

// Adds nothing to its base; it gives the two parameterised tests and their instantiation a common
// name.
class ProjObliqueAzimuthalAgainstReference : public ::testing::TestWithParam<TReferenceCase>
{
};

} // namespace

TEST_P(ProjObliqueAzimuthalAgainstReference, Forward)
{
  CheckForward(GetParam());
}

TEST_P(ProjObliqueAzimuthalAgainstReference, Inverse)
{
  CheckInverse(GetParam());
}

// Makes a Forward and an Inverse test from each row of the array, so adding a row is enough to get
// both.
INSTANTIATE_TEST_SUITE_P(Tables, ProjObliqueAzimuthalAgainstReference, ::testing::ValuesIn(ObliqueAzimuthalReferenceCases),
                         [](const ::testing::TestParamInfo<TReferenceCase> &_info) {
                           // Test names must be unique and may hold only letters, digits and
                           // underscores. The table name alone would repeat, as the Swiss table
                           // serves four codes, so the code is appended; a table and code pair may
                           // therefore occur only once.
                           return std::string(_info.param.Table) + "_" + std::to_string(_info.param.Code);
                         });

// The two-point form rectifies its grid by the azimuth of the central line, as PROJ does.
TEST(ProjObliqueMercatorTables, TwoPointAgainstProj)
{
  // The same row type and helpers as above, run in a loop because each case also has its recorded
  // command examined.
  const TReferenceCase cases[] = {
      {"omerc_two_point", 810044, 6030,
       [](P &p) {
         p.SetLatitudeOfOrigin(45 * Deg);
         p.SetLatitudeOfPoint_1(30 * Deg);
         p.SetLongitudeOfPoint_1(-110 * Deg);
         p.SetLatitudeOfPoint_2(55 * Deg);
         p.SetLongitudeOfPoint_2(-75 * Deg);
       },
       "+proj=omerc +lat_0=45 +lat_1=30 +lon_1=-110 +lat_2=55 +lon_2=-75"},
      {"omerc_two_point_antimeridian", 810044, 6035,
       [](P &p) {
         p.SetLatitudeOfOrigin(50 * Deg);
         p.SetLatitudeOfPoint_1(45 * Deg);
         // From 170 to -170 is 20 degrees across the antimeridian. Plain subtraction gives -340
         // and a plain mean gives 0 instead of 180, so the longitudes have to be wrapped.
         p.SetLongitudeOfPoint_1(170 * Deg);
         p.SetLatitudeOfPoint_2(58 * Deg);
         p.SetLongitudeOfPoint_2(-170 * Deg);
       },
       "+proj=omerc +lat_0=50 +lat_1=45 +lon_1=170 +lat_2=58 +lon_2=-170"},
  };
  for (const TReferenceCase &c : cases) {
    CheckForward(c);
    CheckInverse(c);
    // Rectified: no rotation option in the command.
    EXPECT_FALSE(ReadProjFixtureCommand(QString::fromLatin1(c.Table) + QStringLiteral("_forward"))
                     .contains(QStringLiteral("no_rot")));
  }
}

TEST(ProjAzimuthalTables, EllipsoidalEquidistantSeriesAgainstTheGeodesic)
{
  // PROJ follows the geodesic; the series departs from it with the distance from the centre. Off
  // the equator (50 degrees) within 200 km by 5 cm (1e-8 rad back) and within 600 km by 1 m; on
  // the equator the series departs about twice as fast (measured: 8.5 cm at 200 km, 2.3 m at
  // 600 km). Farther only the round trip holds.
  const struct
  {
    const char *Table;
    double Lon0, Lat0;
    double Near, Middle;  // metres within 200 km and within 600 km
    double NearInverse;   // radians within 200 km
  } tables[] = {{"aeqd_oblique_wgs84", 10, 50, 0.05, 1, 1e-8}, {"aeqd_equatorial_wgs84", -60, 0, 0.1, 2.5, 2e-8}};
  for (const auto &t : tables) {
    auto proj = ProjCopy(810003, 6030);
    proj->SetCentralMeridian(t.Lon0 * Deg);
    proj->SetLatitudeOfOrigin(t.Lat0 * Deg);
    // Counts the rows within 200 km, so that the check after the loop can tell whether the
    // tightest tolerance was used at all.
    int near = 0;
    for (const TProjFixtureRow &row : ReadProjFixture(QString::fromLatin1(t.Table) + QStringLiteral("_forward"))) {
      // The map keeps distances from its centre true and the recorded coordinates start there, so
      // the hypotenuse is the distance on the ground.
      const double distance = std::hypot(row.E, row.N);
      const TGIS_Point p = ProjForward(*proj, row.Lon, row.Lat);
      EXPECT_EQ(proj->Error(), 0) << t.Table << ": " << row.Lon << " " << row.Lat;
      if (distance <= 600000) {
        near += distance <= 200000 ? 1 : 0;
        // In the oblique table a row at 150 km is held to 0.05 m and one at 400 km to 1 m; a row
        // at 700 km is not compared with PROJ.
        const double tolerance = distance <= 200000 ? t.Near : t.Middle;
        EXPECT_NEAR(p.X, row.E, tolerance) << t.Table << ": " << row.Lon << " " << row.Lat;
        EXPECT_NEAR(p.Y, row.N, tolerance) << t.Table << ": " << row.Lon << " " << row.Lat;
      }
      // The forward and inverse series are separate approximations: their round trip holds to a
      // centimetre within 600 km and to two metres beyond.
      const double roundTrip = (distance <= 600000 ? 0.01 : 2) / 111000;
      // Starts from the projected point, not from the recorded coordinates, so it measures how
      // well the two series agree with each other.
      const TGIS_Point back = ProjInverse(*proj, p.X, p.Y);
      // The tolerance is in degrees, at about 111000 m each: 0.01 m is some 9e-8. A degree of
      // longitude shrinks with the cosine of the latitude, so the bound grows to match, doubling
      // at 60 degrees.
      EXPECT_NEAR(back.X, row.Lon, roundTrip / std::cos(row.Lat * Deg)) << t.Table << ": " << row.Lon << " " << row.Lat;
      EXPECT_NEAR(back.Y, row.Lat, roundTrip) << t.Table << ": " << row.Lon << " " << row.Lat;
    }
    // Without this, a table with no rows near the centre would pass without testing the close
    // range.
    EXPECT_GE(near, 8) << t.Table;
    for (const TProjFixtureRow &row : ReadProjFixture(QString::fromLatin1(t.Table) + QStringLiteral("_inverse"))) {
      const double distance = std::hypot(row.E, row.N);
      // Unproject is called directly and returns radians, so the recorded degrees are converted in
      // the comparisons below.
      const TGIS_Point p = proj->Unproject(TGIS_Point{row.E, row.N});
      EXPECT_EQ(proj->Error(), 0) << t.Table << ": " << row.E << " " << row.N;
      // Farther out only the absence of an error is checked.
      if (distance > 600000)
        continue;
      // Middle is in metres; divided by the semi-major axis it becomes radians, so 1 m is about
      // 1.6e-7.
      const double tolerance = distance <= 200000 ? t.NearInverse : t.Middle / 6378137;
      EXPECT_NEAR(p.X, row.Lon * Deg, tolerance / std::cos(row.Lat * Deg)) << t.Table << ": " << row.E;
      EXPECT_NEAR(p.Y, row.Lat * Deg, tolerance) << t.Table << ": " << row.N;
    }
  }
}
