/*
 * Turns busy events, which may be nested, into a progress bar, a wait cursor and hidden readout
 * panels. ProjectBusyEvent keeps one state per open level in FStates: an opening event pushes,
 * progress overwrites the top and a closing event pops. The display returns to idle when the last
 * level closes, or when an event finds no open level.
 */
#include "shell/voxBusyStates.h"

#include "app/voxAppHelper.h"
#include "app/voxFormFadeThread.h"
#include "app/voxPaintMessages.h"
#include "platform/rtl/Math.h"

#include <QGuiApplication>
#include <QProgressBar>

namespace {

constexpr int kBarMaximum = 1000;
const QString kPleaseWait = QStringLiteral("Please wait...");

} // namespace

TvoxBusyStates::TvoxBusyStates(QProgressBar *progressBar, QWidget *progressPanel, QList<QWidget *> readoutPanels)
  : FProgressBar(progressBar), FProgressPanel(progressPanel), FReadoutPanels(std::move(readoutPanels))
{
  FProgressBar->setRange(0, kBarMaximum);
  FProgressBar->setValue(0);
  FProgressBar->setTextVisible(true);
  FProgressBar->setFormat(QString());
  FProgressBar->hide();
  FProgressPanel->hide();
}

TvoxBusyStates::~TvoxBusyStates()
{
  // The override cursor belongs to the whole application, so one still set would outlive this
  // object.
  SetHourGlassOff();
}

bool TvoxBusyStates::Marquee() const
{
  // Only an opening event sets the range to 0..0, which QProgressBar shows as a moving bar without
  // a percentage.
  return FProgressBar->maximum() == 0;
}

void TvoxBusyStates::ShowProgress(int position)
{
  FProgressBar->setFormat(kPleaseWait);
  FProgressBar->setRange(0, kBarMaximum);
  FProgressBar->setValue(position);
}

// The pair APos/AEnd selects the stage: 0/-1 opens a level, 50/200 is progress, 200/200 is
// complete and -1/-1 closes the level. Any other pair is ignored.
void TvoxBusyStates::ProjectBusyEvent(QObject *Sender, int APos, int AEnd, const QString &AText, bool &AAbort)
{
  const TBusyEventState state{Sender, APos, AEnd, AText, AAbort};
  if (APos == 0 && AEnd == -1) {
    FStates.push_back(state);
    SetBusyOn();
    FProgressBar->setFormat(kPleaseWait);
    FProgressBar->setRange(0, 0);
    FProgressBar->setValue(0);
  } else if (APos > 0 && APos < AEnd) {
    if (FStates.empty()) {
      ResetDisplay();
      voxAppHelper().LogErrorMessage(QStringLiteral("Invalid busy event state! Stack is empty in stage 2."), 1, 0);
    } else {
      // Overwriting the top instead of pushing keeps the stack as deep as the number of open
      // levels.
      FStates.back() = state;
      // The cast avoids integer division, which would give 0 here: 50 of 200 becomes 0.25 * 1000 =
      // 250.
      ShowProgress(int(Round(double(APos) / AEnd * kBarMaximum)));
    }
  } else if (APos > 0 && APos == AEnd) {
    if (FStates.empty()) {
      ResetDisplay();
      voxAppHelper().LogErrorMessage(QStringLiteral("Invalid busy event state! Stack is empty in stage 3."), 1, 0);
    } else {
      FStates.back() = state;
      ShowProgress(kBarMaximum);
    }
  } else if (APos == -1 && AEnd == -1) {
    if (FStates.empty()) {
      ResetDisplay();
      voxAppHelper().LogErrorMessage(QStringLiteral("Invalid busy event state! Stack is empty in stage 3."), 1, 0);
    } else {
      FStates.pop_back();
      if (FStates.empty()) {
        ResetDisplay();
      } else {
        // The level below shows again; an open level is reported anew, so it is taken off first.
        const TBusyEventState outer = FStates.back();
        if (outer.FPos == 0 && outer.FEnd == -1)
          FStates.pop_back();
        bool abort = outer.FAbort;
        // A level in progress only overwrites its own entry on this replay, so the depth stays
        // right; abort is a local copy, so the replay cannot change the caller's AAbort.
        ProjectBusyEvent(outer.FSender, outer.FPos, outer.FEnd, outer.FText, abort);
      }
    }
  } else {
    return;
  }
  // repaint draws at once, without waiting for the event loop.
  if (FProgressBar->isVisible())
    FProgressBar->repaint();
  StepDueFormFades();
}

void TvoxBusyStates::ResetDisplay()
{
  FProgressBar->setFormat(QString());
  FProgressBar->setRange(0, kBarMaximum);
  FProgressBar->setValue(0);
  SetBusyOff();
}

void TvoxBusyStates::SetBusyOn()
{
  SetHourGlassOn();
  for (QWidget *panel : FReadoutPanels)
    panel->hide();
  FProgressBar->show();
  FProgressPanel->show();
  ProcessPaintMessages();
}

void TvoxBusyStates::SetBusyOff()
{
  FProgressPanel->hide();
  FProgressBar->hide();
  for (QWidget *panel : FReadoutPanels)
    panel->show();
  SetHourGlassOff();
  ProcessPaintMessages();
}

void TvoxBusyStates::SetHourGlassOn()
{
  // Qt stacks override cursors, so nested levels must share one: a second would remain after the
  // single restore.
  if (FHourGlassCount != 0)
    return;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  FHourGlassCount = 1;
}

void TvoxBusyStates::SetHourGlassOff()
{
  if (FHourGlassCount != 1)
    return;
  QGuiApplication::restoreOverrideCursor();
  FHourGlassCount = 0;
}
