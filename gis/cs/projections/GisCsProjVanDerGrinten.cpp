/*
 * Projects the sphere by van der Grinten's four constructions, with an inverse for the first. The
 * formulas work on absolute values in one quadrant and put the signs of longitude and latitude
 * back at the end. The equator, the central meridian and the poles are handled apart where the
 * general formula would divide by zero there. II and III share one Forward, and the mode given to
 * the constructor selects the branch.
 */
#include "gis/cs/projections/GisCsProjVanDerGrinten.h"

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double Tolerance = 1e-10;

constexpr double PiSquared = 9.8696044010893586185;
constexpr double TwoPiSquared = 19.739208802178717235;
constexpr double HalfPiSquared = 4.9348022005446793093;
constexpr double FourThirdsPi = 4.188790204786390984;
constexpr double TwoTwentySevenths = 0.07407407407407407407;

} // namespace

// ----- van der Grinten I -----

TGIS_CSProjVanDerGrinten_I::TGIS_CSProjVanDerGrinten_I(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypeMiscellanous, GIS_CS_PROJ_WORLD_PARAMETERS)
{
  SetupConstants();
}

void TGIS_CSProjVanDerGrinten_I::Forward(double _lam, double _phi, double &_x, double &_y)
{
  double p = std::fabs(_phi / HalfPi);
  if (p - Tolerance > 1) {
    FailPoint();
    return;
  }
  // An excess within the tolerance is rounding; cutting it off keeps the arc sine and the square
  // root below in their domain.
  if (p > 1)
    p = 1;
  // The equator keeps its true length. It must leave here, since 2 / p below has no value at p =
  // 0.
  if (std::fabs(_phi) <= Tolerance) {
    _x = _lam;
    _y = 0;
    return;
  }
  // lam = 0 would divide by zero in al, and p = 1 would make g the quotient 0 / 0. A pole lands at
  // pi * tan(45 degrees) = pi.
  if (std::fabs(_lam) <= Tolerance || std::fabs(p - 1) < Tolerance) {
    _x = 0;
    _y = Pi * std::tan(0.5 * std::asin(p));
    if (_phi < 0)
      _y = -_y;
    return;
  }
  // Falls to 0 at a longitude of pi, the outer circle of the map.
  const double al = 0.5 * std::fabs(Pi / _lam - _lam / Pi);
  const double al2 = al * al;
  double g = std::sqrt(1 - p * p);
  g = g / (p + g - 1);
  const double g2 = g * g;
  double pp = g * (2 / p - 1);
  pp = pp * pp;
  const double xx = g - pp;
  const double q = pp + al2;
  double x = Pi * (al * xx + std::sqrt(al2 * xx * xx - q * (g2 - pp))) / q;
  if (_lam < 0)
    x = -x;
  // What is left for (y / pi) squared on the meridian's circle. Slightly below 0 is rounding and
  // gives y = 0; further below, the point fails.
  double t = std::fabs(x / Pi);
  t = 1 - t * (t + 2 * al);
  if (t < -Tolerance) {
    FailPoint();
    return;
  }
  _x = x;
  if (t < 0)
    _y = 0;
  else
    _y = std::sqrt(t) * (_phi < 0 ? -Pi : Pi);
}

void TGIS_CSProjVanDerGrinten_I::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  const double x2 = _x * _x;
  const double ay = std::fabs(_y);
  if (ay < Tolerance) {
    _phi = 0;
    const double t = x2 * x2 + TwoPiSquared * (x2 + HalfPiSquared);
    // On the equator the root is x2 + PiSquared, so the quotient reduces to x, matching the
    // forward.
    _lam = std::fabs(_x) <= Tolerance ? 0 : 0.5 * (x2 - PiSquared + std::sqrt(t)) / _x;
    return;
  }
  const double y2 = _y * _y;
  const double r = x2 + y2;
  const double r2 = r * r;
  // The latitude is a root of a cubic with these coefficients, found by the trigonometric solution
  // below. They use the absolute y, and the sign returns at the end.
  const double c1 = -Pi * ay * (r + PiSquared);
  const double c3 = r2 + 2 * Pi * (ay * r + Pi * (y2 + Pi * (ay + HalfPi)));
  double c2 = c1 + PiSquared * (r - 3 * y2);
  const double c0 = Pi * ay;
  c2 /= c3;
  const double al = c1 / c3 - c2 * c2 / 3;
  const double m = 2 * std::sqrt(-al / 3);
  const double d = 3 * (TwoTwentySevenths * c2 * c2 * c2 + (c0 * c0 - c2 * c1 / 3) / c3) / (al * m);
  // d is used as a cosine: an excess within the tolerance is cut to an angle of 0 or pi, and a
  // larger one fails the point.
  if (std::fabs(d) - Tolerance > 1) {
    FailPoint();
    return;
  }
  double delta;
  if (std::fabs(d) > 1)
    delta = d > 0 ? 0 : Pi;
  else
    delta = std::acos(d);
  // The shift by 4/3 pi selects which of the cubic's three roots is taken.
  _phi = Pi * (m * std::cos(delta / 3 + FourThirdsPi) - c2 / 3);
  if (_y < 0)
    _phi = -_phi;
  // A t that is not positive counts as a root of 0, and x near 0 is caught first because the
  // longitude divides by it.
  const double t = r2 + TwoPiSquared * (x2 - y2 + HalfPiSquared);
  if (std::fabs(_x) < Tolerance)
    _lam = 0;
  else if (t > 0)
    _lam = 0.5 * (r - PiSquared + std::sqrt(t)) / _x;
  else
    _lam = 0.5 * (r - PiSquared) / _x;
}

// ----- van der Grinten II and III -----

TGIS_CSProjVanDerGrinten_II::TGIS_CSProjVanDerGrinten_II(int32_t _epsg, const QString &_wkt, int32_t _mode)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypeMiscellanous, GIS_CS_PROJ_WORLD_PARAMETERS), Q_mode(_mode)
{
  FIsRevertible = false;
}

TGIS_CSProjVanDerGrinten_II::TGIS_CSProjVanDerGrinten_II(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjVanDerGrinten_II(_epsg, _wkt, 0)
{
  SetupConstants();
}

void TGIS_CSProjVanDerGrinten_II::Forward(double _lam, double _phi, double &_x, double &_y)
{
  const double b = std::fabs(2 * _phi / Pi);
  const double bb = 1 - b * b;
  // Rounding at a pole can take bb just below 0.
  const double c = bb < 0 ? 0 : std::sqrt(bb);
  if (std::fabs(_lam) < Tolerance) {
    _x = 0;
    _y = Pi * b / (1 + c);
  } else {
    const double a = 0.5 * std::fabs(Pi / _lam - _lam / Pi);
    if (Q_mode == 1) {
      // In this mode y depends on the latitude alone, so the parallels are straight lines.
      const double x1 = b / (1 + c);
      _x = Pi * (std::sqrt(a * a + 1 - x1 * x1) - a);
      _y = Pi * x1;
    } else {
      const double x1 = (c * std::sqrt(1 + a * a) - a * c * c) / (1 + a * a * b * b);
      _x = Pi * x1;
      // On the equator the rest of the sum is 0; the tolerance keeps rounding from making the
      // root's argument negative.
      _y = Pi * std::sqrt(1 - x1 * (x1 + 2 * a) + Tolerance);
    }
    if (_lam < 0)
      _x = -_x;
  }
  if (_phi < 0)
    _y = -_y;
}

TGIS_CSProjVanDerGrinten_III::TGIS_CSProjVanDerGrinten_III(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, 1)
{
  // The mode constructor of the base leaves the setup to this call.
  SetupConstants();
}

// ----- van der Grinten IV -----

TGIS_CSProjVanDerGrinten_IV::TGIS_CSProjVanDerGrinten_IV(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypeMiscellanous, GIS_CS_PROJ_WORLD_PARAMETERS)
{
  FIsRevertible = false;
  SetupConstants();
}

void TGIS_CSProjVanDerGrinten_IV::Forward(double _lam, double _phi, double &_x, double &_y)
{
  // These special cases come first because c divides by b2 and b - 1, and d by the longitude.
  if (std::fabs(_phi) < Tolerance) {
    _x = _lam;
    _y = 0;
    return;
  }
  if (std::fabs(_lam) < Tolerance || std::fabs(std::fabs(_phi) - HalfPi) < Tolerance) {
    _x = 0;
    _y = _phi;
    return;
  }
  const double b = std::fabs(2 * _phi / Pi);
  const double b2 = b * b;
  const double c = 0.5 * (b * (8 - b * (2 + b2)) - 5) / (b2 * (b - 1));
  const double c2 = c * c;
  const double dt = 2 * _lam / Pi;
  double d = dt + 1 / dt;
  // A number plus its reciprocal is at least 2 in size, so the difference is 0 only at a quarter
  // turn, where d changes sign.
  d = std::sqrt(d * d - 4);
  if (std::fabs(_lam) < HalfPi)
    d = -d;
  const double d2 = d * d;
  double x1 = b + c;
  x1 *= x1;
  const double t = b + 3 * c;
  const double f = x1 * (b2 + c2 * d2 - 1) + (1 - b2) * (b2 * (t * t + 4 * c2) + c2 * (12 * b * c + 4 * c2));
  // x1 is reused: the right side still reads the squared sum, and the assignment replaces it by
  // the abscissa.
  x1 = (d * (x1 + c2 - 1) + 2 * std::sqrt(f)) / (4 * x1 + d2);
  _x = HalfPi * x1;
  _y = HalfPi * std::sqrt(1 + d * std::fabs(x1) - x1 * x1);
  if (_lam < 0)
    _x = -_x;
  if (_phi < 0)
    _y = -_y;
}
