#include "gis/viewer/GisViewerBmp.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/render/GisGdi.h"
#include "gis/render/GisLabelsArea.h"
#include "gis/viewer/GisTiledBackground.h"
#include "gis/viewer/GisViewerScrollSteps.h"
#include "platform/vcl/Bitmap.h"

#include <algorithm>

namespace {

// The zoom step of ZoomIn and ZoomOut.
constexpr double ZoomStep = 1.8;

// Hands the canvas binding back when the drawing ends, also by an exception.
class TCanvasBinding
{
public:
  explicit TCanvasBinding(TGIS_GDI *_canvas) : canvas(_canvas), obtained(_canvas && _canvas->AssignCanvasEx()) {}
  ~TCanvasBinding()
  {
    if (canvas)
      canvas->ReleaseCanvas(obtained);
  }
  TCanvasBinding(const TCanvasBinding &) = delete;
  TCanvasBinding &operator=(const TCanvasBinding &) = delete;

private:
  TGIS_GDI *canvas;
  bool obtained;
};

} // namespace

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
  if (!FBitmap || FBitmap->Width() <= 0 || FBitmap->Height() <= 0 || !FDeviceBitmap)
    return;
  if (OnZoomChange && Zoom() != lastDraw.Zoom)
    OnZoomChange(this);
  if (OnVisibleExtentChange && !GisIsSameExtent(VisibleExtent(), lastDraw.Extent) && Zoom() == lastDraw.Zoom)
    OnVisibleExtentChange(this);

  {
    TCanvasBinding binding(FDeviceBitmap.get());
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
  if (!FDeviceBitmap || !FBitmap || FBitmap->Width() <= 0 || FBitmap->Height() <= 0)
    return;
  TGIS_GDI &canvas = *FDeviceBitmap;
  if (FTilePicture.isNull()) {
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(FColor);
    canvas.FillBackground(TRect{0, 0, FBitmap->Width(), FBitmap->Height()});
    return;
  }
  TBitmap tile;
  tile.SetPixelFormat(pf24bit);
  tile.Assign(FTilePicture);
  canvas.Lock();
  GisDrawTiledBackground(canvas, canvas.ClipRect(), tile, GisTileOffset(FViewport.X, FZoom),
                         GisTileOffset(FViewport.Y, FZoom));
  canvas.Unlock();
}

void TGIS_ViewerBmp::DrawBorder()
{
  if (FBorderStyle == bsNone || !FDeviceBitmap || !FBitmap)
    return;
  TGIS_GDI &canvas = *FDeviceBitmap;
  canvas.Brush()->SetStyle(bsSolid);
  canvas.Brush()->SetColor(TColor(0));
  canvas.Pen()->SetColor(TColor(0));
  canvas.Pen()->SetWidth(1);
  canvas.FrameRect(TRect{0, 0, FBitmap->Width(), FBitmap->Height()});
}

void TGIS_ViewerBmp::ZoomIn()
{
  SetZoom(Zoom() * ZoomStep);
}

void TGIS_ViewerBmp::ZoomOut()
{
  SetZoom(Zoom() / ZoomStep);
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
  const TGIS_ScrollOffset step = GisScrollOffset(TGIS_ScrollStep::PageUp, BitmapWidth(), BitmapHeight());
  ScrollBy(step.Dx, step.Dy);
}

void TGIS_ViewerBmp::ScrollPgDn()
{
  const TGIS_ScrollOffset step = GisScrollOffset(TGIS_ScrollStep::PageDown, BitmapWidth(), BitmapHeight());
  ScrollBy(step.Dx, step.Dy);
}

void TGIS_ViewerBmp::ScrollPgRight()
{
  const TGIS_ScrollOffset step = GisScrollOffset(TGIS_ScrollStep::PageRight, BitmapWidth(), BitmapHeight());
  ScrollBy(step.Dx, step.Dy);
}

void TGIS_ViewerBmp::ScrollPgLeft()
{
  const TGIS_ScrollOffset step = GisScrollOffset(TGIS_ScrollStep::PageLeft, BitmapWidth(), BitmapHeight());
  ScrollBy(step.Dx, step.Dy);
}

void TGIS_ViewerBmp::ScrollUp()
{
  const TGIS_ScrollOffset step = GisScrollOffset(TGIS_ScrollStep::LineUp, BitmapWidth(), BitmapHeight());
  ScrollBy(step.Dx, step.Dy);
}

void TGIS_ViewerBmp::ScrollDn()
{
  const TGIS_ScrollOffset step = GisScrollOffset(TGIS_ScrollStep::LineDown, BitmapWidth(), BitmapHeight());
  ScrollBy(step.Dx, step.Dy);
}

void TGIS_ViewerBmp::ScrollRight()
{
  const TGIS_ScrollOffset step = GisScrollOffset(TGIS_ScrollStep::LineRight, BitmapWidth(), BitmapHeight());
  ScrollBy(step.Dx, step.Dy);
}

void TGIS_ViewerBmp::ScrollLeft()
{
  const TGIS_ScrollOffset step = GisScrollOffset(TGIS_ScrollStep::LineLeft, BitmapWidth(), BitmapHeight());
  ScrollBy(step.Dx, step.Dy);
}
