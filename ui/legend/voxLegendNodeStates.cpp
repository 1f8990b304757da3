// Keeping the legend's node states across a rebuild: recording, and finding the nodes again through one
// index a restore, so that restoring costs the number of nodes plus the number of records.

#include "ui/legend/voxLegendNodeStates.h"

#include "platform/rtl/Exception.h"
#include "ui/legend/voxGISControlLegend.h"
#include "ui/legend/voxLegendGroupItem.h"
#include "ui/legend/voxLegendItems.h"
#include "ui/legend/voxLegendNode.h"
#include "ui/legend/voxLegendValueItem.h"

#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisViewer.h"

#include <QHash>
#include <QItemSelectionModel>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace {

// Every node of the legend in absolute (pre-order) order, hidden and collapsed ones included.
std::vector<TvoxLegendNode *> LegendNodesInAbsoluteOrder(TvoxGISControlLegend &ALegend)
{
  std::vector<TvoxLegendNode *> nodes;
  // An iterator without flags walks the tree parent before children and skips nothing. The type
  // test must come before the static_cast, since a tree may also hold plain items.
  for (QTreeWidgetItemIterator it(&ALegend); *it; ++it)
    if ((*it)->type() == TvoxLegendNode::NodeType)
      nodes.push_back(static_cast<TvoxLegendNode *>(*it));
  return nodes;
}

// Whether the reader can see the row: not hidden, every parent expanded.
bool LegendNodeShown(const QTreeWidgetItem *ANode)
{
  if (ANode->isHidden())
    return false;
  // A row that is not hidden itself is still out of sight under a collapsed grandparent, so the
  // whole chain of parents is checked.
  for (const QTreeWidgetItem *parent = ANode->parent(); parent; parent = parent->parent())
    if (!parent->isExpanded() || parent->isHidden())
      return false;
  return true;
}

// The record's identity: kind, serial, value-row numbers and caption.
struct TNodeStateKey
{
  // Fields that do not apply to a kind must keep these defaults, on the record's side as on the
  // node's, or equal rows would get different keys.
  TLegendItemType Kind = litUnknown;
  int64_t Serial = 0;
  int32_t ParamsIdx = 0;
  int32_t Render = 0;
  int32_t Chart = 0;
  TLegendValueType ValueType = lvtUnknown;
  QString Caption;

  bool operator==(const TNodeStateKey &) const = default;
};

// Takes in the same fields as the comparison. Equal keys must hash alike, so a field that the
// comparison ignored would have to be left out here as well.
size_t qHash(const TNodeStateKey &AKey, size_t ASeed = 0)
{
  return qHashMulti(ASeed, int(AKey.Kind), AKey.Serial, AKey.ParamsIdx, AKey.Render, AKey.Chart,
                    int(AKey.ValueType), AKey.Caption);
}

} // namespace

// Orders by absolute index alone and gives -1, 0 or 1. Comparing instead of subtracting cannot
// overflow.
int TNodeStatesComparer(const TNodeState &ALeft, const TNodeState &ARight)
{
  return ALeft.AbsoluteIndex < ARight.AbsoluteIndex ? -1 : ALeft.AbsoluteIndex > ARight.AbsoluteIndex ? 1 : 0;
}

// The first node of each identity in absolute order, and every node's absolute index.
class TCollapsedFocusedSelectedNodeState::TNodeIndex
{
public:
  // Walks the tree once and keeps bare node pointers, so the index serves only as long as the tree
  // holds the same nodes in the same order.
  TNodeIndex(const TCollapsedFocusedSelectedNodeState &AKeeper, TvoxGISControlLegend &ALegend)
  {
    Nodes = LegendNodesInAbsoluteOrder(ALegend);
    for (std::size_t at = 0; at < Nodes.size(); ++at) {
      TvoxLegendNode *node = Nodes[at];
      Absolute.insert(node, int32_t(at));
      const TLegendItemType kind = GetNodeItemType(node);
      // Nodes without an item are also entered under litUnknown with their caption; this extra
      // pointer serves the "other" records, which accept them under any caption.
      if (!node->Data() && !FirstWithoutItem)
        FirstWithoutItem = node;
      // The first node in absolute order of each identity answers for it.
      TNodeStateKey key = KeyOf(AKeeper, node, kind);
      // The test is needed because QHash::insert replaces the value of an existing key, which
      // would leave the last duplicate in charge instead of the first.
      if (!First.contains(key))
        First.insert(std::move(key), node);
    }
  }

  // Builds the key from the record with the same reductions KeyOf applies to nodes; a change to
  // one side must be made to the other. Gives nullptr when no node answers.
  TvoxLegendNode *Find(const TNodeState &AState) const
  {
    const TNodeStateKey key{AState.ItemType,
                            IdentitySerial(AState.ItemType, AState.OldLayerSerial),
                            AState.ParamsIdx,
                            AState.Render,
                            AState.Chart,
                            AState.LegendValueType,
                            IdentityCaption(AState.ItemType, AState.Caption)};
    // For an "other" record the earlier of the two candidates wins: with a caption match at index
    // 7 and the first node without an item at index 3, the node at 3 is returned.
    TvoxLegendNode *found = First.value(key, nullptr);
    // An "other" record also matches any node without an item, whatever its caption.
    if (AState.ItemType == litOther && FirstWithoutItem &&
        (!found || Absolute.value(FirstWithoutItem) < Absolute.value(found)))
      found = FirstWithoutItem;
    return found;
  }

  // Gives -1 for a node that was not in the tree when the index was built.
  int32_t AbsoluteIndexOf(TvoxLegendNode *ANode) const { return Absolute.value(ANode, -1); }

  std::vector<TvoxLegendNode *> Nodes;

private:
  static int64_t IdentitySerial(TLegendItemType AKind, int64_t ASerial)
  {
    // Rows of these two kinds are matched without their serial, so a serial that MakeNodeState
    // kept for them has no say in the lookup.
    return AKind == litUnknown || AKind == litOther ? 0 : ASerial;
  }
  static QString IdentityCaption(TLegendItemType AKind, const QString &ACaption)
  {
    // Dropping the caption lets a layer row be found again after its layer was renamed.
    return AKind == litLayerItem ? QString() : ACaption;
  }
  static TNodeStateKey KeyOf(const TCollapsedFocusedSelectedNodeState &AKeeper, TvoxLegendNode *ANode,
                             TLegendItemType AKind)
  {
    TNodeState state;
    // The kind has to be set before SaveNodeStateExIds runs, because that method reads it to
    // decide whether the value-row numbers apply.
    state.ItemType = AKind;
    AKeeper.SaveNodeStateExIds(ANode, state);
    const int64_t serial = ANode->Data() ? int64_t(ANode->Data()->GetOldLayerSerial()) : 0;
    // A layer row is known by its serial alone: its caption is not read.
    return TNodeStateKey{AKind,
                         IdentitySerial(AKind, serial),
                         state.ParamsIdx,
                         state.Render,
                         state.Chart,
                         state.LegendValueType,
                         AKind == litLayerItem ? QString() : AKeeper.CaptionOf(ANode)};
  }

  QHash<TNodeStateKey, TvoxLegendNode *> First;
  QHash<TvoxLegendNode *, int32_t> Absolute;
  TvoxLegendNode *FirstWithoutItem = nullptr;
};

TCollapsedFocusedSelectedNodeState::TCollapsedFocusedSelectedNodeState(TvoxGISControlLegend *AControlLegend)
    : FControlLegend(AControlLegend)
{
  // The other methods use the legend without testing it, so a keeper must not come into being
  // without one.
  if (!FControlLegend)
    throw Exception(QStringLiteral("Missing control legend!"));
  // A starting value for RestoreScrollPosition's comparison; SaveNodeStates puts the recorded
  // order in its place.
  FReverseOrder = FControlLegend->ReverseOrder();
}

TCollapsedFocusedSelectedNodeState::~TCollapsedFocusedSelectedNodeState() = default;

void TCollapsedFocusedSelectedNodeState::Clear()
{
  FCollapsedNodeStates.clear();
  FFocusedNodeState.reset();
  FSelectedNodeStates.clear();
  FVisibleNodeStates.clear();
}

// The casts also accept derived classes, so every subclass of TLayerItem is litLayerItem. A node
// without an item is litUnknown, while litOther means an item of none of the tested classes.
TLegendItemType TCollapsedFocusedSelectedNodeState::GetNodeItemType(const TvoxLegendNode *ANode)
{
  if (!ANode || !ANode->Data())
    return litUnknown;
  const TLegendItem *item = ANode->Data();
  if (dynamic_cast<const TLayerItem *>(item))
    return litLayerItem;
  if (dynamic_cast<const TLegendGroupItem *>(item))
    return litLegendGroupItem;
  if (dynamic_cast<const TSubLayerGroupItem *>(item))
    return litSubLayerGroupItem;
  if (dynamic_cast<const TValueItem *>(item))
    return litValueItem;
  return litOther;
}

QString TCollapsedFocusedSelectedNodeState::CaptionOf(const TvoxLegendNode *ANode) const
{
  // The caption is read from the column where the legend currently shows it. Without such a column
  // the text is empty, and rows are then told apart by their other identity fields only.
  const int column = FControlLegend->DisplayIndexOfBuiltInColumn(bicCaption);
  return ANode && column >= 0 ? ANode->text(column) : QString();
}

// Copies the numbers only if the record says value row and the node's item really is one.
// Otherwise they are reset, so that keys of other kinds do not differ by leftovers.
void TCollapsedFocusedSelectedNodeState::SaveNodeStateExIds(const TvoxLegendNode *ANode, TNodeState &ANodeState) const
{
  const auto *value = ANode ? dynamic_cast<const TValueItem *>(ANode->Data()) : nullptr;
  if (ANodeState.ItemType == litValueItem && value) {
    ANodeState.ParamsIdx = value->ParamsIdx();
    ANodeState.Render = value->Render();
    ANodeState.Chart = value->Chart();
    ANodeState.LegendValueType = value->LegendValueType();
  } else {
    ANodeState.ParamsIdx = 0;
    ANodeState.Render = 0;
    ANodeState.Chart = 0;
    ANodeState.LegendValueType = lvtUnknown;
  }
}

// ANode must not be null. AKeepOtherSerial matters only for litOther rows: without it their serial
// is stored as 0. AbsoluteIndex is left to the caller, who knows the node's place in the walk.
TNodeState TCollapsedFocusedSelectedNodeState::MakeNodeState(const TvoxLegendNode *ANode, bool AKeepOtherSerial) const
{
  TNodeState state;
  state.ItemType = GetNodeItemType(ANode);
  const bool keepsSerial = AKeepOtherSerial || (state.ItemType != litOther && state.ItemType != litUnknown);
  state.OldLayerSerial = ANode->Data() && keepsSerial ? int64_t(ANode->Data()->GetOldLayerSerial()) : 0;
  state.Caption = CaptionOf(ANode);
  state.Collapsed = !ANode->isExpanded();
  state.Selected = ANode->isSelected();
  state.Focused = FControlLegend->currentItem() == ANode;
  SaveNodeStateExIds(ANode, state);
  return state;
}

// Records collapsed, selected, focused and on-screen rows in separate lists. Run it while the old
// rows still stand in the tree, since everything is read from the live nodes.
void TCollapsedFocusedSelectedNodeState::SaveNodeStates()
{
  Clear();
  TGIS_Viewer *viewer = FControlLegend->GIS_Viewer();
  // Without layers there is nothing worth keeping; the lists were cleared first, so a later
  // restore finds no records from an earlier save.
  if (!viewer || viewer->Items().empty())
    return;
  const std::vector<TvoxLegendNode *> nodes = LegendNodesInAbsoluteOrder(*FControlLegend);
  for (std::size_t at = 0; at < nodes.size(); ++at)
    if (!nodes[at]->isExpanded()) {
      // Childless rows that are not expanded are recorded here too.
      FCollapsedNodeStates.push_back(MakeNodeState(nodes[at], true));
      FCollapsedNodeStates.back().Collapsed = true;
      FCollapsedNodeStates.back().AbsoluteIndex = int32_t(at);
    }

  const QList<TvoxLegendNode *> selected = FControlLegend->SelectedNodes();
  if (FControlLegend->AllowSelectMultipleLayers()) {
    for (TvoxLegendNode *node : selected)
      FSelectedNodeStates.push_back(MakeNodeState(node, false));
  } else if (!selected.isEmpty()) {
    // Where only one layer may be selected, a selection of several rows is cut down to the last
    // one in the list.
    FSelectedNodeStates.push_back(MakeNodeState(selected.last(), false));
  }
  for (TNodeState &state : FSelectedNodeStates)
    state.Selected = true;

  if (auto *focused = dynamic_cast<TvoxLegendNode *>(FControlLegend->currentItem())) {
    // The current row is kept apart from the selection, as Qt lets a row be current without being
    // selected.
    FFocusedNodeState = std::make_unique<TNodeState>(MakeNodeState(focused, false));
    FFocusedNodeState->Focused = true;
  }

  // Keeps OldReverseOrder, not ReverseOrder; RestoreScrollPosition compares it with the order then
  // in force to see whether the rows were turned round.
  FReverseOrder = FControlLegend->OldReverseOrder();

  // The rows on screen, top to bottom, found from the view's top and bottom rows.
  QWidget *viewport = FControlLegend->viewport();
  const QTreeWidgetItem *top = FControlLegend->itemAt(QPoint(0, 0));
  // The view's last pixel row is height - 1. No item stands there when the rows end above the
  // bottom edge.
  const QTreeWidgetItem *last = FControlLegend->itemAt(QPoint(0, viewport->height() - 1));
  if (!top)
    return;
  const auto topAt = std::find(nodes.begin(), nodes.end(), top);
  if (topAt == nodes.end())
    return;
  auto lastAt = last ? std::find(nodes.begin(), nodes.end(), last) : nodes.end();
  // With no row at the bottom edge the walk runs to the last node. The list cannot be empty here,
  // because the top row was found in it.
  if (lastAt == nodes.end())
    lastAt = nodes.end() - 1;
  for (auto at = topAt; at <= lastAt; ++at) {
    // The list also holds rows hidden or inside collapsed parents between the top and bottom rows;
    // these were not on screen.
    if (!LegendNodeShown(*at))
      continue;
    TNodeState state = MakeNodeState(*at, true);
    state.Collapsed = false;
    state.AbsoluteIndex = int32_t(at - nodes.begin());
    FVisibleNodeStates.push_back(std::move(state));
  }
}

// Finds the recorded rows in the rebuilt tree and gives them back their states. One index serves
// both the states and the scroll position, so the nodes must outlive EndUpdate.
void TCollapsedFocusedSelectedNodeState::RestoreNodeStates(bool ANeedRestoreCollapsedState)
{
  TvoxGISControlLegend &legend = *FControlLegend;
  legend.BeginUpdate();
  std::unique_ptr<TNodeIndex> index;
  try {
    // NoUpdate clears only the current row and leaves the selection alone; the next call clears
    // that. Old marks would otherwise mix with the restored ones.
    legend.selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    legend.clearSelection();
    if (!legend.GIS_Viewer()) {
      Clear();
    } else {
      index = std::make_unique<TNodeIndex>(*this, legend);
      RestoreInsideUpdate(ANeedRestoreCollapsedState, *index);
    }
  } catch (...) {
    // Keeps BeginUpdate and EndUpdate paired when restoring raises; the exception still reaches
    // the caller.
    legend.EndUpdate();
    throw;
  }
  // The expansions wait for the end of the update; the scroll position needs them.
  legend.EndUpdate();
  if (index)
    RestoreScrollPosition(*index);
}

// The order counts: all rows are opened first, then recorded rows are closed, then the current row
// is set, and the selection comes last so that nothing after it can clear it.
void TCollapsedFocusedSelectedNodeState::RestoreInsideUpdate(bool ANeedRestoreCollapsedState, const TNodeIndex &AIndex)
{
  TvoxGISControlLegend &legend = *FControlLegend;
  // Layer rows follow their layers' Collapsed; every other row opens.
  const auto layerOf = [](TvoxLegendNode *ANode) -> TGIS_LayerAbstract * {
    auto *item = dynamic_cast<TLayerItem *>(ANode->Data());
    return item ? item->Layer() : nullptr;
  };
  const auto followLayer = [&legend](TvoxLegendNode *ANode, TGIS_LayerAbstract *ALayer) {
    // This also writes to the layer: where the legend does not allow collapsing, a collapsed layer
    // is marked open and stays so.
    ALayer->SetCollapsed(ALayer->Collapsed() && legend.AllowCollapseLayer());
    legend.SetNodeExpanded(ANode, !ALayer->Collapsed());
  };
  for (TvoxLegendNode *node : AIndex.Nodes) {
    if (TGIS_LayerAbstract *layer = layerOf(node))
      followLayer(node, layer);
    else
      legend.SetNodeExpanded(node, true);
  }
  if (ANeedRestoreCollapsedState)
    for (const TNodeState &state : FCollapsedNodeStates)
      if (TvoxLegendNode *node = AIndex.Find(state)) {
        // A record does not force a layer row shut; the layer's own flag decides. A layer row
        // whose layer is gone has no flag, so it is closed like the other rows.
        if (TGIS_LayerAbstract *layer = layerOf(node))
          followLayer(node, layer);
        else
          legend.SetNodeExpanded(node, false);
      }

  TvoxLegendNode *focused = FFocusedNodeState ? AIndex.Find(*FFocusedNodeState) : nullptr;
  // NoUpdate makes the row current without selecting it; selection follows from its own records
  // below.
  if (focused)
    legend.setCurrentItem(focused, 0, QItemSelectionModel::NoUpdate);
  if (legend.currentItem() && !legend.selectedItems().isEmpty())
    legend.clearSelection();
  // The mode may have changed since the save: with three records and single selection now in
  // force, only the first record is used.
  const std::size_t count = legend.AllowSelectMultipleLayers() ? FSelectedNodeStates.size()
                                                               : std::min<std::size_t>(1, FSelectedNodeStates.size());
  // Rows that are gone are passed over, and CanSelectNode has the last word on whether a found row
  // may be selected.
  for (std::size_t at = 0; at < count; ++at)
    if (TvoxLegendNode *node = AIndex.Find(FSelectedNodeStates[at]); node && !node->isSelected() &&
                                                                      legend.CanSelectNode(node))
      node->setSelected(true);
}

void TCollapsedFocusedSelectedNodeState::RestoreScrollPosition(const TNodeIndex &AIndex)
{
  if (FVisibleNodeStates.empty())
    return;
  // Records get the index their row has now, so that the sort follows the new tree. A record whose
  // row is gone keeps its saved index.
  for (TNodeState &state : FVisibleNodeStates)
    if (TvoxLegendNode *node = AIndex.Find(state))
      state.AbsoluteIndex = AIndex.AbsoluteIndexOf(node);
  if (FVisibleNodeStates.size() >= 2)
    std::stable_sort(FVisibleNodeStates.begin(), FVisibleNodeStates.end(),
                     [](const TNodeState &ALeft, const TNodeState &ARight) {
                       return TNodeStatesComparer(ALeft, ARight) < 0;
                     });
  // After the order was reversed the rows that stood lowest come first.
  const bool sameOrder = FReverseOrder == FControlLegend->ReverseOrder();
  const std::size_t count = FVisibleNodeStates.size();
  // Tries the records until one still has a row, scrolls there and stops. With three records the
  // order is 0, 1, 2, or 2, 1, 0 after a reversal, so a vanished top row is replaced by its
  // nearest surviving neighbour in that order.
  for (std::size_t step = 0; step < count; ++step) {
    const TNodeState &state = FVisibleNodeStates[sameOrder ? step : count - 1 - step];
    TvoxLegendNode *node = AIndex.Find(state);
    if (!node)
      continue;
    // Scrolls only if the row is not at the top already.
    if (FControlLegend->itemAt(QPoint(0, 0)) != node)
      FControlLegend->scrollToItem(node, QAbstractItemView::PositionAtTop);
    return;
  }
}

// Each call walks the whole tree to build a fresh index; for many records build one TNodeIndex and
// ask it repeatedly, as RestoreNodeStates does.
TvoxLegendNode *TCollapsedFocusedSelectedNodeState::FindNodeByNodeState(const TNodeState *ANodeState) const
{
  if (!ANodeState)
    return nullptr;
  return TNodeIndex(*this, *FControlLegend).Find(*ANodeState);
}

// Compares one record with one node directly, without an index, so duplicates are not resolved to
// the first node. A node outside this legend's tree is never equal.
bool TCollapsedFocusedSelectedNodeState::IsEqual(const TNodeState *ANodeState, TvoxLegendNode *ANode) const
{
  if (!ANodeState || !ANode || ANode->treeWidget() != FControlLegend)
    return false;
  const TLegendItem *item = ANode->Data();
  const auto serialOf = [](const TGIS_LayerAbstract *ALayer) { return ALayer ? int64_t(ALayer->Serial()) : -1; };
  switch (ANodeState->ItemType) {
  case litUnknown: return !item && CaptionOf(ANode) == ANodeState->Caption;
  case litLayerItem: {
    const auto *layerItem = dynamic_cast<const TLayerItem *>(item);
    return layerItem && layerItem->Layer() && serialOf(layerItem->Layer()) == ANodeState->OldLayerSerial;
  }
  case litValueItem: {
    const auto *value = dynamic_cast<const TValueItem *>(item);
    const TLayerItem *parent = value ? value->GetParentLayerItem() : nullptr;
    return parent && parent->Layer() && serialOf(parent->Layer()) == ANodeState->OldLayerSerial &&
           CaptionOf(ANode) == ANodeState->Caption;
  }
  case litOther:
    // As in Find, a node without an item matches an "other" record whatever its caption.
    return !item || (!dynamic_cast<const TLayerItem *>(item) && !dynamic_cast<const TValueItem *>(item) &&
                     CaptionOf(ANode) == ANodeState->Caption);
  case litLegendGroupItem:
  // Records of the two group kinds match no node, so SelectionChanged answers true as soon as it
  // compares one.
  case litSubLayerGroupItem: return false;
  }
  return false;
}

// Compares the selection with the records of the last save, place by place; the same rows listed
// in another order therefore count as a change.
bool TCollapsedFocusedSelectedNodeState::SelectionChanged() const
{
  const QList<TvoxLegendNode *> selected = FControlLegend->SelectedNodes();
  if (std::size_t(selected.size()) != FSelectedNodeStates.size())
    return true;
  for (qsizetype at = 0; at < selected.size(); ++at)
    if (!IsEqual(&FSelectedNodeStates[std::size_t(at)], selected[at]))
      return true;
  return false;
}
