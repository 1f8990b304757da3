#pragma once

#include "gis/core/GisPointsAndExtents.h"
#include "gis/viewer/GisViewer.h"

// The visible extent after the map's layers changed: what was shown before, cut to the map's new
// extent; the whole map when nothing of it is left (an empty extent cannot be shown).
inline void ShowKeptPartOfMap(TGIS_Viewer &AViewer, const TGIS_Extent &AKept)
{
  const TGIS_Extent kept = GisExtentIntersection(AKept, AViewer.Extent());
  if (GisIsEmptyExtent(kept))
    AViewer.FullExtent();
  else
    AViewer.SetVisibleExtent(kept);
}
