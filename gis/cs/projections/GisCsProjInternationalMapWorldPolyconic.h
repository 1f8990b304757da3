#pragma once

#include "gis/cs/projections/GisCsProjFormulas.h"

// The modified polyconic of the International Map of the World on the ellipsoid: two standard
// parallels, and two meridians true to scale chosen by the mean latitude.
class TGIS_CSProjInternationalMapWorldPolyconic final
    : public TGIS_CSProjFormulas<TGIS_CSProjInternationalMapWorldPolyconic>
{
  friend class TGIS_CSProjFormulas<TGIS_CSProjInternationalMapWorldPolyconic>;

public:
  TGIS_CSProjInternationalMapWorldPolyconic(int32_t _epsg, const QString &_wkt);

protected:
  void SetupConstants() override;

  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);

  // The plane point of a latitude and a longitude relative to the central meridian, and the y of
  // the southern standard parallel's arc at that longitude.
  void PlanePoint(double _lam, double _phi, double &_x, double &_y, double &_yc) const;
  // The radius of the parallel's cone, and the plane point where the true-scale meridian cuts it.
  void ParallelArc(double _phi, double &_x, double &_y, double &_sinphi, double &_radius) const;
  // The point of a standard parallel's arc (radius, sine of its latitude) at a longitude; a radius
  // of 0 marks the equator, a straight line.
  static void ArcPoint(double _lam, double _sinphi, double _radius, double &_x, double &_y);
  // r - sqrt(r^2 - A) with the sign of r (the sag of an arc of radius r over a chord whose half
  // length squared is A), from A / r: without the cancellation of the two terms near the equator,
  // where r grows without bound, and 0 on it.
  static double ArcSag(double _r, double _a_over_r);

  // x and y of the parallels' arcs are linear in the meridian arc: y = P + Q m, x = Pp + Qp m.
  double Q_P = 0, Q_Pp = 0, Q_Q = 0, Q_Qp = 0;
  double Q_R_1 = 0, Q_R_2 = 0;
  double Q_sphi_1 = 0, Q_sphi_2 = 0;
  double Q_C2 = 0;
  // The standard parallels, southern first, and the longitude of the true-scale meridians.
  double Q_phi_1 = 0, Q_phi_2 = 0;
  double Q_lam_1 = 0;
  TGIS_CSProjMeridianCoefficients Q_en{};
};
