#pragma once

#include <QTableWidget>

#include <functional>

// A string grid that tells when a column's width changes and scrolls one line per wheel notch.
class TGIS_StringGrid : public QTableWidget
{
public:
  explicit TGIS_StringGrid(QWidget *_parent = nullptr);

  // The text of a cell (column, row, as the grid's callers address it); empty for an empty cell.
  QString Cells(int _col, int _row) const;
  void SetCells(int _col, int _row, const QString &_text);
  // Deletes the row.
  void DeleteRowEx(int _row);
  // Ends in-place editing, keeping what was typed.
  void HideEditor();

  // Fires when a column's width changes.
  std::function<void(TGIS_StringGrid *_sender)> OnColumnResize;

protected:
  void wheelEvent(QWheelEvent *_event) override;

private:
  // Wheel movement short of a notch (high-resolution wheels and touch pads send parts of one).
  int FWheelRemainder = 0;
};
