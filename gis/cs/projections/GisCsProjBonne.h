#pragma once

#include "gis/cs/projections/GisCsProjFormulas.h"

// Bonne's pseudoconic equal-area projection on the ellipsoid or the sphere: parallels are
// concentric arcs true to scale, the standard parallel passing through the false origin.
class TGIS_CSProjBonne : public TGIS_CSProjFormulas<TGIS_CSProjBonne>
{
  friend class TGIS_CSProjFormulas<TGIS_CSProjBonne>;

public:
  TGIS_CSProjBonne(int32_t _epsg, const QString &_wkt);

protected:
  TGIS_CSProjBonne(int32_t _epsg, const QString &_wkt, TDeferSetup);
  void SetupConstants() override;

  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);
  // The radius of a point's arc and its angle along the arc, from its offsets to the arcs' centre.
  double ArcRadius(double _x, double _y) const;
  double ArcAngle(double _x, double _y) const;

  double Q_phi1 = 0;
  // The cotangent of the standard parallel (sphere).
  double Q_cphi1 = 0;
  // The radius of the standard parallel's arc and the meridian arc up to it (ellipsoid).
  double Q_am1 = 0;
  double Q_m1 = 0;
  TGIS_CSProjMeridianCoefficients Q_en{};
  // 1, or -1 when both axes point the other way.
  double Q_south = 1;
};

// Bonne with westings and southings: (2 FE - X, 2 FN - Y) of the Bonne result.
class TGIS_CSProjBonneSouthOriented final : public TGIS_CSProjFormulas<TGIS_CSProjBonneSouthOriented, TGIS_CSProjBonne>
{
public:
  TGIS_CSProjBonneSouthOriented(int32_t _epsg, const QString &_wkt);

protected:
  void SetupConstants() override;
};

// Werner's cordiform projection: Bonne with the standard parallel fixed at the north pole.
class TGIS_CSProjWerner final : public TGIS_CSProjFormulas<TGIS_CSProjWerner, TGIS_CSProjBonne>
{
public:
  TGIS_CSProjWerner(int32_t _epsg, const QString &_wkt);
};
