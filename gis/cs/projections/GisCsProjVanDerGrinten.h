#pragma once

#include "gis/cs/projections/GisCsProjFormulas.h"

// Van der Grinten's projections of the world in a circle on the sphere: I with an inverse, II, III
// and IV forward only.

class TGIS_CSProjVanDerGrinten_I final
    : public TGIS_CSProjFormulas<TGIS_CSProjVanDerGrinten_I, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjVanDerGrinten_I(int32_t _epsg, const QString &_wkt);

protected:
  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);
};

// Van der Grinten II; III shares its formula in another mode.
class TGIS_CSProjVanDerGrinten_II
    : public TGIS_CSProjFormulas<TGIS_CSProjVanDerGrinten_II, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjVanDerGrinten_II(int32_t _epsg, const QString &_wkt);

protected:
  // Stores the mode; the caller sets the constants up.
  TGIS_CSProjVanDerGrinten_II(int32_t _epsg, const QString &_wkt, int32_t _mode);

  void Forward(double _lam, double _phi, double &_x, double &_y);

  // 0 for II, 1 for III.
  int32_t Q_mode = 0;
};

class TGIS_CSProjVanDerGrinten_III final
    : public TGIS_CSProjFormulas<TGIS_CSProjVanDerGrinten_III, TGIS_CSProjVanDerGrinten_II>
{
public:
  TGIS_CSProjVanDerGrinten_III(int32_t _epsg, const QString &_wkt);
};

class TGIS_CSProjVanDerGrinten_IV final
    : public TGIS_CSProjFormulas<TGIS_CSProjVanDerGrinten_IV, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjVanDerGrinten_IV(int32_t _epsg, const QString &_wkt);

protected:
  void Forward(double _lam, double _phi, double &_x, double &_y);
};
