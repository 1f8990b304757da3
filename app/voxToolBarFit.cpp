/*
 * Resize, show and action events on the bar queue one deferred fit, which measures the row with
 * captions on and then picks the style. Two flags keep fits from nesting and bursts of events from
 * queuing more than one.
 */
#include "app/voxToolBarFit.h"

#include <QEvent>
#include <QLayout>
#include <QTimer>
#include <QToolBar>

TvoxToolBarFit::TvoxToolBarFit(QToolBar *ABar) : QObject(ABar), FBar(ABar)
{
  FBar->installEventFilter(this);
  Fit();
}

bool TvoxToolBarFit::eventFilter(QObject *AWatched, QEvent *AEvent)
{
  if (AWatched != FBar || FFitting)
    return false;
  switch (AEvent->type()) {
  case QEvent::Resize:
  case QEvent::ActionAdded:
  case QEvent::ActionRemoved:
  case QEvent::ActionChanged:
  case QEvent::Show:
    // After the bar's own layout has taken the change in.
    if (!FQueued) {
      FQueued = true;
      QTimer::singleShot(0, this, [this] {
        FQueued = false;
        Fit();
      });
    }
    break;
  default: break;
  }
  return false;
}

int TvoxToolBarFit::WidthWithCaptions()
{
  // Captions go on just for measuring, since an icon-only row would give too small a width; the
  // former style then returns.
  const Qt::ToolButtonStyle style = FBar->toolButtonStyle();
  FBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  FBar->layout()->invalidate();
  // The layout's size hint lays every command out in one row, none behind the overflow button.
  const int width = FBar->layout()->sizeHint().width();
  FBar->setToolButtonStyle(style);
  return width;
}

void TvoxToolBarFit::Fit()
{
  if (FFitting || FBar->orientation() != Qt::Horizontal)
    return;
  // While this is set, eventFilter passes over events that the style switches deliver at once.
  FFitting = true;
  // Captions needing 420 pixels stay in a bar 420 wide and go at 419.
  const bool fits = WidthWithCaptions() <= FBar->width();
  const Qt::ToolButtonStyle style = fits ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly;
  if (FBar->toolButtonStyle() != style)
    FBar->setToolButtonStyle(style);
  FFitting = false;
}
