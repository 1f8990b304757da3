#include "ui/legend/voxLegendNode.h"

#include "ui/legend/voxGISControlLegend.h"
#include "ui/legend/voxLegendItems.h"

TvoxLegendNode::TvoxLegendNode() : QTreeWidgetItem(NodeType)
{
  // Only layer rows may be selected; their items say so once they are attached. Which cells may
  // be edited, switched or dragged the legend decides cell by cell.
  setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
}

TvoxLegendNode::~TvoxLegendNode()
{
  // The tree view still holds the node here; the legend detaches and frees its item first.
  if (auto *legend = dynamic_cast<TvoxGISControlLegend *>(treeWidget()))
    legend->NodeDeleting(this);
  else if (FData) {
    TLegendItem *item = TakeData();
    try {
      delete item;
    } catch (...) {
      // A node goes also when its item fails to go.
    }
  }
}

TLegendItem *TvoxLegendNode::TakeData()
{
  TLegendItem *item = FData;
  FData = nullptr;
  return item;
}

void TvoxLegendNode::SetCheckGroupType(TvoxNodeCheckGroupType AValue)
{
  FCheckGroupType = AValue;
  for (int i = 0; i < childCount(); ++i)
    if (TvoxLegendNode *child = ChildNode(i))
      child->ApplyCheckBox(AValue);
}

void TvoxLegendNode::SetChecked(bool AValue)
{
  FChecked = AValue;
  if (FShowsCheckBox)
    setCheckState(0, AValue ? Qt::Checked : Qt::Unchecked);
}

void TvoxLegendNode::SetEnabled(bool AValue)
{
  FEnabled = AValue;
}

void TvoxLegendNode::ApplyCheckBox(TvoxNodeCheckGroupType AParentKind)
{
  const bool show = AParentKind == ncgCheckGroup;
  if (show == FShowsCheckBox)
    return;
  FShowsCheckBox = show;
  if (show)
    setCheckState(0, FChecked ? Qt::Checked : Qt::Unchecked);
  else
    setData(0, Qt::CheckStateRole, QVariant());
}

namespace {

TvoxLegendNode *AsLegendNode(QTreeWidgetItem *AItem)
{
  return AItem && AItem->type() == TvoxLegendNode::NodeType ? static_cast<TvoxLegendNode *>(AItem) : nullptr;
}

} // namespace

TvoxGISControlLegend *TvoxLegendNode::Legend() const
{
  if (QTreeWidget *tree = treeWidget())
    return dynamic_cast<TvoxGISControlLegend *>(tree);
  const QTreeWidgetItem *top = this;
  while (top->parent())
    top = top->parent();
  return top->type() == NodeType ? static_cast<const TvoxLegendNode *>(top)->FBuiltFor : nullptr;
}

TvoxLegendNode *TvoxLegendNode::ChildNode(int AIndex) const
{
  return AIndex >= 0 && AIndex < childCount() ? AsLegendNode(child(AIndex)) : nullptr;
}

TvoxLegendNode *TvoxLegendNode::ParentNode() const
{
  return AsLegendNode(parent());
}
