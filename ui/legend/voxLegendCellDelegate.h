#pragma once

#include <QStyledItemDelegate>

#include <unordered_set>

class QPicture;
class TvoxGISControlLegend;

// Draws the legend's cells by their kind (a disabled text or check box looks disabled), plays a
// value row's sample, stretched into 16 x 16 pixels, at the start of its Caption cell, draws a
// layer row's node picture there while the legend shows default layer pictures, and makes
// the cells' editors: a line for text cells, the column's button for the Coordinate system cell.
// Check cells need no editor. Whether a cell may be edited at all the legend decides.
class TvoxLegendCellDelegate : public QStyledItemDelegate
{
public:
  explicit TvoxLegendCellDelegate(TvoxGISControlLegend *ALegend);

  QWidget *createEditor(QWidget *AParent, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override;
  bool editorEvent(QEvent *AEvent, QAbstractItemModel *AModel, const QStyleOptionViewItem &AOption,
                   const QModelIndex &AIndex) override;
  // A typed text passes the column's check first; a refused one is shown and not taken.
  void setModelData(QWidget *AEditor, QAbstractItemModel *AModel, const QModelIndex &AIndex) const override;
  void paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override;
  QSize sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override;

protected:
  void initStyleOption(QStyleOptionViewItem *AOption, const QModelIndex &AIndex) const override;

private:
  QWidget *CreateButtonEditor(QWidget *AParent) const;
  // The sample shown in the cell: a value row's drawn picture in its Caption cell while the
  // legend shows value-row images; nil otherwise.
  const QPicture *SampleOf(const QModelIndex &AIndex, QSize &ASize) const;
  // The node picture of a layer row's Caption cell while the legend shows default layer
  // pictures: its image index's picture of the legend's image list (index 0 .. 5); a null icon
  // for another index, without a list or for a null picture.
  QIcon NodeImageOf(const QModelIndex &AIndex) const;
  // The cell with its sample or node picture; false when the style draws the cell as it is.
  bool PaintWithPicture(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const;
  // A failure while a row's picture was drawn is logged once per row.
  void NotePaintFailure(const QModelIndex &AIndex, const std::exception &AError) const;

  TvoxGISControlLegend *FLegend;
  mutable std::unordered_set<const void *> FLoggedPaintFailures;
};
