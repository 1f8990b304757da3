#pragma once

// Entropy decoding of one block (T.81 F.2.2 and G.1.2), inline: these are the decoder's inner
// loops. Coefficients are placed in natural order; a run past index 63 lands in the scratch
// entry 64 that every block array has.

#include "gis/raster/GisJpegBitReader.h"
#include "gis/raster/GisJpegSse2.h"
#include "gis/raster/GisJpegTables.h"

#include <cstring>

#ifdef CARTEVA_JPEG_SSE2
#include <emmintrin.h>
#endif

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

// What a bit window holds, handed by value to the slow refill so that the window's address never
// escapes and its fields can live in registers.
struct T_jpegBitView
{
  uint64_t Code;
  int Size;
  const uint8_t *P;
  const uint8_t *End;
};

// The refill through the reader (markers, FF bytes, the end of the piece): stores the view into
// the reader, fills it byte by byte and returns what it then holds.
[[gnu::noinline]] inline T_jpegBitView JpegFillSlowly(T_jpegBitReader &reader, T_jpegBitView view)
{
  reader.Code = view.Code;
  reader.Size = view.Size;
  reader.P = view.P;
  reader.End = view.End;
  reader.Fill();
  return {reader.Code, reader.Size, reader.P, reader.End};
}

// The bit reader's buffer and position held in locals while one block is decoded, so that they
// stay in registers: nothing the block writes can alias them. Only the slow refill (a marker, FF
// bytes, the end of the piece) goes through the reader itself.
class T_jpegBitWindow
{
public:
  explicit T_jpegBitWindow(T_jpegBitReader &reader)
      : FReader(reader), FCode(reader.Code), FSize(reader.Size), FP(reader.P), FEnd(reader.End)
  {
  }
  ~T_jpegBitWindow() { Save(); }
  T_jpegBitWindow(const T_jpegBitWindow &) = delete;
  T_jpegBitWindow &operator=(const T_jpegBitWindow &) = delete;

  [[gnu::always_inline]] inline void Ensure(int bits)
  {
    if (FSize >= bits)
      return;
    if (FEnd - FP >= 8) {
      uint64_t word;
      std::memcpy(&word, FP, 8);
      word = __builtin_bswap64(word);
      const uint64_t inverse = ~word;
      if (((inverse - 0x0101010101010101u) & ~inverse & 0x8080808080808080u) == 0) {
        FCode |= word >> FSize;
        const int bytes = (63 - FSize) >> 3;
        FP += bytes;
        FSize += bytes * 8;
        return;
      }
    }
    const T_jpegBitView view = JpegFillSlowly(FReader, {FCode, FSize, FP, FEnd});
    FCode = view.Code;
    FSize = view.Size;
    FP = view.P;
    FEnd = view.End;
  }
  inline uint32_t Peek(int bits) const { return uint32_t(FCode >> (64 - bits)); }
  inline void Skip(int bits)
  {
    FCode <<= bits;
    FSize -= bits;
  }
  // The extension of a negative value without a branch: its sign is as unpredictable as the data.
  inline int Receive(int bits)
  {
    if (bits == 0)
      return 0;
    const int value = int(FCode >> (64 - bits));
    Skip(bits);
    return value + (((value - (1 << (bits - 1))) >> 31) & (int(~0u << bits) + 1));
  }
  [[gnu::always_inline]] inline int Decode(const T_stHuffman &table)
  {
    const uint16_t entry = table.Fast[Peek(T_stHuffman::FastBits)];
    if (entry) {
      Skip(entry >> 8);
      return entry & 0xFF;
    }
    for (int length = T_stHuffman::FastBits + 1; length <= 16; ++length) {
      const int32_t code = int32_t(FCode >> (64 - length));
      if (code <= table.MaxCode[length]) {
        Skip(length);
        return table.cVal[(table.ValOffset[length] + code) & 0xFF];
      }
    }
    // No code of the table: length 0, symbol 0.
    return 0;
  }

private:
  [[gnu::always_inline]] void Save()
  {
    FReader.Code = FCode;
    FReader.Size = FSize;
    FReader.P = FP;
    FReader.End = FEnd;
  }

  T_jpegBitReader &FReader;
  uint64_t FCode;
  int FSize;
  const uint8_t *FP;
  const uint8_t *FEnd;
};

// A sequential block: DC difference plus predictor, then the AC run/size pairs. With Store the
// dequantised coefficients are written into a block of 65 entries that is all zero on entry;
// returns one past the last zig-zag index written (1: the DC coefficient alone), or past a run of
// zeros that follows it, so that the caller can clear just those entries again (JpegClearBlock).
// A run of zeros before the end of a block is not what encoders write; counting it keeps one
// counter in the loop rather than two, and clearing or transforming zeros is still exact.
// The window may stay open over several blocks (an MCU), so that the reader's fields are loaded
// and stored once for them.
template <bool Store>
[[gnu::always_inline]] inline int JpegDecodeSequentialBlock(T_jpegBitWindow &bits, const T_stHuffman &dc,
                                                            const T_stHuffman &ac, int &predictor,
                                                            const uint32_t *__restrict quant, int32_t *__restrict block)
{
  bits.Ensure(32);
  const int32_t fastDc = dc.FastValue[bits.Peek(T_stHuffman::FastBits)];
  int difference;
  if (fastDc) {
    bits.Skip(fastDc & 63);
    difference = fastDc >> 16;
  } else {
    difference = bits.Receive(JpegLimitSize(bits.Decode(dc)));
  }
  const int value = JpegWrapPredictor(predictor + difference);
  predictor = value;
  if constexpr (Store)
    block[0] = int32_t(uint32_t(value) * quant[0]);
  int k = 1;
  while (k < 64) {
    bits.Ensure(32);
    const int32_t fast = ac.FastValue[bits.Peek(T_stHuffman::FastBits)];
    if (fast) {
      bits.Skip(fast & 63);
      if ((fast >> 16) == 0)
        break; // the end of the block
      k += (fast >> 8) & 15;
      if constexpr (Store)
        block[JpegNaturalOrder[k]] = int32_t(uint32_t(fast >> 16) * quant[k]);
      ++k;
      continue;
    }
    const int rs = bits.Decode(ac);
    const int run = rs >> 4;
    const int extra = rs & 15;
    if (extra) {
      k += run;
      const int coefficient = bits.Receive(extra);
      if constexpr (Store)
        block[JpegNaturalOrder[k]] = int32_t(uint32_t(coefficient) * quant[k]);
      ++k;
    } else {
      if (run != 15)
        break;
      k += 16;
    }
  }
  return k;
}

// Zeroes the entries a sequential block wrote (its extent from the decoding): the first two rows
// and columns hold zig-zag indices 0 to 2, the first four 0 to 9. Whole rows are cheaper to clear
// than the entries one by one.
inline void JpegClearBlock(int32_t *block, int extent)
{
  if (extent <= 3) {
    block[0] = 0;
    block[1] = 0;
    block[8] = 0;
  } else if (extent <= 10) {
    for (int row = 0; row < 4; ++row)
      std::memset(block + 8 * row, 0, 4 * sizeof(int32_t));
  } else {
#ifdef CARTEVA_JPEG_SSE2
    // Sixteen stores: a memset of this size may become a string store, slower to start.
    const __m128i zero = _mm_setzero_si128();
#pragma GCC unroll 16
    for (int quarter = 0; quarter < 16; ++quarter)
      _mm_storeu_si128(reinterpret_cast<__m128i *>(block + 4 * quarter), zero);
#else
    std::memset(block, 0, 64 * sizeof(int32_t));
#endif
  }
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
