#pragma once

#include <QStyledItemDelegate>

class TvoxGISControlLegend;

// Draws the legend's cells by their kind: a disabled text or check box looks disabled. Cells
// are read-only: editing in the legend comes with its own step.
class TvoxLegendCellDelegate : public QStyledItemDelegate
{
public:
  explicit TvoxLegendCellDelegate(TvoxGISControlLegend *ALegend);

  QWidget *createEditor(QWidget *AParent, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override;

protected:
  void initStyleOption(QStyleOptionViewItem *AOption, const QModelIndex &AIndex) const override;

private:
  TvoxGISControlLegend *FLegend;
};
