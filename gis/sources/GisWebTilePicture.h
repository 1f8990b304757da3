#pragma once

#include "gis/raster/GisLayerPixel.h"

#include <cstdint>

// The picture of one downloaded tile: a JPEG (our own decoder) or PNG picture read from the
// layer's Stream, decoded whole into memory at opening and served as rows of the imported bitmap.
// It is made and opened on a download thread without a viewer: it creates no GUI objects and
// reads no configuration file; the drawing thread gives it its viewer, style and system later.
class T_webTilePicture : public TGIS_LayerPixel
{
public:
  enum TKind : int32_t { Jpeg = 0, Png = 1 };

  explicit T_webTilePicture(TKind _kind);

  // The colour at a pixel of the picture (0x00RRGGBB) and whether it is transparent there;
  // false outside the picture.
  bool PixelAt(int32_t _column, int32_t _row, uint32_t &_color, bool &_transparent) const;

protected:
  void StampAndReadConfig() override;

private:
  TKind kind;
};
