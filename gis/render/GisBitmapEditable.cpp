/*
 * Gives one way to reach the pixel rows of either a TBitmap or a GDI+ bitmap. A GDI+ bitmap stays
 * locked from constructor to destructor, and the accessors answer from its lock data first. An
 * object that is neither kind has size 0 and null rows.
 */
#include "gis/render/GisBitmapEditable.h"

#include "gis/render/GisGdipObjects.h"
#include "platform/vcl/Bitmap.h"

TGIS_BitmapEditable::TGIS_BitmapEditable(TObject *bitmap) : FGdiBitmap(dynamic_cast<TBitmap *>(bitmap))
{
  auto *native = dynamic_cast<TGIS_GdipBitmap *>(bitmap);
  if (!native || !native->Native())
    return;
  const int format = native->PixelFormat();
  FBitmapData = native->LockBits({0, 0, native->Width(), native->Height()},
                                 GdiPlus::ImageLockModeRead | GdiPlus::ImageLockModeWrite, format);
  if (native->LastResult() != GdiPlus::Ok)
    return;
  // Set only once the lock has succeeded, so the destructor unlocks nothing that was not locked.
  FGdiPlusBitmap = native;
  FTransparent = format == GdiPlus::PixelFormat32bppARGB;
}

TGIS_BitmapEditable::~TGIS_BitmapEditable()
{
  if (FGdiPlusBitmap)
    FGdiPlusBitmap->UnlockBits(FBitmapData);
}

TObject *TGIS_BitmapEditable::Bitmap() const
{
  if (FGdiPlusBitmap)
    return FGdiPlusBitmap;
  return FGdiBitmap;
}

int TGIS_BitmapEditable::Width() const
{
  if (FGdiPlusBitmap)
    return static_cast<int>(FBitmapData.Width);
  return FGdiBitmap ? FGdiBitmap->Width() : 0;
}

int TGIS_BitmapEditable::Height() const
{
  if (FGdiPlusBitmap)
    return static_cast<int>(FBitmapData.Height);
  return FGdiBitmap ? FGdiBitmap->Height() : 0;
}

int TGIS_BitmapEditable::BytesPerPixel() const
{
  if (FGdiPlusBitmap)
    return FBitmapData.PixelFormat == GdiPlus::PixelFormat24bppRGB ? 3 : 4;
  // Whole bytes only: a 1-bit image gives 0.
  return FGdiBitmap ? FGdiBitmap->Image().depth() / 8 : 0;
}

std::uint8_t *TGIS_BitmapEditable::GetScanline(int row)
{
  if (FGdiPlusBitmap) {
    if (row < 0 || row >= static_cast<int>(FBitmapData.Height))
      return nullptr;
    // Stride counts row padding and is negative for a bottom-up bitmap, so the offset is computed
    // as a signed value.
    return static_cast<std::uint8_t *>(FBitmapData.Scan0) + static_cast<std::ptrdiff_t>(row) * FBitmapData.Stride;
  }
  return FGdiBitmap ? FGdiBitmap->ScanLine(row) : nullptr;
}
