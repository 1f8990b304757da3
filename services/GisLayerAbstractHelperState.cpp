// What a layer's state and its place among its parent's members tell.

#include "services/GisLayerAbstractHelper.h"

#include "gis/viewer/GisIni.h"
#include "gis/viewer/GisLayerAbstract.h"

namespace TGIS_LayerAbstractHelper {

bool voxChanged(const TGIS_LayerAbstract &ALayer)
{
  return ALayer.MustSave();
}

// A layer without a configuration file counts as unchanged.
bool voxConfigChanged(const TGIS_LayerAbstract &ALayer)
{
  const TGIS_Ini *config = ALayer.ConfigFile();
  return config && config->MustSave();
}

bool voxDataChanged(const TGIS_LayerAbstract & /*ALayer*/)
{
  return true;
}

void voxMarkModified(TGIS_LayerAbstract &ALayer)
{
  ALayer.IsModified = true;
}

void RefreshLayer(TGIS_LayerAbstract &ALayer)
{
  ALayer.ReOpen();
}

TGIS_3DLayerType GetDefault3DLayerType(const TGIS_LayerAbstract &ALayer)
{
  return ALayer.Default3DLayerType();
}

// Found by address, not by name. The result is -1 for a layer that is no sublayer, has no parent
// or is not in its parent's list.
int32_t IndexInParent(const TGIS_LayerAbstract &ALayer)
{
  if (!ALayer.IsSubLayer() || !ALayer.ParentLayer())
    return -1;
  const TGIS_LayerAbstractList *members = ALayer.ParentLayer()->SubLayers();
  if (!members)
    return -1;
  for (size_t k = 0; k < members->size(); ++k)
    if ((*members)[k].get() == &ALayer)
      return int32_t(k);
  return -1;
}

// Climbs from the layer to the top and puts each index in front. Index 2 within a parent that is
// itself at index 0 gives first .2, then .0.2; the top layer's -1 ends the walk. A layer without a
// parent gives empty text.
QString SubLayerINISectionNameExt(const TGIS_LayerAbstract &ALayer)
{
  QString result;
  for (const TGIS_LayerAbstract *layer = &ALayer; layer; layer = layer->ParentLayer()) {
    const int32_t index = IndexInParent(*layer);
    if (index < 0)
      break;
    result.prepend(QLatin1Char('.') + QString::number(index));
  }
  return result;
}

} // namespace TGIS_LayerAbstractHelper
