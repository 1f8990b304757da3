#include "gis/render/GisBitmapEditable.h"

#include "platform/vcl/Bitmap.h"

TGIS_BitmapEditable::TGIS_BitmapEditable(TObject *bitmap) : FGdiBitmap(dynamic_cast<TBitmap *>(bitmap)) {}

TGIS_BitmapEditable::~TGIS_BitmapEditable() = default;

TObject *TGIS_BitmapEditable::Bitmap() const
{
  return FGdiBitmap;
}

int TGIS_BitmapEditable::Width() const
{
  return FGdiBitmap ? FGdiBitmap->Width() : 0;
}

int TGIS_BitmapEditable::Height() const
{
  return FGdiBitmap ? FGdiBitmap->Height() : 0;
}

int TGIS_BitmapEditable::BytesPerPixel() const
{
  return FGdiBitmap ? 3 : 0;
}

std::uint8_t *TGIS_BitmapEditable::GetScanline(int row)
{
  return FGdiBitmap ? FGdiBitmap->ScanLine(row) : nullptr;
}
