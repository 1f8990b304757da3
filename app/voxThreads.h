#pragma once

#include "platform/rtl/Exception.h"

#include <QThread>

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>

// Worker threads whose errors reach the person at the user-interface thread, and which can be
// cancelled. A thread is never killed: it is asked to end (Terminate) and ends at its next check.

// Raised to leave the work of a cancellable thread: the thread ends without a message.
class EvoxTerminateThread : public Exception
{
public:
  EvoxTerminateThread();
};

// Runs the method on the user-interface thread and waits for it to return; an error it raises
// is raised again in the calling thread. On the user-interface thread itself (or without an
// application object) the method runs at once.
void Synchronize(const std::function<void()> &method);
// Runs the methods that worker threads are waiting for (user-interface thread only).
void CheckSynchronize();
// Waits for the thread to end. On the user-interface thread it runs the methods the thread
// synchronizes meanwhile, so that a thread asking the person something while it is waited for
// does not block both.
void WaitForThread(QThread *thread);

// A worker thread that reports every error of its work: the error is shown (and logged) by the
// application helper on the user-interface thread, while the thread waits. EAbort is dropped
// silently, EvoxTerminateThread ends the work silently.
//
// Threads are made suspended and begin with Start. By default a thread frees itself (on the
// user-interface thread, once its end is handled there) when its work is over; code that keeps
// a pointer must then hold it as a QPointer, or clear FreeOnTerminate before starting it and
// delete it after WaitFor. Delete only a thread that has ended or never started.
class TvoxExceptionHandledThread : public QThread
{
public:
  TvoxExceptionHandledThread();
  ~TvoxExceptionHandledThread() override;

  void Start() { start(); }
  // Asks the work to end; Terminated reports the request.
  void Terminate() { requestInterruption(); }
  bool Terminated() const { return isInterruptionRequested(); }
  void WaitFor() { WaitForThread(this); }

  bool FreeOnTerminate() const;
  // Set after the work is over, the thread frees itself at once.
  void SetFreeOnTerminate(bool value);

protected:
  // The work. The base body does nothing.
  virtual void Execute();
  // Reports the error being handled (call it inside a catch block): unless it is EAbort, the
  // error is shown on the user-interface thread while this thread waits.
  virtual void HandleException();

private:
  void run() final;
  void WorkEnded();
  void ReportException();

  // The error being reported; set only while it is.
  std::exception_ptr FException;
  mutable std::mutex FMutex;
  bool FFreeOnTerminate = true;
  bool FEnded = false;
};

// A worker thread that the person can cancel: the starter owns a flag that the user interface
// sets to ask for a cancel, and the work calls CheckUserCancel at safe points.
class TvoxCancellableThread : public TvoxExceptionHandledThread
{
public:
  // The flag may be nullptr (no cancel requests); it must outlive the thread.
  explicit TvoxCancellableThread(std::atomic<bool> *APCancelFlagAddress);

  // Returns when the work may go on. Raises EvoxTerminateThread when the thread was asked to
  // terminate, or when the cancel flag is set and either AQuestion is False or the person
  // answers Yes to "Cancelling action! Are you sure?" (No is the default). After No the flag
  // stays set, so the next check asks again.
  void CheckUserCancel(bool AQuestion);

protected:
  // The base body frees the thread at its end and checks for a cancel with the question.
  void Execute() override;

private:
  std::atomic<bool> *FPCancelFlagAddress;
};
