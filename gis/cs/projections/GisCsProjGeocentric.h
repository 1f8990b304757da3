#pragma once

#include "gis/cs/GisCsProjections.h"

// Geodetic longitude, latitude and ellipsoidal height to earth-centred X, Y, Z on the ellipsoid of
// the datum, and back (one Bowring step). No window, false origin or scaling: the point goes
// through the ellipsoid's conversion as it is. A coordinate that is not a number gives the marker
// in X, Y and Z and Error 100; any other point Error 0.
class TGIS_CSProjGeocentric final : public TGIS_CSProjAbstract
{
public:
  TGIS_CSProjGeocentric(int32_t _epsg, const QString &_wkt);

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override;
  void Project3D_Ref(TGIS_Point3D &_ptg) override;
  void Unproject3D_Ref(TGIS_Point3D &_ptg) override;

private:
  // False (and the marker) for a NaN coordinate.
  bool Accept(TGIS_Point3D &_ptg);
};
