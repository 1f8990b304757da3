// The optional scroll bars: a range of 0..15000 over the scrollable length of the map, moves by
// lines (10 % of the window), pages (90 %) and the thumb.

#include "ui/mapcontrol/GisViewerWnd.h"

#include "platform/rtl/Math.h"

#include <QResizeEvent>
#include <QScrollBar>

#include <cmath>

namespace {

constexpr int ScrollRange = 15000;
// This only sizes the thumb; the map's page move is PageStep of the window, worked out in
// ScrollBarAction.
constexpr int ScrollPage = 600;
// Positions this close to an end (4.2 % of the range) count as the end.
constexpr int ScrollSnap = 630;
constexpr double LineStep = 0.1;
constexpr double PageStep = 0.9;

void ShowDisabled(QScrollBar *_bar)
{
  _bar->setRange(0, 0);
  _bar->setPageStep(1);
  _bar->setValue(0);
  _bar->setEnabled(false);
}

} // namespace

void TGIS_ViewerWnd::SetScrollBars(TGIS_ScrollStyle _value)
{
  if (_value == FScrollBars)
    return;
  FScrollBars = _value;
  const bool horizontal = _value == gisScrollHorizontal || _value == gisScrollBoth;
  const bool vertical = _value == gisScrollVertical || _value == gisScrollBoth;
  const auto make = [this](Qt::Orientation _orientation, QScrollBar *&_bar) {
    if (_bar)
      return;
    // Made the first time it is wanted and from then on only shown or hidden; the viewer owns it
    // as its Qt parent.
    _bar = new QScrollBar(_orientation, this);
    QScrollBar *bar = _bar;
    const bool h = _orientation == Qt::Horizontal;
    // actionTriggered comes from the user's actions and not from setValue; -1, which is no slider
    // action, stands for the thumb let go.
    QObject::connect(bar, &QAbstractSlider::actionTriggered, this,
                     [this, bar, h](int _action) { ScrollBarAction(bar, h, _action); });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, this,
                     [this, bar, h] { ScrollBarAction(bar, h, -1); });
  };
  if (horizontal)
    make(Qt::Horizontal, FHorzBar);
  if (vertical)
    make(Qt::Vertical, FVertBar);
  if (FHorzBar)
    FHorzBar->setVisible(horizontal);
  if (FVertBar)
    FVertBar->setVisible(vertical);
  LayoutScrollBars();
  QResizeEvent event(size(), size());
  // The widget keeps its size but its client area may not, so the resize handling is run by hand:
  // it keeps the map extent and queues a render.
  resizeEvent(&event);
}

void TGIS_ViewerWnd::LayoutScrollBars()
{
  const QRect c = contentsRect();
  // isVisibleTo also holds before the viewer itself is on screen.
  const bool h = FHorzBar && FHorzBar->isVisibleTo(this);
  const bool v = FVertBar && FVertBar->isVisibleTo(this);
  const int hh = h ? FHorzBar->sizeHint().height() : 0;
  const int vw = v ? FVertBar->sizeHint().width() : 0;
  if (h)
    FHorzBar->setGeometry(c.left(), c.bottom() + 1 - hh, c.width() - vw, hh);
  if (v)
    FVertBar->setGeometry(c.right() + 1 - vw, c.top(), vw, c.height() - hh);
}

int32_t TGIS_ViewerWnd::ScrollableLength(bool _horizontal) const
{
  if (IsEmpty() || Zoom() == 0 || !RestrictedDrag())
    return -1;
  const TGIS_Extent e = Extent();
  // The map's length in pixels less the window's: 1000 units at zoom 2 in a window of 800 give 2 *
  // (1000 - 400) = 1200.
  const double c = _horizontal ? Zoom() * ((e.XMax - e.XMin) - ControlClientWidth() / Zoom())
                               : Zoom() * ((e.YMax - e.YMin) - ControlClientHeight() / Zoom());
  // Written as a negation so that NaN fails too; the cap keeps the cast within int32_t.
  if (!(c >= 0 && c < double(1 << 30)))
    return -1;
  return int32_t(c);
}

void TGIS_ViewerWnd::UpdateScrollBar(QScrollBar *_bar, bool _horizontal)
{
  if (!_bar || !_bar->isVisibleTo(this))
    return;
  const int32_t b = ScrollableLength(_horizontal);
  if (b <= 0) {
    ShowDisabled(_bar);
    return;
  }
  const double offset = (_horizontal ? Viewport().X : Viewport().Y) * Zoom();
  // With b = 1200 one bar unit is 0.08 pixels, so an offset of 300 pixels stands at 3750. Up to
  // twice the range the bar clamps the value to its end; farther out it is disabled.
  const int64_t position = Round(offset / (b / double(ScrollRange)));
  if (position > 2 * ScrollRange) {
    ShowDisabled(_bar);
    return;
  }
  _bar->setEnabled(true);
  _bar->setRange(0, ScrollRange);
  _bar->setPageStep(ScrollPage);
  _bar->setValue(int(position));
}

void TGIS_ViewerWnd::UpdateScrollBars()
{
  if (FScrollBars == gisScrollNone || FScrollBarsUpdating)
    return;
  // Keeps ScrollBarAction from answering signals that the update itself sets off.
  FScrollBarsUpdating = true;
  UpdateScrollBar(FHorzBar, true);
  UpdateScrollBar(FVertBar, false);
  FScrollBarsUpdating = false;
}

void TGIS_ViewerWnd::ScrollBarAction(QScrollBar *_bar, bool _horizontal, int _action)
{
  if (FScrollBarsUpdating || IsBusy() || InPaint() || FRendering)
    return;
  const int32_t b = ScrollableLength(_horizontal);
  if (b <= 0)
    return;
  const int32_t client = _horizontal ? ControlClientWidth() : ControlClientHeight();
  // Qt has already moved sliderPosition when actionTriggered arrives, but not yet value. 14400
  // snaps to 15000 and 600 to 0, so the thumb reaches both ends.
  int a = _bar->sliderPosition();
  if (a >= ScrollRange - ScrollSnap)
    a = ScrollRange;
  else if (a <= ScrollSnap)
    a = 0;
  double move = 0;
  switch (_action) {
  case QAbstractSlider::SliderSingleStepSub: move = -LineStep * client; break;
  case QAbstractSlider::SliderSingleStepAdd: move = LineStep * client; break;
  case QAbstractSlider::SliderPageStepSub: move = -PageStep * client; break;
  case QAbstractSlider::SliderPageStepAdd: move = PageStep * client; break;
  case QAbstractSlider::SliderMove:
  case -1: {
    if (_action == QAbstractSlider::SliderMove)
      BeginGesture();
    const double position = (_horizontal ? Viewport().X : Viewport().Y) * Zoom();
    // Target less present place: a = 7500 with b = 1200 is pixel 600, so from 300 the move is 300.
    move = a * (b / double(ScrollRange)) - position;
    break;
  }
  default: return;
  }
  if (std::abs(move) > 0.5) {
    int32_t dx = _horizontal ? int32_t(Round(move)) : 0;
    int32_t dy = _horizontal ? 0 : int32_t(Round(move));
    MoveViewport(dx, dy);
  }
  if (_action == -1) {
    // The thumb let go: a full repaint is due at once, as after a drag.
    inIncrementalPaint = false;
    timerLast = 0;
    IncrementalTimerCheck();
    EndGesture();
  }
  // Sets the thumb to where the viewport really is, since the bar has stepped by its own units.
  UpdateScrollBars();
}
