#pragma once

#include <cstdint>

// Fixed tables of the JPEG codec.

// The natural (row-major) position of each zig-zag index, with 16 spare entries pointing at a
// scratch slot (64) so that a run past the end of a block lands nowhere that matters.
extern const uint8_t JpegNaturalOrder[64 + 16];

// The example Huffman tables of T.81: counts of codes of length 1 to 16, then the symbols.
struct T_jpegHuffmanSpec
{
  uint8_t Counts[16];
  uint8_t Symbols[162];
  int SymbolCount;
};
extern const T_jpegHuffmanSpec JpegLuminanceDC;   // K.3
extern const T_jpegHuffmanSpec JpegChrominanceDC; // K.4
extern const T_jpegHuffmanSpec JpegLuminanceAC;   // K.5
extern const T_jpegHuffmanSpec JpegChrominanceAC; // K.6

// The default quantization table in zig-zag order (table K.2 at half scale).
extern const uint8_t JpegDefaultQuantization[64];
