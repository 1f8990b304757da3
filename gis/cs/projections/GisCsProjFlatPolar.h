/*
 * Declares three world projections that supply a formula pair each, with the point operations and
 * copying coming from the shared template.
 */
#pragma once

#include "gis/cs/projections/GisCsProjFormulas.h"

// The McBryde-Thomas flat-polar quartic, parabolic and sine 2 projections on the sphere.

class TGIS_CSProjFlatPolarQuartic final
    : public TGIS_CSProjFormulas<TGIS_CSProjFlatPolarQuartic, TGIS_CSProjWorldAbstract>
{
  // The formulas are protected, and the template calls them on the concrete type.
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjFlatPolarQuartic(int32_t _epsg, const QString &_wkt);

protected:
  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);
};

// The one of the three whose two directions are both in closed form.
class TGIS_CSProjFlatPolarParabolic final
    : public TGIS_CSProjFormulas<TGIS_CSProjFlatPolarParabolic, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjFlatPolarParabolic(int32_t _epsg, const QString &_wkt);

protected:
  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);
};

// Its forward direction iterates, while its inverse needs two arcsines and no loop.
class TGIS_CSProjFlatPolarSine2 final : public TGIS_CSProjFormulas<TGIS_CSProjFlatPolarSine2, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjFlatPolarSine2(int32_t _epsg, const QString &_wkt);

protected:
  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);
};
