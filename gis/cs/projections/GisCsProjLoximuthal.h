#pragma once

#include "gis/cs/projections/GisCsProjFormulas.h"

// The loximuthal projection: loxodromes from the centre on the standard parallel are straight and
// true to length.
class TGIS_CSProjLoximuthal final : public TGIS_CSProjFormulas<TGIS_CSProjLoximuthal, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjLoximuthal(int32_t _epsg, const QString &_wkt);

protected:
  // A standard parallel at a pole is unusable (Error 101 for every point until another is set).
  void SetupConstants() override;

  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);

  double Q_phi1 = 0;
  double Q_cosphi1 = 1;
  double Q_tanphi1 = 1;
};
