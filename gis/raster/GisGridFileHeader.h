#pragma once

#include "gis/core/GisTypes.h"

#include <QString>

#include <cstdint>

// The header lines the grid writers share (".HDR" of a float grid, the top of an ASCII grid):
// NCOLS, NROWS, XLLCORNER, YLLCORNER, CELLSIZE (the cell width's text cut to 15 characters) and
// NODATA_VALUE, names padded to 13 characters, numbers in their shortest form with ".", every line
// but the last ended by CR LF.
QString GisGridFileHeader(int32_t _width, int32_t _height, const TGIS_Extent &_extent, double _noData);
