// The regional and special projections beyond their PROJ tables: stated values, the behaviour
// at their windows' edges, unusable parameters and failing points.

#include "ProjTestSupport.h"
#include "tests/support/NumericConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {


// The meridian arc from the equator, by Simpson's rule on the ellipsoid's meridian radius: an
// independent check of the projections' series.
double MeridianArc(double _a, double _es, double _phi)
{
  // Simpson's rule needs an even number of steps, because the inner weights alternate 4, 2, ..., 4
  // between the two ends counted once. A negative latitude makes h negative and so returns a
  // negative arc. _es is the squared eccentricity.
  const int steps = 2000;
  const double h = _phi / steps;
  auto radius = [&](double phi) {
    const double s = std::sin(phi);
    return _a * (1 - _es) / std::pow(1 - _es * s * s, 1.5);
  };
  double sum = radius(0) + radius(_phi);
  for (int i = 1; i < steps; ++i)
    sum += radius(i * h) * (i % 2 ? 4 : 2);
  return sum * h / 3;
}

// The great-circle angle between two points (degrees in).
double CentralAngle(double _lon1, double _lat1, double _lon2, double _lat2)
{
  const double dlat = (_lat2 - _lat1) * Deg;
  const double dlon = (_lon2 - _lon1) * Deg;
  // The haversine form keeps its precision for close points, where the arc cosine of a value near
  // 1 would lose digits. The result is in radians, from 0 to pi; multiplied by a radius it is a
  // distance on the sphere.
  const double h = std::sin(dlat / 2) * std::sin(dlat / 2) +
                   std::cos(_lat1 * Deg) * std::cos(_lat2 * Deg) * std::sin(dlon / 2) * std::sin(dlon / 2);
  return 2 * std::asin(std::sqrt(h));
}

} // namespace

TEST(ProjRegional, EveryClassIsRegisteredWithItsFamilyAndParameters)
{
  const struct
  {
    int32_t Code;
    const char16_t *ClassName;
    // The accepted parameters as bits by ordinal. Bonne's 29 = 1 + 4 + 8 + 16 is the central
    // meridian, both false offsets and the first standard parallel; Werner's 13 lacks the 16,
    // because its parallel is fixed.
    uint32_t Mask;
    TGIS_CSProjType Family;
    bool Ellipsoid;
    bool Sphere;
    bool Revertible;
    const char *Description;
  } cases[] = {
      {9827, u"TGIS_CSProjBonne", 29, gisProjectionTypeConic, true, true, true, "Bonne"},
      {9828, u"TGIS_CSProjBonneSouthOriented", 29, gisProjectionTypeConic, true, true, true, "Bonne South Oriented"},
      {810009, u"TGIS_CSProjWerner", 13, gisProjectionTypeConic, true, true, true, "Werner"},
      {810035, u"TGIS_CSProjMillerOblatedStereographic", 15, gisProjectionTypeAzimuthalModified, false, true, true,
       "Miller Oblated Stereographic"},
      {810036, u"TGIS_CSProjLeeOblatedStereographic", 15, gisProjectionTypeAzimuthalModified, false, true, true,
       "Lee Oblated Stereographic"},
      {810037, u"TGIS_CSProjGS48", 12, gisProjectionTypeAzimuthalModified, false, true, true,
       "GS48 (Modified Stereographic For 48 U.S.)"},
      {810038, u"TGIS_CSProjGS50", 12, gisProjectionTypeAzimuthalModified, true, true, true,
       "GS50 (Modified Stereographic For 50 U.S.)"},
      {810039, u"TGIS_CSProjModifiedStererographicsForAlaska", 15, gisProjectionTypeAzimuthalModified, true, true,
       true, "Modified Stererographics For Alaska"},
      {9811, u"TGIS_CSProjNewZealandMapGrid", 15, gisProjectionTypeMiscellanous, true, false, true,
       "New Zealand Map Grid"},
      {810047, u"TGIS_CSProjEuler", 63, gisProjectionTypeConic, false, true, true, "Euler"},
      {810048, u"TGIS_CSProjTissot", 63, gisProjectionTypeConic, false, true, true, "Tissot"},
      {810049, u"TGIS_CSProjMurdoch_I", 63, gisProjectionTypeConic, false, true, true, "Murdoch I"},
      {810050, u"TGIS_CSProjMurdoch_II", 63, gisProjectionTypeConic, false, true, true, "Murdoch II"},
      {810051, u"TGIS_CSProjMurdoch_III", 63, gisProjectionTypeConic, false, true, true, "Murdoch III"},
      {810052, u"TGIS_CSProjVitkovsky_I", 63, gisProjectionTypeConic, false, true, true, "Vitkovsky I"},
      {810053, u"TGIS_CSProjPerspectiveConic", 63, gisProjectionTypeConic, false, true, true, "Perspective Conic"},
      {810058, u"TGIS_CSProjOrthographic", 15, gisProjectionTypeAzimuthal, false, true, true, "Orthographic"},
      {9818, u"TGIS_CSProjPolyconicAmerican", 15, gisProjectionTypeConic, true, true, true, "Polyconic"},
      {810064, u"TGIS_CSProjEquidistantTwoPoint", 61452, gisProjectionTypeMiscellanous, false, true, true,
       "Equidistant Two Point"},
      {810121, u"TGIS_CSProjLabordeMadagaskar", 264207, gisProjectionTypeCylindrical, true, true, true,
       "Laborde Madagaskar"},
      {810119, u"TGIS_CSProjInternationalMapWorldPolyconic", 63, gisProjectionTypeConic, true, false, true,
       "International Map World Polyconic (International Map of the World Polyconic)"},
      {810120, u"TGIS_CSProjChamberlinTrimetric", 13, gisProjectionTypeMiscellanous, false, true, false,
       "Chamberlin Trimetric"},
  };
  for (const auto &c : cases) {
    const TGIS_CSProjAbstract *proj = GisCSProjListInstance()->ByEPSG(c.Code);
    ASSERT_NE(proj, nullptr) << c.Code;
    // The class must also be creatable by its name, not only be found in the list by its code.
    EXPECT_NE(GisCSProjCreate(QString::fromUtf16(c.ClassName), 1, QStringLiteral("x")), nullptr) << c.Code;
    EXPECT_EQ(proj->ParametersSet().Mask(), c.Mask) << c.Code;
    EXPECT_EQ(proj->Subtype(), c.Family) << c.Code;
    EXPECT_EQ(proj->IsEllipsoid(), c.Ellipsoid) << c.Code;
    EXPECT_EQ(proj->IsSpheroid(), c.Sphere) << c.Code;
    EXPECT_EQ(proj->IsRevertible(), c.Revertible) << c.Code;
    // Compared with the Revertible column because the two flags agree in each row of this table; a
    // class where they differ would need a column of its own.
    EXPECT_EQ(proj->IsStandard(), c.Revertible) << c.Code;
    EXPECT_EQ(proj->Description(), QString::fromUtf8(c.Description)) << c.Code;
    EXPECT_EQ(proj->Error(), 0) << c.Code;
  }
  const TGIS_CSProjAbstract *polyconic = GisCSProjListInstance()->ByEPSG(810059);
  ASSERT_NE(polyconic, nullptr);
  // The alias code leads to the entry registered as 9818, not to a second one, and the lookup by
  // WKT name below must return the very same object.
  EXPECT_EQ(polyconic->EPSG(), 9818);
  EXPECT_EQ(GisCSProjListInstance()->ByWKT(QStringLiteral("polyconic_american")), polyconic);
}

// ----- Bonne -----

TEST(ProjRegional, BonneMapsTheStandardParallelOnTheCentralMeridianToTheFalseOrigin)
{
  // 6030 takes the ellipsoidal formulas and 6035 the spherical ones, so both ways through the
  // class are covered.
  for (const int32_t datum : {6030, 6035}) {
    auto bonne = ProjCopy(9827, datum);
    bonne->SetStandardParallel_1(-48 * Deg);
    bonne->SetCentralMeridian(12 * Deg);
    bonne->SetFalseEasting(3000);
    bonne->SetFalseNorthing(-4000);
    const TGIS_Point p = ProjForward(*bonne, 12, -48);
    EXPECT_NEAR(p.X, 3000, 1e-6) << datum;
    EXPECT_NEAR(p.Y, -4000, 1e-6) << datum;
    // A southern standard parallel inverts as well (PROJ 9.1 does not).
    for (const double lon : {-150.0, 11.0, 80.0})
      for (const double lat : {-85.0, -48.0, 0.0, 60.0}) {
        // Longitude -150 lies 162 degrees from the central meridian, and the latitudes cover the
        // parallel itself, the equator and both hemispheres. For a southern parallel the radii
        // change sign, which the inverse has to follow to find the right branch.
        const TGIS_Point back = ProjInverse(*bonne, ProjForward(*bonne, lon, lat).X, ProjForward(*bonne, lon, lat).Y);
        EXPECT_EQ(bonne->Error(), 0);
        EXPECT_NEAR(back.X, lon, 1e-9) << datum << " " << lon << " " << lat;
        EXPECT_NEAR(back.Y, lat, 1e-9) << datum << " " << lon << " " << lat;
      }
  }
}

TEST(ProjRegional, SouthOrientedBonneTurnsBothAxesAboutTheFalseOrigin)
{
  auto bonne = ProjCopy(9827);
  auto south = ProjCopy(9828);
  for (auto *proj : {bonne.get(), south.get()}) {
    proj->SetStandardParallel_1(40 * Deg);
    proj->SetFalseEasting(250000);
    proj->SetFalseNorthing(-70000);
  }
  const TGIS_Point b = ProjForward(*bonne, -33, 12);
  const TGIS_Point s = ProjForward(*south, -33, 12);
  // Turning about the false origin F means s - F = -(b - F), so s = 2F - b: here 500000 - b.X and
  // -140000 - b.Y. Turning about (0, 0) instead would miss by twice the offset.
  EXPECT_NEAR(s.X, 2 * 250000 - b.X, 1e-6);
  EXPECT_NEAR(s.Y, 2 * -70000 - b.Y, 1e-6);
  const TGIS_Point back = ProjInverse(*south, s.X, s.Y);
  EXPECT_NEAR(back.X, -33, 1e-9);
  EXPECT_NEAR(back.Y, 12, 1e-9);
  // The marker stays the marker.
  EXPECT_TRUE(IsProjMarker(south->Unproject(TGIS_Point{1.7e308, 1.7e308})));
  EXPECT_EQ(south->Error(), 100);
}

TEST(ProjRegional, WernerKeepsItsParallelAtThePole)
{
  auto werner = ProjCopy(810009);
  const TGIS_Point before = ProjForward(*werner, 40, 20);
  werner->SetStandardParallel_1(30 * Deg);
  // The standard parallel is not among Werner's parameters, so the setter has no effect and the
  // getter answers NaN. The coordinates below must therefore be the same to the last bit.
  EXPECT_TRUE(std::isnan(werner->StandardParallel_1()));
  const TGIS_Point after = ProjForward(*werner, 40, 20);
  EXPECT_EQ(after.X, before.X);
  EXPECT_EQ(after.Y, before.Y);

  auto bonne90 = ProjCopy(9827);
  bonne90->SetStandardParallel_1(90 * Deg);
  const TGIS_Point bonne = ProjForward(*bonne90, 40, 20);
  // Bonne with its parallel at the pole is the same map, but it gets there through a parameter, so
  // a tiny difference is allowed.
  EXPECT_NEAR(bonne.X, before.X, 1e-9);
  EXPECT_NEAR(bonne.Y, before.Y, 1e-9);
}

TEST(ProjRegional, BonneOnTheEquatorIsUnusableUntilAParallelIsGiven)
{
  auto bonne = ProjCopy(9827);
  // Bonne's radii contain the cotangent of the parallel, which has no finite value at the equator.
  bonne->SetStandardParallel_1(0);
  EXPECT_TRUE(IsProjMarker(ProjForward(*bonne, 10, 10)));
  EXPECT_EQ(bonne->Error(), 101);
  EXPECT_TRUE(IsProjMarker(ProjForward(*bonne, 11, 10)));  // every point, not only the first
  EXPECT_EQ(bonne->Error(), 101);
  EXPECT_TRUE(IsProjMarker(bonne->Unproject(TGIS_Point{0, 0})));
  EXPECT_EQ(bonne->Error(), 101);
  // The refusal must not stick: a usable parallel makes the next call set the projection up again
  // and puts Error back to 0.
  bonne->SetStandardParallel_1(10 * Deg);
  EXPECT_FALSE(IsProjMarker(ProjForward(*bonne, 10, 10)));
  EXPECT_EQ(bonne->Error(), 0);
}

// ----- modified stereographic forms and the New Zealand map grid -----

TEST(ProjRegional, MillerOblatedStatedValue)
{
  auto miller = ProjCopy(810035, 6052);  // the sphere of radius 6370997 m
  const TGIS_Point p = ProjForward(*miller, 30, 20);
  EXPECT_NEAR(p.X, 968423.779, 1e-3);
  EXPECT_NEAR(p.Y, 233585.017, 1e-3);
}

TEST(ProjRegional, PolynomialFormsMapTheirCentreToTheFalseOriginAndBack)
{
  // Codes that work on both kinds of surface appear with an ellipsoid and with a sphere, because
  // each surface has its own way through the code. The positions are the projections' fixed or
  // default centres, in degrees.
  const struct
  {
    int32_t Code;
    int32_t Datum;
    double Lon;
    double Lat;
  } cases[] = {
      {810035, 6030, 20, 18},     {810035, 6035, 20, 18},     {810036, 6055, -165, -10},
      {810037, 6230, -96, 39},    {810038, 6267, -120, 45},   {810038, 6035, -120, 45},
      {810039, 6267, -152, 64},   {810039, 6052, -152, 64},
  };
  for (const auto &c : cases) {
    auto proj = ProjCopy(c.Code, c.Datum);
    proj->SetFalseEasting(1500);
    proj->SetFalseNorthing(-2500);
    const TGIS_Point p = ProjForward(*proj, c.Lon, c.Lat);
    EXPECT_NEAR(p.X, 1500, 1e-6) << c.Code;
    EXPECT_NEAR(p.Y, -2500, 1e-6) << c.Code;
    const TGIS_Point back = ProjInverse(*proj, 1500, -2500);
    EXPECT_EQ(proj->Error(), 0) << c.Code;
    // The limit can be as tight as 1e-12 degrees because at the centre the polynomial's argument
    // is zero, up to rounding.
    EXPECT_NEAR(back.X, c.Lon, 1e-12) << c.Code;
    EXPECT_NEAR(back.Y, c.Lat, 1e-12) << c.Code;
  }
}

TEST(ProjRegional, UnitedStatesFormsWorkOnTheirFixedSurfaces)
{
  // GS48: the same sphere on any datum.
  auto gs48wgs = ProjCopy(810037, 6030);
  auto gs48intl = ProjCopy(810037, 6230);
  auto gs48sphere = ProjCopy(810037, 6035);
  const TGIS_Point a = ProjForward(*gs48wgs, -80, 30);
  for (auto *other : {gs48intl.get(), gs48sphere.get()}) {
    const TGIS_Point b = ProjForward(*other, -80, 30);
    EXPECT_EQ(b.X, a.X);
    EXPECT_EQ(b.Y, a.Y);
  }
  // GS50 and Alaska: the fixed ellipsoid on any ellipsoidal datum, the fixed sphere on any sphere.
  for (const int32_t code : {810038, 810039}) {
    // The temporary copy lives until the end of the statement, which is long enough because the
    // point is kept by value.
    const TGIS_Point clarke = ProjForward(*ProjCopy(code, 6267), -145, 60);
    const TGIS_Point international = ProjForward(*ProjCopy(code, 6230), -145, 60);
    const TGIS_Point wgs = ProjForward(*ProjCopy(code, 6030), -145, 60);
    EXPECT_EQ(international.X, clarke.X) << code;
    EXPECT_EQ(international.Y, clarke.Y) << code;
    EXPECT_EQ(wgs.X, clarke.X) << code;
    const TGIS_Point sphere1 = ProjForward(*ProjCopy(code, 6035), -145, 60);
    const TGIS_Point sphere2 = ProjForward(*ProjCopy(code, 6052), -145, 60);
    EXPECT_EQ(sphere1.X, sphere2.X) << code;
    EXPECT_EQ(sphere1.Y, sphere2.Y) << code;
    // Without this, the equalities above would also hold if one surface were used for all datums.
    // The fixed sphere and the fixed ellipsoid must differ by more than 100 m here.
    EXPECT_GT(std::hypot(sphere1.X - clarke.X, sphere1.Y - clarke.Y), 100) << code;
  }
}

TEST(ProjRegional, GS48AndGS50KeepTheirFixedCentres)
{
  auto gs48 = ProjCopy(810037);
  gs48->SetCentralMeridian(10 * Deg);
  gs48->SetLatitudeOfOrigin(10 * Deg);
  // GS48 accepts the two false offsets only (mask 12), so both setters are ignored and the getter
  // answers NaN. The centre stays at 96W 39N and maps to (0, 0), as no offset is set.
  EXPECT_TRUE(std::isnan(gs48->CentralMeridian()));
  const TGIS_Point centre = ProjForward(*gs48, -96, 39);
  EXPECT_NEAR(centre.X, 0, 1e-6);
  EXPECT_NEAR(centre.Y, 0, 1e-6);
}

TEST(ProjRegional, NewZealandMapGridOrigin)
{
  auto nzmg = ProjCopy(9811, 6272);
  // Offsets not set by the test: they are the class's defaults, and the origin must land on them.
  EXPECT_EQ(nzmg->FalseEasting(), 2510000);
  EXPECT_EQ(nzmg->FalseNorthing(), 6023150);
  const TGIS_Point origin = ProjForward(*nzmg, 173, -41);
  EXPECT_NEAR(origin.X, 2510000, 1e-6);
  EXPECT_NEAR(origin.Y, 6023150, 1e-6);
  const TGIS_Point back = nzmg->Unproject(origin);
  EXPECT_NEAR(back.X, 173 * Deg, 1e-9);
  EXPECT_NEAR(back.Y, -41 * Deg, 1e-9);

  // 30 degrees from the origin is clamped to the window's edge, 9.99 degrees away.
  const TGIS_Point far = ProjForward(*nzmg, 203, -41);
  const TGIS_Point edge = ProjForward(*nzmg, 173 + 9.99, -41);
  EXPECT_EQ(far.X, edge.X);
  EXPECT_EQ(far.Y, edge.Y);
}

TEST(ProjRegional, PolynomialInversesThatDoNotSettleFail)
{
  for (const int32_t code : {9811, 810038}) {
    auto proj = ProjCopy(code);
    // Coordinates of thousands of millions of metres lie far outside the range where the iteration
    // converges. The parameters are fine, so the failure belongs to the point: 100 and not 101.
    EXPECT_TRUE(IsProjMarker(proj->Unproject(TGIS_Point{4e9, -7e9}))) << code;
    EXPECT_EQ(proj->Error(), 100) << code;
    EXPECT_TRUE(IsProjMarker(proj->Unproject(TGIS_Point{NaN, 0}))) << code;
    EXPECT_EQ(proj->Error(), 100) << code;
  }
}

// ----- simple conics -----

TEST(ProjRegional, SimpleConicsMapTheirOriginToTheFalseOrigin)
{
  // Tissot (810048) is missing on purpose; its origin does not land on the false origin and is
  // worked out below.
  for (const int32_t code : {810047, 810049, 810050, 810051, 810052, 810053}) {
    auto conic = ProjCopy(code);
    conic->SetCentralMeridian(-20 * Deg);
    conic->SetLatitudeOfOrigin(33 * Deg);
    conic->SetFalseEasting(7000);
    conic->SetFalseNorthing(9000);
    const TGIS_Point p = ProjForward(*conic, -20, 33);
    EXPECT_NEAR(p.X, 7000, 1e-6) << code;
    EXPECT_NEAR(p.Y, 9000, 1e-6) << code;
  }
  // Tissot's origin is at rho0 - (rho_c - phi0) above it: the forward takes rho = rho_c - phi.
  auto tissot = ProjCopy(810048);
  tissot->SetLatitudeOfOrigin(33 * Deg);
  const double sigma = (29.5 + 45.5) / 2 * Deg;
  const double delta = (45.5 - 29.5) / 2 * Deg;
  const double n = std::sin(sigma);
  const double rhoC = n / std::cos(delta) + std::cos(delta) / n;
  const double rho0 = std::sqrt((rhoC - 2 * std::sin(33 * Deg)) / n);
  const TGIS_Point p = ProjForward(*tissot, 0, 33);
  EXPECT_NEAR(p.X, 0, 1e-6);
  // The mean parallel is 37.5 degrees and the half difference 8. That gives rho0 of about 1.3757
  // against a rho of 1.6655 at the origin, so Y is near -0.2898 semi-major axes instead of 0.
  EXPECT_NEAR(p.Y, SemiMajorOf(*tissot) * (rho0 - (rhoC - 33 * Deg)), 1e-6);
}

TEST(ProjRegional, SimpleConicDefaults)
{
  const struct
  {
    int32_t Code;
    double Phi1;
    double Phi2;
  } cases[] = {{810047, 30, 60},     {810048, 29.5, 45.5}, {810049, 29.5, 45.5}, {810050, 29.5, 45.5},
               {810051, 29.5, 45.5}, {810052, 60, 30},     {810053, 29.5, 45.5}};
  for (const auto &c : cases) {
    // Read from the list's own entry and not from a copy that was set up, so these are the values
    // a caller gets without setting anything. Vitkovsky's pair stands in descending order, 60
    // before 30.
    const TGIS_CSProjAbstract *proj = GisCSProjListInstance()->ByEPSG(c.Code);
    EXPECT_NEAR(proj->StandardParallel_1(), c.Phi1 * Deg, 1e-15) << c.Code;
    EXPECT_NEAR(proj->StandardParallel_2(), c.Phi2 * Deg, 1e-15) << c.Code;
  }
}

TEST(ProjRegional, SimpleConicsRefuseSymmetricOrEqualParallels)
{
  for (const int32_t code : {810047, 810048, 810049, 810050, 810051, 810052, 810053}) {
    auto conic = ProjCopy(code);
    // The parallels -40 and 40 have a mean of 0, where the cone would flatten into a cylinder; 35
    // and 35 have no difference, and the simple conics divide by quantities built from both.
    conic->SetStandardParallel_1(-40 * Deg);
    conic->SetStandardParallel_2(40 * Deg);
    EXPECT_TRUE(IsProjMarker(ProjForward(*conic, 1, 1))) << code;
    EXPECT_EQ(conic->Error(), 101) << code;
    conic->SetStandardParallel_1(35 * Deg);
    conic->SetStandardParallel_2(35 * Deg);
    EXPECT_TRUE(IsProjMarker(ProjForward(*conic, 1, 1))) << code;
    EXPECT_EQ(conic->Error(), 101) << code;
    // Changing one parallel is enough to leave the refused state: 35 and 50 are usable, and Error
    // must return to 0.
    conic->SetStandardParallel_2(50 * Deg);
    EXPECT_FALSE(IsProjMarker(ProjForward(*conic, 1, 1))) << code;
    EXPECT_EQ(conic->Error(), 0) << code;
  }
}

TEST(ProjRegional, PerspectiveConicLimits)
{
  auto conic = ProjCopy(810053);
  // An origin more than 90 degrees from the mean parallel (37.5 degrees).
  conic->SetLatitudeOfOrigin(-60 * Deg);
  // The origin is 97.5 degrees from the mean parallel. The formula takes the tangent of that
  // distance, which jumps in sign past 90 degrees. Back at latitude 0 the distance is 37.5 and the
  // projection works again.
  EXPECT_TRUE(IsProjMarker(ProjForward(*conic, 0, 0)));
  EXPECT_EQ(conic->Error(), 101);
  conic->SetLatitudeOfOrigin(0);
  EXPECT_FALSE(IsProjMarker(ProjForward(*conic, 0, 0)));
  // Latitudes more than 69.99 degrees from the mean parallel are clamped, short of the far side
  // where the cone fails.
  conic->SetStandardParallel_1(60 * Deg);
  conic->SetStandardParallel_2(70 * Deg);
  const TGIS_Point clamped = ProjForward(*conic, 10, -30);
  EXPECT_EQ(conic->Error(), 0);
  // The mean is now 65 degrees, so the lowest latitude is 65 - 69.99 = -4.99 degrees and the -30
  // above is pulled up to it. Exact equality shows that both calls used the same latitude.
  const TGIS_Point limit = ProjForward(*conic, 10, 65 - 69.99);
  EXPECT_EQ(clamped.X, limit.X);
  EXPECT_EQ(clamped.Y, limit.Y);

  // Southern mean parallel: longitudes only within 89.99 degrees of the central meridian.
  conic->SetStandardParallel_1(-30 * Deg);
  conic->SetStandardParallel_2(-40 * Deg);
  const TGIS_Point far = ProjForward(*conic, 120, -35);
  const TGIS_Point edge = ProjForward(*conic, 89.99, -35);
  EXPECT_EQ(far.X, edge.X);
  conic->SetStandardParallel_1(30 * Deg);
  conic->SetStandardParallel_2(40 * Deg);
  // The counterpart in the north: longitude 120 is not clamped there, so the two results must
  // differ. Without it, a limit applied to both hemispheres would go unnoticed.
  EXPECT_NE(ProjForward(*conic, 120, 35).X, ProjForward(*conic, 89.99, 35).X);
}

// ----- American polyconic -----

TEST(ProjRegional, PolyconicOriginAndEquator)
{
  for (const int32_t datum : {6267, 6035}) {
    auto poly = ProjCopy(9818, datum);
    poly->SetCentralMeridian(-54 * Deg);
    poly->SetLatitudeOfOrigin(-12 * Deg);
    poly->SetFalseEasting(5000000);
    poly->SetFalseNorthing(10000000);
    const TGIS_Point origin = ProjForward(*poly, -54, -12);
    EXPECT_NEAR(origin.X, 5000000, 1e-6) << datum;
    EXPECT_NEAR(origin.Y, 10000000, 1e-6) << datum;
  }
  // On the equator the polyconic's arc becomes a straight line, which needs a case of its own.
  // There x is the radius times the longitude, about 4447797 m, and y is the arc down from the
  // origin, about -2779873 m.
  auto sphere = ProjCopy(9818, 6035);
  sphere->SetLatitudeOfOrigin(25 * Deg);
  const TGIS_Point equator = ProjForward(*sphere, 40, 0);
  EXPECT_NEAR(equator.X, 6371000 * 40 * Deg, 1e-6);
  EXPECT_NEAR(equator.Y, -6371000 * 25 * Deg, 1e-6);
}

TEST(ProjRegional, PolyconicInverseFailsWhereItCannotSettle)
{
  for (const int32_t datum : {6267, 6035}) {
    auto poly = ProjCopy(9818, datum);
    const double a = SemiMajorOf(*poly);
    // A point two semi-major axes from the origin in both directions is one for which the latitude
    // iteration finds no answer. The ordinary point after it shows that the failure leaves nothing
    // behind.
    EXPECT_TRUE(IsProjMarker(poly->Unproject(TGIS_Point{2 * a, 2 * a}))) << datum;
    EXPECT_EQ(poly->Error(), 100) << datum;
    EXPECT_FALSE(IsProjMarker(poly->Unproject(TGIS_Point{3e5, 4e5}))) << datum;
    EXPECT_EQ(poly->Error(), 0) << datum;
  }
}

// ----- orthographic -----

TEST(ProjRegional, OrthographicFromThePole)
{
  auto ortho = ProjCopy(810058);
  ortho->SetLatitudeOfOrigin(90 * Deg);
  ortho->SetCentralMeridian(15 * Deg);
  const double a = SemiMajorOf(*ortho);
  // Latitude 0 is clamped to 0.01 degrees, just inside the rim.
  const TGIS_Point rim = ProjForward(*ortho, 15, 0);
  EXPECT_NEAR(rim.X, 0, 1e-9);
  // Tight enough to tell the clamped latitude from the rim itself: at 0.01 degrees the point is
  // only about 10 cm inside the full radius.
  EXPECT_NEAR(rim.Y, -a * std::cos(0.01 * Deg), 1e-6);
  // The whole circle of longitudes is on the near side.
  const TGIS_Point opposite = ProjForward(*ortho, 15 + 170, 45);
  EXPECT_NEAR(opposite.X, a * std::cos(45 * Deg) * std::sin(170 * Deg), 1e-6);
  // With the pole at the centre, y is -a * cos(lat) * cos(dlon). At 170 degrees the cosine is
  // negative, so the point lies above the pole on the map.
  EXPECT_NEAR(opposite.Y, a * std::cos(45 * Deg) * std::cos(170 * Deg) * -1, 1e-6);
}

TEST(ProjRegional, OrthographicFailsOnTheFarSide)
{
  auto ortho = ProjCopy(810058);
  ortho->SetLatitudeOfOrigin(50 * Deg);
  // A point is in sight while the cosine of its angle from the centre is positive. Here it is sin
  // 50 * sin(-30) = -0.38, and for 160E 20N about -0.31. The last point, 120E 80N, has about 0.70
  // in spite of being 120 degrees of longitude away.
  EXPECT_TRUE(IsProjMarker(ProjForward(*ortho, 90, -30)));
  EXPECT_EQ(ortho->Error(), 100);
  EXPECT_TRUE(IsProjMarker(ProjForward(*ortho, 160, 20)));
  EXPECT_EQ(ortho->Error(), 100);
  EXPECT_FALSE(IsProjMarker(ProjForward(*ortho, 120, 80)));  // round the pole, still in sight
  EXPECT_EQ(ortho->Error(), 0);

  // The inverse takes points up to 1e-10 radius beyond the unit circle.
  const double a = SemiMajorOf(*ortho);
  // Rounding can push a point of the rim slightly outside the circle, so a small excess is
  // accepted: 5e-11 of the radius is within the limit of 1e-10, while 1e-9 is not.
  EXPECT_FALSE(IsProjMarker(ortho->Unproject(TGIS_Point{a * (1 + 5e-11), 0})));
  EXPECT_EQ(ortho->Error(), 0);
  EXPECT_TRUE(IsProjMarker(ortho->Unproject(TGIS_Point{a * (1 + 1e-9), 0})));
  EXPECT_EQ(ortho->Error(), 100);
}

// ----- two-point equidistant -----

TEST(ProjRegional, TwoPointEquidistantPutsItsPointsOnTheAxis)
{
  auto tpeqd = ProjCopy(810064);
  tpeqd->SetLongitudeOfPoint_1(-10 * Deg);
  tpeqd->SetLatitudeOfPoint_1(30 * Deg);
  tpeqd->SetLongitudeOfPoint_2(50 * Deg);
  tpeqd->SetLatitudeOfPoint_2(55 * Deg);
  // The map's origin is midway between the two points, so each lies half their great-circle
  // distance away, the first on the negative side. The distance is computed independently of the
  // class.
  const double halfDistance = SemiMajorOf(*tpeqd) * CentralAngle(-10, 30, 50, 55) / 2;
  const TGIS_Point p1 = ProjForward(*tpeqd, -10, 30);
  const TGIS_Point p2 = ProjForward(*tpeqd, 50, 55);
  EXPECT_NEAR(p1.X, -halfDistance, 1e-6);
  EXPECT_NEAR(p1.Y, 0, 1e-6);
  EXPECT_NEAR(p2.X, halfDistance, 1e-6);
  EXPECT_NEAR(p2.Y, 0, 1e-6);
  // A point of the other hemisphere is clamped to the equator.
  const TGIS_Point south = ProjForward(*tpeqd, 5, -30);
  const TGIS_Point equator = ProjForward(*tpeqd, 5, 0);
  EXPECT_EQ(south.X, equator.X);
  EXPECT_EQ(south.Y, equator.Y);
}

TEST(ProjRegional, TwoPointEquidistantRefusesOnePointTwice)
{
  auto tpeqd = ProjCopy(810064);
  tpeqd->SetLongitudeOfPoint_1(20 * Deg);
  tpeqd->SetLatitudeOfPoint_1(40 * Deg);
  tpeqd->SetLongitudeOfPoint_2(20 * Deg);
  tpeqd->SetLatitudeOfPoint_2(40 * Deg);
  EXPECT_TRUE(IsProjMarker(ProjForward(*tpeqd, 0, 10)));
  EXPECT_EQ(tpeqd->Error(), 101);
  // The pole written with two longitudes is one point too.
  tpeqd->SetLatitudeOfPoint_1(90 * Deg);
  tpeqd->SetLatitudeOfPoint_2(90 * Deg);
  // The coordinates now differ (20 and 70 degrees of longitude), yet the distance is zero.
  // Comparing the parameters pair by pair would miss this; the distance between the points has to
  // decide.
  tpeqd->SetLongitudeOfPoint_2(70 * Deg);
  EXPECT_TRUE(IsProjMarker(ProjForward(*tpeqd, 0, 10)));
  EXPECT_EQ(tpeqd->Error(), 101);
}

// ----- Laborde, IMW polyconic, Chamberlin -----

TEST(ProjRegional, LabordeOrigin)
{
  auto laborde = ProjCopy(810121, 6297);
  laborde->SetFalseEasting(400000);
  laborde->SetFalseNorthing(800000);
  // The position is the class's default centre; only the offsets were set above.
  const TGIS_Point origin = ProjForward(*laborde, 46.43722917, -18.9);
  EXPECT_NEAR(origin.X, 400000, 1e-6);
  EXPECT_NEAR(origin.Y, 800000, 1e-6);
  const TGIS_Point back = ProjInverse(*laborde, 400000, 800000);
  EXPECT_NEAR(back.X, 46.43722917, 1e-9);
  EXPECT_NEAR(back.Y, -18.9, 1e-9);
  // A latitude that is still moving after the last step is no result.
  EXPECT_TRUE(IsProjMarker(laborde->Unproject(TGIS_Point{400000, 3e9})));
  EXPECT_EQ(laborde->Error(), 100);
}

TEST(ProjRegional, ImwPolyconicExchangesItsParallels)
{
  auto given = ProjCopy(810119);
  given->SetStandardParallel_1(45 * Deg);
  given->SetStandardParallel_2(30 * Deg);
  // Left at the defaults, which are 30 and 45 degrees. Exact equality requires the exchange to
  // happen before anything is computed from the parallels.
  auto ordered = ProjCopy(810119);
  const TGIS_Point a = ProjForward(*given, 12, 40);
  const TGIS_Point b = ProjForward(*ordered, 12, 40);
  EXPECT_EQ(a.X, b.X);
  EXPECT_EQ(a.Y, b.Y);
}

// The equator, where the parallels' arcs become a straight line, lies where its neighbours do (a
// billionth of a degree off it, some 0.13 mm away) and comes back from the inverse: in zones with
// the equator as their southern or northern parallel, and in zones on either side of it.
TEST(ProjRegional, ImwPolyconicEquatorIsContinuousWithItsNeighbours)
{
  const struct
  {
    double Phi1;
    double Phi2;
  } zones[] = {{0, 4}, {-4, 0}, {10, 20}, {-20, -10}, {0, 40}, {-40, 0}};
  for (const auto &zone : zones) {
    auto imw = ProjCopy(810119, 6019);
    imw->SetStandardParallel_1(zone.Phi1 * Deg);
    imw->SetStandardParallel_2(zone.Phi2 * Deg);
    for (const double lon : {-3.0, 0.5, 3.0}) {
      const TGIS_Point equator = ProjForward(*imw, lon, 0);
      ASSERT_EQ(imw->Error(), 0) << zone.Phi1 << "/" << zone.Phi2;
      // A parallel is drawn as an arc of radius N * cot(lat). At 1e-9 degrees that is some 3.7e17
      // m, where neighbouring doubles are 64 m apart, so subtracting such radii directly would
      // destroy the result. The equator itself has no finite radius and needs its own branch; this
      // checks that the two meet.
      for (const double neighbour : {-1e-9, 1e-9}) {
        const TGIS_Point near = ProjForward(*imw, lon, neighbour);
        EXPECT_LT(std::hypot(near.X - equator.X, near.Y - equator.Y), 0.001)
            << zone.Phi1 << "/" << zone.Phi2 << " at " << lon << " " << neighbour;
      }
      const TGIS_Point back = ProjInverse(*imw, equator.X, equator.Y);
      EXPECT_NEAR(back.X, lon, 1e-9) << zone.Phi1 << "/" << zone.Phi2;
      EXPECT_NEAR(back.Y, 0, 1e-9) << zone.Phi1 << "/" << zone.Phi2;
    }
  }
}

TEST(ProjRegional, ImwPolyconicMeridiansTrueToScale)
{
  // Along the meridians of true scale the distance between the standard parallels is the true
  // meridian arc (up to the truncation of the meridian arc series); along other meridians it is not.
  const struct
  {
    double Phi1;
    double Phi2;
    // Degrees of longitude from the central meridian, the same on both sides. It grows with the
    // latitude of the zone: 2, then 4, then 8.
    double TrueScale;
  } cases[] = {{30, 45, 2}, {60, 70, 4}, {76, 84, 8}, {-70, -60, 4}};
  for (const auto &c : cases) {
    auto imw = ProjCopy(810119, 6030);
    imw->SetStandardParallel_1(c.Phi1 * Deg);
    imw->SetStandardParallel_2(c.Phi2 * Deg);
    const double a = SemiMajorOf(*imw);
    const double es = imw->Ellipsoid()->EcntrMajor();
    // The absolute value gives a length whichever parallel comes first. MeridianArc integrates
    // numerically, so it does not share the error of the class's series.
    const double arc = std::fabs(MeridianArc(a, es, c.Phi2 * Deg) - MeridianArc(a, es, c.Phi1 * Deg));
    for (const double lon : {2.0, 4.0, 8.0}) {
      for (const double sign : {-1.0, 1.0}) {
        const TGIS_Point p1 = ProjForward(*imw, sign * lon, c.Phi1);
        const TGIS_Point p2 = ProjForward(*imw, sign * lon, c.Phi2);
        const double distance = std::hypot(p2.X - p1.X, p2.Y - p1.Y);
        // An exact comparison works because both sides are the same whole numbers. The other
        // meridians must be off by more than 1 m, otherwise a zone that used the wrong meridian of
        // true scale would still pass.
        if (lon == c.TrueScale)
          EXPECT_NEAR(distance, arc, 1e-5) << c.Phi1 << " " << lon;
        else
          EXPECT_GT(std::fabs(distance - arc), 1) << c.Phi1 << " " << lon;
      }
    }
  }
}

TEST(ProjRegional, ImwPolyconicInverseOnTheCentralMeridian)
{
  // x is 0 from the first pass; the latitude still needs its corrections.
  auto imw = ProjCopy(810119);
  imw->SetCentralMeridian(-3 * Deg);
  // 31 and 44.5 lie between the default parallels 30 and 45, while 22 and 57 lie outside, where
  // the inverse has to extrapolate.
  for (const double lat : {22.0, 31.0, 44.5, 57.0}) {
    const TGIS_Point p = ProjForward(*imw, -3, lat);
    EXPECT_NEAR(p.X, 0, 1e-9);
    const TGIS_Point back = ProjInverse(*imw, p.X, p.Y);
    EXPECT_EQ(imw->Error(), 0);
    EXPECT_NEAR(back.X, -3, 1e-9) << lat;
    EXPECT_NEAR(back.Y, lat, 1e-9) << lat;
  }
}

TEST(ProjRegional, ImwPolyconicUnusableParallelsAndFailingPoints)
{
  const struct
  {
    // Equal parallels span no zone, parallels symmetric about the equator are refused as well, and
    // 91 degrees lies beyond the pole.
    double Phi1;
    double Phi2;
  } bad[] = {{35, 35}, {-35, 35}, {91, 40}};
  for (const auto &b : bad) {
    auto imw = ProjCopy(810119);
    imw->SetStandardParallel_1(b.Phi1 * Deg);
    imw->SetStandardParallel_2(b.Phi2 * Deg);
    EXPECT_TRUE(IsProjMarker(ProjForward(*imw, 1, 40))) << b.Phi1 << " " << b.Phi2;
    EXPECT_EQ(imw->Error(), 101);
  }
  // The equator is a standard parallel like any other, on either side of the other parallel; as the
  // southern one it is the zone's base line (x = lam, y = 0 there).
  for (const double other : {40.0, -40.0}) {
    // Both orders are tried because the class exchanges parallels given the other way round, and
    // the equator must be recognised in either place.
    for (const bool equatorFirst : {true, false}) {
      auto imw = ProjCopy(810119, 6019);
      imw->SetStandardParallel_1((equatorFirst ? 0 : other) * Deg);
      imw->SetStandardParallel_2((equatorFirst ? other : 0) * Deg);
      const TGIS_Point onEquator = ProjForward(*imw, 1, 0);
      EXPECT_EQ(imw->Error(), 0) << other;
      // Only with 40 is the equator the southern parallel and thus the base line. With -40 it is
      // the northern one and its y is not 0, so there just the round trip is checked.
      if (other > 0) {
        // One degree of longitude in radians times the semi-major axis: for 6378137 m, about
        // 111319 m.
        EXPECT_NEAR(onEquator.X, SemiMajorOf(*imw) * Deg, 1e-6);
        EXPECT_EQ(onEquator.Y, 0);
      }
      const TGIS_Point p = ProjForward(*imw, 1, other / 2);
      const TGIS_Point back = ProjInverse(*imw, p.X, p.Y);
      EXPECT_NEAR(back.X, 1, 1e-9) << other;
      EXPECT_NEAR(back.Y, other / 2, 1e-9) << other;
    }
  }
  auto imw = ProjCopy(810119);
  // A new copy with the default, usable parallels, so the failure is the point's and Error is 100,
  // not 101.
  EXPECT_TRUE(IsProjMarker(imw->Unproject(TGIS_Point{9e7, -9e7})));
  EXPECT_EQ(imw->Error(), 100);
}

TEST(ProjRegional, ChamberlinControlPointsKeepTheirTrueDistances)
{
  // Longitude, then latitude, in degrees: the class's default control points.
  const double controls[3][2] = {{150, 55}, {35, 55}, {92.5, 10}};
  for (const double centralMeridian : {0.0, 90.0, -100.0}) {
    auto chamb = ProjCopy(810120);
    chamb->SetFalseEasting(100);
    chamb->SetFalseNorthing(200);
    // Set more than once: the control longitudes move with the central meridian once.
    chamb->SetCentralMeridian(centralMeridian * Deg);
    // Projecting between the two setters forces the set-up. If it moved the stored control
    // longitudes in place, the second round would move them again and the distances below would no
    // longer fit.
    ProjForward(*chamb, 0, 0);
    chamb->SetCentralMeridian(centralMeridian * Deg);
    const double a = SemiMajorOf(*chamb);
    TGIS_Point p[3];
    for (int i = 0; i < 3; ++i) {
      p[i] = ProjForward(*chamb, controls[i][0], controls[i][1]);
      EXPECT_EQ(chamb->Error(), 0);
    }
    for (int i = 0; i < 3; ++i) {
      // Takes the pairs (0, 1), (1, 2) and (2, 0), so all three sides of the triangle are measured
      // against the sphere.
      const int j = (i + 1) % 3;
      EXPECT_NEAR(std::hypot(p[j].X - p[i].X, p[j].Y - p[i].Y),
                  a * CentralAngle(controls[i][0], controls[i][1], controls[j][0], controls[j][1]), 1e-6)
          << centralMeridian << " " << i;
    }
    // The distances alone fix the triangle's shape but not its place. The first two points must
    // share a northing, the third must lie on the false northing, and the first two must be
    // equally far from the false easting on opposite sides.
    EXPECT_NEAR(p[0].Y, p[1].Y, 1e-9);
    EXPECT_NEAR(p[2].Y, 200, 1e-9);
    EXPECT_NEAR(p[0].X - 100, -(p[1].X - 100), 1e-6);
  }
}
