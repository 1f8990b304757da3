#pragma once

#include "gis/cs/projections/GisCsProjFormulas.h"

// Urmaev's flat-polar sinusoidal on the sphere, its n given as the scale factor (0 to 1); Wagner I
// (also registered as Kavraisky VI) is it with n fixed at the square root of 3 over 2.
class TGIS_CSProjUrmaevFlatPolarSinusoidal
    : public TGIS_CSProjFormulas<TGIS_CSProjUrmaevFlatPolarSinusoidal, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjUrmaevFlatPolarSinusoidal(int32_t _epsg, const QString &_wkt);

protected:
  TGIS_CSProjUrmaevFlatPolarSinusoidal(int32_t _epsg, const QString &_wkt, TDeferSetup);
  // An n outside 0 to 1 is unusable (Error 101 for every point until another is set).
  void SetupConstants() override;

  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);

  double Q_n = 0;
  double Q_C_y = 0;
};

class TGIS_CSProjWagner_I final
    : public TGIS_CSProjFormulas<TGIS_CSProjWagner_I, TGIS_CSProjUrmaevFlatPolarSinusoidal>
{
public:
  TGIS_CSProjWagner_I(int32_t _epsg, const QString &_wkt);
};

// Urmaev V, forward only, with n = 0.8, q = 1 and alpha = 0.5 radians fixed.
class TGIS_CSProjUrmaev_V final : public TGIS_CSProjFormulas<TGIS_CSProjUrmaev_V, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjUrmaev_V(int32_t _epsg, const QString &_wkt);

protected:
  void Forward(double _lam, double _phi, double &_x, double &_y);

  double Q_n = 0.8;
  double Q_q3 = 1.0 / 3;
  double Q_m = 0;
  double Q_rmn = 0;
};
