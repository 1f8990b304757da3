// What the reader changes in the legend's cells goes back into the layers and their styles: the
// check box of a layer row switches the layer, the Caption cell and the switch cells write
// captions and flags, collapsing a row writes the layer's Collapsed flag. Which cells may be
// edited at all the rows' items say (their cell kinds).

#include "ui/legend/voxGISControlLegend.h"

#include "ui/legend/voxLegendCellEdits.h"
#include "ui/legend/voxLegendItems.h"
#include "ui/legend/voxLegendNode.h"
#include "ui/legend/voxLegendRowContent.h"
#include "ui/legend/voxTreeListColumn.h"

#include "gis/viewer/GisLayerAbstract.h"

#include <QAction>

namespace {

// A switch cell's value: 1 checked, 0 unchecked, an invalid variant for the grey (Null) state.
QVariant SwitchCellValue(const TvoxLegendNode &ANode, int AColumn)
{
  const QVariant state = ANode.data(AColumn, Qt::CheckStateRole);
  if (!state.isValid() || state.toInt() == Qt::PartiallyChecked)
    return QVariant();
  return QVariant(state.toInt() == Qt::Checked ? 1 : 0);
}

TLegendCellEdit EditLayerCaption(TGIS_LayerAbstract &ALayer, const QString &AText)
{
  TLegendCellEdit edit;
  if (AText == ALayer.Caption())
    return edit;
  edit.Old = ALayer.Caption();
  ALayer.SetCaption(AText);
  edit.New = ALayer.Caption();
  return edit;
}

TLegendCellEdit EditLayerIncludeInLegend(TGIS_LayerAbstract &ALayer, const QVariant &AValue)
{
  TLegendCellEdit edit;
  edit.Old = !ALayer.HideFromLegend();
  if (AValue.isValid() && AValue.toBool() == ALayer.HideFromLegend())
    ALayer.SetHideFromLegend(!AValue.toBool());
  edit.New = !ALayer.HideFromLegend();
  return edit;
}

TLegendCellEdit EditAllowToSetLayerProperties(TvoxGISControlLegend &ALegend, TGIS_LayerAbstract &ALayer,
                                        const QVariant &AValue)
{
  TLegendCellEdit edit;
  edit.Old = ALegend.DoGetAllowToSetLayerPropertiesForLayer(&ALayer, true);
  if (AValue.isValid() && AValue.toBool() != edit.Old.toBool())
    ALegend.DoSetAllowToSetLayerPropertiesForLayer(&ALayer, AValue.toBool());
  edit.New = ALegend.DoGetAllowToSetLayerPropertiesForLayer(&ALayer, true);
  return edit;
}

bool IsTextColumn(int ABuiltInColumn)
{
  return ABuiltInColumn <= bicCoordinateSystem;
}

} // namespace

void TvoxGISControlLegend::ConnectEditing()
{
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::SelectedClicked);
  QObject::connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *AItem, int AColumn) {
    if (AItem && AItem->type() == TvoxLegendNode::NodeType)
      OnNodeChanged(static_cast<TvoxLegendNode *>(AItem), AColumn);
  });
  QObject::connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *AItem) {
    if (AItem && AItem->type() == TvoxLegendNode::NodeType)
      NodeCollapsedOrExpanded(static_cast<TvoxLegendNode *>(AItem), true);
  });
  QObject::connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *AItem) {
    if (AItem && AItem->type() == TvoxLegendNode::NodeType)
      NodeCollapsedOrExpanded(static_cast<TvoxLegendNode *>(AItem), false);
  });
  ApplyDragMode();
}

// --- May this cell be edited --------------------------------------------------------------------

bool TvoxGISControlLegend::CanEditCell(TvoxLegendNode *ANode, int AColumn)
{
  TvoxTreeListColumn *column = AColumn >= 0 && AColumn < int(FColumns.size()) ? FColumns[std::size_t(AColumn)] : nullptr;
  const int builtIn = BuiltInArrayIndexOfColumn(column);
  TLegendItem *item = ANode ? ANode->Data() : nullptr;
  if (builtIn == bicCoordinateSystem) {
    // The button shows the layer's system, so the reader sees what the chooser starts from.
    if (QAction *action = GetCoordinateSystemButtonAction())
      action->setText(item ? ANode->text(AColumn) : QString());
  }
  if (builtIn < 0 || !item)
    return false;
  // Columns made read-only by their quick-edit switch stay so, whatever the row allows.
  if (column->ReadOnly() || !column->Editing())
    return false;
  const TCellTypeEx kind = item->CellTypeEx(builtIn);
  if (builtIn == bicAllowToSetLayerPropertiesPerLayer)
    return dynamic_cast<TLayerItem *>(item) && kind == cteEnabledBoolean;
  return IsTextColumn(builtIn) ? kind == cteEnabledText : kind == cteEnabledBoolean;
}

bool TvoxGISControlLegend::edit(const QModelIndex &AIndex, EditTrigger ATrigger, QEvent *AEvent)
{
  TvoxLegendNode *node = NodeFromIndex(AIndex);
  const int column = AIndex.column();
  const bool builtInCell = node && node->Data() && column >= 0 && column < int(FColumns.size()) &&
                           BuiltInArrayIndexOfColumn(FColumns[std::size_t(column)]) >= 0;
  if (!builtInCell || CanEditCell(node, column))
    return TMarkableEditTreeList::edit(AIndex, ATrigger, AEvent);
  // The row's own check box stands in the first column and switches the layer whatever that
  // column's cell allows: only the delegate sees the event, no editor opens.
  if (column != 0 || !node->ShowsCheckBox() || !AEvent || !itemDelegateForIndex(AIndex))
    return false;
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = visualRect(AIndex);
  if (!itemDelegateForIndex(AIndex)->editorEvent(AEvent, model(), option, AIndex))
    return false;
  update(AIndex);
  return true;
}

void TvoxGISControlLegend::SetImmediateEditor(bool AValue)
{
  FImmediateEditor = AValue;
  const EditTriggers immediate = QAbstractItemView::CurrentChanged | QAbstractItemView::AllEditTriggers;
  const EditTriggers usual = QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::SelectedClicked;
  setEditTriggers(AValue ? immediate : usual);
}

void TvoxGISControlLegend::currentChanged(const QModelIndex &ACurrent, const QModelIndex &APrevious)
{
  TMarkableEditTreeList::currentChanged(ACurrent, APrevious);
  // The coordinate-system button opens with one click, as a button is expected to.
  if (ACurrent.isValid() && ACurrent.column() != APrevious.column() &&
      ACurrent.column() == DisplayIndexOfBuiltInColumn(bicCoordinateSystem))
    SetImmediateEditor(true);
}

// --- A cell or a check box changed ----------------------------------------------------------------

void TvoxGISControlLegend::OnNodeChanged(TvoxLegendNode *ANode, int AColumn)
{
  // The legend's own writes (rebuilds, bulk changes, cells written under the mark lock) are not
  // the reader's.
  if (FDestroying || EditMarked() || FUpdateCount > 0 || FBuildDepth > 0 || !ANode->Data())
    return;
  if (AColumn == 0 && ANode->ShowsCheckBox()) {
    const bool checked = ANode->checkState(0) != Qt::Unchecked;
    if (checked != ANode->Checked()) {
      ANode->NoteChecked(checked);
      if (!TvoxProgrammaticCheck::Active())
        NodeCheckChanged(ANode);
      return;
    }
  }
  TvoxTreeListColumn *column = AColumn >= 0 && AColumn < int(FColumns.size()) ? FColumns[std::size_t(AColumn)] : nullptr;
  const int builtIn = BuiltInArrayIndexOfColumn(column);
  if (builtIn >= 0)
    CellValueEdited(ANode, builtIn, AColumn);
}

void TvoxGISControlLegend::NodeCheckChanged(TvoxLegendNode *ANode)
{
  auto *item = dynamic_cast<TLayerItem *>(ANode->Data());
  TGIS_LayerAbstract *layer = item ? item->GetLayer() : nullptr;
  if (!layer)
    return;
  // Grey counts as on.
  const bool wanted = ANode->checkState(0) != Qt::Unchecked;
  if (layer->Active() == wanted)
    return;
  layer->SetActive(wanted);
  DoLayerActiveChanged(layer);
  ScheduleMapUpdate();
}

void TvoxGISControlLegend::CellValueEdited(TvoxLegendNode *ANode, int ABuiltInColumn, int AColumn)
{
  auto *layerItem = dynamic_cast<TLayerItem *>(ANode->Data());
  if (!layerItem) {
    StyleRowCellEdited(ANode, ABuiltInColumn, AColumn);
    return;
  }
  // Only rows whose layer still belongs to the viewer write anything.
  TGIS_LayerAbstract *layer = layerItem->GetLayer();
  if (!layer)
    return;
  TLegendCellEdit edit;
  switch (ABuiltInColumn) {
  case bicCaption: edit = EditLayerCaption(*layer, ANode->text(AColumn)); break;
  case bicIncludeInLegend:
    if (dynamic_cast<TNormalLayerItem *>(layerItem))
      edit = EditLayerIncludeInLegend(*layer, SwitchCellValue(*ANode, AColumn));
    break;
  case bicAllowToSetLayerPropertiesPerLayer:
    edit = EditAllowToSetLayerProperties(*this, *layer, SwitchCellValue(*ANode, AColumn));
    break;
  default: break;
  }
  // The switch cells show what the layer holds now (a switch that writes nothing keeps its
  // value, a permission the host keeps to itself shows as the host answers).
  if (!IsTextColumn(ABuiltInColumn))
    LegendWriteBuiltInCell(*this, *layerItem, ABuiltInColumn, AColumn);
  if (!edit.Changed())
    return;
  ScheduleMapUpdate();
  DoLayerParamsChanged(layer);
}

void TvoxGISControlLegend::StyleRowCellEdited(TvoxLegendNode *ANode, int ABuiltInColumn, int AColumn)
{
  TLegendItem *item = ANode->Data();
  TLayerItem *parent = item->GetParentLayerItem();
  // A row whose layer has left the viewer writes nothing.
  TGIS_LayerAbstract *layer = parent ? parent->GetLayer() : nullptr;
  if (!layer)
    return;
  const TLegendCellEdit edit = LegendEditStyleRowCell(*item, ABuiltInColumn, ANode->text(AColumn),
                                                      IsTextColumn(ABuiltInColumn) ? QVariant()
                                                                                   : SwitchCellValue(*ANode, AColumn));
  // A caption that wrote nothing (a render row's, say) shows the row's own caption again.
  if (ABuiltInColumn == bicCaption && !edit.Changed())
    item->SetItemCaption(item->ItemCaption());
  if (!edit.Changed())
    return;
  ScheduleMapUpdate();
  DoLayerParamsChanged(layer);
}

// --- Collapsing -----------------------------------------------------------------------------------

void TvoxGISControlLegend::NodeCollapsedOrExpanded(TvoxLegendNode *ANode, bool ACollapsed)
{
  auto *item = dynamic_cast<TLayerItem *>(ANode->Data());
  if (!item || FDestroying)
    return;
  if (ACollapsed && !AllowCollapseLayer()) {
    // Layer rows stay open while collapsing them is not allowed.
    ANode->setExpanded(true);
    return;
  }
  if (TGIS_LayerAbstract *layer = item->GetLayer())
    layer->SetCollapsed(ACollapsed);
}
