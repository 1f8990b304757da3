#include "app/voxPleaseWaitForm.h"
#include "app/voxThreads.h"
#include "platform/vcl/Dialogs.h"
#include "tests/app/EventLoopHelpers.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// Work that runs until the test lets it end; it looks at a terminate request only then, as work
// between two safe points does. It gives up after a while, so that no test can hang on it.
class GatedThread : public TvoxExceptionHandledThread
{
public:
  explicit GatedThread(bool freeOnTerminate = false) { SetFreeOnTerminate(freeOnTerminate); }

  std::atomic<bool> MayEnd{false};
  std::atomic<bool> SawTerminate{false};

protected:
  void Execute() override
  {
    for (int i = 0; i < 2000 && !MayEnd; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    SawTerminate = Terminated();
  }
};

void PressEscape(QWidget *widget)
{
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
}

} // namespace

TEST(PleaseWaitForm, AThreadThatEndsAtOnceClosesTheWindowAtTheFirstCheck)
{
  GatedThread thread;
  thread.MayEnd = true;
  TvoxPleaseWaitForm form(nullptr, caHide, true, false, &thread, true);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Information"));
  EXPECT_EQ(form.Message(), QStringLiteral("Please Wait..."));
  EXPECT_EQ(form.tmrPleaseWait->interval(), 1000);
  QElapsedTimer shown;
  shown.start();
  EXPECT_EQ(form.exec(), mrClose);
  EXPECT_GE(shown.elapsed(), 900);
  EXPECT_EQ(form.prbPleaseWait->value(), 0);
  EXPECT_FALSE(form.Aborted());
  EXPECT_TRUE(thread.isFinished());
}

TEST(PleaseWaitForm, TheWindowClosesAtTheFirstCheckAfterTheThreadHasEnded)
{
  GatedThread thread;
  TvoxPleaseWaitForm form(nullptr, caHide, true, false, &thread, true);
  form.SetMessage(QStringLiteral("Checking connection..."));
  // The thread ends once the first check has found it running.
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (form.prbPleaseWait->value() >= 1)
      thread.MayEnd = true;
  });
  watch.start(10);
  EXPECT_EQ(form.exec(), mrClose);
  EXPECT_EQ(form.prbPleaseWait->value(), 1);
  EXPECT_EQ(form.prbPleaseWait->format(), QStringLiteral("Checking connection..."));
  EXPECT_FALSE(form.Aborted());
}

TEST(PleaseWaitForm, AbortReturnsAtOnceAndLeavesTheThreadToEndByItself)
{
  QPointer<GatedThread> thread = new GatedThread;
  TvoxPleaseWaitForm form(nullptr, caHide, true, false, thread, true);
  ModalWatcher escape([](QWidget *modal) { PressEscape(modal); });
  EXPECT_EQ(form.exec(), mrAbort);
  EXPECT_TRUE(form.Aborted());
  // The window did not wait: the work still runs, asked to end.
  ASSERT_FALSE(thread.isNull());
  EXPECT_TRUE(thread->isRunning());
  EXPECT_TRUE(thread->isInterruptionRequested());
  thread->MayEnd = true;
  EXPECT_TRUE(WaitUntil([&] { return thread.isNull(); }));
}

TEST(PleaseWaitForm, WithoutTheAbortButtonEscapeDoesNothing)
{
  QPointer<GatedThread> thread = new GatedThread(true);
  QPointer<TvoxPleaseWaitForm> form = new TvoxPleaseWaitForm(nullptr, thread, true);
  voxPleaseWaitForm() = form;
  form->show();
  EXPECT_FALSE(form->btnAbort->isVisible());
  EXPECT_EQ(form->height(), 75);
  PressEscape(form);
  QCoreApplication::processEvents();
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(form->Aborted());
  // Its thread's end closes it; it frees itself and clears the unit's window variable.
  thread->MayEnd = true;
  EXPECT_TRUE(WaitUntil([&] { return form.isNull(); }));
  EXPECT_EQ(voxPleaseWaitForm(), nullptr);
  EXPECT_TRUE(WaitUntil([&] { return thread.isNull(); }));
}
