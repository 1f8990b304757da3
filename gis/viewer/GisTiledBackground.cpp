/*
 * Lays copies of a tile over a rectangle. GisTileOffset turns a viewport position into a pixel
 * offset, and GisTileStart subtracts its remainder to place the first column and row.
 */
#include "gis/viewer/GisTiledBackground.h"

#include "gis/render/GisGdi.h"
#include "platform/vcl/Bitmap.h"

#include <algorithm>
#include <cmath>

// With clip start 100, tile size 64 and offset 70 the result is 64 - 6 = 58. The tile size must
// not be zero.
int32_t GisTileStart(int32_t _clipStart, int32_t _tileSize, int64_t _offset)
{
  // Truncating division and a remainder with the dividend's sign, as the tiles were always laid.
  return int32_t((_clipStart / _tileSize) * _tileSize - _offset % _tileSize);
}

int64_t GisTileOffset(double _viewportPosition, double _zoom)
{
  const double pixels = _viewportPosition * _zoom;
  if (!std::isfinite(pixels))
    return 0;
  // Clamped before the cast, because converting a double outside the int64_t range is undefined.
  return int64_t(std::clamp(pixels, -1e15, 1e15));
}

void GisDrawTiledBackground(TGIS_GDI &_canvas, const TRect &_rect, TBitmap &_tile, int64_t _offsetX,
                            int64_t _offsetY)
{
  const int32_t w = _tile.Width();
  const int32_t h = _tile.Height();
  if (w <= 0 || h <= 0)
    return;
  const int32_t startX = GisTileStart(_rect.Left, w, _offsetX);
  const int32_t startY = GisTileStart(_rect.Top, h, _offsetY);
  for (int32_t x = startX; x < _rect.Right; x += w)
    for (int32_t y = startY; y <= _rect.Bottom; y += h)
      _canvas.Draw(x, y, &_tile);
}
