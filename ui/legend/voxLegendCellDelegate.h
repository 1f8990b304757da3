#pragma once

#include <QStyledItemDelegate>

class TvoxGISControlLegend;

// Draws the legend's cells by their kind (a disabled text or check box looks disabled) and makes
// their editors: a line for text cells, the column's button for the Coordinate system cell. Check
// cells need no editor. Whether a cell may be edited at all the legend decides.
class TvoxLegendCellDelegate : public QStyledItemDelegate
{
public:
  explicit TvoxLegendCellDelegate(TvoxGISControlLegend *ALegend);

  QWidget *createEditor(QWidget *AParent, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override;
  bool editorEvent(QEvent *AEvent, QAbstractItemModel *AModel, const QStyleOptionViewItem &AOption,
                   const QModelIndex &AIndex) override;
  // A typed text passes the column's check first; a refused one is shown and not taken.
  void setModelData(QWidget *AEditor, QAbstractItemModel *AModel, const QModelIndex &AIndex) const override;

protected:
  void initStyleOption(QStyleOptionViewItem *AOption, const QModelIndex &AIndex) const override;

private:
  QWidget *CreateButtonEditor(QWidget *AParent) const;

  TvoxGISControlLegend *FLegend;
};
