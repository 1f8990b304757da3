/*
 * Runs work on background threads and checks how it is ended and how its errors reach the user.
 * The work calls CheckUserCancel at points where it may stop; a confirmed question, a set flag
 * without a question, or a terminate request makes that call end the work instead of returning.
 * Message boxes are either recorded and answered with their default button, or met as real windows
 * by a watcher that clicks them. The test's own thread acts as the user interface thread.
 */
#include "app/voxMessageDialog.h"
#include "app/voxThreads.h"
#include "tests/app/EventLoopHelpers.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

const QString CancelQuestion = QStringLiteral("Cancelling action! Are you sure?");

// A thread whose work is given as a function; kept by the test (it does not free itself).
class WorkThread : public TvoxCancellableThread
{
public:
  // The flag is read through the pointer while the work runs, so it has to outlive the thread;
  // null means that no flag can cancel the work.
  WorkThread(std::atomic<bool> *cancelFlag, std::function<void(WorkThread &)> work)
      : TvoxCancellableThread(cancelFlag), FWork(std::move(work))
  {
    // The tests keep these objects on the stack, where a thread deleting itself after its work
    // would be destroyed twice.
    SetFreeOnTerminate(false);
  }
  std::atomic<bool> WentOn{false};

protected:
  void Execute() override { FWork(*this); }

private:
  std::function<void(WorkThread &)> FWork;
};

void RunToEnd(WorkThread &thread)
{
  thread.Start();
  // Questions and errors are shown on this thread, so the wait has to serve the worker's calls; a
  // plain blocking wait would leave both threads waiting for each other.
  thread.WaitFor();
}

} // namespace

TEST(Threads, NoToTheCancelQuestionLetsTheWorkGoOnAndAsksAgain)
{
  TvoxMessageDialogRecorder boxes;  // answers with the default button, No
  std::atomic<bool> cancel{true};
  WorkThread thread(&cancel, [](WorkThread &self) {
    self.CheckUserCancel(true);
    self.CheckUserCancel(true);
    self.WentOn = true;
  });
  RunToEnd(thread);
  EXPECT_TRUE(thread.WentOn);
  // Two checks give two questions: a No leaves the flag set, so the next check asks again.
  ASSERT_EQ(boxes.Records().size(), 2u);
  const TvoxRecordedDialog &box = boxes.Records()[0];
  EXPECT_EQ(box.Text, CancelQuestion);
  EXPECT_EQ(box.DlgType, mtConfirmation);
  EXPECT_EQ(box.Buttons, TMsgDlgButtons(mbYes | mbNo));
  EXPECT_EQ(box.DefaultButton, TMsgDlgButtons(mbNo));
}

TEST(Threads, YesToTheCancelQuestionEndsTheThreadSilently)
{
  QStringList shown;
  ModalWatcher answer([&shown](QWidget *modal) {
    auto *box = dynamic_cast<QMessageBox *>(modal);
    if (!box)
      return;
    shown << box->text();
    for (QAbstractButton *button : box->buttons())
      if (button->text() == QStringLiteral("&Yes")) {
        button->click();
        return;
      }
    // Closes the box even when no button has the expected label; the work then goes on and the
    // expectation on WentOn fails, instead of the test hanging.
    box->defaultButton()->click();
  });
  std::atomic<bool> cancel{true};
  WorkThread thread(&cancel, [](WorkThread &self) {
    self.CheckUserCancel(true);
    self.WentOn = true;
  });
  RunToEnd(thread);
  EXPECT_FALSE(thread.WentOn);
  EXPECT_EQ(shown, QStringList{CancelQuestion});
}

TEST(Threads, WithoutTheQuestionASetFlagEndsTheWorkAtOnce)
{
  TvoxMessageDialogRecorder boxes;
  std::atomic<bool> cancel{false};
  WorkThread thread(&cancel, [&cancel](WorkThread &self) {
    self.CheckUserCancel(false);
    cancel = true;
    // The first check passed because the flag was still false; this one finds it set and does not
    // return.
    self.CheckUserCancel(false);
    self.WentOn = true;
  });
  RunToEnd(thread);
  EXPECT_FALSE(thread.WentOn);
  EXPECT_TRUE(boxes.Records().empty());
}

TEST(Threads, ATerminateRequestEndsTheWorkAtItsNextCheck)
{
  TvoxMessageDialogRecorder boxes;
  std::atomic<int> checks{0};
  WorkThread thread(nullptr, [&checks](WorkThread &self) {
    for (;;) {
      self.CheckUserCancel(true);
      ++checks;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  thread.Start();
  // Waits for one completed check, so that the request below meets work that is already running.
  ASSERT_TRUE(WaitUntil([&] { return checks > 0; }));
  thread.Terminate();
  thread.WaitFor();
  EXPECT_TRUE(thread.isFinished());
  EXPECT_TRUE(boxes.Records().empty());
}

TEST(Threads, ErrorsAreShownOnTheUserInterfaceThreadExceptTheSilentAbort)
{
  TvoxMessageDialogRecorder boxes;
  WorkThread aborting(nullptr, [](WorkThread &) { Abort(); });
  RunToEnd(aborting);
  EXPECT_TRUE(boxes.Records().empty());

  WorkThread failing(nullptr, [](WorkThread &) { throw Exception(QStringLiteral("The disk is full")); });
  RunToEnd(failing);
  ASSERT_EQ(boxes.Records().size(), 1u);
  EXPECT_EQ(boxes.Records()[0].Text, QStringLiteral("The disk is full"));
  EXPECT_EQ(boxes.Records()[0].DlgType, mtError);
}

TEST(Threads, AThreadFreesItselfWhenItsWorkIsOver)
{
  QPointer<TvoxExceptionHandledThread> running = new TvoxExceptionHandledThread;
  ASSERT_TRUE(running->FreeOnTerminate());
  running->Start();
  EXPECT_TRUE(WaitUntil([&] { return running.isNull(); }));

  // Handed over after its end, it goes at once.
  QPointer<TvoxExceptionHandledThread> ended = new TvoxExceptionHandledThread;
  ended->SetFreeOnTerminate(false);
  ended->Start();
  ended->WaitFor();
  // Carries out deletions already posted, so the assertion below shows that none was pending for
  // the finished thread.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(ended.isNull());
  ended->SetFreeOnTerminate(true);
  EXPECT_TRUE(WaitUntil([&] { return ended.isNull(); }));
}

TEST(Threads, SynchronizeRunsOnTheUserInterfaceThreadAndPassesErrorsBack)
{
  const QThread *userInterface = QThread::currentThread();
  bool ranThere = false;
  QString error;
  // A plain std::thread, to show that Synchronize needs no thread class of the program. It blocks
  // until this thread runs the call, so events must be served here before the join.
  std::thread worker([&] {
    Synchronize([&] { ranThere = QThread::currentThread() == userInterface; });
    try {
      Synchronize([] { throw Exception(QStringLiteral("refused")); });
    } catch (const Exception &e) {
      error = e.Message();
    }
  });
  EXPECT_TRUE(WaitUntil([&] { return !error.isEmpty(); }));
  worker.join();
  EXPECT_TRUE(ranThere);
  EXPECT_EQ(error, QStringLiteral("refused"));
}
