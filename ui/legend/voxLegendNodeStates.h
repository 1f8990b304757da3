#pragma once

#include <cstdint>
#include <vector>

class TGIS_LayerAbstract;
class TvoxGISControlLegend;

// Keeps which layers were selected in a legend, so that a rebuild can select them again and the
// legend can tell a real change of the selection from a rebuild. Layers are kept by object and
// serial number: a layer replaced at the same address is another layer.
class TCollapsedFocusedSelectedNodeState
{
public:
  explicit TCollapsedFocusedSelectedNodeState(TvoxGISControlLegend *AControlLegend);

  // Notes the layers of the selected layer rows, in selection order.
  void SaveNodeStates();
  // Selects the rows of the noted layers again (nothing when the tree had no nodes before).
  void RestoreNodeStates(bool AHadNodes);
  void Clear();
  // True when the selected layers differ from the noted ones.
  bool SelectionChanged() const;

private:
  struct TSelectedLayer
  {
    const TGIS_LayerAbstract *Layer;
    uint64_t Serial;
    bool operator==(const TSelectedLayer &) const = default;
  };
  std::vector<TSelectedLayer> SelectedLayers() const;

  TvoxGISControlLegend *FControlLegend;
  std::vector<TSelectedLayer> FSelected;
};
