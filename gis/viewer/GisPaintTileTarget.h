#pragma once

#include <cstdint>

class TBitmap;

// An image written tile by tile while the viewer paints it (an export to an image file): its
// whole size, the size of the tiles it takes, and the writing of one painted tile whose top-left
// corner lies at (x, y) of the image.
class IGIS_PaintTileTarget
{
public:
  virtual ~IGIS_PaintTileTarget() = default;

  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  virtual int32_t TileWidth() const = 0;
  virtual int32_t TileHeight() const = 0;
  virtual void Write(int32_t _x, int32_t _y, TBitmap &_tile) = 0;
};
