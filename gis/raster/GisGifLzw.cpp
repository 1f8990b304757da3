#include "gis/raster/GisGifLzw.h"

namespace {

constexpr int GifLzwLargestWidth = 12;
constexpr int GifLzwTableSize = 1 << GifLzwLargestWidth;

} // namespace

TGIS_GifLzwReader::TGIS_GifLzwReader(const uint8_t *_data, std::size_t _size, int _minimumCodeSize)
    : data(_data), size(_size), minimumCodeSize(_minimumCodeSize), clearCode(1 << _minimumCodeSize),
      endCode(clearCode + 1), prefix(GifLzwTableSize), suffix(GifLzwTableSize), first(GifLzwTableSize)
{
  pending.reserve(GifLzwTableSize);
  for (int code = 0; code < clearCode; ++code) {
    suffix[std::size_t(code)] = uint8_t(code);
    first[std::size_t(code)] = uint8_t(code);
  }
  reset();
}

void TGIS_GifLzwReader::reset()
{
  nextFree = clearCode + 2;
  codeWidth = minimumCodeSize + 1;
  previous = -1;
}

int TGIS_GifLzwReader::nextCode()
{
  while (bitCount < codeWidth) {
    if (at >= size)
      return -1;
    bits |= uint32_t(data[at++]) << bitCount;
    bitCount += 8;
  }
  const int code = int(bits & ((1u << codeWidth) - 1));
  bits >>= codeWidth;
  bitCount -= codeWidth;
  return code;
}

void TGIS_GifLzwReader::pushString(int _code)
{
  while (_code >= clearCode) {
    pending.push_back(suffix[std::size_t(_code)]);
    _code = prefix[std::size_t(_code)];
  }
  pending.push_back(uint8_t(_code));
}

int TGIS_GifLzwReader::Read(uint8_t *_out, int _count)
{
  int done = 0;
  while (done < _count) {
    if (!pending.empty()) {
      _out[done++] = pending.back();
      pending.pop_back();
      continue;
    }
    if (ended || !damage.isEmpty())
      break;
    const int code = nextCode();
    if (code < 0)
      break;
    if (code == clearCode) {
      reset();
      continue;
    }
    if (code == endCode) {
      ended = true;
      break;
    }
    // Right after a clear code only single indices are in the table; later the next free code
    // too, which stands for the previous string and its own first index.
    const bool known =
        previous < 0 ? code < clearCode : code < nextFree || (code == nextFree && nextFree < GifLzwTableSize);
    if (!known) {
      damage = QStringLiteral("LZW code %1 is beyond the table (next free code %2) at byte %3 of the image data")
                   .arg(code)
                   .arg(previous < 0 ? clearCode : nextFree)
                   .arg(at);
      break;
    }
    if (previous >= 0 && nextFree < GifLzwTableSize) {
      // The new entry: the previous string and the first index of this one (of the previous one
      // when this code is the entry itself).
      const std::size_t entry = std::size_t(nextFree);
      prefix[entry] = uint16_t(previous);
      suffix[entry] = code == nextFree ? first[std::size_t(previous)] : first[std::size_t(code)];
      first[entry] = first[std::size_t(previous)];
      ++nextFree;
      if (nextFree == (1 << codeWidth) && codeWidth < GifLzwLargestWidth)
        ++codeWidth;
    }
    pushString(code);
    previous = code;
  }
  return done;
}
