#pragma once

#include "gis/cs/projections/GisCsProjFormulas.h"

class TGIS_CSProjGoodeHomolosine;

// The sinusoidal projection on the ellipsoid or the sphere; Eckert VI and the McBryde-Thomas
// flat-polar sinusoidal share its spherical formula with other constants (m, n) and are spherical
// on any datum.
class TGIS_CSProjSinusoidal : public TGIS_CSProjFormulas<TGIS_CSProjSinusoidal, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;
  // The homolosine uses the spherical form within its seam.
  friend class TGIS_CSProjGoodeHomolosine;

public:
  TGIS_CSProjSinusoidal(int32_t _epsg, const QString &_wkt);

protected:
  // Stores the constants and whether the projection is spherical on any datum; the caller sets
  // the constants up.
  TGIS_CSProjSinusoidal(int32_t _epsg, const QString &_wkt, double _m, double _n, bool _sphere_only);
  void SetupConstants() override;

  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);

  double Q_m = 0;
  double Q_n = 1;
  bool Q_sphr = false;
  double Q_C_x = 1;
  double Q_C_y = 1;
  TGIS_CSProjMeridianCoefficients Q_en{};
};

class TGIS_CSProjEckert_VI final : public TGIS_CSProjFormulas<TGIS_CSProjEckert_VI, TGIS_CSProjSinusoidal>
{
public:
  TGIS_CSProjEckert_VI(int32_t _epsg, const QString &_wkt);
};

class TGIS_CSProjFlatPolarSinusoidal final
    : public TGIS_CSProjFormulas<TGIS_CSProjFlatPolarSinusoidal, TGIS_CSProjSinusoidal>
{
public:
  TGIS_CSProjFlatPolarSinusoidal(int32_t _epsg, const QString &_wkt);
};
