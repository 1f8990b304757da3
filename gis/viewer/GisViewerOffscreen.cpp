/*
 * Takes a drawing from the listeners through the form's DrawOnSurface, which frames
 * DrawBackgroundAndLayers, and turns zoom and scroll commands into changes of the view. The
 * lastDraw pair carries zoom and extent from one drawing to the next, so that the next one can
 * tell what changed. The stepwise commands change the view without calling Draw themselves.
 */
#include "gis/viewer/GisViewerOffscreen.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/render/GisGdi.h"
#include "gis/render/GisLabelsArea.h"
#include "gis/viewer/GisViewerScrollSteps.h"
#include "gis/viewer/GisViewerSurface.h"

TGIS_ViewerOffscreen::TGIS_ViewerOffscreen(TGIS_Device _surfaceDevice) : surfaceDevice(_surfaceDevice)
{
  FDevice = _surfaceDevice;
}

void TGIS_ViewerOffscreen::ApplySurfaceDefaults()
{
  FCachedPaint = true;
  SetIncrementalPaint(false);
  SetFullPaint(true);
  SetColor(TColor(0xFFFFFF));
}

void TGIS_ViewerOffscreen::ReleaseOnDestroy()
{
  // The flag is set before the release, so a second call, from another destructor in the chain or
  // from within ReleaseAll, does nothing.
  if (!uponDestroy) {
    uponDestroy = true;
    ReleaseAll();
  }
}

void TGIS_ViewerOffscreen::Draw()
{
  if (FDevice != surfaceDevice) {
    TGIS_Viewer::Draw();
    return;
  }
  if (!HasSurface())
    return;
  // lastDraw still describes the previous drawing here. Its zoom starts at 0, so a first drawing
  // at any other zoom counts as a zoom change.
  if (OnZoomChange && Zoom() != lastDraw.Zoom)
    OnZoomChange(this);
  if (OnVisibleExtentChange && !GisIsSameExtent(VisibleExtent(), lastDraw.Extent) && Zoom() == lastDraw.Zoom)
    OnVisibleExtentChange(this);
  DrawOnSurface();
}

void TGIS_ViewerOffscreen::DrawBackgroundAndLayers()
{
  // Every drawing starts on a clean background; drawing over the previous picture would keep what
  // has since moved or gone.
  Clear();
  // The qualified call reaches the base drawing directly; a virtual call would come back to Draw
  // and from there into DrawOnSurface again.
  TGIS_Viewer::Draw();
  lastDraw.Zoom = Zoom();
  lastDraw.Extent = VisibleExtent();
}

void TGIS_ViewerOffscreen::Clear()
{
  // The label area is reset even when no canvas draws on the surface.
  FLabelsReg->Reset();
  if (TGIS_GDI *canvas = SurfaceCanvas())
    GisClearViewerSurface(*canvas, SurfaceWidth(), SurfaceHeight(), FColor, FTilePicture, FViewport, FZoom);
}

void TGIS_ViewerOffscreen::FrameSurface()
{
  if (TGIS_GDI *canvas = SurfaceCanvas())
    GisFrameViewerSurface(*canvas, SurfaceWidth(), SurfaceHeight());
}

void TGIS_ViewerOffscreen::ZoomIn()
{
  SetZoom(Zoom() * GisViewerSurfaceZoomStep);
}

void TGIS_ViewerOffscreen::ZoomOut()
{
  // Divides by the step that ZoomIn multiplies by, so one undoes the other apart from rounding and
  // any limit SetZoom applies.
  SetZoom(Zoom() / GisViewerSurfaceZoomStep);
}

void TGIS_ViewerOffscreen::ScrollPgUp()
{
  ScrollByStep(TGIS_ScrollStep::PageUp);
}

void TGIS_ViewerOffscreen::ScrollPgDn()
{
  ScrollByStep(TGIS_ScrollStep::PageDown);
}

void TGIS_ViewerOffscreen::ScrollPgRight()
{
  ScrollByStep(TGIS_ScrollStep::PageRight);
}

void TGIS_ViewerOffscreen::ScrollPgLeft()
{
  ScrollByStep(TGIS_ScrollStep::PageLeft);
}

void TGIS_ViewerOffscreen::ScrollUp()
{
  ScrollByStep(TGIS_ScrollStep::LineUp);
}

void TGIS_ViewerOffscreen::ScrollDn()
{
  ScrollByStep(TGIS_ScrollStep::LineDown);
}

void TGIS_ViewerOffscreen::ScrollRight()
{
  ScrollByStep(TGIS_ScrollStep::LineRight);
}

void TGIS_ViewerOffscreen::ScrollLeft()
{
  ScrollByStep(TGIS_ScrollStep::LineLeft);
}

void TGIS_ViewerOffscreen::ScrollByStep(TGIS_ScrollStep _step)
{
  if (!ScrollsWhenEmpty() && IsEmpty())
    return;
  // The offset is in surface pixels, so the same step covers less of the map at a higher zoom.
  TGIS_ScrollOffset offset = GisScrollOffset(_step, SurfaceWidth(), SurfaceHeight());
  MoveViewport(offset.Dx, offset.Dy);
  // The view is centred on the map point under the surface's middle pixel.
  SetCenter(ScreenToMap(TPoint{SurfaceWidth() / 2, SurfaceHeight() / 2}));
}
