// The control's surface and paint handler: an invalidation queues a render outside paintEvent,
// which paints quickly while the map is dragged and fully a moment later; scrolling moves the
// surface's pixels; a resize keeps the visible map extent.

#include "ui/mapcontrol/GisViewerWnd.h"

#include "gis/core/GisException.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/render/GisGdi.h"
#include "gis/render/GisLabelsArea.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/rtl/Math.h"
#include "platform/vcl/Canvas.h"
#include "services/GisViewerLockScope.h"
#include "ui/mapcontrol/GisImageScroll.h"

#include <QPainter>
#include <QPalette>
#include <QResizeEvent>

#include <algorithm>

namespace {

// The smallest client size that is painted.
constexpr int MinPaintedSize = 3;

QColor ToQColor(TColor _color)
{
  return QColor(_color & 0xFF, (_color >> 8) & 0xFF, (_color >> 16) & 0xFF);
}

} // namespace

bool TGIS_ViewerWnd::IsSameAsExtentOld() const
{
  return GisIsSameExtent(VisibleExtent(), extentOld);
}

double TGIS_ViewerWnd::SurfacePixelRatio() const
{
  const double ratio = devicePixelRatioF();
  return ratio > 0 ? ratio : 1.0;
}

void TGIS_ViewerWnd::EnsureSurface()
{
  SettleDragShift();
  // The surface holds the client size in the screen's physical pixels, so that what is drawn on it
  // directly is sharp; everyone draws on it in logical pixels, the painter scales.
  const double ratio = SurfacePixelRatio();
  if (FClientSize.isEmpty() ||
      (FSurfaceCanvas && FSurface.devicePixelRatio() == ratio && FSurfaceDevice->Size() == FClientSize))
    return;
  // The window canvas draws through the old platform canvas: it goes first.
  FCanvas.reset();
  FCanvasSource = nullptr;
  FSurfaceCanvas.reset();
  FSurfaceDevice.reset();
  QImage surface(FClientSize * ratio, QImage::Format_RGB32);
  surface.setDevicePixelRatio(ratio);
  surface.fill(ToQColor(Color()));
  if (!FSurface.isNull()) {
    QPainter painter(&surface);
    painter.drawImage(0, 0, FSurface);
  }
  FSurface = surface;
  FSurfaceDevice = std::make_unique<Gdi::TSurface>(&FSurface);
  FSurfaceCanvas = std::make_unique<TCanvas>(FSurfaceDevice.get(), GIS_VIEWER_PPI);
}

void TGIS_ViewerWnd::QueueRender()
{
  FSurfaceStale = true;
  if (!FRenderTimer.isActive())
    FRenderTimer.start();
}

void TGIS_ViewerWnd::RenderSurface()
{
  FRenderTimer.stop();
  if (FRendering || InPaint()) {
    // A paint is running (its busy pumping got here); the render follows it.
    FSurfaceStale = true;
    return;
  }
  if (IsLocked() || Device() == gisDeviceDC)
    return;
  FClientSize = ClientRect().size();
  FSurfaceStale = false;
  if (FClientSize.width() <= MinPaintedSize || FClientSize.height() <= MinPaintedSize)
    return;
  EnsureSurface();
  FRendering = true;
  UpdateScrollBars();
  try {
    const bool quick = inIncrementalPaint && FSurfaceShowsMap && !IsSameAsExtentOld() && Zoom() == zoomOld;
    HourglassPrepare();
    try {
      if (quick)
        PaintMinimum();
      else
        PaintFull();
    } catch (...) {
      HourglassRelease();
      throw;
    }
    HourglassRelease();
    if (quick) {
      timerLast = std::max(timerLast, Ticks());
      timerIncremental.start();
    } else {
      FSurfaceShowsMap = !Items().empty();
    }
    inIncrementalPaint = false;
    if (!IsSameAsExtentOld() && stateVisibleExtentChanged.Ready)
      FireAfterVisibleExtentChanged();
    extentOld = VisibleExtent();
    zoomOld = Zoom();
  } catch (const Exception &_exception) {
    inIncrementalPaint = false;
    FSurfaceShowsMap = false;
    NotifyPaintException(QString(), _exception);
  }
  FRendering = false;
  if (FSurfaceDevice)
    FSurfaceDevice->End();
  update(ClientRect());
  if (FSurfaceStale)
    FRenderTimer.start();
}

void TGIS_ViewerWnd::FireAfterVisibleExtentChanged()
{
  if (!OnAfterVisibleExtentChanged)
    return;
  // The full repaint waits while the handler runs.
  const bool running = timerIncremental.isActive();
  timerIncremental.stop();
  OnAfterVisibleExtentChanged(this);
  if (running)
    timerIncremental.start();
}

void TGIS_ViewerWnd::ControlShowSurface()
{
  if (FSurfaceDevice)
    FSurfaceDevice->End();
  repaint(ClientRect());
}

void TGIS_ViewerWnd::OnWindowCanvas(const std::function<void(TGIS_GDI &)> &_step)
{
  OnWindowCanvas(_step, QRegion(ClientRect()));
}

void TGIS_ViewerWnd::OnWindowCanvas(const std::function<void(TGIS_GDI &)> &_step, const QRegion &_drawn)
{
  if (InPaint() || FRendering || Device() != gisDeviceWindow)
    return;
  EnsureSurface();
  EnsureWindowCanvas();
  TGIS_GDI *canvas = GetCanvas();
  if (!canvas)
    return;
  const bool set = !canvas->AssignedCanvas() && canvas->AssignCanvas();
  _step(*canvas);
  canvas->ReleaseCanvas(set);
  if (FSurfaceDevice)
    FSurfaceDevice->End();
  update(_drawn.intersected(ClientRect()));
}

void TGIS_ViewerWnd::ShowScaledCache(double _factor, const TPoint &_about)
{
  const double w = ControlClientWidth();
  const double h = ControlClientHeight();
  if (w <= 0 || h <= 0)
    return;
  const double w2 = (w * _factor - w) / 2;
  const double h2 = (h * _factor - h) / 2;
  const double ox = 2.0 * Round((_about.X - w / 2) * w2 / w);
  const double oy = 2.0 * Round((_about.Y - h / 2) * h2 / h);
  const auto pixel = [](double _value) { return int32_t(std::clamp<int64_t>(Round(_value), -(1 << 28), 1 << 28)); };
  const TRect rect{pixel(-w2 - ox), pixel(-h2 - oy), pixel(w2 + w - ox), pixel(h2 + h - oy)};
  OnWindowCanvas([&](TGIS_GDI &) { StretchCacheOnCanvas(rect); });
}

void TGIS_ViewerWnd::ScrollSurface(int32_t _dx, int32_t _dy)
{
  SettleDragShift();
  if (FSurface.isNull())
    return;
  if (FSurfaceDevice)
    FSurfaceDevice->End();
  // Moved within the surface itself, only the uncovered strips filled: no copy of the whole.
  const double ratio = FSurface.devicePixelRatio() > 0 ? FSurface.devicePixelRatio() : 1.0;
  GisScrollImageInPlace(FSurface, int(Round(-_dx * ratio)), int(Round(-_dy * ratio)), ToQColor(Color()));
  update(ClientRect());
}

void TGIS_ViewerWnd::MoveShownPicture(int32_t _dx, int32_t _dy)
{
  FDragShift += QPoint(_dx, _dy);
  // The window system moves what is shown; the paint handler fills the uncovered strips only.
  scroll(_dx, _dy, ClientRect());
}

void TGIS_ViewerWnd::PaintShownSurface(QPainter &_painter)
{
  const QRect client = ClientRect();
  if (FSurface.isNull()) {
    _painter.fillRect(client, palette().color(QPalette::Base));
    return;
  }
  // While a drag moves the picture, the part it uncovered shows the map's background.
  const QRect shown(client.topLeft() + FDragShift, FSurface.deviceIndependentSize().toSize());
  for (const QRect &uncovered : QRegion(client).subtracted(QRegion(shown)))
    _painter.fillRect(uncovered, ToQColor(Color()));
  _painter.save();
  _painter.setClipRect(client, Qt::IntersectClip);
  _painter.drawImage(shown.topLeft(), FSurface);
  _painter.restore();
}

void TGIS_ViewerWnd::SettleDragShift()
{
  if (FDragShift.isNull())
    return;
  const QPoint shift = FDragShift;
  FDragShift = {0, 0};
  if (FSurface.isNull())
    return;
  if (FSurfaceDevice)
    FSurfaceDevice->End();
  const double ratio = FSurface.devicePixelRatio() > 0 ? FSurface.devicePixelRatio() : 1.0;
  GisScrollImageInPlace(FSurface, int(Round(shift.x() * ratio)), int(Round(shift.y() * ratio)), ToQColor(Color()));
}

// --- Viewport, timer and resize ----------------------------------------------------------------

void TGIS_ViewerWnd::MoveViewport(int32_t &_dx, int32_t &_dy)
{
  TGIS_Viewer::MoveViewport(_dx, _dy);
  if (_dx == 0 && _dy == 0)
    return;
  inIncrementalPaint = IncrementalPaint();
  if (IsLocked() || (FullPaint() && !IncrementalPaint())) {
    Update();
  } else if (FDragging) {
    // The drawn picture follows the pointer; what comes into view is drawn when the drag ends.
    MoveShownPicture(-_dx, -_dy);
  } else {
    // What is on the surface moves with the map; the uncovered strips are drawn by the render.
    ScrollSurface(_dx, _dy);
    QueueRender();
  }
  FCenter = GisExtentCenter(VisibleExtent());
  lastExtent = VisibleExtent();
}

void TGIS_ViewerWnd::IncrementalTimerCheck()
{
  if (!FullPaint())
    return;
  const int64_t now = Ticks();
  if (now < timerLast || now - timerLast < IncrementalDelay || Device() == gisDeviceDC)
    return;
  timerIncremental.stop();
  timerLast = now;
  LabelsReg().Reset();
  Update();
}

void TGIS_ViewerWnd::resizeEvent(QResizeEvent *_event)
{
  QWidget::resizeEvent(_event);
  LayoutScrollBars();
  // A resize while painting is ignored; the next render takes the size as it is then.
  if (InPaint() || FRendering)
    return;
  FClientSize = ClientRect().size();
  inIncrementalPaint = IncrementalPaint();
  if (OnResize)
    OnResize(this);
  const TGIS_Extent keep = lastExtent;
  {
    const TvoxViewerLockScope locked(*this);
    extentOld = VisibleExtent();
    SetVisibleExtent(lastExtent);
    zoomOld = Zoom();
  }
  lastExtent = keep;
  QueueRender();
}

bool TGIS_ViewerWnd::event(QEvent *_event)
{
  // Moved to a screen of another device-pixel ratio: the next render makes the surface anew.
  if (_event->type() == QEvent::ScreenChangeInternal && !FSurface.isNull() &&
      FSurface.devicePixelRatio() != SurfacePixelRatio())
    QueueRender();
  return QWidget::event(_event);
}
