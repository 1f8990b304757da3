/*
 * Sorts layers into kinds by their run-time class, so a subclass of a tested class counts too. A
 * null layer is no kind at all, because dynamic_cast of null gives null. LegendIsSubLayer alone
 * looks at the layer's place instead of its class.
 */
#include "ui/legend/voxLegendLayerKinds.h"

#include "gis/vector/GisLayerVector.h"
#include "gis/viewer/GisCompoundLayerAbstract.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisLayerGroup.h"
#include "gis/viewer/GisLayerProject.h"
#include "gis/viewer/GisSubLayer.h"

bool LegendIsProjectLayer(const TGIS_LayerAbstract *ALayer)
{
  return dynamic_cast<const TGIS_LayerProject *>(ALayer) != nullptr;
}

bool LegendIsVectorLayer(const TGIS_LayerAbstract *ALayer)
{
  return dynamic_cast<const TGIS_LayerVector *>(ALayer) != nullptr;
}

// The answer is fixed, so the parameter stays unnamed and no layer is looked at.
bool LegendIsPixelLayer(const TGIS_LayerAbstract *)
{
  return false;
}

bool LegendIsWebLayer(const TGIS_LayerAbstract *)
{
  return false;
}

bool LegendIsSubLayerClass(const TGIS_LayerAbstract *ALayer)
{
  return dynamic_cast<const TGIS_SubLayer *>(ALayer) != nullptr;
}

bool LegendIsGroupLayer(const TGIS_LayerAbstract *ALayer)
{
  return dynamic_cast<const TGIS_LayerGroup *>(ALayer) != nullptr;
}

bool LegendIsCompoundLayer(const TGIS_LayerAbstract *ALayer)
{
  return dynamic_cast<const TGIS_CompoundLayerAbstract *>(ALayer) != nullptr;
}

bool LegendIsSubLayer(const TGIS_LayerAbstract *ALayer)
{
  // Both steps can yield null: a layer without a parent is no sub-layer, nor is one whose parent
  // has no sub-layer list.
  const TGIS_LayerAbstract *parent = ALayer ? ALayer->ParentLayer() : nullptr;
  return parent && parent->SubLayers();
}
