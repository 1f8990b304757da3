/*
 * Computes three spherical projections whose poles are lines shorter than the equator. Each
 * replaces the latitude with an auxiliary angle phi, from which both the width factor and y
 * follow. The quartic and sine 2 forms find that angle by Newton's method going forward, the
 * parabolic one by an arcsine; going back, all three get it from y in closed form and then derive
 * longitude and latitude. Overshoot in the arcsine arguments is handled explicitly in the quartic
 * and parabolic inverses and left to SafeArcSin in sine 2.
 */
#include "gis/cs/projections/GisCsProjFlatPolar.h"

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double Tolerance = 1e-7;

// An arc function's argument may pass 1 by this much before the point fails.
constexpr double QuarticArgumentLimit = 1.000001;
// Tighter than the quartic limit: an excess of 1e-8 is taken as rounding, more fails the point.
constexpr double ParabolicArgumentLimit = 1.00000001;

} // namespace

// ----- flat-polar quartic -----

namespace {
// 1 + sqrt(2) / 2, the value of sin(phi / 2) + sin(phi) at phi = 90 degrees, which makes the pole
// map to that angle. QuarticRC is its reciprocal.
constexpr double QuarticC = 1.7071067811865475;
constexpr double QuarticFXC = 0.3124597141037825;
constexpr double QuarticFYC = 1.874758284622695;
constexpr double QuarticRXC = 3.200412580765062;
constexpr double QuarticRYC = 0.533402096794177;
constexpr double QuarticRC = 0.5857864376269049;
constexpr int QuarticSteps = 21;
} // namespace

TGIS_CSProjFlatPolarQuartic::TGIS_CSProjFlatPolarQuartic(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypeCylindrical, GIS_CS_PROJ_WORLD_PARAMETERS)
{
  FDescription = QStringLiteral("(McBryde-Thomas)");
  SetupConstants();
}

// Solves sin(phi / 2) + sin(phi) = C * sin(latitude). The width factor goes from 1 + 2 = 3 at the
// equator to 1 at the pole, so the pole line is a third of the equator.
void TGIS_CSProjFlatPolarQuartic::Forward(double _lam, double _phi, double &_x, double &_y)
{
  const double c = QuarticC * std::sin(_phi);
  double phi = _phi;
  // The step count only bounds the loop; if it runs out, the last phi is used without failing the
  // point.
  for (int step = 0; step < QuarticSteps; ++step) {
    const double v = (std::sin(0.5 * phi) + std::sin(phi) - c) / (0.5 * std::cos(0.5 * phi) + std::cos(phi));
    phi -= v;
    if (std::fabs(v) < Tolerance)
      break;
  }
  _x = QuarticFXC * _lam * (1 + 2 * std::cos(phi) / std::cos(0.5 * phi));
  _y = QuarticFYC * std::sin(0.5 * phi);
}

void TGIS_CSProjFlatPolarQuartic::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  // t is sin(phi / 2), so doubling its arcsine gives the auxiliary angle.
  double t = QuarticRYC * _y;
  double phi;
  if (std::fabs(t) > 1) {
    if (std::fabs(t) > QuarticArgumentLimit) {
      FailPoint();
      return;
    }
    t = t < 0 ? -1 : 1;
    phi = t * Pi;
  } else {
    phi = 2 * std::asin(t);
  }
  _lam = QuarticRXC * _x / (1 + 2 * std::cos(phi) / std::cos(0.5 * phi));
  // Puts phi back into the equation of Forward to get the sine of the latitude, reusing t for
  // sin(phi / 2).
  const double v = QuarticRC * (t + std::sin(phi));
  if (std::fabs(v) > 1) {
    if (std::fabs(v) > QuarticArgumentLimit) {
      FailPoint();
      return;
    }
    _phi = v < 0 ? -HalfPi : HalfPi;
  } else {
    _phi = std::asin(v);
  }
}

// ----- flat-polar parabolic -----

namespace {
constexpr double ParabolicCS = 0.9525793444156804;
constexpr double ParabolicFXC = 0.9258200997725515;
constexpr double ParabolicFYC = 3.401680257083045;
} // namespace

TGIS_CSProjFlatPolarParabolic::TGIS_CSProjFlatPolarParabolic(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypeCylindrical, GIS_CS_PROJ_WORLD_PARAMETERS)
{
  FDescription = QStringLiteral("(McBryde-Thomas)");
  SetupConstants();
}

void TGIS_CSProjFlatPolarParabolic::Forward(double _lam, double _phi, double &_x, double &_y)
{
  // ParabolicCS is below 1, so the argument stays inside the arcsine's domain for any latitude. At
  // a pole phi is about 72.3 degrees and the width factor 2 * 0.6667 - 1 = 0.3333, against 1 at
  // the equator.
  const double phi = std::asin(ParabolicCS * std::sin(_phi));
  _x = ParabolicFXC * _lam * (2 * std::cos(2 * phi / 3) - 1);
  _y = ParabolicFYC * std::sin(phi / 3);
}

void TGIS_CSProjFlatPolarParabolic::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  const double t = _y / ParabolicFYC;
  double phi;
  if (std::fabs(t) >= 1) {
    if (std::fabs(t) > ParabolicArgumentLimit) {
      FailPoint();
      return;
    }
    phi = t < 0 ? -HalfPi : HalfPi;
  } else {
    phi = std::asin(t);
  }
  // Up to here phi was a third of the auxiliary angle; the width factor and the sine below need
  // the whole angle.
  phi *= 3;
  _lam = _x / (ParabolicFXC * (2 * std::cos(2 * phi / 3) - 1));
  const double v = std::sin(phi) / ParabolicCS;
  if (std::fabs(v) >= 1) {
    if (std::fabs(v) > ParabolicArgumentLimit) {
      FailPoint();
      return;
    }
    _phi = v < 0 ? -HalfPi : HalfPi;
  } else {
    _phi = std::asin(v);
  }
}

// ----- flat-polar sine 2 -----

namespace {
constexpr double Sine2C = 1.41546;
constexpr double Sine2C1 = 0.45503;
constexpr double Sine2C2 = 1.36509;
constexpr double Sine2C_x = 0.22248;
constexpr double Sine2C_y = 1.44492;
constexpr int Sine2Steps = 11;
} // namespace

TGIS_CSProjFlatPolarSine2::TGIS_CSProjFlatPolarSine2(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypeCylindrical, GIS_CS_PROJ_WORLD_PARAMETERS)
{
  FDescription = QStringLiteral("(McBryde-Thomas)");
  SetupConstants();
}

// Solves C1 * sin(phi / C2) + sin(phi) = C * sin(latitude). At a pole phi is 90 degrees, where
// 0.45503 * 0.91304 + 1 = 1.41546; the width factor is 1 there and 4 at the equator.
void TGIS_CSProjFlatPolarSine2::Forward(double _lam, double _phi, double &_x, double &_y)
{
  const double k = Sine2C * std::sin(_phi);
  double phi = _phi;
  for (int step = 0; step < Sine2Steps; ++step) {
    const double t = phi / Sine2C2;
    // The 3 in the derivative is C2 / C1 = 1.36509 / 0.45503, so it has to change along with those
    // constants.
    const double v = (Sine2C1 * std::sin(t) + std::sin(phi) - k) / (std::cos(t) / 3 + std::cos(phi));
    phi -= v;
    if (std::fabs(v) < Tolerance)
      break;
  }
  const double t = phi / Sine2C2;
  _x = Sine2C_x * _lam * (1 + 3 * std::cos(phi) / std::cos(t));
  _y = Sine2C_y * std::sin(t);
}

void TGIS_CSProjFlatPolarSine2::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  // y gives the angle t, and phi is C2 times it, the relation Forward uses the other way round.
  const double t = SafeArcSin(_y / Sine2C_y);
  const double phi = Sine2C2 * t;
  _lam = _x / (Sine2C_x * (1 + 3 * std::cos(phi) / std::cos(t)));
  _phi = SafeArcSin((Sine2C1 * std::sin(t) + std::sin(phi)) / Sine2C);
}
