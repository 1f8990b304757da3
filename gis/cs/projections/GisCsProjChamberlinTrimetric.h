#pragma once

#include "gis/cs/projections/GisCsProjFormulas.h"

#include <array>

// Chamberlin's trimetric projection on the sphere: a point is placed from its true distances to
// three fixed control points (55N 150E, 55N 35E, 10N 92.5E), as the mean of the three
// intersections. Forward only.
class TGIS_CSProjChamberlinTrimetric final : public TGIS_CSProjFormulas<TGIS_CSProjChamberlinTrimetric>
{
  friend class TGIS_CSProjFormulas<TGIS_CSProjChamberlinTrimetric>;

public:
  TGIS_CSProjChamberlinTrimetric(int32_t _epsg, const QString &_wkt);

protected:
  // A great-circle distance and the azimuth at its start.
  struct TVector
  {
    double r = 0;
    double Az = 0;
  };

  struct TControlPoint
  {
    double phi = 0;
    // Relative to the central meridian.
    double lam = 0;
    double cosphi = 1;
    double sinphi = 0;
    // To the next control point.
    TVector v;
    // Its plane position.
    double x = 0;
    double y = 0;
  };

  void SetupConstants() override;

  void Forward(double _lam, double _phi, double &_x, double &_y);

  // The distance and azimuth from a to b; Error 100 for an argument beyond the arc functions' domain.
  TVector DistanceAndAzimuth(double _dphi, double _cosphi_a, double _sinphi_a, double _cosphi_b, double _sinphi_b,
                             double _dlam);
  // The angle at the vertex between sides b and c of a spherical-plane triangle with opposite side a.
  double LawOfCosines(double _b, double _c, double _a);

  std::array<TControlPoint, 3> Q_c{};
  // The plane point from which the intersections are measured.
  double Q_p_x = 0;
  double Q_p_y = 0;
  double Q_beta_0 = 0, Q_beta_1 = 0, Q_beta_2 = 0;
};
