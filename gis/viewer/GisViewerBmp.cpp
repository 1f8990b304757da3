#include "gis/viewer/GisViewerBmp.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/render/GisGdi.h"
#include "gis/render/GisLabelsArea.h"
#include "gis/viewer/GisViewerScrollSteps.h"
#include "gis/viewer/GisViewerSurface.h"
#include "platform/vcl/Bitmap.h"

#include <algorithm>

TGIS_ViewerBmp::TGIS_ViewerBmp() : TGIS_ViewerBmp(320, 240)
{
  lastDraw.Zoom = 0;
  lastDraw.Extent = GisNoExtent();
}

TGIS_ViewerBmp::TGIS_ViewerBmp(int32_t _width, int32_t _height)
    : FBitmap(std::make_unique<TBitmap>(std::max(_width, 0), std::max(_height, 0), pf24bit))
{
  lastDraw.Extent = GisNoExtent();
  FDevice = gisDeviceBitmap;
  SetDeviceBitmap(FBitmap.get());
  FCachedPaint = true;
  SetIncrementalPaint(false);
  SetFullPaint(true);
  SetColor(TColor(0xFFFFFF));
}

TGIS_ViewerBmp::~TGIS_ViewerBmp()
{
  // The base destructor would reach only its own release; the bitmap must go with its canvas.
  if (!uponDestroy) {
    uponDestroy = true;
    ReleaseAll();
  }
}

void TGIS_ViewerBmp::ReleaseAll()
{
  // The canvas draws on the bitmap: it goes first.
  SetDeviceBitmap(nullptr);
  FBitmap.reset();
  TGIS_Viewer::ReleaseAll();
}

void TGIS_ViewerBmp::Draw()
{
  // While exported or printed the layers go to that device; the own bitmap stays as it is.
  if (FDevice != gisDeviceBitmap) {
    TGIS_Viewer::Draw();
    return;
  }
  if (!FBitmap || FBitmap->Width() <= 0 || FBitmap->Height() <= 0 || !FDeviceBitmap)
    return;
  if (OnZoomChange && Zoom() != lastDraw.Zoom)
    OnZoomChange(this);
  if (OnVisibleExtentChange && !GisIsSameExtent(VisibleExtent(), lastDraw.Extent) && Zoom() == lastDraw.Zoom)
    OnVisibleExtentChange(this);

  {
    TGIS_CanvasBinding binding(FDeviceBitmap.get());
    if (OnBeforePaint)
      OnBeforePaint(this);
    // Every drawing starts on a clean background; drawing over the previous picture would keep
    // what has since moved or gone.
    Clear();
    TGIS_Viewer::Draw();
    lastDraw.Zoom = Zoom();
    lastDraw.Extent = VisibleExtent();
  }

  if (OnAfterPaint)
    OnAfterPaint(this);
  NotifySubscribers(1, nullptr);
}

void TGIS_ViewerBmp::Clear()
{
  FLabelsReg->Reset();
  if (FDeviceBitmap)
    GisClearViewerSurface(*FDeviceBitmap, BitmapWidth(), BitmapHeight(), FColor, FTilePicture, FViewport, FZoom);
}

void TGIS_ViewerBmp::DrawBorder()
{
  if (FBorderStyle == bsNone || !FDeviceBitmap || !FBitmap)
    return;
  GisFrameViewerSurface(*FDeviceBitmap, BitmapWidth(), BitmapHeight());
}

void TGIS_ViewerBmp::ZoomIn()
{
  SetZoom(Zoom() * GisViewerSurfaceZoomStep);
}

void TGIS_ViewerBmp::ZoomOut()
{
  SetZoom(Zoom() / GisViewerSurfaceZoomStep);
}

int32_t TGIS_ViewerBmp::BitmapWidth() const
{
  return FBitmap ? FBitmap->Width() : 0;
}

int32_t TGIS_ViewerBmp::BitmapHeight() const
{
  return FBitmap ? FBitmap->Height() : 0;
}

void TGIS_ViewerBmp::ScrollBy(int32_t _dx, int32_t _dy)
{
  if (IsEmpty())
    return;
  MoveViewport(_dx, _dy);
  RecenterOnBitmap();
}

void TGIS_ViewerBmp::RecenterOnBitmap()
{
  if (IsEmpty())
    return;
  SetCenter(ScreenToMap(TPoint{BitmapWidth() / 2, BitmapHeight() / 2}));
}

void TGIS_ViewerBmp::ScrollPgUp()
{
  ScrollByStep(TGIS_ScrollStep::PageUp);
}

void TGIS_ViewerBmp::ScrollPgDn()
{
  ScrollByStep(TGIS_ScrollStep::PageDown);
}

void TGIS_ViewerBmp::ScrollPgRight()
{
  ScrollByStep(TGIS_ScrollStep::PageRight);
}

void TGIS_ViewerBmp::ScrollPgLeft()
{
  ScrollByStep(TGIS_ScrollStep::PageLeft);
}

void TGIS_ViewerBmp::ScrollUp()
{
  ScrollByStep(TGIS_ScrollStep::LineUp);
}

void TGIS_ViewerBmp::ScrollDn()
{
  ScrollByStep(TGIS_ScrollStep::LineDown);
}

void TGIS_ViewerBmp::ScrollRight()
{
  ScrollByStep(TGIS_ScrollStep::LineRight);
}

void TGIS_ViewerBmp::ScrollLeft()
{
  ScrollByStep(TGIS_ScrollStep::LineLeft);
}

void TGIS_ViewerBmp::ScrollByStep(TGIS_ScrollStep _step)
{
  const TGIS_ScrollOffset offset = GisScrollOffset(_step, BitmapWidth(), BitmapHeight());
  ScrollBy(offset.Dx, offset.Dy);
}
