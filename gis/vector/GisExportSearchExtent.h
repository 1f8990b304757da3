#pragma once

#include "gis/core/GisPointsAndExtents.h"

class TGIS_LayerVector;

// The extent an export searches its source over. An export of the whole layer (an extent that
// covers the layer's) tests no extent at all: the layer's extent may be a file header's box that
// leaves records out (some writers leave it at zeros, or narrower than the records). Otherwise each
// shape is tested by its own box against the extent asked for.
TGIS_Extent GisExportSearchExtent(const TGIS_LayerVector &ALayer, const TGIS_Extent &AExtent);
