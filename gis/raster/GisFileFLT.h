#pragma once

#include "gis/raster/GisFilePixel.h"

#include <memory>

class TFileStream;

// The export's binary float grid writer (".flt"): the values as little-endian 32-bit floats, row
// by row from the top, in a data file sized in full when the writer is made, and the header
// "<path without extension>.HDR" (no-data -99999, least significant byte first). Both are written
// beside the targets and switched in by FinalizeWrite.
class TGIS_FileFLT : public TGIS_FilePixel
{
public:
  // The formats only; writes nothing.
  TGIS_FileFLT();
  // The sub-format asked for is not used (there is one format). Raises GIS_RS_ERR_BADPARAM for a
  // negative size and the file system's error when a file cannot be made.
  TGIS_FileFLT(const QString &_path, const TGIS_Extent &_extent, int32_t _width, int32_t _height,
               int32_t _compression, int32_t _subformat, int32_t _dpi, TGIS_CSCoordinateSystem *_cs);
  ~TGIS_FileFLT() override;

  static void PrepareCapabilities(TGIS_PixelCapabilitiesList &_capabilities);

  // The block's rows, cut to the grid's width and height; nothing without an open file.
  void WriteGrid(int32_t _x, int32_t _y, const TGIS_GridArray &_rows) override;
  // Closes the data file and switches the files in (once).
  void FinalizeWrite() override;
  void DiscardWrite() override;

private:
  std::unique_ptr<TFileStream> fileStream;
};
