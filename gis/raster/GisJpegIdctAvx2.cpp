// The AVX2 form of the integer inverse DCT, chosen at run time. Its arithmetic is the SSE2 form's
// (the same multiply-adds of 16-bit couples, so the portable transform's bytes), with each
// 256-bit register doing the work of two: in the first pass columns 0-3 of the block lie in its
// low half and columns 4-7 in its high half, in the second rows 0-3 and rows 4-7. The two halves
// never cross except in one permutation between the passes, and the transposes are done within
// the halves.

#include "gis/raster/GisJpegIdct.h"

#if defined(__SSE2__) && defined(__GNUC__)
#include <immintrin.h>

// Every function of this file, the lambdas' too, is compiled for AVX2.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace {

// Factor pairs for _mm256_madd_epi16 over interleaved inputs (a, b): a * first + b * second.
inline __m256i FactorPair256(int first, int second)
{
  return _mm256_set1_epi32(int32_t((uint32_t(uint16_t(second)) << 16) | uint16_t(first)));
}

// One 8-point transform over eight lanes, from the interleaved input couples (0, 4), (2, 6),
// (1, 3) and (5, 7); out[k] is output k of every lane, not yet descaled. Inputs from Used on are
// zero and their products are left out.
template <int Used>
[[gnu::always_inline]] inline void Transform256(__m256i p04, __m256i p26, __m256i p13, __m256i p57, __m256i *out)
{
  constexpr bool UpperZero = Used <= 4;
  const __m256i zero = _mm256_setzero_si256();
  const __m256i even2 = Used > 2 ? _mm256_madd_epi16(p26, FactorPair256(4433, 4433 - 15137)) : zero;
  const __m256i even3 = Used > 2 ? _mm256_madd_epi16(p26, FactorPair256(4433 + 6270, 4433)) : zero;
  const __m256i even0 = _mm256_madd_epi16(p04, FactorPair256(8192, 8192));
  const __m256i even1 = UpperZero ? even0 : _mm256_madd_epi16(p04, FactorPair256(8192, -8192));
  const __m256i t10 = _mm256_add_epi32(even0, even3);
  const __m256i t13 = _mm256_sub_epi32(even0, even3);
  const __m256i t11 = _mm256_add_epi32(even1, even2);
  const __m256i t12 = _mm256_sub_epi32(even1, even2);

  const auto odd = [&](int f1, int f3, int f5, int f7) {
    const __m256i low = _mm256_madd_epi16(p13, FactorPair256(f1, f3));
    return UpperZero ? low : _mm256_add_epi32(low, _mm256_madd_epi16(p57, FactorPair256(f5, f7)));
  };
  const __m256i o0 = odd(-7373 + 9633, -16069 + 9633, 9633, 2446 - 7373 - 16069 + 9633);
  const __m256i o1 = odd(-3196 + 9633, -20995 + 9633, 16819 - 20995 - 3196 + 9633, 9633);
  const __m256i o2 = odd(9633, 25172 - 20995 - 16069 + 9633, -20995 + 9633, -16069 + 9633);
  const __m256i o3 = odd(12299 - 7373 - 3196 + 9633, 9633, -3196 + 9633, -7373 + 9633);

  out[0] = _mm256_add_epi32(t10, o3);
  out[7] = _mm256_sub_epi32(t10, o3);
  out[1] = _mm256_add_epi32(t11, o2);
  out[6] = _mm256_sub_epi32(t11, o2);
  out[2] = _mm256_add_epi32(t12, o1);
  out[5] = _mm256_sub_epi32(t12, o1);
  out[3] = _mm256_add_epi32(t13, o0);
  out[4] = _mm256_sub_epi32(t13, o0);
}

// Whether every 32-bit lane of the vectors fits 16 bits: v + 2^15 below 2^16 as unsigned.
inline bool FitSixteenBits256(const __m256i *v, int count)
{
  const __m256i bias = _mm256_set1_epi32(0x8000);
  __m256i any = _mm256_setzero_si256();
  for (int i = 0; i < count; ++i)
    any = _mm256_or_si256(any, _mm256_add_epi32(v[i], bias));
  return _mm256_testz_si256(any, _mm256_set1_epi32(int32_t(0xFFFF0000u))) != 0;
}

inline __m256i Descale256(__m256i value, int rounding, int bits)
{
  return _mm256_srai_epi32(_mm256_add_epi32(value, _mm256_set1_epi32(rounding)), bits);
}

// The transform of a block whose coefficients from row Used and from column Used on are zero
// (Used 8 or 4): the portable transform's bytes, or the portable transform itself where an input
// or a value between the passes does not fit 16 bits.
template <int Used> void Idct256(const int32_t *coefficients, uint8_t *out, int stride)
{
  const __m256i zero = _mm256_setzero_si256();
  __m256i rows[Used];
  for (int r = 0; r < Used; ++r)
    rows[r] = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(coefficients + 8 * r));
  if (!FitSixteenBits256(rows, Used)) {
    JpegIdct8x8Portable(coefficients, out, stride);
    return;
  }
  // The couple of rows a and b, column by column: packing puts columns 0-3 of a then of b in the
  // low half (4-7 in the high one), and the byte shuffle interleaves them.
  const __m256i interleave = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, //
                                              0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
  const auto couple = [&](int a, int b) {
    if (a >= Used)
      return zero;
    return _mm256_shuffle_epi8(_mm256_packs_epi32(rows[a], b < Used ? rows[b] : zero), interleave);
  };
  __m256i work[8];
  Transform256<Used>(couple(0, 4), couple(2, 6), couple(1, 3), couple(5, 7), work);
  for (int r = 0; r < 8; ++r)
    work[r] = Descale256(work[r], 1 << 10, 11);
  if (!FitSixteenBits256(work, 8)) {
    JpegIdct8x8Portable(coefficients, out, stride);
    return;
  }

  // Work rows r and r + 4 as 16-bit values, whole rows in the low and high half.
  const auto rowsOf = [&](int r) { return _mm256_permute4x64_epi64(_mm256_packs_epi32(work[r], work[r + 4]), 0xD8); };
  const __m256i r04 = rowsOf(0), r15 = rowsOf(1), r26 = rowsOf(2), r37 = rowsOf(3);
  // Columns of rows 0-3 (rows 4-7 in the high half), two to a vector: 0 and 1, 2 and 3, ...
  const __m256i a = _mm256_unpacklo_epi16(r04, r15);
  const __m256i c = _mm256_unpacklo_epi16(r26, r37);
  const __m256i columns01 = _mm256_unpacklo_epi32(a, c);
  const __m256i columns23 = _mm256_unpackhi_epi32(a, c);
  __m256i columns45 = zero, columns67 = zero;
  if constexpr (Used > 4) {
    const __m256i b = _mm256_unpackhi_epi16(r04, r15);
    const __m256i d = _mm256_unpackhi_epi16(r26, r37);
    columns45 = _mm256_unpacklo_epi32(b, d);
    columns67 = _mm256_unpackhi_epi32(b, d);
  }
  __m256i samples[8];
  Transform256<Used>(_mm256_unpacklo_epi16(columns01, columns45), _mm256_unpacklo_epi16(columns23, columns67),
                     _mm256_unpackhi_epi16(columns01, columns23), _mm256_unpackhi_epi16(columns45, columns67),
                     samples);

  // samples[k] is output column k of rows 0-7; descaled, level-shifted and clamped to bytes, four
  // columns of four rows a half, then each half's 4 x 4 bytes transposed into rows.
  const __m256i level = _mm256_set1_epi16(128);
  const auto columnPair = [&](int k) {
    return _mm256_add_epi16(
        _mm256_packs_epi32(Descale256(samples[k], 1 << 17, 18), Descale256(samples[k + 1], 1 << 17, 18)), level);
  };
  const __m256i transpose = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, //
                                             0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  const __m256i left = _mm256_shuffle_epi8(_mm256_packus_epi16(columnPair(0), columnPair(2)), transpose);
  const __m256i right = _mm256_shuffle_epi8(_mm256_packus_epi16(columnPair(4), columnPair(6)), transpose);
  const __m256i rows0145 = _mm256_unpacklo_epi32(left, right);
  const __m256i rows2367 = _mm256_unpackhi_epi32(left, right);
  const auto storeTwo = [&](__m128i twoRows, int first) {
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out + first * stride), twoRows);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out + (first + 1) * stride), _mm_unpackhi_epi64(twoRows, twoRows));
  };
  storeTwo(_mm256_castsi256_si128(rows0145), 0);
  storeTwo(_mm256_castsi256_si128(rows2367), 2);
  storeTwo(_mm256_extracti128_si256(rows0145, 1), 4);
  storeTwo(_mm256_extracti128_si256(rows2367, 1), 6);
}

} // namespace

void JpegIdct8x8Avx2(const int32_t *coefficients, uint8_t *out, int stride)
{
  Idct256<8>(coefficients, out, stride);
}

void JpegIdct8x8Avx2Corner(const int32_t *coefficients, uint8_t *out, int stride)
{
  Idct256<4>(coefficients, out, stride);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

bool JpegIdctHasAvx2()
{
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif
