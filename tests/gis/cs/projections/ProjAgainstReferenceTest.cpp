// Forward and inverse results against tables recorded with PROJ (see each fixture file's header
// for its command): 1e-6 m forward, 1e-9 rad inverse.

#include "ProjReferenceCases.h"

namespace {

// Drives two parameterised tests, one forward and one inverse, from a single list of projection
// set-ups. A row names its reference table, the method code, the datum code and a lambda that sets
// the parameters; the expected numbers are not here. The test bodies only hand the row to
// CheckForward or CheckInverse, so a new row gets both directions at once. A parameter that a
// lambda leaves out stays at the projection's starting value, and the row then depends on that
// value too.
const TReferenceCase ReferenceCases[] = {
    {"tm_wgs84", 9807, 6030,
     [](TGIS_CSProjAbstract &p) {
       // Angles go to the setters in radians: 15 * Deg is about 0.2618. Scale factors and false
       // offsets are passed as they are, the offsets in metres.
       p.SetCentralMeridian(15 * Deg);
       p.SetScaleFactor(0.9996);
       p.SetFalseEasting(500000);
     }},
    {"tm_airy_origin", 810062, 6277,  // Gauss_Kruger, OSGB 1936 on Airy 1830
     [](TGIS_CSProjAbstract &p) {
       p.SetCentralMeridian(-2 * Deg);
       // Northings count from this latitude, so the point at 49 N, 2 W gets exactly (400000,
       // -100000). The meridian arc from the equator to 49 degrees has to be taken off for that.
       p.SetLatitudeOfOrigin(49 * Deg);
       p.SetScaleFactor(0.9996012717);
       p.SetFalseEasting(400000);
       p.SetFalseNorthing(-100000);
     }},
    {.Table = "tm_sphere",
     .Code = 9807,
     .Datum = 6035,
     .Setup = [](TGIS_CSProjAbstract &p) { p.SetCentralMeridian(10 * Deg); },
     .EquatorNorthingOfProj = 0.1},
    {.Table = "tm_sphere_origin",
     .Code = 9807,
     .Datum = 6035,
     .Setup =
         [](TGIS_CSProjAbstract &p) {
           p.SetCentralMeridian(-2 * Deg);
           p.SetLatitudeOfOrigin(49 * Deg);
           p.SetScaleFactor(0.9996);
           p.SetFalseEasting(400000);
           p.SetFalseNorthing(-100000);
         },
     .EquatorNorthingOfProj = 0.1},
    {"tm_south_oriented", 9808, 6030,
     [](TGIS_CSProjAbstract &p) {
       // In this method the axes run west and south, so the offsets are added to a westing and a
       // southing. Being unequal, they show a swap of the two as well as a wrong sign.
       p.SetCentralMeridian(29 * Deg);
       p.SetFalseEasting(1000);
       p.SetFalseNorthing(2000);
     }},
    {"tm_south_oriented_sphere", 9808, 6035,
     [](TGIS_CSProjAbstract &p) {
       p.SetCentralMeridian(29 * Deg);
       p.SetLatitudeOfOrigin(-25 * Deg);
       p.SetFalseEasting(1000);
       p.SetFalseNorthing(2000);
     }},
    {"utm33n", 810063, 6030, [](TGIS_CSProjAbstract &p) { p.SetZone(33); }},
    {"utm33s", 810063, 6030, [](TGIS_CSProjAbstract &p) { p.SetZone(-33); }},
    {"utm_zone1_international", 810063, 6230, [](TGIS_CSProjAbstract &p) { p.SetZone(1); }},
    {"mercator_1sp", 9804, 6030,
     [](TGIS_CSProjAbstract &p) {
       p.SetCentralMeridian(10 * Deg);
       p.SetScaleFactor(0.9996);
       p.SetFalseEasting(150000);
       p.SetFalseNorthing(-250000);
     }},
    {"mercator_2sp", 810033, 6230,  // ED50 on the International 1924 ellipsoid
     [](TGIS_CSProjAbstract &p) {
       p.SetCentralMeridian(-60 * Deg);
       // The parallel takes the place of a scale factor: k0 = cos(30) / sqrt(1 - e2 * sin(30)^2),
       // about 0.8668 on this ellipsoid.
       p.SetStandardParallel_1(30 * Deg);
     }},
    {"web_mercator", 1024, 6030, [](TGIS_CSProjAbstract &) {}},
    {"miller", 810034, 6030, [](TGIS_CSProjAbstract &) {}},

    // Datums by ellipsoid: 6030 WGS 84, 6019 GRS 1980, 6008 Clarke 1866, 6022 International 1924,
    // 6004 Bessel 1841, 6011 Clarke 1880 (IGN), 6035 the sphere of radius 6371000.
    {"albers_grs80", 9822, 6019,
     [](TGIS_CSProjAbstract &p) {
       p.SetStandardParallel_1(29.5 * Deg);
       p.SetStandardParallel_2(45.5 * Deg);
       p.SetLatitudeOfOrigin(23 * Deg);
       p.SetCentralMeridian(-96 * Deg);
     }},
    {"albers_sphere", 810001, 6035,
     [](TGIS_CSProjAbstract &p) {
       // On a sphere the cone constant is the mean of the sines: (sin 20 + sin 50) / 2 = 0.554.
       // The origin at 10 degrees lies outside the two parallels, which is allowed.
       p.SetStandardParallel_1(20 * Deg);
       p.SetStandardParallel_2(50 * Deg);
       p.SetLatitudeOfOrigin(10 * Deg);
       p.SetCentralMeridian(10 * Deg);
       p.SetFalseEasting(1000000);
       p.SetFalseNorthing(-500000);
     }},
    {"albers_alaska", 9822, 6019,
     [](TGIS_CSProjAbstract &p) {
       p.SetStandardParallel_1(55 * Deg);
       p.SetStandardParallel_2(65 * Deg);
       p.SetLatitudeOfOrigin(50 * Deg);
       p.SetCentralMeridian(-154 * Deg);
     }},
    {"albers_tangent", 9822, 6030,
     [](TGIS_CSProjAbstract &p) {
       // Equal parallels turn the two-parallel formula for the cone constant into 0/0. The limit
       // has to be used instead, sin 40 = 0.6428.
       p.SetStandardParallel_1(40 * Deg);
       p.SetStandardParallel_2(40 * Deg);
       p.SetLatitudeOfOrigin(30 * Deg);
       p.SetCentralMeridian(10 * Deg);
     }},
    {"equidistant_conic_tangent", 810024, 6019,
     [](TGIS_CSProjAbstract &p) {
       // A tangent cone again, now in the south: its constant is sin(-30) = -0.5, so the signs of
       // radius and angle have to follow the negative constant.
       p.SetStandardParallel_1(-30 * Deg);
       p.SetStandardParallel_2(-30 * Deg);
       p.SetLatitudeOfOrigin(-20 * Deg);
       p.SetCentralMeridian(-50 * Deg);
     }},
    {"lambert_equal_area_conic", 810002, 6030,
     [](TGIS_CSProjAbstract &p) {
       // The first parallel is the free one in this method. The second only picks a pole by its
       // sign, as ProjConicTest checks, and is left at its starting value here.
       p.SetStandardParallel_1(29.5 * Deg);
       p.SetLatitudeOfOrigin(35 * Deg);
       p.SetCentralMeridian(20 * Deg);
     }},
    {"lambert_equal_area_conic_south", 810002, 6022,
     [](TGIS_CSProjAbstract &p) {
       p.SetStandardParallel_1(-40 * Deg);
       p.SetStandardParallel_2(-0.3);  // any negative value: the south pole
       p.SetLatitudeOfOrigin(-50 * Deg);
       p.SetCentralMeridian(-60 * Deg);
     }},
    {"equidistant_conic_clarke1866", 810024, 6008,
     [](TGIS_CSProjAbstract &p) {
       // Neither parallel is set, so the table holds only for the parallels the class starts with.
       // A change to those defaults shows up here.
       p.SetLatitudeOfOrigin(40 * Deg);
       p.SetCentralMeridian(-100 * Deg);
     }},
    {"equidistant_conic_sphere", 810024, 6035,
     [](TGIS_CSProjAbstract &p) {
       // On a sphere the constant is the difference of the cosines over that of the angles: (cos
       // 15 - cos 45) / 0.5236 = 0.4943.
       p.SetStandardParallel_1(15 * Deg);
       p.SetStandardParallel_2(45 * Deg);
       p.SetCentralMeridian(30 * Deg);
     }},
    {"lcc_2sp_lambert93", 9802, 6019,
     [](TGIS_CSProjAbstract &p) {
       // The higher parallel comes first. The order must not matter: swapping them changes the
       // sign of both differences in the quotient of logarithms, and the cone constant stays the
       // same.
       p.SetStandardParallel_1(49 * Deg);
       p.SetStandardParallel_2(44 * Deg);
       p.SetLatitudeOfOrigin(46.5 * Deg);
       p.SetCentralMeridian(3 * Deg);
       p.SetFalseEasting(700000);
       p.SetFalseNorthing(6600000);
     }},
    {"lcc_2sp_south", 810031, 6022,
     [](TGIS_CSProjAbstract &p) {
       p.SetStandardParallel_1(-20 * Deg);
       p.SetStandardParallel_2(-40 * Deg);
       p.SetLatitudeOfOrigin(-32 * Deg);
       p.SetCentralMeridian(135 * Deg);
       p.SetFalseEasting(1000000);
       p.SetFalseNorthing(2000000);
     }},
    {"lcc_2sp_alaska", 9802, 6019,
     [](TGIS_CSProjAbstract &p) {
       p.SetStandardParallel_1(55 * Deg);
       p.SetStandardParallel_2(65 * Deg);
       p.SetLatitudeOfOrigin(50 * Deg);
       // With a meridian this far west, longitude differences have to be wrapped: 170 E is 324
       // degrees from it as a plain difference, but 36 degrees west of it on the cone.
       p.SetCentralMeridian(-154 * Deg);
     }},
    {"lcc_2sp_sphere", 9803, 6035,  // the Belgian alias: the same formulas
     [](TGIS_CSProjAbstract &p) {
       p.SetStandardParallel_1(33 * Deg);
       p.SetStandardParallel_2(45 * Deg);
       p.SetLatitudeOfOrigin(23 * Deg);
       p.SetCentralMeridian(-96 * Deg);
     }},
    {"lcc_2sp_tangent", 9802, 6030,
     [](TGIS_CSProjAbstract &p) {
       // The quotient of logarithms is 0/0 for equal parallels; here too the constant is the
       // limit, sin 40.
       p.SetStandardParallel_1(40 * Deg);
       p.SetStandardParallel_2(40 * Deg);
       p.SetLatitudeOfOrigin(30 * Deg);
       p.SetCentralMeridian(10 * Deg);
     }},
    {"lcc_2sp_polar_origin", 9802, 6030,
     [](TGIS_CSProjAbstract &p) {
       p.SetStandardParallel_1(60 * Deg);
       p.SetStandardParallel_2(75 * Deg);
       // The origin is the apex of the cone, so its radius is 0 and the pole itself lands on
       // (100000, 200000). Points on the central meridian lie below that northing.
       p.SetLatitudeOfOrigin(90 * Deg);
       p.SetCentralMeridian(-40 * Deg);
       p.SetFalseEasting(100000);
       p.SetFalseNorthing(200000);
     }},
    {"lcc_1sp_ntf", 9801, 6011,
     [](TGIS_CSProjAbstract &p) {
       // With one parallel, the latitude of origin is also the line of tangency: the constant is
       // sin 46.8 = 0.729, and the scale along that parallel is the scale factor.
       p.SetLatitudeOfOrigin(46.8 * Deg);
       p.SetCentralMeridian(2.337229166667 * Deg);
       p.SetScaleFactor(0.99987742);
       p.SetFalseEasting(600000);
       p.SetFalseNorthing(2200000);
     }},
    {"lcc_1sp_sphere", 9817, 6035,  // the near-conformal alias: the same formulas
     [](TGIS_CSProjAbstract &p) {
       p.SetLatitudeOfOrigin(-35 * Deg);
       p.SetCentralMeridian(150 * Deg);
       p.SetScaleFactor(0.9996);
       p.SetFalseEasting(500000);
       p.SetFalseNorthing(10000000);
     }},
    {"lcc_west_oriented", 9826, 6030,
     [](TGIS_CSProjAbstract &p) {
       // Eastings are mirrored about the false easting: where the plain cone gives 600000, this
       // one gives 500000 - 100000 = 400000. Northings are not changed.
       p.SetLatitudeOfOrigin(35 * Deg);
       p.SetCentralMeridian(-100 * Deg);
       p.SetScaleFactor(0.9999);
       p.SetFalseEasting(500000);
       p.SetFalseNorthing(300000);
     }},
    {"cassini_clarke1866", 9806, 6008,
     [](TGIS_CSProjAbstract &p) {
       // Twelve decimals of a degree leave an error of at most about 1e-7 m on the ground, below
       // the forward tolerance.
       p.SetLatitudeOfOrigin(10.441666666667 * Deg);
       p.SetCentralMeridian(-61.333333333333 * Deg);
       p.SetFalseEasting(86501.46392);
       p.SetFalseNorthing(65379.0134);
     }},
    {"cassini_sphere", 9806, 6035,
     [](TGIS_CSProjAbstract &p) {
       p.SetLatitudeOfOrigin(40 * Deg);
       p.SetCentralMeridian(10 * Deg);
     }},
    {"central_cylindrical", 810011, 6030, [](TGIS_CSProjAbstract &p) { p.SetCentralMeridian(20 * Deg); }},
    {"cea_wgs84", 810012, 6030,
     [](TGIS_CSProjAbstract &p) {
       // The parallel gives k0, about 0.8668, which multiplies x and divides y, so the area is
       // kept.
       p.SetStandardParallel_1(30 * Deg);
       p.SetCentralMeridian(-60 * Deg);
     }},
    {"cea_sphere", 810126, 6035, [](TGIS_CSProjAbstract &) {}},
    {"behrmann_sphere", 810013, 6035, [](TGIS_CSProjAbstract &) {}},
    {"gall_orthographic_wgs84", 810014, 6030, [](TGIS_CSProjAbstract &) {}},
    {"plate_carree", 1028, 6030,
     [](TGIS_CSProjAbstract &p) {
       p.SetStandardParallel_1(60 * Deg);
       p.SetCentralMeridian(-30 * Deg);
       p.SetFalseEasting(500);
       p.SetFalseNorthing(-700);
     }},
    {"stere_north_wgs84", 810054, 6030,
     [](TGIS_CSProjAbstract &p) {
       p.SetLatitudeOfOrigin(90 * Deg);
       // At a pole the origin's latitude chooses the pole and this parallel sets where the scale
       // is true; no scale factor is given.
       p.SetStandardParallel_1(70 * Deg);
       p.SetCentralMeridian(-45 * Deg);
     }},
    {"stere_south_wgs84", 810054, 6030,
     [](TGIS_CSProjAbstract &p) {
       p.SetLatitudeOfOrigin(-90 * Deg);
       p.SetStandardParallel_1(-71 * Deg);
     }},
    {"stere_equatorial_wgs84", 810054, 6030,
     [](TGIS_CSProjAbstract &p) {
       p.SetCentralMeridian(30 * Deg);
       p.SetScaleFactor(0.9999);
       p.SetFalseEasting(100000);
       p.SetFalseNorthing(200000);
     }},
    {"stere_oblique_clarke1866", 810054, 6008,
     [](TGIS_CSProjAbstract &p) {
       p.SetLatitudeOfOrigin(40 * Deg);
       p.SetCentralMeridian(-100 * Deg);
       p.SetScaleFactor(0.9995);
     }},
    {"stere_north_sphere", 810054, 6035,
     [](TGIS_CSProjAbstract &p) {
       p.SetLatitudeOfOrigin(90 * Deg);
       // True scale at 60 degrees makes the scale at the pole (1 + sin 60) / 2 = 0.933 on a
       // sphere.
       p.SetStandardParallel_1(60 * Deg);
       p.SetCentralMeridian(10 * Deg);
     }},
    {"stere_south_sphere", 810054, 6035,
     [](TGIS_CSProjAbstract &p) {
       p.SetLatitudeOfOrigin(-90 * Deg);
       // True scale at the pole itself gives (1 + sin 90) / 2 = 1, which leaves 0.97 as the only
       // reduction.
       p.SetStandardParallel_1(-90 * Deg);
       p.SetScaleFactor(0.97);
     }},
    {"stere_equatorial_sphere", 810054, 6035, [](TGIS_CSProjAbstract &p) { p.SetCentralMeridian(-20 * Deg); }},
    {"stere_oblique_sphere", 810054, 6035,
     [](TGIS_CSProjAbstract &p) {
       p.SetLatitudeOfOrigin(-35 * Deg);
       p.SetCentralMeridian(140 * Deg);
       p.SetScaleFactor(0.9999);
       p.SetFalseEasting(300000);
       p.SetFalseNorthing(400000);
     }},
    {"polar_a_north", 9810, 6022,
     [](TGIS_CSProjAbstract &p) {
       // This variant is defined by the pole and the scale there, without a parallel. The pole
       // lands on (2000000, 2000000).
       p.SetLatitudeOfOrigin(90 * Deg);
       p.SetCentralMeridian(-40 * Deg);
       p.SetScaleFactor(0.994);
       p.SetFalseEasting(2000000);
       p.SetFalseNorthing(2000000);
     }},
    {"polar_a_south", 9810, 6030,
     [](TGIS_CSProjAbstract &p) {
       p.SetLatitudeOfOrigin(-90 * Deg);
       p.SetCentralMeridian(100 * Deg);
       p.SetScaleFactor(0.97276901289);
     }},
    {"polar_b_south", 9829, 6030,
     [](TGIS_CSProjAbstract &p) {
       // No latitude of origin is given, so the sign of the parallel must choose the pole: south
       // here, north in the row below.
       p.SetStandardParallel_1(-71 * Deg);
       p.SetCentralMeridian(70 * Deg);
       p.SetFalseEasting(6000000);
       p.SetFalseNorthing(6000000);
     }},
    {"polar_b_north", 9829, 6008,
     [](TGIS_CSProjAbstract &p) {
       p.SetStandardParallel_1(70 * Deg);
       p.SetCentralMeridian(-45 * Deg);
     }},
    {"polar_c_south", 9830, 6022,
     [](TGIS_CSProjAbstract &p) {
       // In this variant the false offsets belong to the point where the parallel meets the
       // central meridian, not to the pole: 67 S, 140 E lands on (300000, 200000).
       p.SetStandardParallel_1(-67 * Deg);
       p.SetCentralMeridian(140 * Deg);
       p.SetFalseEasting(300000);
       p.SetFalseNorthing(200000);
     }},
    {"polar_c_north", 9830, 6022,
     [](TGIS_CSProjAbstract &p) {
       // The same numbers in the north: along the central meridian northings now grow towards the
       // pole, while in the south they fall towards it.
       p.SetStandardParallel_1(67 * Deg);
       p.SetCentralMeridian(140 * Deg);
       p.SetFalseEasting(300000);
       p.SetFalseNorthing(200000);
     }},
    {"ups_north", 810056, 6030, [](TGIS_CSProjAbstract &p) { p.SetLatitudeOfOrigin(90 * Deg); }},
    {"ups_south", 810056, 6030, [](TGIS_CSProjAbstract &p) { p.SetLatitudeOfOrigin(-1); }},
    {"oblique_stereographic_bessel", 810057, 6004,
     [](TGIS_CSProjAbstract &p) {
       // The centre of the projection lands on (155000, 463000), and the scale there is the scale
       // factor.
       p.SetLatitudeOfOrigin(52.156160555556 * Deg);
       p.SetCentralMeridian(5.387638888889 * Deg);
       p.SetScaleFactor(0.9999079);
       p.SetFalseEasting(155000);
       p.SetFalseNorthing(463000);
     }},
};

class ProjAgainstReference : public ::testing::TestWithParam<TReferenceCase>
{
};

} // namespace

TEST_P(ProjAgainstReference, Forward)
{
  CheckForward(GetParam());
}

TEST_P(ProjAgainstReference, Inverse)
{
  CheckInverse(GetParam());
}

// gtest needs the names from ReferenceCaseName to be unique and made of letters, digits and
// underscores, so a new row must not break that.
INSTANTIATE_TEST_SUITE_P(Tables, ProjAgainstReference, ::testing::ValuesIn(ReferenceCases), ReferenceCaseName);
