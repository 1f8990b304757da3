#pragma once

#include "gis/core/GisPointsAndExtents.h"

class TGIS_CSCoordinateSystem;

// AExtent narrowed to what the map can show: with AUseClip to its common part with AClip, and with
// a system ACS other than the shared unknown one to that system's validity extent. An empty
// AExtent comes back as it is; an empty result becomes the no extent.
void RestrictExtent(const TGIS_Extent &AExtent, const TGIS_Extent &AClip, bool AUseClip,
                    TGIS_CSCoordinateSystem *ACS, TGIS_Extent &AResult);
