#pragma once

#include "gis/core/GisBaseObject.h"
#include "platform/rtl/PixelFormat.h"

#include <cstdint>
#include <memory>
#include <vector>

// How the pixels of a raster (or the texture of a multipatch material) are compressed.
enum TGIS_CompressionType {
  gisCompressionTypeNone,
  gisCompressionTypeJPEG,
  gisCompressionTypePNG,
  gisCompressionTypePackBits,
  gisCompressionTypeRLE,
  gisCompressionTypeCCITTHuffmanRLE,
  gisCompressionTypeLZW,
  gisCompressionTypeCCITTFaxGroup3,
  gisCompressionTypeCCITTFaxGroup4,
  gisCompressionTypeZLIB,
  gisCompressionTypeLZ77,
  gisCompressionTypeJP2,
  gisCompressionTypeJPEGPlus,
};

// One pixel format a raster writer accepts. Every writer answers its supported formats as a
// list of these; the viewer's export asks for such a list for images and for grids.
class TGIS_PixelCapabilities : public TGIS_Object
{
public:
  TGIS_PixelCapabilities(TPixelFormat pixelFormat, bool grayScale, int32_t subformat,
                         TGIS_CompressionType compression);

  std::unique_ptr<TGIS_PixelCapabilities> CreateCopy() const;

  TPixelFormat PixelFormat() const { return FPixelFormat; }
  bool GrayScale() const { return FGrayScale; }
  // A writer-specific variant of the format.
  int32_t Subformat() const { return FSubformat; }
  TGIS_CompressionType Compression() const { return FCompression; }

private:
  TPixelFormat FPixelFormat;
  bool FGrayScale;
  int32_t FSubformat;
  TGIS_CompressionType FCompression;
};

// The formats one writer accepts, in its order.
using TGIS_PixelCapabilitiesList = std::vector<std::unique_ptr<TGIS_PixelCapabilities>>;
