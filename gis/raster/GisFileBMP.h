#pragma once

#include "gis/raster/GisFilePixel.h"

#include <memory>

class TFileStream;

// The export's Windows bitmap writer (".bmp"): 24 bits a pixel, rows stored bottom-up, each
// padded to 4 bytes, a world file ".BPW" and a raster table beside it. The new file is created at
// its full size beside the target when the writer is made, rows land in place as they come, and
// FinalizeWrite appends the two-byte trailer that the file's size field counts and switches the
// files in.
class TGIS_FileBMP : public TGIS_FilePixel
{
public:
  // The formats only (pf24bit, no compression, sub-format 0); writes nothing.
  TGIS_FileBMP();
  // Raises GIS_RS_ERR_BADPARAM for a negative size or a file past 4 GiB, GIS_RS_ERR_BADPIXELFORMAT
  // for a sub-format other than 0, and the file system's error when the file cannot be made.
  TGIS_FileBMP(const QString &_path, const TGIS_Extent &_extent, int32_t _width, int32_t _height,
               int32_t _compression, int32_t _subformat, int32_t _dpi, TGIS_CSCoordinateSystem *_cs);
  ~TGIS_FileBMP() override;

  static void PrepareCapabilities(TGIS_PixelCapabilitiesList &_capabilities);

  // Stores the bytes of image row _row (0 at the top) from byte _offset; a failed write raises
  // GIS_RS_ERR_BADPIXELFORMAT.
  int32_t WriteLine(const uint8_t *_buffer, int32_t _row, int32_t _offset, int32_t _bytes) override;
  // Appends the trailer and switches the files in, once; nothing for a writer made for its formats.
  void FinalizeWrite() override;
  void DiscardWrite() override;

  // Bytes of one stored row.
  int32_t BitLineWidth() const { return bitLineWidth; }

private:
  std::unique_ptr<TFileStream> fileStream;
  int64_t imageSize = 0;
  int32_t bitLineWidth = 0;
  bool writeMode = false;
  bool finalized = false;
};

// Pixels per metre stored for a resolution in dots per inch (the factor the format's readers
// expect, rounded half to even).
int32_t GisBmpPixelsPerMeter(int32_t _dpi);
