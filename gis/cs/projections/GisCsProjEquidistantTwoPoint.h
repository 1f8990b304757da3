#pragma once

#include "gis/cs/projections/GisCsProjFormulas.h"

// The two-point equidistant projection on the sphere: distances from either of two control points
// are true. The central meridian lies midway between the points' longitudes; a point in the
// hemisphere away from the points' mean latitude is clamped to the equator.
class TGIS_CSProjEquidistantTwoPoint final : public TGIS_CSProjFormulas<TGIS_CSProjEquidistantTwoPoint>
{
  friend class TGIS_CSProjFormulas<TGIS_CSProjEquidistantTwoPoint>;

public:
  TGIS_CSProjEquidistantTwoPoint(int32_t _epsg, const QString &_wkt);

protected:
  void SetupConstants() override;

  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);

  double Q_cp1 = 0, Q_sp1 = 0, Q_cp2 = 0, Q_sp2 = 0;
  double Q_ccs = 0, Q_cs = 0, Q_sc = 0;
  // 1 / (2 z0) and z0 squared, z0 the central angle between the points.
  double Q_r2z0 = 0, Q_z02 = 0;
  double Q_dlam2 = 0;
  double Q_hz0 = 0, Q_thz0 = 0, Q_rhshz0 = 0;
  double Q_ca = 0, Q_sa = 0, Q_lp = 0, Q_lamc = 0;
};
