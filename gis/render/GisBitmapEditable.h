#pragma once

#include "gis/core/GisBaseObject.h"
#include "gis/render/GisGdipTypes.h"

#include <cstdint>

class TBitmap;
class TGIS_GdipBitmap;
class TObject;

// Direct pixel access to a bitmap of either canvas back end: a platform bitmap (3 bytes a pixel;
// callers use 24-bit bitmaps) or a bitmap of the antialiased layer, locked whole in its own format
// while the editable bitmap lives. The wrapped bitmap is not owned.
class TGIS_BitmapEditable : public TGIS_ObjectDisposable
{
public:
  // A platform bitmap or a bitmap of the antialiased layer; any other object (or nullptr) gives an
  // editable bitmap without one.
  explicit TGIS_BitmapEditable(TObject *bitmap);
  ~TGIS_BitmapEditable() override;

  TObject *Bitmap() const;
  int Width() const;
  int Height() const;
  int BytesPerPixel() const;
  // The pixels carry alpha (32-bit ARGB).
  bool Transparent() const { return FTransparent; }
  // The first byte of the row, nullptr without a bitmap or outside it.
  std::uint8_t *GetScanline(int row);

private:
  TBitmap *FGdiBitmap = nullptr;
  TGIS_GdipBitmap *FGdiPlusBitmap = nullptr;
  TGIS_GdipBitmapData FBitmapData = {};
  bool FTransparent = false;
};
