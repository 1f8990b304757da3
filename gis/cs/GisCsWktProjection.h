#pragma once

#include "gis/cs/GisCsProjParameters.h"

#include <QString>

#include <cstdint>

class TGIS_CSProjAbstract;

// How a PROJCS text names a projection and which parameters it gives, so that other readers of
// .prj files (ESRI's products, GDAL) take the method the projection is: ESRI's name and parameter
// set where ESRI has the method, the name GDAL reads where only GDAL has it, and the registered
// name with every parameter of the class otherwise. Every name written here is read back as the
// same system (T_Parser).
struct TGIS_CSWktProjection
{
  QString Name;
  // The parameters written, in parameter order; their values (radians, metres) in Values.
  TGIS_CSProjParameterSet Written;
  TGIS_CSProjParameters Values{};
  std::int32_t Zone = 0;
};

TGIS_CSWktProjection GisCSWktProjection(const TGIS_CSProjAbstract &_projection);
