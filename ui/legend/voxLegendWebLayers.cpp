/*
 * Tells web layers apart by runtime type, so classes derived from either type count too.
 */
#include "ui/legend/voxLegendWebLayers.h"

#include "gis/sources/web/GisLayerWMS.h"
#include "gis/sources/web/GisLayerWebTiles.h"

bool LegendIsWebLayer(const TGIS_LayerAbstract &ALayer)
{
  return dynamic_cast<const TGIS_LayerWMS *>(&ALayer) != nullptr ||
         dynamic_cast<const TGIS_LayerWebTiles *>(&ALayer) != nullptr;
}
