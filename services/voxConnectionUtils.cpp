// Opening a connection and probing whether it is alive, directly or from a worker behind the
// please-wait window.

#include "services/voxConnectionUtils.h"

#include "app/voxAppHelper.h"
#include "app/voxPleaseWaitForm.h"
#include "platform/db/AdConnection.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/SqlConnection.h"
#include "platform/security/SecretMasking.h"

#include <QCoreApplication>
#include <QPointer>

#include <functional>
#include <memory>

namespace {

// An empty statement: it needs no table and returns no rows, so the probe does not depend on what
// the database contains.
const QString ProbeStatement = QStringLiteral(";");

bool IsAdoWithoutConnectionString(TCustomConnection *AConnection)
{
  const auto *ado = dynamic_cast<TADOConnection *>(AConnection);
  return ado && ado->ConnectionString().isEmpty();
}

// Driver messages can quote the connection string, so the text is masked before it is shown.
void ShowConnectionError(const QString &AMessage)
{
  voxAppHelper().ShowErrorMessage(MaskSecrets(AMessage));
}

// One probe: 6 when the statement ran, else 7 with the reason in AErrorMessage (kept when the
// connection is of no kind that can be probed).
int ProbeConnection(TCustomConnection *AConnection, QString &AErrorMessage)
{
  // The kind of connection decides which call runs the statement. The early returns for an ADO
  // connection without a string and for an unknown kind neither close the connection nor touch
  // AErrorMessage.
  try {
    if (auto *dbx = dynamic_cast<TSQLConnection *>(AConnection)) {
      dbx->ExecuteDirect(ProbeStatement);
    } else if (auto *ado = dynamic_cast<TADOConnection *>(AConnection)) {
      if (ado->ConnectionString().isEmpty())
        return voxConnectionFailed;
      ado->Execute(ProbeStatement);
    } else if (auto *ad = dynamic_cast<TADConnection *>(AConnection)) {
      ad->ExecSQL(ProbeStatement);
    } else {
      return voxConnectionFailed;
    }
    // Clears the reason left by a failed first probe, so a successful retry does not report an old
    // error.
    AErrorMessage.clear();
    return voxConnectionDone;
  } catch (const std::exception &error) {
    AErrorMessage = MaskSecrets(ExceptionMessage(error));
    // Closing here lets the retry in CheckConnected start from a closed connection instead of the
    // broken one.
    AConnection->Close();
    return voxConnectionFailed;
  }
}

// Runs the call on the user-interface thread and waits for it. Once the window has given the
// worker up (an abort), the call is skipped: its result is no longer wanted.
void HandToUserInterface(QThread *AWorker, const std::function<void()> &ACall)
{
  QObject *target = QCoreApplication::instance();
  // A blocking queued call to the thread it is made from would deadlock, so on the user-interface
  // thread the call runs directly.
  if (!target || QThread::currentThread() == target->thread()) {
    ACall();
    return;
  }
  // The call is captured by reference, along with the locals it writes to. That holds only because
  // the blocking connection keeps this frame alive until the call has run or been skipped; a plain
  // queued connection would leave dangling references.
  QMetaObject::invokeMethod(
      target,
      [AWorker, &ACall] {
        // Checked on the user-interface thread, just before the call would run, so an abort made
        // while the call was waiting in the queue still counts.
        if (!AWorker->isInterruptionRequested())
          ACall();
      },
      Qt::BlockingQueuedConnection);
}

// Shows the please-wait window while the worker runs, and settles the worker afterwards: one the
// window gave up still runs and frees itself when it ends. True when the person aborted.
bool RunBehindPleaseWait(std::unique_ptr<QThread> &AWorker, const QString &AMessage)
{
  TvoxPleaseWaitForm form(nullptr, caHide, true, false, AWorker.get(), true);
  form.SetMessage(AMessage);
  form.exec();
  const bool aborted = form.Aborted();
  // Destroying a QThread that is still running ends the program, so the unique_ptr lets go of it
  // and the thread is deleted through its finished signal. In the other cases the caller's pointer
  // still owns it.
  if (aborted && !AWorker->isFinished()) {
    QThread *worker = AWorker.release();
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
  }
  return aborted;
}

} // namespace

// With the window, the worker calls this method again with AShowPleaseWait false, so the actual
// open and its error message come from the direct branch either way. A null connection answers 7
// at once.
int TCustomConnectionHelper::voxOpen(TCustomConnection *AConnection, bool AShowPleaseWait)
{
  if (!AConnection)
    return voxConnectionFailed;
  if (!AShowPleaseWait) {
    if (IsAdoWithoutConnectionString(AConnection))
      return voxConnectionFailed;
    try {
      AConnection->Open();
      return voxConnectionDone;
    } catch (const std::exception &error) {
      ShowConnectionError(ExceptionMessage(error));
      AConnection->Close();
      return voxConnectionFailed;
    }
  }

  int result = voxConnectionFailed;
  try {
    auto *worker = new TCustomConnectionOpenThread(AConnection);
    std::unique_ptr<QThread> owned(worker);
    const bool aborted = RunBehindPleaseWait(owned, QStringLiteral("Connecting to server..."));
    // ReturnValue is read only without an abort: after one, the worker may no longer belong to
    // this function and may still be running.
    result = aborted ? voxConnectionAborted : worker->ReturnValue;
    if (result != voxConnectionDone)
      AConnection->Close();
  } catch (const std::exception &error) {
    ShowConnectionError(ExceptionMessage(error));
    AConnection->Close();
  }
  return result;
}

// Without the window, only a first answer of 7 leads to a second probe; a connection dropped while
// idle can pass on that retry. With the window, the worker runs this same direct branch, so the
// retry applies there too.
int TCustomConnectionHelper::CheckConnected(TCustomConnection *AConnection, bool AShowPleaseWait,
                                            QString &AErrorMessage)
{
  if (!AConnection)
    return voxConnectionFailed;
  if (!AShowPleaseWait) {
    const int first = ProbeConnection(AConnection, AErrorMessage);
    return first == voxConnectionFailed ? ProbeConnection(AConnection, AErrorMessage) : first;
  }

  int result = voxConnectionFailed;
  try {
    auto *worker = new TCustomConnectionCheckConnectedThread(AConnection);
    std::unique_ptr<QThread> owned(worker);
    if (RunBehindPleaseWait(owned, QStringLiteral("Checking connection..."))) {
      // The worker's own message is not read after an abort; a fixed text takes its place and the
      // connection is closed below.
      result = voxConnectionAborted;
      AErrorMessage = QStringLiteral("User abort.");
    } else {
      result = worker->ReturnValue;
      AErrorMessage = worker->ErrorMessage();
    }
    if (result != voxConnectionDone)
      AConnection->Close();
  } catch (const std::exception &error) {
    AErrorMessage = MaskSecrets(ExceptionMessage(error));
    AConnection->Close();
  }
  return result;
}

// Without the window the check answers only 6 or 7, so false always comes with a message. For a
// null connection nothing follows the fixed text, as no reason is set.
bool TCustomConnectionHelper::CheckConnectedShowingFailure(TCustomConnection *AConnection)
{
  QString message;
  const int checked = CheckConnected(AConnection, false, message);
  if (checked == voxConnectionFailed)
    voxAppHelper().ShowErrorMessage(MaskSecrets(QStringLiteral("Can't connect to database! ") + message));
  return checked != voxConnectionAborted && checked != voxConnectionFailed;
}

TCustomConnectionOpenThread::TCustomConnectionOpenThread(TCustomConnection *AConnection)
    : FCustomConnection(AConnection)
{
}

// Runs on the worker thread, but both the open and the test for a vanished connection happen
// inside the handed-over call. Testing the pointer out here would let the connection be deleted
// between the test and its use.
void TCustomConnectionOpenThread::run()
{
  const QPointer<TCustomConnection> &connection = FCustomConnection;
  int result = voxConnectionFailed;
  try {
    HandToUserInterface(this, [&] {
      if (connection)
        result = TCustomConnectionHelper::voxOpen(connection, false);
    });
  } catch (...) {
    HandToUserInterface(this, [&] {
      if (connection)
        connection->Close();
    });
    result = voxConnectionFailed;
  }
  // The result gathers in a local and is stored once at the end. If the call was skipped after an
  // abort, it is still 7.
  ReturnValue = result;
}

TCustomConnectionCheckConnectedThread::TCustomConnectionCheckConnectedThread(TCustomConnection *AConnection)
    : FCustomConnection(AConnection)
{
}

// Follows the same pattern as the open worker, and also carries the reason for a failure back
// through the local message.
void TCustomConnectionCheckConnectedThread::run()
{
  const QPointer<TCustomConnection> &connection = FCustomConnection;
  int result = voxConnectionFailed;
  QString message;
  try {
    HandToUserInterface(this, [&] {
      if (connection)
        result = TCustomConnectionHelper::CheckConnected(connection, false, message);
    });
  } catch (const std::exception &error) {
    HandToUserInterface(this, [&] {
      if (connection)
        connection->Close();
    });
    result = voxConnectionFailed;
    message = ExceptionMessage(error);
  }
  // Both fields are set last, before the thread finishes, and CheckConnected reads them after the
  // window has closed without an abort.
  ReturnValue = result;
  FErrorMessage = message;
}
