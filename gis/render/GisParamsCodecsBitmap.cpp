/*
 * Turns a stored picture path into a bitmap the caller owns: an empty text means no picture, even
 * when a default exists, while "nil" or a load that raises Exception gives a separate copy of the
 * default.
 */
#include "gis/render/GisParamsCodecs.h"

#include "gis/core/GisBitmap.h"
#include "gis/render/GisParamsCodecsImpl.h"
#include "platform/rtl/Exception.h"

namespace {

std::unique_ptr<TGIS_Bitmap> CopyOf(const TGIS_Bitmap *bitmap)
{
  if (bitmap == nullptr)
    return nullptr;
  auto copy = std::make_unique<TGIS_Bitmap>();
  copy->Assign(*bitmap);
  return copy;
}

} // namespace

std::unique_ptr<TGIS_Bitmap> ParseParamBitmap(const QString &text, const TGIS_Bitmap *defaultValue)
{
  if (text.isEmpty())
    return nullptr;
  if (GisParamsCodecsImpl::IsNil(text))
    return CopyOf(defaultValue);
  try {
    auto bitmap = std::make_unique<TGIS_Bitmap>();
    bitmap->LoadFromFile(text);
    return bitmap;
  } catch (const Exception &) {
    return CopyOf(defaultValue);
  }
}
