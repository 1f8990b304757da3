#include "gis/cs/projections/GisCsProjEquidistantTwoPoint.h"

namespace {

constexpr double Deg = std::numbers::pi / 180;
constexpr double HalfWidth179 = 3.1414181206645937;
constexpr double HalfWidth89 = 1.5706217938696971;

constexpr TGIS_CSProjParameterSet TwoPointParameters{gppFalseEasting,      gppFalseNorthing,      gppLongitudeOfPoint_1,
                                                     gppLatitudeOfPoint_1, gppLongitudeOfPoint_2, gppLatitudeOfPoint_2};

} // namespace

TGIS_CSProjEquidistantTwoPoint::TGIS_CSProjEquidistantTwoPoint(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt)
{
  FParametersSet = TwoPointParameters;
  FIsEllipsoid = false;
  FParameters.SetLongitudeOfPoint_1(180 * Deg);
  FParameters.SetLatitudeOfPoint_1(80 * Deg);
  FParameters.SetLatitudeOfPoint_2(60 * Deg);
  // Stored as a default although the projection does not use it.
  FParameters.SetLatitudeOfOrigin(45 * Deg);
  SetupConstants();
}

void TGIS_CSProjEquidistantTwoPoint::SetupConstants()
{
  TGIS_CSProjAbstract::SetupConstants();
  const double lam1 = FParameters.GetLongitudeOfPoint_1();
  const double phi1 = FParameters.GetLatitudeOfPoint_1();
  const double lam2 = FParameters.GetLongitudeOfPoint_2();
  const double phi2 = FParameters.GetLatitudeOfPoint_2();
  if (phi1 == phi2 && lam1 == lam2) {
    FailSetup();
    return;
  }
  P_lam0 = AdjustLongitude(0.5 * (lam1 + lam2));
  const double dlam = AdjustLongitude(lam2 - lam1);
  Q_cp1 = std::cos(phi1);
  Q_cp2 = std::cos(phi2);
  Q_sp1 = std::sin(phi1);
  Q_sp2 = std::sin(phi2);
  Q_cs = Q_cp1 * Q_sp2;
  Q_sc = Q_sp1 * Q_cp2;
  Q_ccs = Q_cp1 * Q_cp2 * std::sin(dlam);
  const double z0 = SafeArcCos(Q_sp1 * Q_sp2 + Q_cp1 * Q_cp2 * std::cos(dlam));
  // The same place written twice (a pole with two longitudes): no base line to measure from.
  if (z0 == 0) {
    FailSetup();
    return;
  }
  Q_hz0 = 0.5 * z0;
  const double a12 = std::atan2(Q_cp2 * std::sin(dlam), Q_cp1 * Q_sp2 - Q_sp1 * Q_cp2 * std::cos(dlam));
  const double p = SafeArcSin(Q_cp1 * std::sin(a12));
  Q_ca = std::cos(p);
  Q_sa = std::sin(p);
  Q_lp = AdjustLongitude(std::atan2(Q_cp1 * std::cos(a12), Q_sp1) - Q_hz0);
  Q_dlam2 = 0.5 * dlam;
  Q_lamc = HalfPi - std::atan2(std::sin(a12) * Q_sp1, std::cos(a12)) - Q_dlam2;
  Q_thz0 = std::tan(Q_hz0);
  Q_rhshz0 = 0.5 / std::sin(Q_hz0);
  Q_r2z0 = 0.5 / z0;
  Q_z02 = z0 * z0;

  // The whole world around the central meridian, cut at the equator on the side away from the
  // points' mean latitude. The longitude limits follow the central meridian (absolute limits would
  // cut the window of a central meridian far from Greenwich at the antimeridian).
  const double meanLat = 0.5 * (phi1 + phi2);
  SetValidity(P_lam0, HalfWidth179, meanLat, HalfWidth89);
  FValidityExtentWGS.YMin = meanLat >= 0 ? 0 : -HalfWidth89;
  FValidityExtentWGS.YMax = meanLat >= 0 ? HalfWidth89 : 0;
}

void TGIS_CSProjEquidistantTwoPoint::Forward(double _lam, double _phi, double &_x, double &_y)
{
  const double sp = std::sin(_phi);
  const double cp = std::cos(_phi);
  const double dl1 = _lam + Q_dlam2;
  const double dl2 = _lam - Q_dlam2;
  double z1 = SafeArcCos(Q_sp1 * sp + Q_cp1 * cp * std::cos(dl1));
  double z2 = SafeArcCos(Q_sp2 * sp + Q_cp2 * cp * std::cos(dl2));
  z1 *= z1;
  z2 *= z2;
  double t = z1 - z2;
  _x = Q_r2z0 * t;
  t = Q_z02 - t;
  _y = Q_r2z0 * SafeSqrt(4 * Q_z02 * z2 - t * t);
  if (Q_ccs * sp - cp * (Q_cs * std::sin(dl1) - Q_sc * std::sin(dl2)) < 0)
    _y = -_y;
}

void TGIS_CSProjEquidistantTwoPoint::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  const double cz1 = std::cos(std::hypot(_y, _x + Q_hz0));
  const double cz2 = std::cos(std::hypot(_y, _x - Q_hz0));
  const double s = cz1 + cz2;
  const double d = cz1 - cz2;
  double lam = -std::atan2(d, s * Q_thz0);
  double phi = SafeArcCos(std::hypot(Q_thz0 * s, d) * Q_rhshz0);
  if (_y < 0)
    phi = -phi;
  // (lam, phi) are relative to the base line through the two points; back to the central meridian.
  const double sp = std::sin(phi);
  const double cp = std::cos(phi);
  lam -= Q_lp;
  const double cl = std::cos(lam);
  _phi = SafeArcSin(Q_sa * sp + Q_ca * cp * cl);
  _lam = std::atan2(cp * std::sin(lam), Q_sa * cp * cl - Q_ca * sp) + Q_lamc;
}
