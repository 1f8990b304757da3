/*
 * Follows the chain from canvas to device context to surface, carrying a null found at one step
 * through the later ones, so that a break ends in 1.0.
 */
#include "gis/render/GisGdiPixelRatio.h"

#include "gis/render/GisGdi.h"
#include "platform/gdi/GdiDeviceContext.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/vcl/Canvas.h"

double GisCanvasPixelRatio(TGIS_GDI *_canvas)
{
  TCanvas *canvas = _canvas ? _canvas->Canvas() : nullptr;
  HDC dc = canvas ? canvas->Handle() : nullptr;
  Gdi::TSurface *surface = dc ? dc->Surface() : nullptr;
  return surface ? surface->DevicePixelRatio() : 1.0;
}
