// The output devices of the viewer: which canvas each one draws with, its size and drawing
// rectangle, and the making of the canvases for the chosen back end.

#include "gis/viewer/GisViewer.h"

#include "gis/core/GisMetafile.h"
#include "gis/render/GisGdi.h"
#include "gis/render/GisGdiFactories.h"
#include "gis/viewer/GisPaintTileTarget.h"

#include <cmath>

namespace {

bool IsCacheDevice(TGIS_Device _device)
{
  return _device == gisDeviceGhost || _device == gisDeviceGhostLabel || _device == gisDeviceGhostChart ||
         _device == gisDeviceTransparent;
}

TRect RectOfSize(const TPoint &_size)
{
  return {0, 0, _size.X, _size.Y};
}

} // namespace

// The result is borrowed and may be null, for example for a device whose canvas has not been made;
// GetVclCanvas and GetDeviceRectEx check for that.
TGIS_GDI *TGIS_Viewer::GetCanvas() const
{
  switch (FDevice) {
  case gisDeviceDC: return FDeviceDCCanvas;
  case gisDeviceBitmap: return FDeviceBitmap.get();
  case gisDeviceGhost: return FDeviceGhost.get();
  case gisDeviceGhostLabel: return FDeviceGhostLabel.get();
  case gisDeviceGhostChart: return FDeviceGhostChart.get();
  case gisDeviceTransparent: return FDeviceTransparent.get();
  case gisDeviceBigImage:
    // A big image has no canvas of its own here: it borrows the window's, then the bitmap's, then
    // the metafile's, so export also works in a viewer without a window.
    if (FCanvas)
      return FCanvas.get();
    if (FDeviceBitmap)
      return FDeviceBitmap.get();
    return FDeviceMetafileGDI.get();
  case gisDeviceMetafile: return FDeviceMetafileGDI.get();
  case gisDeviceWindow:
  case gisDeviceUnknown: break;
  }
  return FCanvas.get();
}

TCanvas *TGIS_Viewer::GetVclCanvas() const
{
  TGIS_GDI *canvas = GetCanvas();
  return canvas ? canvas->Canvas() : nullptr;
}

TPoint TGIS_Viewer::DeviceClientSize(TGIS_Device _device) const
{
  switch (_device) {
  case gisDeviceDC: return printSize;
  case gisDeviceBitmap:
    return FDeviceBitmap ? TPoint{FDeviceBitmap->BitmapWidth(), FDeviceBitmap->BitmapHeight()} : TPoint{0, 0};
  case gisDeviceGhost:
  case gisDeviceGhostLabel:
  case gisDeviceGhostChart:
    // The caches take the size of what they stand in for; a bitmap viewer's caches cover the bitmap.
    if (!IsCacheDevice(FDeviceOld) && FDeviceOld != gisDeviceUnknown)
      return DeviceClientSize(FDeviceOld);
    return FDeviceBitmap ? DeviceClientSize(gisDeviceBitmap) : DeviceClientSize(gisDeviceWindow);
  case gisDeviceTransparent:
    // The same guard as for the caches: a transparent pass takes the size of the device it covers,
    // never of itself. With no such device recorded, the ghost's rule decides.
    if (FDeviceNonTransparent != gisDeviceTransparent && FDeviceNonTransparent != gisDeviceUnknown)
      return DeviceClientSize(FDeviceNonTransparent);
    return DeviceClientSize(gisDeviceGhost);
  case gisDeviceBigImage:
    return FDeviceBigImage ? TPoint{FDeviceBigImage->Width(), FDeviceBigImage->Height()} : TPoint{0, 0};
  case gisDeviceMetafile:
    return FDeviceMetafile ? TPoint{FDeviceMetafile->Width(), FDeviceMetafile->Height()} : TPoint{0, 0};
  case gisDeviceWindow:
  case gisDeviceUnknown: break;
  }
  if (FPixelScale == 1)
    return {ControlClientWidth(), ControlClientHeight()};
  // A pass in device pixels: the window's surface holds its client size times the ratio.
  return {int32_t(std::lround(ControlClientWidth() * FPixelScale)), int32_t(std::lround(ControlClientHeight() * FPixelScale))};
}

int32_t TGIS_Viewer::GetClientWidth() const
{
  return DeviceClientSize(FDevice).X;
}

int32_t TGIS_Viewer::GetClientHeight() const
{
  return DeviceClientSize(FDevice).Y;
}

TRect TGIS_Viewer::GetDeviceRectEx(bool _withShift) const
{
  // Printing and big images are drawn in parts through the ghost, so for them the ghost's clip
  // rectangle is the drawing area, not the size of the whole target.
  const bool tiled = FDeviceOld == gisDeviceDC || FDeviceOld == gisDeviceBigImage;
  switch (FDevice) {
  case gisDeviceDC:
    // The shift moves the rectangle without resizing it: shift (100, 50) with a print size of 2000
    // x 1000 gives 100, 50, 2100, 1050.
    if (_withShift)
      return {FPrintShift.X, FPrintShift.Y, FPrintShift.X + printSize.X, FPrintShift.Y + printSize.Y};
    return RectOfSize(printSize);
  case gisDeviceBitmap:
  case gisDeviceBigImage:
  case gisDeviceMetafile: return RectOfSize(DeviceClientSize(FDevice));
  case gisDeviceTransparent:
    if (tiled || (FDeviceOld == gisDeviceWindow && FDeviceNonTransparent == gisDeviceGhost))
      return FDeviceGhost ? FDeviceGhost->ClipRect() : TRect{0, 0, 0, 0};
    break;
  case gisDeviceGhost:
    if (tiled)
      return FDeviceGhost ? FDeviceGhost->ClipRect() : TRect{0, 0, 0, 0};
    break;
  case gisDeviceWindow:
    // Without a window canvas there is no clip to ask for, so the client size serves; with one,
    // the clip rectangle below is used.
    if (!FCanvas)
      return RectOfSize(DeviceClientSize(gisDeviceWindow));
    break;
  case gisDeviceGhostLabel:
  case gisDeviceGhostChart:
  case gisDeviceUnknown: break;
  }
  TGIS_GDI *canvas = GetCanvas();
  return canvas ? canvas->ClipRect() : RectOfSize(DeviceClientSize(FDevice));
}

void TGIS_Viewer::SetGDIType(TGIS_GdiType _value)
{
  // The canvases are replaced below, and a pass or busy work in progress may still be drawing with
  // them, so the request is ignored then.
  if (FInPaint > 0 || IsBusy())
    return;
  // An equal type is not enough to return: until a window canvas exists, the others may not have
  // been made either.
  if (FCanvas && _value == FGdiType)
    return;
  FGdiType = _value;
  FDeviceGhost = CreateGdiOnOwnBitmap(_value);
  FDeviceGhostLabel = CreateGdiUnbound(_value);
  FDeviceGhostChart = CreateGdiUnbound(_value);
  FDeviceTransparent = CreateGdiUnbound(_value);
  // Dropping the canvas makes EnsureWindowCanvas build one of the new type although the control's
  // canvas is the same as before.
  FCanvas.reset();
  FCanvasSource = nullptr;
  EnsureWindowCanvas();
  if (FDeviceMetafile)
    FDeviceMetafileGDI = CreateGdiOnMetafile(_value, FDeviceMetafile);
  // The bitmap pointer is read before SetDeviceBitmap destroys the old canvas. The bitmap itself
  // is not replaced, so its owner keeps a valid object and only the canvas changes type.
  if (FDeviceBitmap)
    SetDeviceBitmap(FDeviceBitmap->GetBitmap());
}

void TGIS_Viewer::SetDeviceBitmap(TBitmap *_value)
{
  FDeviceBitmap.reset();
  if (_value)
    FDeviceBitmap = CreateGdiOnBitmap(FGdiType, _value);
}

void TGIS_Viewer::EnsureWindowCanvas()
{
  TCanvas *source = ControlCanvas();
  // Nothing to do while the control hands out the same canvas and it is already wrapped, or while
  // there is still none. A changed source gets a new wrapper, since the old one refers to the
  // former canvas.
  if (source == FCanvasSource && (FCanvas || !source))
    return;
  FCanvas = source ? CreateGdiOnCanvas(FGdiType, source) : nullptr;
  FCanvasSource = source;
}

TGIS_GDI *TGIS_Viewer::CacheBaseCanvas() const
{
  // A transparent pass over the bitmap counts as drawing on the bitmap; every other device builds
  // on the ghost.
  const bool onBitmap = FDevice == gisDeviceBitmap ||
                        (FDevice == gisDeviceTransparent && FDeviceNonTransparent == gisDeviceBitmap);
  return onBitmap ? FDeviceBitmap.get() : FDeviceGhost.get();
}
