#pragma once

#include "gis/cs/projections/GisCsProjFormulas.h"

// Laborde's oblique conformal projection of Madagascar: a conformal sphere, a series in the
// longitude and a complex cubic correction along the azimuth of the central line.
class TGIS_CSProjLabordeMadagaskar final : public TGIS_CSProjFormulas<TGIS_CSProjLabordeMadagaskar>
{
  friend class TGIS_CSProjFormulas<TGIS_CSProjLabordeMadagaskar>;

public:
  TGIS_CSProjLabordeMadagaskar(int32_t _epsg, const QString &_wkt);

protected:
  void SetupConstants() override;

  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);

  // The conformal sphere: exponent, constant, latitude of origin and scaled radius.
  double Q_A = 0;
  double Q_C = 0;
  double Q_p0s = 0;
  double Q_kRg = 0;
  // The coefficients of the cubic correction and of its inverse.
  double Q_Ca = 0, Q_Cb = 0, Q_Cc = 0, Q_Cd = 0;
};
