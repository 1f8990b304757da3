/*
 * Computes five spherical pseudocylindrical projections and three relatives that reuse the Eckert
 * III formula with other constants. The shared point operations call Forward with longitude
 * relative to the central meridian and Inverse with the plane coordinates, both in radians and
 * units of the semi-major axis. In the inverses the latitude, or the auxiliary value it rests on,
 * comes from y alone, and x is then divided by the width factor at that height. Each public
 * constructor runs SetupConstants itself, since the constructors beneath it leave that to the
 * concrete class.
 */
#include "gis/cs/projections/GisCsProjEckert.h"

namespace {

constexpr double Tolerance = 1e-7;

} // namespace

// ----- Eckert I -----

namespace {
constexpr double EckertI_FC = 0.921317731923561278;
// 1 / pi, so the width factor in Forward falls from 1 at the equator to 1 - 0.5 = 0.5 at a pole:
// the pole is a line half as long as the equator.
constexpr double EckertI_RP = 0.31830988618379067154;
} // namespace

TGIS_CSProjEckert_I::TGIS_CSProjEckert_I(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypePseudoCylindrical, GIS_CS_PROJ_WORLD_PARAMETERS)
{
  SetupConstants();
}

void TGIS_CSProjEckert_I::Forward(double _lam, double _phi, double &_x, double &_y)
{
  _x = EckertI_FC * _lam * (1 - EckertI_RP * std::fabs(_phi));
  _y = EckertI_FC * _phi;
}

void TGIS_CSProjEckert_I::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  // The latitude has to come first, because the width that divides x depends on it.
  _phi = _y / EckertI_FC;
  _lam = _x / (EckertI_FC * (1 - EckertI_RP * std::fabs(_phi)));
}

// ----- Eckert II -----

namespace {
constexpr double EckertII_FXC = 0.46065886596178063904;
constexpr double EckertII_FYC = 1.4472025091165353187;
constexpr double EckertII_C13 = 0.33333333333333333332;
} // namespace

TGIS_CSProjEckert_II::TGIS_CSProjEckert_II(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypePseudoCylindrical, GIS_CS_PROJ_WORLD_PARAMETERS)
{
  SetupConstants();
}

void TGIS_CSProjEckert_II::Forward(double _lam, double _phi, double &_x, double &_y)
{
  // r runs from 2 at the equator to 1 at either pole, so y runs from 0 to EckertII_FYC; the
  // absolute value keeps both hemispheres on one formula and the sign is put back below.
  const double r = std::sqrt(4 - 3 * std::sin(std::fabs(_phi)));
  _x = EckertII_FXC * _lam * r;
  _y = EckertII_FYC * (2 - r);
  if (_phi < 0)
    _y = -_y;
}

void TGIS_CSProjEckert_II::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  // t is the r of Forward, recovered from the height without its sign.
  const double t = 2 - std::fabs(_y) / EckertII_FYC;
  _lam = _x / (EckertII_FXC * t);
  // Solves r * r = 4 - 3 sin(phi) for the sine; at the pole line t = 1 and s = (4 - 1) / 3 = 1.
  const double s = (4 - t * t) * EckertII_C13;
  if (std::fabs(s) >= 1) {
    // A sine past 1 by no more than Tolerance counts as rounding and becomes the pole; anything
    // larger lies off the map and fails.
    if (std::fabs(s) - Tolerance > 1) {
      FailPoint();
      return;
    }
    _phi = s < 0 ? -HalfPi : HalfPi;
  } else {
    _phi = std::asin(s);
  }
  if (_y < 0)
    _phi = -_phi;
}

// ----- the Eckert III family -----

TGIS_CSProjEckert_III::TGIS_CSProjEckert_III(int32_t _epsg, const QString &_wkt, const TConstants &_constants)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypePseudoCylindrical, GIS_CS_PROJ_WORLD_PARAMETERS),
      Q_C_x(_constants.C_x), Q_C_y(_constants.C_y), Q_A(_constants.A), Q_B(_constants.B)
{
}

// With B = 4 / pi^2 the root falls from 1 to 0 at the pole, so A + root goes from 2 to 1 and the
// pole line is half the equator.
TGIS_CSProjEckert_III::TGIS_CSProjEckert_III(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjEckert_III(_epsg, _wkt, {0.4222382003157712, 0.8444764006315424, 1, 0.4052847345693511})
{
  SetupConstants();
}

void TGIS_CSProjEckert_III::Forward(double _lam, double _phi, double &_x, double &_y)
{
  // Q_B * phi^2 reaches 1 at the pole for Eckert III, where rounding can push the radicand just
  // below 0.
  _x = Q_C_x * _lam * (Q_A + SafeSqrt(1 - Q_B * _phi * _phi));
  _y = Q_C_y * _phi;
}

void TGIS_CSProjEckert_III::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  _phi = _y / Q_C_y;
  _lam = _x / (Q_C_x * (Q_A + SafeSqrt(1 - Q_B * _phi * _phi)));
}

// At the pole the root is sqrt(1 - 0.75) = 0.5, which A = -0.5 cancels, so the meridians meet in a
// point.
TGIS_CSProjPutnins_P1::TGIS_CSProjPutnins_P1(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, TConstants{1.8949, 0.94745, -0.5, 0.3039635509270133})
{
  SetupConstants();
}

TGIS_CSProjWagner_VI::TGIS_CSProjWagner_VI(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, TConstants{0.94745, 0.94745, 0, 0.3039635509270133})
{
  SetupConstants();
}

TGIS_CSProjKavraisky_VII::TGIS_CSProjKavraisky_VII(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, TConstants{0.8660254037844, 1, 0, 0.3039635509270133})
{
  SetupConstants();
}

// ----- Eckert IV -----

namespace {
constexpr double EckertIV_C_x = 0.42223820031577120147;
constexpr double EckertIV_C_y = 1.3265004281770023222;
constexpr double EckertIV_C_p = 3.5707963267948966191;
// Passes of the forward iteration; convergence on the last one still takes the pole formula.
constexpr int EckertIV_Passes = 6;
} // namespace

TGIS_CSProjEckert_IV::TGIS_CSProjEckert_IV(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypePseudoCylindrical, GIS_CS_PROJ_WORLD_PARAMETERS)
{
  SetupConstants();
}

// Solves theta + sin(theta) * (cos(theta) + 2) = C_p * sin(phi) for theta by Newton's method,
// starting from a polynomial in phi that is already close.
void TGIS_CSProjEckert_IV::Forward(double _lam, double _phi, double &_x, double &_y)
{
  const double p = EckertIV_C_p * std::sin(_phi);
  const double v = _phi * _phi;
  double theta = _phi * (0.895168 + v * (0.0218849 + v * 0.00826809));
  int counter = EckertIV_Passes;
  while (counter > 0) {
    --counter;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    // The divisor tends to 0 as theta nears a right angle, so close to the poles each pass only
    // about halves the error and the passes run out.
    const double step = (theta + s * (c + 2) - p) / (1 + c * (c + 2) - s * s);
    theta -= step;
    if (std::fabs(step) < Tolerance)
      break;
  }
  if (counter > 0) {
    _x = EckertIV_C_x * _lam * (1 + std::cos(theta));
    _y = EckertIV_C_y * std::sin(theta);
  } else {
    // The limit for theta at a right angle: its cosine is 0 and its sine 1, with the sign of theta
    // choosing the pole.
    _x = EckertIV_C_x * _lam;
    _y = theta < 0 ? -EckertIV_C_y : EckertIV_C_y;
  }
}

// Needs no iteration, as y gives theta directly. At y = C_y, t = pi / 2 and c = 0, so the last
// sine is (pi / 2 + 2) / C_p = 1, the pole.
void TGIS_CSProjEckert_IV::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  const double t = SafeArcSin(_y / EckertIV_C_y);
  const double c = std::cos(t);
  _lam = _x / (EckertIV_C_x * (1 + c));
  _phi = SafeArcSin((t + std::sin(t) * (c + 2)) / EckertIV_C_p);
}

// ----- Eckert V -----

namespace {
constexpr double EckertV_XF = 0.44101277172455148216;
constexpr double EckertV_YF = 0.8820255434491029644;
// The reciprocals of XF and YF; change them together or Inverse no longer undoes Forward.
constexpr double EckertV_RXF = 2.267508027238226391;
constexpr double EckertV_RYF = 1.1337540136191131957;
} // namespace

TGIS_CSProjEckert_V::TGIS_CSProjEckert_V(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypePseudoCylindrical, GIS_CS_PROJ_WORLD_PARAMETERS)
{
  SetupConstants();
}

void TGIS_CSProjEckert_V::Forward(double _lam, double _phi, double &_x, double &_y)
{
  _x = EckertV_XF * (1 + std::cos(_phi)) * _lam;
  _y = EckertV_YF * _phi;
}

void TGIS_CSProjEckert_V::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  _phi = EckertV_RYF * _y;
  _lam = EckertV_RXF * _x / (1 + std::cos(_phi));
}
