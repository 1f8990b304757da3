#pragma once

#include "ui/legend/voxLegendTypes.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TvoxGISControlLegend;
class TvoxLegendNode;

// The kind of a legend node's item, as the node-state records name it.
enum TLegendItemType { litUnknown, litLayerItem, litLegendGroupItem, litSubLayerGroupItem, litValueItem, litOther };

// One node's recorded state: what identifies the node again after a rebuild (its layer's serial,
// caption, kind and, for value rows, the section, render and chart numbers and the value kind) and
// whether it was collapsed, selected and focused.
struct TNodeState
{
  int64_t OldLayerSerial = 0;
  QString Caption;
  TLegendItemType ItemType = litUnknown;
  bool Collapsed = false;
  bool Selected = false;
  bool Focused = false;
  // Orders the on-screen records; recomputed when restoring.
  int32_t AbsoluteIndex = 0;
  int32_t ParamsIdx = 0;
  int32_t Render = 0;
  int32_t Chart = 0;
  TLegendValueType LegendValueType = lvtUnknown;
};

// Orders two records by AbsoluteIndex: -1, 0 or 1.
int TNodeStatesComparer(const TNodeState &ALeft, const TNodeState &ARight);

// Keeps a legend's collapsed, focused, selected and on-screen nodes across a rebuild of its tree,
// which throws every node away: save, rebuild, restore, clear. The legend's second keeper only
// remembers the selection, to tell a real change of it from a rebuild.
class TCollapsedFocusedSelectedNodeState
{
public:
  // Raises "Missing control legend!" without a legend.
  explicit TCollapsedFocusedSelectedNodeState(TvoxGISControlLegend *AControlLegend);
  ~TCollapsedFocusedSelectedNodeState();

  void Clear();
  void SaveNodeStates();
  // Applies the records to the rebuilt tree; the collapsed records only when the legend had nodes
  // before the rebuild (the first build takes the layers' own Collapsed).
  void RestoreNodeStates(bool ANeedRestoreCollapsedState);
  // Whether the legend's selection differs from the recorded one.
  bool SelectionChanged() const;

  // The first node in absolute (pre-order) order that the record names; nil when none.
  TvoxLegendNode *FindNodeByNodeState(const TNodeState *ANodeState) const;
  bool IsEqual(const TNodeState *ANodeState, TvoxLegendNode *ANode) const;
  static TLegendItemType GetNodeItemType(const TvoxLegendNode *ANode);
  void SaveNodeStateExIds(const TvoxLegendNode *ANode, TNodeState &ANodeState) const;

  TvoxGISControlLegend *ControlLegend() const { return FControlLegend; }
  const std::vector<TNodeState> &CollapsedNodeStates() const { return FCollapsedNodeStates; }
  const TNodeState *FocusedNodeState() const { return FFocusedNodeState.get(); }
  const std::vector<TNodeState> &SelectedNodeStates() const { return FSelectedNodeStates; }
  const std::vector<TNodeState> &VisibleNodeStates() const { return FVisibleNodeStates; }
  bool ReverseOrder() const { return FReverseOrder; }

private:
  class TNodeIndex;
  // A record of the node; AKeepOtherSerial false gives nodes of other items serial 0 (the selected
  // and focused records).
  TNodeState MakeNodeState(const TvoxLegendNode *ANode, bool AKeepOtherSerial) const;
  QString CaptionOf(const TvoxLegendNode *ANode) const;
  void RestoreInsideUpdate(bool ANeedRestoreCollapsedState, const TNodeIndex &AIndex);
  void RestoreScrollPosition(const TNodeIndex &AIndex);

  TvoxGISControlLegend *FControlLegend;
  std::vector<TNodeState> FCollapsedNodeStates;
  std::unique_ptr<TNodeState> FFocusedNodeState;
  std::vector<TNodeState> FSelectedNodeStates;
  std::vector<TNodeState> FVisibleNodeStates;
  bool FReverseOrder = false;
};
