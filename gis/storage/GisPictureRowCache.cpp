#include "gis/storage/GisPictureRowCache.h"

#include <algorithm>
#include <cstring>

void TGIS_PictureRowCache::Reset(int32_t _height, int64_t _limit)
{
  Clear();
  limit = std::max<int64_t>(_limit, 0);
  if (limit > 0 && _height > 0)
    rows.resize(std::size_t(_height));
  else
    rows.clear();
}

void TGIS_PictureRowCache::Clear()
{
  for (TRowSegment &row : rows)
    row = TRowSegment{};
  held = 0;
}

int32_t TGIS_PictureRowCache::Read(int32_t _line, int32_t _scale, int32_t _start, int32_t _bytes,
                                   uint8_t *_buffer) const
{
  if (_line < 0 || std::size_t(_line) >= rows.size() || !_buffer)
    return -1;
  const TRowSegment &row = rows[std::size_t(_line)];
  if (row.Scale == 0 || row.Scale != _scale || row.Start != _start || row.Bytes != _bytes)
    return -1;
  if (!row.Data.empty())
    std::memcpy(_buffer, row.Data.data(), row.Data.size());
  return row.Result;
}

void TGIS_PictureRowCache::Keep(int32_t _line, int32_t _scale, int32_t _start, int32_t _bytes,
                                const uint8_t *_buffer, int32_t _result)
{
  // A line that gave nothing (a decoding that ran out of memory among them) is asked for again.
  if (_line < 0 || std::size_t(_line) >= rows.size() || !_buffer || _scale <= 0 || _bytes <= 0 || _result <= 0)
    return;
  // The bytes the decoding wrote; the rest of the caller's buffer it left alone.
  const int64_t written = std::clamp<int64_t>(_result, 0, _bytes);
  if (written > limit)
    return;
  TRowSegment &row = rows[std::size_t(_line)];
  held -= int64_t(row.Data.size());
  row = TRowSegment{};
  if (held + written > limit)
    Clear();
  row.Scale = _scale;
  row.Start = _start;
  row.Bytes = _bytes;
  row.Result = _result;
  row.Data.assign(_buffer, _buffer + written);
  held += written;
}
