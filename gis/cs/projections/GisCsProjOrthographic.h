#pragma once

#include "gis/cs/projections/GisCsProjFormulas.h"

// The orthographic azimuthal projection on the sphere: the near hemisphere as seen from infinitely
// far away.
class TGIS_CSProjOrthographic final : public TGIS_CSProjFormulas<TGIS_CSProjOrthographic>
{
  friend class TGIS_CSProjFormulas<TGIS_CSProjOrthographic>;

public:
  TGIS_CSProjOrthographic(int32_t _epsg, const QString &_wkt);

protected:
  enum TMode : int32_t { ModeNorthPole = 0, ModeSouthPole = 1, ModeEquatorial = 2, ModeOblique = 3 };

  void SetupConstants() override;

  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);

  double Q_sinph0 = 0;
  double Q_cosph0 = 1;
  int32_t Q_mode = ModeEquatorial;
};
