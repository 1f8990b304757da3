/*
 * Checks that ProcessPaintMessages delivers a waiting repaint at once but leaves a due timer to
 * ordinary event processing.
 */
#include "app/voxPaintMessages.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class PaintCounter : public QWidget
{
public:
  int Paints = 0;

protected:
  void paintEvent(QPaintEvent *) override { ++Paints; }
};

} // namespace

TEST(ProcessPaintMessages, PaintsWhatWaitsAndRunsNothingElse)
{
  PaintCounter widget;
  widget.resize(50, 50);
  widget.show();
  // The first paint may need several rounds; the limit keeps the test from hanging.
  for (int i = 0; i < 50 && widget.Paints == 0; ++i)
    QApplication::processEvents();
  ASSERT_GT(widget.Paints, 0);

  const int before = widget.Paints;
  bool timerRan = false;
  // Due at once, so any general event processing would run it.
  QTimer::singleShot(0, [&] { timerRan = true; });
  widget.update();
  ProcessPaintMessages();
  EXPECT_EQ(widget.Paints, before + 1);
  EXPECT_FALSE(timerRan);
  ProcessPaintMessages();
  EXPECT_EQ(widget.Paints, before + 1);  // nothing left to paint
  QApplication::processEvents();
  EXPECT_TRUE(timerRan);
}
