// The world projections beyond their PROJ tables: registrations, stated values, the fallbacks of
// their iterations, unusable parameters and failing points.

#include "ProjTestSupport.h"

#include "gis/cs/projections/GisCsProjBipolarConic.h"
#include "gis/cs/projections/GisCsProjPutnins.h"
#include "tests/support/NumericConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Expected values are worked out on the unit sphere and multiplied by this radius, the semi-major
// axis of WGS 84. It fits copies left on their default datum.
constexpr double WgsEquatorialRadius = 6378137;

constexpr auto Pseudo = gisProjectionTypePseudoCylindrical;
constexpr auto Cyl = gisProjectionTypeCylindrical;
constexpr auto Misc = gisProjectionTypeMiscellanous;
constexpr auto Conic = gisProjectionTypeConic;

// Parameter sets as numbers: C (central meridian, false origin) 13, with the latitude of origin
// 15, with a standard parallel 29, with both 31.
const struct TWorldClass
{
  int32_t Code;
  const char16_t *ClassName;
  // Compared with ParametersSet().Mask(). The two classes whose tests set a scale factor carry 256
  // more: 269 = 13 + 256 and 271 = 15 + 256.
  uint32_t Mask;
  TGIS_CSProjType Family;
  // False for the classes that have only a forward formula.
  bool Revertible;
  const char *Description;  // after the name
} WorldClasses[] = {
    {810015, u"TGIS_CSProjEckert_I", 13, Pseudo, true, ""},
    {810016, u"TGIS_CSProjEckert_II", 13, Pseudo, true, ""},
    {810017, u"TGIS_CSProjEckert_III", 13, Pseudo, true, ""},
    {810018, u"TGIS_CSProjPutnins_P1", 13, Pseudo, true, ""},
    {810019, u"TGIS_CSProjWagner_VI", 13, Pseudo, true, ""},
    {810020, u"TGIS_CSProjKavraisky_VII", 13, Pseudo, true, ""},
    {810021, u"TGIS_CSProjEckert_IV", 13, Pseudo, true, ""},
    {810022, u"TGIS_CSProjEckert_V", 13, Pseudo, true, ""},
    {810025, u"TGIS_CSProjSinusoidal", 13, Pseudo, true, "(Sanson-Flamsteed)"},
    {810026, u"TGIS_CSProjEckert_VI", 13, Pseudo, true, ""},
    {810027, u"TGIS_CSProjFlatPolarSinusoidal", 13, Pseudo, true, "(McBryde-Thomas)"},
    {810005, u"TGIS_CSProjAitof", 13, Misc, false, ""},
    {810006, u"TGIS_CSProjWinkelTripel", 31, Misc, false, ""},
    {810007, u"TGIS_CSProjAugust", 15, Misc, false, ""},
    {810030, u"TGIS_CSProjLarrivee", 15, Misc, false, ""},
    {810032, u"TGIS_CSProjLoximuthal", 29, Pseudo, true, ""},
    {810040, u"TGIS_CSProjMollweide", 13, Pseudo, true, ""},
    {810041, u"TGIS_CSProjWagner_IV", 29, Pseudo, true, ""},
    {810042, u"TGIS_CSProjWagner_V", 29, Pseudo, true, ""},
    {810060, u"TGIS_CSProjRobinson", 13, Cyl, true, ""},
    {810065, u"TGIS_CSProjVanDerGrinten_I", 13, Misc, true, ""},
    {810066, u"TGIS_CSProjVanDerGrinten_II", 13, Misc, false, ""},
    {810067, u"TGIS_CSProjVanDerGrinten_III", 13, Misc, false, ""},
    {810068, u"TGIS_CSProjVanDerGrinten_IV", 13, Misc, false, ""},
    {810074, u"TGIS_CSProjObliqueCylindricalEqualAreaAzimuth", 2574, Cyl, true, ""},
    {810075, u"TGIS_CSProjObliqueCylindricalEqualAreaTwoPoint", 61452, Cyl, true, ""},
    {810076, u"TGIS_CSProjOblatedEqualArea", 458767, Misc, true, ""},
    {810110, u"TGIS_CSProjTransverseCentralCylindrical", 15, Cyl, false, ""},
    {810111, u"TGIS_CSProjTransverseCylindricalEqualArea", 271, Cyl, true, ""},
    {810118, u"TGIS_CSProjGoodeHomolosine", 13, Pseudo, true, "(Fusion of Mollweide and Sinusoidal)"},
    {810081, u"TGIS_CSProjBipolarConic", 15, Conic, true, "of Western Hemisphere"},
    {810105, u"TGIS_CSProjRectangularPolyconic", 31, Conic, false, ""},
    {810096, u"TGIS_CSProjPutnins_P2", 13, Pseudo, true, ""},
    {810097, u"TGIS_CSProjPutnins_P3", 13, Pseudo, true, ""},
    {810098, u"TGIS_CSProjPutnins_P3p", 13, Pseudo, true, ""},
    {810099, u"TGIS_CSProjPutnins_P4p", 13, Pseudo, true, ""},
    {810100, u"TGIS_CSProjWerenskiold_I", 13, Pseudo, true, ""},
    {810101, u"TGIS_CSProjPutnins_P5", 13, Pseudo, true, ""},
    {810102, u"TGIS_CSProjPutnins_P5p", 13, Pseudo, true, ""},
    {810103, u"TGIS_CSProjPutnins_P6", 13, Pseudo, true, ""},
    {810104, u"TGIS_CSProjPutnins_P6p", 13, Pseudo, true, ""},
    {810106, u"TGIS_CSProjKavraisky_V", 13, Pseudo, true, ""},
    {810107, u"TGIS_CSProjQuarticAuthalic", 13, Pseudo, true, ""},
    {810108, u"TGIS_CSProjFlatPolarSine1", 13, Pseudo, true, "(McBryde-Thomas)"},
    {810109, u"TGIS_CSProjFoucautPseudocylindrical", 13, Pseudo, true, "(Prepetit)"},
    {810113, u"TGIS_CSProjUrmaevFlatPolarSinusoidal", 269, Pseudo, true, ""},
    {810114, u"TGIS_CSProjWagner_I", 13, Pseudo, true, ""},
    {810112, u"TGIS_CSProjUrmaev_V", 15, Pseudo, false, ""},
    {810069, u"TGIS_CSProjWagner_II", 13, Cyl, true, ""},
    {810070, u"TGIS_CSProjWagner_III", 29, Cyl, true, ""},
    {810072, u"TGIS_CSProjWinkel_I", 29, Cyl, true, ""},
    {810073, u"TGIS_CSProjWinkel_II", 31, Cyl, false, ""},
    {810084, u"TGIS_CSProjCrasterParabolic", 13, Pseudo, true, ""},
    {810085, u"TGIS_CSProjFahey", 13, Pseudo, true, ""},
    {810086, u"TGIS_CSProjFoucautSinusoidal", 13, Pseudo, true, ""},
    {810093, u"TGIS_CSProjFlatPolarQuartic", 13, Cyl, true, "(McBryde-Thomas)"},
    {810094, u"TGIS_CSProjFlatPolarParabolic", 13, Cyl, true, "(McBryde-Thomas)"},
    {810095, u"TGIS_CSProjFlatPolarSine2", 13, Cyl, true, "(McBryde-Thomas)"},
    {810082, u"TGIS_CSProjBoggsEumorphic", 15, Pseudo, false, ""},
    {810083, u"TGIS_CSProjCollignon", 13, Pseudo, true, ""},
    {810115, u"TGIS_CSProjNell", 13, Pseudo, true, ""},
    {810116, u"TGIS_CSProjNellHammer", 13, Pseudo, true, ""},
    {810091, u"TGIS_CSProjHatano", 13, Pseudo, true, "Asymmetrical Equal Area"},
    {810088, u"TGIS_CSProjGallStereographic", 13, Cyl, true, ""},
    {810078, u"TGIS_CSProjBaconGlobular", 15, Misc, false, ""},
    {810079, u"TGIS_CSProjApianGlobular_I", 15, Misc, false, ""},
    {810080, u"TGIS_CSProjOrteliusOval", 15, Misc, false, ""},
    {810117, u"TGIS_CSProjNicolosiGlobular", 15, Pseudo, false, ""},
    {810089, u"TGIS_CSProjLagrange", 15, Misc, false, ""},
    {810090, u"TGIS_CSProjHammer", 15, Misc, false, "(Eckert-Greifendorff)"},
    {810087, u"TGIS_CSProjGinsburg_VIII", 15, Pseudo, false, "(TsNIIGAiK)"},
    {810092, u"TGIS_CSProjLaskowski", 15, Misc, false, ""},
    {810071, u"TGIS_CSProjWagner_VII", 13, Misc, false, ""},
};

// Reaches a class's formulas outside its window, where the shared steps would clamp.
template <class T>
struct TFormulaProbe : T
{
  // T must be constructible from a code and a name. Zero and an empty string will do, since the
  // probe is used directly and not looked up in the list.
  TFormulaProbe() : T(0, QString()) {}
  // Takes radians and returns units of the sphere's radius: neither the axis nor the false origin
  // is applied, so expected values carry no radius.
  TGIS_Point ForwardAt(double _lam, double _phi)
  {
    double x = 0, y = 0;
    T::Forward(_lam, _phi, x, y);
    return {x, y};
  }
};

// The using declarations make these members callable from a test, so the limits of the clamp can
// be tried on bare numbers instead of searching for points that produce them.
struct TBipolarProbe : TGIS_CSProjBipolarConic
{
  TBipolarProbe() : TGIS_CSProjBipolarConic(0, QString()) {}
  using TGIS_CSProjBipolarConic::Clamp;
  using TGIS_CSProjBipolarConic::Error;
};

} // namespace

TEST(ProjWorld, EveryClassIsRegisteredWithItsFamilyAndParameters)
{
  // Pins the number of rows, so one lost from the table is noticed rather than silently left
  // untested.
  EXPECT_EQ(std::size(WorldClasses), 73u);
  for (const TWorldClass &c : WorldClasses) {
    // The lookup must stop the test on null, because the checks below dereference the result.
    const TGIS_CSProjAbstract *proj = GisCSProjListInstance()->ByEPSG(c.Code);
    ASSERT_NE(proj, nullptr) << c.Code;
    // Creation by class name is a second route beside the lookup by code, and both have to know
    // the class. The other two arguments are arbitrary.
    EXPECT_NE(GisCSProjCreate(QString::fromUtf16(c.ClassName), 1, QStringLiteral("x")), nullptr) << c.Code;
    EXPECT_EQ(proj->ParametersSet().Mask(), c.Mask) << c.Code;
    EXPECT_EQ(proj->Subtype(), c.Family) << c.Code;
    // Only the sinusoidal has ellipsoidal formulas; the other classes of the table work on a
    // sphere even when the datum is an ellipsoid.
    EXPECT_EQ(proj->IsEllipsoid(), c.Code == 810025) << c.Code;
    EXPECT_TRUE(proj->IsSpheroid()) << c.Code;
    EXPECT_EQ(proj->IsRevertible(), c.Revertible) << c.Code;
    // The description is built from the WKT name. For 810027, Flat_Polar_Sinusoidals becomes "Flat
    // Polar Sinusoidals", and the row's suffix makes it "Flat Polar Sinusoidals (McBryde-Thomas)".
    QString description = proj->WKT();
    description.replace(QLatin1Char('_'), QLatin1Char(' '));
    if (*c.Description)
      description += QLatin1Char(' ') + QString::fromUtf8(c.Description);
    EXPECT_EQ(proj->Description(), description) << c.Code;
  }
  // These names are pinned letter by letter. ByWKT finds entries by name, so another spelling
  // would change which texts match.
  EXPECT_EQ(GisCSProjListInstance()->ByEPSG(810005)->WKT(), QStringLiteral("Aitof"));
  EXPECT_EQ(GisCSProjListInstance()->ByEPSG(810027)->WKT(), QStringLiteral("Flat_Polar_Sinusoidals"));
  EXPECT_EQ(GisCSProjListInstance()->ByEPSG(810118)->WKT(), QStringLiteral("Goode_Homolosin"));
}

TEST(ProjWorld, KavraiskyVIIsWagnerI)
{
  const TGIS_CSProjAbstract *wagner = GisCSProjListInstance()->ByEPSG(810114);
  // The pointers are compared, so the second code leads to the same entry and not to an equal one.
  // The entry keeps its own name whichever way it was found.
  EXPECT_EQ(GisCSProjListInstance()->ByEPSG(810128), wagner);
  EXPECT_EQ(GisCSProjListInstance()->ByWKT(QStringLiteral("kavraisky_vi")), wagner);
  EXPECT_EQ(wagner->WKT(), QStringLiteral("Wagner_I"));
}

// ----- Eckert and sinusoidal -----

TEST(ProjWorld, EckertIIAndIVAtThePoles)
{
  auto eckert2 = ProjCopy(810016);
  // The factor is sqrt(2 pi / 3), the height of the pole line in radii. The limit itself belongs
  // to the map and gives exactly Pi / 2, while 1.45 lies above it and fails.
  const TGIS_Point pole = eckert2->Unproject(TGIS_Point{0, 1.4472025091165353187 * WgsEquatorialRadius});
  EXPECT_EQ(eckert2->Error(), 0);
  EXPECT_EQ(pole.Y, Pi / 2);
  EXPECT_TRUE(IsProjMarker(eckert2->Unproject(TGIS_Point{0, 1.45 * WgsEquatorialRadius})));
  EXPECT_EQ(eckert2->Error(), 100);

  // At the window's 89.99 degrees the iteration settles only on its sixth pass: the pole formula.
  auto eckert4 = ProjCopy(810021);
  const TGIS_Point p = ProjForward(*eckert4, 100, 89.99);
  // The pole is a line here: x keeps 0.4222 radii per radian of longitude, about 4700 km at 100
  // degrees.
  EXPECT_NEAR(p.X, 0.42223820031577120147 * WgsEquatorialRadius * 100 * Deg, 1e-6);
  EXPECT_NEAR(p.Y, 1.3265004281770023222 * WgsEquatorialRadius, 1e-6);
  // Northing has to go on growing where the iteration hands over to the pole formula.
  EXPECT_LT(ProjForward(*eckert4, 100, 89.98).Y, p.Y);
  // Beyond the range of the arc sine.
  EXPECT_TRUE(IsProjMarker(eckert4->Unproject(TGIS_Point{0, 1.33 * WgsEquatorialRadius})));
  // 1.33 / 1.3265 is about 1.0026, too far above 1 to pass for rounding.
  EXPECT_EQ(eckert4->Error(), 100);
}

TEST(ProjWorld, KavraiskyVIIEquatorAndPoleLine)
{
  auto kav7 = ProjCopy(810020);
  EXPECT_NEAR(ProjForward(*kav7, 60, 0).X, 0.8660254037844 * WgsEquatorialRadius * 60 * Deg, 1e-6);
  // The width follows sqrt(1 - 3 (phi / pi)^2): 1 at the equator and sqrt(1 - 3 / 4) = 0.5 at the
  // pole. The forward stops at 89.99 degrees, hence the loose tolerance.
  const double pole = ProjForward(*kav7, 60, 89.99).X;
  EXPECT_NEAR(pole / ProjForward(*kav7, 60, 0).X, 0.5, 1e-3);  // 0.01 degrees short of the pole
}

TEST(ProjWorld, SinusoidalFamilyOnSpheresAndEllipsoids)
{
  auto sphere = ProjCopy(810025, 6035);
  // On a sphere x is R lam cos(phi) and y is R phi, so both can be stated outright.
  const TGIS_Point p = ProjForward(*sphere, 50, 30);
  EXPECT_NEAR(p.X, 6371000 * 50 * Deg * std::cos(30 * Deg), 1e-6);
  EXPECT_NEAR(p.Y, 6371000 * 30 * Deg, 1e-6);
  // Eckert VI and the flat-polar sinusoidal: spherical on an ellipsoidal datum.
  for (const int32_t code : {810026, 810027}) {
    // The two datums share their semi-major axis and differ in flattening. Exact equality shows
    // that the flattening does not enter.
    const TGIS_Point ellipsoidal = ProjForward(*ProjCopy(code, 6030), -70, 55);
    const TGIS_Point spherical = ProjForward(*ProjCopy(code, 6055), -70, 55);
    EXPECT_EQ(ellipsoidal.X, spherical.X) << code;
    EXPECT_EQ(ellipsoidal.Y, spherical.Y) << code;
  }
}

// ----- forward-only world projections -----

TEST(ProjWorld, AitoffAndWinkelTripel)
{
  auto aitoff = ProjCopy(810005);
  // Aitoff's formula divides by the sine of the angular distance from the centre, which is 0 here,
  // so the origin needs a case of its own.
  const TGIS_Point origin = ProjForward(*aitoff, 0, 0);
  EXPECT_EQ(origin.X, 0);
  EXPECT_EQ(origin.Y, 0);

  const TGIS_Point a = ProjForward(*aitoff, 120, 35);
  // The default parallel, 50.467 degrees: its cosine is 2 / pi to 1e-4 (50 degrees 28').
  auto winkel = ProjCopy(810006);
  EXPECT_NEAR(std::cos(winkel->StandardParallel_1()), 2 / Pi, 1e-4);
  const TGIS_Point w = ProjForward(*winkel, 120, 35);
  // Winkel's projection is the mean of Aitoff and an equirectangular map whose x is scaled by the
  // cosine of the standard parallel; the literal is the default parallel in radians.
  EXPECT_NEAR(w.X, 0.5 * (a.X + WgsEquatorialRadius * 120 * Deg * std::cos(0.880809495839805)), 1e-6);
  EXPECT_NEAR(w.Y, 0.5 * (a.Y + WgsEquatorialRadius * 35 * Deg), 1e-6);
  // The equator as parallel: Aitoff averaged with the plate carree.
  winkel->SetStandardParallel_1(0);
  // The cosine is now 1. A parallel of 0 has to count as a set value and not bring back the
  // default with its factor of about 0.6366.
  const TGIS_Point e = ProjForward(*winkel, 120, 35);
  EXPECT_NEAR(e.X, 0.5 * (a.X + WgsEquatorialRadius * 120 * Deg), 1e-6);
}

// ----- Mollweide, Robinson, loximuthal, van der Grinten -----

TEST(ProjWorld, MollweideNearThePoleAndOnTheAxes)
{
  auto moll = ProjCopy(810040);
  // cx is 2 sqrt(2) / pi and cy is sqrt(2), the half height of the ellipse in radii.
  constexpr double cx = 0.9003163161571062;
  constexpr double cy = 1.4142135623730951;
  // At the window's edge the iteration settles: the pole line is not a point.
  const TGIS_Point nearPole = ProjForward(*moll, 150, 89.99);
  // A pole fallback would put x at 0 and y at the top. A settled iteration leaves some width and
  // stays below the top.
  EXPECT_GT(std::fabs(nearPole.X), 100);
  EXPECT_LT(nearPole.Y, cy * WgsEquatorialRadius);
  const TGIS_Point equator = ProjForward(*moll, -70, 0);
  EXPECT_NEAR(equator.X, cx * WgsEquatorialRadius * -70 * Deg, 1e-6);
  EXPECT_NEAR(equator.Y, 0, 1e-9);
  const TGIS_Point pole = moll->Unproject(TGIS_Point{0, cy * WgsEquatorialRadius});
  EXPECT_EQ(moll->Error(), 0);
  EXPECT_NEAR(pole.Y, Pi / 2, 1e-15);
  // 1.5 / 1.4142 is about 1.06, beyond the arc sine.
  EXPECT_TRUE(IsProjMarker(moll->Unproject(TGIS_Point{0, 1.5 * WgsEquatorialRadius})));
  EXPECT_EQ(moll->Error(), 100);
}

TEST(ProjWorld, WagnerIVAndVIgnoreTheirParallel)
{
  // Both classes list a standard parallel among their parameters, so it must be stored and read
  // back, yet the coordinates have to stay equal to the last bit.
  for (const int32_t code : {810041, 810042}) {
    auto wagner = ProjCopy(code);
    const TGIS_Point before = ProjForward(*wagner, 33, 44);
    wagner->SetStandardParallel_1(20 * Deg);
    EXPECT_NEAR(wagner->StandardParallel_1(), 20 * Deg, 1e-15);
    const TGIS_Point after = ProjForward(*wagner, 33, 44);
    EXPECT_EQ(after.X, before.X) << code;
    EXPECT_EQ(after.Y, before.Y) << code;
  }
}

TEST(ProjWorld, RobinsonKeepsItsTableValues)
{
  auto robin = ProjCopy(810060);
  // 45 degrees is a row of the table, so no interpolation blurs the result: 0.8962 and 0.5571 are
  // the row's values, 0.8487 and 1.3523 the scales of x and y.
  const TGIS_Point p45 = ProjForward(*robin, 10, 45);
  EXPECT_NEAR(p45.X, 0.8962 * 0.8487 * 10 * Deg * WgsEquatorialRadius, 1e-6);
  EXPECT_NEAR(p45.Y, 0.5571 * 1.3523 * WgsEquatorialRadius, 1e-6);
  // The 40-degree row has 0.4968 (PROJ 9.1: 0.4958).
  EXPECT_NEAR(ProjForward(*robin, 0, 40).Y, 0.4968 * 1.3523 * WgsEquatorialRadius, 1e-6);
  EXPECT_NEAR(ProjForward(*robin, 0, -40).Y, -0.4968 * 1.3523 * WgsEquatorialRadius, 1e-6);
  const TGIS_Point equator = ProjForward(*robin, -100, 0);
  EXPECT_NEAR(equator.X, 0.8487 * -100 * Deg * WgsEquatorialRadius, 1e-6);
  EXPECT_EQ(equator.Y, 0);
  // The inverse returns its own points, also in the band where the table is not PROJ's.
  for (const double lat : {-87.0, -43.0, -37.5, 0.0, 12.5, 39.99, 40.0, 41.0, 44.9, 66.0}) {
    const TGIS_Point p = ProjForward(*robin, 77, lat);
    const TGIS_Point back = ProjInverse(*robin, p.X, p.Y);
    EXPECT_EQ(robin->Error(), 0);
    EXPECT_NEAR(back.X, 77, 1e-7) << lat;
    EXPECT_NEAR(back.Y, lat, 1e-7) << lat;
  }
  // Beyond the pole line: the pole. Beyond the outer meridian a point is off the map: it fails
  // (PROJ refuses it too), 186 km out as far out; the map's edge (179.99 degrees, where the
  // forward clamps) comes back.
  const TGIS_Point beyond = ProjInverse(*robin, 0, 1.5 * WgsEquatorialRadius);
  // A northing too large is limited to the pole, whereas an easting too large is refused.
  EXPECT_EQ(beyond.Y, 90);
  const TGIS_Point edge = ProjForward(*robin, 179.99, 10);
  // Near the equator a degree of longitude is about 0.8487 * 111.3 = 94 km, so 186 km is some two
  // degrees past the edge.
  for (const double outside : {4 * WgsEquatorialRadius, edge.X + 186000}) {
    EXPECT_TRUE(IsProjMarker(ProjInverse(*robin, outside, edge.Y))) << outside;
    EXPECT_EQ(robin->Error(), 100);
  }
  // The edge computed by the forward must not be lost to rounding, so the refusal has to leave a
  // little room beyond it.
  const TGIS_Point onEdge = ProjInverse(*robin, edge.X, edge.Y);
  EXPECT_EQ(robin->Error(), 0);
  EXPECT_NEAR(onEdge.X, 179.99, 1e-5);
}

TEST(ProjWorld, LoximuthalOnItsParallelAndAtThePole)
{
  auto lox = ProjCopy(810032);
  lox->SetStandardParallel_1(40 * Deg);
  // On the standard parallel the general formula becomes 0 / 0; the limit is x = lam cos(phi1)
  // with y = 0.
  const TGIS_Point p = ProjForward(*lox, -60, 40);
  EXPECT_NEAR(p.X, WgsEquatorialRadius * -60 * Deg * std::cos(40 * Deg), 1e-6);
  EXPECT_NEAR(p.Y, 0, 1e-9);

  // The parallel at the pole is an unusable parameter, so the code is 101 and not the 100 of a bad
  // point. The second point shows that the refusal lasts until the parallel is changed.
  lox->SetStandardParallel_1(90 * Deg);
  EXPECT_TRUE(IsProjMarker(ProjForward(*lox, 10, 10)));
  EXPECT_EQ(lox->Error(), 101);
  EXPECT_TRUE(IsProjMarker(ProjForward(*lox, 20, 10)));
  EXPECT_EQ(lox->Error(), 101);
  // A new parallel makes the object usable again without a new copy.
  lox->SetStandardParallel_1(-20 * Deg);
  EXPECT_FALSE(IsProjMarker(ProjForward(*lox, 20, 10)));
  EXPECT_EQ(lox->Error(), 0);
}

TEST(ProjWorld, VanDerGrintenAxesAndTheWholeWorld)
{
  auto vdg = ProjCopy(810065);
  const TGIS_Point equator = ProjForward(*vdg, 75, 0);
  EXPECT_NEAR(equator.X, WgsEquatorialRadius * 75 * Deg, 1e-6);
  EXPECT_EQ(equator.Y, 0);
  const TGIS_Point meridian = ProjForward(*vdg, 0, -50);
  EXPECT_EQ(meridian.X, 0);
  // On the central meridian |y| is pi tan(theta / 2) with sin(theta) = |2 phi / pi|, which is 50 /
  // 90 for this latitude. The sign is put back afterwards.
  EXPECT_NEAR(meridian.Y, -WgsEquatorialRadius * Pi * std::tan(0.5 * std::asin(50.0 / 90)), 1e-6);

  for (const int32_t code : {810065, 810066, 810067, 810068})
    for (const double lon : {-179.99, -120.0, -90.0, -1.0, 0.0, 45.0, 90.0, 179.99})
      for (const double lat : {-89.99, -60.0, -1.0, 0.0, 30.0, 89.99}) {
        // A fresh copy for each point keeps one result from leaning on the state left by another.
        auto proj = ProjCopy(code);
        const TGIS_Point p = ProjForward(*proj, lon, lat);
        EXPECT_EQ(proj->Error(), 0) << code << " " << lon << " " << lat;
        // The marker is a finite number, so isfinite alone would let a failed point through.
        EXPECT_TRUE(std::isfinite(p.X) && p.X != 1.7e308) << code << " " << lon << " " << lat;
      }
}

// ----- oblique, transverse and composite -----

TEST(ProjWorld, ObliqueCylinderThroughTwoPoints)
{
  auto ocea = ProjCopy(810075);  // 60E 60N and 0E 0N
  // Both defining points lie on the equator of the oblique cylinder, where y is 0. The third point
  // is off that great circle and shows that y is not 0 everywhere.
  EXPECT_NEAR(ProjForward(*ocea, 60, 60).Y, 0, 1e-6);
  EXPECT_NEAR(ProjForward(*ocea, 0, 0).Y, 0, 1e-6);
  EXPECT_GT(std::fabs(ProjForward(*ocea, 30, 0).Y), 1000);
}

TEST(ProjWorld, OblatedEqualAreaRefusesShapesThatAreNotPositive)
{
  for (const double m : {0.0, -1.0}) {
    auto oea = ProjCopy(810076);
    // Zero and a negative shape are tried on one axis at a time, the other being valid, so each
    // setter's value is seen to be checked by itself.
    oea->SetXScale(m);
    EXPECT_TRUE(IsProjMarker(ProjForward(*oea, -95, 48))) << m;
    EXPECT_EQ(oea->Error(), 101);
    oea->SetXScale(1.33);
    oea->SetYScale(m);
    EXPECT_TRUE(IsProjMarker(ProjForward(*oea, -95, 48))) << m;
    EXPECT_EQ(oea->Error(), 101);
    oea->SetYScale(2);
    // The same object is used throughout, so this also shows that valid shapes end the refusal.
    EXPECT_FALSE(IsProjMarker(ProjForward(*oea, -95, 48))) << m;
  }
}

TEST(ProjWorld, TransverseCylinders)
{
  auto tcc = ProjCopy(810110);
  // At 90 degrees on the equator cos(phi) sin(lam) is 1 and x would be infinite. That is a failing
  // point, hence 100.
  EXPECT_TRUE(IsProjMarker(ProjForward(*tcc, 90, 0)));
  EXPECT_EQ(tcc->Error(), 100);

  auto one = ProjCopy(810111);
  auto two = ProjCopy(810111);
  two->SetScaleFactor(2);
  const TGIS_Point p1 = ProjForward(*one, 30, 20);
  const TGIS_Point p2 = ProjForward(*two, 30, 20);
  // The scale divides x and multiplies y, so areas are kept: with a factor of 2, x halves and y
  // doubles.
  EXPECT_NEAR(p2.X, p1.X / 2, 1e-6);
  EXPECT_NEAR(p2.Y, p1.Y * 2, 1e-6);
}

TEST(ProjWorld, GoodeHomolosineSeam)
{
  auto goode = ProjCopy(810118);
  // Up to the seam, the sinusoidal.
  const TGIS_Point s = ProjForward(*goode, 50, 40);
  EXPECT_NEAR(s.X, WgsEquatorialRadius * 50 * Deg * std::cos(40 * Deg), 1e-6);
  EXPECT_NEAR(s.Y, WgsEquatorialRadius * 40 * Deg, 1e-6);
  // Beyond it, Mollweide's shifted toward the equator by 0.0528 radii.
  auto moll = ProjCopy(810040);
  const TGIS_Point m = ProjForward(*moll, 50, -41);
  // In the south Mollweide's y is negative, so moving toward the equator means adding: 0.0528
  // radii is about 337 km.
  const TGIS_Point g = ProjForward(*goode, 50, -41);
  EXPECT_NEAR(g.X, m.X, 1e-6);
  EXPECT_NEAR(g.Y, m.Y + 0.0528 * WgsEquatorialRadius, 1e-6);
  // The two pieces meet at the seam to the published accuracy.
  constexpr double seam = 40 + 44.0 / 60 + 11.8 / 3600;
  // The seam lies at about 40.7366 degrees. Steps of 1e-9 degrees put one point on each side, and
  // the two formulas may differ by up to 1e-4 radii, 638 m.
  const TGIS_Point below = ProjForward(*goode, 0, seam - 1e-9);
  const TGIS_Point above = ProjForward(*goode, 0, seam + 1e-9);
  EXPECT_NEAR(above.Y, below.Y, 1e-4 * WgsEquatorialRadius);
  // A central meridian moves the whole map.
  goode->SetCentralMeridian(10 * Deg);
  // 60 degrees seen from a central meridian of 10 is the offset of 50 used for s, so the
  // coordinates repeat.
  const TGIS_Point moved = ProjForward(*goode, 60, 40);
  EXPECT_NEAR(moved.X, s.X, 1e-6);
  EXPECT_NEAR(moved.Y, s.Y, 1e-6);
}

TEST(ProjWorld, BipolarConicClampAndFailures)
{
  TBipolarProbe probe;
  // Clamp changes its argument in place. An excess of 5e-11 counts as rounding and becomes exactly
  // 1; 1e-9 is refused with 100. The limit lies between the two.
  double v = 1 + 5e-11;
  EXPECT_TRUE(probe.Clamp(v));
  EXPECT_EQ(v, 1);
  v = -1 - 5e-11;
  EXPECT_TRUE(probe.Clamp(v));
  EXPECT_EQ(v, -1);
  v = 1 + 1e-9;
  EXPECT_FALSE(probe.Clamp(v));
  EXPECT_EQ(probe.Error(), 100);

  // An inverse that does not settle in ten steps.
  auto bipc = ProjCopy(810081);
  EXPECT_TRUE(IsProjMarker(bipc->Unproject(TGIS_Point{-1.05 * WgsEquatorialRadius, -0.25 * WgsEquatorialRadius})));
  // Running out of steps counts as a failed point, unlike the classes below that fall back to the
  // pole.
  EXPECT_EQ(bipc->Error(), 100);
}

TEST(ProjWorld, RectangularPolyconic)
{
  auto rpoly = ProjCopy(810105);
  rpoly->SetLatitudeOfOrigin(12 * Deg);
  // The equator lies 12 degrees below the origin latitude, so its y is minus that arc.
  const TGIS_Point equator = ProjForward(*rpoly, 30, 0);
  EXPECT_NEAR(equator.Y, -WgsEquatorialRadius * 12 * Deg, 1e-6);
  // No standard parallel: fa = lam / 2, so the equator is true to scale.
  rpoly->SetStandardParallel_1(0);
  // The usual expression tan(lam sin(phi1) / 2) / sin(phi1) is 0 / 0 for phi1 = 0. With its limit
  // lam / 2, x on the equator is 2 * lam / 2 = lam.
  EXPECT_NEAR(ProjForward(*rpoly, 30, 0).X, WgsEquatorialRadius * 30 * Deg, 1e-6);
}

// ----- Putnins, Kavraisky V and Urmaev families -----

TEST(ProjWorld, PutninsIterationsFallBackToTheirPoleValues)
{
  // Inside the window every latitude settles; beyond it the fallbacks take over.
  TFormulaProbe<TGIS_CSProjPutnins_P2> p2;
  const TGIS_Point settled = p2.ForwardAt(0, 0);
  EXPECT_EQ(settled.Y, 0);
  // A latitude of 1e6 radians has no solution, so the iteration runs out. The fallback is an angle
  // of 60 degrees either way, |y| = 1.71848 * 0.8660 = 1.4882; the sign is taken from the result
  // and so is not checked.
  const TGIS_Point p2Pole = p2.ForwardAt(1, 1e6);
  EXPECT_NEAR(p2Pole.Y, 1.71848 * std::sin(Pi / 3) * (p2Pole.Y < 0 ? -1 : 1), 1e-12);
  TFormulaProbe<TGIS_CSProjPutnins_P6> p6;
  const TGIS_Point p6Pole = p6.ForwardAt(1, 1e6);
  // The fallback here is sqrt(3), giving 0.9191 * 1.7321 = 1.5919 in magnitude.
  EXPECT_NEAR(std::fabs(p6Pole.Y), 0.9191 * 1.732050807568877, 1e-12);
}

TEST(ProjWorld, KavraiskyFamilyAtHighLatitudes)
{
  // Foucaut's tangent mode grows toward y = 2 at the pole, the quartic authalic toward 2 sin 45.
  EXPECT_NEAR(ProjForward(*ProjCopy(810109), 0, 89.99).Y / WgsEquatorialRadius, 2 * std::tan(0.5 * 89.99 * Deg), 1e-12);
  // At 89.99 degrees this is about 1.41409, against 1.99965 for Foucaut. Dividing by the radius
  // turns the 1e-12 into a few micrometres on the ground.
  EXPECT_NEAR(ProjForward(*ProjCopy(810107), 0, 89.99).Y / WgsEquatorialRadius, 2 * std::sin(0.5 * 89.99 * Deg), 1e-12);
}

TEST(ProjWorld, UrmaevRefusesAnNOutsideItsRange)
{
  auto urmaev = ProjCopy(810113);
  // The class keeps its n in the scale factor, with 0.7 as default.
  EXPECT_NEAR(urmaev->ScaleFactor(), 0.7, 1e-15);
  // The auxiliary angle has sine n sin(phi), so an n above 1 can leave the range of the arc sine
  // at high latitudes.
  urmaev->SetScaleFactor(1.2);
  EXPECT_TRUE(IsProjMarker(ProjForward(*urmaev, 10, 10)));
  EXPECT_EQ(urmaev->Error(), 101);
  // Not only the first point: every point until the parameters are usable.
  EXPECT_TRUE(IsProjMarker(ProjForward(*urmaev, 20, 20)));
  EXPECT_EQ(urmaev->Error(), 101);
  urmaev->SetScaleFactor(-0.5);
  EXPECT_TRUE(IsProjMarker(ProjForward(*urmaev, 20, 20)));
  EXPECT_EQ(urmaev->Error(), 101);
  // The upper limit itself is allowed: sin(phi) then passes through unchanged.
  urmaev->SetScaleFactor(1);
  EXPECT_FALSE(IsProjMarker(ProjForward(*urmaev, 20, 20)));
  EXPECT_EQ(urmaev->Error(), 0);
}

// ----- further pseudocylindrical and cylindrical -----

TEST(ProjWorld, CollignonInverseAtTheLimits)
{
  auto collg = ProjCopy(810083);
  // This is sqrt(pi), the height of the north pole in radii, where sin(phi) = 1 - (1 - y / fyc)^2
  // is 1.
  constexpr double fyc = 1.7724538509055160;
  const TGIS_Point north = collg->Unproject(TGIS_Point{0, fyc * WgsEquatorialRadius});
  EXPECT_EQ(collg->Error(), 0);
  EXPECT_NEAR(north.Y, Pi / 2, 1e-12);
  // |v| = 1 + 5e-11 is taken as 1; 1 + 1e-9 fails.
  const TGIS_Point south = collg->Unproject(TGIS_Point{0, fyc * (1 - std::sqrt(2 + 5e-11)) * WgsEquatorialRadius});
  EXPECT_EQ(collg->Error(), 0);
  // Here (1 - y / fyc)^2 is 2 + 5e-11, so sin(phi) comes out as -1 - 5e-11. Taken as -1, it gives
  // the pole exactly.
  EXPECT_EQ(south.Y, -Pi / 2);
  EXPECT_TRUE(IsProjMarker(collg->Unproject(TGIS_Point{0, fyc * (1 - std::sqrt(2 + 1e-9)) * WgsEquatorialRadius})));
  EXPECT_EQ(collg->Error(), 100);
}

TEST(ProjWorld, NellHammerWindowAndUnsettledInverse)
{
  auto nellh = ProjCopy(810116);
  // This class's window ends at 69.99 degrees of latitude, so 80 is projected as that edge, bit
  // for bit.
  const TGIS_Point clamped = ProjForward(*nellh, 20, 80);
  const TGIS_Point edge = ProjForward(*nellh, 20, 69.99);
  EXPECT_EQ(clamped.X, edge.X);
  EXPECT_EQ(clamped.Y, edge.Y);
  // Beyond the map's top the iteration does not settle: the pole, with lam = 2x.
  const TGIS_Point pole = nellh->Unproject(TGIS_Point{0.1 * WgsEquatorialRadius, 1.3 * WgsEquatorialRadius});
  EXPECT_EQ(nellh->Error(), 0);
  EXPECT_NEAR(std::fabs(pole.Y), Pi / 2, 1e-15);
  EXPECT_NEAR(pole.X, 0.2, 1e-12);
}

TEST(ProjWorld, FoucautSinusoidalInverseThatDoesNotSettle)
{
  // So far out that no step can get below 1e-7: the pole by the sign of y.
  auto fouc = ProjCopy(810086);
  const TGIS_Point p = fouc->Unproject(TGIS_Point{0, -1e12 * WgsEquatorialRadius});
  // The fallback counts as a result and not as a failure, so callers see no error here.
  EXPECT_EQ(fouc->Error(), 0);
  EXPECT_EQ(p.Y, -Pi / 2);
}

TEST(ProjWorld, HatanoIsAsymmetric)
{
  auto hatano = ProjCopy(810091);
  EXPECT_EQ(ProjForward(*hatano, 30, 0).Y, 0);
  const TGIS_Point north = ProjForward(*hatano, 30, 50);
  const TGIS_Point south = ProjForward(*hatano, 30, -50);
  // The two hemispheres use different constants. With a symmetric map the northings would cancel;
  // here more than 1 km has to remain.
  EXPECT_GT(std::fabs(north.Y + south.Y), 1000);
  for (const TGIS_Point &p : {north, south}) {
    // The inverse has to choose its constants by the sign of y. Latitudes are compared by
    // magnitude, so one check serves both points.
    const TGIS_Point back = ProjInverse(*hatano, p.X, p.Y);
    EXPECT_NEAR(back.X, 30, 1e-9);
    EXPECT_NEAR(std::fabs(back.Y), 50, 1e-7);
  }
}

// ----- globular and other forward-only -----

TEST(ProjWorld, GlobularStatedValues)
{
  auto bacon = ProjCopy(810078);
  EXPECT_EQ(ProjForward(*bacon, 0, 45).X, 0);
  // A quarter turn on the equator lands on the rim of the hemisphere's circle, whose radius is pi
  // / 2 radii.
  EXPECT_NEAR(ProjForward(*bacon, 90, 0).X, WgsEquatorialRadius * Pi / 2, 1e-6);
  auto ortelius = ProjCopy(810080);
  const double h = Pi * Pi / 4;
  const double phi = 30 * Deg;
  // Beyond 90 degrees the meridian's arc is shifted by |lam| - pi / 2. The 1e-7 belongs in the
  // expected value: it moves x by 1e-7 / (2 * 1.481) radii, about 0.2 m, far more than the
  // tolerance.
  EXPECT_NEAR(ProjForward(*ortelius, 120, 30).X, WgsEquatorialRadius * (std::sqrt(h - phi * phi + 1e-7) + 120 * Deg - Pi / 2), 1e-6);
  auto nicolosi = ProjCopy(810117);
  // The central meridian, the equator and the 90-degree meridian are the places where the general
  // formula breaks down, and each needs its own branch. The last one is a circle of radius pi / 2.
  const TGIS_Point n1 = ProjForward(*nicolosi, 0, 35);
  EXPECT_EQ(n1.X, 0);
  EXPECT_NEAR(n1.Y, WgsEquatorialRadius * 35 * Deg, 1e-6);
  const TGIS_Point n2 = ProjForward(*nicolosi, 50, 0);
  EXPECT_NEAR(n2.X, WgsEquatorialRadius * 50 * Deg, 1e-6);
  EXPECT_EQ(n2.Y, 0);
  const TGIS_Point n3 = ProjForward(*nicolosi, 90, 20);
  EXPECT_NEAR(n3.X, WgsEquatorialRadius * Pi / 2 * std::cos(20 * Deg), 1e-6);
  EXPECT_NEAR(n3.Y, WgsEquatorialRadius * Pi / 2 * std::sin(20 * Deg), 1e-6);
}

TEST(ProjWorld, LagrangeTowardThePoles)
{
  // The poles themselves (0, +-2) lie beyond the window's 89.99 degrees.
  auto lagrange = ProjCopy(810089);
  const TGIS_Point north = ProjForward(*lagrange, 0, 89.99);
  EXPECT_EQ(north.X, 0);
  EXPECT_NEAR(north.Y / WgsEquatorialRadius, 2, 1e-3);
  // The bound is strict because the clamp at 89.99 degrees keeps the point short of the pole.
  EXPECT_LT(north.Y / WgsEquatorialRadius, 2);
  EXPECT_NEAR(ProjForward(*lagrange, 0, -89.99).Y / WgsEquatorialRadius, -2, 1e-3);
}

TEST(ProjWorld, ForwardOnlyClassesProjectDistinctPoints)
{
  for (const int32_t code : {810078, 810079, 810080, 810117, 810089, 810090, 810087, 810092, 810071}) {
    auto proj = ProjCopy(code);
    // The three points differ only in the signs of longitude and latitude. A formula that works on
    // magnitudes and fails to put a sign back would make two of them coincide.
    const TGIS_Point a = ProjForward(*proj, 100, 40);
    const TGIS_Point b = ProjForward(*proj, -100, 40);
    const TGIS_Point c = ProjForward(*proj, 100, -40);
    EXPECT_EQ(proj->Error(), 0) << code;
    EXPECT_GT(std::hypot(a.X - b.X, a.Y - b.Y), 1000) << code;
    EXPECT_GT(std::hypot(a.X - c.X, a.Y - c.Y), 1000) << code;
  }
}
