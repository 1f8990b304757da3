#pragma once

#include <vector>

// Cell values of grids as rasters hand them out: single-precision, rows first (grid[row][column],
// row 0 the northernmost). A cell without a value holds GIS_GRID_NOVALUE.
using TGIS_SingleArray = std::vector<float>;
using TGIS_DoubleArray = std::vector<double>;
using TGIS_GridArray = std::vector<TGIS_SingleArray>;

inline constexpr float GIS_GRID_NOVALUE = -99999.0f;
