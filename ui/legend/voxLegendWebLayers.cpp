#include "ui/legend/voxLegendWebLayers.h"

bool LegendIsWebLayer(const TGIS_LayerAbstract &)
{
  return false;
}
