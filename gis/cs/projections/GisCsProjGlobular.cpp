/*
 * Forward formulas for four globular world maps. Bacon, Apian and Ortelius share one Forward
 * steered by two flags, which the protected constructor stores before the public ones call
 * SetupConstants; Nicolosi has its own, with the degenerate lines taken out first.
 */
#include "gis/cs/projections/GisCsProjGlobular.h"

namespace {

// (pi / 2) squared.
constexpr double HalfPiSquared = 2.4674011002723397;

constexpr TGIS_CSProjParameterSet GlobularParameters{gppCentralMeridian, gppLatitudeOfOrigin, gppFalseEasting,
                                                     gppFalseNorthing};

} // namespace

// ----- the Bacon family -----

TGIS_CSProjBaconGlobular::TGIS_CSProjBaconGlobular(int32_t _epsg, const QString &_wkt, bool _bacon, bool _ortelius)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypeMiscellanous, GlobularParameters), Q_bacn(_bacon),
      Q_ortl(_ortelius)
{
  FIsRevertible = false;
}

TGIS_CSProjBaconGlobular::TGIS_CSProjBaconGlobular(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjBaconGlobular(_epsg, _wkt, true, false)
{
  SetupConstants();
}

void TGIS_CSProjBaconGlobular::Forward(double _lam, double _phi, double &_x, double &_y)
{
  _y = Q_bacn ? HalfPi * std::sin(_phi) : _phi;
  const double a = std::fabs(_lam);
  // The radius below divides by a; this meridian is the straight y axis.
  if (a <= 1e-7) {
    _x = 0;
    return;
  }
  // Beyond 90 degrees the 90-degree semicircle is moved outward by the excess longitude. The added
  // 1e-7 keeps rounding at a pole from making the root's argument negative.
  if (Q_ortl && a > HalfPi) {
    _x = std::sqrt(HalfPiSquared - _phi * _phi + 1e-7) + a - HalfPi;
  } else {
    // The meridian is an arc of radius f centred at a - f, so it meets the equator at x = a. At a
    // = pi / 2 the radius is pi / 2 and the centre 0.
    const double f = 0.5 * (HalfPiSquared / a + a);
    _x = a - f + std::sqrt(f * f - _y * _y);
  }
  if (_lam < 0)
    _x = -_x;
}

TGIS_CSProjApianGlobular_I::TGIS_CSProjApianGlobular_I(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, false, false)
{
  SetupConstants();
}

TGIS_CSProjOrteliusOval::TGIS_CSProjOrteliusOval(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, false, true)
{
  SetupConstants();
}

// ----- Nicolosi -----

TGIS_CSProjNicolosiGlobular::TGIS_CSProjNicolosiGlobular(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypePseudoCylindrical, GlobularParameters)
{
  FIsRevertible = false;
  SetupConstants();
}

void TGIS_CSProjNicolosiGlobular::Forward(double _lam, double _phi, double &_x, double &_y)
{
  constexpr double tolerance = 1e-10;
  // These four cases must come before the general one, which would divide by zero at longitude 0,
  // at latitude 0, at longitude 90 degrees (r2 is 0) and at a pole (sp - c is 0).
  if (std::fabs(_lam) < tolerance) {
    _x = 0;
    _y = _phi;
  } else if (std::fabs(_phi) < tolerance) {
    _x = _lam;
    _y = 0;
  } else if (std::fabs(std::fabs(_lam) - HalfPi) < tolerance) {
    _x = _lam * std::cos(_phi);
    _y = HalfPi * std::sin(_phi);
  } else if (std::fabs(std::fabs(_phi) - HalfPi) < tolerance) {
    _x = 0;
    _y = _phi;
  } else {
    const double tb = HalfPi / _lam - _lam / HalfPi;
    const double c = _phi / HalfPi;
    const double sp = std::sin(_phi);
    const double d = (1 - c * c) / (sp - c);
    double r2 = tb / d;
    r2 *= r2;
    const double m = (tb * sp / d - 0.5 * tb) / (1 + r2);
    const double n = (sp / r2 + 0.5 * d) / (1 + 1 / r2);
    const double cosphi = std::cos(_phi);
    const double rx = std::sqrt(m * m + cosphi * cosphi / (1 + r2));
    // Of the two crossings of the circles, the signs pick the one in the point's own quadrant.
    _x = HalfPi * (m + (_lam < 0 ? -rx : rx));
    const double ry = std::sqrt(n * n - (sp * sp / r2 + d * sp - 1) / (1 + 1 / r2));
    _y = HalfPi * (n + (_phi < 0 ? ry : -ry));
  }
}
