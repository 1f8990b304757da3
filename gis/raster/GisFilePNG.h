#pragma once

#include "gis/raster/GisFilePixel.h"
#include "gis/raster/GisWriterPicture.h"

// The export's PNG writer (".png"): the picture is collected whole and encoded by FinalizeWrite
// with a zlib level from the compression (min(max(100 - compression, 0), 90) div 10) and no row
// filter, beside a world file ".PGW" and a raster table. Sub-formats: 0 24-bit colour; 1 8-bit
// palette of a 6 x 6 x 6 colour cube and 40 greys; 2 4-bit palette of the 16 standard colours;
// 3 1-bit black and white; each pixel takes the nearest palette colour, without dithering.
class TGIS_FilePNG : public TGIS_FilePixel
{
public:
  // The formats only; writes nothing.
  TGIS_FilePNG();
  TGIS_FilePNG(const QString &_path, const TGIS_Extent &_extent, int32_t _width, int32_t _height,
               int32_t _compression, int32_t _subformat, int32_t _dpi, TGIS_CSCoordinateSystem *_cs);
  ~TGIS_FilePNG() override;

  static void PrepareCapabilities(TGIS_PixelCapabilitiesList &_capabilities);

  void Write(int32_t _x, int32_t _y, TBitmap &_bitmap) override;
  // Encodes the picture, writes the file and switches it in with its side files (once); encoder
  // and file errors raise GIS_RS_ERR_FILEWRITE or the file system's error.
  void FinalizeWrite() override;

  int32_t ZlibLevel() const { return zlibLevel; }

private:
  TGIS_WriterPicture picture;
  int32_t zlibLevel = 0;
  bool writeMode = false;
  bool finalized = false;
};

// The picture in the palette form of a sub-format (1 to 3: 8, 4 and 1 bits, nearest colour); the
// picture itself for sub-format 0.
QImage GisPngPaletteImage(const QImage &_picture, int32_t _subformat);
