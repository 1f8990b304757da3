#pragma once

#include "platform/rtl/Types.h"

#include <cstdint>

class TBitmap;
class TGIS_GDI;

// The first tile position along one axis: tiles lie at multiples of the tile size shifted back by
// the viewport's pixel offset, so that they stay fixed to the map while it is panned. _clipStart
// is the first pixel to cover, _offset the viewport position in pixels (truncated).
int32_t GisTileStart(int32_t _clipStart, int32_t _tileSize, int64_t _offset);

// The viewport position in pixels (viewport coordinate times zoom), truncated and kept within
// the integer range; 0 for a value that is not finite.
int64_t GisTileOffset(double _viewportPosition, double _zoom);

// Covers the rectangle with copies of the tile (which must not be empty), the first at
// (GisTileStart of left, GisTileStart of top), columns while left of the right edge, rows while
// not below the bottom edge.
void GisDrawTiledBackground(TGIS_GDI &_canvas, const TRect &_rect, TBitmap &_tile, int64_t _offsetX,
                            int64_t _offsetY);
