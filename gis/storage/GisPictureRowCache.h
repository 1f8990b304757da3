#pragma once

#include <cstdint>
#include <vector>

// Row segments a picture layer decoded, kept so that drawing the same view again copies them
// instead of decoding the picture again. It holds at most a given number of bytes: a row that
// would pass it empties the cache first, so a new view replaces the old one.
class TGIS_PictureRowCache
{
public:
  // Forgets every row and takes rows of _height lines of at most _limit bytes in all (0: none).
  void Reset(int32_t _height, int64_t _limit);
  void Clear();

  // Copies the segment kept for line _line at _scale from byte _start for _bytes bytes into
  // _buffer and gives the byte count its decoding gave; -1 when no such segment is kept.
  int32_t Read(int32_t _line, int32_t _scale, int32_t _start, int32_t _bytes, uint8_t *_buffer) const;
  // Keeps what decoding line _line at _scale from byte _start for _bytes bytes wrote into
  // _buffer: _result bytes (the decoding's answer); a line that gave none is not kept.
  void Keep(int32_t _line, int32_t _scale, int32_t _start, int32_t _bytes, const uint8_t *_buffer, int32_t _result);

  int64_t HeldBytes() const { return held; }

private:
  struct TRowSegment
  {
    int32_t Scale = 0;
    int32_t Start = 0;
    int32_t Bytes = 0;
    int32_t Result = 0;
    std::vector<uint8_t> Data;
  };

  std::vector<TRowSegment> rows;
  int64_t limit = 0;
  int64_t held = 0;
};
