#pragma once

#include "gis/raster/GisFilePixel.h"

#include <QByteArray>

#include <memory>

class TFileStream;

// The export's ASCII grid writer (".grd"): the shared header (no-data -9999), then rows of fixed
// size, every cell 8 characters right-aligned and a space, the last of a row followed by CR LF
// instead. The new file is sized in full beside the target when the writer is made, cells land in
// place as they come, and FinalizeWrite switches it in.
class TGIS_FileGRD : public TGIS_FilePixel
{
public:
  // The formats only; writes nothing.
  TGIS_FileGRD();
  // The sub-format asked for is not used. Raises GIS_RS_ERR_BADPARAM for a negative size and the
  // file system's error when the file cannot be made.
  TGIS_FileGRD(const QString &_path, const TGIS_Extent &_extent, int32_t _width, int32_t _height,
               int32_t _compression, int32_t _subformat, int32_t _dpi, TGIS_CSCoordinateSystem *_cs);
  ~TGIS_FileGRD() override;

  static void PrepareCapabilities(TGIS_PixelCapabilitiesList &_capabilities);

  // The block's rows, cut to the grid's width and height; nothing without an open file. A value
  // that fits in no cell raises GIS_RS_ERR_FILEWRITE naming the file before its row is written.
  void WriteGrid(int32_t _x, int32_t _y, const TGIS_GridArray &_rows) override;
  // Closes the file and switches it in (once).
  void FinalizeWrite() override;
  void DiscardWrite() override;

  int64_t HeaderSize() const { return headerSize; }

private:
  std::unique_ptr<TFileStream> fileStream;
  int64_t headerSize = 0;
};

// The 8 characters of one cell: three decimals ("   1.500"), fewer for values that need the room
// ("12345.68"), "-9999.00" for the no-data value -99999 and for values that are not numbers.
// GIS_RS_ERR_FILEWRITE naming _path (the file being written) for a value that fits in no 8
// characters.
QByteArray GisGrdCellText(float _value, const QString &_path = QString());
