// The regional and special projections (Bonne, the modified stereographic forms and the New
// Zealand map grid, the simple conics, the American polyconic, orthographic, two-point
// equidistant, Laborde, IMW polyconic, Chamberlin) against tables recorded with PROJ.
// Spherical-only classes work on the sphere of the datum's semi-major axis.

#include "ProjReferenceCases.h"

namespace {

using P = TGIS_CSProjAbstract;

// MakeReferenceProjection calls Setup without testing it, and calling an empty std::function
// throws. Cases that run on the class's defaults therefore need this function that does nothing.
void NoRegionalParameters(P &)
{
}

// Each row drives both a forward and an inverse test. Table is the stem of the fixture names,
// completed with "_forward" or "_inverse". Rows that stop after the PROJ words get 1e-6 m forward,
// an inverse table of their own and 1e-9 radians. The words only guard against pairing a row with
// the wrong table; parameters not named there, such as most false origins, are checked through the
// coordinates alone.
const TReferenceCase RegionalReferenceCases[] = {
    // Bonne, south-oriented Bonne, Werner
    {"bonne_ellipsoid", 9827, 6030,
     [](P &p) {
       // The "+lat_1" below has no value and so accepts any; that it is 45 degrees in the table
       // shows only in the coordinates.
       p.SetStandardParallel_1(45 * Deg);
       p.SetCentralMeridian(10 * Deg);
       p.SetFalseEasting(500000);
       p.SetFalseNorthing(200000);
     },
     "+proj=bonne +lat_1"},
    {"bonne_sphere", 9827, 6035,
     [](P &p) {
       p.SetStandardParallel_1(30 * Deg);
       p.SetCentralMeridian(-20 * Deg);
     },
     "+proj=bonne +lat_1 +R=6371000"},
    // PROJ 9.1 cannot invert these: ours inverts PROJ's forward results.
    {"bonne_southern_parallel", 9827, 6230,
     [](P &p) {
       // Here the words carry the value, so a table recorded for another parallel is rejected
       // before its numbers are compared.
       p.SetStandardParallel_1(-35 * Deg);
       p.SetCentralMeridian(25 * Deg);
       p.SetFalseEasting(1000000);
     },
     "+proj=bonne +lat_1=-35 +ellps=intl", 1e-6, InverseOfForwardTable},
    {"bonne_southern_parallel_sphere", 9827, 6035,
     [](P &p) {
       p.SetStandardParallel_1(-20 * Deg);
       p.SetCentralMeridian(-60 * Deg);
     },
     "+proj=bonne +lat_1=-20 +R=6371000", 1e-6, InverseOfForwardTable},
    {"bonne_south_oriented", 9828, 6030,
     [](P &p) {
       // The pipeline turns both axes first and adds the offsets afterwards, so the false origin
       // itself is not turned: a plain Bonne result (x, y) becomes (70000 - x, -30000 - y).
       p.SetStandardParallel_1(25 * Deg);
       p.SetCentralMeridian(30 * Deg);
       p.SetFalseEasting(70000);
       p.SetFalseNorthing(-30000);
     },
     "+proj=pipeline +proj=bonne +proj=axisswap +order=-1,-2 +proj=affine +xoff=70000 +yoff=-30000"},
    {"werner_ellipsoid", 810009, 6230, [](P &p) { p.SetCentralMeridian(-5 * Deg); }, "+proj=bonne +lat_1=90"},
    {"werner_sphere", 810009, 6035,
     [](P &p) {
       // No parallel is set: the class must supply the 90 degrees of the command by itself.
       p.SetFalseEasting(100);
       p.SetFalseNorthing(200);
     },
     "+proj=bonne +lat_1=90 +R=6371000"},
    // the polynomial forms on their fixed surfaces, whatever the datum's
    {"miller_oblated", 810035, 6052, NoRegionalParameters, "+proj=mil_os +R=6370997"},
    {"lee_oblated", 810036, 6055, NoRegionalParameters, "+proj=lee_os +R=6378137"},
    {"gs48", 810037, 6030, NoRegionalParameters, "+proj=gs48 +R=6370997"},
    {"gs50_ellipsoid", 810038, 6267, NoRegionalParameters, "+proj=gs50 +ellps=clrk66"},
    {"gs50_sphere", 810038, 6035, NoRegionalParameters, "+proj=gs50 +R=6370997"},
    {"alaska_ellipsoid", 810039, 6230, NoRegionalParameters, "+proj=alsk +ellps=clrk66"},
    {"alaska_sphere", 810039, 6035, NoRegionalParameters, "+proj=alsk +R=6370997"},
    {"nzmg", 9811, 6272, NoRegionalParameters, "+proj=nzmg +ellps=intl"},
    // the simple conics
    {"euler", 810047, 6030,
     [](P &p) {
       // The parallels 30 and 60 of the command are the class's defaults. The conics below rely on
       // their defaults in the same way, except murdoch_3, so a changed default would fail these
       // rows.
       p.SetLatitudeOfOrigin(40 * Deg);
       p.SetCentralMeridian(10 * Deg);
       p.SetFalseEasting(100000);
       p.SetFalseNorthing(-50000);
     },
     "+proj=euler +lat_1=30 +lat_2=60 +lat_0=40 +R=6378137"},
    {"tissot", 810048, 6030, [](P &p) { p.SetLatitudeOfOrigin(30 * Deg); },
     "+proj=tissot +lat_1=29.5 +lat_2=45.5 +lat_0=30 +R=6378137"},
    {"murdoch_1", 810049, 6030,
     [](P &p) {
       p.SetLatitudeOfOrigin(20 * Deg);
       p.SetCentralMeridian(-100 * Deg);
     },
     "+proj=murd1 +lat_1=29.5 +lat_2=45.5 +lat_0=20 +R=6378137"},
    {"murdoch_2", 810050, 6030,
     [](P &p) {
       p.SetLatitudeOfOrigin(35 * Deg);
       p.SetCentralMeridian(40 * Deg);
       p.SetFalseEasting(5000);
       p.SetFalseNorthing(5000);
     },
     "+proj=murd2 +lat_1=29.5 +lat_2=45.5 +lat_0=35 +R=6378137"},
    {"murdoch_3", 810051, 6030,
     [](P &p) {
       // The one simple conic here with parallels of its own. Both are southern, with a mean of
       // -35 degrees, so the cone opens the other way from the default one.
       p.SetStandardParallel_1(-20 * Deg);
       p.SetStandardParallel_2(-50 * Deg);
       p.SetLatitudeOfOrigin(-30 * Deg);
       p.SetCentralMeridian(130 * Deg);
     },
     "+proj=murd3 +lat_1=-20 +lat_2=-50 +lat_0=-30 +R=6378137"},
    {"vitkovsky_1", 810052, 6030, [](P &p) { p.SetLatitudeOfOrigin(45 * Deg); },
     "+proj=vitk1 +lat_1=60 +lat_2=30 +lat_0=45 +R=6378137"},
    {"perspective_conic", 810053, 6030,
     [](P &p) {
       p.SetLatitudeOfOrigin(40 * Deg);
       p.SetCentralMeridian(-96 * Deg);
     },
     "+proj=pconic +lat_1=29.5 +lat_2=45.5 +lat_0=40 +R=6378137"},
    // American polyconic, through its alias on the ellipsoid
    {"polyconic_ellipsoid", 810059, 6267,
     [](P &p) {
       p.SetLatitudeOfOrigin(30 * Deg);
       p.SetCentralMeridian(-96 * Deg);
       p.SetFalseEasting(500000);
       p.SetFalseNorthing(100000);
     },
     // The base's five-term meridian arc and PROJ 9.1's differ by up to 2e-6 m over the 12000 km of
     // arc between 80S and the origin's 30N.
     "+proj=poly +ellps=clrk66", 3e-6},
    {"polyconic_sphere", 9818, 6035,
     [](P &p) {
       p.SetLatitudeOfOrigin(-10 * Deg);
       p.SetCentralMeridian(20 * Deg);
     },
     "+proj=poly +R=6371000"},
    // orthographic in its four modes
    {"orthographic_north", 810058, 6030,
     [](P &p) {
       // The latitude of origin selects the mode: 90, -90, 0 or something between.
       p.SetLatitudeOfOrigin(90 * Deg);
       p.SetCentralMeridian(30 * Deg);
     },
     "+proj=ortho +lat_0=90 +R=6378137"},
    {"orthographic_south", 810058, 6030,
     [](P &p) {
       p.SetLatitudeOfOrigin(-90 * Deg);
       p.SetCentralMeridian(-45 * Deg);
     },
     "+proj=ortho +lat_0=-90 +R=6378137"},
    {"orthographic_equatorial", 810058, 6030,
     [](P &p) {
       // The latitude of origin is left alone; its default has to match "+lat_0=0".
       p.SetCentralMeridian(100 * Deg);
       p.SetFalseEasting(1000);
       p.SetFalseNorthing(2000);
     },
     "+proj=ortho +lat_0=0 +R=6378137"},
    {"orthographic_oblique", 810058, 6030,
     [](P &p) {
       p.SetLatitudeOfOrigin(40 * Deg);
       p.SetCentralMeridian(-100 * Deg);
     },
     "+proj=ortho +lat_0=40 +R=6378137"},
    // two-point equidistant
    {"two_point_equidistant", 810064, 6030,
     [](P &p) {
       p.SetLongitudeOfPoint_1(-73.8 * Deg);
       p.SetLatitudeOfPoint_1(40.6 * Deg);
       p.SetLongitudeOfPoint_2(2.5 * Deg);
       p.SetLatitudeOfPoint_2(49 * Deg);
     },
     "+proj=tpeqd +R=6378137"},
    {"two_point_equidistant_south", 810064, 6035,
     [](P &p) {
       // From 150 to -70 degrees plain subtraction gives -220, while the short way is 140 degrees
       // eastwards across the antimeridian.
       p.SetLongitudeOfPoint_1(150 * Deg);
       p.SetLatitudeOfPoint_1(-34 * Deg);
       p.SetLongitudeOfPoint_2(-70 * Deg);
       p.SetLatitudeOfPoint_2(-33 * Deg);
       p.SetFalseEasting(1000);
       p.SetFalseNorthing(-2000);
     },
     "+proj=tpeqd +R=6371000"},
    // Laborde (Tananarive 1925, International 1924), IMW polyconic, Chamberlin
    {"laborde", 810121, 6297,
     [](P &p) {
       // Only the offsets are set. The centre and the azimuth in the command must be the class's
       // own.
       p.SetFalseEasting(400000);
       p.SetFalseNorthing(800000);
     },
     "+proj=labrd +lon_0=46.43722917 +lat_0=-18.9 +azi=18.9 +ellps=intl"},
    {"imw_polyconic", 810119, 6030, [](P &p) { p.SetCentralMeridian(10 * Deg); },
     "+proj=imw_p +lat_1=30 +lat_2=45 +ellps=WGS84"},
    // given the other way round: exchanged into 60 and 70 degrees
    {"imw_polyconic_north", 810119, 6230,
     [](P &p) {
       p.SetStandardParallel_1(70 * Deg);
       p.SetStandardParallel_2(60 * Deg);
       p.SetCentralMeridian(-40 * Deg);
       p.SetFalseEasting(200000);
       p.SetFalseNorthing(-100000);
     },
     "+proj=imw_p +lat_1=60 +lat_2=70 +ellps=intl"},
    {"imw_polyconic_far_north", 810119, 6030,
     [](P &p) {
       p.SetStandardParallel_1(76 * Deg);
       p.SetStandardParallel_2(84 * Deg);
     },
     "+proj=imw_p +lat_1=76 +lat_2=84"},
    {"chamberlin", 810120, 6030, NoRegionalParameters,
     "+proj=chamb +lat_1=55 +lon_1=150 +lat_2=55 +lon_2=35 +lat_3=10 +lon_3=92.5 +R=6378137", 1e-6, NoInverse},
    {"chamberlin_shifted", 810120, 6030,
     [](P &p) {
       // The control points keep their defaults while the central meridian moves. With NoInverse
       // no inverse table is read; the inverse test only checks that the call leaves the point and
       // Error as they were.
       p.SetCentralMeridian(90 * Deg);
       p.SetFalseEasting(500);
       p.SetFalseNorthing(700);
     },
     "+proj=chamb +lon_0=90", 1e-6, NoInverse},
};

// Holds no state; it only ties the rows to the two tests below, and each test builds its own
// projection from its row.
class ProjRegionalAgainstReference : public ::testing::TestWithParam<TReferenceCase>
{
};

} // namespace

TEST_P(ProjRegionalAgainstReference, Forward)
{
  CheckForward(GetParam());
}

TEST_P(ProjRegionalAgainstReference, Inverse)
{
  CheckInverse(GetParam());
}

// ReferenceCaseName turns Table into the test's name, so table names must be unique and consist of
// letters, digits and underscores only, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Tables, ProjRegionalAgainstReference, ::testing::ValuesIn(RegionalReferenceCases), ReferenceCaseName);
