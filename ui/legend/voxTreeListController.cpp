// The legend's keyboard and mouse gestures: the layer-properties dialog by Alt+Enter and
// Alt+double click, and moving the selected layers with Alt+Up and Alt+Down.

#include "ui/legend/voxTreeListController.h"

#include "ui/legend/voxGISControlLegend.h"
#include "ui/legend/voxLegendItems.h"
#include "ui/legend/voxLegendNode.h"
#include "ui/legend/voxLegendNodeMove.h"
#include "ui/legend/voxLegendNodeStates.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace {

// Alt alone (a key of the keypad counts as the same key).
bool OnlyAltHeld(Qt::KeyboardModifiers AModifiers)
{
  return (AModifiers & ~Qt::KeypadModifier) == Qt::AltModifier;
}

bool IsTopLevelLayerNode(const TvoxLegendNode *ANode)
{
  return ANode && !ANode->parent() && dynamic_cast<TLayerItem *>(ANode->Data());
}

// From AFrom on, walking up or down among the top-level rows, the first row that is not selected.
QTreeWidgetItem *FirstUnselectedTopLevelRow(TvoxGISControlLegend &ALegend, int AFrom, int AStep)
{
  for (int i = AFrom; i >= 0 && i < ALegend.topLevelItemCount(); i += AStep)
    if (!ALegend.topLevelItem(i)->isSelected())
      return ALegend.topLevelItem(i);
  return nullptr;
}

} // namespace

TvoxTreeListController::TvoxTreeListController(TvoxGISControlLegend &AControlLegend) : FControlLegend(AControlLegend) {}

// --- Layer properties -----------------------------------------------------------------------------

void TvoxTreeListController::OpenLayerPropertiesOfSelection()
{
  TGIS_LayerAbstract *layer = FControlLegend.GIS_Layer();
  if (!layer || FControlLegend.SelectedNodes().size() != 1)
    return;
  // Per layer, the permission column must be editable too; the legend asks the host the rest.
  if (FControlLegend.AllowToSetLayerProperties() == aslpPerLayerControlled &&
      !FControlLegend.QuickEditAllowToSetLayerProperties())
    return;
  FControlLegend.ShowLayerPropertiesDialog(layer);
}

void TvoxTreeListController::DblClick(QMouseEvent *AEvent, const std::function<void()> &APlatform)
{
  if (!AEvent->modifiers().testFlag(Qt::AltModifier)) {
    APlatform();
    return;
  }
  // The double click opens the dialog instead of folding the row.
  const bool expands = FControlLegend.expandsOnDoubleClick();
  FControlLegend.setExpandsOnDoubleClick(false);
  try {
    APlatform();
  } catch (...) {
    FControlLegend.setExpandsOnDoubleClick(expands);
    throw;
  }
  FControlLegend.setExpandsOnDoubleClick(expands);
  if (FControlLegend.itemAt(AEvent->position().toPoint()))
    OpenLayerPropertiesOfSelection();
}

// --- Keys -------------------------------------------------------------------------------------------------

bool TvoxTreeListController::IsGestureKey(const QKeyEvent &AEvent)
{
  const int key = AEvent.key();
  return OnlyAltHeld(AEvent.modifiers()) &&
         (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter);
}

void TvoxTreeListController::KeyDown(QKeyEvent *AEvent, const std::function<void()> &APlatform)
{
  const int key = AEvent->key();
  const bool alt = OnlyAltHeld(AEvent->modifiers());
  if (alt && (key == Qt::Key_Up || key == Qt::Key_Down)) {
    if (!CanMoveSelectedLayers()) {
      APlatform();
      return;
    }
    MoveSelectedLayers(key == Qt::Key_Up);
    AEvent->accept();
    return;
  }
  APlatform();
  if (alt && (key == Qt::Key_Return || key == Qt::Key_Enter) && FControlLegend.GIS_Layer() &&
      FControlLegend.SelectedNodes().size() == 1) {
    OpenLayerPropertiesOfSelection();
    AEvent->accept();
  }
}

bool TvoxTreeListController::CanMoveSelectedLayers() const
{
  TvoxGISControlLegend &legend = FControlLegend;
  if (!legend.GIS_Layer() || !legend.AllowMoveLayer() || legend.Mode() == clmControlLegendModeGroups)
    return false;
  const QList<TvoxLegendNode *> selected = legend.SelectedNodes();
  QTreeWidgetItem *focused = legend.currentItem();
  return !selected.isEmpty() && focused && !focused->parent() &&
         std::all_of(selected.begin(), selected.end(), IsTopLevelLayerNode);
}

void TvoxTreeListController::MoveSelectedLayers(bool AUp)
{
  TvoxGISControlLegend &legend = FControlLegend;
  legend.BeginUpdate();
  legend.FOnSelectionChangedEnabled = false;
  const bool hadNodes = legend.topLevelItemCount() > 0;
  legend.FSavedNodeStates->SaveNodeStates();
  const auto finish = [&] {
    legend.FSavedNodeStates->RestoreNodeStates(hadNodes);
    legend.FSavedNodeStates->Clear();
    legend.FOnSelectionChangedEnabled = true;
    legend.RunSelectionChangedStep();
  };
  try {
    QList<TvoxLegendNode *> moved;
    legend.CollectSelectedNodesForReorder(moved);
    const QList<TvoxLegendNode *> selected = legend.SelectedNodes();
    QTreeWidgetItem *anchor = nullptr;
    if (AUp) {
      anchor = FirstUnselectedTopLevelRow(legend, legend.indexOfTopLevelItem(legend.currentItem()) - 1, -1);
    } else {
      anchor = FirstUnselectedTopLevelRow(legend, legend.indexOfTopLevelItem(selected.last()) + 1, 1);
    }
    if (anchor) {
      for (TvoxLegendNode *node : selected) {
        if (AUp) {
          LegendMoveNodeNextTo(legend, node, anchor, false);
          continue;
        }
        // Right below the anchor: before the row that follows it now, or as the last row.
        const int next = legend.indexOfTopLevelItem(anchor) + 1;
        if (next < legend.topLevelItemCount())
          LegendMoveNodeNextTo(legend, node, legend.topLevelItem(next), false);
        else
          LegendMoveNodeNextTo(legend, node, anchor, true);
      }
      legend.ReorderMovedNodes(moved);
      legend.ActualizeMap();
    }
  } catch (...) {
    finish();
    legend.EndUpdate();
    throw;
  }
  finish();
  legend.EndUpdate();
  ScrollFocusedNodeIntoView();
}

void TvoxTreeListController::ScrollFocusedNodeIntoView()
{
  QTreeWidgetItem *focused = FControlLegend.currentItem();
  if (!focused)
    return;
  const QRect row = FControlLegend.visualItemRect(focused);
  const QRect area = FControlLegend.viewport()->rect();
  if (row.bottom() > area.bottom())
    FControlLegend.scrollToItem(focused, QAbstractItemView::PositionAtBottom);
  else if (row.top() < area.top())
    FControlLegend.scrollToItem(focused, QAbstractItemView::PositionAtTop);
}

// --- The legend's event handlers -------------------------------------------------------------------------

bool TvoxGISControlLegend::event(QEvent *AEvent)
{
  // The window binds Alt+Enter to "Layer properties..."; with the focus here the legend's own
  // gesture (and its permission rules) comes first.
  if (AEvent->type() == QEvent::ShortcutOverride &&
      TvoxTreeListController::IsGestureKey(*static_cast<QKeyEvent *>(AEvent))) {
    AEvent->accept();
    return true;
  }
  return TMarkableEditTreeList::event(AEvent);
}

void TvoxGISControlLegend::keyPressEvent(QKeyEvent *AEvent)
{
  FController->KeyDown(AEvent, [this, AEvent] { TMarkableEditTreeList::keyPressEvent(AEvent); });
}

void TvoxGISControlLegend::mouseDoubleClickEvent(QMouseEvent *AEvent)
{
  FController->DblClick(AEvent, [this, AEvent] { TMarkableEditTreeList::mouseDoubleClickEvent(AEvent); });
}
