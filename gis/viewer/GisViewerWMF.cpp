#include "gis/viewer/GisViewerWMF.h"

#include "gis/core/GisMetafile.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/render/GisGdi.h"
#include "gis/render/GisGdiFactories.h"
#include "gis/render/GisLabelsArea.h"
#include "gis/viewer/GisViewerScrollSteps.h"
#include "gis/viewer/GisViewerSurface.h"
#include "platform/gdi/GdiRegions.h"
#include "platform/vcl/Bitmap.h"

#include <algorithm>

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
  // While exported or printed the layers go to that device; the own picture stays as it is.
  if (FDevice != gisDeviceMetafile) {
    TGIS_Viewer::Draw();
    return;
  }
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
  TGIS_CanvasBinding binding(FDeviceMetafileGDI.get());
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
  if (FDeviceMetafileGDI)
    GisClearViewerSurface(*FDeviceMetafileGDI, PictureWidth(), PictureHeight(), FColor, FTilePicture, FViewport, FZoom);
}

void TGIS_ViewerWMF::DrawBorder()
{
  if (FBorderStyle == wbsNone || !FDeviceMetafileGDI)
    return;
  GisFrameViewerSurface(*FDeviceMetafileGDI, PictureWidth(), PictureHeight());
}

void TGIS_ViewerWMF::ZoomIn()
{
  SetZoom(Zoom() * GisViewerSurfaceZoomStep);
}

void TGIS_ViewerWMF::ZoomOut()
{
  SetZoom(Zoom() / GisViewerSurfaceZoomStep);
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
  ScrollByStep(TGIS_ScrollStep::PageUp);
}

void TGIS_ViewerWMF::ScrollPgDn()
{
  ScrollByStep(TGIS_ScrollStep::PageDown);
}

void TGIS_ViewerWMF::ScrollPgRight()
{
  ScrollByStep(TGIS_ScrollStep::PageRight);
}

void TGIS_ViewerWMF::ScrollPgLeft()
{
  ScrollByStep(TGIS_ScrollStep::PageLeft);
}

void TGIS_ViewerWMF::ScrollUp()
{
  ScrollByStep(TGIS_ScrollStep::LineUp);
}

void TGIS_ViewerWMF::ScrollDn()
{
  ScrollByStep(TGIS_ScrollStep::LineDown);
}

void TGIS_ViewerWMF::ScrollRight()
{
  ScrollByStep(TGIS_ScrollStep::LineRight);
}

void TGIS_ViewerWMF::ScrollLeft()
{
  ScrollByStep(TGIS_ScrollStep::LineLeft);
}

void TGIS_ViewerWMF::ScrollByStep(TGIS_ScrollStep _step)
{
  const TGIS_ScrollOffset offset = GisScrollOffset(_step, PictureWidth(), PictureHeight());
  ScrollBy(offset.Dx, offset.Dy);
}
