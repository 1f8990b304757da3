#pragma once

#include <QBasicTimer>
#include <QObject>

#include <cstdint>
#include <vector>

class TvoxAboutForm;

// The fades of the about window: its constant opacity (0 invisible to 255 opaque) is stepped up
// or down, one step per change of the fade tick counter.

// One step of a fade: the step counter after it, and the opacity after it (Changed when the step
// moved it).
struct TFadeStep
{
  int Counter = 0;
  int Alpha = 0;
  bool Changed = false;
};

// Fade in: s := s + (255 - s) div 32 + 1; an opacity below s becomes s (255 from 255 on).
TFadeStep FadeInStep(int counter, int alpha);
// Fade out: i := i + i div 32 + 1; an opacity above 255 - i becomes 255 - i (0 when that is not
// above 0).
TFadeStep FadeOutStep(int counter, int alpha);
// Every opacity a whole fade sets, in order, starting with the counter at 0: 85 steps from 0 in,
// 88 steps from 255 out.
std::vector<int> FadeInSequence(int alpha);
std::vector<int> FadeOutSequence(int alpha);

// The counter that paces the fades: it advances 64 times a second, the pace of the system tick
// the fades were designed with (a whole fade takes about a second and a half). It is never 0, the
// value a fade starts from, so the first step of a fade comes at once.
int64_t FadeTickCount();
// True, with the new value stored, when the tick counter has moved on from lastTick.
bool FadeTickChanged(int64_t &lastTick);
// Sleeps speed milliseconds at a time (0: gives up the time slice) until the tick counter has
// moved on from lastTick, and stores the new value.
void WaitForFadeTick(int64_t &lastTick, uint8_t speed);

// A fade of the about window that runs while the program goes on: a timer on the user-interface
// thread looks at the tick counter every FSpeed milliseconds of the window (at least 1) and takes
// one step per change, so that starting a fade returns at once, nothing waits for it, and every
// change of the window happens on the user-interface thread. Long work on that thread, which runs
// no timers, keeps the fades going with StepDueFormFades. It ends when its last step is done,
// when it is terminated, or when the application is going down; ending gives the window back what
// a modal fade-in took (after a fade-out) and clears the window's FFormFadeThread. The window owns
// it.
class TFormFadeThread : public QObject
{
public:
  ~TFormFadeThread() override;

  TvoxAboutForm *Form() const { return FForm; }
  // Starts looking at the tick counter.
  void Start();
  // Ends the fade at once, leaving the opacity where it is; nothing when it has ended.
  void Terminate();
  bool Terminated() const { return FTerminated; }
  bool Finished() const { return FFinished; }
  bool IsFadeOut() const { return FFadeOut; }
  // True while a step runs.
  bool InStep() const { return FInStep; }
  // Takes the step that is due when the tick counter has moved on; what the timer does.
  void StepIfDue();

protected:
  TFormFadeThread(TvoxAboutForm *AForm, bool AFadeOut);
  // One step, after the tick counter has moved on; false when the fade is complete.
  virtual bool ExecuteStep() = 0;

  // The window's constant opacity, and setting it: the window position is taken again and the
  // window updated.
  int Alpha() const;
  void SetAlpha(int alpha);

  void timerEvent(QTimerEvent *event) override;

  int FCounter = 0;

private:
  void Finish();

  TvoxAboutForm *FForm;
  bool FFadeOut;
  QBasicTimer FTimer;
  int64_t FLastTick = 0;
  bool FTerminated = false;
  bool FFinished = false;
  bool FInStep = false;
};

// Takes the due step of every running fade, as their timers would. For the user-interface thread
// while it works through a long operation and paints what is due: a fading window is due a step.
void StepDueFormFades();

class TFormFadeInThread : public TFormFadeThread
{
public:
  explicit TFormFadeInThread(TvoxAboutForm *AForm) : TFormFadeThread(AForm, false) {}

protected:
  bool ExecuteStep() override;
};

class TFormFadeOutThread : public TFormFadeThread
{
public:
  explicit TFormFadeOutThread(TvoxAboutForm *AForm) : TFormFadeThread(AForm, true) {}

protected:
  bool ExecuteStep() override;
};
