// Zooming by a factor about a point: animated on the cached picture, applied once 600 ms after the
// last call so that wheel steps in a row multiply into one zoom.

#include "ui/mapcontrol/GisViewerWnd.h"

#include "gis/core/GisPointsAndExtents.h"
#include "platform/rtl/Math.h"
#include "services/GisViewerLockScope.h"

#include <algorithm>
#include <cmath>

namespace {

// Wheel steps within this many milliseconds of each other make one zoom.
constexpr int64_t ZoomByDelay = 600;

// The largest pixel move a zoom makes, far beyond any screen, so that no integer overflows.
constexpr double MaxPixelMove = 1e9;

int32_t PixelMove(double _value)
{
  if (!std::isfinite(_value))
    return 0;
  return int32_t(Round(std::clamp(_value, -MaxPixelMove, MaxPixelMove)));
}

// The zoom being applied, and the hourglass shown for it, until the scope ends however it ends.
class TGIS_ZoomByApplyingScope
{
public:
  TGIS_ZoomByApplyingScope(TGIS_ViewerWnd &_wnd, bool &_applying) : FWnd(_wnd), FApplying(_applying)
  {
    FWnd.HourglassPrepare();
    FApplying = true;
  }
  ~TGIS_ZoomByApplyingScope()
  {
    FApplying = false;
    FWnd.HourglassRelease();
  }
  TGIS_ZoomByApplyingScope(const TGIS_ZoomByApplyingScope &) = delete;
  TGIS_ZoomByApplyingScope &operator=(const TGIS_ZoomByApplyingScope &) = delete;

private:
  TGIS_ViewerWnd &FWnd;
  bool &FApplying;
};

} // namespace

void TGIS_ViewerWnd::ApplyZoomBy()
{
  if (zoomByApplying)
    return;
  const TGIS_ZoomByApplyingScope applying(*this, zoomByApplying);
  timerZoomBy.stop();
  const double w = ControlClientWidth();
  const double h = ControlClientHeight();
  const double before = Zoom();
  const TRect r = MapToScreenRect(VisibleExtent());
  const TvoxViewerLockScope locked(*this);
  SetZoom(Zoom() * zoomByVal);
  // The factor the zoom really changed by (the zoom is capped and restricted), so that the point
  // under the mouse stays where it was.
  const double f = before > 0 ? Zoom() / before : 1;
  zoomByVal = 1;
  zoomByPending = false;
  if (w > 0 && h > 0) {
    const double w2 = (r.Right * f - r.Right) / 2;
    const double h2 = (r.Bottom * f - r.Bottom) / 2;
    int32_t dx = 2 * PixelMove((mousePos.X - w / 2) * w2 / w);
    int32_t dy = 2 * PixelMove((mousePos.Y - h / 2) * h2 / h);
    MoveViewport(dx, dy);
  }
  FCenter = GisExtentCenter(VisibleExtent());
}

void TGIS_ViewerWnd::ZoomByTimerCheck()
{
  if (!zoomByPending)
    return;
  const int64_t waited = Ticks() - zoomByLast;
  if (waited >= 0 && waited < ZoomByDelay) {
    // The timer ran ahead of the clock: it waits for the rest.
    timerZoomBy.start(int(ZoomByDelay - waited));
    return;
  }
  ApplyZoomBy();
}

void TGIS_ViewerWnd::ZoomBy(double _factor, int32_t _x, int32_t _y, int32_t _steps)
{
  // A factor of 0 or below (or not a number) would make the map vanish: nothing happens.
  if (Device() != gisDeviceWindow || !(_factor > 0) || !std::isfinite(_factor))
    return;
  HourglassPrepare();
  timerZoomBy.stop();
  if (!zoomByPending) {
    mousePos = {_x, _y};
    zoomByVal = 1;
    zoomByPending = true;
  }
  if (CachedPaint()) {
    const double pending = zoomByVal;
    const int32_t steps = std::max(_steps, 1);
    for (int32_t k = 1; k <= steps; ++k) {
      zoomByVal = (1 + k * (_factor - 1) / steps) * pending;
      if (zoomByVal > 0.001 && zoomByVal < 100)
        ShowScaledCache(zoomByVal, mousePos);
    }
    zoomByLast = Ticks();
    timerZoomBy.start(int(ZoomByDelay));
  } else {
    zoomByVal *= _factor;
    ApplyZoomBy();
  }
  HourglassRelease();
}
