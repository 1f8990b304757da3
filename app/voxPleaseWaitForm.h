#pragma once

#include <QDialog>
#include <QPointer>

class QProgressBar;
class QPushButton;
class QThread;
class QTimer;

// What a window does when it closes.
enum TCloseAction { caNone, caHide, caFree, caMinimize };

// A small modal window that runs a worker thread while the person waits: a progress bar with a
// message, and optionally "&Abort". Once a second it checks whether the thread has ended, and
// closes at the first check after it has. Callers show it modally (exec), then read Aborted and,
// when it is False, the thread's result.
//
// Closing with an unfinished thread asks the thread to terminate (QThread::requestInterruption,
// which TvoxCancellableThread::CheckUserCancel honours). With the kill flag the window does not
// wait: it hands the thread over to itself (it frees itself when its work ends) and returns at
// once, with Aborted set; the caller must then not touch the thread again. Without the kill flag
// the window waits for the thread. The thread is never killed.
class TvoxPleaseWaitForm : public QDialog
{
public:
  // No thread, no Abort button; frees itself and clears voxPleaseWaitForm() when it closes.
  explicit TvoxPleaseWaitForm(QWidget *AOwner);
  // The same with the thread (not owned) and the kill flag.
  TvoxPleaseWaitForm(QWidget *AOwner, QThread *AThread, bool AKillThread);
  TvoxPleaseWaitForm(QWidget *AOwner, TCloseAction ACloseAction, bool AShowAbortButton, bool AFreeGlobalVariable,
                     QThread *AThread, bool AKillThread);
  ~TvoxPleaseWaitForm() override;

  // The text shown in the progress bar ("Please Wait..." at first).
  QString Message() const;
  void SetMessage(const QString &value);
  // Set when the person pressed Abort, or when the window left an unfinished thread behind.
  bool Aborted() const { return FAborted; }

  // The close action (caFree: the window is deleted after it closes; the others hide it).
  TCloseAction CloseAction = caFree;
  // Clear voxPleaseWaitForm() on close when it names this window.
  bool FreeGlobalVariable = true;

  QProgressBar *prbPleaseWait = nullptr;
  QPushButton *btnAbort = nullptr;
  QTimer *tmrPleaseWait = nullptr;

  // Closes the window with the modal result (mrClose after the thread's end, mrAbort after
  // Abort), settling the thread first.
  void done(int result) override;
  // Escape and the window's close button: Abort when the Abort button is offered, else nothing.
  void reject() override;

protected:
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;

private:
  void Initialize(bool AShowAbortButton);
  void TimerTick();
  void AbortClick();
  void FormClose();
  void DetachThread();

  QPointer<QThread> FThread;
  bool FKillThread = false;
  bool FAborted = false;
  bool FCursorSet = false;
  bool FClosed = false;
};

// The window the unit's callers keep while one is shown; nullptr otherwise.
TvoxPleaseWaitForm *&voxPleaseWaitForm();
