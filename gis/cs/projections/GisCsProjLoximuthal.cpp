/*
 * Spaces latitudes evenly from the standard parallel and scales each longitude by the ratio of
 * that distance to the difference in Mercator ordinates. Forward and Inverse share three constants
 * that SetupConstants takes from the parallel, and treat the parallel itself and the poles apart.
 */
#include "gis/cs/projections/GisCsProjLoximuthal.h"

namespace {

constexpr double Tolerance = 1e-7;
constexpr double QuarterPi = std::numbers::pi / 4;
constexpr TGIS_CSProjParameterSet LoximuthalParameters{gppCentralMeridian, gppFalseEasting, gppFalseNorthing,
                                                       gppStandardParallel_1};

} // namespace

TGIS_CSProjLoximuthal::TGIS_CSProjLoximuthal(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypePseudoCylindrical, LoximuthalParameters)
{
  SetupConstants();
}

void TGIS_CSProjLoximuthal::SetupConstants()
{
  TGIS_CSProjAbstract::SetupConstants();
  Q_phi1 = FParameters.GetStandardParallel_1();
  Q_cosphi1 = std::cos(Q_phi1);
  if (Q_cosphi1 < Tolerance) {
    FailSetup();
    return;
  }
  // Despite the name, this is the tangent of 45 degrees plus half the parallel.
  Q_tanphi1 = std::tan(QuarterPi + 0.5 * Q_phi1);
  SetStandardWorldValidity();
}

void TGIS_CSProjLoximuthal::Forward(double _lam, double _phi, double &_x, double &_y)
{
  _y = _phi - Q_phi1;
  if (std::fabs(_y) < Tolerance) {
    // The limit of the general formula, which would be 0 / 0 here.
    _x = _lam * Q_cosphi1;
    return;
  }
  const double t = QuarterPi + 0.5 * _phi;
  // At a pole the logarithm is infinite, so the whole parallel shrinks to a point.
  if (std::fabs(t) < Tolerance || std::fabs(std::fabs(t) - HalfPi) < Tolerance)
    _x = 0;
  else
    _x = _lam * _y / std::log(std::tan(t) / Q_tanphi1);
}

void TGIS_CSProjLoximuthal::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  _phi = _y + Q_phi1;
  if (std::fabs(_y) < Tolerance) {
    _lam = _x / Q_cosphi1;
    return;
  }
  const double t = QuarterPi + 0.5 * _phi;
  // With the parallel at 0, latitude 60 degrees and longitude 1 give x = 1.0472 / 1.3170 = 0.795;
  // the last line turns it back into 1.
  if (std::fabs(t) < Tolerance || std::fabs(std::fabs(t) - HalfPi) < Tolerance)
    _lam = 0;
  else
    _lam = _x * std::log(std::tan(t) / Q_tanphi1) / _y;
}
