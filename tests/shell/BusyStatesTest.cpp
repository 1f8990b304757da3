/*
 * Feeds busy reports, each a position and an end, into TvoxBusyStates and checks the progress bar,
 * the read-out labels, the override cursor and the stack of levels. The table test compares the
 * display after each report and the error log after the last; the other two look at what a level
 * stores and at the hourglass. The log sink and Qt's cursor stack are shared by the whole process,
 * so each case empties the log first.
 */
#include "tests/app/RecordingEventLogSink.h"

#include "shell/voxBusyStates.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

#include <gtest/gtest.h>

namespace {

// The current sink must be a RecordingEventLogSink: for another type the cast gives null, which is
// dereferenced here.
RecordingEventLogSink &BusyStatesEventLog()
{
  return *std::dynamic_pointer_cast<RecordingEventLogSink>(CurrentEventLogSink());
}

// The main window's status bar as far as busy states concern it.
struct StatusBar
{
  StatusBar()
  {
    bar.addWidget(&panel0);
    bar.addWidget(&panel1);
    bar.addWidget(&panel2);
    bar.addWidget(&panel3);
  }

  // Declared first and so destroyed last: addWidget makes the bar the panels' parent, and a parent
  // deletes the children it still has. By then the panels have already left it.
  QStatusBar bar;
  QLabel panel0{QStringLiteral("Ready")};
  QLabel panel1{QStringLiteral("X: 1")};
  QLabel panel2{QStringLiteral("Y: 2")};
  QProgressBar panel3;
};

// One report and what the display shows after it: -1 as value for a marquee, -2 for idle (bar
// hidden, read-out shown, normal cursor).
struct Step
{
  int pos;
  int end;
  int value;
  size_t levels;
};

constexpr int Marquee = -1;
constexpr int Idle = -2;

struct Case
{
  const char *name;
  std::vector<Step> steps;
  std::vector<const char *> logged;
};

// Position 0 with end -1 opens a level, -1 with -1 closes one. Values are thousandths: 1 of 2000
// is 0.5 and gives 0, 3 of 2000 is 1.5 and gives 2. With no level open, 2 of 4 logs stage 2, 4 of
// 4 logs stage 3 as a close does, and 0 of 10 logs nothing.
const Case cases[] = {
    {"progress of one level",
     {{0, -1, Marquee, 1}, {1, 4, 250, 1}, {2, 4, 500, 1}, {4, 4, 1000, 1}, {-1, -1, Idle, 0}},
     {}},
    {"two nested opens need two closes",
     {{0, -1, Marquee, 1}, {0, -1, Marquee, 2}, {-1, -1, Marquee, 1}, {-1, -1, Idle, 0}},
     {}},
    {"closing a nested level shows the outer progress again",
     {{0, -1, Marquee, 1}, {3, 6, 500, 1}, {0, -1, Marquee, 2}, {1, 3, 333, 2}, {-1, -1, 500, 1},
      {-1, -1, Idle, 0}},
     {}},
    {"an outer complete level shows full again",
     {{0, -1, Marquee, 1}, {5, 5, 1000, 1}, {0, -1, Marquee, 2}, {1, 8, 125, 2}, {-1, -1, 1000, 1}},
     {}},
    {"an inner level's progress does not survive it",
     {{0, -1, Marquee, 1}, {0, -1, Marquee, 2}, {1, 2, 500, 2}, {-1, -1, Marquee, 1}},
     {}},
    {"rounding to thousandths goes half to even",
     {{0, -1, Marquee, 1}, {1, 2000, 0, 1}, {3, 2000, 2, 1}, {1, 3, 333, 1}, {2, 3, 667, 1}},
     {}},
    {"reports that fit no rule change nothing",
     {{0, 10, Idle, 0}, {0, -1, Marquee, 1}, {1, 4, 250, 1}, {0, 10, 250, 1}, {5, 4, 250, 1}, {-1, 3, 250, 1},
      {0, 0, 250, 1}, {-2, -1, 250, 1}},
     {}},
    {"a close without an open level",
     {{-1, -1, Idle, 0}},
     {"Invalid busy event state! Stack is empty in stage 3."}},
    {"progress without an open level",
     {{0, -1, Marquee, 1}, {-1, -1, Idle, 0}, {2, 4, Idle, 0}, {4, 4, Idle, 0}},
     {"Invalid busy event state! Stack is empty in stage 2.", "Invalid busy event state! Stack is empty in stage 3."}},
};

} // namespace

TEST(BusyStates, FollowTheBusyEventProtocol)
{
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    BusyStatesEventLog().Entries.clear();
    StatusBar status;
    // Some cases end with a level still open, so the cursor check after the loop also needs this
    // object's destruction to give the cursor back. Declared after the status bar, it goes before
    // the widgets it points to.
    TvoxBusyStates busy(&status.panel3, &status.panel3, {&status.panel1, &status.panel2});
    EXPECT_TRUE(status.panel3.isHidden());
    QObject sender;
    int index = 0;
    for (const Step &step : c.steps) {
      SCOPED_TRACE(index++);
      bool abort = false;
      busy.ProjectBusyEvent(&sender, step.pos, step.end, QStringLiteral("Loading layers"), abort);
      EXPECT_FALSE(abort);
      EXPECT_EQ(busy.States().size(), step.levels);
      if (step.value == Idle) {
        // isHidden reads the widget's own flag; the status bar is never shown, so isVisible would
        // be false for every panel.
        EXPECT_TRUE(status.panel3.isHidden());
        EXPECT_FALSE(status.panel1.isHidden());
        EXPECT_FALSE(status.panel2.isHidden());
        EXPECT_FALSE(busy.HourGlassOn());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(status.panel3.format(), QString());
        EXPECT_EQ(status.panel3.value(), 0);
        continue;
      }
      EXPECT_FALSE(status.panel3.isHidden());
      EXPECT_TRUE(status.panel1.isHidden());
      EXPECT_TRUE(status.panel2.isHidden());
      EXPECT_TRUE(busy.HourGlassOn());
      ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
      EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
      EXPECT_EQ(status.panel3.format(), QStringLiteral("Please wait..."));
      EXPECT_EQ(busy.Marquee(), step.value == Marquee);
      if (step.value != Marquee) {
        EXPECT_EQ(status.panel3.value(), step.value);
      }
    }
    std::vector<QString> logged;
    for (const TEventLogEntry &entry : BusyStatesEventLog().Entries) {
      EXPECT_EQ(entry.Type, EVENTLOG_ERROR_TYPE);
      EXPECT_EQ(entry.EventId, 1u);
      EXPECT_EQ(entry.Category, 0u);
      logged.push_back(entry.Message);
    }
    EXPECT_EQ(logged, std::vector<QString>(c.logged.begin(), c.logged.end()));
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);  // every case gave the cursor back
}

TEST(BusyStates, KeepTheReportedTextAndAbortRequestInTheLevel)
{
  StatusBar status;
  TvoxBusyStates busy(&status.panel3, &status.panel3, {&status.panel1, &status.panel2});
  QObject window;
  bool abort = true;
  busy.ProjectBusyEvent(&window, 0, -1, QStringLiteral("Opening project"), abort);
  // Updates the open level instead of adding one. The new text goes into the state only; the bar's
  // format stays fixed.
  busy.ProjectBusyEvent(&window, 2, 8, QStringLiteral("Layer 2 of 8"), abort);
  ASSERT_EQ(busy.States().size(), 1u);
  const TBusyEventState &state = busy.States().back();
  EXPECT_EQ(state.FSender, &window);
  EXPECT_EQ(state.FPos, 2);
  EXPECT_EQ(state.FEnd, 8);
  EXPECT_EQ(state.FText, QStringLiteral("Layer 2 of 8"));
  EXPECT_TRUE(state.FAbort);
  EXPECT_TRUE(abort);  // never changed by the main window
  EXPECT_EQ(status.panel3.format(), QStringLiteral("Please wait..."));
}

TEST(BusyStates, TheHourglassDoesNotNest)
{
  StatusBar status;
  TvoxBusyStates busy(&status.panel3, &status.panel3, {&status.panel1, &status.panel2});
  QGuiApplication::setOverrideCursor(Qt::CrossCursor);  // the cursor before
  busy.SetHourGlassOn();
  // Qt stacks override cursors. Had this second call pushed another wait cursor, the single
  // SetHourGlassOff below would still leave a wait cursor showing.
  busy.SetHourGlassOn();
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  busy.SetHourGlassOff();
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
  // With the hourglass already off this must not pop the cross cursor, which belongs to the test.
  busy.SetHourGlassOff();
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
  QGuiApplication::restoreOverrideCursor();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
