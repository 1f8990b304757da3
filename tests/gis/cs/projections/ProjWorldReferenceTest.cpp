// The world projections (Eckert, sinusoidal, Mollweide, Robinson and the other pseudocylindrical,
// globular and composite classes) against tables recorded with PROJ: one row per class with its
// registration code, PROJ form, tolerances and whether it has an inverse. Spherical classes work
// on the sphere of the datum's semi-major axis: WGS 84's 6378137 m here.

#include "ProjReferenceCases.h"

namespace {

using P = TGIS_CSProjAbstract;

// Forward tolerance where the forward iterates.
constexpr double Iterating = 1e-4;
constexpr double ClosedForm = 1e-6;

void NoWorldParameters(P &)
{
}

auto CentralMeridian(double _degrees)
{
  return [_degrees](P &p) { p.SetCentralMeridian(_degrees * Deg); };
}

const TReferenceCase WorldReferenceCases[] = {
    // Eckert and sinusoidal
    {"eckert_1", 810015, 6030, NoWorldParameters, "+proj=eck1"},
    {"eckert_2", 810016, 6030,
     [](P &p) {
       p.SetCentralMeridian(30 * Deg);
       p.SetFalseEasting(1000);
       p.SetFalseNorthing(-2000);
     },
     "+proj=eck2"},
    {"eckert_3", 810017, 6030, NoWorldParameters, "+proj=eck3"},
    {"putnins_p1", 810018, 6030, CentralMeridian(-60), "+proj=putp1"},
    {"wagner_6", 810019, 6030, NoWorldParameters, "+proj=wag6"},
    {"kavraisky_7", 810020, 6030, CentralMeridian(100), "+proj=kav7"},
    {"eckert_4", 810021, 6030, NoWorldParameters, "+proj=eck4", Iterating},
    {"eckert_5", 810022, 6030, NoWorldParameters, "+proj=eck5"},
    {"sinusoidal_ellipsoid", 810025, 6030,
     [](P &p) {
       p.SetCentralMeridian(-20 * Deg);
       p.SetFalseEasting(500000);
     },
     "+proj=sinu +ellps=WGS84"},
    {"sinusoidal_sphere", 810025, 6035, NoWorldParameters, "+proj=sinu +R=6371000"},
    // spherical on an ellipsoidal datum
    {"eckert_6", 810026, 6030, NoWorldParameters, "+proj=eck6", Iterating},
    {"flat_polar_sinusoidal", 810027, 6030, NoWorldParameters, "+proj=mbtfps", Iterating},
    // forward-only world projections
    {"aitoff", 810005, 6030, NoWorldParameters, "+proj=aitoff", ClosedForm, NoInverse},
    {"winkel_tripel", 810006, 6030,
     [](P &p) {
       p.SetStandardParallel_1(40 * Deg);
       p.SetCentralMeridian(15 * Deg);
     },
     "+proj=wintri +lat_1=40", ClosedForm, NoInverse},
    {"august", 810007, 6030, NoWorldParameters, "+proj=august", ClosedForm, NoInverse},
    {"larrivee", 810030, 6030, NoWorldParameters, "+proj=larr", ClosedForm, NoInverse},
    // Mollweide, Wagner IV and V, Robinson, loximuthal, van der Grinten
    {"mollweide", 810040, 6030, NoWorldParameters, "+proj=moll", Iterating},
    {"wagner_4", 810041, 6030, CentralMeridian(-45), "+proj=wag4", Iterating},
    {"wagner_5", 810042, 6030, NoWorldParameters, "+proj=wag5", Iterating},
    // Near the equator and the poles only: PROJ 9.1's table differs from this one (0.4958 in the
    // 40-degree row, cubics fitted anew in the rows between). Even there its coefficients differ in
    // the last digits: up to 2.6 m forward and 1.3e-6 rad inverse at 89 degrees.
    {"robinson", 810060, 6030, NoWorldParameters, "+proj=robin", 3, InverseTable, 1.5e-6},
    {"loximuthal", 810032, 6030, [](P &p) { p.SetStandardParallel_1(40 * Deg); }, "+proj=loxim +lat_1=40"},
    {"van_der_grinten_1", 810065, 6030, NoWorldParameters, "+proj=vandg"},
    {"van_der_grinten_2", 810066, 6030, NoWorldParameters, "+proj=vandg2", ClosedForm, NoInverse},
    {"van_der_grinten_3", 810067, 6030, NoWorldParameters, "+proj=vandg3", ClosedForm, NoInverse},
    {"van_der_grinten_4", 810068, 6030, NoWorldParameters, "+proj=vandg4", ClosedForm, NoInverse},
    // oblique, transverse and composite
    {"oblique_cylindrical_two_point", 810075, 6030, NoWorldParameters,
     "+proj=ocea +lon_1=60 +lat_1=60 +lon_2=0 +lat_2=0"},
    {"oblique_cylindrical_azimuth", 810074, 6030,
     [](P &p) {
       p.SetAzimuth(30 * Deg);
       p.SetLongitudeOfCenter(-20 * Deg);
       p.SetLatitudeOfOrigin(35 * Deg);
     },
     "+proj=ocea +alpha=30 +lonc=-20 +lat_0=35"},
    {"oblated_equal_area", 810076, 6030, NoWorldParameters,
     "+proj=oea +m=1.33 +n=2.27 +theta=13.95 +lon_0=-95 +lat_0=48"},
    {"transverse_central_cylindrical", 810110, 6030, NoWorldParameters, "+proj=tcc", ClosedForm, NoInverse},
    {"transverse_cylindrical_equal_area", 810111, 6030,
     [](P &p) {
       p.SetScaleFactor(1.5);
       p.SetCentralMeridian(20 * Deg);
       p.SetLatitudeOfOrigin(10 * Deg);
     },
     "+proj=tcea +k_0=1.5"},
    {"goode_homolosine", 810118, 6030, CentralMeridian(10), "+proj=goode", Iterating},
    {"bipolar_conic", 810081, 6030,
     [](P &p) {
       p.SetCentralMeridian(-90 * Deg);
       p.SetLatitudeOfOrigin(15 * Deg);
     },
     "+proj=bipc +ns"},
    {"rectangular_polyconic", 810105, 6030, [](P &p) { p.SetLatitudeOfOrigin(10 * Deg); },
     "+proj=rpoly +lat_ts=45 +lat_0=10", ClosedForm, NoInverse},
    // Putnins, Kavraisky V and Urmaev families
    {"putnins_p2", 810096, 6030, NoWorldParameters, "+proj=putp2", Iterating},
    {"putnins_p3", 810097, 6030, NoWorldParameters, "+proj=putp3"},
    {"putnins_p3p", 810098, 6030, NoWorldParameters, "+proj=putp3p"},
    {"putnins_p4p", 810099, 6030, NoWorldParameters, "+proj=putp4p"},
    {"werenskiold_1", 810100, 6030, NoWorldParameters, "+proj=weren"},
    {"putnins_p5", 810101, 6030, NoWorldParameters, "+proj=putp5"},
    {"putnins_p5p", 810102, 6030, NoWorldParameters, "+proj=putp5p"},
    {"putnins_p6", 810103, 6030, NoWorldParameters, "+proj=putp6", Iterating},
    {"putnins_p6p", 810104, 6030, NoWorldParameters, "+proj=putp6p", Iterating},
    {"kavraisky_5", 810106, 6030, NoWorldParameters, "+proj=kav5"},
    {"quartic_authalic", 810107, 6030, NoWorldParameters, "+proj=qua_aut"},
    {"flat_polar_sine_1", 810108, 6030, NoWorldParameters, "+proj=mbt_s"},
    {"foucaut", 810109, 6030, NoWorldParameters, "+proj=fouc"},
    {"urmaev_flat_polar_sinusoidal", 810113, 6030, [](P &p) { p.SetScaleFactor(0.6); }, "+proj=urmfps +n=0.6"},
    {"wagner_1", 810114, 6030, NoWorldParameters, "+proj=wag1"},
    {"urmaev_5", 810112, 6030, NoWorldParameters, "+proj=urm5 +n=0.8 +q=1 +alpha=28.64788975654116", ClosedForm,
     NoInverse},
    // further pseudocylindrical and cylindrical
    {"wagner_2", 810069, 6030, NoWorldParameters, "+proj=wag2"},
    {"wagner_3", 810070, 6030, [](P &p) { p.SetStandardParallel_1(30 * Deg); }, "+proj=wag3 +lat_ts=30"},
    {"winkel_1", 810072, 6030, [](P &p) { p.SetStandardParallel_1(50 * Deg); }, "+proj=wink1 +lat_ts=50"},
    {"winkel_2", 810073, 6030, [](P &p) { p.SetStandardParallel_1(40 * Deg); }, "+proj=wink2 +lat_1=40",
     Iterating, NoInverse},
    {"craster_parabolic", 810084, 6030, NoWorldParameters, "+proj=crast"},
    {"fahey", 810085, 6030, NoWorldParameters, "+proj=fahey"},
    {"foucaut_sinusoidal", 810086, 6030, NoWorldParameters, "+proj=fouc_s +n=0.75"},
    {"flat_polar_quartic", 810093, 6030, NoWorldParameters, "+proj=mbtfpq", Iterating},
    {"flat_polar_parabolic", 810094, 6030, NoWorldParameters, "+proj=mbtfpp"},
    {"flat_polar_sine_2", 810095, 6030, NoWorldParameters, "+proj=mbt_fps", Iterating},
    {"boggs_eumorphic", 810082, 6030, NoWorldParameters, "+proj=boggs", Iterating, NoInverse},
    {"collignon", 810083, 6030, NoWorldParameters, "+proj=collg"},
    {"nell", 810115, 6030, NoWorldParameters, "+proj=nell", Iterating},
    {"nell_hammer", 810116, 6030, NoWorldParameters, "+proj=nell_h"},
    {"hatano", 810091, 6030, NoWorldParameters, "+proj=hatano", Iterating},
    {"gall_stereographic", 810088, 6030, NoWorldParameters, "+proj=gall"},
    // globular and other forward-only
    {"bacon_globular", 810078, 6030, NoWorldParameters, "+proj=bacon", ClosedForm, NoInverse},
    {"apian_globular_1", 810079, 6030, NoWorldParameters, "+proj=apian", ClosedForm, NoInverse},
    // The outer part's root has 1e-7 added under it where PROJ adds 1e-10: up to 1.4 m at 89 degrees.
    {"ortelius_oval", 810080, 6030, NoWorldParameters, "+proj=ortel", 1.5, NoInverse},
    {"nicolosi_globular", 810117, 6030, NoWorldParameters, "+proj=nicol", ClosedForm, NoInverse},
    {"lagrange", 810089, 6030, NoWorldParameters, "+proj=lagrng +W=1 +lat_1=28.64788975654116", ClosedForm, NoInverse},
    {"hammer", 810090, 6030, NoWorldParameters, "+proj=hammer +W=0.5 +M=1", ClosedForm, NoInverse},
    {"ginsburg_8", 810087, 6030, NoWorldParameters, "+proj=gins8", ClosedForm, NoInverse},
    {"laskowski", 810092, 6030, NoWorldParameters, "+proj=lask", ClosedForm, NoInverse},
    {"wagner_7", 810071, 6030, NoWorldParameters, "+proj=wag7", ClosedForm, NoInverse},
};

class ProjWorldAgainstReference : public ::testing::TestWithParam<TReferenceCase>
{
};

} // namespace

TEST_P(ProjWorldAgainstReference, Forward)
{
  CheckForward(GetParam());
}

TEST_P(ProjWorldAgainstReference, Inverse)
{
  CheckInverse(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Tables, ProjWorldAgainstReference, ::testing::ValuesIn(WorldReferenceCases), ReferenceCaseName);
