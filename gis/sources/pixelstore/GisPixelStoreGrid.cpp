/*
 * Holds the values of one tile and moves them between memory, the stored grid record and other
 * grids. Saving and loading walk FGrid in the same order, the first index outermost, and convert
 * each value to or from little-endian, so a record reads back the same on any machine. Resize
 * discards the old values, which is why loading calls it only after its checks have passed.
 */
#include "gis/sources/pixelstore/GisPixelStoreGrid.h"

#include "gis/core/GisFileStream.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/Stream.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

TGIS_GridClass::TGIS_GridClass(int32_t _width, int32_t _height)
{
  Resize(_width, _height);
}

// Negative counts become 0, and the old values are not carried over: the whole grid is 0
// afterwards.
void TGIS_GridClass::Resize(int32_t _width, int32_t _height)
{
  FWidth = std::max(0, _width);
  FHeight = std::max(0, _height);
  FGrid.assign(size_t(FWidth), TGIS_SingleArray(size_t(FHeight), 0.0f));
}

void TGIS_GridClass::Clear()
{
  for (TGIS_SingleArray &row : FGrid)
    std::fill(row.begin(), row.end(), GIS_GRID_NOVALUE);
}

// Copies only the part both grids share, so unequal sizes cannot overrun; values outside it stay
// as they were.
void TGIS_GridClass::Assign(const TGIS_GridArray &_grid)
{
  const size_t rows = std::min(FGrid.size(), _grid.size());
  for (size_t r = 0; r < rows; ++r)
    std::copy_n(_grid[r].begin(), std::min(FGrid[r].size(), _grid[r].size()), FGrid[r].begin());
}

void TGIS_GridClass::Assign(const TGIS_GridClass &_grid)
{
  Assign(_grid.FGrid);
}

bool TGIS_GridClass::LoadFromStream(TStream &_stream)
{
  char header[RecordHeaderSize];
  if (_stream.Read(header, RecordHeaderSize) != RecordHeaderSize)
    return false;
  const int32_t width = qFromLittleEndian<uint16_t>(header + 4);
  const int32_t height = qFromLittleEndian<uint16_t>(header + 6);
  if (width < 1 || height < 1 || width > MaxRecordCount || height > MaxRecordCount)
    return false;
  // Tested before Resize, so that a short record neither costs an allocation nor destroys the
  // current grid. A 512 x 512 grid needs 4 * 512 * 512 = 1048576 bytes after the header.
  const int64_t valueBytes = RecordSize(width, height) - RecordHeaderSize;
  if (_stream.Size() - _stream.Position() < valueBytes)
    return false;
  Resize(width, height);
  std::vector<char> row(size_t(height) * 4);
  for (TGIS_SingleArray &values : FGrid) {
    _stream.ReadBuffer(row.data(), int64_t(row.size()));
    for (int32_t i = 0; i < height; ++i)
      values[size_t(i)] = qFromLittleEndian<float>(row.data() + size_t(i) * 4);
  }
  return true;
}

void TGIS_GridClass::SaveToStream(TStream &_stream) const
{
  char header[RecordHeaderSize];
  qToLittleEndian<int32_t>(1, header);
  qToLittleEndian<uint16_t>(uint16_t(FWidth), header + 4);
  qToLittleEndian<uint16_t>(uint16_t(FHeight), header + 6);
  _stream.WriteBuffer(header, RecordHeaderSize);
  std::vector<char> row(size_t(FHeight) * 4);
  for (const TGIS_SingleArray &values : FGrid) {
    for (int32_t i = 0; i < FHeight; ++i)
      qToLittleEndian<float>(values[size_t(i)], row.data() + size_t(i) * 4);
    _stream.WriteBuffer(row.data(), int64_t(row.size()));
  }
}

void TGIS_GridClass::SaveToFile(const QString &_path) const
{
  TGIS_FileStream file(_path, fmCreate);
  SaveToStream(file);
  // A grid its close reports lost is no saved grid.
  file.Finish();
}

void TGIS_GridClass::CopyRect(const TRect &_dest, const TGIS_GridArray &_source, const TRect &_sourceRect)
{
  const int64_t destWidth = int64_t(_dest.Right) - _dest.Left;
  const int64_t destHeight = int64_t(_dest.Bottom) - _dest.Top;
  if (destWidth <= 0 || destHeight <= 0)
    return;
  // Source steps per destination step: filling 256 columns from 512 gives kx = 2, so column 10
  // reads source column 20 when both rectangles start at 0. The check above rules out a division
  // by zero.
  const double kx = double(int64_t(_sourceRect.Right) - _sourceRect.Left) / double(destWidth);
  const double ky = double(int64_t(_sourceRect.Bottom) - _sourceRect.Top) / double(destHeight);
  const int64_t rows = int64_t(FGrid.size());
  // The loop is clipped to the grid, but the offset still counts from _dest.Top, so a rectangle
  // that begins outside stays aligned: with Top = -10 and ky = 2, row 0 reads source row 20.
  for (int64_t y = std::max<int64_t>(_dest.Top, 0); y < std::min<int64_t>(_dest.Bottom, rows); ++y) {
    const int64_t sourceRow = Round(double(y - _dest.Top) * ky + _sourceRect.Top);
    if (sourceRow < 0 || sourceRow >= int64_t(_source.size()))
      continue;
    const TGIS_SingleArray &from = _source[size_t(sourceRow)];
    TGIS_SingleArray &to = FGrid[size_t(y)];
    for (int64_t x = std::max<int64_t>(_dest.Left, 0); x < std::min<int64_t>(_dest.Right, int64_t(to.size())); ++x) {
      const int64_t sourceColumn = Round(double(x - _dest.Left) * kx + _sourceRect.Left);
      if (sourceColumn >= 0 && sourceColumn < int64_t(from.size()))
        to[size_t(x)] = from[size_t(sourceColumn)];
    }
  }
}
