/*
 * Prepares the surface a viewer paints on: a plain or tiled background, a black frame, and the
 * binding of a canvas for the length of a scope.
 */
#include "gis/viewer/GisViewerSurface.h"

#include "gis/render/GisGdi.h"
#include "gis/viewer/GisTiledBackground.h"
#include "platform/vcl/Bitmap.h"

#include <QImage>

void GisClearViewerSurface(TGIS_GDI &_canvas, int32_t _width, int32_t _height, TColor _color, const QImage &_tile,
                           const TGIS_Point &_viewport, double _zoom)
{
  if (_width <= 0 || _height <= 0)
    return;
  // A null or empty tile falls back to the plain colour.
  if (_tile.isNull() || _tile.width() <= 0 || _tile.height() <= 0) {
    _canvas.Brush()->SetStyle(bsSolid);
    _canvas.Brush()->SetColor(_color);
    _canvas.FillBackground(TRect{0, 0, _width, _height});
    return;
  }
  TBitmap tile;
  tile.SetPixelFormat(pfDevice);
  tile.Assign(_tile);
  _canvas.Lock();
  // The offsets come from the viewport and the zoom, so the pattern moves with the map.
  GisDrawTiledBackground(_canvas, _canvas.ClipRect(), tile, GisTileOffset(_viewport.X, _zoom),
                         GisTileOffset(_viewport.Y, _zoom));
  _canvas.Unlock();
}

void GisFrameViewerSurface(TGIS_GDI &_canvas, int32_t _width, int32_t _height)
{
  _canvas.Brush()->SetStyle(bsSolid);
  _canvas.Brush()->SetColor(TColor(0));
  _canvas.Pen()->SetColor(TColor(0));
  _canvas.Pen()->SetWidth(1);
  _canvas.FrameRect(TRect{0, 0, _width, _height});
}

TGIS_CanvasBinding::TGIS_CanvasBinding(TGIS_GDI *_canvas)
    : canvas(_canvas), obtained(_canvas && _canvas->AssignCanvasEx())
{
}

TGIS_CanvasBinding::~TGIS_CanvasBinding()
{
  // Passes on what AssignCanvasEx answered, so the release matches the assignment; a null canvas
  // is skipped.
  if (canvas)
    canvas->ReleaseCanvas(obtained);
}
