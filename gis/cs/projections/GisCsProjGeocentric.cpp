/*
 * Passes each 3D point through Accept and then lets the datum's ellipsoid convert it in place, in
 * either direction.
 */
#include "gis/cs/projections/GisCsProjGeocentric.h"

#include "gis/cs/GisCsDatum.h"
#include "gis/cs/GisCsEllipsoid.h"

TGIS_CSProjGeocentric::TGIS_CSProjGeocentric(int32_t _epsg, const QString &_wkt) : TGIS_CSProjAbstract(_epsg, _wkt)
{
  FIsXYZ = true;
  SetupConstants();
}

std::unique_ptr<TGIS_CSProjAbstract> TGIS_CSProjGeocentric::CreateCopy() const
{
  return CopyAs<TGIS_CSProjGeocentric>();
}

bool TGIS_CSProjGeocentric::Accept(TGIS_Point3D &_ptg)
{
  // Only NaN is refused here; an infinite coordinate goes on to the ellipsoid.
  if (std::isnan(_ptg.X) || std::isnan(_ptg.Y) || std::isnan(_ptg.Z)) {
    FError = GIS_CS_PROJ_ERROR_POINT;
    _ptg.X = _ptg.Y = _ptg.Z = GIS_CS_PROJ_MARKER;
    return false;
  }
  // Clears the error of an earlier point before the conversion runs.
  FError = 0;
  return true;
}

void TGIS_CSProjGeocentric::Project3D_Ref(TGIS_Point3D &_ptg)
{
  // The ellipsoid is the datum's at the time of the call.
  if (Accept(_ptg))
    FDatum->Ellipsoid()->ToGeocentric_Ref(_ptg);
}

void TGIS_CSProjGeocentric::Unproject3D_Ref(TGIS_Point3D &_ptg)
{
  if (Accept(_ptg))
    FDatum->Ellipsoid()->ToGeodetic_Ref(_ptg);
}
