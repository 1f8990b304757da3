/*
 * Widens an export's search to the whole world also when the layer itself reports no extent.
 */
#include "gis/vector/GisExportSearchExtent.h"

#include "gis/vector/GisLayerVector.h"

TGIS_Extent GisExportSearchExtent(const TGIS_LayerVector &ALayer, const TGIS_Extent &AExtent)
{
  const TGIS_Extent layer = ALayer.Extent();
  if (GisIsWholeWorldExtent(AExtent) || GisIsNoExtent(layer) || GisExtentContainsExtent(AExtent, layer))
    return GisWholeWorldExtent();
  return AExtent;
}
