// Long work inside the viewer: the busy stack with its progress events, the hourglass with the
// Esc check, and the repaint lock.

#include "gis/viewer/GisViewer.h"

#include "gis/core/GisException.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisResource.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>

namespace {

constexpr int64_t CursorDelay = 500;
constexpr int64_t ShakeInterval = 2500;

// The order matters: the busy methods test Marker < BusyNoHourglass, so BusyNormal and
// BusyNoEvents both run the hourglass, while only BusyNormal reaches OnBusy. A new marker must be
// placed with that comparison in mind.
enum TBusyMarker : int32_t {
  BusyNormal = 0,
  BusyNoEvents = 1,
  BusyNoHourglass = 2,
};

[[noreturn]] void BadCall(const char *_operation)
{
  throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_BAD_CALL), QString::fromLatin1(_operation), 0);
}

bool IsUserInput(QEvent::Type _type)
{
  switch (_type) {
  case QEvent::KeyPress:
  case QEvent::KeyRelease:
  case QEvent::ShortcutOverride:
  case QEvent::Shortcut:
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonRelease:
  case QEvent::MouseButtonDblClick:
  case QEvent::MouseMove:
  case QEvent::Wheel:
  case QEvent::TouchBegin:
  case QEvent::TouchUpdate:
  case QEvent::TouchEnd:
  case QEvent::TabletPress:
  case QEvent::TabletRelease:
  case QEvent::TabletMove:
  case QEvent::ContextMenu:
  case QEvent::InputMethod:
    return true;
  default:
    return false;
  }
}

// While the events waiting are pumped in the middle of busy work, the reader may only stop it:
// Esc interrupts, every other input is swallowed, and everything else (painting, timers) runs.
class TBusyInputFilter : public QObject
{
public:
  bool EscPressed = false;

protected:
  bool eventFilter(QObject *, QEvent *_event) override
  {
    if (!IsUserInput(_event->type()))
      return false;
    if (_event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(_event)->key() == Qt::Key_Escape)
      EscPressed = true;
    // True stops the event here, so the Esc that was just noted does not reach a control either.
    return true;
  }
};

} // namespace

// --- Busy stack --------------------------------------------------------------------------------

void TGIS_Viewer::BusyPrepare(TGIS_Object *_sender, const QString &_text)
{
  TBusyEntry entry{_text, BusyNormal};
  if (_text.isEmpty())
    entry.Text = GisLocalizedText(GIS_RS_BUSY_DEFAULT);
  else if (_text == u"$NOEVENTS")
    entry = {QString(), BusyNoEvents};
  else if (_text == u"$NOHOURGLASS")
    entry = {QString(), BusyNoHourglass};
  // The entry is pushed for the silent markers too, because BusyShake and BusyRelease read the
  // marker from the top of the stack. Each prepare therefore needs its own release, in reverse
  // order.
  FBusyText.push_back(entry);

  if (entry.Marker < BusyNoHourglass)
    HourglassPrepare();
  if (entry.Marker == BusyNormal && OnBusy) {
    // The handler's answer is dropped here. Position 0 with end -1 announces the start;
    // BusyRelease announces the end with -1 and -1.
    bool abort = false;
    OnBusy(_sender, 0, -1, abort);
  }
}

void TGIS_Viewer::BusyShake(TGIS_Object *_sender, int64_t _pos, int64_t _end, bool &_abort)
{
  if (FBusyText.empty())
    BadCall("BusyShake");
  // Only the innermost entry decides: a "$NOEVENTS" step nested in normal work keeps OnBusy quiet
  // until it is released.
  const int32_t marker = FBusyText.back().Marker;
  const bool interrupted = marker < BusyNoHourglass ? HourglassShake() : false;
  if (marker == BusyNormal && OnBusy)
    OnBusy(_sender, int32_t(_pos), int32_t(_end), _abort);
  else
    _abort = interrupted;
}

void TGIS_Viewer::BusyRelease(TGIS_Object *)
{
  if (FBusyText.empty())
    BadCall("BusyRelease");
  const int32_t marker = FBusyText.back().Marker;
  if (marker < BusyNoHourglass)
    HourglassRelease();
  if (marker == BusyNormal && OnBusy) {
    bool abort = false;
    OnBusy(this, -1, -1, abort);
  }
  FBusyText.pop_back();
}

// --- Hourglass ---------------------------------------------------------------------------------

void TGIS_Viewer::ShowBusyCursor(bool _on)
{
  // Override cursors belong to QGuiApplication, so a console program, or one with no application
  // object, skips them.
  if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
    return;
  if (_on)
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  else
    QGuiApplication::restoreOverrideCursor();
}

void TGIS_Viewer::HourglassPrepare()
{
  // Only the outermost call starts the clocks and clears the interrupt. A nested call just raises
  // the level, so an Esc noted earlier still stops the whole work.
  if (hourglassState.Level == 0) {
    const int64_t now = FTickSource();
    hourglassState.CursorTime = now;
    hourglassState.ShakeTime = now;
    hourglassState.CursorShown = false;
    hourglassState.Interrupted = false;
    hourglassState.Window = TopWindow();
  }
  ++hourglassState.Level;
}

bool TGIS_Viewer::HourglassShake()
{
  if (hourglassState.Level <= 0)
    return hourglassState.Interrupted;
  const int64_t now = FTickSource();
  // The cursor waits for the delay, so short work does not flicker: with a start at 1000, a shake
  // at 1500 shows nothing and one at 1501 shows it. CursorShown keeps the override from being set
  // twice, since Qt stacks overrides and the release restores one.
  if (now - hourglassState.CursorTime > CursorDelay) {
    if (!hourglassState.CursorShown) {
      ShowBusyCursor(true);
      hourglassState.CursorShown = true;
    }
    hourglassState.CursorTime = now;
  }
  if (now - hourglassState.ShakeTime > ShakeInterval) {
    ShowPartlyPaintedCache();
    hourglassState.ShakeTime = now;
    if (FInterruptByEsc && hourglassState.Window && QCoreApplication::instance()) {
      TBusyInputFilter filter;
      // Installed on the application object, the filter sees an event before the receiver does. It
      // lives on the stack and is taken off right after the pump, so input is swallowed only
      // during it.
      QCoreApplication::instance()->installEventFilter(&filter);
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
      QCoreApplication::instance()->removeEventFilter(&filter);
      if (filter.EscPressed)
        Interrupt();
    }
  }
  return hourglassState.Interrupted;
}

bool TGIS_Viewer::HourglassShakeEx()
{
  // A zero time makes the interval count as elapsed once the tick source is past 2500, so the
  // partial picture and the Esc check come at once instead of at the next interval.
  hourglassState.ShakeTime = 0;
  return HourglassShake();
}

void TGIS_Viewer::Interrupt()
{
  // Outside busy work the request is ignored, as there is nothing to stop.
  if (hourglassState.Level > 0)
    hourglassState.Interrupted = true;
}

void TGIS_Viewer::HourglassRelease()
{
  if (hourglassState.Level == 0)
    BadCall("HourglassRelease");
  --hourglassState.Level;
  // Inner releases leave the cursor and the interrupt flag alone; the outermost one undoes both,
  // so the next work starts clean.
  if (hourglassState.Level == 0) {
    if (hourglassState.CursorShown) {
      ShowBusyCursor(false);
      hourglassState.CursorShown = false;
    }
    hourglassState.Interrupted = false;
    hourglassState.Window = nullptr;
  }
}

// --- Repaint lock ------------------------------------------------------------------------------

void TGIS_Viewer::Lock()
{
  ++FLocked.Level;
}

void TGIS_Viewer::Unlock()
{
  UnlockNoInvalidate();
  // Only the release that reaches level 0 issues the collected repaint. Pending is cleared first,
  // so a request made during InvalidateExtent is not wiped afterwards.
  if (FLocked.Level == 0 && FLocked.Pending) {
    FLocked.Pending = false;
    InvalidateExtent(FLocked.Extent, FLocked.Full);
  }
}

void TGIS_Viewer::UnlockNoInvalidate()
{
  // The level stops at 0, so a surplus unlock cannot cancel a later Lock. A pending repaint stays
  // recorded for a later Unlock.
  if (FLocked.Level > 0)
    --FLocked.Level;
}

void TGIS_Viewer::InvalidateWholeMap()
{
  InvalidateExtent(FExtent, true);
}
