/*
 * Writes a grid as raw 32-bit floats with a text header in a second file. The constructor writes
 * the whole header and sizes the data file, WriteGrid places blocks in any order by computed
 * offset, and FinalizeWrite or DiscardWrite closes the stream before the base class deals with the
 * files. The stream pointer is the only state kept here: once it is empty, WriteGrid and
 * FinalizeWrite return at once.
 */
#include "gis/raster/GisFileFLT.h"

#include "gis/raster/GisGridFileHeader.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/FileStream.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <vector>

void TGIS_FileFLT::PrepareCapabilities(TGIS_PixelCapabilitiesList &_capabilities)
{
  _capabilities.push_back(std::make_unique<TGIS_PixelCapabilities>(pfCustom, false, 0, gisCompressionTypeNone));
}

TGIS_FileFLT::TGIS_FileFLT() : TGIS_FilePixel(&TGIS_FileFLT::PrepareCapabilities) {}

TGIS_FileFLT::TGIS_FileFLT(const QString &_path, const TGIS_Extent &_extent, int32_t _width, int32_t _height,
                           int32_t _compression, int32_t, int32_t _dpi, TGIS_CSCoordinateSystem *_cs)
    : TGIS_FilePixel(&TGIS_FileFLT::PrepareCapabilities, _path, _extent, _width, _height, _compression, 0, _dpi, _cs)
{
  const QString headerPath = ChangeFileExt(Path(), QStringLiteral(".HDR"));
  const QByteArray header = (GisGridFileHeader(_width, _height, _extent, GIS_GRID_NOVALUE) +
                             QStringLiteral("\r\nBYTEORDER LSBFIRST"))
                                .toLatin1();
  WriteWholeFile(headerPath, header);
  fileStream = CreateWriteStream(Path());
  // Widened before multiplying, since 30000 x 30000 cells already need 3.6 billion bytes.
  fileStream->SetSize(4 * int64_t(_width) * _height);
}

// Defined here because the header only forward-declares TFileStream, and unique_ptr needs the full
// type to delete it.
TGIS_FileFLT::~TGIS_FileFLT() = default;

void TGIS_FileFLT::WriteGrid(int32_t _x, int32_t _y, const TGIS_GridArray &_rows)
{
  if (!fileStream || _rows.empty() || _x < 0 || _y < 0)
    return;
  const int32_t rows = std::min(int32_t(_rows.size()), Height() - _y);
  // The first row sets the width of the whole block; later rows are cut to it or filled up with
  // no-data. A block starting right of the grid gives 0 or less and is dropped, and one starting
  // below it leaves the loop without a pass.
  const int32_t columns = std::min(int32_t(_rows.front().size()), Width() - _x);
  if (columns <= 0)
    return;
  std::vector<uint32_t> buffer(std::size_t(columns), 0);
  for (int32_t i = 0; i < rows; ++i) {
    const TGIS_SingleArray &row = _rows[std::size_t(i)];
    for (int32_t j = 0; j < columns; ++j) {
      const float value = j < int32_t(row.size()) ? row[std::size_t(j)] : GIS_GRID_NOVALUE;
      // The bytes are ordered as an integer because a float with swapped bytes could be a NaN
      // whose bits change when it is copied.
      buffer[std::size_t(j)] = qToLittleEndian(std::bit_cast<uint32_t>(value));
    }
    // In a grid 100 wide, a block at column 10 of row 2 starts at byte 4 * (200 + 10) = 840.
    fileStream->Seek(4 * (int64_t(Width()) * (_y + i) + _x), soBeginning);
    fileStream->WriteBuffer(buffer.data(), 4 * int64_t(columns));
  }
}

void TGIS_FileFLT::FinalizeWrite()
{
  if (!fileStream)
    return;
  fileStream->Finish();
  fileStream.reset();
  CommitWrite();
}

void TGIS_FileFLT::DiscardWrite()
{
  fileStream.reset();
  TGIS_FilePixel::DiscardWrite();
}
