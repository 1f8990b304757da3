#pragma once

#include "gis/cs/projections/GisCsProjFormulas.h"

// The oblated equal-area projection on the sphere: the lines of constant distance from the centre
// are ovals of the shape parameters m (XScale) and n (YScale), turned by theta (XYPlaneRotation).
class TGIS_CSProjOblatedEqualArea final : public TGIS_CSProjFormulas<TGIS_CSProjOblatedEqualArea>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjOblatedEqualArea(int32_t _epsg, const QString &_wkt);

protected:
  // Shape parameters that are not positive are unusable (Error 101 for every point until others
  // are set).
  void SetupConstants() override;

  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);

  double Q_theta = 0;
  double Q_m = 1, Q_n = 1;
  double Q_two_r_m = 2, Q_two_r_n = 2;
  double Q_rm = 1, Q_rn = 1;
  double Q_hm = 0.5, Q_hn = 0.5;
  double Q_cp0 = 1, Q_sp0 = 0;
};
