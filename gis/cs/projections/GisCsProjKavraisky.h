#pragma once

#include "gis/cs/projections/GisCsProjFormulas.h"

// Kavraisky V and the projections sharing its formula on the sphere: the quartic authalic, the
// McBryde-Thomas flat-polar sine 1 and Foucaut's (in the tangent mode).
class TGIS_CSProjKavraisky_V : public TGIS_CSProjFormulas<TGIS_CSProjKavraisky_V, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjKavraisky_V(int32_t _epsg, const QString &_wkt);

protected:
  struct TConstants
  {
    double C_x, C_y, C_p;
    bool TangentMode;
  };
  // Stores the constants; the caller sets the constants up.
  TGIS_CSProjKavraisky_V(int32_t _epsg, const QString &_wkt, const TConstants &_constants);

  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);

  double Q_C_x = 0;
  double Q_C_y = 0;
  double Q_C_p = 0;
  // y from the tangent instead of the sine of the scaled latitude.
  bool Q_tan_mode = false;
};

class TGIS_CSProjQuarticAuthalic final
    : public TGIS_CSProjFormulas<TGIS_CSProjQuarticAuthalic, TGIS_CSProjKavraisky_V>
{
public:
  TGIS_CSProjQuarticAuthalic(int32_t _epsg, const QString &_wkt);
};

class TGIS_CSProjFlatPolarSine1 final : public TGIS_CSProjFormulas<TGIS_CSProjFlatPolarSine1, TGIS_CSProjKavraisky_V>
{
public:
  TGIS_CSProjFlatPolarSine1(int32_t _epsg, const QString &_wkt);
};

class TGIS_CSProjFoucautPseudocylindrical final
    : public TGIS_CSProjFormulas<TGIS_CSProjFoucautPseudocylindrical, TGIS_CSProjKavraisky_V>
{
public:
  TGIS_CSProjFoucautPseudocylindrical(int32_t _epsg, const QString &_wkt);
};
