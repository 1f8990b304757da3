/*
 * Converts between longitude/latitude and plane coordinates on a unit sphere by handing each point
 * to one of two oblique cones. Forward picks the cone from the point's azimuth at the first cone's
 * pole, while Inverse picks it from the sign of x once the axes are turned back. Both then work
 * with the angular distance z from that cone's pole and the azimuth there. The cones are fixed by
 * constants, so the parameters only enter through the base class set-up and the validity limits. A
 * point that fails leaves the method early, before its outputs are written.
 */
#include "gis/cs/projections/GisCsProjBipolarConic.h"

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double Tolerance = 1e-10;
constexpr double InverseTolerance = 1e-7;
constexpr int InverseSteps = 10;

// The cones' fixed constants (radians, units of the radius).
constexpr double LambdaB = -0.34894976726250681;
constexpr double N = 0.63055844881274687;
constexpr double F = 1.8972474256746103;
constexpr double Azab = 0.81650043674686363;
constexpr double Azba = 1.8226184385618593;
constexpr double T = 1.2724657826708901;
constexpr double RhoC = 1.2070912152156872;
constexpr double CosAzc = 0.69691523038678376;
constexpr double SinAzc = 0.71715351331143608;
constexpr double C45 = 0.70710678118654752;
constexpr double S45 = 0.70710678118654752;
constexpr double C20 = 0.93969262078590838;
constexpr double S20 = -0.34202014332566873;
constexpr double R110 = 1.9198621771937625;
constexpr double R104 = 1.8151424220741028;

// In degrees these are 19.99 and 89.99, just inside the round values.
constexpr double HalfWidth19 = 0.3488913174736665;
constexpr double HalfWidth89 = 1.5706217938696971;

constexpr TGIS_CSProjParameterSet BipolarParameters{gppCentralMeridian, gppLatitudeOfOrigin, gppFalseEasting,
                                                    gppFalseNorthing};

} // namespace

TGIS_CSProjBipolarConic::TGIS_CSProjBipolarConic(int32_t _epsg, const QString &_wkt) : TGIS_CSProjFormulas(_epsg, _wkt)
{
  FSubtype = gisProjectionTypeConic;
  FParametersSet = BipolarParameters;
  FIsEllipsoid = false;
  FDescription = QStringLiteral("of Western Hemisphere");
  SetupConstants();
}

void TGIS_CSProjBipolarConic::SetupConstants()
{
  TGIS_CSProjAbstract::SetupConstants();
  SetValidityLatLimits(FParameters.GetCentralMeridian(), HalfWidth19, FParameters.GetLatitudeOfOrigin(), HalfWidth19,
                       -HalfWidth89, HalfWidth89);
}

bool TGIS_CSProjBipolarConic::Clamp(double &_value)
{
  // An arc cosine beyond 1 gives NaN, and rounding alone can push a cosine there. The sign is
  // kept: -1.00000000005 becomes -1, while 1.000000001 fails.
  if (std::fabs(_value) <= 1)
    return true;
  if (std::fabs(_value) - 1 > Tolerance) {
    FailPoint();
    return false;
  }
  _value = _value < 0 ? -1 : 1;
  return true;
}

void TGIS_CSProjBipolarConic::Forward(double _lam, double _phi, double &_x, double &_y)
{
  const double cphi = std::cos(_phi);
  const double sphi = std::sin(_phi);
  double dlam = LambdaB - _lam;
  double az;
  double tphi = 0;
  // The tangent of the latitude is unusable at a pole, so the azimuth is set directly: 0 towards
  // the north pole, pi towards the south pole. The second cone's branch keeps that value too.
  const bool atPole = std::fabs(std::fabs(_phi) - HalfPi) < Tolerance;
  if (atPole) {
    az = _phi < 0 ? Pi : 0;
  } else {
    tphi = sphi / cphi;
    az = std::atan2(std::sin(dlam), C45 * (tphi - std::cos(dlam)));
  }
  // This azimuth is measured at the first cone's pole. If the second cone is chosen, dlam, z and
  // az are all worked out again from its own pole, at 20 degrees south and 110 degrees west.
  const bool second = az > Azba;
  double z, av, y0;
  if (second) {
    dlam = _lam + R110;
    z = S20 * sphi + C20 * cphi * std::cos(dlam);
    if (!Clamp(z))
      return;
    z = std::acos(z);
    if (!atPole)
      az = std::atan2(std::sin(dlam), C20 * tphi - S20 * std::cos(dlam));
    av = Azab;
    y0 = RhoC;
  } else {
    z = S45 * (sphi + cphi * std::cos(dlam));
    if (!Clamp(z))
      return;
    z = std::acos(z);
    av = Azba;
    y0 = -RhoC;
  }
  if (z < 0) {
    FailPoint();
    return;
  }
  double t = std::pow(std::tan(0.5 * z), N);
  double r = F * t;
  // Half of what is left of 104 degrees after z. It must not be negative, because a negative base
  // with the fractional exponent N gives NaN.
  const double a = 0.5 * (R104 - z);
  if (a < 0) {
    FailPoint();
    return;
  }
  double alpha = (t + std::pow(a, N)) / T;
  if (!Clamp(alpha))
    return;
  alpha = std::acos(alpha);
  t = N * (av - az);
  // The radius is corrected only where the cone angle t lies within alpha of the axis; outside
  // that the plain conic radius stands. The sign of t differs between the cones, and Inverse must
  // mirror it.
  if (std::fabs(t) < alpha)
    r /= std::cos(alpha + (second ? t : -t));
  double x = r * std::sin(t);
  double y = y0 + (second ? -r : r) * std::cos(t);
  if (Q_noskew) {
    const double x0 = x;
    x = -x * CosAzc - y * SinAzc;
    y = -y * CosAzc + x0 * SinAzc;
  }
  _x = x;
  _y = y;
}

void TGIS_CSProjBipolarConic::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  double x = _x;
  double y = _y;
  // The turn is a rotation combined with a sign change, and this is its exact inverse. It has to
  // come first, because the cone is chosen from the unturned x.
  if (Q_noskew) {
    x = -_x * CosAzc + _y * SinAzc;
    y = -_y * CosAzc - _x * SinAzc;
  }
  // What is called first here is the cone that Forward calls second: both use Azab, RhoC and the
  // 20 degree constants.
  const bool first = x < 0;
  double s, c, av;
  if (first) {
    y = RhoC - y;
    s = S20;
    c = C20;
    av = Azab;
  } else {
    y += RhoC;
    s = S45;
    c = C45;
    av = Azba;
  }
  const double rho = std::hypot(x, y);
  double r = rho;
  double az = std::atan2(x, y);
  const double faz = std::fabs(az);
  double z = 0;
  bool settled = false;
  // Forward's correction depends on z, which is only known from the uncorrected radius, so r is
  // found by repetition starting from rho. Where faz is not below alpha, r stays unchanged and the
  // loop settles in that step.
  for (int step = 0; step < InverseSteps && !settled; ++step) {
    z = 2 * std::atan(std::pow(r / F, 1 / N));
    if (R104 - z < 0) {
      FailPoint();
      return;
    }
    const double alpha = std::acos((std::pow(std::tan(0.5 * z), N) + std::pow(std::tan(0.5 * (R104 - z)), N)) / T);
    const double last = r;
    if (faz < alpha)
      r = rho * std::cos(alpha + (first ? az : -az));
    settled = std::fabs(last - r) < InverseTolerance;
  }
  if (!settled) {
    FailPoint();
    return;
  }
  // Undoes t = N * (av - az) from Forward; until here az held the cone angle t.
  az = av - az / N;
  const double v = s * std::cos(z) + c * std::sin(z) * std::cos(az);
  if (v > 1) {
    FailPoint();
    return;
  }
  _phi = std::asin(v);
  // At the cone's own pole z is 0 and c / tan(z) is infinite, so atan2 gives 0 and the point gets
  // the pole's longitude.
  _lam = std::atan2(std::sin(az), c / std::tan(z) - s * std::cos(az));
  if (first)
    _lam -= R110;
  else
    _lam = LambdaB - _lam;
}
