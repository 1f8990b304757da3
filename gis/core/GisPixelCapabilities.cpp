/*
 * Stores the four values describing a pixel format as given, without checking their combination.
 */
#include "gis/core/GisPixelCapabilities.h"

TGIS_PixelCapabilities::TGIS_PixelCapabilities(TPixelFormat pixelFormat, bool grayScale, int32_t subformat,
                                               TGIS_CompressionType compression)
    : FPixelFormat(pixelFormat), FGrayScale(grayScale), FSubformat(subformat), FCompression(compression)
{
}

std::unique_ptr<TGIS_PixelCapabilities> TGIS_PixelCapabilities::CreateCopy() const
{
  // A field added to the class must be passed here too.
  return std::make_unique<TGIS_PixelCapabilities>(FPixelFormat, FGrayScale, FSubformat, FCompression);
}
