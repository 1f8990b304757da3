#pragma once

#include "gis/core/GisBaseObject.h"

#include <cstdint>

class TBitmap;
class TObject;

// Direct pixel access to a bitmap of either canvas back end. A platform bitmap counts as 3 bytes a
// pixel (callers use 24-bit bitmaps). The wrapped bitmap is not owned.
class TGIS_BitmapEditable : public TGIS_ObjectDisposable
{
public:
  // A platform bitmap; any other object (or nullptr) gives an editable bitmap without one.
  explicit TGIS_BitmapEditable(TObject *bitmap);
  ~TGIS_BitmapEditable() override;

  TObject *Bitmap() const;
  int Width() const;
  int Height() const;
  int BytesPerPixel() const;
  bool Transparent() const { return FTransparent; }
  // The first byte of the row, nullptr without a bitmap or outside it.
  std::uint8_t *GetScanline(int row);

private:
  TBitmap *FGdiBitmap = nullptr;
  bool FTransparent = false;
};
