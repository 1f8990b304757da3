/*
 * A coordinate system that converts no points: its point methods return their input or leave it as
 * it is. Only extents change, scaled between radians and degrees, so points and extents follow
 * different rules here. One shared instance comes from the catalogue store.
 */
#include "gis/cs/GisCsUnknown.h"

#include "gis/core/GisAngles.h"
#include "gis/cs/GisCsCatalogues.h"

namespace {

// The factor must be positive, as a negative one would leave each minimum above its maximum.
TGIS_Extent Scaled(const TGIS_Extent &_extent, double _factor)
{
  return {_extent.XMin * _factor, _extent.YMin * _factor, _extent.XMax * _factor, _extent.YMax * _factor};
}

} // namespace

TGIS_CSUnknownCoordinateSystem::TGIS_CSUnknownCoordinateSystem(int32_t _epsg, const QString &_wkt)
    : TGIS_CSCoordinateSystem(_epsg, _wkt)
{
}

void TGIS_CSUnknownCoordinateSystem::Assign(const TGIS_CSAbstract &_source)
{
  TGIS_CSCoordinateSystem::Assign(_source);
}

TGIS_Point TGIS_CSUnknownCoordinateSystem::ToGeocs(const TGIS_Point &_ptg)
{
  return _ptg;
}

TGIS_Point3D TGIS_CSUnknownCoordinateSystem::ToGeocs3D(const TGIS_Point3D &_ptg)
{
  return _ptg;
}

TGIS_Point TGIS_CSUnknownCoordinateSystem::FromGeocs(const TGIS_Point &_ptg)
{
  return _ptg;
}

TGIS_Point3D TGIS_CSUnknownCoordinateSystem::FromGeocs3D(const TGIS_Point3D &_ptg)
{
  return _ptg;
}

void TGIS_CSUnknownCoordinateSystem::ToWGS3D_Ref(TGIS_Point3D &)
{
}

void TGIS_CSUnknownCoordinateSystem::FromWGS3D_Ref(TGIS_Point3D &)
{
}

TGIS_Extent TGIS_CSUnknownCoordinateSystem::ExtentFromWGS(const TGIS_Extent &_extent)
{
  return Scaled(_extent, RadToDeg);
}

TGIS_Extent TGIS_CSUnknownCoordinateSystem::ExtentToWGS(const TGIS_Extent &_extent)
{
  // An XMax of 180 becomes about 3.14159.
  return Scaled(_extent, DegToRad);
}

TGIS_CSUnknownCoordinateSystem *GisCSUnknownCoordinateSystemInstance()
{
  // The cast is unchecked and relies on the factory below making exactly this class.
  return static_cast<TGIS_CSUnknownCoordinateSystem *>(
      GisCSCatalogueInstance(gisCSCatalogueUnknownSystem, []() -> std::unique_ptr<TGIS_Object> {
        return std::make_unique<TGIS_CSUnknownCoordinateSystem>(0, QStringLiteral("UNKNOWN"));
      }));
}
