/*
 * Applies two cylindrical projections whose cylinder touches along the central meridian rather
 * than the equator. Both take y from the same arctangent of tan(phi) and cos(lam), and differ in
 * how x grows away from the meridian. The equal-area one can be reversed and depends on P_k0 and
 * its reciprocal Q_rk0 from SetupConstants.
 */
#include "gis/cs/projections/GisCsProjTransverseCylindrical.h"

namespace {

constexpr double HalfWidth89 = 1.5706217938696971;
constexpr double HalfWidth179 = 3.1414181206645937;

constexpr TGIS_CSProjParameterSet CentralParameters{gppCentralMeridian, gppLatitudeOfOrigin, gppFalseEasting,
                                                    gppFalseNorthing};
constexpr TGIS_CSProjParameterSet EqualAreaParameters{gppCentralMeridian, gppLatitudeOfOrigin, gppFalseEasting,
                                                      gppFalseNorthing, gppScaleFactor};

} // namespace

// ----- transverse central cylindrical -----

TGIS_CSProjTransverseCentralCylindrical::TGIS_CSProjTransverseCentralCylindrical(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypeCylindrical, CentralParameters)
{
  FIsRevertible = false;
  SetupConstants();
}

void TGIS_CSProjTransverseCentralCylindrical::Forward(double _lam, double _phi, double &_x, double &_y)
{
  // The sine of the angular distance from the central meridian; x below is the tangent of that
  // distance.
  const double b = std::cos(_phi) * std::sin(_lam);
  const double bt = 1 - b * b;
  // At 90 degrees from the meridian the tangent is infinite, so the point fails.
  if (bt < 1e-10) {
    FailPoint();
    return;
  }
  _x = b / std::sqrt(bt);
  // With two arguments y continues over the pole: latitude 60 gives 60 degrees at longitude 0 but
  // 120 at longitude 180.
  _y = std::atan2(std::tan(_phi), std::cos(_lam));
}

// ----- transverse cylindrical equal area -----

TGIS_CSProjTransverseCylindricalEqualArea::TGIS_CSProjTransverseCylindricalEqualArea(int32_t _epsg,
                                                                                     const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt)
{
  FSubtype = gisProjectionTypeCylindrical;
  FParametersSet = EqualAreaParameters;
  FIsEllipsoid = false;
  SetupConstants();
}

void TGIS_CSProjTransverseCylindricalEqualArea::SetupConstants()
{
  TGIS_CSProjAbstract::SetupConstants();
  P_k0 = FParameters.GetScaleFactor();
  Q_rk0 = 1 / P_k0;
  SetValidityLimits(FParameters.GetCentralMeridian(), HalfWidth89, -HalfWidth179, HalfWidth179, 0, HalfWidth89,
                    -HalfWidth89, HalfWidth89);
}

void TGIS_CSProjTransverseCylindricalEqualArea::Forward(double _lam, double _phi, double &_x, double &_y)
{
  // Dividing x and multiplying y by the same factor leaves areas unchanged.
  _x = std::cos(_phi) * std::sin(_lam) * Q_rk0;
  _y = P_k0 * (std::atan2(std::tan(_phi), std::cos(_lam)) - P_phi0);
}

void TGIS_CSProjTransverseCylindricalEqualArea::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  const double y = _y * Q_rk0 + P_phi0;
  const double x = _x * P_k0;
  // The cosine of the distance whose sine is x: x = 0.5 and y = 0 give t = 0.8660, latitude 0 and
  // longitude 30 degrees.
  const double t = std::sqrt(1 - x * x);
  _phi = std::asin(t * std::sin(y));
  _lam = std::atan2(x, t * std::cos(y));
}
