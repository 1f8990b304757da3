// The legend's selection: the current layer, the rules of what may be selected, and the queued
// steps that redirect a click on a value row to its layer row and report changes once.

#include "ui/legend/voxGISControlLegend.h"

#include "ui/legend/voxLegendItems.h"
#include "ui/legend/voxLegendNode.h"
#include "ui/legend/voxLegendNodeStates.h"

#include "gis/viewer/GisLayerGroup.h"
#include "services/voxLayerKinds.h"

#include "app/voxActionList.h"

#include <QMetaObject>

namespace {

// Null for a null node, for a node without data and for a row that stands for something other than
// a layer, so callers can use it as the test for a layer row.
TLayerItem *LayerItemOf(const TvoxLegendNode *ANode)
{
  return ANode ? dynamic_cast<TLayerItem *>(ANode->Data()) : nullptr;
}

// The first node, in pre-order over all levels, whose layer row stands for the layer.
TvoxLegendNode *FirstNodeOfLayer(QTreeWidgetItem *AParent, const TGIS_LayerAbstract *ALayer)
{
  for (int i = 0; i < AParent->childCount(); ++i) {
    QTreeWidgetItem *child = AParent->child(i);
    // The type test is what makes the static cast valid. Items of other types are not matched, but
    // their children are still searched below.
    if (child->type() == TvoxLegendNode::NodeType) {
      auto *node = static_cast<TvoxLegendNode *>(child);
      // The serial is compared as well as the pointer, because the address of a freed layer can be
      // given to a new one.
      if (TLayerItem *item = LayerItemOf(node); item && item->LayerObject() == ALayer &&
                                                     item->GetOldLayerSerial() == ALayer->Serial())
        return node;
    }
    if (TvoxLegendNode *found = FirstNodeOfLayer(child, ALayer))
      return found;
  }
  return nullptr;
}

} // namespace

// Keeps the order of selectedItems(); the last node is the one that decides the current layer.
QList<TvoxLegendNode *> TvoxGISControlLegend::SelectedNodes() const
{
  QList<TvoxLegendNode *> nodes;
  for (QTreeWidgetItem *item : selectedItems())
    if (item->type() == TvoxLegendNode::NodeType)
      nodes.append(static_cast<TvoxLegendNode *>(item));
  return nodes;
}

// The current layer is that of the last selected node, and null when nothing is selected or that
// node is not a layer row.
TGIS_LayerAbstract *TvoxGISControlLegend::GIS_Layer() const
{
  const QList<TvoxLegendNode *> selected = SelectedNodes();
  TLayerItem *item = selected.isEmpty() ? nullptr : LayerItemOf(selected.last());
  return item ? item->GetLayer() : nullptr;
}

TGIS_LayerAbstract *TvoxGISControlLegend::GIS_Group() const
{
  TGIS_LayerAbstract *layer = GIS_Layer();
  return dynamic_cast<TGIS_LayerGroup *>(layer) ? layer : nullptr;
}

// Null clears the selection even while selecting layers is not allowed, and so does a layer that
// has no row in the tree. Otherwise the layer's row is made the last selected one, which is what
// GIS_Layer() reports.
void TvoxGISControlLegend::SetGIS_Layer(TGIS_LayerAbstract *ALayer)
{
  if (ALayer == GIS_Layer() || (!AllowSelectLayer() && ALayer))
    return;
  if (!ALayer) {
    ClearAllSelection(false);
    return;
  }
  TvoxLegendNode *node = FirstNodeOfLayer(invisibleRootItem(), ALayer);
  if (!node) {
    ClearAllSelection(false);
    return;
  }
  const QList<TvoxLegendNode *> selected = SelectedNodes();
  const bool isLast = !selected.isEmpty() && selected.last() == node;
  if (AllowSelectMultipleLayers()) {
    if (isLast)
      return;
    BeginUpdate();
    // A row already selected is deselected first so that selecting it puts it at the end: with A
    // and B selected, setting A leaves B, A.
    if (node->isSelected())
      node->setSelected(false);
    node->setSelected(true);
    EndUpdate();
    return;
  }
  if (node->isSelected() && isLast) {
    ClearAllSelection(true);
    return;
  }
  BeginUpdate();
  ClearAllSelection(false);
  node->setSelected(true);
  EndUpdate();
}

// Returns early when there is nothing to drop. SelectionChangedStep relies on this: clearing and
// reselecting a single row each time would raise a new change and run the step again. The list is
// taken before clearing, so the last node is still known afterwards.
void TvoxGISControlLegend::ClearAllSelection(bool AKeepLast)
{
  const QList<TvoxLegendNode *> selected = SelectedNodes();
  if (!((AKeepLast && selected.size() > 1) || (!AKeepLast && !selected.isEmpty())))
    return;
  BeginUpdate();
  clearSelection();
  if (AKeepLast)
    selected.last()->setSelected(true);
  EndUpdate();
}

// Counts layer rows, including those of sublayers and those whose GetLayer() gives null;
// SelectedLayerButNotSubLayerCount leaves both out.
int TvoxGISControlLegend::SelectedLayerCount() const
{
  int count = 0;
  for (TvoxLegendNode *node : SelectedNodes())
    if (LayerItemOf(node))
      ++count;
  return count;
}

int TvoxGISControlLegend::SelectedLayerButNotSubLayerCount() const
{
  int count = 0;
  for (TvoxLegendNode *node : SelectedNodes())
    if (TLayerItem *item = LayerItemOf(node))
      if (TGIS_LayerAbstract *layer = item->GetLayer(); layer && !TGIS_LayerAbstractHelper::voxIsSubLayer(*layer))
        ++count;
  return count;
}

// The index runs over all selected nodes, not over layer rows alone, so an index within range can
// still give null.
TGIS_LayerAbstract *TvoxGISControlLegend::GetSelectedLayer(int AIndex) const
{
  const QList<TvoxLegendNode *> selected = SelectedNodes();
  if (AIndex < 0 || AIndex >= selected.size())
    return nullptr;
  TLayerItem *item = LayerItemOf(selected.at(AIndex));
  // Only a layer that still belongs to the viewer: a removed one is gone.
  return item ? item->GetLayer() : nullptr;
}

bool TvoxGISControlLegend::CanSelectNode(TvoxLegendNode *ANode) const
{
  if (!ANode || !ANode->Data())
    return false;
  return LayerItemOf(ANode) ? AllowSelectLayer() : false;
}

// Changes the selectable flag alone and keeps the node's other flags.
void TvoxGISControlLegend::ApplySelectability(TvoxLegendNode *ANode)
{
  if (!ANode)
    return;
  const Qt::ItemFlags flags = ANode->flags();
  ANode->setFlags(CanSelectNode(ANode) ? flags | Qt::ItemIsSelectable : flags & ~Qt::ItemIsSelectable);
}

// Only a press on a value row goes on from here. The redirect is queued so that the tree finishes
// handling the press before the selection is changed.
void TvoxGISControlLegend::OnNodePressed(TvoxLegendNode *ANode)
{
  if (CanSelectNode(ANode) || !ANode->Data() || LayerItemOf(ANode))
    return;
  TLayerItem *parent = ANode->Data()->GetParentLayerItem();
  if (!parent || !parent->Node() || !AllowSelectLayer() || !IsOperational())
    return;
  // The row may be deleted before the queued call runs; a persistent index then turns invalid,
  // where a node pointer would dangle.
  const QPersistentModelIndex index(indexFromItem(ANode));
  QMetaObject::invokeMethod(this, [this, index] { SelectLayerRowOfValueRow(index); }, Qt::QueuedConnection);
}

void TvoxGISControlLegend::SelectLayerRowOfValueRow(const QPersistentModelIndex &AIndex)
{
  // The conditions tested at the press are tested again, as the tree and its options may have
  // changed since.
  if (!IsOperational() || !AIndex.isValid())
    return;
  TvoxLegendNode *node = NodeFromIndex(AIndex);
  if (!node || LayerItemOf(node))
    return;
  node->setSelected(false);
  if (!AllowSelectLayer() || !node->Data())
    return;
  TLayerItem *parent = node->Data()->GetParentLayerItem();
  if (parent && parent->Node() && !parent->Node()->isSelected())
    parent->Node()->setSelected(true);
}

void TvoxGISControlLegend::OnTreeSelectionChanged()
{
  RunSelectionChangedStep();
}

void TvoxGISControlLegend::RunSelectionChangedStep()
{
  if (!IsOperational() || !FOnSelectionChangedEnabled)
    return;
  // When queued, several changes in a row each post a step. The first one reports and saves the
  // final selection, and the later ones find no difference, so a single report results.
  if (FImmediatelyActualizeSavedSelections)
    SelectionChangedStep();
  else
    QMetaObject::invokeMethod(this, [this] { SelectionChangedStep(); }, Qt::QueuedConnection);
}

void TvoxGISControlLegend::SelectionChangedStep()
{
  if (!IsOperational())
    return;
  if (!AllowSelectMultipleLayers()) {
    const QList<TvoxLegendNode *> selected = SelectedNodes();
    // With one layer allowed, the last row stays if it is a layer row: A and B become B. If the
    // last row is a value row, everything is cleared.
    ClearAllSelection(!selected.isEmpty() && LayerItemOf(selected.last()));
  }
  // The comparison is with the states saved by the previous step, so saving has to come after it;
  // saved first, no change would be found.
  if (FSavedNodeSelections->SelectionChanged() && OnSelectionChanged)
    OnSelectionChanged(this);
  FSavedNodeSelections->SaveNodeStates();
  // The built-in coordinate-system action is enabled while a layer is selected.
  if (QAction *action = BuiltInQuickEditCoordinateSystemAction())
    BuiltInQuickEditCoordinateSystemActionUpdateEvent(action);
}
