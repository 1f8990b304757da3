#include "gis/cs/projections/GisCsProjMollweide.h"

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double Tolerance = 1e-7;

constexpr TGIS_CSProjParameterSet WagnerParameters{gppCentralMeridian, gppFalseEasting, gppFalseNorthing,
                                                   gppStandardParallel_1};

// Passes of the forward iteration whose convergence is accepted: from 89 degrees of latitude on
// the iteration needs more than ten (17 at the window's 89.99 degrees), and the pole fallback would
// put every longitude there on the central meridian.
constexpr int MollweidePasses = 30;

} // namespace

TGIS_CSProjMollweide::TGIS_CSProjMollweide(int32_t _epsg, const QString &_wkt, double _c_x, double _c_y, double _c_p)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypePseudoCylindrical, GIS_CS_PROJ_WORLD_PARAMETERS),
      Q_C_x(_c_x), Q_C_y(_c_y), Q_C_p(_c_p)
{
}

TGIS_CSProjMollweide::TGIS_CSProjMollweide(int32_t _epsg, const QString &_wkt, double _p)
    : TGIS_CSProjMollweide(_epsg, _wkt, 0, 0, 0)
{
  const double r = std::sqrt(2 * Pi * std::sin(_p) / (2 * _p + std::sin(2 * _p)));
  Q_C_x = 2 * r / Pi;
  Q_C_y = r / std::sin(_p);
  Q_C_p = 2 * _p + std::sin(2 * _p);
}

TGIS_CSProjMollweide::TGIS_CSProjMollweide(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjMollweide(_epsg, _wkt, Pi / 2)
{
  SetupConstants();
}

void TGIS_CSProjMollweide::Forward(double _lam, double _phi, double &_x, double &_y)
{
  const double k = Q_C_p * std::sin(_phi);
  // theta is twice the auxiliary angle until the end.
  double theta = _phi;
  bool settled = false;
  for (int pass = 0; pass < MollweidePasses && !settled; ++pass) {
    const double step = (theta + std::sin(theta) - k) / (1 + std::cos(theta));
    theta -= step;
    settled = std::fabs(step) < Tolerance;
  }
  if (settled)
    theta *= 0.5;
  else
    theta = theta < 0 ? -HalfPi : HalfPi;
  _x = Q_C_x * _lam * std::cos(theta);
  _y = Q_C_y * std::sin(theta);
}

void TGIS_CSProjMollweide::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  const double theta = SafeArcSin(_y / Q_C_y);
  _lam = _x / (Q_C_x * std::cos(theta));
  _phi = SafeArcSin((2 * theta + std::sin(2 * theta)) / Q_C_p);
}

TGIS_CSProjWagner_IV::TGIS_CSProjWagner_IV(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, Pi / 3)
{
  FParametersSet = WagnerParameters;
  SetupConstants();
}

TGIS_CSProjWagner_V::TGIS_CSProjWagner_V(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, 0.90977, 1.65014, 3.00896)
{
  FParametersSet = WagnerParameters;
  SetupConstants();
}
