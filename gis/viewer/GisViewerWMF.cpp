#include "gis/viewer/GisViewerWMF.h"

#include "gis/core/GisMetafile.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/render/GisGdi.h"
#include "gis/render/GisGdiFactories.h"
#include "gis/render/GisLabelsArea.h"
#include "gis/viewer/GisTiledBackground.h"
#include "gis/viewer/GisViewerScrollSteps.h"
#include "platform/gdi/GdiRegions.h"
#include "platform/vcl/Bitmap.h"

#include <algorithm>

namespace {

constexpr double ZoomStep = 1.8;

// Holds the drawing canvas assigned to what it draws on for a scope, however the scope ends.
class TGIS_MetafileCanvasBinding
{
public:
  explicit TGIS_MetafileCanvasBinding(TGIS_GDI *_canvas)
      : canvas(_canvas), obtained(_canvas && _canvas->AssignCanvasEx())
  {
  }
  ~TGIS_MetafileCanvasBinding()
  {
    if (canvas)
      canvas->ReleaseCanvas(obtained);
  }
  TGIS_MetafileCanvasBinding(const TGIS_MetafileCanvasBinding &) = delete;
  TGIS_MetafileCanvasBinding &operator=(const TGIS_MetafileCanvasBinding &) = delete;

private:
  TGIS_GDI *canvas;
  bool obtained;
};

} // namespace

TGIS_ViewerWMF::TGIS_ViewerWMF() : TGIS_ViewerWMF(320, 240)
{
  lastDraw.Zoom = 0;
  lastDraw.Extent = GisNoExtent();
}

TGIS_ViewerWMF::TGIS_ViewerWMF(int32_t _width, int32_t _height) : FMetafile(std::make_unique<TGIS_Metafile>())
{
  FMetafile->SetWidth(std::max(_width, 0));
  FMetafile->SetHeight(std::max(_height, 0));
  FDevice = gisDeviceMetafile;
  FDeviceMetafile = FMetafile.get();
  FCachedPaint = true;
  SetIncrementalPaint(false);
  SetFullPaint(true);
  SetColor(TColor(0xFFFFFF));
}

TGIS_ViewerWMF::~TGIS_ViewerWMF()
{
  if (!uponDestroy) {
    uponDestroy = true;
    ReleaseAll();
  }
}

void TGIS_ViewerWMF::ReleaseAll()
{
  // The canvas records into the picture: it goes first, then the picture, then the viewer.
  FDeviceMetafileGDI.reset();
  FDeviceMetafile = nullptr;
  FMetafile.reset();
  TGIS_Viewer::ReleaseAll();
}

void TGIS_ViewerWMF::Draw()
{
  if (!FMetafile)
    return;
  if (OnZoomChange && Zoom() != lastDraw.Zoom)
    OnZoomChange(this);
  if (OnVisibleExtentChange && !GisIsSameExtent(VisibleExtent(), lastDraw.Extent) && Zoom() == lastDraw.Zoom)
    OnVisibleExtentChange(this);

  if (!FMetafile->Canvas())
    FMetafile->CreateCanvas(nullptr);
  // Whatever happens from here on, the drawing canvas is let go and the picture closed, so that
  // what was drawn is committed and the next Draw starts a new recording.
  struct TPictureCloser
  {
    TGIS_ViewerWMF &viewer;
    ~TPictureCloser()
    {
      viewer.FDeviceMetafileGDI.reset();
      if (viewer.FMetafile)
        viewer.FMetafile->PostCanvas();
    }
  } closer{*this};

  if (OnBeforePaint)
    OnBeforePaint(this);
  FDeviceMetafileGDI = CreateGdiOnMetafile(FGdiType, FMetafile.get());
  // A recording has no bounds of its own: drawing is clipped to the picture, so that a canvas
  // that sizes its work buffers by the clip box (the selection buffers) sizes them by the picture.
  if (HDC dc = FDeviceMetafileGDI->Handle())
    Gdi::IntersectClipRect(dc, 0, 0, PictureWidth(), PictureHeight());
  // The canvas is assigned to the recording while the picture is drawn, as on a bitmap: the
  // antialiased one draws nothing without it. Released before the closer lets it go.
  TGIS_MetafileCanvasBinding binding(FDeviceMetafileGDI.get());
  Clear();
  TGIS_Viewer::Draw();
  lastDraw.Zoom = Zoom();
  lastDraw.Extent = VisibleExtent();
  if (OnAfterPaint)
    OnAfterPaint(this);
}

void TGIS_ViewerWMF::FullExtent()
{
  TGIS_Viewer::FullExtent();
  lastExtent = VisibleExtent();
}

void TGIS_ViewerWMF::Clear()
{
  FLabelsReg->Reset();
  if (!FDeviceMetafileGDI || PictureWidth() <= 0 || PictureHeight() <= 0)
    return;
  TGIS_GDI &canvas = *FDeviceMetafileGDI;
  if (FTilePicture.isNull() || FTilePicture.width() <= 0 || FTilePicture.height() <= 0) {
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(FColor);
    canvas.FillBackground(TRect{0, 0, PictureWidth(), PictureHeight()});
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

void TGIS_ViewerWMF::DrawBorder()
{
  if (FBorderStyle == wbsNone || !FDeviceMetafileGDI)
    return;
  TGIS_GDI &canvas = *FDeviceMetafileGDI;
  canvas.Brush()->SetStyle(bsSolid);
  canvas.Brush()->SetColor(TColor(0));
  canvas.Pen()->SetColor(TColor(0));
  canvas.Pen()->SetWidth(1);
  canvas.FrameRect(TRect{0, 0, PictureWidth(), PictureHeight()});
}

void TGIS_ViewerWMF::ZoomIn()
{
  SetZoom(Zoom() * ZoomStep);
}

void TGIS_ViewerWMF::ZoomOut()
{
  SetZoom(Zoom() / ZoomStep);
}

int32_t TGIS_ViewerWMF::PictureWidth() const
{
  return FMetafile ? FMetafile->Width() : 0;
}

int32_t TGIS_ViewerWMF::PictureHeight() const
{
  return FMetafile ? FMetafile->Height() : 0;
}

void TGIS_ViewerWMF::ScrollBy(int32_t _dx, int32_t _dy)
{
  MoveViewport(_dx, _dy);
  SetCenter(ScreenToMap(TPoint{PictureWidth() / 2, PictureHeight() / 2}));
}

void TGIS_ViewerWMF::ScrollPgUp()
{
  const TGIS_ScrollOffset step = GisScrollOffset(TGIS_ScrollStep::PageUp, PictureWidth(), PictureHeight());
  ScrollBy(step.Dx, step.Dy);
}

void TGIS_ViewerWMF::ScrollPgDn()
{
  const TGIS_ScrollOffset step = GisScrollOffset(TGIS_ScrollStep::PageDown, PictureWidth(), PictureHeight());
  ScrollBy(step.Dx, step.Dy);
}

void TGIS_ViewerWMF::ScrollPgRight()
{
  const TGIS_ScrollOffset step = GisScrollOffset(TGIS_ScrollStep::PageRight, PictureWidth(), PictureHeight());
  ScrollBy(step.Dx, step.Dy);
}

void TGIS_ViewerWMF::ScrollPgLeft()
{
  const TGIS_ScrollOffset step = GisScrollOffset(TGIS_ScrollStep::PageLeft, PictureWidth(), PictureHeight());
  ScrollBy(step.Dx, step.Dy);
}

void TGIS_ViewerWMF::ScrollUp()
{
  const TGIS_ScrollOffset step = GisScrollOffset(TGIS_ScrollStep::LineUp, PictureWidth(), PictureHeight());
  ScrollBy(step.Dx, step.Dy);
}

void TGIS_ViewerWMF::ScrollDn()
{
  const TGIS_ScrollOffset step = GisScrollOffset(TGIS_ScrollStep::LineDown, PictureWidth(), PictureHeight());
  ScrollBy(step.Dx, step.Dy);
}

void TGIS_ViewerWMF::ScrollRight()
{
  const TGIS_ScrollOffset step = GisScrollOffset(TGIS_ScrollStep::LineRight, PictureWidth(), PictureHeight());
  ScrollBy(step.Dx, step.Dy);
}

void TGIS_ViewerWMF::ScrollLeft()
{
  const TGIS_ScrollOffset step = GisScrollOffset(TGIS_ScrollStep::LineLeft, PictureWidth(), PictureHeight());
  ScrollBy(step.Dx, step.Dy);
}
