#include "gis/cs/projections/GisCsProjObliqueCylindricalEqualArea.h"

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double HalfWidth89 = 1.5706217938696971;

constexpr TGIS_CSProjParameterSet AzimuthParameters{gppLatitudeOfOrigin, gppFalseEasting, gppFalseNorthing,
                                                    gppLongitudeOfCenter, gppAzimuth};
constexpr TGIS_CSProjParameterSet TwoPointParameters{gppFalseEasting,       gppFalseNorthing,
                                                     gppLongitudeOfPoint_1, gppLatitudeOfPoint_1,
                                                     gppLongitudeOfPoint_2, gppLatitudeOfPoint_2};

constexpr double Deg60 = 1.0471975511965979;

} // namespace

TGIS_CSProjObliqueCylindricalEqualAreaAzimuth::TGIS_CSProjObliqueCylindricalEqualAreaAzimuth(int32_t _epsg,
                                                                                             const QString &_wkt,
                                                                                             TDeferSetup)
    : TGIS_CSProjFormulas(_epsg, _wkt)
{
  FSubtype = gisProjectionTypeCylindrical;
  FParametersSet = AzimuthParameters;
  FIsEllipsoid = false;
  FParameters.SetAzimuth(HalfPi);
}

TGIS_CSProjObliqueCylindricalEqualAreaAzimuth::TGIS_CSProjObliqueCylindricalEqualAreaAzimuth(int32_t _epsg,
                                                                                             const QString &_wkt)
    : TGIS_CSProjObliqueCylindricalEqualAreaAzimuth(_epsg, _wkt, TDeferSetup())
{
  SetupConstants();
}

void TGIS_CSProjObliqueCylindricalEqualAreaAzimuth::Pole(double &_lamp, double &_phip) const
{
  if (Q_mode == 1) {
    const double lam1 = FParameters.GetLongitudeOfPoint_1();
    const double phi1 = FParameters.GetLatitudeOfPoint_1();
    const double lam2 = FParameters.GetLongitudeOfPoint_2();
    const double phi2 = FParameters.GetLatitudeOfPoint_2();
    _lamp = std::atan2(std::cos(phi1) * std::sin(phi2) * std::cos(lam1) - std::sin(phi1) * std::cos(phi2) * std::cos(lam2),
                       std::sin(phi1) * std::cos(phi2) * std::sin(lam2) - std::cos(phi1) * std::sin(phi2) * std::sin(lam1));
    _phip = std::atan(-std::cos(_lamp - lam1) / std::tan(phi1));
    return;
  }
  // The published centre-and-azimuth form with the centre's latitude; the azimuth is measured
  // with the pole on the far side of the central line (a half turn added), as the PROJ library
  // defines it. The longitude of the pole takes its quadrant from both terms: a plain arctangent
  // of their ratio folds an azimuth beyond the half turn onto its opposite, and the map then runs
  // the other way.
  const double alpha = FParameters.GetAzimuth() + Pi;
  const double phic = FParameters.GetLatitudeOfOrigin();
  _lamp = std::atan2(-std::cos(alpha), -std::sin(phic) * std::sin(alpha)) + FParameters.GetLongitudeOfCenter();
  _phip = std::asin(std::cos(phic) * std::sin(alpha));
}

void TGIS_CSProjObliqueCylindricalEqualAreaAzimuth::SetupConstants()
{
  TGIS_CSProjAbstract::SetupConstants();
  double lamp, phip;
  Pole(lamp, phip);
  P_lam0 = lamp + HalfPi;
  Q_cosphi = std::cos(phip);
  Q_sinphi = std::sin(phip);
  // The whole world about the reference meridian (the cylinder cuts at its antimeridian). A window
  // of 89.99 degrees of longitude about it would clamp points near the centre of the azimuth form,
  // which may lie further round.
  SetValidity(P_lam0, GIS_CS_PROJ_HALF_WORLD_WIDTH, 0, HalfWidth89);
}

void TGIS_CSProjObliqueCylindricalEqualAreaAzimuth::Forward(double _lam, double _phi, double &_x, double &_y)
{
  const double coslam = std::cos(_lam);
  _x = std::atan((std::tan(_phi) * Q_cosphi + Q_sinphi * std::sin(_lam)) / coslam);
  if (coslam < 0)
    _x += Pi;
  _y = Q_sinphi * std::sin(_phi) - Q_cosphi * std::cos(_phi) * std::sin(_lam);
}

void TGIS_CSProjObliqueCylindricalEqualAreaAzimuth::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  const double t = std::sqrt(1 - _y * _y);
  const double s = std::sin(_x);
  _phi = std::asin(_y * Q_sinphi + t * Q_cosphi * s);
  _lam = std::atan2(t * Q_sinphi * s - _y * Q_cosphi, t * std::cos(_x));
}

TGIS_CSProjObliqueCylindricalEqualAreaTwoPoint::TGIS_CSProjObliqueCylindricalEqualAreaTwoPoint(int32_t _epsg,
                                                                                               const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, TDeferSetup())
{
  FParametersSet = TwoPointParameters;
  FParameters.SetLongitudeOfPoint_1(Deg60);
  FParameters.SetLatitudeOfPoint_1(Deg60);
  Q_mode = 1;
  SetupConstants();
}
