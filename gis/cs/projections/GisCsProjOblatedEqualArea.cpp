/*
 * Maps the sphere to an equal-area plane whose distortion follows ovals. Forward turns a point
 * into azimuth and distance from the centre, adds the rotation to the azimuth, and reshapes the
 * result with the two shape parameters; Inverse takes the same stages backwards. Both rely on the
 * factors and the origin's sine and cosine that SetupConstants stores.
 */
#include "gis/cs/projections/GisCsProjOblatedEqualArea.h"

namespace {

// 89.99 degrees, and 44.99 below.
constexpr double HalfWidth89 = 1.5706217938696971;
constexpr double HalfWidth44 = 0.7852236304722489;

constexpr TGIS_CSProjParameterSet OblatedParameters{gppCentralMeridian, gppLatitudeOfOrigin, gppFalseEasting,
                                                    gppFalseNorthing,   gppXScale,           gppYScale,
                                                    gppXYPlaneRotation};

} // namespace

TGIS_CSProjOblatedEqualArea::TGIS_CSProjOblatedEqualArea(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt)
{
  FParametersSet = OblatedParameters;
  FIsEllipsoid = false;
  FParameters.SetCentralMeridian(-1.6580627893946132);   // -95 degrees
  FParameters.SetLatitudeOfOrigin(0.8377580409572782);   // 48 degrees
  FParameters.SetXScale(1.33);
  FParameters.SetYScale(2.27);
  FParameters.SetXYPlaneRotation(0.24347343065320898);  // 13.95 degrees
  SetupConstants();
}

void TGIS_CSProjOblatedEqualArea::SetupConstants()
{
  TGIS_CSProjAbstract::SetupConstants();
  const double m = FParameters.GetXScale();
  const double n = FParameters.GetYScale();
  // Written as a negated comparison so that NaN is refused as well. The stored factors then keep
  // their earlier values.
  if (!(m > 0) || !(n > 0)) {
    FailSetup();
    return;
  }
  Q_m = m;
  Q_n = n;
  Q_theta = FParameters.GetXYPlaneRotation();
  Q_two_r_m = 2 / m;
  Q_two_r_n = 2 / n;
  Q_rm = 1 / m;
  Q_rn = 1 / n;
  // Reciprocal of Q_two_r_m, so the inverse undoes the forward scaling: for 1.33 they are 0.665
  // and 1.504.
  Q_hm = 0.5 * m;
  Q_hn = 0.5 * n;
  Q_cp0 = std::cos(P_phi0);
  Q_sp0 = std::sin(P_phi0);
  // From 48 degrees the window would reach 92.99 north; the limits cut it at 89.99.
  SetValidityLatLimits(FParameters.GetCentralMeridian(), HalfWidth89, FParameters.GetLatitudeOfOrigin(), HalfWidth44,
                       -HalfWidth89, HalfWidth89);
}

void TGIS_CSProjOblatedEqualArea::Forward(double _lam, double _phi, double &_x, double &_y)
{
  const double cp = std::cos(_phi);
  const double sp = std::sin(_phi);
  const double cl = std::cos(_lam);
  const double az = SafeArcTan2(std::sin(_lam) * cp, Q_cp0 * sp - Q_sp0 * cp * cl) + Q_theta;
  // Sine of half the angular distance from the centre: 0.7071 at 90 degrees.
  const double shz = std::sin(0.5 * SafeArcCos(Q_sp0 * sp + Q_cp0 * cp * cl));
  const double m = SafeArcSin(shz * std::sin(az));
  // Needs m, so m comes first; the inverse has to start with n instead.
  const double n = SafeArcSin(shz * std::cos(az) * std::cos(m) / std::cos(m * Q_two_r_m));
  _y = Q_n * std::sin(n * Q_two_r_n);
  _x = Q_m * std::sin(m * Q_two_r_m) * std::cos(n) / std::cos(n * Q_two_r_n);
}

void TGIS_CSProjOblatedEqualArea::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  const double n = Q_hn * SafeArcSin(_y * Q_rn);
  const double m = Q_hm * SafeArcSin(_x * Q_rm * std::cos(n * Q_two_r_n) / std::cos(n));
  const double xp = 2 * std::sin(m);
  const double yp = 2 * std::sin(n) * std::cos(m * Q_two_r_m) / std::cos(m);
  const double az = SafeArcTan2(xp, yp) - Q_theta;
  const double caz = std::cos(az);
  // Half the length of (xp, yp) is the sine of half the distance, as in Forward.
  const double z = 2 * SafeArcSin(0.5 * std::hypot(xp, yp));
  const double sz = std::sin(z);
  const double cz = std::cos(z);
  _phi = SafeArcSin(Q_sp0 * cz + Q_cp0 * sz * caz);
  _lam = SafeArcTan2(sz * std::sin(az), Q_cp0 * cz - Q_sp0 * sz * caz);
}
