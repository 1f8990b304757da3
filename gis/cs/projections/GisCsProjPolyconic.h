#pragma once

#include "gis/cs/projections/GisCsProjFormulas.h"

// The American polyconic on the ellipsoid or the sphere: every parallel is the arc of its own
// tangent cone, true to scale, and the central meridian is true to scale.
class TGIS_CSProjPolyconicAmerican final : public TGIS_CSProjFormulas<TGIS_CSProjPolyconicAmerican>
{
  friend class TGIS_CSProjFormulas<TGIS_CSProjPolyconicAmerican>;

public:
  TGIS_CSProjPolyconicAmerican(int32_t _epsg, const QString &_wkt);

protected:
  void SetupConstants() override;

  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);

  // Ellipsoid: the meridian arc of the latitude of origin; sphere: minus the latitude of origin.
  double Q_ml0 = 0;
  TGIS_CSProjMeridianCoefficients Q_en{};
};
