#include "gis/raster/GisJpegHuffman.h"

#include <cstring>

void T_stHuffman::Build(const uint8_t *counts, const uint8_t *symbols, bool ac)
{
  std::memset(this, 0, sizeof(*this));
  int total = 0;
  for (int length = 1; length <= 16; ++length) {
    cSize[length] = counts[length - 1];
    total += counts[length - 1];
  }
  if (total > 256)
    total = 256;
  std::memcpy(cVal, symbols, size_t(total));

  // Canonical codes: start at 0, one up per code, one bit longer (shifted left) per length.
  uint32_t code = 0;
  int index = 0;
  for (int length = 1; length <= 16; ++length) {
    MaxCode[length] = -1;
    const int count = cSize[length];
    ValOffset[length] = index - int(code);
    for (int i = 0; i < count && index < total; ++i, ++index, ++code) {
      if (code >= (1u << length))
        break; // an over-full table: the code space of this length is used up
      MaxCode[length] = int32_t(code);
      if (length <= FastBits) {
        const int spare = FastBits - length;
        for (uint32_t fill = 0; fill < (1u << spare); ++fill)
          Fast[(code << spare) | fill] = uint16_t((length << 8) | cVal[index]);
      }
    }
    code <<= 1;
  }
  MaxCode[17] = 0x7FFFFFFF;

  for (uint32_t bits = 0; bits < (1u << FastBits); ++bits) {
    const uint16_t entry = Fast[bits];
    if (!entry)
      continue;
    const int length = entry >> 8;
    const int symbol = entry & 0xFF;
    // A DC symbol is the size of the difference that follows; an AC one a run and a size.
    const int run = ac ? symbol >> 4 : 0;
    const int size = ac ? symbol & 15 : symbol;
    if (size == 0) {
      // The end of the block (AC) or a difference of 0 (DC): value 0, which no coefficient has.
      if (!ac || symbol == 0)
        FastValue[bits] = length;
      continue;
    }
    if (length + size > FastBits)
      continue;
    int value = int((bits << length) & ((1u << FastBits) - 1)) >> (FastBits - size);
    if (value < (1 << (size - 1)))
      value -= (1 << size) - 1;
    FastValue[bits] = int32_t(uint32_t(value) << 16) | (run << 8) | (length + size);
  }
}
