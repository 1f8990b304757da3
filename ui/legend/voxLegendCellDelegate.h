#pragma once

#include <QStyledItemDelegate>

class QPicture;
class TvoxGISControlLegend;

// Draws the legend's cells by their kind: a disabled text or check box looks disabled. A value
// row's sample is played, stretched into 16 x 16 pixels, at the start of its Caption cell. Cells
// are read-only: editing in the legend comes with its own step.
class TvoxLegendCellDelegate : public QStyledItemDelegate
{
public:
  explicit TvoxLegendCellDelegate(TvoxGISControlLegend *ALegend);

  QWidget *createEditor(QWidget *AParent, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override;
  void paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override;
  QSize sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override;

protected:
  void initStyleOption(QStyleOptionViewItem *AOption, const QModelIndex &AIndex) const override;

private:
  // The sample shown in the cell: a value row's drawn picture in its Caption cell while the
  // legend shows value-row images; nil otherwise.
  const QPicture *SampleOf(const QModelIndex &AIndex, QSize &ASize) const;

  TvoxGISControlLegend *FLegend;
};
