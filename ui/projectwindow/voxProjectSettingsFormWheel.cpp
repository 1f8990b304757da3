// The window's application hooks: the mouse wheel over the map zooms it, and the status of the
// window's commands is brought up to date after input.
#include "ui/projectwindow/voxProjectSettingsForm.h"

#include "app/voxTreeListHelpers.h"
#include "gis/core/GisPointsAndExtents.h"
#include "ui/mapcontrol/GisViewerWnd.h"
#include "ui/projectwindow/voxWheelZoomPlace.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace {

// One notch of a mouse wheel; touchpads report fractions of it.
constexpr int WheelDeltaPerStep = 120;
constexpr double WheelZoomFactor = 1.2;
// Status updates wait for input to settle.
constexpr int StatusUpdateDelayMs = 100;

// Hands every event of the application to the window's OnMessage handler (when one is set).
class TvoxApplicationEventsHook : public QObject
{
public:
  explicit TvoxApplicationEventsHook(TvoxProjectSettingsForm *AForm) : QObject(AForm), FForm(AForm) {}

protected:
  bool eventFilter(QObject *, QEvent *AEvent) override
  {
    auto &handler = FForm->aevApplicationEvents().OnMessage;
    if (!handler)
      return false;
    bool handled = false;
    handler(AEvent, handled);
    return handled;
  }

private:
  TvoxProjectSettingsForm *FForm;
};

} // namespace

void TvoxProjectSettingsForm::InstallApplicationHooks()
{
  FStatusUpdateTimer = new QTimer(this);
  FStatusUpdateTimer->setSingleShot(true);
  FStatusUpdateTimer->setInterval(StatusUpdateDelayMs);
  QObject::connect(FStatusUpdateTimer, &QTimer::timeout, this, [this] { UpdateStatusVariables(); });
  FApplicationEvents.OnMessage = [this](QEvent *AMessage, bool &AHandled) {
    aevApplicationEventsMessage(AMessage, AHandled);
  };
  FApplicationHook = new TvoxApplicationEventsHook(this);
  if (qApp)
    qApp->installEventFilter(FApplicationHook);
}

void TvoxProjectSettingsForm::RemoveApplicationHooks()
{
  FApplicationEvents.OnMessage = nullptr;
  if (qApp && FApplicationHook)
    qApp->removeEventFilter(FApplicationHook);
}

void TvoxProjectSettingsForm::aevApplicationEventsMessage(QEvent *AMessage, bool &AHandled)
{
  AHandled = false;
  if (!AMessage)
    return;
  switch (AMessage->type()) {
  case QEvent::MouseButtonRelease:
  case QEvent::KeyRelease:
    if (!FClosed && FStatusUpdateTimer)
      FStatusUpdateTimer->start();
    break;
  case QEvent::Wheel:
    AHandled = HandleMouseWheel(static_cast<QWheelEvent *>(AMessage));
    break;
  case QEvent::KeyPress:
    AHandled = HandleKeypadCommandKey(static_cast<QKeyEvent *>(AMessage));
    break;
  default: break;
  }
}

bool TvoxProjectSettingsForm::MapClientPointAt(const QPoint &AScreenPoint, TPoint &AClientPoint) const
{
  if (!gvwMap)
    return false;
  AClientPoint = gvwMap->ClientPoint(gvwMap->mapFromGlobal(QPointF(AScreenPoint)));
  // Over the frame or a scroll bar there is no map point.
  return gvwMap->ClientRect().contains(gvwMap->WidgetPoint(AClientPoint));
}

bool TvoxProjectSettingsForm::HandleMouseWheel(QWheelEvent *AWheel)
{
  if (FClosed || !gvwMap)
    return false;
  const QPoint screenPoint = AWheel->globalPosition().toPoint();
  TPoint clientPoint;
  if (!MapClientPointAt(screenPoint, clientPoint))
    return false;
  // Only the active project window zooms its map.
  auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
  const bool active = frame ? frame->mdiArea() == nullptr || frame->mdiArea()->activeSubWindow() == frame
                            : isActiveWindow();
  if (!active || !gvwMap->isVisible() || !gvwMap->isEnabled() || gvwMap->IsEmpty() ||
      pnlMap->focusPolicy() == Qt::NoFocus)
    return false;
  // A burst of wheel events gives one step until the last step has been handled.
  if (FMapMouseWheelRotatedInProgress)
    return true;
  // Fractions of a notch add up to whole steps; forward is zooming in.
  FMouseWheelRemainder += AWheel->angleDelta().y();
  const int steps = FMouseWheelRemainder / WheelDeltaPerStep;
  FMouseWheelRemainder -= steps * WheelDeltaPerStep;
  if (steps == 0)
    return true;
  FMapMouseWheelRotatedInProgress = true;
  bool handled = false;
  try {
    if (gvwMap->focusPolicy() != Qt::NoFocus)
      gvwMap->setFocus();
    ZoomByMouseWheel(AWheel->modifiers(), screenPoint, handled, std::clamp(steps, -1, 1));
  } catch (...) {
    QMetaObject::invokeMethod(this, [this] { FMapMouseWheelRotatedInProgress = false; }, Qt::QueuedConnection);
    throw;
  }
  QMetaObject::invokeMethod(this, [this] { FMapMouseWheelRotatedInProgress = false; }, Qt::QueuedConnection);
  return handled;
}

void TvoxProjectSettingsForm::ZoomByMouseWheel(Qt::KeyboardModifiers, const QPoint &AScreenPoint, bool &AHandled,
                                               int ADelta)
{
  TPoint pt;
  if (ADelta == 0 || !MapClientPointAt(AScreenPoint, pt) || gvwMap->IsEmpty())
    return;
  const TGIS_Point before = gvwMap->ScreenToMap(pt);
  gvwMap->Lock();
  try {
    if (ADelta > 0) {
      gvwMap->SetZoom(gvwMap->Zoom() * ADelta * WheelZoomFactor);
    } else {
      if (GisExtentContainsExtent(gvwMap->VisibleExtent(), gvwMap->Extent())) {
        gvwMap->Unlock();
        return;
      }
      gvwMap->SetZoom(gvwMap->Zoom() / (std::abs(ADelta) * WheelZoomFactor));
    }
    // The point under the pointer stays put at every step, also where the map is narrower than
    // the window and the drag restriction would centre it.
    voxKeepPlaceAtPixel(*gvwMap, before, TGIS_Point{double(pt.X), double(pt.Y)});
  } catch (...) {
    gvwMap->Unlock();
    throw;
  }
  gvwMap->Unlock();
  AHandled = true;
}

// The chapter tree's mouse, key and size events reach their handlers here.
bool TvoxProjectSettingsForm::eventFilter(QObject *AWatched, QEvent *AEvent)
{
  if (trlChapters && (AWatched == trlChapters || AWatched == trlChapters->viewport())) {
    switch (AEvent->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      const auto *mouse = static_cast<QMouseEvent *>(AEvent);
      // A press on the empty space below the chapters would clear the selection and close the
      // map; the chosen chapter stays instead.
      if (AWatched == trlChapters->viewport() && !trlChapters->itemAt(mouse->position().toPoint()))
        return true;
      if (AEvent->type() == QEvent::MouseButtonPress)
        trlChaptersMouseDown(mouse->button(), mouse->modifiers());
      break;
    }
    case QEvent::KeyPress:
      if (AWatched == trlChapters) {
        const auto *key = static_cast<QKeyEvent *>(AEvent);
        if (trlChaptersKeyDown(key->key(), key->modifiers()))
          return true;
      }
      break;
    case QEvent::Resize:
      if (AWatched == trlChapters->viewport())
        trlChaptersResize();
      break;
    default: break;
    }
  }
  if (gvwMap && AWatched == gvwMap)
    MapPointerEvent(AEvent);
  return QMainWindow::eventFilter(AWatched, AEvent);
}
