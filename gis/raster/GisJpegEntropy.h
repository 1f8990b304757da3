#pragma once

// Entropy decoding of one block (T.81 F.2.2 and G.1.2), inline: these are the decoder's inner
// loops. Coefficients are placed in natural order; a run past index 63 lands in the scratch
// entry 64 that every block array has.

#include "gis/raster/GisJpegBitReader.h"
#include "gis/raster/GisJpegTables.h"

#include <cstring>

// A DC difference's size above 16 exists only in damaged tables: no more bits are taken.
inline int JpegLimitSize(int size)
{
  return size > 16 ? 16 : size;
}

// The DC predictor stays within 16 bits whatever the data says, so that sums never overflow.
inline int JpegWrapPredictor(int value)
{
  return int(int16_t(uint16_t(value)));
}

// A sequential block: DC difference plus predictor, then the AC run/size pairs. With Store the
// dequantised coefficients are written into a block of 65 entries that is all zero on entry;
// returns one past the last zig-zag index written (1: the DC coefficient alone), so that the
// caller can clear just those entries again (JpegClearBlock).
template <bool Store>
inline int JpegDecodeSequentialBlock(T_jpegBitReader &reader, const T_stHuffman &dc, const T_stHuffman &ac,
                                     int &predictor, const uint32_t *quant, int32_t *block)
{
  reader.Ensure(32);
  const int size = JpegLimitSize(reader.Decode(dc));
  predictor = JpegWrapPredictor(predictor + reader.Receive(size));
  if constexpr (Store)
    block[0] = int32_t(uint32_t(predictor) * quant[0]);
  int extent = 1;
  for (int k = 1; k < 64;) {
    reader.Ensure(32);
    const int32_t fast = ac.FastAc[reader.Peek(T_stHuffman::FastBits)];
    if (fast) {
      k += (fast >> 4) & 15;
      reader.Skip(fast & 15);
      if constexpr (Store)
        block[JpegNaturalOrder[k]] = int32_t(uint32_t(fast >> 8) * quant[k]);
      extent = ++k;
      continue;
    }
    const int rs = reader.Decode(ac);
    const int run = rs >> 4;
    const int bits = rs & 15;
    if (bits) {
      k += run;
      const int value = reader.Receive(bits);
      if constexpr (Store)
        block[JpegNaturalOrder[k]] = int32_t(uint32_t(value) * quant[k]);
      extent = ++k;
    } else {
      if (run != 15)
        break;
      k += 16;
    }
  }
  return extent;
}

// Zeroes the entries a sequential block wrote (its extent from the decoding).
inline void JpegClearBlock(int32_t *block, int extent)
{
  if (extent > 64)
    extent = 64;
  for (int k = 0; k < extent; ++k)
    block[JpegNaturalOrder[k]] = 0;
}

// Progressive DC scans: the first pass sets the shifted value, a refinement ORs in one bit.
inline void JpegDecodeDcFirst(T_jpegBitReader &reader, const T_stHuffman &dc, int &predictor, int al,
                              int16_t *block)
{
  reader.Ensure(32);
  const int size = JpegLimitSize(reader.Decode(dc));
  predictor = JpegWrapPredictor(predictor + reader.Receive(size));
  block[0] = int16_t(uint16_t(uint32_t(predictor) << al));
}

inline void JpegDecodeDcRefine(T_jpegBitReader &reader, int al, int16_t *block)
{
  if (reader.Bit())
    block[0] = int16_t(uint16_t(block[0]) | uint16_t(1u << al));
}

// Progressive AC first pass over the band ss..se, with end-of-band runs.
inline void JpegDecodeAcFirst(T_jpegBitReader &reader, const T_stHuffman &ac, int ss, int se, int al, int &eobrun,
                              int16_t *block)
{
  if (eobrun > 0) {
    --eobrun;
    return;
  }
  for (int k = ss; k <= se;) {
    reader.Ensure(32);
    const int rs = reader.Decode(ac);
    const int run = rs >> 4;
    const int bits = rs & 15;
    if (bits) {
      k += run;
      const int value = reader.Receive(bits);
      if (k <= 63)
        block[JpegNaturalOrder[k]] = int16_t(uint16_t(uint32_t(value) << al));
      ++k;
    } else if (run == 15) {
      k += 16;
    } else {
      eobrun = (1 << run) - 1;
      if (run) {
        reader.Ensure(16);
        eobrun += reader.Take(run);
      }
      return;
    }
  }
}

// Progressive AC refinement (T.81 G.1.2.3): new coefficients of size 1 take +-2^al, and every
// coefficient already non-zero in the band gets a correction bit. False for a size other than 1.
inline bool JpegDecodeAcRefine(T_jpegBitReader &reader, const T_stHuffman &ac, int ss, int se, int al, int &eobrun,
                               int16_t *block)
{
  const int positive = 1 << al;
  const int negative = -positive;
  auto correct = [&](int16_t &coefficient) {
    if (reader.Bit() && (coefficient & positive) == 0)
      coefficient = int16_t(coefficient + (coefficient >= 0 ? positive : negative));
  };
  int k = ss;
  if (eobrun == 0) {
    for (; k <= se; ++k) {
      reader.Ensure(32);
      const int rs = reader.Decode(ac);
      int run = rs >> 4;
      const int bits = rs & 15;
      int value = 0;
      if (bits) {
        if (bits != 1)
          return false;
        value = reader.Bit() ? positive : negative;
      } else if (run != 15) {
        eobrun = 1 << run;
        if (run) {
          reader.Ensure(16);
          eobrun += reader.Take(run);
        }
        break;
      }
      // Pass over the coefficients with history (correcting them) and run zero ones.
      for (; k <= se; ++k) {
        int16_t &coefficient = block[JpegNaturalOrder[k]];
        if (coefficient != 0) {
          correct(coefficient);
        } else {
          if (run == 0)
            break;
          --run;
        }
      }
      if (value && k <= se)
        block[JpegNaturalOrder[k]] = int16_t(value);
    }
  }
  if (eobrun > 0) {
    for (; k <= se; ++k) {
      int16_t &coefficient = block[JpegNaturalOrder[k]];
      if (coefficient != 0)
        correct(coefficient);
    }
    --eobrun;
  }
  return true;
}
