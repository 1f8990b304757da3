/*
 * Forward formulas for world maps that take longitude and latitude in radians and give x and y,
 * with no way back. Each public constructor passes its kind and parameter set to the base, clears
 * or inherits FIsRevertible, and calls SetupConstants last, once the values it reads are in place.
 * Aitoff and Winkel tripel share one Forward, steered by Q_mode; Lagrange works out its own
 * constants, and the others use fixed coefficients.
 */
#include "gis/cs/projections/GisCsProjForwardOnlyWorld.h"

namespace {

// Used by Lagrange alone: for its constant latitude, for points near a pole and for its
// denominator.
constexpr double Tolerance = 1e-10;

// The world parameters with the latitude of origin, which these projections take and do not use.
constexpr TGIS_CSProjParameterSet WithLatitudeOfOrigin{gppCentralMeridian, gppLatitudeOfOrigin, gppFalseEasting,
                                                       gppFalseNorthing};
constexpr TGIS_CSProjParameterSet WinkelTripelParameters{gppCentralMeridian, gppLatitudeOfOrigin, gppFalseEasting,
                                                         gppFalseNorthing, gppStandardParallel_1};

// The latitude whose cosine is 2 / pi.
constexpr double WinkelTripelParallel = 0.880809495839805;

} // namespace

// ----- Aitoff and Winkel tripel -----

TGIS_CSProjAitof::TGIS_CSProjAitof(int32_t _epsg, const QString &_wkt, TDeferSetup)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypeMiscellanous, GIS_CS_PROJ_WORLD_PARAMETERS)
{
  // SetupConstants is left out here so that a derived constructor can store its parameters before
  // running its own.
  FIsRevertible = false;
}

TGIS_CSProjAitof::TGIS_CSProjAitof(int32_t _epsg, const QString &_wkt) : TGIS_CSProjAitof(_epsg, _wkt, TDeferSetup())
{
  SetupConstants();
}

void TGIS_CSProjAitof::SetupConstants()
{
  TGIS_CSProjWorldAbstract::SetupConstants();
  // Every setup starts again as plain Aitoff, so a mode of 1 left by an earlier Winkel tripel
  // setup does not survive.
  Q_mode = 0;
}

void TGIS_CSProjAitof::Forward(double _lam, double _phi, double &_x, double &_y)
{
  // The point with half its longitude is placed by its angular distance d from the centre, then x
  // is doubled. Longitude pi on the equator gives c = pi / 2, d = pi / 2 and x = pi.
  const double c = 0.5 * _lam;
  const double cosphi = std::cos(_phi);
  const double d = std::acos(cosphi * std::cos(c));
  // At the centre sin(d) is 0 and the division would give NaN.
  if (d != 0) {
    const double rsind = 1 / std::sin(d);
    _x = 2 * d * cosphi * std::sin(c) * rsind;
    _y = d * std::sin(_phi) * rsind;
  } else {
    _x = _y = 0;
  }
  // The equirectangular x is the longitude times Q_cosphi1 and its y the latitude. With a cosine
  // of 2 / pi, longitude pi on the equator gives x = 0.5 * (pi + 2), about 2.571.
  if (Q_mode != 0) {
    _x = 0.5 * (_x + _lam * Q_cosphi1);
    _y = 0.5 * (_y + _phi);
  }
}

TGIS_CSProjWinkelTripel::TGIS_CSProjWinkelTripel(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, TDeferSetup())
{
  // SetupConstants takes the cosine of the parallel, so the default has to be stored first.
  FParametersSet = WinkelTripelParameters;
  FParameters.SetStandardParallel_1(WinkelTripelParallel);
  SetupConstants();
}

void TGIS_CSProjWinkelTripel::SetupConstants()
{
  TGIS_CSProjAitof::SetupConstants();
  Q_cosphi1 = std::cos(FParameters.GetStandardParallel_1());
  if (Q_cosphi1 == 0) {
    // Reported, not kept: the points go on as Aitoff's.
    FError = GIS_CS_PROJ_ERROR_PARAMETERS;
    return;
  }
  Q_mode = 1;
}

// ----- August epicycloidal -----

TGIS_CSProjAugust::TGIS_CSProjAugust(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypeMiscellanous, WithLatitudeOfOrigin)
{
  FIsRevertible = false;
  SetupConstants();
}

void TGIS_CSProjAugust::Forward(double _lam, double _phi, double &_x, double &_y)
{
  constexpr double m = 1.3333333333333333334;
  // Between the poles t stays within -1 and 1, which keeps the root real. The point first goes
  // into a unit disc as x1, y1 and then through the cubic: longitude pi on the equator gives x1 =
  // 1 and x = 16 / 3.
  const double t = std::tan(0.5 * _phi);
  const double c1 = std::sqrt(1 - t * t);
  const double l = 0.5 * _lam;
  const double c = 1 + c1 * std::cos(l);
  const double x1 = std::sin(l) * c1 / c;
  const double y1 = t / c;
  const double x12 = x1 * x1;
  const double y12 = y1 * y1;
  _x = m * x1 * (3 + x12 - 3 * y12);
  _y = m * y1 * (3 + 3 * x12 - y12);
}

// ----- Larrivee -----

TGIS_CSProjLarrivee::TGIS_CSProjLarrivee(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypeMiscellanous, WithLatitudeOfOrigin)
{
  FIsRevertible = false;
  SetupConstants();
}

void TGIS_CSProjLarrivee::Forward(double _lam, double _phi, double &_x, double &_y)
{
  // The root needs a latitude within the poles. There the cosine is about 0, so a pole becomes a
  // line half as long as the equator.
  _x = 0.5 * _lam * (1 + std::sqrt(std::cos(_phi)));
  _y = _phi / (std::cos(0.5 * _phi) * std::cos(_lam * 0.16666666666666666667));
}

// ----- Lagrange -----

namespace {
constexpr double LagrangeW = 1;
constexpr double LagrangeLatitude = 0.5;  // radians
} // namespace

TGIS_CSProjLagrange::TGIS_CSProjLagrange(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypeMiscellanous, WithLatitudeOfOrigin)
{
  FIsRevertible = false;
  SetupConstants();
}

void TGIS_CSProjLagrange::SetupConstants()
{
  TGIS_CSProjWorldAbstract::SetupConstants();
  Q_rw = 1 / LagrangeW;
  Q_hrw = 0.5 * Q_rw;
  // With 0.5 radians s is about 0.479 and Q_a1 about 0.593. A sine of 1 or -1 would make the ratio
  // 0 or divide by zero.
  const double s = std::sin(LagrangeLatitude);
  if (std::fabs(std::fabs(s) - 1) < Tolerance) {
    FailSetup();
    return;
  }
  Q_a1 = std::pow((1 - s) / (1 + s), Q_hrw);
}

void TGIS_CSProjLagrange::Forward(double _lam, double _phi, double &_x, double &_y)
{
  // At a pole the ratio below divides by zero or v becomes 0; y = 2 or -2 is the limit of the
  // formula.
  if (std::fabs(std::fabs(_phi) - HalfPi) < Tolerance) {
    _x = 0;
    _y = _phi < 0 ? -2 : 2;
    return;
  }
  const double s = std::sin(_phi);
  // Q_a1 makes v equal 1 at the constant latitude, so y is 0 there and not on the equator, which
  // crosses the central meridian at about -0.511.
  const double v = Q_a1 * std::pow((1 + s) / (1 - s), Q_hrw);
  const double lam = Q_rw * _lam;
  const double c = 0.5 * (v + 1 / v) + std::cos(lam);
  // v + 1 / v is at least 2, so c nears 0 only around the constant latitude at longitude pi or
  // -pi.
  if (c < Tolerance) {
    FailPoint();
    return;
  }
  _x = 2 * std::sin(lam) / c;
  _y = (v - 1 / v) / c;
}

// ----- Hammer -----

TGIS_CSProjHammer::TGIS_CSProjHammer(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypeMiscellanous, WithLatitudeOfOrigin)
{
  FIsRevertible = false;
  FDescription = QStringLiteral("(Eckert-Greifendorff)");
  SetupConstants();
}

void TGIS_CSProjHammer::Forward(double _lam, double _phi, double &_x, double &_y)
{
  const double cosphi = std::cos(_phi);
  const double lam = Q_w * _lam;
  // The area is kept because Q_w * Q_m * Q_rm is 1; change one and another must follow. Longitude
  // pi on the equator gives d = 1.414 and x = 2.828.
  const double d = std::sqrt(2 / (1 + cosphi * std::cos(lam)));
  _x = Q_m * d * cosphi * std::sin(lam);
  _y = Q_rm * d * std::sin(_phi);
}

// ----- Ginsburg VIII -----

TGIS_CSProjGinsburg_VIII::TGIS_CSProjGinsburg_VIII(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypePseudoCylindrical, WithLatitudeOfOrigin)
{
  FIsRevertible = false;
  FDescription = QStringLiteral("(TsNIIGAiK)");
  SetupConstants();
}

void TGIS_CSProjGinsburg_VIII::Forward(double _lam, double _phi, double &_x, double &_y)
{
  const double p2 = _phi * _phi;
  const double l2 = _lam * _lam;
  // The latitude factor falls to about 0.599 at a pole, which is therefore drawn as a line.
  _x = _lam * (1 - 0.162388 * p2) * (0.87 - 0.000952426 * l2 * l2);
  _y = _phi * (1 + p2 / 12);
}

// ----- Laskowski -----

TGIS_CSProjLaskowski::TGIS_CSProjLaskowski(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypeMiscellanous, WithLatitudeOfOrigin)
{
  FIsRevertible = false;
  SetupConstants();
}

void TGIS_CSProjLaskowski::Forward(double _lam, double _phi, double &_x, double &_y)
{
  const double l2 = _lam * _lam;
  const double p2 = _phi * _phi;
  // Only even powers stand in the brackets, so x follows the sign of the longitude and y that of
  // the latitude.
  _x = _lam * (0.975534 + p2 * (-0.119161 - 0.0143059 * l2 - 0.0547009 * p2));
  _y = _phi * (1.00384 + l2 * (0.0802894 - 0.02855 * p2 + 0.000199025 * l2) + p2 * (0.0998909 - 0.0491032 * p2));
}

// ----- Wagner VII -----

TGIS_CSProjWagner_VII::TGIS_CSProjWagner_VII(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypeMiscellanous, GIS_CS_PROJ_WORLD_PARAMETERS)
{
  FIsRevertible = false;
  SetupConstants();
}

void TGIS_CSProjWagner_VII::Forward(double _lam, double _phi, double &_x, double &_y)
{
  // The factor keeps theta within about 65 degrees, so ct does not reach 0 and a pole is a curve,
  // not a point.
  const double s = 0.9063077870366500 * std::sin(_phi);
  const double theta = std::asin(s);
  const double ct = std::cos(theta);
  const double lam = _lam / 3;
  const double d = 1 / std::sqrt(0.5 * (1 + ct * std::cos(lam)));
  _x = 2.66723 * d * ct * std::sin(lam);
  _y = 1.24104 * d * s;
}
