#pragma once

#include "gis/core/GisGridTypes.h"
#include "gis/core/GisTypes.h"

// A layer whose cell values the viewer's grid export reads: raster layers implement it.
class IGIS_GridSource
{
public:
  virtual ~IGIS_GridSource() = default;
  // Writes the layer's values for the map extent into the cells it covers (rows first); true when
  // it wrote any.
  virtual bool ReadGridValues(const TGIS_Extent &_extent, TGIS_GridArray &_grid) = 0;
};
