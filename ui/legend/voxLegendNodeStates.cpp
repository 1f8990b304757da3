#include "ui/legend/voxLegendNodeStates.h"

#include "ui/legend/voxGISControlLegend.h"
#include "ui/legend/voxLegendItems.h"
#include "ui/legend/voxLegendNode.h"

#include "gis/viewer/GisLayerAbstract.h"

TCollapsedFocusedSelectedNodeState::TCollapsedFocusedSelectedNodeState(TvoxGISControlLegend *AControlLegend)
    : FControlLegend(AControlLegend)
{
}

std::vector<TCollapsedFocusedSelectedNodeState::TSelectedLayer>
TCollapsedFocusedSelectedNodeState::SelectedLayers() const
{
  std::vector<TSelectedLayer> layers;
  for (TvoxLegendNode *node : FControlLegend->SelectedNodes()) {
    auto *item = dynamic_cast<TLayerItem *>(node->Data());
    if (item && item->LayerObject())
      layers.push_back({item->LayerObject(), item->GetOldLayerSerial()});
  }
  return layers;
}

void TCollapsedFocusedSelectedNodeState::SaveNodeStates()
{
  FSelected = SelectedLayers();
}

void TCollapsedFocusedSelectedNodeState::RestoreNodeStates(bool AHadNodes)
{
  if (!AHadNodes || FSelected.empty())
    return;
  FControlLegend->BeginUpdate();
  try {
    for (const TSelectedLayer &saved : FSelected)
      for (TvoxLegendNode *node : FControlLegend->LayerItemNodes()) {
        auto *item = dynamic_cast<TLayerItem *>(node->Data());
        if (item && item->LayerObject() == saved.Layer && item->GetOldLayerSerial() == saved.Serial &&
            FControlLegend->CanSelectNode(node)) {
          node->setSelected(true);
          break;
        }
      }
  } catch (...) {
    FControlLegend->EndUpdate();
    throw;
  }
  FControlLegend->EndUpdate();
}

void TCollapsedFocusedSelectedNodeState::Clear()
{
  FSelected.clear();
}

bool TCollapsedFocusedSelectedNodeState::SelectionChanged() const
{
  return SelectedLayers() != FSelected;
}
