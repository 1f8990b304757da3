/*
 * Projects onto a cone touching or cutting the globe, and back, with separate formulas for
 * ellipsoid and sphere. SetupConstants turns the parallels into a cone constant Q_n, a radius
 * factor Q_c and the radius Q_rho0 of the latitude of origin. A point's radius from the apex then
 * depends on its latitude alone, and its angle is Q_n times its longitude. The one-parallel class
 * feeds its origin in as both parallels, and the west-oriented class only flips the sign of Q_west
 * afterwards.
 */
#include "gis/cs/projections/GisCsProjLambertConformalConic.h"

namespace {

// Serves both as the angle in radians within which a latitude is at a pole and as the least gap
// between two distinct parallels.
constexpr double Tolerance = 1e-10;
constexpr double QuarterPi = std::numbers::pi / 4;

// Latitudes from 84.99 degrees on the far side of the equator, for the one-parallel cone.
constexpr double FarSideLatitude = 1.4833553312699808;

constexpr double DefaultParallel1 = 0.3490658503988659;  // 20 degrees
constexpr double DefaultParallel2 = 1.0471975511965979;  // 60 degrees
constexpr double DefaultOrigin1SP = 0.7853981633974483;  // 45 degrees

constexpr TGIS_CSProjParameterSet TwoParallelParameters{
    gppCentralMeridian,    gppLatitudeOfOrigin,   gppFalseEasting, gppFalseNorthing,
    gppStandardParallel_1, gppStandardParallel_2, gppScaleFactor};
constexpr TGIS_CSProjParameterSet OneParallelParameters{gppCentralMeridian, gppLatitudeOfOrigin, gppFalseEasting,
                                                        gppFalseNorthing, gppScaleFactor};

bool AtPole(double _phi)
{
  return std::fabs(std::fabs(_phi) - std::numbers::pi / 2) < Tolerance;
}

} // namespace

// ----- TGIS_CSProjLambertConformalConic -----

TGIS_CSProjLambertConformalConic::TGIS_CSProjLambertConformalConic(int32_t _epsg, const QString &_wkt, TDeferSetup)
    : TGIS_CSProjAbstract(_epsg, _wkt)
{
  // SetupConstants is not called here: a virtual call in a base constructor would not reach a
  // derived override. The public constructors call it once their defaults are in place.
  FSubtype = gisProjectionTypeConic;
  FParametersSet = TwoParallelParameters;
}

TGIS_CSProjLambertConformalConic::TGIS_CSProjLambertConformalConic(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjLambertConformalConic(_epsg, _wkt, TDeferSetup())
{
  FParameters.SetStandardParallel_1(DefaultParallel1);
  FParameters.SetStandardParallel_2(DefaultParallel2);
  SetupConstants();
}

std::unique_ptr<TGIS_CSProjAbstract> TGIS_CSProjLambertConformalConic::CreateCopy() const
{
  return CopyAs<TGIS_CSProjLambertConformalConic>();
}

void TGIS_CSProjLambertConformalConic::SetupConstants()
{
  TGIS_CSProjAbstract::SetupConstants();
  P_k0 = FParameters.GetScaleFactor();
  const double phi1 = FParameters.GetStandardParallel_1();
  const double phi2 = FParameters.GetStandardParallel_2();
  Q_west = 1;
  // Opposite parallels make no cone; a parallel at a pole makes one of no opening (its radius
  // and cone constant are 0 or infinite).
  if (std::fabs(phi1 + phi2) < Tolerance || AtPole(phi1) || AtPole(phi2)) {
    // The second parallel is reported only when it alone is at a pole: 20 and 90 degrees name the
    // second, 20 and -20 the first.
    FailSetup(AtPole(phi2) && !AtPole(phi1) ? gppStandardParallel_2 : gppStandardParallel_1);
    return;
  }
  Q_phi1 = phi1;
  Q_phi2 = phi2;
  const double sinphi1 = std::sin(phi1);
  const double cosphi1 = std::cos(phi1);
  const bool secant = std::fabs(phi1 - phi2) >= Tolerance;
  // For a tangent cone the constant is the sine of its parallel; the secant formula would divide
  // zero by zero there.
  double n = sinphi1;
  if (P_es != 0) {
    P_e = std::sqrt(P_es);
    const double m1 = ParallelRadius(sinphi1, cosphi1, P_es);
    const double t1 = ConformalTs(phi1, sinphi1, P_e);
    if (secant) {
      const double sinphi2 = std::sin(phi2);
      // On the sphere, parallels of 20 and 60 degrees give ln(0.940 / 0.5) / ln(3.732 / 1.428) =
      // 0.657, so a degree of longitude turns 0.657 degrees on the plane.
      n = std::log(m1 / ParallelRadius(sinphi2, std::cos(phi2), P_es)) /
          std::log(t1 / ConformalTs(phi2, sinphi2, P_e));
    }
    // Q_c takes the sign of n, so a cone opening over the southern hemisphere has negative radii;
    // the inverse relies on this.
    Q_c = m1 * std::pow(t1, -n) / n;
    // An origin at a pole gets radius 0, so northings count from the apex.
    Q_rho0 = AtPole(P_phi0) ? 0 : Q_c * std::pow(ConformalTs(P_phi0, std::sin(P_phi0), P_e), n);
  } else {
    if (secant)
      n = std::log(cosphi1 / std::cos(phi2)) /
          std::log(std::tan(QuarterPi + 0.5 * phi2) / std::tan(QuarterPi + 0.5 * phi1));
    // The tangent here is the reciprocal of the ellipsoid's ConformalTs, hence the opposite signs
    // of the exponents.
    Q_c = cosphi1 * std::pow(std::tan(QuarterPi + 0.5 * phi1), n) / n;
    Q_rho0 = AtPole(P_phi0) ? 0 : Q_c * std::pow(std::tan(QuarterPi + 0.5 * P_phi0), -n);
  }
  Q_n = n;
  // The limits don't shut out the pole opposite the apex; Project3D_Ref refuses it point by point.
  SetValidityLimits(FParameters.GetCentralMeridian(), GIS_CS_PROJ_HALF_WORLD_WIDTH, -GIS_CS_PROJ_HALF_WORLD_WIDTH,
                    GIS_CS_PROJ_HALF_WORLD_WIDTH, 0.5 * (phi1 + phi2), GIS_CS_PROJ_HALF_WORLD_HEIGHT,
                    -GIS_CS_PROJ_HALF_WORLD_HEIGHT, GIS_CS_PROJ_HALF_WORLD_HEIGHT);
}

void TGIS_CSProjLambertConformalConic::Project3D_Ref(TGIS_Point3D &_ptg)
{
  double lam, phi;
  double x = 0, y = 0;
  if (ForwardPrologue(_ptg, lam, phi)) {
    double rho = 0;
    if (AtPole(phi)) {
      // The pole away from the cone's apex lies at infinity.
      if (phi * Q_n <= 0)
        FailPoint();
    } else {
      rho = Q_c * (P_es != 0 ? std::pow(ConformalTs(phi, std::sin(phi), P_e), Q_n)
                             : std::pow(std::tan(QuarterPi + 0.5 * phi), -Q_n));
    }
    const double nlam = Q_n * lam;
    x = P_k0 * Q_west * rho * std::sin(nlam);
    // Northings are measured from the origin's parallel, so a point on it at the central meridian
    // gets y = 0.
    y = P_k0 * (Q_rho0 - rho * std::cos(nlam));
  }
  ForwardEpilogue(_ptg, x, y);
}

void TGIS_CSProjLambertConformalConic::Unproject3D_Ref(TGIS_Point3D &_ptg)
{
  double x, y;
  double lam = 0, phi = 0;
  if (InversePrologue(_ptg, x, y)) {
    // West-oriented eastings mirror about the false easting (after the prologue, so that the
    // marker is recognised and a changed false easting is in effect).
    x = Q_west * x / P_k0;
    // From here y is the distance from the apex along the central meridian, no longer the
    // northing.
    y = Q_rho0 - y / P_k0;
    // Plane coordinates in units of the semi-major axis: the squares cannot overflow.
    double rho = std::sqrt(x * x + y * y);
    if (rho == 0) {
      // At the apex no direction is left, so the longitude stays on the central meridian.
      phi = Q_n > 0 ? HalfPi : -HalfPi;
    } else {
      if (Q_n < 0) {
        // Turning all three signs makes rho / Q_c positive, as the fractional power needs, and
        // puts atan2 in the right quadrant.
        rho = -rho;
        x = -x;
        y = -y;
      }
      if (P_es != 0) {
        phi = ConformalTsInverseNewton(std::pow(rho / Q_c, 1 / Q_n), P_e);
        // The marker is not a latitude, so 0 replaces it before the epilogue.
        if (phi == GIS_CS_PROJ_MARKER)
          phi = 0;
      } else {
        phi = 2 * std::atan(std::pow(Q_c / rho, 1 / Q_n)) - HalfPi;
      }
      // The cone constant is at most 1 in size, so dividing by it stretches the range of atan2 to
      // at least the full circle of longitudes.
      lam = std::atan2(x, y) / Q_n;
    }
  }
  InverseEpilogue(_ptg, lam, phi);
}

// ----- TGIS_CSProjLambertConformalConic_1SP -----

TGIS_CSProjLambertConformalConic_1SP::TGIS_CSProjLambertConformalConic_1SP(int32_t _epsg, const QString &_wkt,
                                                                           TDeferSetup)
    : TGIS_CSProjLambertConformalConic(_epsg, _wkt, TDeferSetup())
{
  FParametersSet = OneParallelParameters;
  FParameters.SetLatitudeOfOrigin(DefaultOrigin1SP);
}

TGIS_CSProjLambertConformalConic_1SP::TGIS_CSProjLambertConformalConic_1SP(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjLambertConformalConic_1SP(_epsg, _wkt, TDeferSetup())
{
  SetupConstants();
}

std::unique_ptr<TGIS_CSProjAbstract> TGIS_CSProjLambertConformalConic_1SP::CreateCopy() const
{
  return CopyAs<TGIS_CSProjLambertConformalConic_1SP>();
}

void TGIS_CSProjLambertConformalConic_1SP::SetupConstants()
{
  const double phi0 = FParameters.GetLatitudeOfOrigin();
  // The cone is tangent at the origin: both parallels are the origin's (kept in the storage,
  // though this class does not show them).
  FParameters.SetStandardParallel_1(phi0);
  FParameters.SetStandardParallel_2(phi0);
  TGIS_CSProjLambertConformalConic::SetupConstants();
  // An origin on the equator counts as northern here. Only the side away from the apex is cut
  // short of its pole.
  const bool north = phi0 >= 0;
  SetValidityLatLimits(FParameters.GetCentralMeridian(), GIS_CS_PROJ_HALF_WORLD_WIDTH, phi0,
                       GIS_CS_PROJ_HALF_WORLD_HEIGHT, north ? -FarSideLatitude : -GIS_CS_PROJ_HALF_WORLD_HEIGHT,
                       north ? GIS_CS_PROJ_HALF_WORLD_HEIGHT : FarSideLatitude);
}

// ----- TGIS_CSProjLambertConformalConicWestOriented -----

TGIS_CSProjLambertConformalConicWestOriented::TGIS_CSProjLambertConformalConicWestOriented(int32_t _epsg,
                                                                                           const QString &_wkt)
    : TGIS_CSProjLambertConformalConic_1SP(_epsg, _wkt, TDeferSetup())
{
  SetupConstants();
}

std::unique_ptr<TGIS_CSProjAbstract> TGIS_CSProjLambertConformalConicWestOriented::CreateCopy() const
{
  return CopyAs<TGIS_CSProjLambertConformalConicWestOriented>();
}

void TGIS_CSProjLambertConformalConicWestOriented::SetupConstants()
{
  TGIS_CSProjLambertConformalConic_1SP::SetupConstants();
  // Must follow the inherited setup, which resets the sign to 1.
  Q_west = -1;
}
