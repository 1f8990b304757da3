// The reduced transforms of scaled decoding with SSE2: the full transform's samples at the rows
// and columns kept (0 and 4 at 1/4, 0 at 1/8, the even ones of sparse blocks at 1/2), computed
// alone. Each such output of the 8-point transform is one row of its matrix applied to the
// inputs, so a pass needs only those rows: the first pass gives the kept rows of the work block
// for all eight columns, the second one the kept columns of those rows. Modulo 2^32 the sums are the full transform's, and as long
// as every input of a pass fits 16 bits the 16 x 16 -> 32-bit multiply-adds give them exactly;
// blocks whose values do not fit take the portable reduced transform.

#include "gis/raster/GisJpegIdct.h"

#include "gis/raster/GisJpegIdctArithmetic.h"
#include "gis/raster/GisJpegSse2.h"

#ifdef CARTEVA_JPEG_SSE2
#include <emmintrin.h>

#include <utility>

namespace {

using JpegIdctArithmetic::Matrix;

// Factor couples for _mm_madd_epi16 over interleaved inputs (a, b) of inputs J and J + 1 of
// output K: a x Matrix[K][J] + b x Matrix[K][J + 1].
template <int K, int J> [[gnu::always_inline]] inline __m128i PointsCouple()
{
  constexpr uint32_t first = uint16_t(Matrix[K][J]);
  constexpr uint32_t second = uint16_t(Matrix[K][J + 1]);
  return _mm_set1_epi32(int32_t((second << 16) | first));
}

// The factors of output K for the eight inputs, one 16-bit lane each.
template <int K> [[gnu::always_inline]] inline __m128i PointsFactors()
{
  constexpr auto row = Matrix[K];
  return _mm_setr_epi16(int16_t(row[0]), int16_t(row[1]), int16_t(row[2]), int16_t(row[3]), int16_t(row[4]),
                        int16_t(row[5]), int16_t(row[6]), int16_t(row[7]));
}

// v + 2^15 ORed into any: every lane fits 16 bits while the top halves of any stay zero.
[[gnu::always_inline]] inline __m128i PointsFitAccumulate(__m128i any, __m128i v)
{
  return _mm_or_si128(any, _mm_add_epi32(v, _mm_set1_epi32(0x8000)));
}

[[gnu::always_inline]] inline bool PointsFit(__m128i any)
{
  return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(any, 16), _mm_setzero_si128())) == 0xFFFF;
}

[[gnu::always_inline]] inline __m128i PointsDescale(__m128i value, int bits)
{
  return _mm_srai_epi32(_mm_add_epi32(value, _mm_set1_epi32(1 << (bits - 1))), bits);
}

// The four lanes of each of a, b, c and d summed: (sum a, sum b, sum c, sum d).
[[gnu::always_inline]] inline __m128i PointsLaneSums(__m128i a, __m128i b, __m128i c, __m128i d)
{
  const __m128i ab = _mm_add_epi32(_mm_unpacklo_epi32(a, b), _mm_unpackhi_epi32(a, b));
  const __m128i cd = _mm_add_epi32(_mm_unpacklo_epi32(c, d), _mm_unpackhi_epi32(c, d));
  return _mm_add_epi32(_mm_unpacklo_epi64(ab, cd), _mm_unpackhi_epi64(ab, cd));
}

// The first pass's sums of output K over the couples of coefficient rows (0, 1), (2, 3), ...:
// columns 0-3 in low, 4-7 in high.
template <int K, size_t... Couple>
[[gnu::always_inline]] inline void PointsColumnSums(const __m128i *rows, std::index_sequence<Couple...>, __m128i &low,
                                                    __m128i &high)
{
  low = _mm_setzero_si128();
  high = _mm_setzero_si128();
  ((low = _mm_add_epi32(low, _mm_madd_epi16(_mm_unpacklo_epi16(rows[2 * Couple], rows[2 * Couple + 1]),
                                            PointsCouple<K, 2 * Couple>()))),
   ...);
  ((high = _mm_add_epi32(high, _mm_madd_epi16(_mm_unpackhi_epi16(rows[2 * Couple], rows[2 * Couple + 1]),
                                              PointsCouple<K, 2 * Couple>()))),
   ...);
}

// Kept work row K (its eight columns as 16-bit lanes) from the coefficient rows, or false when
// it does not fit 16 bits. With Halves 1 columns 4-7 are zero and not summed.
template <int K, int Side, int Halves> [[gnu::always_inline]] inline bool PointsWorkRow(const __m128i *rows, __m128i &row)
{
  __m128i low, high;
  PointsColumnSums<K>(rows, std::make_index_sequence<Side / 2>(), low, high);
  low = PointsDescale(low, JpegIdctArithmetic::ColumnBits);
  high = Halves == 2 ? PointsDescale(high, JpegIdctArithmetic::ColumnBits) : _mm_setzero_si128();
  row = _mm_packs_epi32(low, high);
  return PointsFit(PointsFitAccumulate(PointsFitAccumulate(_mm_setzero_si128(), low), high));
}

// Step 4 or 8, for a block whose coefficients outside its first Side rows and columns (2, 4 or 8)
// are zero.
template <int Step, int Side> void IdctPointsSse2(const int32_t *in, uint8_t *out, int stride)
{
  constexpr int Halves = Side <= 4 ? 1 : 2; // columns 0-3, and 4-7 where they may be non-zero
  const __m128i zero = _mm_setzero_si128();
  // Each coefficient row as eight 16-bit lanes, one a column.
  __m128i rows[Side];
  __m128i any = zero;
#pragma GCC unroll 8
  for (int r = 0; r < Side; ++r) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 8 * r));
    const __m128i high = Halves == 2 ? _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 8 * r + 4)) : zero;
    any = PointsFitAccumulate(PointsFitAccumulate(any, low), high);
    rows[r] = _mm_packs_epi32(low, high);
  }
  if (!PointsFit(any)) {
    JpegIdctReduced(in, out, stride, Step);
    return;
  }
  // The first pass: the kept work rows (0, and 4 at step 4).
  __m128i top, bottom = zero;
  if (!PointsWorkRow<0, Side, Halves>(rows, top) || (Step == 4 && !PointsWorkRow<4, Side, Halves>(rows, bottom))) {
    JpegIdctReduced(in, out, stride, Step);
    return;
  }

  // The second pass: each kept row against the kept columns' factors, summed across lanes.
  const __m128i level = _mm_set1_epi16(128);
  if constexpr (Step == 8) {
    __m128i sum = _mm_madd_epi16(top, PointsFactors<0>());
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4E));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xB1));
    const __m128i sample = _mm_add_epi16(_mm_packs_epi32(PointsDescale(sum, JpegIdctArithmetic::RowBits), zero), level);
    out[0] = uint8_t(_mm_cvtsi128_si32(_mm_packus_epi16(sample, zero)));
  } else {
    const __m128i left = PointsFactors<0>();
    const __m128i right = PointsFactors<4>();
    const __m128i sums = PointsLaneSums(_mm_madd_epi16(top, left), _mm_madd_epi16(top, right),
                                        _mm_madd_epi16(bottom, left), _mm_madd_epi16(bottom, right));
    const __m128i samples = _mm_add_epi16(_mm_packs_epi32(PointsDescale(sums, JpegIdctArithmetic::RowBits), zero), level);
    const uint32_t bytes = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(samples, zero)));
    out[0] = uint8_t(bytes);
    out[4] = uint8_t(bytes >> 8);
    out[4 * stride] = uint8_t(bytes >> 16);
    out[4 * stride + 4] = uint8_t(bytes >> 24);
  }
}

// The factors of the kept outputs (0, Step, ... below 8, repeated to fill four) for inputs J and
// J + 1: couple i for output (i mod kept) x Step.
template <int Step, int J> [[gnu::always_inline]] inline __m128i PointsKeptCouples()
{
  constexpr int kept = 8 / Step;
  constexpr auto factor = [](int i) { return int16_t(Matrix[size_t(i / 2 % kept * Step)][size_t(J + i % 2)]); };
  return _mm_setr_epi16(factor(0), factor(1), factor(2), factor(3), factor(4), factor(5), factor(6), factor(7));
}

// Step 2 or 4 for a block whose coefficients lie in its first Side rows and columns (2 or 4):
// the work rows have four columns at most, so that the second pass takes each row's column
// couples against the kept outputs' couples, one multiply-add per couple and row.
template <int Step, int Side> void IdctPointsCornerSse2(const int32_t *in, uint8_t *out, int stride)
{
  constexpr int Kept = 8 / Step;
  const __m128i zero = _mm_setzero_si128();
  __m128i rows[Side];
  __m128i any = zero;
#pragma GCC unroll 4
  for (int r = 0; r < Side; ++r) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 8 * r));
    any = PointsFitAccumulate(any, low);
    rows[r] = _mm_packs_epi32(low, zero);
  }
  if (!PointsFit(any)) {
    JpegIdctReduced(in, out, stride, Step);
    return;
  }
  // The first pass: kept work row k, columns 0-3.
  __m128i work[Kept];
  __m128i workAny = zero;
  const auto workRow = [&]<int K>(std::integral_constant<int, K>) {
    __m128i low, high;
    PointsColumnSums<K>(rows, std::make_index_sequence<Side / 2>(), low, high);
    work[K / Step] = PointsDescale(low, JpegIdctArithmetic::ColumnBits);
    workAny = PointsFitAccumulate(workAny, work[K / Step]);
  };
  workRow(std::integral_constant<int, 0>());
  if constexpr (Kept >= 2)
    workRow(std::integral_constant<int, Step>());
  if constexpr (Kept == 4) {
    workRow(std::integral_constant<int, 4>());
    workRow(std::integral_constant<int, 6>());
  }
  if (!PointsFit(workAny)) {
    JpegIdctReduced(in, out, stride, Step);
    return;
  }
  // The second pass: row k's kept outputs in its four lanes (repeated at step 4).
  __m128i samples[Kept];
#pragma GCC unroll 4
  for (int k = 0; k < Kept; ++k) {
    const __m128i couples = _mm_packs_epi32(work[k], work[k]);
    __m128i sum = _mm_madd_epi16(_mm_shuffle_epi32(couples, 0x00), PointsKeptCouples<Step, 0>());
    if constexpr (Side == 4)
      sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_shuffle_epi32(couples, 0x55), PointsKeptCouples<Step, 2>()));
    samples[k] = PointsDescale(sum, JpegIdctArithmetic::RowBits);
  }
  const __m128i level = _mm_set1_epi16(128);
  if constexpr (Step == 2) {
    // Rows 0, 2, 4 and 6, four samples each, spread to the even columns of whole rows.
    const __m128i bytes = _mm_packus_epi16(_mm_add_epi16(_mm_packs_epi32(samples[0], samples[1]), level),
                                           _mm_add_epi16(_mm_packs_epi32(samples[2], samples[3]), level));
    const __m128i upper = _mm_unpacklo_epi8(bytes, zero);
    const __m128i lower = _mm_unpackhi_epi8(bytes, zero);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out), upper);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out + 2 * stride), _mm_srli_si128(upper, 8));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out + 4 * stride), lower);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out + 6 * stride), _mm_srli_si128(lower, 8));
  } else {
    const __m128i bytes = _mm_packus_epi16(_mm_add_epi16(_mm_packs_epi32(samples[0], samples[1]), level), zero);
    const uint64_t both = uint64_t(_mm_cvtsi128_si64(bytes));
    out[0] = uint8_t(both);
    out[4] = uint8_t(both >> 8);
    out[4 * stride] = uint8_t(both >> 32);
    out[4 * stride + 4] = uint8_t(both >> 40);
  }
}

template <int Step> void IdctPointsOfSide(const int32_t *in, uint8_t *out, int stride, int side)
{
  if constexpr (Step == 8) {
    if (side <= 2)
      IdctPointsSse2<8, 2>(in, out, stride);
    else if (side <= 4)
      IdctPointsSse2<8, 4>(in, out, stride);
    else
      IdctPointsSse2<8, 8>(in, out, stride);
  } else {
    if (side <= 2)
      IdctPointsCornerSse2<Step, 2>(in, out, stride);
    else if (side <= 4)
      IdctPointsCornerSse2<Step, 4>(in, out, stride);
    else if constexpr (Step == 4)
      IdctPointsSse2<4, 8>(in, out, stride);
    else
      JpegIdct8x8Sse2(in, out, stride);
  }
}

} // namespace

void JpegIdctPointsSse2(const int32_t *coefficients, uint8_t *out, int stride, int step, int side)
{
  switch (step) {
  case 2: IdctPointsOfSide<2>(coefficients, out, stride, side); break;
  case 4: IdctPointsOfSide<4>(coefficients, out, stride, side); break;
  default: IdctPointsOfSide<8>(coefficients, out, stride, side); break;
  }
}
#endif
