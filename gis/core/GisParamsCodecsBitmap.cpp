/*
 * Turns a stored path into a bitmap owned by the caller, and a bitmap back into its path.
 */
#include "gis/core/GisParamsCodecs.h"

#include "gis/core/GisBitmap.h"
#include "gis/core/GisParamsCodecsImpl.h"

#include <exception>

using GisParamsCodecsImpl::IsNil;

namespace {

std::unique_ptr<TGIS_Bitmap> CopyOf(const TGIS_Bitmap *bitmap)
{
  if (!bitmap)
    return nullptr;
  auto copy = std::make_unique<TGIS_Bitmap>();
  copy->Assign(*bitmap);
  return copy;
}

} // namespace

std::unique_ptr<TGIS_Bitmap> ParseParamBitmap(const QString &text, const TGIS_Bitmap *defaultValue)
{
  // Tested before loading, since "nil" would otherwise be taken for a file name.
  if (IsNil(text))
    return CopyOf(defaultValue);
  if (text.isEmpty())
    return nullptr;
  // Loading goes into a new object that is dropped on failure, so a partly loaded bitmap is never
  // returned.
  auto bitmap = std::make_unique<TGIS_Bitmap>();
  try {
    bitmap->LoadFromFile(text);
  } catch (const std::exception &) {
    // A picture that cannot be loaded leaves the style as it was.
    return CopyOf(defaultValue);
  }
  return bitmap;
}

QString FormatParamBitmap(const TGIS_Bitmap *value)
{
  return value ? value->Path() : QString();
}
