// Reordering layers by dragging their rows: what may be dragged and where it may drop, the drop
// itself, and the row order becoming the viewer's drawing order.

#include "ui/legend/voxGISControlLegend.h"

#include "ui/legend/voxLegendItems.h"
#include "ui/legend/voxLegendNode.h"
#include "ui/legend/voxLegendNodeMove.h"
#include "ui/legend/voxLegendNodeStates.h"

#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisSubLayer.h"
#include "gis/viewer/GisViewer.h"
#include "services/GisViewerLockScope.h"
#include "services/voxCoordinateSystemUtils.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <unordered_map>

namespace {

TLayerItem *LayerItemOfNode(const TvoxLegendNode *ANode)
{
  return ANode ? dynamic_cast<TLayerItem *>(ANode->Data()) : nullptr;
}

TvoxLegendNode *AsNode(QTreeWidgetItem *AItem)
{
  return AItem && AItem->type() == TvoxLegendNode::NodeType ? static_cast<TvoxLegendNode *>(AItem) : nullptr;
}

// The hidden and expanded states of a row and its descendants, which the view forgets while the
// row is taken out to move it.
class TSubtreeViewState
{
public:
  explicit TSubtreeViewState(QTreeWidgetItem *ARoot) { Note(ARoot); }
  void Apply(TvoxGISControlLegend &ALegend) const
  {
    for (const auto &[node, state] : FStates) {
      ALegend.SetNodeHidden(node, state.Hidden);
      ALegend.SetNodeExpanded(node, state.Expanded);
    }
  }

private:
  struct TState
  {
    bool Hidden;
    bool Expanded;
  };
  void Note(QTreeWidgetItem *AItem)
  {
    if (TvoxLegendNode *node = AsNode(AItem))
      FStates.emplace_back(node, TState{AItem->isHidden(), AItem->isExpanded()});
    for (int i = 0; i < AItem->childCount(); ++i)
      Note(AItem->child(i));
  }
  std::vector<std::pair<TvoxLegendNode *, TState>> FStates;
};

// The nodes in absolute (pre-order) position over all levels.
std::unordered_map<const QTreeWidgetItem *, int> AbsoluteIndexes(TvoxGISControlLegend &ALegend)
{
  std::unordered_map<const QTreeWidgetItem *, int> indexes;
  int index = 0;
  for (QTreeWidgetItemIterator it(&ALegend); *it; ++it)
    indexes.emplace(*it, index++);
  return indexes;
}

// The drop modes: before and after the target row, over the header.
constexpr uint8_t dmNone = 0;
constexpr uint8_t dmBefore = 1;
constexpr uint8_t dmAfter = 2;
constexpr uint8_t dmHeader = 3;

} // namespace

void LegendMoveNodeNextTo(TvoxGISControlLegend &ALegend, TvoxLegendNode *ANode, QTreeWidgetItem *ATarget, bool AAfter)
{
  if (ANode == ATarget)
    return;
  const TSubtreeViewState state(ANode);
  QTreeWidgetItem *from = ANode->parent();
  if (from)
    from->removeChild(ANode);
  else
    ALegend.takeTopLevelItem(ALegend.indexOfTopLevelItem(ANode));
  const int offset = AAfter ? 1 : 0;
  if (QTreeWidgetItem *to = ATarget->parent())
    to->insertChild(to->indexOfChild(ATarget) + offset, ANode);
  else
    ALegend.insertTopLevelItem(ALegend.indexOfTopLevelItem(ATarget) + offset, ANode);
  state.Apply(ALegend);
}

void TvoxGISControlLegend::ApplyDragMode()
{
  setDragDropMode(AllowMoveLayer() ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
  setDropIndicatorShown(false);
}

bool TvoxGISControlLegend::SelectionIsTopLevelLayerRows() const
{
  const QList<TvoxLegendNode *> selected = SelectedNodes();
  return !selected.isEmpty() && std::all_of(selected.begin(), selected.end(), [](TvoxLegendNode *node) {
    return !node->parent() && LayerItemOfNode(node);
  });
}

QList<TvoxLegendNode *> TvoxGISControlLegend::DraggedNodes() const
{
  if (!SelectionIsTopLevelLayerRows())
    return {};
  return SelectedNodes();
}

void TvoxGISControlLegend::startDrag(Qt::DropActions)
{
  if (!AllowMoveLayer() || FModes != clmControlLegendModeLayers || !SelectionIsTopLevelLayerRows())
    return;
  QModelIndexList indexes;
  for (TvoxLegendNode *node : SelectedNodes())
    indexes << indexFromItem(node);
  auto *drag = new QDrag(this);
  drag->setMimeData(model()->mimeData(indexes));
  // The drop moves the rows itself; what the drag answers changes nothing more.
  drag->exec(Qt::MoveAction, Qt::MoveAction);
}

uint8_t TvoxGISControlLegend::GetDropModeEx(int X, int Y, TvoxLegendNode *&ATargetNode) const
{
  ATargetNode = nullptr;
  // The header stands above the rows' area: negative positions of the viewport.
  if (!isHeaderHidden() && Y < 0 && Y >= -header()->height() && X >= 0 && X < viewport()->width())
    return dmHeader;
  TvoxLegendNode *node = AsNode(itemAt(QPoint(X, Y)));
  if (!node)
    return dmNone;
  ATargetNode = node;
  const QRect bounds = visualItemRect(node);
  // The middle pixel row counts as the lower half.
  const int middle = (bounds.top() + bounds.top() + bounds.height()) / 2;
  return Y < middle ? dmBefore : dmAfter;
}

bool TvoxGISControlLegend::AcceptsDrop(uint8_t AMode, TvoxLegendNode *ATargetNode) const
{
  if ((AMode != dmBefore && AMode != dmAfter) || !ATargetNode || ATargetNode->parent() || !AllowMoveLayer() ||
      FModes != clmControlLegendModeLayers)
    return false;
  const QList<TvoxLegendNode *> dragged = DraggedNodes();
  // A row dropped onto itself (or onto another dragged row) stays where it is.
  return !dragged.isEmpty() && !dragged.contains(ATargetNode);
}

void TvoxGISControlLegend::dragEnterEvent(QDragEnterEvent *AEvent)
{
  if (AEvent->source() == this && AllowMoveLayer()) {
    AEvent->setDropAction(Qt::MoveAction);
    AEvent->accept();
  } else {
    AEvent->ignore();
  }
}

void TvoxGISControlLegend::dragMoveEvent(QDragMoveEvent *AEvent)
{
  TvoxLegendNode *target = nullptr;
  const QPoint at = AEvent->position().toPoint();
  const uint8_t mode = GetDropModeEx(at.x(), at.y(), target);
  if (AEvent->source() == this && AcceptsDrop(mode, target)) {
    ShowDropLine(mode, target);
    AEvent->setDropAction(Qt::MoveAction);
    AEvent->accept();
  } else {
    ShowDropLine(dmNone, nullptr);
    AEvent->ignore();
  }
}

void TvoxGISControlLegend::dragLeaveEvent(QDragLeaveEvent *)
{
  ShowDropLine(dmNone, nullptr);
}

void TvoxGISControlLegend::dropEvent(QDropEvent *AEvent)
{
  ShowDropLine(dmNone, nullptr);
  TvoxLegendNode *target = nullptr;
  const QPoint at = AEvent->position().toPoint();
  const uint8_t mode = GetDropModeEx(at.x(), at.y(), target);
  if (AEvent->source() != this || !AcceptsDrop(mode, target)) {
    AEvent->ignore();
    return;
  }
  AEvent->setDropAction(Qt::MoveAction);
  AEvent->accept();
  DragDrop(target, mode);
}

void TvoxGISControlLegend::ShowDropLine(uint8_t AMode, TvoxLegendNode *ATargetNode)
{
  QRect line;
  if (ATargetNode && (AMode == dmBefore || AMode == dmAfter)) {
    const QRect bounds = visualItemRect(ATargetNode);
    const int y = AMode == dmBefore ? bounds.top() : bounds.top() + bounds.height();
    line = QRect(0, y - 1, viewport()->width(), 2);
  }
  if (line == FDropLine)
    return;
  viewport()->update(FDropLine.adjusted(0, -1, 0, 1));
  FDropLine = line;
  viewport()->update(FDropLine.adjusted(0, -1, 0, 1));
}

// --- The drop ---------------------------------------------------------------------------------------

void TvoxGISControlLegend::DragDrop(TvoxLegendNode *ATargetNode, uint8_t AMode)
{
  if (FModes != clmControlLegendModeLayers)
    return;
  FOnSelectionChangedEnabled = false;
  const bool hadNodes = topLevelItemCount() > 0;
  FSavedNodeStates->SaveNodeStates();
  const auto finish = [&] {
    FSavedNodeStates->RestoreNodeStates(hadNodes);
    FSavedNodeStates->Clear();
    FOnSelectionChangedEnabled = true;
    RunSelectionChangedStep();
  };
  try {
    QList<TvoxLegendNode *> moved;
    CollectSelectedNodesForReorder(moved);
    const QList<TvoxLegendNode *> dragged = DraggedNodes();
    // Rows whose layer has left the viewer are not moved: their order means nothing any more.
    const bool layersPresent = std::all_of(dragged.begin(), dragged.end(), [](TvoxLegendNode *node) {
      return LayerItemOfNode(node)->GetLayer() != nullptr;
    });
    if (AcceptsDrop(AMode, ATargetNode) && layersPresent && LayerItemOfNode(ATargetNode) &&
        LayerItemOfNode(ATargetNode)->GetLayer()) {
      MoveDraggedNodes(dragged, ATargetNode, AMode);
      ReorderMovedNodes(moved);
    }
    ActualizeMap();
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void TvoxGISControlLegend::MoveDraggedNodes(const QList<TvoxLegendNode *> &ANodes, TvoxLegendNode *ATargetNode,
                                            uint8_t AMode)
{
  BeginUpdate();
  try {
    // Each dragged row in turn goes to the drop place, after the ones placed before it.
    QTreeWidgetItem *anchor = ATargetNode;
    for (TvoxLegendNode *node : ANodes) {
      if (AMode == dmBefore)
        LegendMoveNodeNextTo(*this, node, ATargetNode, false);
      else {
        LegendMoveNodeNextTo(*this, node, anchor, true);
        anchor = node;
      }
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TvoxGISControlLegend::CollectSelectedNodesForReorder(QList<TvoxLegendNode *> &AList)
{
  const QList<TvoxLegendNode *> selected = SelectedNodes();
  if (selected.size() < 2)
    return;
  const auto indexes = AbsoluteIndexes(*this);
  for (TvoxLegendNode *node : selected) {
    TLegendItem *item = node->Data();
    if (!item)
      continue;
    const auto found = indexes.find(node);
    item->SetAbsoluteIndex(found == indexes.end() ? 0 : found->second);
    AList.append(node);
  }
}

void TvoxGISControlLegend::ReorderMovedNodes(QList<TvoxLegendNode *> &AList)
{
  if (AList.size() < 2)
    return;
  // The row that was lowest comes first; the others go in front of it, the highest last.
  std::stable_sort(AList.begin(), AList.end(), [](TvoxLegendNode *a, TvoxLegendNode *b) {
    return a->Data()->AbsoluteIndex() > b->Data()->AbsoluteIndex();
  });
  BeginUpdate();
  try {
    TvoxLegendNode *lowest = AList.first();
    for (qsizetype i = AList.size() - 1; i > 0; --i)
      LegendMoveNodeNextTo(*this, AList.at(i), lowest, false);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// --- The drawing order --------------------------------------------------------------------------------

void TvoxGISControlLegend::ActualizeMap()
{
  if (!FGISViewer || FGISViewer->Items().empty())
    return;
  // Each row's place among its siblings, counted from the top, or from the bottom when reversed.
  struct TPlace
  {
    TGIS_LayerAbstract *Layer;
    int Position;
  };
  std::vector<TPlace> places;
  for (QTreeWidgetItemIterator it(this); *it; ++it) {
    TLayerItem *item = LayerItemOfNode(AsNode(*it));
    if (!item)
      continue;
    TGIS_LayerAbstract *layer = item->GetLayer();
    // A row whose layer has left the viewer: the rows no longer tell the order, nothing is set.
    if (!layer)
      return;
    QTreeWidgetItem *parent = (*it)->parent();
    const int count = parent ? parent->childCount() : topLevelItemCount();
    const int index = parent ? parent->indexOfChild(*it) : indexOfTopLevelItem(*it);
    places.push_back({layer, FReverseOrder ? count - index - 1 : index});
  }
  bool changed = false;
  {
    const TvoxViewerLockScope lock(*FGISViewer);
    for (const TPlace &place : places) {
      if (dynamic_cast<TGIS_SubLayer *>(place.Layer)) {
        changed = changed || GetLayerOrderIndex(place.Layer) != place.Position;
        SetLayerOrderIndex(place.Layer, place.Position);
      } else if (!place.Layer->ParentLayer()) {
        changed = changed || place.Layer->ZOrder() != place.Position;
        place.Layer->SetZOrder(place.Position);
      }
    }
  }
  if (!changed)
    return;
  DoOrderChanged();
  ScheduleMapUpdate();
}
