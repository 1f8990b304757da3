/*
 * Marks a world projection as sphere-only with its family and parameters, and sets the standard
 * validity window after the base constants.
 */
#include "gis/cs/projections/GisCsProjFormulas.h"

TGIS_CSProjWorldAbstract::TGIS_CSProjWorldAbstract(int32_t _epsg, const QString &_wkt, TGIS_CSProjType _family,
                                                   TGIS_CSProjParameterSet _parameters)
    : TGIS_CSProjAbstract(_epsg, _wkt)
{
  FSubtype = _family;
  FParametersSet = _parameters;
  FIsEllipsoid = false;
}

void TGIS_CSProjWorldAbstract::SetupConstants()
{
  TGIS_CSProjAbstract::SetupConstants();
  SetStandardWorldValidity();
}
