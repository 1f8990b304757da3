/*
 * Lends a 24-bit bitmap to the shared off-screen drawing as its surface: the constructor allocates
 * it and binds a canvas to it, the size and canvas getters report it, and DrawOnSurface paints
 * through that canvas. The canvas works on the bitmap, so it is made after it and dropped before
 * it; once both are gone the getters answer 0 or null.
 */
#include "gis/viewer/GisViewerBmp.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/render/GisGdi.h"
#include "gis/viewer/GisViewerSurface.h"
#include "platform/vcl/Bitmap.h"

#include <algorithm>

TGIS_ViewerBmp::TGIS_ViewerBmp() : TGIS_ViewerBmp(320, 240) {}

// Negative sizes are clamped to 0: (-5, 240) gives a 0 x 240 bitmap, for which HasSurface answers
// false.
TGIS_ViewerBmp::TGIS_ViewerBmp(int32_t _width, int32_t _height)
    : TGIS_ViewerOffscreen(gisDeviceBitmap),
      FBitmap(std::make_unique<TBitmap>(std::max(_width, 0), std::max(_height, 0), pf24bit))
{
  lastDraw.Extent = GisNoExtent();
  SetDeviceBitmap(FBitmap.get());
  ApplySurfaceDefaults();
}

TGIS_ViewerBmp::~TGIS_ViewerBmp()
{
  ReleaseOnDestroy();
}

void TGIS_ViewerBmp::ReleaseAll()
{
  // The canvas draws on the bitmap: it goes first.
  SetDeviceBitmap(nullptr);
  FBitmap.reset();
  TGIS_Viewer::ReleaseAll();
}

void TGIS_ViewerBmp::DrawOnSurface()
{
  {
    TGIS_CanvasBinding binding(FDeviceBitmap.get());
    if (OnBeforePaint)
      OnBeforePaint(this);
    DrawBackgroundAndLayers();
  }
  if (OnAfterPaint)
    OnAfterPaint(this);
  NotifySubscribers(1, nullptr);
}

void TGIS_ViewerBmp::DrawBorder()
{
  if (FBorderStyle != bsNone)
    FrameSurface();
}

int32_t TGIS_ViewerBmp::SurfaceWidth() const
{
  return FBitmap ? FBitmap->Width() : 0;
}

int32_t TGIS_ViewerBmp::SurfaceHeight() const
{
  return FBitmap ? FBitmap->Height() : 0;
}

TGIS_GDI *TGIS_ViewerBmp::SurfaceCanvas() const
{
  return FBitmap ? FDeviceBitmap.get() : nullptr;
}

bool TGIS_ViewerBmp::HasSurface() const
{
  return FBitmap && FBitmap->Width() > 0 && FBitmap->Height() > 0 && FDeviceBitmap;
}
