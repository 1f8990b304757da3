/*
 * Writes a grid as text whose cells all have the same width, so a block can be placed by offset
 * without reading what is already in the file. The constructor stores the header and remembers its
 * length, which each later seek starts from. WriteGrid turns values into cells through
 * GisGrdCellText and writes one row of the block at a time. FinalizeWrite or DiscardWrite closes
 * the stream, after which further blocks are ignored.
 */
#include "gis/raster/GisFileGRD.h"

#include "gis/core/GisException.h"
#include "gis/core/GisGridTypes.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisResource.h"
#include "gis/raster/GisGridFileHeader.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FileStream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int GrdCellWidth = 8;
constexpr double GrdNoData = -9999;

// Each cell takes 8 characters and a separator, and the row's CR LF is one byte longer than a
// space: width 3 gives 28 bytes.
int64_t grdRowSize(int32_t _width) { return 9 * int64_t(_width) + 1; }

} // namespace

QByteArray GisGrdCellText(float _value, const QString &_path)
{
  char text[64];
  // Infinities and NaN must be caught here, since printed text such as "nan" would be padded to 8
  // characters and pass the length test below.
  if (_value == GIS_GRID_NOVALUE || !std::isfinite(_value)) {
    std::snprintf(text, sizeof text, "%8.2f", GrdNoData);
    return QByteArray(text).replace(',', '.');
  }
  // The fewest decimals lost: a value past the cell's room keeps what fits of its fraction.
  for (int decimals = 3; decimals >= 0; --decimals) {
    // The width of 8 pads short text, so a length of 8 means the value fits and a greater one
    // means it does not. 12345.678 takes 9 characters with three decimals and becomes "12345.68"
    // with two; 123456789 needs 9 even with none and ends in the exception.
    const int length = std::snprintf(text, sizeof text, "%8.*f", decimals, double(_value));
    // A locale's decimal comma becomes the point every reader expects.
    if (length == GrdCellWidth)
      return QByteArray(text, length).replace(',', '.');
  }
  const QString shown = GisPathForDisplay(_path);
  throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEWRITE),
                       Exception(QStringLiteral("%1: the value %2 does not fit in a cell of %3 characters")
                                     .arg(shown, QString::number(double(_value), 'g', 12))
                                     .arg(GrdCellWidth)),
                       shown, 0);
}

void TGIS_FileGRD::PrepareCapabilities(TGIS_PixelCapabilitiesList &_capabilities)
{
  _capabilities.push_back(std::make_unique<TGIS_PixelCapabilities>(pfCustom, false, 0, gisCompressionTypeNone));
}

TGIS_FileGRD::TGIS_FileGRD() : TGIS_FilePixel(&TGIS_FileGRD::PrepareCapabilities) {}

TGIS_FileGRD::TGIS_FileGRD(const QString &_path, const TGIS_Extent &_extent, int32_t _width, int32_t _height,
                           int32_t _compression, int32_t, int32_t _dpi, TGIS_CSCoordinateSystem *_cs)
    : TGIS_FilePixel(&TGIS_FileGRD::PrepareCapabilities, _path, _extent, _width, _height, _compression, 0, _dpi, _cs)
{
  // The header names -9999 as no-data, not the in-memory GIS_GRID_NOVALUE, to agree with what
  // GisGrdCellText writes. The CR LF puts the first cell on a line of its own.
  const QByteArray header = (GisGridFileHeader(_width, _height, _extent, GrdNoData) + QStringLiteral("\r\n")).toLatin1();
  headerSize = header.size();
  fileStream = CreateWriteStream(Path());
  fileStream->SetSize(headerSize + int64_t(_height) * grdRowSize(_width));
  fileStream->Seek(0, soBeginning);
  fileStream->WriteBuffer(header.constData(), header.size());
}

TGIS_FileGRD::~TGIS_FileGRD() = default;

void TGIS_FileGRD::WriteGrid(int32_t _x, int32_t _y, const TGIS_GridArray &_rows)
{
  if (!fileStream || _rows.empty() || _x < 0 || _y < 0)
    return;
  const int32_t rows = std::min(int32_t(_rows.size()), Height() - _y);
  const int32_t columns = std::min(int32_t(_rows.front().size()), Width() - _x);
  if (columns <= 0)
    return;
  QByteArray line;
  for (int32_t i = 0; i < rows; ++i) {
    const TGIS_SingleArray &row = _rows[std::size_t(i)];
    line.clear();
    for (int32_t j = 0; j < columns; ++j) {
      // The row is put together in memory first, so a value that does not fit leaves this row's
      // bytes as they were; rows of the block before it are already written.
      line += GisGrdCellText(j < int32_t(row.size()) ? row[std::size_t(j)] : GIS_GRID_NOVALUE, Path());
      // Only the grid's last column ends the line, not the block's last column, so a block that
      // stops short of the right edge leaves a space for its neighbour.
      line += _x + j + 1 == Width() ? QByteArrayLiteral("\r\n") : QByteArrayLiteral(" ");
    }
    // With width 3, a block at column 1 of row 1 starts 28 + 9 = 37 bytes after the header; its
    // two cells take 9 + 10 bytes and end exactly at the end of that row, 56.
    fileStream->Seek(headerSize + int64_t(_y + i) * grdRowSize(Width()) + 9 * int64_t(_x), soBeginning);
    fileStream->WriteBuffer(line.constData(), line.size());
  }
}

void TGIS_FileGRD::FinalizeWrite()
{
  if (!fileStream)
    return;
  fileStream->Finish();
  fileStream.reset();
  CommitWrite();
}

void TGIS_FileGRD::DiscardWrite()
{
  fileStream.reset();
  TGIS_FilePixel::DiscardWrite();
}
