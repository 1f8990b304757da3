#include "ui/legend/voxLegendCellDelegate.h"

#include "ui/legend/voxGISControlLegend.h"
#include "ui/legend/voxLegendItems.h"
#include "ui/legend/voxLegendNode.h"

TvoxLegendCellDelegate::TvoxLegendCellDelegate(TvoxGISControlLegend *ALegend)
    : QStyledItemDelegate(ALegend), FLegend(ALegend)
{
}

QWidget *TvoxLegendCellDelegate::createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const
{
  return nullptr;
}

void TvoxLegendCellDelegate::initStyleOption(QStyleOptionViewItem *AOption, const QModelIndex &AIndex) const
{
  QStyledItemDelegate::initStyleOption(AOption, AIndex);
  TvoxLegendNode *node = FLegend->NodeFromIndex(AIndex);
  if (!node || !node->Data() || AIndex.column() >= int(FLegend->Columns().size()))
    return;
  const int builtIn = FLegend->BuiltInArrayIndexOfColumn(FLegend->Columns()[std::size_t(AIndex.column())]);
  if (builtIn < 0)
    return;
  const TCellTypeEx kind = node->Data()->CellTypeEx(builtIn);
  if (kind == cteDisabledText || kind == cteDisabledBoolean)
    AOption->state &= ~QStyle::State_Enabled;
}
