#pragma once

#include <cstdint>

// One Huffman table of a JPEG stream with its decoding lookups: codes of up to 9 bits are found
// in one step (together with their extra bits where those fit too); longer codes are decoded
// canonically by their largest code of each length (T.81 F.2.2.3).
struct T_stHuffman
{
  static constexpr int FastBits = 9;

  uint8_t cSize[17] = {};    // entry L: number of codes of length L
  uint8_t cVal[256] = {};    // the symbols in code order
  uint16_t Fast[1 << FastBits] = {}; // (length << 8) | symbol; 0 when the code is longer
  // A code and its extra bits within 9 bits, in one step: (value << 16) | (run << 8) | bits used
  // (run 0 in DC tables); AC tables give the end-of-block code as its length alone (value 0,
  // which no coefficient has). 0 when they do not fit. The bits used sit alone in the low six
  // bits, so that the shift dropping them takes the entry as its count with no mask: the shift
  // is on the decoder's critical path from one code to the next.
  int32_t FastValue[1 << FastBits] = {};
  int32_t MaxCode[18] = {};  // the largest code of each length, -1 when none
  int32_t ValOffset[18] = {}; // index into cVal of a code of that length, minus the code

  // Builds the lookups from the counts (16 entries) and symbols; counts whose codes overflow
  // their length are cut where the code space ends.
  void Build(const uint8_t *counts, const uint8_t *symbols, bool ac);
};
