#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

// The buffer a raster drawing reads its bands into. It reads as zeros until written, like a buffer
// filled with zeros when taken, but its memory is zeroed only as far as a band asks for it: the
// buffer is sized for the largest band the drawing may need (often several times what it uses),
// and zeroing all of it on every draw cost more than reading the raster. Writers stay within the
// bytes the last Bytes call reached, so what lies past them was never written and is still zero.
class TGIS_DrawBandBuffer
{
public:
  // Takes _bytes bytes, giving up any earlier memory; false (and empty) when there are none to
  // take or _bytes is outside 1 .. _limit.
  bool Take(int64_t _bytes, int64_t _limit)
  {
    data.reset();
    size = 0;
    zeroed = 0;
    if (_bytes <= 0 || _bytes > _limit)
      return false;
    data.reset(new (std::nothrow) uint8_t[std::size_t(_bytes)]);
    if (!data)
      return false;
    size = _bytes;
    return true;
  }

  // The first _bytes bytes (cut to the size), zeros where nothing was written yet.
  uint8_t *Bytes(int64_t _bytes)
  {
    const int64_t wanted = std::min(std::max<int64_t>(_bytes, 0), size);
    if (wanted > zeroed) {
      std::memset(data.get() + zeroed, 0, std::size_t(wanted - zeroed));
      zeroed = wanted;
    }
    return data.get();
  }

  int64_t Size() const { return size; }

private:
  std::unique_ptr<uint8_t[]> data;
  int64_t size = 0;
  // Bytes [0, zeroed) hold zeros or what was written; the rest is untouched memory.
  int64_t zeroed = 0;
};
