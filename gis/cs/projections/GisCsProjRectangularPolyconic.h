#pragma once

#include "gis/cs/projections/GisCsProjFormulas.h"

// The rectangular polyconic on the sphere: the parallels cross the meridians at right angles.
// Forward only.
class TGIS_CSProjRectangularPolyconic final
    : public TGIS_CSProjFormulas<TGIS_CSProjRectangularPolyconic, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjRectangularPolyconic(int32_t _epsg, const QString &_wkt);

protected:
  void SetupConstants() override;

  void Forward(double _lam, double _phi, double &_x, double &_y);

  double Q_phi1 = 0;
  double Q_fxa = 0;
  double Q_fxb = 0;
};
