/*
 * Drives the viewer's nested busy and hourglass states, and its lock count, without waiting for
 * real time. A prepare call opens a state, shake calls report progress and look for Esc, and a
 * release call closes the innermost state, so the calls must pair up. The clocked tests move the
 * tick value themselves between shakes, since the hourglass cursor and the look at pending input
 * both depend on elapsed time. Input is posted to a counting target, which shows whether the
 * viewer took an event or let it through.
 */
#include "tests/gis/viewer/ViewerTestSupport.h"

#include "gis/core/GisException.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>

namespace {

// A viewer on a clock the test moves by hand.
struct TClockedViewer
{
  TClockedViewer()
  {
    // The lambda keeps the address of this object, so an instance must stay where it was built and
    // must not be copied or moved.
    viewer.SetTickSource([this] { return now; });
  }
  // Declared before the viewer: members are destroyed in reverse order, so the tick source can
  // still read it while the viewer is being destroyed.
  int64_t now = 1000;
  TTestViewer viewer;
};

// One OnBusy call as the handler received it; the start comes as (0, -1) and the end as (-1, -1).
struct TBusyCall
{
  int32_t Pos;
  int32_t End;
};

// Counts the input that reaches it.
class TInputTarget : public QObject
{
public:
  int KeyPresses = 0;
  int MousePresses = 0;

protected:
  bool event(QEvent *_event) override
  {
    if (_event->type() == QEvent::KeyPress)
      ++KeyPresses;
    else if (_event->type() == QEvent::MouseButtonPress)
      ++MousePresses;
    return QObject::event(_event);
  }
};

// Queues the click ahead of Esc, so the viewer has to get past the click to find the key. The
// event queue owns the posted events, which is why they are made with new and not deleted here.
void PostEscAndClick(QObject *_target)
{
  QCoreApplication::postEvent(_target, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5),
                                                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(_target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
}

// Gives the message only when its number is 0006. No exception and an error of another number both
// give an empty string, so the caller's contains() check fails for either.
QString BadCallText(const std::function<void()> &_call)
{
  try {
    _call();
  } catch (const EGIS_Exception &e) {
    return e.Message().startsWith(QStringLiteral("0006 ")) ? e.Message() : QString();
  }
  return QString();
}

} // namespace

// Opens three states, of which only the outermost reports. The markers silence the inner two, so
// their shakes and releases must not reach OnBusy.
TEST(GisViewerBusy, StatesReportProgressByTheirMarker)
{
  TClockedViewer clock;
  TTestViewer &viewer = clock.viewer;
  std::vector<TBusyCall> calls;
  viewer.OnBusy = [&](TGIS_Object *, int32_t _pos, int32_t _end, bool &) { calls.push_back({_pos, _end}); };

  viewer.BusyPrepare(nullptr, QString());
  EXPECT_EQ(viewer.BusyText(), QStringLiteral("Busy"));
  bool abort = false;
  viewer.BusyShake(nullptr, 5, 10, abort);
  viewer.BusyPrepare(nullptr, QStringLiteral("$NOEVENTS"));
  EXPECT_EQ(viewer.BusyText(), QString());
  EXPECT_EQ(viewer.GetBusyTopObject(), 1);
  viewer.BusyShake(nullptr, 6, 10, abort);
  viewer.BusyPrepare(nullptr, QStringLiteral("$NOHOURGLASS"));
  EXPECT_EQ(viewer.GetBusyTopObject(), 2);
  EXPECT_EQ(viewer.BusyLevel(), 3);
  // Ten seconds is far past the half second after which a state that allows the hourglass would
  // change the cursor.
  clock.now += 10000;
  viewer.BusyShake(nullptr, 7, 10, abort);
  // Neither events nor the hourglass cursor come from the silent state.
  EXPECT_TRUE(viewer.CursorChanges.empty());
  viewer.BusyRelease(nullptr);
  viewer.BusyRelease(nullptr);
  viewer.BusyRelease(nullptr);
  EXPECT_FALSE(viewer.IsBusy());

  // Three prepares, three shakes and three releases leave three calls: the start, the shake at 5
  // of 10, and the last release.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].Pos, 0);
  EXPECT_EQ(calls[0].End, -1);
  EXPECT_EQ(calls[1].Pos, 5);
  EXPECT_EQ(calls[2].Pos, -1);
  EXPECT_EQ(calls[2].End, -1);
}

TEST(GisViewerBusy, HourglassCursorAfterHalfASecond)
{
  TClockedViewer clock;
  TTestViewer &viewer = clock.viewer;
  viewer.BusyPrepare(nullptr, QStringLiteral("$NOEVENTS"));
  bool abort = false;
  clock.now += 400;
  viewer.BusyShake(nullptr, 1, 2, abort);
  EXPECT_TRUE(viewer.CursorChanges.empty());
  clock.now += 200;
  viewer.BusyShake(nullptr, 1, 2, abort);
  // A second shake at the same tick must not switch the cursor on again; the list would then hold
  // two true entries before the false.
  viewer.BusyShake(nullptr, 1, 2, abort);
  viewer.BusyRelease(nullptr);
  EXPECT_EQ(viewer.CursorChanges, (std::vector<bool>{true, false}));
}

// At 2000 ticks the shake leaves the queue alone, at 2600 it looks and finds Esc. The click queued
// before the key is dropped as well, so both counters stay at 0.
TEST(GisViewerBusy, EscInterruptsAtTheNextCheckAndOtherInputIsSwallowed)
{
  TClockedViewer clock;
  TTestViewer &viewer = clock.viewer;
  TInputTarget window;
  viewer.Window = &window;

  viewer.BusyPrepare(nullptr, QStringLiteral("$NOEVENTS"));
  PostEscAndClick(&window);
  bool abort = false;
  clock.now += 2000;
  viewer.BusyShake(nullptr, 1, 10, abort);
  EXPECT_FALSE(abort);  // not yet time to look at the input
  clock.now += 600;
  viewer.BusyShake(nullptr, 2, 10, abort);
  EXPECT_TRUE(abort);
  EXPECT_EQ(window.KeyPresses, 0);
  EXPECT_EQ(window.MousePresses, 0);
  viewer.BusyRelease(nullptr);

  // Once the work is over the state is clear, and input reaches the window again.
  EXPECT_FALSE(viewer.HourglassShake());
  PostEscAndClick(&window);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(window.KeyPresses, 1);
  EXPECT_EQ(window.MousePresses, 1);
}

TEST(GisViewerBusy, EscIsIgnoredWhenInterruptionIsOff)
{
  TClockedViewer clock;
  TTestViewer &viewer = clock.viewer;
  TInputTarget window;
  viewer.Window = &window;
  viewer.SetInterruptByEsc(false);
  viewer.HourglassPrepare();
  PostEscAndClick(&window);
  // Later than the 2600 ticks at which Esc is found in the test above, so the false result comes
  // from the setting and not from too short a wait.
  clock.now += 3000;
  EXPECT_FALSE(viewer.HourglassShake());
  viewer.HourglassRelease();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(window.KeyPresses, 1);
}

TEST(GisViewerBusy, UnbalancedReleasesNameTheCall)
{
  TTestViewer viewer;
  bool abort = false;
  EXPECT_TRUE(BadCallText([&] { viewer.BusyRelease(nullptr); }).contains(QStringLiteral("BusyRelease")));
  EXPECT_TRUE(BadCallText([&] { viewer.BusyShake(nullptr, 0, 0, abort); }).contains(QStringLiteral("BusyShake")));
  EXPECT_TRUE(BadCallText([&] { viewer.HourglassRelease(); }).contains(QStringLiteral("HourglassRelease")));
  // Interrupt outside any hourglass does nothing.
  viewer.Interrupt();
  // Unlike BusyShake, this call raises nothing when no state is open.
  EXPECT_FALSE(viewer.HourglassShake());
}

// Locks are counted: two Lock calls need two Unlock calls, and the two invalidations made
// meanwhile end in a single one at the last Unlock. Unlocks beyond the count change nothing.
TEST(GisViewerBusy, UnlockInvalidatesOnceWhatWasCollected)
{
  TTestViewer viewer;
  viewer.Lock();
  viewer.Lock();
  viewer.InvalidateExtent({0, 0, 1, 1}, false);
  viewer.InvalidateWholeMap();
  EXPECT_EQ(viewer.Invalidated, 0);
  viewer.Unlock();
  EXPECT_TRUE(viewer.IsLocked());
  EXPECT_EQ(viewer.Invalidated, 0);
  viewer.Unlock();
  EXPECT_EQ(viewer.Invalidated, 1);
  viewer.Unlock();
  viewer.Unlock();
  EXPECT_FALSE(viewer.IsLocked());
  EXPECT_EQ(viewer.Invalidated, 1);
  viewer.Lock();
  viewer.Unlock();
  EXPECT_EQ(viewer.Invalidated, 1);  // nothing was collected
}
