/*
 * Maps the sphere to Putnins' world projections and back, with one set of formulas per family and
 * other constants for the primed forms and Werenskiold I. A protected constructor stores a
 * family's constants, and the public constructor of the concrete class then runs SetupConstants
 * with those values in place. P2 and P6 have closed inverses but need Newton steps going forward,
 * since their auxiliary phi is given by an equation that cannot be solved directly.
 */
#include "gis/cs/projections/GisCsProjPutnins.h"

namespace {

constexpr double Tolerance = 1e-10;
// Correction steps of the forward iterations of P2 and P6.
constexpr int ForwardSteps = 11;

} // namespace

// ----- P2 -----

namespace {
constexpr double P2_C_x = 1.8949;
constexpr double P2_C_y = 1.71848;
// The left side of the forward equation at the pole: with phi at 60 degrees, 1.0472 + 0.8660 *
// (0.5 - 1) = 0.6142. It has to agree with P2_Pole.
constexpr double P2_C_p = 0.6141848493043784;
constexpr double P2_Pole = 1.0471975511965979;  // 60 degrees
} // namespace

TGIS_CSProjPutnins_P2::TGIS_CSProjPutnins_P2(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypePseudoCylindrical, GIS_CS_PROJ_WORLD_PARAMETERS)
{
  SetupConstants();
}

void TGIS_CSProjPutnins_P2::Forward(double _lam, double _phi, double &_x, double &_y)
{
  const double p = P2_C_p * std::sin(_phi);
  const double s2 = _phi * _phi;
  double phi = _phi * (0.615709 + s2 * (0.00909953 + s2 * 0.0046292));
  bool settled = false;
  for (int step = 0; step < ForwardSteps && !settled; ++step) {
    const double c = std::cos(phi);
    const double s = std::sin(phi);
    // Newton step on phi + sin phi (cos phi - 1) = p. At the pole the slope is 1 - 0.25 - 0.75 =
    // 0, so close to it the steps shrink slowly and can run out before the tolerance is met.
    const double v = (phi + s * (c - 1) - p) / (1 + c * (c - 1) - s * s);
    phi -= v;
    settled = std::fabs(v) < Tolerance;
  }
  // Running out of steps marks a point at or near a pole, so phi is set to the pole itself, where
  // cos 60 - 0.5 = 0 draws the parallel as a point.
  if (!settled)
    phi = phi < 0 ? -P2_Pole : P2_Pole;
  _x = P2_C_x * _lam * (std::cos(phi) - 0.5);
  _y = P2_C_y * std::sin(phi);
}

void TGIS_CSProjPutnins_P2::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  const double phi = SafeArcSin(_y / P2_C_y);
  const double c = std::cos(phi);
  _lam = _x / (P2_C_x * (c - 0.5));
  _phi = SafeArcSin((phi + std::sin(phi) * (c - 1)) / P2_C_p);
}

// ----- P3 and P3' -----

namespace {
constexpr double P3_C = 0.79788456;
} // namespace

TGIS_CSProjPutnins_P3::TGIS_CSProjPutnins_P3(int32_t _epsg, const QString &_wkt, double _a)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypePseudoCylindrical, GIS_CS_PROJ_WORLD_PARAMETERS), Q_A(_a)
{
}

TGIS_CSProjPutnins_P3::TGIS_CSProjPutnins_P3(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjPutnins_P3(_epsg, _wkt, 0.4052847344)
{
  SetupConstants();
}

void TGIS_CSProjPutnins_P3::Forward(double _lam, double _phi, double &_x, double &_y)
{
  // A is 4 / pi^2 for P3, so the width factor falls from 1 at the equator to 1 - 0.4053 * 2.4674 =
  // 0 at the pole. P3' has half that A and ends at 0.5, a pole line half as long as the equator.
  _x = P3_C * _lam * (1 - Q_A * _phi * _phi);
  _y = P3_C * _phi;
}

void TGIS_CSProjPutnins_P3::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  _phi = _y / P3_C;
  _lam = _x / (P3_C * (1 - Q_A * _phi * _phi));
}

TGIS_CSProjPutnins_P3p::TGIS_CSProjPutnins_P3p(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, 0.2026423672)
{
  SetupConstants();
}

// ----- P4' and Werenskiold I -----

TGIS_CSProjPutnins_P4p::TGIS_CSProjPutnins_P4p(int32_t _epsg, const QString &_wkt, double _c_x, double _c_y)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypePseudoCylindrical, GIS_CS_PROJ_WORLD_PARAMETERS),
      Q_C_x(_c_x), Q_C_y(_c_y)
{
}

TGIS_CSProjPutnins_P4p::TGIS_CSProjPutnins_P4p(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjPutnins_P4p(_epsg, _wkt, 0.874038744, 3.883251825)
{
  SetupConstants();
}

void TGIS_CSProjPutnins_P4p::Forward(double _lam, double _phi, double &_x, double &_y)
{
  double phi = SafeArcSin(0.883883476 * std::sin(_phi));
  // The cosine of the full angle must be taken before phi is cut to a third. At latitude 90, phi
  // is 62.1 degrees and then 20.7, and 0.4677 / 0.9354 gives a pole line half the equator's
  // length.
  double x = Q_C_x * _lam * std::cos(phi);
  phi /= 3;
  _x = x / std::cos(phi);
  _y = Q_C_y * std::sin(phi);
}

void TGIS_CSProjPutnins_P4p::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  double phi = SafeArcSin(_y / Q_C_y);
  double lam = _x * std::cos(phi) / Q_C_x;
  phi *= 3;
  _lam = lam / std::cos(phi);
  // 1.13137085 is the reciprocal of Forward's 0.883883476, so the two must change together.
  _phi = SafeArcSin(1.13137085 * std::sin(phi));
}

// Putnins P4' enlarged by 1 / 0.874038744 on both axes: C_x is 1 (with P4''s 0.874038744 the map
// would be squeezed across).
TGIS_CSProjWerenskiold_I::TGIS_CSProjWerenskiold_I(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, 1, 4.442882938)
{
  SetupConstants();
}

// ----- P5 and P5' -----

namespace {
constexpr double P5_C = 1.01346;
constexpr double P5_D = 1.2158542;
} // namespace

TGIS_CSProjPutnins_P5::TGIS_CSProjPutnins_P5(int32_t _epsg, const QString &_wkt, double _a, double _b)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypePseudoCylindrical, GIS_CS_PROJ_WORLD_PARAMETERS), Q_A(_a),
      Q_B(_b)
{
}

TGIS_CSProjPutnins_P5::TGIS_CSProjPutnins_P5(int32_t _epsg, const QString &_wkt) : TGIS_CSProjPutnins_P5(_epsg, _wkt, 2, 1)
{
  SetupConstants();
}

void TGIS_CSProjPutnins_P5::Forward(double _lam, double _phi, double &_x, double &_y)
{
  // At the pole 1 + D phi^2 is 1 + 3 and the root is 2: P5 gets 2 - 2 = 0, a point, and P5' gets
  // 1.5 - 1 = 0.5, a pole line.
  _x = P5_C * _lam * (Q_A - Q_B * std::sqrt(1 + P5_D * _phi * _phi));
  _y = P5_C * _phi;
}

void TGIS_CSProjPutnins_P5::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  _phi = _y / P5_C;
  _lam = _x / (P5_C * (Q_A - Q_B * std::sqrt(1 + P5_D * _phi * _phi)));
}

TGIS_CSProjPutnins_P5p::TGIS_CSProjPutnins_P5p(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, 1.5, 0.5)
{
  SetupConstants();
}

// ----- P6 and P6' -----

namespace {
constexpr double P6_Pole = 1.732050807568877;  // the square root of 3
} // namespace

TGIS_CSProjPutnins_P6::TGIS_CSProjPutnins_P6(int32_t _epsg, const QString &_wkt, const TConstants &_constants)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypePseudoCylindrical, GIS_CS_PROJ_WORLD_PARAMETERS),
      Q_C_x(_constants.C_x), Q_C_y(_constants.C_y), Q_A(_constants.A), Q_B(_constants.B), Q_Dk(_constants.D)
{
}

TGIS_CSProjPutnins_P6::TGIS_CSProjPutnins_P6(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjPutnins_P6(_epsg, _wkt, {1.01346, 0.9191, 4, 2.147143718212938, 2})
{
  SetupConstants();
}

void TGIS_CSProjPutnins_P6::Forward(double _lam, double _phi, double &_x, double &_y)
{
  const double p = Q_B * std::sin(_phi);
  double phi = 1.10265779 * _phi;
  bool settled = false;
  for (int step = 0; step < ForwardSteps && !settled; ++step) {
    const double r = std::sqrt(1 + phi * phi);
    // The divisor is the slope of the left side. At phi = sqrt(3), r is 2 and (4 - 2) * 1.7321 -
    // ln 3.7321 = 2.1471, which is P6's B, so that phi is the pole. There P6's slope is 4 - 4 = 0,
    // while P6' keeps 6 - 4 = 2.
    const double v = ((Q_A - r) * phi - std::log(phi + r) - p) / (Q_A - 2 * r);
    phi -= v;
    settled = std::fabs(v) < Tolerance;
  }
  if (!settled)
    phi = p < 0 ? -P6_Pole : P6_Pole;
  _x = Q_C_x * _lam * (Q_Dk - std::sqrt(1 + phi * phi));
  _y = Q_C_y * phi;
}

void TGIS_CSProjPutnins_P6::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  const double phi = _y / Q_C_y;
  const double r = std::sqrt(1 + phi * phi);
  _lam = _x / (Q_C_x * (Q_Dk - r));
  _phi = SafeArcSin(((Q_A - r) * phi - std::log(phi + r)) / Q_B);
}

TGIS_CSProjPutnins_P6p::TGIS_CSProjPutnins_P6p(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, TConstants{0.44329, 0.80404, 6, 5.61125, 3})
{
  SetupConstants();
}
