#include "ui/legend/voxLegendWebLayers.h"

#include "gis/sources/GisLayerWMS.h"

bool LegendIsWebLayer(const TGIS_LayerAbstract &ALayer)
{
  return dynamic_cast<const TGIS_LayerWMS *>(&ALayer) != nullptr;
}
