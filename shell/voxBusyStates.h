#pragma once

#include "project/voxOrvandelCartevaCommonUnit.h"

#include <QList>
#include <QString>

#include <vector>

class QObject;
class QProgressBar;
class QWidget;

// The main window's busy states and its progress display. Long operations report through
// ProjectBusyEvent (the busy-event protocol):
//   APos 0, AEnd -1        opens a level: hourglass, the progress bar in place of the coordinate
//                          read-out, running as a marquee;
//   0 < APos < AEnd        progress of the current level: the bar shows APos / AEnd in thousandths;
//   APos = AEnd > 0        the current level's work is complete: the bar is full;
//   APos = AEnd = -1       closes the current level; the level below shows again, and closing
//                          the last one gives the read-out and the cursor back;
//   anything else          is ignored.
// The bar always reads "Please wait..."; the reported text and abort flag are kept in the level's
// state only and the abort flag is never changed. A progress, complete or close report without an
// open level resets the display to idle and logs "Invalid busy event state! Stack is empty in
// stage 2." (progress) or "... stage 3." (complete, close). User-interface thread only.
class TvoxBusyStates
{
public:
  // The display parts belong to the main window and outlive this object: the progress bar, the
  // status panel that holds it (may be the bar itself), and the coordinate read-out panels it
  // replaces while busy. The bar gets the range 0 to 1000 and is hidden with its panel.
  TvoxBusyStates(QProgressBar *progressBar, QWidget *progressPanel, QList<QWidget *> readoutPanels);
  ~TvoxBusyStates();
  TvoxBusyStates(const TvoxBusyStates &) = delete;
  TvoxBusyStates &operator=(const TvoxBusyStates &) = delete;

  void ProjectBusyEvent(QObject *Sender, int APos, int AEnd, const QString &AText, bool &AAbort);

  // Hourglass on, read-out panels hidden, the bar and its panel shown, pending paints done.
  void SetBusyOn();
  // The reverse of SetBusyOn.
  void SetBusyOff();
  // The hourglass does not nest: on saves the cursor once, the first off restores it.
  void SetHourGlassOn();
  void SetHourGlassOff();

  // The open levels, the outermost first.
  const std::vector<TBusyEventState> &States() const { return FStates; }
  bool HourGlassOn() const { return FHourGlassCount == 1; }
  // Whether the bar runs as a marquee (no known end).
  bool Marquee() const;

private:
  void ResetDisplay();
  void ShowProgress(int position);

  QProgressBar *FProgressBar;
  QWidget *FProgressPanel;
  QList<QWidget *> FReadoutPanels;
  std::vector<TBusyEventState> FStates;
  int FHourGlassCount = 0;
};
