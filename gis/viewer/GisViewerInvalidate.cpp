// Invalidation: which part of the window is painted again, and when the cached picture of the
// layers has to be drawn anew.

#include "gis/viewer/GisViewer.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/render/GisLabelsArea.h"
#include "gis/viewer/GisKeptLayersPicture.h"

namespace {

// The margin an invalidated rectangle grows by: 2 pixels for the rounding of the map-to-screen
// conversion, 50 more for what shapes draw beyond their extent (markers, outlines, labels).
constexpr int32_t RoundingMargin = 2;
constexpr int32_t DrawingMargin = 50;

TRect Grown(const TRect &_rect, int32_t _by)
{
  return {_rect.Left - _by, _rect.Top - _by, _rect.Right + _by, _rect.Bottom + _by};
}

} // namespace

void TGIS_Viewer::Invalidate()
{
  if (FInPaint > 0 || FDevice == gisDeviceBitmap || FDevice == gisDeviceMetafile)
    return;
  if (FLocked.Level > 0) {
    if (!IsEmpty())
      InvalidateExtent(VisibleExtent(), false);
    return;
  }
  ControlInvalidate(!FFullPaint && !FInIncrementalPaint);
}

void TGIS_Viewer::InvalidateExtent(const TGIS_Extent &_extent, bool _full)
{
  // While locked the invalidations are collected and given to the window once, at the last Unlock.
  if (FLocked.Level > 0) {
    if (FLocked.Pending) {
      FLocked.Extent = GisExtentUnion(FLocked.Extent, _extent);
      FLocked.Full = FLocked.Full || _full;
    } else {
      FLocked.Extent = _extent;
      FLocked.Full = _full;
      FLocked.Pending = true;
    }
    return;
  }
  if (FDevice == gisDeviceDC || FDevice == gisDeviceBitmap || FDevice == gisDeviceMetafile)
    return;
  bool full = _full;
  if (full) {
    InvalidateCache();
    full = FFullPaint;
  }
  if (full) {
    Invalidate();
    return;
  }
  if (FDevice != gisDeviceWindow || FInPaint > 0)
    return;
  if (IsEmpty() || FFullPaint)
    ControlInvalidate(false);
  else
    ControlInvalidateRect(Grown(MapToScreenRect(_extent), RoundingMargin + DrawingMargin), false);
}

void TGIS_Viewer::InvalidateCache()
{
  oldGhostExtent = GisNoExtent();
  if (FSelectionChangeLevel == 0 && keptLayers)
    keptLayers->Valid = false;
}

void TGIS_Viewer::Update()
{
  FLabelsReg->Reset();
  InvalidateExtent(VisibleExtent(), true);
  ControlUpdate();
  if (OnAfterUpdate)
    OnAfterUpdate(this);
}
