#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QPointer>
#include <QWidget>

#include <functional>

// Helpers for tests that need the event loop: nothing may wait for a person.

// Processes events (deferred deletions too) until the condition holds or the time is up;
// returns the condition.
inline bool WaitUntil(const std::function<bool()> &condition, int milliseconds = 10000)
{
  QDeadlineTimer deadline(milliseconds);
  while (!condition()) {
    if (deadline.hasExpired())
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

// Acts on every modal window that comes up while the returned timer lives (it polls every
// 10 ms); a window is acted on once.
class ModalWatcher
{
public:
  explicit ModalWatcher(std::function<void(QWidget *)> action) : FAction(std::move(action))
  {
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
      QWidget *modal = QApplication::activeModalWidget();
      if (modal && modal != FLast) {
        FLast = modal;
        FAction(modal);
      }
    });
    FTimer.start(10);
  }

private:
  std::function<void(QWidget *)> FAction;
  QTimer FTimer;
  QPointer<QWidget> FLast;
};
