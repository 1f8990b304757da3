#pragma once

#include "gis/cs/projections/GisCsProjFormulas.h"

// The transverse aspects of the central cylindrical (forward only) and of the cylindrical
// equal-area projection, on the sphere.

class TGIS_CSProjTransverseCentralCylindrical final
    : public TGIS_CSProjFormulas<TGIS_CSProjTransverseCentralCylindrical, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjTransverseCentralCylindrical(int32_t _epsg, const QString &_wkt);

protected:
  void Forward(double _lam, double _phi, double &_x, double &_y);
};

class TGIS_CSProjTransverseCylindricalEqualArea final
    : public TGIS_CSProjFormulas<TGIS_CSProjTransverseCylindricalEqualArea>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjTransverseCylindricalEqualArea(int32_t _epsg, const QString &_wkt);

protected:
  void SetupConstants() override;

  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);

  double Q_rk0 = 1;
};
