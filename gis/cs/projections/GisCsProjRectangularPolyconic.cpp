/*
 * Projects longitude and latitude forward to a rectangular polyconic map. The constructor marks it
 * as not revertible and sets a true-scale parallel of 45 degrees before the setup derives the two
 * factors Forward uses.
 */
#include "gis/cs/projections/GisCsProjRectangularPolyconic.h"

namespace {

constexpr TGIS_CSProjParameterSet RectangularPolyconicParameters{gppCentralMeridian, gppLatitudeOfOrigin,
                                                                 gppFalseEasting, gppFalseNorthing,
                                                                 gppStandardParallel_1};

} // namespace

TGIS_CSProjRectangularPolyconic::TGIS_CSProjRectangularPolyconic(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypeConic, RectangularPolyconicParameters)
{
  FIsRevertible = false;
  FParameters.SetStandardParallel_1(0.7853981633974483);  // 45 degrees
  SetupConstants();
}

void TGIS_CSProjRectangularPolyconic::SetupConstants()
{
  TGIS_CSProjWorldAbstract::SetupConstants();
  // The parallel of true scale counts by its distance from the equator, on either side of it.
  Q_phi1 = std::fabs(FParameters.GetStandardParallel_1());
  Q_fxb = 0.5 * std::sin(Q_phi1);
  Q_fxa = 0.5 / Q_fxb;
}

void TGIS_CSProjRectangularPolyconic::Forward(double _lam, double _phi, double &_x, double &_y)
{
  // With the parallel at 0 the factors cannot be used, so their limit stands in: as Q_fxb goes to
  // 0, tan(_lam * Q_fxb) * 0.5 / Q_fxb tends to 0.5 * _lam.
  const double fa = Q_phi1 > 0 ? std::tan(_lam * Q_fxb) * Q_fxa : 0.5 * _lam;
  // The cotangent grows without bound towards the equator, so the limit of the formulas is used
  // there.
  if (std::fabs(_phi) < 1e-10) {
    _x = 2 * fa;
    _y = -P_phi0;
    return;
  }
  const double cot = 1 / std::tan(_phi);
  const double f = 2 * std::atan(fa * std::sin(_phi));
  _x = std::sin(f) * cot;
  _y = _phi - P_phi0 + (1 - std::cos(f)) * cot;
}
