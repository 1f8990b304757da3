#pragma once

#include "gis/core/GisTypes.h"
#include "platform/rtl/Color.h"

#include <cstdint>

class QImage;
class TGIS_GDI;

// What the off-screen viewers (bitmap and picture) do alike on the surface they draw on.

// The zoom factor of one ZoomIn or ZoomOut step.
inline constexpr double GisViewerSurfaceZoomStep = 1.8;

// Paints the background over a surface of the given size: the tile picture, laid so that it
// follows the map when it is panned (by the viewport and zoom), else the colour. Nothing for an
// empty surface.
void GisClearViewerSurface(TGIS_GDI &_canvas, int32_t _width, int32_t _height, TColor _color, const QImage &_tile,
                           const TGIS_Point &_viewport, double _zoom);

// Frames a surface of the given size in black.
void GisFrameViewerSurface(TGIS_GDI &_canvas, int32_t _width, int32_t _height);

// Holds the canvas assigned to what it draws on for a scope, and hands the binding back however
// the scope ends (an exception included).
class TGIS_CanvasBinding
{
public:
  explicit TGIS_CanvasBinding(TGIS_GDI *_canvas);
  ~TGIS_CanvasBinding();
  TGIS_CanvasBinding(const TGIS_CanvasBinding &) = delete;
  TGIS_CanvasBinding &operator=(const TGIS_CanvasBinding &) = delete;

private:
  TGIS_GDI *canvas;
  bool obtained;
};
