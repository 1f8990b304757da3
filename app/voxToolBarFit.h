#pragma once

#include <QObject>

class QToolBar;

// Keeps every command of a horizontal bar in sight: the buttons show their captions beside their
// images while all of them fit into the bar's width, and only their images (the caption is the
// tool tip) when the captions would push some behind the bar's overflow button. Follows the
// bar's width and the commands merged into it or taken out. Owned by the bar.
class TvoxToolBarFit : public QObject
{
public:
  explicit TvoxToolBarFit(QToolBar *ABar);

  // Chooses the button style for the bar's width and commands now.
  void Fit();

protected:
  bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
  // The width the bar's commands need with their captions shown.
  int WidthWithCaptions();

  QToolBar *FBar;
  bool FFitting = false;
  bool FQueued = false;
};
