#pragma once

#include "gis/raster/GisFilePixel.h"
#include "gis/raster/GisWriterPicture.h"

// The export's JPEG writer (".jpg", class of the JPEG unit): the picture is collected whole at 24
// bits a pixel and encoded once by FinalizeWrite (through libjpeg, as the pixel store's tiles), with the quality set
// to the compression (at least 1); sub-format 1 writes a one-component grey JPEG. The world file
// ".JGW" and the raster table are written when the writer is made.
class TGIS_FileJPEG : public TGIS_FilePixel
{
public:
  // The largest side the format holds.
  static constexpr int32_t MaxSide = 65500;

  // The formats only; writes nothing.
  TGIS_FileJPEG();
  // Raises GIS_RS_ERR_BADPARAM for a negative size or a side above MaxSide before anything is
  // written, GIS_RS_ERR_BADPIXELFORMAT for a sub-format other than 0 and 1.
  TGIS_FileJPEG(const QString &_path, const TGIS_Extent &_extent, int32_t _width, int32_t _height,
                int32_t _compression, int32_t _subformat, int32_t _dpi, TGIS_CSCoordinateSystem *_cs);
  ~TGIS_FileJPEG() override;

  static void PrepareCapabilities(TGIS_PixelCapabilitiesList &_capabilities);

  void Write(int32_t _x, int32_t _y, TBitmap &_bitmap) override;
  // Encodes the picture into the file and switches it in with its side files (once); a failure
  // raises GIS_RS_ERR_FILEWRITE with the encoder's reason.
  void FinalizeWrite() override;

  int32_t Quality() const { return quality; }
  bool GrayScale() const { return grayScale; }

private:
  TGIS_WriterPicture picture;
  int32_t quality = 0;
  bool grayScale = false;
  bool writeMode = false;
  bool finalized = false;
};
