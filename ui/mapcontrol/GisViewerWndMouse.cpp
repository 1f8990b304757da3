// The mode actions of the mouse: press, move and release of the mode key in select, drag,
// zoom-rectangle, continuous-zoom and edit modes.

#include "ui/mapcontrol/GisViewerWnd.h"

#include "gis/core/GisAngles.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisSubscribe.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/render/GisGdi.h"
#include "gis/vector/GisShapeDrawing.h"
#include "platform/rtl/Math.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Value of mousePosOld while no frame or track line stands on the surface. Frame ends are clamped
// into the window, so a real one cannot equal it.
constexpr TPoint NothingDrawn{INT32_MIN, INT32_MIN};
// No full repaint while a drag goes on, for this long after each move.
constexpr int64_t DragHoldOff = 5000;

bool IsNothingDrawn(const TPoint &_pt)
{
  return _pt.X == NothingDrawn.X && _pt.Y == NothingDrawn.Y;
}

// The region with room around it for the zooming pen's width and its antialiased edge.
QRegion GrownByZoomingPen(const QRegion &_region)
{
  // Three pixels on each side turn an edge of 1 pixel into a strip of 7.
  constexpr int margin = 3;
  QRegion grown;
  for (const QRect &rect : _region)
    grown += rect.adjusted(-margin, -margin, margin, margin);
  return grown;
}

TColor RandomZoomingColor()
{
  return TColor(QRandomGenerator::global()->bounded(0xFFFFFF));
}

} // namespace

TPoint TGIS_ViewerWnd::ClientPoint(const QPointF &_pos) const
{
  const QPoint origin = ClientRect().topLeft();
  // Floor instead of a plain cast: -0.4 becomes -1, not 0, so a pointer just outside the left or
  // top edge stays outside for the drag's range test.
  return {int32_t(std::floor(_pos.x())) - origin.x(), int32_t(std::floor(_pos.y())) - origin.y()};
}

QPoint TGIS_ViewerWnd::WidgetPoint(const TPoint &_pt) const
{
  return ClientRect().topLeft() + QPoint(_pt.X, _pt.Y);
}

// Takes degrees; the result is in widget coordinates, and is empty where the map is empty, the
// projection gives no finite point or the pixel lies outside the client area.
std::optional<QPoint> TGIS_ViewerWnd::ScenarioPointOfPlace(double ALongitude, double ALatitude) const
{
  if (IsEmpty() || Zoom() <= 0)
    return std::nullopt;
  // The systems take WGS 84 in radians; a map without a system holds degrees as they are.
  TGIS_Point place{ALongitude, ALatitude};
  if (CS() && CS()->EPSG() != 0)
    place = CS()->FromWGS({ALongitude * DegToRad, ALatitude * DegToRad});
  if (!std::isfinite(place.X) || !std::isfinite(place.Y))
    return std::nullopt;
  // The pixel the map draws the place in, where a reader points at it.
  const QPoint point = WidgetPoint(TGIS_DrawTransform::FromViewer(*this).ToDevice(place.X, place.Y));
  if (!ClientRect().contains(point))
    return std::nullopt;
  return point;
}

bool TGIS_ViewerWnd::IsModeButton(Qt::MouseButton _button) const
{
  switch (FModeMouseButton) {
  case gisMouseLeft: return _button == Qt::LeftButton;
  case gisMouseMiddle: return _button == Qt::MiddleButton;
  case gisMouseRight: return _button == Qt::RightButton;
  }
  return false;
}

bool TGIS_ViewerWnd::AcceptsModeAction() const
{
  return Device() == gisDeviceWindow && !InPaint() && !FRendering;
}

void TGIS_ViewerWnd::mousePressEvent(QMouseEvent *_event)
{
  // While a paint pumps events, or the viewer is busy, the event is swallowed: accepting it keeps
  // Qt from passing it to the parent widget.
  if (IsBusy() || InPaint() || FRendering) {
    _event->accept();
    return;
  }
  QWidget::mousePressEvent(_event);
  if (IsModeButton(_event->button()) && AcceptsModeAction())
    MousePressAction(ClientPoint(_event->position()), _event->modifiers());
}

void TGIS_ViewerWnd::mouseMoveEvent(QMouseEvent *_event)
{
  if (IsBusy() || InPaint() || FRendering) {
    _event->accept();
    return;
  }
  if (AcceptsModeAction())
    MouseMoveAction(ClientPoint(_event->position()), _event->buttons());
  QWidget::mouseMoveEvent(_event);
}

void TGIS_ViewerWnd::mouseReleaseEvent(QMouseEvent *_event)
{
  if (IsBusy() || InPaint() || FRendering) {
    _event->accept();
    return;
  }
  if (IsModeButton(_event->button())) {
    // Set even if no mode action follows, and before the base class sees the event; the next
    // context menu request clears it, whatever its reason.
    if (_event->button() == Qt::RightButton)
      FWithholdContextMenu = true;
    if (AcceptsModeAction())
      MouseReleaseAction(ClientPoint(_event->position()));
  }
  QWidget::mouseReleaseEvent(_event);
}

void TGIS_ViewerWnd::mouseDoubleClickEvent(QMouseEvent *_event)
{
  if (IsBusy() || InPaint() || FRendering) {
    _event->accept();
    return;
  }
  QWidget::mouseDoubleClickEvent(_event);
}

void TGIS_ViewerWnd::contextMenuEvent(QContextMenuEvent *_event)
{
  // The right key as mode key: its release showed no menu.
  if (FWithholdContextMenu && _event->reason() == QContextMenuEvent::Mouse) {
    FWithholdContextMenu = false;
    _event->accept();
    return;
  }
  FWithholdContextMenu = false;
  QWidget::contextMenuEvent(_event);
}

// --- Gestures ----------------------------------------------------------------------------------

void TGIS_ViewerWnd::BeginGesture()
{
  // Ready is false for as long as a gesture runs, which keeps RenderSurface from announcing
  // extents on the way. Repeated calls, as from the moves of a scroll thumb, keep the extent of
  // the first one, so EndGesture compares with the true start.
  if (stateVisibleExtentChanged.Ready) {
    stateVisibleExtentChanged.Extent = VisibleExtent();
    stateVisibleExtentChanged.Ready = false;
  }
}

void TGIS_ViewerWnd::EndGesture()
{
  stateVisibleExtentChanged.Ready = true;
  if (!GisIsSameExtent(VisibleExtent(), stateVisibleExtentChanged.Extent))
    FireAfterVisibleExtentChanged();
}

void TGIS_ViewerWnd::MousePressAction(const TPoint &_pt, Qt::KeyboardModifiers _modifiers)
{
  if (IsEmpty())
    return;
  Interrupt();
  if (IsBusy())
    return;
  switch (FMode) {
  case gisDrag:
    FDragging = true;
    BeginGesture();
    mousePos = _pt;
    mousePosOld = NothingDrawn;
    startViewportPos = Viewport();
    NotifySubscribers(3, nullptr);
    break;
  case gisZoom:
  case gisZoomEx:
    FZooming = true;
    mousePos = _pt;
    mousePosOld = NothingDrawn;
    if (FMode == gisZoomEx)
      NotifySubscribers(4, nullptr);
    break;
  case gisEdit:
    FEditing = true;
    mousePos = _pt;
    Editor().MouseBegin(_pt, !(_modifiers & Qt::ControlModifier));
    break;
  case gisSelect:
  case gisUserDefined: break;
  }
}

double TGIS_ViewerWnd::ContinuousZoomFactor(const TPoint &_pt) const
{
  const int32_t h = ControlClientHeight();
  if (h <= 0)
    return 1;
  // The tenth power makes short strokes count: in a window 500 high, 50 pixels down give 1.1^10,
  // about 2.59, and 50 pixels up the inverse, about 0.39. A factor above 1 enlarges the picture in
  // ShowScaledCache.
  const double f = std::pow(1 + std::abs(double(_pt.Y) - mousePos.Y) / h, 10);
  return _pt.Y < mousePos.Y ? 1 / f : f;
}

void TGIS_ViewerWnd::DrawZoomFrame(const TPoint &_from, const TPoint &_to)
{
  // Only the four edges change: the rest of the map is shown as it is.
  const QRect box = QRect(QPoint(_from.X, _from.Y), QPoint(_to.X, _to.Y)).normalized();
  QRegion edges;
  edges += QRect(box.left(), box.top(), box.width(), 1);
  edges += QRect(box.left(), box.bottom(), box.width(), 1);
  edges += QRect(box.left(), box.top(), 1, box.height());
  edges += QRect(box.right(), box.top(), 1, box.height());
  // Callers take a frame off by drawing it a second time, so both calls need the same ends and the
  // same pen colour.
  OnWindowCanvas([&](TGIS_GDI &_canvas) { _canvas.DrawZoomingFrame(nullptr, _from.X, _from.Y, _to.X, _to.Y); },
                 GrownByZoomingPen(edges));
}

void TGIS_ViewerWnd::DrawTrackLine(const TPoint &_from, const TPoint &_to)
{
  const QRect box = QRect(QPoint(_from.X, _from.Y), QPoint(_to.X, _to.Y)).normalized();
  OnWindowCanvas([&](TGIS_GDI &_canvas) { _canvas.DrawZoomingLine(nullptr, _from.X, _from.Y, _to.X, _to.Y); },
                 GrownByZoomingPen(QRegion(box)));
}

void TGIS_ViewerWnd::MouseMoveAction(const TPoint &_pt, Qt::MouseButtons _buttons)
{
  // A release swallowed while the viewer was busy leaves its flag set; the first move without a
  // button held ends that gesture here.
  if (!(_buttons & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton))) {
    FDragging = false;
    FZooming = false;
    FEditing = false;
  }
  const int32_t w = ControlClientWidth();
  const int32_t h = ControlClientHeight();
  if (FDragging) {
    // Outside the window mousePos stays as it is, so the first move back inside makes up the whole
    // distance at once.
    if (_pt.X < 0 || _pt.Y < 0 || _pt.X > w || _pt.Y > h)
      return;
    // The viewport goes against the pointer: from X 100 to 130 gives dx = -30, and the picture
    // follows 30 to the right.
    int32_t dx = mousePos.X - _pt.X;
    int32_t dy = mousePos.Y - _pt.Y;
    MoveViewport(dx, dy);
    mousePos = _pt;
    mousePosOld = NothingDrawn;
    inIncrementalPaint = IncrementalPaint();
    // IncrementalTimerCheck does nothing while Ticks() is below timerLast; ReleaseDrag sets it to
    // 0 to lift the wait.
    timerLast = Ticks() + DragHoldOff;
    return;
  }
  if (FZooming && IsZoomBox()) {
    OnWindowCanvas([](TGIS_GDI &_canvas) { _canvas.StartZooming(); }, QRegion());
    // In a width of 800, X 950 becomes 799. The inner max keeps the upper bound from falling below
    // 0 in an empty window, which std::clamp does not allow.
    const TPoint pt{std::clamp(_pt.X, 0, std::max(w - 1, 0)), std::clamp(_pt.Y, 0, std::max(h - 1, 0))};
    // The old frame goes first, while the pen still has the colour it was drawn in.
    if (!IsNothingDrawn(mousePosOld)) {
      DrawZoomFrame(mousePos, mousePosOld);
      mousePosOld = NothingDrawn;
    }
    const int32_t m = TwipsToPixels(FMinZoomSize);
    // Too small in either direction, the frame is not drawn and mousePosOld stays NothingDrawn, so
    // letting go there zooms nothing.
    if (std::abs(pt.X - mousePos.X) >= m && std::abs(pt.Y - mousePos.Y) >= m) {
      OnWindowCanvas([](TGIS_GDI &_canvas) { _canvas.SetZoomingColor(RandomZoomingColor()); }, QRegion());
      DrawZoomFrame(mousePos, pt);
      mousePosOld = pt;
    }
    return;
  }
  if (FZooming) {
    // Here mousePosOld is the last pointer position, not something drawn: the release takes its
    // factor from it. Until then only the cached picture is stretched about the press point; the
    // zoom itself is unchanged.
    mousePosOld = _pt;
    const double f = ContinuousZoomFactor(_pt);
    if (f != 1)
      ShowScaledCache(f, mousePos);
    return;
  }
  if (FEditing) {
    if (Editor().ShowDraggingTrack()) {
      if (!IsNothingDrawn(mousePosOld))
        DrawTrackLine(mousePos, mousePosOld);
      OnWindowCanvas([](TGIS_GDI &_canvas) { _canvas.SetZoomingColor(RandomZoomingColor()); }, QRegion());
      DrawTrackLine(mousePos, _pt);
    }
    mousePosOld = _pt;
    Editor().MouseMove(_pt);
  }
}

void TGIS_ViewerWnd::MouseReleaseAction(const TPoint &_pt)
{
  if (IsEmpty() || IsBusy())
    return;
  switch (FMode) {
  case gisSelect:
    if (FAutoCenter)
      CenterViewport(ScreenToMap(_pt));
    return;
  case gisDrag:
    if (FDragging)
      ReleaseDrag();
    return;
  case gisZoom:
  case gisZoomEx:
    if (!FZooming)
      return;
    FZooming = false;
    if (IsZoomBox()) {
      ReleaseZoomBox();
    } else if (!IsNothingDrawn(mousePosOld)) {
      // The factor of the last move, the one the stretched picture showed, and not that of the
      // release point. Without a move since the press nothing zooms.
      zoomByVal = ContinuousZoomFactor(mousePosOld);
      zoomByPending = true;
      ApplyZoomBy();
      NotifySubscribers(4, nullptr);
    }
    return;
  case gisEdit:
    if (FEditing) {
      if (Editor().ShowDraggingTrack() && !IsNothingDrawn(mousePosOld))
        DrawTrackLine(mousePos, mousePosOld);
      mousePosOld = NothingDrawn;
      Editor().MouseEnd(_pt);
      FEditing = false;
    }
    return;
  case gisUserDefined: return;
  }
}

void TGIS_ViewerWnd::ReleaseDrag()
{
  FDragging = false;
  const TGIS_Point viewport = Viewport();
  if (viewport.X == startViewportPos.X && viewport.Y == startViewportPos.Y) {
    NotifySubscribers(4, nullptr);
    Invalidate();
  } else {
    Lock();
    const int32_t w = ControlClientWidth();
    const int32_t h = ControlClientHeight();
    CenterViewport(ScreenToMap(TPoint{w / 2, h / 2}));
    // With extentOld equal to the present extent, a render of this view takes the full path and
    // not the quick one.
    extentOld = VisibleExtent();
    if (FullPaint())
      Update();
    if (IncrementalPaint()) {
      inIncrementalPaint = false;
      timerLast = 0;
      IncrementalTimerCheck();
    }
    Unlock();
    NotifySubscribers(4, nullptr);
    startViewportPos = Viewport();
  }
  // Needed on both paths: until it runs, Ready stays false and renders announce no extent change.
  EndGesture();
}

void TGIS_ViewerWnd::ReleaseZoomBox()
{
  if (IsNothingDrawn(mousePosOld))
    return;
  const TPoint s = mousePos;
  const TPoint e = mousePosOld;
  DrawZoomFrame(s, e);
  mousePosOld = NothingDrawn;
  if (e.X >= s.X && e.Y >= s.Y) {
    SetVisibleExtent(ScreenToMapRect(TRect{s.X, s.Y, e.X, e.Y}));
    return;
  }
  // Zoom out: the rectangle mirrored through the window centre shows where the window goes.
  const int32_t w = ControlClientWidth();
  const int32_t h = ControlClientHeight();
  // Example in a window of 800 by 600, dragged from (600, 400) to (400, 250): left = 200, top =
  // 200, size 200 by 150. The frame's centre (500, 325) becomes (300, 275).
  const int32_t left = w - std::max(s.X, e.X);
  const int32_t top = h - std::max(s.Y, e.Y);
  const int32_t rw = std::abs(e.X - s.X);
  const int32_t rh = std::abs(e.Y - s.Y);
  const TGIS_Extent mirrored = ScreenToMapRect(TRect{left, top, left + rw, top + rh});
  CenterViewport(GisExtentCenter(mirrored));
  // Diagonal against diagonal: 250 / 1000 in that example, so the zoom falls to a quarter; a
  // smaller frame zooms out further.
  const double ratio = std::hypot(double(rw), double(rh)) / std::hypot(double(w), double(h));
  SetZoom(Zoom() * ratio);
}
