#pragma once

// The one sample a decoding at 1/8 keeps of a block, for the commonest blocks, inline so that the
// decoder's inner loop spends no calls on it.

#include "gis/raster/GisJpegIdctArithmetic.h"
#include "gis/raster/GisJpegSse2.h"

#include <cstddef>
#include <cstdint>

#ifdef CARTEVA_JPEG_SSE2
#include <emmintrin.h>
#endif

// The sample at row 0, column 0 of the full transform (JpegIdct8x8Portable) for a block whose
// coefficients past zig-zag index 2 are zero: natural entries 0, 1 and 8 alone. Modulo 2^32 each
// pass's output is its matrix row against the inputs, which with every input and work value
// within 16 bits is what the full transform and its shortcuts give. False, with nothing written,
// when a value does not fit: the general transforms decide then.
[[gnu::always_inline]] inline bool JpegIdctFirstSampleOfCorner(const int32_t *coefficients, uint8_t *out)
{
  using JpegIdctArithmetic::ColumnBits;
  using JpegIdctArithmetic::Matrix;
  using JpegIdctArithmetic::RowBits;
  using JpegIdctArithmetic::W;
  const auto fits = [](int32_t value) { return uint32_t(value) + 0x8000u <= 0xFFFFu; };
  const int32_t dc = coefficients[0];
  const int32_t right = coefficients[1];
  const int32_t below = coefficients[8];
  if (!fits(dc) || !fits(right) || !fits(below))
    return false;
  constexpr W first = W(Matrix[0][0]);
  constexpr W second = W(Matrix[0][1]);
  // The first pass's row 0 for columns 0 and 1 (the others are zero), then the second pass's
  // column 0 of that row.
  const int32_t left = int32_t(first * W(dc) + second * W(below) + (W(1) << (ColumnBits - 1))) >> ColumnBits;
  const int32_t next = int32_t(first * W(right) + (W(1) << (ColumnBits - 1))) >> ColumnBits;
  if (!fits(left) || !fits(next))
    return false;
  const int32_t sample = (int32_t(first * W(left) + second * W(next) + (W(1) << (RowBits - 1))) >> RowBits) + 128;
  *out = uint8_t(sample < 0 ? 0 : (sample > 255 ? 255 : sample));
  return true;
}

// The same sample for a block whose coefficients past zig-zag index 9 are zero: its first four
// rows and columns. The first pass's row 0 for columns 0-3 is two 16-bit multiply-adds of the
// interleaved coefficient rows against their factors, the second pass one more against the work
// row's; the same bytes as the general transforms wherever every coefficient and work value fits
// 16 bits. False, with nothing written, where one does not, or where the decoder is built without
// SSE2.
[[gnu::always_inline]] inline bool JpegIdctFirstSampleOfFirstFour(const int32_t *coefficients, uint8_t *out)
{
#ifdef CARTEVA_JPEG_SSE2
  using JpegIdctArithmetic::ColumnBits;
  using JpegIdctArithmetic::Matrix;
  using JpegIdctArithmetic::RowBits;
  const __m128i zero = _mm_setzero_si128();
  const __m128i bias = _mm_set1_epi32(0x8000);
  // Every lane of v within 16 bits: v + 2^15 has no bit above the lowest 16.
  const auto fits = [&](__m128i any) {
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(any, 16), zero)) == 0xFFFF;
  };
  const auto row = [&](int r) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(coefficients + 8 * r)); };
  const __m128i r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  if (!fits(_mm_or_si128(_mm_or_si128(_mm_add_epi32(r0, bias), _mm_add_epi32(r1, bias)),
                         _mm_or_si128(_mm_add_epi32(r2, bias), _mm_add_epi32(r3, bias)))))
    return false;
  // Rows 0 and 1, then 2 and 3, interleaved column by column: (r0 c0, r1 c0, r0 c1, r1 c1, ...).
  const __m128i upper = _mm_packs_epi32(r0, r1);
  const __m128i lower = _mm_packs_epi32(r2, r3);
  const auto couple = [](int j) {
    const auto column = std::size_t(j);
    return _mm_set1_epi32(int32_t((uint32_t(uint16_t(Matrix[0][column + 1])) << 16) | uint16_t(Matrix[0][column])));
  };
  const __m128i sums = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(upper, _mm_unpackhi_epi64(upper, upper)), couple(0)),
                                     _mm_madd_epi16(_mm_unpacklo_epi16(lower, _mm_unpackhi_epi64(lower, lower)), couple(2)));
  const __m128i work = _mm_srai_epi32(_mm_add_epi32(sums, _mm_set1_epi32(1 << (ColumnBits - 1))), ColumnBits);
  if (!fits(_mm_add_epi32(work, bias)))
    return false;
  const __m128i factors = _mm_setr_epi16(int16_t(Matrix[0][0]), int16_t(Matrix[0][1]), int16_t(Matrix[0][2]),
                                         int16_t(Matrix[0][3]), 0, 0, 0, 0);
  const __m128i halves = _mm_madd_epi16(_mm_packs_epi32(work, zero), factors);
  const int32_t total = _mm_cvtsi128_si32(_mm_add_epi32(halves, _mm_srli_si128(halves, 4)));
  const int32_t sample = ((total + (1 << (RowBits - 1))) >> RowBits) + 128;
  *out = uint8_t(sample < 0 ? 0 : (sample > 255 ? 255 : sample));
  return true;
#else
  (void)coefficients;
  (void)out;
  return false;
#endif
}
