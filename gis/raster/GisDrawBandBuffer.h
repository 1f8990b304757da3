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
  TGIS_DrawBandBuffer() = default;
  TGIS_DrawBandBuffer(const TGIS_DrawBandBuffer &) = delete;
  TGIS_DrawBandBuffer &operator=(const TGIS_DrawBandBuffer &) = delete;
  ~TGIS_DrawBandBuffer() { release(); }

  // Takes _bytes bytes, giving up any earlier memory; false (and empty) when there are none to
  // take or _bytes is outside 1 .. _limit.
  bool Take(int64_t _bytes, int64_t _limit)
  {
    release();
    if (_bytes <= 0 || _bytes > _limit)
      return false;
    TSpare &spare = Spare();
    if (spare.Data && spare.Capacity >= _bytes) {
      data = std::move(spare.Data);
      capacity = spare.Capacity;
      spare.Capacity = 0;
    } else {
      data.reset(new (std::nothrow) uint8_t[std::size_t(_bytes)]);
      capacity = _bytes;
    }
    if (!data) {
      capacity = 0;
      return false;
    }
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

  // The first _bytes bytes (cut to the size), not cleared: for a writer that writes every one of
  // them that is read afterwards (a band's pixels, not the padding of its rows). They count as
  // written from here on.
  uint8_t *BytesToOverwrite(int64_t _bytes)
  {
    zeroed = std::max(zeroed, std::min(std::max<int64_t>(_bytes, 0), size));
    return data.get();
  }

  int64_t Size() const { return size; }

private:
  // The memory of the largest buffer given up on this thread, from SpareFrom bytes up to
  // SpareLimit: the allocator maps buffers that large afresh each time and gives them back on
  // release, and touching fresh pages cost more than drawing a band into them (a redrawn
  // 4000 x 4000 grid spent a fifth of its time there, a 1920 x 1080 picture a sixth). One is
  // kept, for the next drawing.
  struct TSpare
  {
    std::unique_ptr<uint8_t[]> Data;
    int64_t Capacity = 0;
  };
  static constexpr int64_t SpareFrom = int64_t(1) << 20;
  static constexpr int64_t SpareLimit = int64_t(1) << 28;

  static TSpare &Spare()
  {
    thread_local TSpare spare;
    return spare;
  }

  void release()
  {
    TSpare &spare = Spare();
    if (data && capacity >= SpareFrom && capacity <= SpareLimit && capacity > spare.Capacity) {
      spare.Data = std::move(data);
      spare.Capacity = capacity;
    }
    data.reset();
    capacity = 0;
    size = 0;
    zeroed = 0;
  }

  std::unique_ptr<uint8_t[]> data;
  int64_t capacity = 0;
  int64_t size = 0;
  // Bytes [0, zeroed) hold zeros or what was written; the rest is untouched memory.
  int64_t zeroed = 0;
};
