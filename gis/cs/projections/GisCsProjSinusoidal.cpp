/*
 * Converts between longitude and latitude and the plane, either through the meridional distance on
 * the ellipsoid or through one spherical formula in Q_m and Q_n. SetupConstants has to run first:
 * it prepares Q_en and, when P_es is 0, the scales Q_C_x and Q_C_y. Both directions then choose
 * their branch by the same test of P_es.
 */
#include "gis/cs/projections/GisCsProjSinusoidal.h"

namespace {

constexpr double Tolerance = 1e-7;
constexpr double PoleTolerance = 1e-10;
// Passes of the spherical iteration; convergence on the last one still fails.
constexpr int SpherePasses = 8;

} // namespace

TGIS_CSProjSinusoidal::TGIS_CSProjSinusoidal(int32_t _epsg, const QString &_wkt, double _m, double _n,
                                             bool _sphere_only)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypePseudoCylindrical, GIS_CS_PROJ_WORLD_PARAMETERS), Q_m(_m),
      Q_n(_n), Q_sphr(_sphere_only)
{
}

TGIS_CSProjSinusoidal::TGIS_CSProjSinusoidal(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjSinusoidal(_epsg, _wkt, 0, 1, false)
{
  FIsEllipsoid = true;
  FDescription = QStringLiteral("(Sanson-Flamsteed)");
  SetupConstants();
}

void TGIS_CSProjSinusoidal::SetupConstants()
{
  TGIS_CSProjWorldAbstract::SetupConstants();
  // Zeroing the eccentricity ahead of the lines below sends the set-up, Forward and Inverse down
  // the spherical branch.
  if (Q_sphr) {
    P_es = 0;
    P_e = 0;
  }
  Q_en = MeridionalCoefficients(P_es);
  if (P_es == 0) {
    // The product of the two scales is 1 / n, which keeps areas true: m = 1 with n = 2.5708 gives
    // 0.8820 and 0.4410.
    Q_C_y = std::sqrt((Q_m + 1) / Q_n);
    Q_C_x = Q_C_y / (Q_m + 1);
  }
}

void TGIS_CSProjSinusoidal::Forward(double _lam, double _phi, double &_x, double &_y)
{
  if (P_es != 0) {
    const double s = std::sin(_phi);
    const double c = std::cos(_phi);
    _y = MeridionalDistance(_phi, s, c, Q_en);
    _x = _lam * c / std::sqrt(1 - P_es * s * s);
    return;
  }
  double phi = _phi;
  if (Q_m != 0) {
    // Newton's method solves sin t + m t = n sin phi for t, starting from the latitude.
    const double k = Q_n * std::sin(phi);
    int counter = SpherePasses;
    while (counter > 0) {
      --counter;
      const double v = std::sin(phi) + Q_m * phi - k;
      phi -= v / (std::cos(phi) + Q_m);
      if (std::fabs(v) < Tolerance)
        break;
    }
    if (counter == 0) {
      FailPoint();
      return;
    }
  } else if (Q_n != 1) {
    phi = SafeArcSin(Q_n * std::sin(phi));
  }
  _x = Q_C_x * _lam * (Q_m + std::cos(phi));
  _y = Q_C_y * phi;
}

void TGIS_CSProjSinusoidal::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  if (P_es != 0) {
    _phi = MeridionalDistanceInverse(_y, P_es, Q_en);
    if (std::fabs(_phi) < HalfPi) {
      const double s = std::sin(_phi);
      _lam = _x * std::sqrt(1 - P_es * s * s) / std::cos(_phi);
    } else if (std::fabs(_phi) - PoleTolerance < HalfPi) {
      // At the pole no x determines a longitude.
      _lam = 0;
    } else {
      FailPoint();
    }
    return;
  }
  // The angle Forward iterates for comes straight from y, so no loop is needed here.
  const double t = _y / Q_C_y;
  if (Q_m != 0)
    _phi = SafeArcSin((Q_m * t + std::sin(t)) / Q_n);
  else if (Q_n != 1)
    _phi = SafeArcSin(std::sin(t) / Q_n);
  else
    _phi = t;
  _lam = _x / (Q_C_x * (Q_m + std::cos(t)));
}

TGIS_CSProjEckert_VI::TGIS_CSProjEckert_VI(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, 1, 2.5707963267948966, true)
{
  SetupConstants();
}

TGIS_CSProjFlatPolarSinusoidal::TGIS_CSProjFlatPolarSinusoidal(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, 0.5, 1.7853981633974483, true)
{
  FDescription = QStringLiteral("(McBryde-Thomas)");
  SetupConstants();
}
