/*
 * Lays items out from left to right and wraps to a new row when the next one does not fit. Arrange
 * does this both for measuring (heightForWidth) and for placing (setGeometry), so the height
 * announced for a width matches the rows later made at that width. The layout owns the items in
 * its list until takeAt hands them out.
 */
#include "app/voxFlowLayout.h"

#include <QWidget>

#include <algorithm>

TvoxFlowLayout::TvoxFlowLayout(QWidget *AParent, int AHorizontalSpacing, int AVerticalSpacing)
  : QLayout(AParent), FHorizontalSpacing(AHorizontalSpacing), FVerticalSpacing(AVerticalSpacing)
{
}

TvoxFlowLayout::~TvoxFlowLayout()
{
  // takeAt returns null once the list is empty, which ends the loop. Deleting a widget's layout
  // item does not delete the widget.
  while (QLayoutItem *item = takeAt(0))
    delete item;
}

void TvoxFlowLayout::addItem(QLayoutItem *AItem)
{
  FItems.append(AItem);
}

int TvoxFlowLayout::count() const
{
  return int(FItems.size());
}

QLayoutItem *TvoxFlowLayout::itemAt(int AIndex) const
{
  return AIndex >= 0 && AIndex < FItems.size() ? FItems.at(AIndex) : nullptr;
}

// The caller takes over the item. An index out of range must give null, as Qt walks layouts until
// it gets one.
QLayoutItem *TvoxFlowLayout::takeAt(int AIndex)
{
  return AIndex >= 0 && AIndex < FItems.size() ? FItems.takeAt(AIndex) : nullptr;
}

Qt::Orientations TvoxFlowLayout::expandingDirections() const
{
  return {};
}

bool TvoxFlowLayout::hasHeightForWidth() const
{
  return true;
}

int TvoxFlowLayout::heightForWidth(int AWidth) const
{
  // The zero height is harmless, since Arrange wraps by width alone.
  return Arrange(QRect(0, 0, AWidth, 0), true);
}

QSize TvoxFlowLayout::minimumSize() const
{
  // The widest item alone on a row.
  QSize size;
  // The size hint counts here because Arrange gives items exactly that size, never less.
  for (const QLayoutItem *item : FItems)
    if (!item->isEmpty())
      size = size.expandedTo(item->minimumSize().expandedTo(item->sizeHint()));
  const QMargins margins = contentsMargins();
  return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize TvoxFlowLayout::sizeHint() const
{
  // Everything on one row.
  int width = 0;
  int height = 0;
  for (const QLayoutItem *item : FItems) {
    if (item->isEmpty())
      continue;
    width += (width > 0 ? FHorizontalSpacing : 0) + item->sizeHint().width();
    height = std::max(height, item->sizeHint().height());
  }
  const QMargins margins = contentsMargins();
  return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void TvoxFlowLayout::setGeometry(const QRect &ARect)
{
  QLayout::setGeometry(ARect);
  Arrange(ARect, false);
}

int TvoxFlowLayout::Arrange(const QRect &ARect, bool AMeasureOnly) const
{
  const QRect area = ARect.marginsRemoved(contentsMargins());
  int x = area.x();
  int y = area.y();
  int rowHeight = 0;
  for (QLayoutItem *item : FItems) {
    if (item->isEmpty())
      continue;
    const QSize size = item->sizeHint();
    // An item that does not fit the rest of the row starts the next one (unless it is the first).
    if (x > area.x() && x + size.width() > area.x() + area.width()) {
      x = area.x();
      y += rowHeight + FVerticalSpacing;
      rowHeight = 0;
    }
    if (!AMeasureOnly)
      item->setGeometry(QRect(QPoint(x, y), size));
    x += size.width() + FHorizontalSpacing;
    rowHeight = std::max(rowHeight, size.height());
  }
  const QMargins margins = contentsMargins();
  // Turns the last row's bottom edge into a height that includes both margins. At width 100
  // without margins and with spacing 5, items of 60x20 and 50x30 take two rows: the second starts
  // at 25, giving 55.
  return y + rowHeight - ARect.y() + margins.bottom();
}
