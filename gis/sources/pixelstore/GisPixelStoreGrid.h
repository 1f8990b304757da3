#pragma once

#include "gis/core/GisGridTypes.h"
#include "platform/rtl/Types.h"

#include <QString>

#include <cstdint>

class TStream;

// A tile of grid values: FGrid[first index][second index], Width the length of the first index,
// Height that of the second (tiles are square). Its stored form is the grid record: a 32-bit 1,
// the two counts as unsigned 16-bit numbers (first Width, then Height) and the values as 32-bit
// floats, all little-endian.
class TGIS_GridClass
{
public:
  // Largest count a grid record read from a store may declare.
  static constexpr int32_t MaxRecordCount = 4096;
  // Bytes of the record header before the values.
  static constexpr int32_t RecordHeaderSize = 8;

  // A grid of that size filled with 0.
  TGIS_GridClass(int32_t _width, int32_t _height);

  void Resize(int32_t _width, int32_t _height);
  // Every value GIS_GRID_NOVALUE.
  void Clear();
  // Copies the values of a grid of the same dimensions (callers check them).
  void Assign(const TGIS_GridArray &_grid);
  void Assign(const TGIS_GridClass &_grid);
  // Reads a grid record from the stream's position and resizes to its counts. False, with the
  // grid unchanged, when the counts are 0 or above MaxRecordCount or the stream holds fewer
  // values than they declare.
  bool LoadFromStream(TStream &_stream);
  void SaveToStream(TStream &_stream) const;
  // Creates the file and writes the grid record; a failure of the file system raises.
  void SaveToFile(const QString &_path) const;
  // Nearest-value resampling: every value of this grid at (column x, row y) inside both _dest and
  // the grid takes the source value at the row nearest to (y - _dest.Top) * ky + _sourceRect.Top
  // and the column nearest to (x - _dest.Left) * kx + _sourceRect.Left, where ky and kx are the
  // ratios of the rectangles' heights and widths (rectangles exclude Right and Bottom); values
  // whose source position lies outside the source array keep their content.
  void CopyRect(const TRect &_dest, const TGIS_GridArray &_source, const TRect &_sourceRect);

  const TGIS_GridArray &Grid() const { return FGrid; }
  TGIS_GridArray &Grid() { return FGrid; }
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }

  // The size of the record of a grid of these counts.
  static int64_t RecordSize(int64_t _width, int64_t _height) { return RecordHeaderSize + 4 * _width * _height; }

private:
  TGIS_GridArray FGrid;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
};
