/*
 * Drives a real string grid through wheel events, column resizing, row deletion and in-place
 * editing. StringGridForm gives each test its own shown grid of 50 numbered rows, too tall for its
 * height, so the vertical bar has room to move and the first column tells which row is where.
 */
#include "ui/legend/GisStringGrid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

struct StringGridForm
{
  StringGridForm()
  {
    grid.setColumnCount(2);
    grid.setRowCount(50);
    for (int row = 0; row < 50; ++row)
      grid.SetCells(0, row, QString::number(row));
    grid.resize(200, 150);
    grid.show();
  }

  bool Wheel(int _delta)
  {
    const QPointF at(50, 50);
    QWheelEvent event(at, grid.viewport()->mapToGlobal(at), QPoint(), QPoint(0, _delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // A new event starts out accepted, so it is cleared first and the result tells whether the
    // grid took it.
    event.ignore();
    QApplication::sendEvent(grid.viewport(), &event);
    return event.isAccepted();
  }

  TGIS_StringGrid grid;
};

} // namespace

TEST(StringGrid, ScrollsOneLinePerWheelNotch)
{
  StringGridForm f;
  QScrollBar *bar = f.grid.verticalScrollBar();
  ASSERT_EQ(bar->value(), 0);
  const struct
  {
    int Delta;
    int Line;
  } steps[] = {{-120, 1}, {-240, 3}, {120, 2}, {-60, 2}, {-60, 3}};
  for (const auto &step : steps) {
    EXPECT_TRUE(f.Wheel(step.Delta));
    EXPECT_EQ(bar->value(), step.Line) << step.Delta;
  }
}

TEST(StringGrid, ReportsColumnResizes)
{
  StringGridForm f;
  int resizes = 0;
  f.grid.OnColumnResize = [&resizes](TGIS_StringGrid *) { ++resizes; };
  f.grid.setColumnWidth(1, 120);
  EXPECT_EQ(resizes, 1);
}

TEST(StringGrid, DeletesRowsAndHidesTheEditor)
{
  StringGridForm f;
  f.grid.DeleteRowEx(0);
  EXPECT_EQ(f.grid.rowCount(), 49);
  EXPECT_EQ(f.grid.Cells(0, 0), QStringLiteral("1"));

  // SetCells and Cells take the column first, Qt's calls the row first: (1, 2) here is item(2, 1)
  // below.
  f.grid.SetCells(1, 2, QStringLiteral("old"));
  f.grid.setCurrentCell(2, 1);
  f.grid.editItem(f.grid.item(2, 1));
  auto *editor = qobject_cast<QLineEdit *>(f.grid.indexWidget(f.grid.model()->index(2, 1)));
  ASSERT_NE(editor, nullptr);
  editor->setText(QStringLiteral("typed"));
  f.grid.HideEditor();
  EXPECT_EQ(f.grid.indexWidget(f.grid.model()->index(2, 1)), nullptr);
  EXPECT_EQ(f.grid.Cells(1, 2), QStringLiteral("typed"));
}
