/*
 * Steps a window's constant opacity up or down along a curve, at most one step per tick of a
 * counter that runs at 64 a second. Free functions work out the next counter and opacity, and the
 * fade objects apply them to the window, driven by a timer or by StepDueFormFades. Start puts a
 * fade in the list of running ones; Finish or the destructor takes it out. That list has no lock,
 * so fades belong on one thread.
 */
#include "app/voxFormFadeThread.h"

#include "app/voxAboutForm.h"

#include <QCoreApplication>
#include <QTimerEvent>

#include <algorithm>
#include <chrono>
#include <thread>

// The counter moves fast at first and slows towards 255: 0 gives 0 + 7 + 1 = 8, then 8 + 7 + 1 =
// 16, while from 224 on it adds 1. With an opacity of 100 nothing changes until the counter passes
// 100, so a half-faded window never jumps back.
TFadeStep FadeInStep(int counter, int alpha)
{
  TFadeStep step;
  step.Counter = counter + (255 - counter) / 32 + 1;
  step.Alpha = alpha;
  if (alpha < step.Counter) {
    step.Alpha = step.Counter >= 255 ? 255 : step.Counter;
    step.Changed = true;
  }
  return step;
}

// This curve starts slowly instead: counter 0 gives 1 and opacity 254, while 250 gives 250 + 7 + 1
// = 258, where 255 - 258 is negative and the opacity becomes 0.
TFadeStep FadeOutStep(int counter, int alpha)
{
  TFadeStep step;
  step.Counter = counter + counter / 32 + 1;
  step.Alpha = alpha;
  if (255 - step.Counter < alpha) {
    step.Alpha = 255 - step.Counter > 0 ? 255 - step.Counter : 0;
    step.Changed = true;
  }
  return step;
}

std::vector<int> FadeInSequence(int alpha)
{
  std::vector<int> sequence;
  for (TFadeStep step{0, alpha, false}; step.Alpha < 255;) {
    step = FadeInStep(step.Counter, step.Alpha);
    if (step.Changed)
      sequence.push_back(step.Alpha);
  }
  return sequence;
}

std::vector<int> FadeOutSequence(int alpha)
{
  std::vector<int> sequence;
  for (TFadeStep step{0, alpha, false}; step.Alpha > 0;) {
    step = FadeOutStep(step.Counter, step.Alpha);
    if (step.Changed)
      sequence.push_back(step.Alpha);
  }
  return sequence;
}

int64_t FadeTickCount()
{
  using namespace std::chrono;
  const int64_t milliseconds = duration_cast<std::chrono::milliseconds>(steady_clock::now().time_since_epoch()).count();
  return milliseconds * 64 / 1000 + 1;
}

// However many ticks have passed, they count as one change, so a late caller takes one step and
// the fade lasts longer instead of jumping.
bool FadeTickChanged(int64_t &lastTick)
{
  const int64_t tick = FadeTickCount();
  if (tick == lastTick)
    return false;
  lastTick = tick;
  return true;
}

void WaitForFadeTick(int64_t &lastTick, uint8_t speed)
{
  while (!FadeTickChanged(lastTick)) {
    if (speed == 0)
      std::this_thread::yield();
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(speed));
  }
}

namespace {

// The fades whose timers run, for the work that blocks those timers.
std::vector<TFormFadeThread *> &RunningFades()
{
  static std::vector<TFormFadeThread *> fades;
  return fades;
}

void ForgetRunningFade(TFormFadeThread *fade)
{
  std::erase(RunningFades(), fade);
}

} // namespace

void StepDueFormFades()
{
  // A step may end its fade, or close its window and so end another: step a copy, and only the
  // fades that still run.
  const std::vector<TFormFadeThread *> fades = RunningFades();
  for (TFormFadeThread *fade : fades)
    if (std::ranges::find(RunningFades(), fade) != RunningFades().end())
      fade->StepIfDue();
}

TFormFadeThread::TFormFadeThread(TvoxAboutForm *AForm, bool AFadeOut) : FForm(AForm), FFadeOut(AFadeOut) {}

TFormFadeThread::~TFormFadeThread()
{
  ForgetRunningFade(this);
}

void TFormFadeThread::Start()
{
  // A second Start would list the fade twice, and a finished fade cannot run again.
  if (FFinished || FTimer.isActive())
    return;
  const int interval = FForm ? std::max<int>(FForm->FSpeed, 1) : 1;
  FTimer.start(interval, Qt::PreciseTimer, this);
  RunningFades().push_back(this);
}

void TFormFadeThread::Terminate()
{
  if (FFinished)
    return;
  FTerminated = true;
  Finish();
}

int TFormFadeThread::Alpha() const
{
  return FForm->BlendFunction.SourceConstantAlpha;
}

void TFormFadeThread::SetAlpha(int alpha)
{
  FForm->FDstPoint = FForm->pos();
  FForm->BlendFunction.SourceConstantAlpha = uint8_t(alpha);
  FForm->UpdateLayeredWindow();
}

void TFormFadeThread::timerEvent(QTimerEvent *event)
{
  if (event->timerId() != FTimer.timerId()) {
    QObject::timerEvent(event);
    return;
  }
  StepIfDue();
}

void TFormFadeThread::StepIfDue()
{
  // A step updates the window; if that leads back here through StepDueFormFades, the inner call
  // must not step again.
  if (FInStep)
    return;
  // A fade stops quietly when it is terminated or the application goes down.
  if (FFinished || FTerminated || !FForm || QCoreApplication::closingDown()) {
    Finish();
    return;
  }
  if (!FadeTickChanged(FLastTick))
    return;
  FInStep = true;
  bool more = false;
  try {
    more = ExecuteStep();
  } catch (...) {
    // Reported by the application's error handling; the fade has ended all the same.
    FInStep = false;
    Finish();
    throw;
  }
  FInStep = false;
  if (!more)
    Finish();
}

void TFormFadeThread::Finish()
{
  if (FFinished)
    return;
  // Set first, so that a call back into Finish from the window's handler returns at once.
  FFinished = true;
  FTimer.stop();
  ForgetRunningFade(this);
  if (FForm)
    FForm->FormFadeThreadEnded(this);
}

bool TFormFadeInThread::ExecuteStep()
{
  if (Alpha() >= 255)
    return false;
  const TFadeStep step = FadeInStep(FCounter, Alpha());
  // Kept even when the opacity stays, or a fade-in that starts at 100 would never get past it.
  FCounter = step.Counter;
  if (step.Changed)
    SetAlpha(step.Alpha);
  return Alpha() < 255;
}

bool TFormFadeOutThread::ExecuteStep()
{
  if (Alpha() <= 0)
    return false;
  const TFadeStep step = FadeOutStep(FCounter, Alpha());
  FCounter = step.Counter;
  if (step.Changed)
    SetAlpha(step.Alpha);
  return Alpha() > 0;
}
