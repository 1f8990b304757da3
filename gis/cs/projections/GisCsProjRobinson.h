#pragma once

#include "gis/cs/projections/GisCsProjFormulas.h"

// Robinson's projection by interpolation in its table of 5-degree rows.
class TGIS_CSProjRobinson final : public TGIS_CSProjFormulas<TGIS_CSProjRobinson, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjRobinson(int32_t _epsg, const QString &_wkt);

protected:
  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);
};
