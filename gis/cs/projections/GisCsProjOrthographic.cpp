/*
 * Projects the hemisphere facing the viewer onto a plane by parallel rays, in units of the
 * sphere's radius, and back. SetupConstants sorts the latitude of origin into one of four aspects
 * kept in Q_mode, and Forward and Inverse both branch on it, so it has to run before either. A
 * point on the far side, or outside the unit disc on the way back, goes to FailPoint and leaves
 * the outputs unwritten.
 */
#include "gis/cs/projections/GisCsProjOrthographic.h"

namespace {

constexpr double Tolerance = 1e-10;
constexpr double HalfWidth89 = 1.5706217938696971;
constexpr double HalfWidth179 = 3.1414181206645937;

constexpr TGIS_CSProjParameterSet OrthographicParameters{gppCentralMeridian, gppLatitudeOfOrigin, gppFalseEasting,
                                                         gppFalseNorthing};

} // namespace

TGIS_CSProjOrthographic::TGIS_CSProjOrthographic(int32_t _epsg, const QString &_wkt) : TGIS_CSProjFormulas(_epsg, _wkt)
{
  FSubtype = gisProjectionTypeAzimuthal;
  FParametersSet = OrthographicParameters;
  FIsEllipsoid = false;
  SetupConstants();
}

void TGIS_CSProjOrthographic::SetupConstants()
{
  TGIS_CSProjAbstract::SetupConstants();
  if (std::fabs(std::fabs(P_phi0) - HalfPi) <= Tolerance) {
    Q_mode = P_phi0 < 0 ? ModeSouthPole : ModeNorthPole;
  } else if (std::fabs(P_phi0) <= Tolerance) {
    Q_mode = ModeEquatorial;
  } else {
    Q_mode = ModeOblique;
    // Set in the oblique aspect alone, which is also the only one where Forward and Inverse read
    // the pair.
    Q_sinph0 = std::sin(P_phi0);
    Q_cosph0 = std::cos(P_phi0);
  }
  // Within 89.99 degrees of the origin's latitude. In the equatorial aspect the near hemisphere is
  // also within 89.99 degrees of longitude; in the polar and oblique aspects it reaches further
  // round (the whole circle about a pole), so longitudes are not cut there and the far-hemisphere
  // test of the forward decides.
  const double halfWidth = Q_mode == ModeEquatorial ? HalfWidth89 : HalfWidth179;
  SetValidity(FParameters.GetCentralMeridian(), halfWidth, FParameters.GetLatitudeOfOrigin(), HalfWidth89);
}

void TGIS_CSProjOrthographic::Forward(double _lam, double _phi, double &_x, double &_y)
{
  const double cosphi = std::cos(_phi);
  double coslam = std::cos(_lam);
  switch (Q_mode) {
  case ModeEquatorial:
    if (cosphi * coslam < -Tolerance) {
      FailPoint();
      return;
    }
    _y = std::sin(_phi);
    break;
  case ModeOblique: {
    const double sinphi = std::sin(_phi);
    // The left side is the cosine of the angular distance from the origin, so it turns negative
    // past 90 degrees; the tolerance keeps points on the rim.
    if (Q_sinph0 * sinphi + Q_cosph0 * cosphi * coslam < -Tolerance) {
      FailPoint();
      return;
    }
    _y = Q_cosph0 * sinphi - Q_sinph0 * cosphi * coslam;
    break;
  }
  default:
    // Seen from above the north pole the central meridian runs down the map: latitude 60 at
    // longitude 0 gives y = -0.5. Inverse flips y back before taking the angle.
    if (Q_mode == ModeNorthPole)
      coslam = -coslam;
    if (std::fabs(_phi - P_phi0) - Tolerance > HalfPi) {
      FailPoint();
      return;
    }
    _y = cosphi * coslam;
    break;
  }
  _x = cosphi * std::sin(_lam);
}

void TGIS_CSProjOrthographic::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  const double rho = std::hypot(_x, _y);
  double sinc = rho;
  if (sinc > 1) {
    if (sinc - 1 > Tolerance) {
      FailPoint();
      return;
    }
    // Rounding can push a rim point just past 1, which would make the root below NaN.
    sinc = 1;
  }
  const double cosc = std::sqrt(1 - sinc * sinc);
  // At the centre the direction is undefined and the formulas below divide by rho, so the origin
  // itself is returned.
  if (std::fabs(rho) <= Tolerance) {
    _phi = P_phi0;
    _lam = 0;
    return;
  }
  double x = _x;
  double y = _y;
  switch (Q_mode) {
  case ModeNorthPole:
    y = -y;
    _phi = std::acos(sinc);
    break;
  case ModeSouthPole:
    _phi = -std::acos(sinc);
    break;
  default: {
    double sinphi;
    if (Q_mode == ModeEquatorial) {
      sinphi = y * sinc / rho;
      x *= sinc;
      y = cosc * rho;
    } else {
      sinphi = cosc * Q_sinph0 + y * sinc * Q_cosph0 / rho;
      // x and y become the sine and cosine of the longitude times one common factor, rho *
      // cos(phi) * Q_cosph0, which atan2 cancels.
      y = (cosc - Q_sinph0 * sinphi) * rho;
      x *= sinc * Q_cosph0;
    }
    _phi = std::fabs(sinphi) >= 1 ? (sinphi < 0 ? -HalfPi : HalfPi) : std::asin(sinphi);
    if (y == 0) {
      _lam = x == 0 ? 0 : (x < 0 ? -HalfPi : HalfPi);
      return;
    }
    break;
  }
  }
  _lam = std::atan2(x, y);
}
