// What a paint on another device saves of the viewer and puts back, and the cached picture
// stretched for the zoom animations.

#include "gis/viewer/GisViewer.h"

#include "gis/render/GisGdi.h"
#include "gis/render/GisLabelsArea.h"
#include "platform/vcl/Bitmap.h"

// Defined here, where TBitmap is a complete type, as deleting the cached bitmap needs.
T_paintState::T_paintState() = default;
T_paintState::~T_paintState() = default;

std::unique_ptr<T_paintState> TGIS_Viewer::SavePaintState()
{
  auto state = std::make_unique<T_paintState>();
  state->Device = FDevice;
  state->DCCanvas = FDeviceDCCanvas;
  state->Extent = VisibleExtent();
  if (TGIS_GDI *canvas = GetCanvas())
    state->Dpi = canvas->Font()->PixelsPerInch();
  state->Shift = FPrintShift;
  state->Center = FCenter;
  TBitmap *ghost = FDeviceGhost ? FDeviceGhost->GetBitmap() : nullptr;
  // An absent or empty ghost leaves Cache null, which RestorePaintState turns into a ghost of size
  // 0 by 0.
  if (ghost && !ghost->Empty()) {
    state->Cache = std::make_unique<TBitmap>();
    state->Cache->Assign(*ghost);
  }
  return state;
}

void TGIS_Viewer::RestorePaintState(std::unique_ptr<T_paintState> &_state)
{
  if (!_state)
    return;
  Lock();
  // The device and its canvas come first, so that GetCanvas below yields the canvas whose
  // resolution was saved.
  FDevice = _state->Device;
  FDeviceDCCanvas = _state->DCCanvas;
  if (TGIS_GDI *canvas = GetCanvas())
    canvas->Font()->SetPixelsPerInch(_state->Dpi);
  SetVisibleExtent(_state->Extent);
  // Set after SetVisibleExtent, so that the saved shift and centre stand whatever that call does
  // to them.
  FPrintShift = _state->Shift;
  FCenter = _state->Center;
  FLabelsReg->Reset();
  if (TBitmap *ghost = FDeviceGhost ? FDeviceGhost->GetBitmap() : nullptr) {
    if (_state->Cache)
      ghost->Assign(*_state->Cache);
    else
      ghost->SetSize(0, 0);
  }
  // The caller's pointer is emptied, so restoring the same state again does nothing.
  _state.reset();
  UnlockNoInvalidate();
}

void TGIS_Viewer::StretchCacheOnCanvas(const TRect &_rect)
{
  TGIS_GDI *canvas = GetCanvas();
  if (!canvas || !FDeviceGhost)
    return;
  canvas->StretchDrawOnCanvas(_rect, FDeviceGhost->InternalBitmap(), FColor);
}

void TGIS_Viewer::ShowPartlyPaintedCache()
{
  // Applies in the middle of a cached window pass, when layers are being drawn into the ghost and
  // the window still shows the earlier picture.
  if (FInPaint <= 0 || FDeviceOld != gisDeviceWindow || !FCachedPaint || FOldCachedPaint || !FCanvas || !FDeviceGhost)
    return;
  const TRect rect = FCanvas->ClipRect();
  // The ghost may be finer than the window: at a ratio of 2, window columns 10 to 50 are taken
  // from ghost columns 20 to 100.
  FCanvas->DrawCache(rect, FDeviceGhost.get(), GhostRectOfWindowRect(rect), false, FColor);
  ControlShowSurface();
}
