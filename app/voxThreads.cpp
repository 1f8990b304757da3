/*
 * Lets worker threads run code on the user interface thread and ends them in an orderly way.
 * Synchronize queues a call, wakes the application's thread and blocks until CheckSynchronize has
 * run the call there; errors travel back to the caller. TvoxExceptionHandledThread runs Execute,
 * ends quietly on EvoxTerminateThread and EAbort, and reports other exceptions through
 * Synchronize. Its cancellable descendant turns a cancel flag into EvoxTerminateThread, asking the
 * user first if wanted.
 */
#include "app/voxThreads.h"

#include "app/voxAppHelper.h"
#include "app/voxMessageDialog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QWidget>

#include <condition_variable>
#include <deque>
#include <memory>

namespace {

// Shared by the waiting thread and the one that runs it. Error is written before Done is set under
// the queue's mutex, so the waiter may read it once it sees Done.
struct SynchronizedCall
{
  std::function<void()> Method;
  std::exception_ptr Error;
  bool Done = false;
};

struct SynchronizeQueue
{
  std::mutex Mutex;
  std::condition_variable Finished;
  std::deque<std::shared_ptr<SynchronizedCall>> Calls;
};

SynchronizeQueue &Queue()
{
  static SynchronizeQueue queue;
  return queue;
}

bool OnUserInterfaceThread()
{
  const QCoreApplication *application = QCoreApplication::instance();
  // Without an application there is no other thread to hand calls to, so the current one counts as
  // the right one.
  return !application || QThread::currentThread() == application->thread();
}

} // namespace

EvoxTerminateThread::EvoxTerminateThread() : Exception(QStringLiteral("{00426FAA-3CB7-4292-8B39-D10F431C9CD5}")) {}

void Synchronize(const std::function<void()> &method)
{
  if (OnUserInterfaceThread()) {
    method();
    return;
  }
  SynchronizeQueue &queue = Queue();
  auto call = std::make_shared<SynchronizedCall>();
  call->Method = method;
  {
    std::lock_guard<std::mutex> lock(queue.Mutex);
    queue.Calls.push_back(call);
  }
  // One wake-up is posted per call, but a single CheckSynchronize empties the queue; a later one
  // may find nothing and returns.
  QMetaObject::invokeMethod(QCoreApplication::instance(), [] { CheckSynchronize(); }, Qt::QueuedConnection);
  {
    std::unique_lock<std::mutex> lock(queue.Mutex);
    queue.Finished.wait(lock, [&] { return call->Done; });
  }
  if (call->Error)
    std::rethrow_exception(call->Error);
}

void CheckSynchronize()
{
  SynchronizeQueue &queue = Queue();
  for (;;) {
    std::shared_ptr<SynchronizedCall> call;
    {
      // The lock covers only the taking of the call. Held while the method runs, it would block a
      // nested CheckSynchronize, such as one from a dialog's event loop, and other threads'
      // Synchronize.
      std::lock_guard<std::mutex> lock(queue.Mutex);
      if (queue.Calls.empty())
        return;
      call = queue.Calls.front();
      queue.Calls.pop_front();
    }
    try {
      call->Method();
    } catch (...) {
      call->Error = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> lock(queue.Mutex);
      call->Done = true;
    }
    // All waiters share one condition, so all are woken and each checks its own Done.
    queue.Finished.notify_all();
  }
}

void WaitForThread(QThread *thread)
{
  if (!thread || thread == QThread::currentThread())
    return;
  if (!OnUserInterfaceThread()) {
    thread->wait();
    return;
  }
  // The awaited thread may itself be blocked in Synchronize, waiting for this one. A plain wait
  // would then never end, so queued calls are served between waits of 10 milliseconds.
  while (!thread->wait(QDeadlineTimer(10)))
    CheckSynchronize();
  CheckSynchronize();
}

TvoxExceptionHandledThread::TvoxExceptionHandledThread()
{
  // The direct connection runs WorkEnded on the thread that emits finished, without needing an
  // event loop on the owner's side.
  connect(this, &QThread::finished, this, [this] { WorkEnded(); }, Qt::DirectConnection);
}

TvoxExceptionHandledThread::~TvoxExceptionHandledThread()
{
  // Only a last resort: the parts of a derived thread are gone by now.
  if (isRunning()) {
    requestInterruption();
    WaitForThread(this);
  }
}

bool TvoxExceptionHandledThread::FreeOnTerminate() const
{
  std::lock_guard<std::mutex> lock(FMutex);
  return FFreeOnTerminate;
}

void TvoxExceptionHandledThread::SetFreeOnTerminate(bool value)
{
  bool freeNow = false;
  {
    std::lock_guard<std::mutex> lock(FMutex);
    FFreeOnTerminate = value;
    // The flag and the end of work can come in either order. Both are changed under FMutex, so
    // whichever comes second sees the other and asks for deletion. Setting false later does not
    // take back a deletion already asked for.
    freeNow = value && FEnded;
  }
  if (freeNow)
    deleteLater();
}

void TvoxExceptionHandledThread::WorkEnded()
{
  bool freeNow = false;
  {
    std::lock_guard<std::mutex> lock(FMutex);
    FEnded = true;
    freeNow = FFreeOnTerminate;
  }
  // Deleted on the thread the object belongs to, once the end has been handled there.
  if (freeNow)
    deleteLater();
}

void TvoxExceptionHandledThread::Execute() {}

void TvoxExceptionHandledThread::run()
{
  {
    std::lock_guard<std::mutex> lock(FMutex);
    // Cleared on each start, so a thread started again does not count as ended.
    FEnded = false;
  }
  try {
    Execute();
  } catch (const EvoxTerminateThread &) {
  } catch (...) {
    HandleException();
  }
}

void TvoxExceptionHandledThread::HandleException()
{
  // Has to be called from within a catch block; elsewhere there is no current exception and
  // nothing is reported.
  FException = std::current_exception();
  if (!FException)
    return;
  try {
    std::rethrow_exception(FException);
  } catch (const EAbort &) {
    FException = nullptr;
    return;
  } catch (...) {
  }
  try {
    // The worker blocks until the report is done, so FException needs no lock while the other
    // thread reads it.
    Synchronize([this] { ReportException(); });
  } catch (...) {
    // Nothing may leave the thread; a report that failed has nobody left to tell.
  }
  FException = nullptr;
}

void TvoxExceptionHandledThread::ReportException()
{
  // A window holding the mouse would keep the box from its clicks.
  if (QWidget *grabber = QWidget::mouseGrabber())
    grabber->releaseMouse();
  try {
    std::rethrow_exception(FException);
  } catch (const std::exception &error) {
    voxAppHelper().DefaultOnExceptionHandler(nullptr, error);
  } catch (...) {
    voxAppHelper().DefaultOnExceptionHandler(nullptr, Exception(QStringLiteral("Unknown exception in a thread")));
  }
}

// The flag is not owned and must outlive the thread's checks. With a null address only Terminated
// can end the work.
TvoxCancellableThread::TvoxCancellableThread(std::atomic<bool> *APCancelFlagAddress)
    : FPCancelFlagAddress(APCancelFlagAddress)
{
}

void TvoxCancellableThread::CheckUserCancel(bool AQuestion)
{
  // A terminated thread ends without a question, even when the cancel flag is not set.
  if (Terminated())
    throw EvoxTerminateThread();
  if (!FPCancelFlagAddress || !FPCancelFlagAddress->load())
    return;
  if (!AQuestion)
    throw EvoxTerminateThread();
  TModalResult answer = mrNone;
  Synchronize([&answer] {
    answer = ShowClassicMessageDialog(QStringLiteral("Cancelling action! Are you sure?"), mtConfirmation,
                                      mbYes | mbNo, 0, mbNo);
  });
  // Any answer but Yes lets the work go on. The flag is not reset here, so the next check asks
  // again while it stays set.
  if (answer == mrYes)
    throw EvoxTerminateThread();
}

void TvoxCancellableThread::Execute()
{
  // From here on the object deletes itself after its end, also when the check below throws, so the
  // starter must not delete it.
  SetFreeOnTerminate(true);
  CheckUserCancel(true);
}
