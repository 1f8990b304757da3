/*
 * Projects onto cones, either keeping areas (Albers and its Lambert variant) or keeping distances
 * along the meridians. Setup turns two standard parallels into the cone constant n, a constant c
 * and the radius rho0 of the latitude of origin. Forward then finds a radius rho from the latitude
 * and places the point at angle n * lam; the inverse recovers rho and the angle from x and y. The
 * epilogue runs on each path, with zeros when the prologue turns the point down. Southern cones
 * have a negative n, and their radii carry that sign.
 */
#include "gis/cs/projections/GisCsProjEqualAreaConic.h"

namespace {

// In radians, for comparing the standard parallels; PoleTolerance is compared with values of q
// instead.
constexpr double Tolerance = 1e-10;
constexpr double PoleTolerance = 1e-7;

constexpr TGIS_CSProjParameterSet ConicParameters{gppCentralMeridian,    gppLatitudeOfOrigin,  gppFalseEasting,
                                                  gppFalseNorthing,      gppStandardParallel_1, gppStandardParallel_2};

// The defaults: Albers 29.5 and 45.5 degrees, the equidistant cone 20 and 60 degrees.
constexpr double AlbersParallel1 = 0.5148721293383273;
constexpr double AlbersParallel2 = 0.7941248096574199;
constexpr double EquidistantParallel1 = 0.3490658503988659;
constexpr double EquidistantParallel2 = 1.0471975511965979;

// Both parallels symmetric about the equator leave no cone.
bool Symmetric(double _phi1, double _phi2)
{
  // Tests the sum, so 30 and -30 degrees match, and so do two parallels on the equator; n would be
  // 0 there and the setups divide by it.
  return std::fabs(_phi1 + _phi2) < Tolerance;
}

} // namespace

// ----- TGIS_CSProjAlbers -----

TGIS_CSProjAlbers::TGIS_CSProjAlbers(int32_t _epsg, const QString &_wkt, TDeferSetup)
    : TGIS_CSProjAbstract(_epsg, _wkt)
{
  // Defaults are stored but no constants computed, so that a derived class can adjust the
  // parameters in its own SetupConstants first.
  FSubtype = gisProjectionTypeConic;
  FParametersSet = ConicParameters;
  FDescription = QStringLiteral("Equal Area");
  FParameters.SetStandardParallel_1(AlbersParallel1);
  FParameters.SetStandardParallel_2(AlbersParallel2);
}

TGIS_CSProjAlbers::TGIS_CSProjAlbers(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjAlbers(_epsg, _wkt, TDeferSetup())
{
  SetupConstants();
}

std::unique_ptr<TGIS_CSProjAbstract> TGIS_CSProjAlbers::CreateCopy() const
{
  return CopyAs<TGIS_CSProjAlbers>();
}

// Derives the cone constants from the parallels, with separate formulas for ellipsoid and sphere.
// For the default parallels on the sphere, n = (0.4924 + 0.7133) / 2 = 0.6028 and c = 0.7575 +
// 1.2057 * 0.4924 = 1.3512.
void TGIS_CSProjAlbers::SetupConstants()
{
  TGIS_CSProjAbstract::SetupConstants();
  const double phi1 = FParameters.GetStandardParallel_1();
  const double phi2 = FParameters.GetStandardParallel_2();
  if (Symmetric(phi1, phi2)) {
    FailSetup();
    return;
  }
  Q_phi1 = phi1;
  Q_phi2 = phi2;
  const double sinphi1 = std::sin(phi1);
  const double cosphi1 = std::cos(phi1);
  // Equal parallels would make the ellipsoidal quotient for n 0 / 0; the tangent cone keeps n =
  // sin(phi1).
  const bool secant = std::fabs(phi1 - phi2) >= Tolerance;
  double n = sinphi1;
  if (P_es != 0) {
    Q_en = MeridionalCoefficients(P_es);
    const double m1 = ParallelRadius(sinphi1, cosphi1, P_es);
    const double q1 = AuthalicQ(sinphi1, P_e, P_one_es);
    if (secant) {
      const double sinphi2 = std::sin(phi2);
      const double m2 = ParallelRadius(sinphi2, std::cos(phi2), P_es);
      const double q2 = AuthalicQ(sinphi2, P_e, P_one_es);
      n = (m1 * m1 - m2 * m2) / (q2 - q1);
    }
    // The value of q at 90 degrees, which the inverse compares with to recognise a pole. It
    // divides by the eccentricity, so it belongs to this branch alone.
    Q_ec = 1 - 0.5 * P_one_es * std::log((1 - P_e) / (1 + P_e)) / P_e;
    Q_c = m1 * m1 + n * q1;
    Q_dd = 1 / n;
    // The radius at the latitude of origin; subtracting from it in Project3D_Ref puts y = 0 there
    // on the central meridian.
    Q_rho0 = Q_dd * std::sqrt(Q_c - n * AuthalicQ(std::sin(P_phi0), P_e, P_one_es));
  } else {
    if (secant)
      n = 0.5 * (sinphi1 + std::sin(phi2));
    Q_n2 = n + n;
    Q_c = cosphi1 * cosphi1 + Q_n2 * sinphi1;
    Q_dd = 1 / n;
    Q_rho0 = Q_dd * std::sqrt(Q_c - Q_n2 * std::sin(P_phi0));
  }
  Q_n = n;
  SetStandardWorldValidity();
}

void TGIS_CSProjAlbers::Project3D_Ref(TGIS_Point3D &_ptg)
{
  double lam, phi;
  double x = 0, y = 0;
  if (ForwardPrologue(_ptg, lam, phi)) {
    // This is (n * rho)^2, not yet a radius; a negative value has no place on the cone and fails
    // the point.
    double rho = P_es != 0 ? Q_c - Q_n * AuthalicQ(std::sin(phi), P_e, P_one_es) : Q_c - Q_n2 * std::sin(phi);
    if (rho < 0) {
      FailPoint();
    } else {
      // Q_dd carries the sign of n, so rho is negative on a southern cone and x still grows with
      // lam.
      rho = Q_dd * std::sqrt(rho);
      const double nlam = Q_n * lam;
      x = rho * std::sin(nlam);
      y = Q_rho0 - rho * std::cos(nlam);
    }
  }
  ForwardEpilogue(_ptg, x, y);
}

void TGIS_CSProjAlbers::Unproject3D_Ref(TGIS_Point3D &_ptg)
{
  double x, y;
  double lam = 0, phi = 0;
  if (InversePrologue(_ptg, x, y)) {
    // Measures y from the apex of the cone, the centre of the parallels' arcs.
    y = Q_rho0 - y;
    double rho = std::hypot(x, y);
    // The apex fits any longitude, so lam stays 0 and the sign of n picks the pole.
    if (rho == 0) {
      phi = Q_n > 0 ? HalfPi : -HalfPi;
    } else {
      // Restores the negative radius of a southern cone; without flipping x and y as well, atan2
      // would return an angle half a turn off.
      if (Q_n < 0) {
        rho = -rho;
        x = -x;
        y = -y;
      }
      phi = rho / Q_dd;
      if (P_es != 0) {
        phi = (Q_c - phi * phi) / Q_n;
        // phi holds q here, not a latitude. Near its limit the pole is taken directly instead of
        // solving for the latitude.
        if (std::fabs(Q_ec - std::fabs(phi)) <= PoleTolerance) {
          phi = phi < 0 ? -HalfPi : HalfPi;
        } else {
          phi = AuthalicLatitudeFromQ(phi, P_e, P_one_es);
          // The marker means no latitude was found; 0 replaces it so the steps below don't compute
          // with the marker.
          if (phi == GIS_CS_PROJ_MARKER) {
            FailPoint();
            phi = 0;
          }
        }
      } else {
        phi = (Q_c - phi * phi) / Q_n2;
        // phi is a sine here; values beyond 1 in size become the pole rather than a failure.
        phi = std::fabs(phi) <= 1 ? std::asin(phi) : phi < 0 ? -HalfPi : HalfPi;
      }
      lam = std::atan2(x, y) / Q_n;
    }
  }
  InverseEpilogue(_ptg, lam, phi);
}

// ----- TGIS_CSProjLambert -----

TGIS_CSProjLambert::TGIS_CSProjLambert(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjAlbers(_epsg, _wkt, TDeferSetup())
{
  SetupConstants();
}

std::unique_ptr<TGIS_CSProjAbstract> TGIS_CSProjLambert::CreateCopy() const
{
  return CopyAs<TGIS_CSProjLambert>();
}

// Replaces the second parallel with a pole before the Albers setup reads it. The stored parameter
// itself changes, but keeps its sign, so running the setup again picks the same pole.
void TGIS_CSProjLambert::SetupConstants()
{
  FParameters.SetStandardParallel_2(FParameters.GetStandardParallel_2() >= 0 ? HalfPi : -HalfPi);
  TGIS_CSProjAlbers::SetupConstants();
}

// ----- TGIS_CSProjEquidistantConic -----

TGIS_CSProjEquidistantConic::TGIS_CSProjEquidistantConic(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjAbstract(_epsg, _wkt)
{
  FSubtype = gisProjectionTypeConic;
  FParametersSet = ConicParameters;
  FParameters.SetStandardParallel_1(EquidistantParallel1);
  FParameters.SetStandardParallel_2(EquidistantParallel2);
  SetupConstants();
}

std::unique_ptr<TGIS_CSProjAbstract> TGIS_CSProjEquidistantConic::CreateCopy() const
{
  return CopyAs<TGIS_CSProjEquidistantConic>();
}

// The radius falls by exactly the meridian distance, so rho = c - distance. For the default
// parallels on the sphere, n = (0.9397 - 0.5) / 0.6981 = 0.6298 and c = 0.3491 + 0.9397 / 0.6298 =
// 1.8411, which leaves the north pole an arc of radius 0.2703.
void TGIS_CSProjEquidistantConic::SetupConstants()
{
  TGIS_CSProjAbstract::SetupConstants();
  const double phi1 = FParameters.GetStandardParallel_1();
  const double phi2 = FParameters.GetStandardParallel_2();
  if (Symmetric(phi1, phi2)) {
    FailSetup();
    return;
  }
  Q_phi1 = phi1;
  Q_phi2 = phi2;
  Q_en = MeridionalCoefficients(P_es);
  const double sinphi1 = std::sin(phi1);
  const double cosphi1 = std::cos(phi1);
  const bool secant = std::fabs(phi1 - phi2) >= Tolerance;
  double n = sinphi1;
  if (P_es > 0) {
    const double m1 = ParallelRadius(sinphi1, cosphi1, P_es);
    const double ml1 = MeridionalDistance(phi1, sinphi1, cosphi1, Q_en);
    if (secant) {
      const double sinphi2 = std::sin(phi2);
      const double cosphi2 = std::cos(phi2);
      // Change in parallel radius over the meridian distance between the parallels; equal
      // parallels would give 0 / 0, hence the secant test.
      n = (m1 - ParallelRadius(sinphi2, cosphi2, P_es)) / (MeridionalDistance(phi2, sinphi2, cosphi2, Q_en) - ml1);
    }
    Q_c = ml1 + m1 / n;
    Q_rho0 = Q_c - MeridionalDistance(P_phi0, std::sin(P_phi0), std::cos(P_phi0), Q_en);
  } else {
    if (secant)
      n = (cosphi1 - std::cos(phi2)) / (phi2 - phi1);
    Q_c = phi1 + cosphi1 / n;
    Q_rho0 = Q_c - P_phi0;
  }
  Q_n = n;
  SetStandardWorldValidity();
}

void TGIS_CSProjEquidistantConic::Project3D_Ref(TGIS_Point3D &_ptg)
{
  double lam, phi;
  double x = 0, y = 0;
  if (ForwardPrologue(_ptg, lam, phi)) {
    // On the sphere of unit radius the meridian distance is the latitude itself.
    const double rho = P_es > 0 ? Q_c - MeridionalDistance(phi, std::sin(phi), std::cos(phi), Q_en) : Q_c - phi;
    const double nlam = Q_n * lam;
    x = rho * std::sin(nlam);
    y = Q_rho0 - rho * std::cos(nlam);
  }
  ForwardEpilogue(_ptg, x, y);
}

void TGIS_CSProjEquidistantConic::Unproject3D_Ref(TGIS_Point3D &_ptg)
{
  double x, y;
  double lam = 0, phi = 0;
  if (InversePrologue(_ptg, x, y)) {
    y = Q_rho0 - y;
    double rho = std::hypot(x, y);
    if (rho == 0) {
      phi = Q_n > 0 ? HalfPi : -HalfPi;
    } else {
      if (Q_n < 0) {
        rho = -rho;
        x = -x;
        y = -y;
      }
      // A meridian distance from the equator; it is already the latitude on the sphere, while the
      // ellipsoid needs the series inverted.
      phi = Q_c - rho;
      if (P_es > 0)
        phi = MeridionalDistanceInverse(phi, P_es, Q_en);
      lam = std::atan2(x, y) / Q_n;
    }
  }
  InverseEpilogue(_ptg, lam, phi);
}
