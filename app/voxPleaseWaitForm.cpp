/*
 * Keeps the user waiting in a small modal window while a worker thread runs, and settles that
 * thread when the window ends. Showing the window starts the thread and a one-shot timer; each
 * tick either closes the window or moves the bar and starts the timer again. The done method, a
 * close by the program and the destructor all lead to FormClose, which does its work once per
 * showing. FThread clears itself when the thread object is deleted, so it is tested before use.
 */
#include "app/voxPleaseWaitForm.h"

#include "app/voxThreads.h"
#include "platform/vcl/Dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>

namespace {

constexpr int ClientWidth = 257;
constexpr int ClientHeight = 81;
// Without the Abort button.
constexpr int ShortClientHeight = 75;

} // namespace

// Returns a reference, so callers set the shared pointer by assigning to the call.
TvoxPleaseWaitForm *&voxPleaseWaitForm()
{
  static TvoxPleaseWaitForm *form = nullptr;
  return form;
}

TvoxPleaseWaitForm::TvoxPleaseWaitForm(QWidget *AOwner) : TvoxPleaseWaitForm(AOwner, caFree, false, true, nullptr, false)
{
}

TvoxPleaseWaitForm::TvoxPleaseWaitForm(QWidget *AOwner, QThread *AThread, bool AKillThread)
    : TvoxPleaseWaitForm(AOwner, caFree, false, true, AThread, AKillThread)
{
}

TvoxPleaseWaitForm::TvoxPleaseWaitForm(QWidget *AOwner, TCloseAction ACloseAction, bool AShowAbortButton,
                                       bool AFreeGlobalVariable, QThread *AThread, bool AKillThread)
    : QDialog(AOwner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      CloseAction(ACloseAction),
      FreeGlobalVariable(AFreeGlobalVariable),
      FThread(AThread),
      FKillThread(AKillThread)
{
  Initialize(AShowAbortButton);
}

TvoxPleaseWaitForm::~TvoxPleaseWaitForm()
{
  FormClose();
}

void TvoxPleaseWaitForm::Initialize(bool AShowAbortButton)
{
  setWindowTitle(QStringLiteral("Information"));
  setModal(true);

  prbPleaseWait = new QProgressBar(this);
  prbPleaseWait->setRange(0, 100);
  prbPleaseWait->setValue(0);
  prbPleaseWait->setAlignment(Qt::AlignCenter);
  prbPleaseWait->setFormat(QStringLiteral("Please Wait..."));
  prbPleaseWait->setGeometry(8, 8, ClientWidth - 16, 25);

  btnAbort = new QPushButton(QStringLiteral("&Abort"), this);
  btnAbort->setDefault(true);
  btnAbort->setGeometry((ClientWidth - 75) / 2, 45, 75, 25);
  connect(btnAbort, &QPushButton::clicked, this, [this] { AbortClick(); });

  tmrPleaseWait = new QTimer(this);
  tmrPleaseWait->setInterval(1000);
  tmrPleaseWait->setSingleShot(true);
  connect(tmrPleaseWait, &QTimer::timeout, this, [this] { TimerTick(); });

  int height = ClientHeight;
  // The button is disabled as well as hidden, so reject finds nothing to press. The bar moves to
  // the middle of the lower window: (75 - 25) / 2 puts its top at 25.
  if (!AShowAbortButton) {
    height = ShortClientHeight;
    btnAbort->setEnabled(false);
    btnAbort->hide();
    prbPleaseWait->setGeometry(8, (ShortClientHeight - 25) / 2, ClientWidth - 16, 25);
  }
  setFixedSize(ClientWidth, height);
  setCursor(Qt::BusyCursor);
  btnAbort->setFocus();
}

QString TvoxPleaseWaitForm::Message() const
{
  return prbPleaseWait->format();
}

void TvoxPleaseWaitForm::SetMessage(const QString &value)
{
  prbPleaseWait->setFormat(value);
}

void TvoxPleaseWaitForm::showEvent(QShowEvent *event)
{
  QDialog::showEvent(event);
  // A window that was only hidden can be shown again, and its next close must then do the full
  // work.
  FClosed = false;
  if (const QScreen *screen = this->screen())
    move(screen->availableGeometry().center() - rect().center());
  if (FThread) {
    // A thread that is already running or has finished is not started again. Without a thread the
    // timer stays off too, and the window remains until something else closes it.
    if (!FThread->isRunning() && !FThread->isFinished())
      FThread->start();
    if (!FCursorSet) {
      QApplication::setOverrideCursor(Qt::BusyCursor);
      FCursorSet = true;
    }
    tmrPleaseWait->start();
  }
}

void TvoxPleaseWaitForm::TimerTick()
{
  tmrPleaseWait->stop();
  // A thread that freed itself has ended too.
  if (!FThread || FThread->isFinished()) {
    done(mrClose);
    return;
  }
  // The bar shows that time passes, not how much work is done: it gains one each second and
  // returns to 0 after 100.
  if (prbPleaseWait->value() < prbPleaseWait->maximum())
    prbPleaseWait->setValue(prbPleaseWait->value() + 1);
  else
    prbPleaseWait->setValue(prbPleaseWait->minimum());
  tmrPleaseWait->start();
}

void TvoxPleaseWaitForm::AbortClick()
{
  tmrPleaseWait->stop();
  FAborted = true;
  done(mrAbort);
}

void TvoxPleaseWaitForm::reject()
{
  // Goes through the button so that AbortClick sets FAborted before the window closes.
  if (btnAbort->isVisible() && btnAbort->isEnabled())
    btnAbort->click();
}

void TvoxPleaseWaitForm::closeEvent(QCloseEvent *event)
{
  // The window manager's close button acts as Escape; the program's own close closes.
  if (event->spontaneous()) {
    event->ignore();
    reject();
    return;
  }
  FormClose();
  // QDialog's own handler would call reject, which here presses Abort, so it is bypassed.
  QWidget::closeEvent(event);
}

void TvoxPleaseWaitForm::done(int result)
{
  FormClose();
  QDialog::done(result);
}

void TvoxPleaseWaitForm::FormClose()
{
  if (FClosed)
    return;
  // Set before the thread is settled, so that a further call, such as the destructor's after done,
  // returns at once.
  FClosed = true;
  tmrPleaseWait->stop();
  if (QThread *thread = FThread) {
    // A thread that has already ended is never detached, even with the kill flag, so Aborted stays
    // false and the caller can read its result.
    if (!thread->isRunning()) {
      WaitForThread(thread);
    } else {
      thread->requestInterruption();
      if (FKillThread)
        DetachThread();
      else
        WaitForThread(thread);
    }
  }
  if (FCursorSet) {
    QApplication::restoreOverrideCursor();
    FCursorSet = false;
  }
  // Has to be set before QDialog or QWidget goes on with the close, which is when the attribute
  // takes effect.
  if (CloseAction == caFree)
    setAttribute(Qt::WA_DeleteOnClose);
  if (FreeGlobalVariable && voxPleaseWaitForm() == this)
    voxPleaseWaitForm() = nullptr;
}

void TvoxPleaseWaitForm::DetachThread()
{
  QThread *thread = FThread;
  // Forgotten here because the thread may delete itself at any moment from now on.
  FThread = nullptr;
  FAborted = true;
  // The thread ends at its next check and then frees itself; its result is not wanted.
  if (auto *own = dynamic_cast<TvoxExceptionHandledThread *>(thread)) {
    own->SetFreeOnTerminate(true);
    return;
  }
  connect(thread, &QThread::finished, thread, &QObject::deleteLater);
  // If the thread ended before the connection was made, its finished signal has been missed. A
  // second deleteLater does no harm.
  if (thread->isFinished())
    thread->deleteLater();
}
