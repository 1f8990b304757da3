#pragma once

#include "gis/cs/projections/GisCsProjFormulas.h"

// The bipolar oblique conic conformal projection of the Americas on the sphere: two oblique cones
// with fixed poles, joined along their common line.
class TGIS_CSProjBipolarConic : public TGIS_CSProjFormulas<TGIS_CSProjBipolarConic>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjBipolarConic(int32_t _epsg, const QString &_wkt);

protected:
  void SetupConstants() override;

  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);

  // A value for an arc function: within 1e-10 beyond 1 it is taken as 1, further out the point
  // fails (false).
  bool Clamp(double &_value);

  // The axes are turned so that the map's axis is vertical.
  bool Q_noskew = true;
};
