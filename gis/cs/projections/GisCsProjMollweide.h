#pragma once

#include "gis/cs/projections/GisCsProjFormulas.h"

class TGIS_CSProjGoodeHomolosine;

// Mollweide's homolographic projection on the sphere; Wagner IV and V share its equations with
// other constants.
class TGIS_CSProjMollweide : public TGIS_CSProjFormulas<TGIS_CSProjMollweide, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;
  // The homolosine uses it beyond its seam.
  friend class TGIS_CSProjGoodeHomolosine;

public:
  TGIS_CSProjMollweide(int32_t _epsg, const QString &_wkt);

protected:
  // Stores the constants of the bounding parallel's angle p; the caller sets the constants up.
  TGIS_CSProjMollweide(int32_t _epsg, const QString &_wkt, double _p);
  // Stores the given constants.
  TGIS_CSProjMollweide(int32_t _epsg, const QString &_wkt, double _c_x, double _c_y, double _c_p);

  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);

  double Q_C_x = 0;
  double Q_C_y = 0;
  double Q_C_p = 0;
};

// Wagner IV and V take a standard parallel and use none.
class TGIS_CSProjWagner_IV final : public TGIS_CSProjFormulas<TGIS_CSProjWagner_IV, TGIS_CSProjMollweide>
{
public:
  TGIS_CSProjWagner_IV(int32_t _epsg, const QString &_wkt);
};

class TGIS_CSProjWagner_V final : public TGIS_CSProjFormulas<TGIS_CSProjWagner_V, TGIS_CSProjMollweide>
{
public:
  TGIS_CSProjWagner_V(int32_t _epsg, const QString &_wkt);
};
