/*
 * Computes nine world map projections, eight pseudocylindrical and one cylindrical, with formulas
 * for a unit sphere that use no flattening. Each constructor sets its type and parameters and then
 * calls SetupConstants; Forward and Inverse turn angles into plane coordinates and back. Where an
 * equation has no closed solution, a Newton loop with a fixed number of steps solves it. The
 * forward loops keep their last value if the steps run out, while the inverse loops fall back to a
 * pole. Boggs has a forward only.
 */
#include "gis/cs/projections/GisCsProjPseudocylindrical.h"

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double Tolerance = 1e-7;
// An arc function's argument may pass 1 by this much before the point fails.
constexpr double ArgumentLimit = 1.000001;

constexpr TGIS_CSProjParameterSet WithLatitudeOfOrigin{gppCentralMeridian, gppLatitudeOfOrigin, gppFalseEasting,
                                                       gppFalseNorthing};

} // namespace

// ----- Craster parabolic -----

TGIS_CSProjCrasterParabolic::TGIS_CSProjCrasterParabolic(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypePseudoCylindrical, GIS_CS_PROJ_WORLD_PARAMETERS)
{
  SetupConstants();
}

void TGIS_CSProjCrasterParabolic::Forward(double _lam, double _phi, double &_x, double &_y)
{
  const double phi = _phi / 3;
  _x = 0.9772050238058398 * _lam * (2 * std::cos(2 * phi) - 1);
  _y = 3.0699801238394655 * std::sin(phi);
}

void TGIS_CSProjCrasterParabolic::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  // Undoes y first, because the width of the parallel depends on the latitude just found.
  _phi = 3 * std::asin(0.32573500793527995 * _y);
  _lam = 1.0233267079464885 * _x / (2 * std::cos(2 * _phi / 3) - 1);
}

// ----- Fahey -----

TGIS_CSProjFahey::TGIS_CSProjFahey(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypePseudoCylindrical, GIS_CS_PROJ_WORLD_PARAMETERS)
{
  SetupConstants();
}

void TGIS_CSProjFahey::Forward(double _lam, double _phi, double &_x, double &_y)
{
  const double t = std::tan(0.5 * _phi);
  // The root falls to 0 at the poles, where t is 1 or -1, so the meridians meet there in points.
  _x = 0.819152 * _lam * SafeSqrt(1 - t * t);
  _y = 1.819152 * t;
}

void TGIS_CSProjFahey::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  const double t = _y / 1.819152;
  _phi = 2 * std::atan(t);
  const double c = 1 - t * t;
  // At a pole all longitudes share one point, so 0 is returned instead of dividing by a vanishing
  // root.
  _lam = std::fabs(c) < Tolerance ? 0 : _x / (0.819152 * std::sqrt(c));
}

// ----- Foucaut sinusoidal -----

namespace {
constexpr int FoucautSinusoidalSteps = 11;
} // namespace

TGIS_CSProjFoucautSinusoidal::TGIS_CSProjFoucautSinusoidal(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypePseudoCylindrical, GIS_CS_PROJ_WORLD_PARAMETERS)
{
  SetupConstants();
}

void TGIS_CSProjFoucautSinusoidal::Forward(double _lam, double _phi, double &_x, double &_y)
{
  const double c = std::cos(_phi);
  // The divisor is the derivative of y by latitude, so the stretch along the parallel and along
  // the meridian multiply to cos(_phi) and areas are kept. Changing one of the two lines alone
  // would break this.
  _x = _lam * c / (Q_n + Q_n1 * c);
  _y = Q_n * _phi + Q_n1 * std::sin(_phi);
}

void TGIS_CSProjFoucautSinusoidal::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  double phi = _y;
  bool settled = false;
  for (int step = 0; step < FoucautSinusoidalSteps && !settled; ++step) {
    // Newton step on the y formula of Forward; the divisor is its derivative, the same term that
    // divides x there.
    const double v = (Q_n * phi + Q_n1 * std::sin(phi) - _y) / (Q_n + Q_n1 * std::cos(phi));
    phi -= v;
    settled = std::fabs(v) < Tolerance;
  }
  if (!settled)
    phi = _y < 0 ? -HalfPi : HalfPi;
  const double c = std::cos(phi);
  _phi = phi;
  _lam = _x * (Q_n + Q_n1 * c) / c;
}

// ----- Boggs eumorphic -----

namespace {
constexpr int BoggsSteps = 21;
} // namespace

TGIS_CSProjBoggsEumorphic::TGIS_CSProjBoggsEumorphic(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypePseudoCylindrical, WithLatitudeOfOrigin)
{
  // Only the forward formula is given for this projection, so it is marked as one-way.
  FIsRevertible = false;
  SetupConstants();
}

void TGIS_CSProjBoggsEumorphic::Forward(double _lam, double _phi, double &_x, double &_y)
{
  double theta = _phi;
  // At the poles the loop's divisor 1 + cos(theta) would tend to 0, and 1 / cos(_phi) would blow
  // up. theta stays at plus or minus 90 degrees, the value that the halved solution tends to, so y
  // runs on without a jump.
  if (std::fabs(std::fabs(_phi) - HalfPi) < Tolerance) {
    _x = 0;
  } else {
    const double c = Pi * std::sin(_phi);
    for (int step = 0; step < BoggsSteps; ++step) {
      const double v = (theta + std::sin(theta) - c) / (1 + std::cos(theta));
      theta -= v;
      if (std::fabs(v) < Tolerance)
        break;
    }
    // The loop solves for the doubled angle; x and y need the angle itself.
    theta *= 0.5;
    _x = 2.00276 * _lam / (1 / std::cos(_phi) + 1.11072 / std::cos(theta));
  }
  _y = 0.49931 * (_phi + std::numbers::sqrt2 * std::sin(theta));
}

// ----- Collignon -----

namespace {
constexpr double CollignonFXC = 1.1283791670955126;
constexpr double CollignonFYC = 1.7724538509055160;
constexpr double CollignonTolerance = 1e-10;
} // namespace

TGIS_CSProjCollignon::TGIS_CSProjCollignon(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypePseudoCylindrical, GIS_CS_PROJ_WORLD_PARAMETERS)
{
  SetupConstants();
}

void TGIS_CSProjCollignon::Forward(double _lam, double _phi, double &_x, double &_y)
{
  // x and y are both linear in s, so the meridians are straight lines. They meet at the north
  // pole, where s is 0 and y is 1.7725; the south pole is a line with s = 1.4142 and y = -0.7342.
  const double s = SafeSqrt(1 - std::sin(_phi));
  _x = CollignonFXC * _lam * s;
  _y = CollignonFYC * (1 - s);
}

void TGIS_CSProjCollignon::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  // t is minus the s of Forward, so v is the sine of the latitude: y = 0 gives t = -1, v = 0 and
  // the equator.
  const double t = _y / CollignonFYC - 1;
  const double v = 1 - t * t;
  if (std::fabs(v) < 1) {
    _phi = std::asin(v);
  } else {
    // A sine past 1 by no more than the tolerance is taken as rounding and becomes a pole;
    // anything further is off the map.
    if (std::fabs(v) - 1 > CollignonTolerance) {
      FailPoint();
      return;
    }
    _phi = v < 0 ? -HalfPi : HalfPi;
  }
  // Zero at the north pole, where the parallel has no width and the longitude cannot be recovered.
  const double c = 1 - std::sin(_phi);
  _lam = c > 0 ? _x / (CollignonFXC * std::sqrt(c)) : 0;
}

// ----- Nell -----

namespace {
constexpr int NellSteps = 11;
} // namespace

TGIS_CSProjNell::TGIS_CSProjNell(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypePseudoCylindrical, GIS_CS_PROJ_WORLD_PARAMETERS)
{
  SetupConstants();
}

void TGIS_CSProjNell::Forward(double _lam, double _phi, double &_x, double &_y)
{
  const double k = 2 * std::sin(_phi);
  const double p2 = _phi * _phi;
  // A polynomial first guess close to the root of phi + sin(phi) = 2 * sin(_phi). At the pole it
  // gives about 1.105, against a root of about 1.106, so few steps are needed.
  double phi = _phi * (1.00371 + p2 * (-0.0935382 - 0.011412 * p2));
  for (int step = 0; step < NellSteps; ++step) {
    const double v = (phi + std::sin(phi) - k) / (1 + std::cos(phi));
    phi -= v;
    if (std::fabs(v) < Tolerance)
      break;
  }
  _x = 0.5 * _lam * (1 + std::cos(phi));
  _y = phi;
}

void TGIS_CSProjNell::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  // No loop is needed on the way back, since _y is the auxiliary angle that Forward solved for.
  _lam = 2 * _x / (1 + std::cos(_y));
  _phi = SafeArcSin(0.5 * (_y + std::sin(_y)));
}

// ----- Nell-Hammer -----

namespace {
constexpr double NellHammerHalfHeight = 1.2215559434708312;  // 69.99 degrees
constexpr int NellHammerSteps = 10;
} // namespace

TGIS_CSProjNellHammer::TGIS_CSProjNellHammer(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypePseudoCylindrical, GIS_CS_PROJ_WORLD_PARAMETERS)
{
  SetupConstants();
}

void TGIS_CSProjNellHammer::SetupConstants()
{
  TGIS_CSProjWorldAbstract::SetupConstants();
  // Latitudes stop short of the poles because y flattens out there: its slope, 2 - 1 / cos^2(phi /
  // 2), falls to 0 at 90 degrees, which leaves Inverse nothing to divide by.
  SetValidity(FParameters.GetCentralMeridian(), GIS_CS_PROJ_HALF_WORLD_WIDTH, 0, NellHammerHalfHeight);
}

void TGIS_CSProjNellHammer::Forward(double _lam, double _phi, double &_x, double &_y)
{
  _x = 0.5 * _lam * (1 + std::cos(_phi));
  _y = 2 * (_phi - std::tan(0.5 * _phi));
}

void TGIS_CSProjNellHammer::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  const double p = 0.5 * _y;
  double phi = 0;
  bool settled = false;
  for (int step = 0; step < NellHammerSteps && !settled; ++step) {
    const double c = std::cos(0.5 * phi);
    // Newton step on half of Forward's y. From phi = 0 the divisor is 0.5, so the first step lands
    // on phi = _y.
    const double v = (phi - std::tan(0.5 * phi) - p) / (1 - 0.5 / (c * c));
    phi -= v;
    settled = std::fabs(v) < Tolerance;
  }
  if (settled) {
    _phi = phi;
    _lam = 2 * _x / (1 + std::cos(phi));
  } else {
    _phi = phi < 0 ? -HalfPi : HalfPi;
    _lam = 2 * _x;
  }
}

// ----- Hatano -----

namespace {
constexpr double HatanoCN = 2.67595;
constexpr double HatanoCS = 2.43763;
constexpr double HatanoFYCN = 1.75859;
constexpr double HatanoFYCS = 1.93052;
constexpr double HatanoRYCN = 0.5686373742600606;
constexpr double HatanoRYCS = 0.5179951515653813;
constexpr double HatanoRCN = 0.3736990601468637;
constexpr double HatanoRCS = 0.4102345310814192;
constexpr double HatanoFXC = 0.85;
constexpr double HatanoRXC = 1.1764705882352941;
constexpr int HatanoSteps = 21;
} // namespace

TGIS_CSProjHatano::TGIS_CSProjHatano(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypePseudoCylindrical, GIS_CS_PROJ_WORLD_PARAMETERS)
{
  FDescription = QStringLiteral("Asymmetrical Equal Area");
  SetupConstants();
}

void TGIS_CSProjHatano::Forward(double _lam, double _phi, double &_x, double &_y)
{
  // Each hemisphere has its own constants, so the map is not symmetric: the north pole line lies
  // at y of about 1.311, the south one at about -1.277. All sign tests, here and in Inverse, have
  // to pick the same hemisphere.
  const double c = std::sin(_phi) * (_phi < 0 ? HatanoCS : HatanoCN);
  double phi = _phi;
  for (int step = 0; step < HatanoSteps; ++step) {
    const double v = (phi + std::sin(phi) - c) / (1 + std::cos(phi));
    phi -= v;
    if (std::fabs(v) < Tolerance)
      break;
  }
  // The equation holds for twice the angle that x and y use, so it is halved only after the loop.
  phi *= 0.5;
  _x = HatanoFXC * _lam * std::cos(phi);
  _y = std::sin(phi) * (phi < 0 ? HatanoFYCS : HatanoFYCN);
}

void TGIS_CSProjHatano::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  double theta = _y * (_y < 0 ? HatanoRYCS : HatanoRYCN);
  if (std::fabs(theta) > 1) {
    // Up to ArgumentLimit the excess counts as rounding and is clamped, since the arcsine of a
    // value over 1 is NaN.
    if (std::fabs(theta) > ArgumentLimit) {
      FailPoint();
      return;
    }
    theta = theta > 0 ? HalfPi : -HalfPi;
  } else {
    theta = std::asin(theta);
  }
  // Must come before theta is doubled, because Forward scales x by the cosine of the single angle.
  _lam = HatanoRXC * _x / std::cos(theta);
  theta += theta;
  // v is the sine of the latitude. It passes 1 for points beyond a pole line, which the test below
  // rejects.
  const double v = (theta + std::sin(theta)) * (_y < 0 ? HatanoRCS : HatanoRCN);
  if (std::fabs(v) > 1) {
    if (std::fabs(v) > ArgumentLimit) {
      FailPoint();
      return;
    }
    _phi = v > 0 ? HalfPi : -HalfPi;
  } else {
    _phi = std::asin(v);
  }
}

// ----- Gall stereographic -----

TGIS_CSProjGallStereographic::TGIS_CSProjGallStereographic(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypeCylindrical, GIS_CS_PROJ_WORLD_PARAMETERS)
{
  SetupConstants();
}

void TGIS_CSProjGallStereographic::Forward(double _lam, double _phi, double &_x, double &_y)
{
  _x = 0.7071067811865475 * _lam;
  // The factors are cos(45 degrees) for x and 1 + cos(45 degrees) for y. The half-angle tangent
  // keeps the poles finite, at y = 1.7071.
  _y = 1.7071067811865475 * std::tan(0.5 * _phi);
}

void TGIS_CSProjGallStereographic::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  // Both factors are the reciprocals of Forward's, so a change to one has to be made in its
  // partner.
  _lam = 1.4142135623730950 * _x;
  _phi = 2 * std::atan(0.5857864376269050 * _y);
}
