#include "app/voxPaintMessages.h"

#include "app/voxFormFadeThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// How often the condition of ProcessMessagesUntil is looked at while events run.
constexpr int PollIntervalMs = 10;

bool OnScreen(const QWidget *window)
{
  const QWindow *handle = window->windowHandle();
  return handle && handle->isExposed();
}

} // namespace

void ProcessPaintMessages()
{
  // A fading window is due its next opacity as much as a dirty area its paint.
  StepDueFormFades();
  // A widget's update() leaves a posted update request with its window; sending those paints
  // the dirty areas at once.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

bool ProcessMessagesUntil(const std::function<bool()> &done, int timeoutMs)
{
  if (done())
    return true;
  QElapsedTimer clock;
  clock.start();
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(PollIntervalMs);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done() || clock.elapsed() >= timeoutMs)
      loop.quit();
  });
  poll.start();
  loop.exec();
  return done();
}

void PaintWindowNow(QWidget *window, int timeoutMs)
{
  if (!window || !window->isVisible() || window->isMinimized())
    return;
  ProcessMessagesUntil([window] { return !window->isVisible() || OnScreen(window); }, timeoutMs);
  if (window->isVisible() && OnScreen(window))
    window->repaint();
}
