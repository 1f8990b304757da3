/*
 * Addresses a table widget's cells as column then row, the reverse of Qt's order, and passes
 * header width changes to one optional callback.
 */
#include "ui/legend/GisStringGrid.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

constexpr int WheelNotch = 120;

} // namespace

TGIS_StringGrid::TGIS_StringGrid(QWidget *_parent) : QTableWidget(_parent)
{
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
    if (OnColumnResize)
      OnColumnResize(this);
  });
}

QString TGIS_StringGrid::Cells(int _col, int _row) const
{
  const QTableWidgetItem *cell = item(_row, _col);
  return cell ? cell->text() : QString();
}

void TGIS_StringGrid::SetCells(int _col, int _row, const QString &_text)
{
  if (QTableWidgetItem *cell = item(_row, _col))
    cell->setText(_text);
  else
    setItem(_row, _col, new QTableWidgetItem(_text));
}

void TGIS_StringGrid::DeleteRowEx(int _row)
{
  removeRow(_row);
}

void TGIS_StringGrid::HideEditor()
{
  if (state() != QAbstractItemView::EditingState)
    return;
  // An open cell editor is found through indexWidget. Its text is committed before it closes,
  // because NoHint by itself does not save it.
  if (QWidget *editor = indexWidget(currentIndex())) {
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
}

void TGIS_StringGrid::wheelEvent(QWheelEvent *_event)
{
  // Three deltas of 50 add up to 150: one notch scrolls one row, and 30 stays for the next event.
  FWheelRemainder += _event->angleDelta().y();
  const int notches = FWheelRemainder / WheelNotch;
  FWheelRemainder -= notches * WheelNotch;
  verticalScrollBar()->setValue(verticalScrollBar()->value() - notches);
  _event->accept();
}
