#include "gis/viewer/GisViewerWMF.h"

#include "gis/core/GisMetafile.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/render/GisGdi.h"
#include "gis/render/GisGdiFactories.h"
#include "gis/viewer/GisViewerSurface.h"
#include "platform/gdi/GdiRegions.h"

#include <algorithm>

TGIS_ViewerWMF::TGIS_ViewerWMF() : TGIS_ViewerWMF(320, 240)
{
  lastDraw.Extent = GisNoExtent();
}

TGIS_ViewerWMF::TGIS_ViewerWMF(int32_t _width, int32_t _height)
    : TGIS_ViewerOffscreen(gisDeviceMetafile), FMetafile(std::make_unique<TGIS_Metafile>())
{
  FMetafile->SetWidth(std::max(_width, 0));
  FMetafile->SetHeight(std::max(_height, 0));
  FDeviceMetafile = FMetafile.get();
  ApplySurfaceDefaults();
}

TGIS_ViewerWMF::~TGIS_ViewerWMF()
{
  ReleaseOnDestroy();
}

void TGIS_ViewerWMF::ReleaseAll()
{
  // The canvas records into the picture: it goes first, then the picture, then the viewer.
  FDeviceMetafileGDI.reset();
  FDeviceMetafile = nullptr;
  FMetafile.reset();
  TGIS_Viewer::ReleaseAll();
}

void TGIS_ViewerWMF::DrawOnSurface()
{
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
    Gdi::IntersectClipRect(dc, 0, 0, SurfaceWidth(), SurfaceHeight());
  // The canvas is assigned to the recording while the picture is drawn, as on a bitmap: the
  // antialiased one draws nothing without it. Released before the closer lets it go.
  TGIS_CanvasBinding binding(FDeviceMetafileGDI.get());
  DrawBackgroundAndLayers();
  if (OnAfterPaint)
    OnAfterPaint(this);
}

void TGIS_ViewerWMF::FullExtent()
{
  TGIS_Viewer::FullExtent();
  lastExtent = VisibleExtent();
}

void TGIS_ViewerWMF::DrawBorder()
{
  if (FBorderStyle != wbsNone)
    FrameSurface();
}

int32_t TGIS_ViewerWMF::SurfaceWidth() const
{
  return FMetafile ? FMetafile->Width() : 0;
}

int32_t TGIS_ViewerWMF::SurfaceHeight() const
{
  return FMetafile ? FMetafile->Height() : 0;
}

TGIS_GDI *TGIS_ViewerWMF::SurfaceCanvas() const
{
  return FDeviceMetafileGDI.get();
}

bool TGIS_ViewerWMF::HasSurface() const
{
  return FMetafile != nullptr;
}
