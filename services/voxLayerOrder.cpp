// A layer's place in the drawing order as the services count it.

#include "services/voxCoordinateSystemUtils.h"

#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisViewer.h"

int GetLayerOrderIndex(const TGIS_LayerAbstract *ALayer)
{
  if (!ALayer || !ALayer->Viewer())
    return -1;
  if (ALayer->IsSubLayer()) {
    // Sub-layers count from the start of their parent's list, unlike top-level layers.
    const TGIS_LayerAbstractList *members = ALayer->ParentLayer()->SubLayers();
    for (qsizetype i = 0; i < qsizetype(members->size()); ++i)
      if ((*members)[i].get() == ALayer)
        return int(i);
    return -1;
  }
  return ALayer->ZOrder();
}

void SetLayerOrderIndex(TGIS_LayerAbstract *ALayer, int AIndex)
{
  if (!ALayer || !ALayer->Viewer() || AIndex == GetLayerOrderIndex(ALayer))
    return;
  // The layer's Z order places it at count - 1 - index in its list (appending for a negative
  // index) and marks the viewer modified only when the persistent layers' order changed: the move
  // the services ask for, for sub-layers too.
  ALayer->SetZOrder(AIndex);
}
