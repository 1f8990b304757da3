#pragma once

#include "gis/cs/GisCsCoordinateSystem.h"

// The absence of a coordinate system. Its code is 0, so no conversion between it and another
// system ever happens: data in it keeps the coordinates it comes with. Its extents read WGS 84
// radians as degrees, so its validity extent is (-180, -90, 180, 90).
class TGIS_CSUnknownCoordinateSystem : public TGIS_CSCoordinateSystem
{
public:
  TGIS_CSUnknownCoordinateSystem(int32_t _epsg, const QString &_wkt);

  void Assign(const TGIS_CSAbstract &_source) override;
  TGIS_Point ToGeocs(const TGIS_Point &_ptg) override;
  TGIS_Point3D ToGeocs3D(const TGIS_Point3D &_ptg) override;
  TGIS_Point FromGeocs(const TGIS_Point &_ptg) override;
  TGIS_Point3D FromGeocs3D(const TGIS_Point3D &_ptg) override;
  void ToWGS3D_Ref(TGIS_Point3D &_ptg) override;
  void FromWGS3D_Ref(TGIS_Point3D &_ptg) override;
  // Each value times 180/pi, and times pi/180.
  TGIS_Extent ExtentFromWGS(const TGIS_Extent &_extent) override;
  TGIS_Extent ExtentToWGS(const TGIS_Extent &_extent) override;
};

// The shared unknown system (code 0, name "UNKNOWN"), made on first use and freed at shut-down.
TGIS_CSUnknownCoordinateSystem *GisCSUnknownCoordinateSystemInstance();
