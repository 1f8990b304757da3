// The paint of the view: the choice of device for the pass (the ghost cache on a window, tiles on
// a device context or an exported image, else direct), the background, and on a window the copy
// of the cache with the uncached top layers drawn over it.

#include "gis/viewer/GisViewer.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/render/GisGdi.h"
#include "gis/render/GisGdiPixelRatio.h"
#include "gis/render/GisLabelsArea.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisPaintTileTarget.h"
#include "gis/viewer/GisTiledBackground.h"
#include "platform/rtl/Math.h"
#include "platform/vcl/Bitmap.h"

#include <cmath>

void TGIS_Viewer::PaintMinimum()
{
  if (FInPaint > 0 || IsBusy())
    return;
  FInIncrementalPaint = true;
  PaintFull();
  // Also when the paint stopped early (nothing to paint on), the next paint is a full one again.
  FInIncrementalPaint = false;
}

void TGIS_Viewer::PaintBackgroundAndLayers()
{
  FDrawMode = FCachedPaint && FDeviceOld == gisDeviceWindow ? gisDrawAllExceptTop : gisDrawAll;
  if (RepaintSelectionOverKeptLayers())
    return;
  TGIS_GDI *canvas = GetCanvas();
  const TRect rect = GetDeviceRect();
  if (FTilePicture.isNull()) {
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(FColor);
    canvas->FillBackground(rect);
  } else {
    TBitmap tile;
    tile.SetPixelFormat(pfDevice);
    tile.Assign(FTilePicture);
    canvas->Lock();
    GisDrawTiledBackground(*canvas, rect, tile, GisTileOffset(FViewport.X, FZoom), GisTileOffset(FViewport.Y, FZoom));
    canvas->Unlock();
  }
  if (OnPaint)
    OnPaint(this);
  else
    Draw();
}

void TGIS_Viewer::PaintFull()
{
  if (FInPaint >= 1)
    return;
  fullDrawExtent = VisibleExtent();
  if (FFullPaint && !FInIncrementalPaint)
    FLabelsReg->Reset();
  if (FDevice == gisDeviceWindow)
    EnsureWindowCanvas();
  if (GetClientWidth() <= 0 || GetClientHeight() <= 0)
    return;
  TGIS_GDI *canvas = GetCanvas();
  if (!canvas && FDevice != gisDeviceBigImage)
    return;

  if (OnZoomChange && FZoom != lastPaint.Zoom)
    OnZoomChange(this);
  if (OnVisibleExtentChange && !GisIsSameExtent(fullDrawExtent, lastPaint.Extent))
    OnVisibleExtentChange(this);
  lastPaint.Zoom = FZoom;
  lastPaint.Extent = fullDrawExtent;

  const bool bigImage = FDevice == gisDeviceBigImage;
  const bool canvasSet = !bigImage && !canvas->AssignedCanvas() && canvas->AssignCanvas();
  ++FInPaint;
  if (OnBeforePaint) {
    const bool set = bigImage && canvas && canvas->AssignCanvasEx();
    OnBeforePaint(this);
    if (bigImage && canvas)
      canvas->ReleaseCanvas(set);
  }
  if (canvas && FDeviceGhost)
    FDeviceGhost->Font()->SetPixelsPerInch(canvas->Font()->PixelsPerInch());
  originalViewport = FViewport;
  const TGIS_Device device = FDevice;

  const auto finishPass = [&] {
    FDevice = device;
    FInIncrementalPaint = false;
    FInDirectPaint = false;
    FDeviceOld = gisDeviceUnknown;
    FViewport = originalViewport;
    EndDevicePixelPass();
  };
  const auto releaseCanvas = [&] {
    if (canvas && !bigImage)
      canvas->ReleaseCanvas(canvasSet);
    --FInPaint;
  };

  try {
    if (device == gisDeviceWindow && FCachedPaint) {
      // On a high-density screen the cache is made of the screen's device pixels, one for one (a
      // ghost prepared without a window takes its size as given), and the layers are drawn in them,
      // so that lines and edges fall between screen pixels rather than in blocks of them.
      const double ratio = GisCanvasPixelRatio(canvas);
      BeginDevicePixelPass(ratio);
      if (FDeviceGhost->PrepareGhostDevice(FPixelScale == 1 ? canvas : nullptr, GetClientWidth(), GetClientHeight(),
                                           fullDrawExtent, oldGhostExtent))
        FInDirectPaint = true;
      FDeviceOld = gisDeviceWindow;
      FDevice = gisDeviceGhost;
      if (!FInIncrementalPaint)
        oldGhostExtent = fullDrawExtent;
    } else if (device == gisDeviceDC && FCachedPaint) {
      if (DeviceContextNeedsTiles()) {
        FDeviceOld = gisDeviceDC;
        FDevice = gisDeviceGhost;
      }
      FInDirectPaint = true;
    } else if (bigImage && FDeviceBigImage) {
      FDeviceGhost->SetGhostFormat(FDeviceBigImage->TileWidth(), FDeviceBigImage->TileHeight());
      FDeviceOld = gisDeviceBigImage;
      FDevice = gisDeviceGhost;
      FInDirectPaint = true;
    } else if (!bigImage) {
      FInDirectPaint = true;
    }

    if (FInDirectPaint) {
      if (FDevice == gisDeviceGhost && FDeviceOld == gisDeviceDC)
        PaintDeviceContextTiles();
      else if (FDevice == gisDeviceGhost && FDeviceOld == gisDeviceBigImage)
        PaintExportTiles();
      else
        PaintBackgroundAndLayers();
    }

    if (FDevice == gisDeviceGhost && FDeviceOld == gisDeviceWindow) {
      // The uncached top layers go over a copy of the cache, which is put back after the copy to
      // the window, so that the cache keeps only the cached layers.
      bool topDrawn = false;
      if (!FItems.empty() && (FEditor.CurrentShape() || !FItems.back()->CachedPaint())) {
        FDeviceGhost->InitCopyCache();
        FDrawMode = gisDrawTop;
        if (OnPaint)
          OnPaint(this);
        else
          Draw();
        FDrawMode = gisDrawAll;
        topDrawn = true;
      }
      EndDevicePixelPass();
      FDevice = gisDeviceWindow;
      const TRect rect = GetDeviceRect();
      canvas->DrawCache(rect, FDeviceGhost.get(), GhostRectOfWindowRect(rect), true, FColor);
      FDeviceGhost->AssignCopyCache(topDrawn);
    }
  } catch (...) {
    if (device == gisDeviceWindow && FDevice != gisDeviceWindow)
      FDeviceGhost->CleanGhostDevice();
    // A pass that failed half-way leaves a picture the cache must not be taken for: the next paint
    // draws the layers again. Top layers drawn over a copy of the cache are taken off first.
    FDeviceGhost->AssignCopyCache(true);
    InvalidateCache();
    FChartLabelCache = 0;
    FDrawMode = gisDrawAll;
    finishPass();
    releaseCanvas();
    throw;
  }

  finishPass();
  if (OnAfterPaint) {
    if (canvas)
      canvas->ReleaseHandles();
    OnAfterPaint(this);
  }
  releaseCanvas();
  NotifySubscribers(1, nullptr);
}

void TGIS_Viewer::BeginDevicePixelPass(double _ratio)
{
  devicePixelPass.GhostRatio = 1;
  if (FPixelScale != 1 || _ratio == 1 || !(_ratio > 0) || !FDeviceGhost)
    return;
  devicePixelPass.Zoom = FZoom;
  devicePixelPass.GhostPpi = FDeviceGhost->Font()->PixelsPerInch();
  devicePixelPass.GhostRatio = _ratio;
  FPixelScale = _ratio;
  FZoom = devicePixelPass.Zoom * _ratio;
  FDeviceGhost->Font()->SetPixelsPerInch(int32_t(Round(devicePixelPass.GhostPpi * _ratio)));
}

void TGIS_Viewer::EndDevicePixelPass()
{
  if (FPixelScale == 1)
    return;
  FPixelScale = 1;
  FZoom = devicePixelPass.Zoom;
  if (FDeviceGhost)
    FDeviceGhost->Font()->SetPixelsPerInch(devicePixelPass.GhostPpi);
}

TRect TGIS_Viewer::GhostRectOfWindowRect(const TRect &_rect) const
{
  const double ratio = devicePixelPass.GhostRatio;
  if (ratio == 1)
    return _rect;
  const auto scaled = [ratio](int32_t _value) { return int32_t(std::lround(_value * ratio)); };
  return {scaled(_rect.Left), scaled(_rect.Top), scaled(_rect.Right), scaled(_rect.Bottom)};
}
