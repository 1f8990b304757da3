// The SSE2 form of the integer inverse DCT. It gives the portable transform's bytes exactly:
// the portable one computes modulo 2^32, and so do the 16 x 16 -> 32-bit multiply-adds here, as
// long as every input of a pass fits 16 bits. The rotations are expanded into one factor per
// input (each fits 16 bits), which is the same sum modulo 2^32. Blocks whose coefficients or
// intermediate values do not fit (damaged or 16-bit-quantised data) take the portable path.

#include "gis/raster/GisJpegIdct.h"

#ifdef __SSE2__
#include <emmintrin.h>

namespace {

// Factor pairs for _mm_madd_epi16 over interleaved inputs (a, b): a * first + b * second.
inline __m128i Pair(int first, int second)
{
  return _mm_set1_epi32(int32_t((uint32_t(uint16_t(second)) << 16) | uint16_t(first)));
}

// One 8-point transform over four lanes, from the interleaved input pairs (0, 4), (2, 6), (1, 3)
// and (5, 7); out[k] is output k of every lane, 32 bits, not yet descaled. Inputs from Used on
// (8, 4 or 2) are zero: their products, all zero, are left out, which changes no sum.
template <int Used>
[[gnu::always_inline]] inline void TransformHalf(__m128i p04, __m128i p26, __m128i p13, __m128i p57, __m128i *out)
{
  constexpr bool UpperZero = Used <= 4;
  const __m128i zero = _mm_setzero_si128();
  const __m128i even2 = Used > 2 ? _mm_madd_epi16(p26, Pair(4433, 4433 - 15137)) : zero;
  const __m128i even3 = Used > 2 ? _mm_madd_epi16(p26, Pair(4433 + 6270, 4433)) : zero;
  const __m128i even0 = _mm_madd_epi16(p04, Pair(8192, 8192));
  const __m128i even1 = UpperZero ? even0 : _mm_madd_epi16(p04, Pair(8192, -8192));
  const __m128i t10 = _mm_add_epi32(even0, even3);
  const __m128i t13 = _mm_sub_epi32(even0, even3);
  const __m128i t11 = _mm_add_epi32(even1, even2);
  const __m128i t12 = _mm_sub_epi32(even1, even2);

  // The odd part's rotations, each output a sum over inputs 1, 3, 5, 7 with one factor apiece.
  const auto odd = [&](int f1, int f3, int f5, int f7) {
    const __m128i low = _mm_madd_epi16(p13, Pair(f1, f3));
    return UpperZero ? low : _mm_add_epi32(low, _mm_madd_epi16(p57, Pair(f5, f7)));
  };
  const __m128i o0 = odd(-7373 + 9633, -16069 + 9633, 9633, 2446 - 7373 - 16069 + 9633);
  const __m128i o1 = odd(-3196 + 9633, -20995 + 9633, 16819 - 20995 - 3196 + 9633, 9633);
  const __m128i o2 = odd(9633, 25172 - 20995 - 16069 + 9633, -20995 + 9633, -16069 + 9633);
  const __m128i o3 = odd(12299 - 7373 - 3196 + 9633, 9633, -3196 + 9633, -7373 + 9633);

  out[0] = _mm_add_epi32(t10, o3);
  out[7] = _mm_sub_epi32(t10, o3);
  out[1] = _mm_add_epi32(t11, o2);
  out[6] = _mm_sub_epi32(t11, o2);
  out[2] = _mm_add_epi32(t12, o1);
  out[5] = _mm_sub_epi32(t12, o1);
  out[3] = _mm_add_epi32(t13, o0);
  out[4] = _mm_sub_epi32(t13, o0);
}

// The transform over eight vectors of eight 16-bit lanes, as two halves of four lanes; in[Used]
// to in[7] are zero and not read.
template <int Used>
[[gnu::always_inline]] inline void Transform(const __m128i *in, __m128i *lo, __m128i *hi)
{
  const __m128i zero = _mm_setzero_si128();
  const auto input = [&](int k) { return k < Used ? in[k] : zero; };
  TransformHalf<Used>(_mm_unpacklo_epi16(input(0), input(4)), _mm_unpacklo_epi16(input(2), input(6)),
                      _mm_unpacklo_epi16(input(1), input(3)), _mm_unpacklo_epi16(input(5), input(7)), lo);
  TransformHalf<Used>(_mm_unpackhi_epi16(input(0), input(4)), _mm_unpackhi_epi16(input(2), input(6)),
                      _mm_unpackhi_epi16(input(1), input(3)), _mm_unpackhi_epi16(input(5), input(7)), hi);
}

// Whether every 32-bit lane of the vectors fits 16 bits: v + 2^15 below 2^16 as unsigned.
inline bool FitSixteenBits(const __m128i *v, int count)
{
  const __m128i bias = _mm_set1_epi32(0x8000);
  __m128i any = _mm_setzero_si128();
  for (int i = 0; i < count; ++i)
    any = _mm_or_si128(any, _mm_add_epi32(v[i], bias));
  return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(any, 16), _mm_setzero_si128())) == 0xFFFF;
}

inline __m128i Descale(__m128i value, __m128i rounding, int bits)
{
  return _mm_srai_epi32(_mm_add_epi32(value, rounding), bits);
}

[[gnu::always_inline]] inline void Transpose(__m128i *v)
{
  const __m128i a0 = _mm_unpacklo_epi16(v[0], v[1]);
  const __m128i a1 = _mm_unpackhi_epi16(v[0], v[1]);
  const __m128i a2 = _mm_unpacklo_epi16(v[2], v[3]);
  const __m128i a3 = _mm_unpackhi_epi16(v[2], v[3]);
  const __m128i a4 = _mm_unpacklo_epi16(v[4], v[5]);
  const __m128i a5 = _mm_unpackhi_epi16(v[4], v[5]);
  const __m128i a6 = _mm_unpacklo_epi16(v[6], v[7]);
  const __m128i a7 = _mm_unpackhi_epi16(v[6], v[7]);
  const __m128i b0 = _mm_unpacklo_epi32(a0, a2);
  const __m128i b1 = _mm_unpackhi_epi32(a0, a2);
  const __m128i b2 = _mm_unpacklo_epi32(a1, a3);
  const __m128i b3 = _mm_unpackhi_epi32(a1, a3);
  const __m128i b4 = _mm_unpacklo_epi32(a4, a6);
  const __m128i b5 = _mm_unpackhi_epi32(a4, a6);
  const __m128i b6 = _mm_unpacklo_epi32(a5, a7);
  const __m128i b7 = _mm_unpackhi_epi32(a5, a7);
  v[0] = _mm_unpacklo_epi64(b0, b4);
  v[1] = _mm_unpackhi_epi64(b0, b4);
  v[2] = _mm_unpacklo_epi64(b1, b5);
  v[3] = _mm_unpackhi_epi64(b1, b5);
  v[4] = _mm_unpacklo_epi64(b2, b6);
  v[5] = _mm_unpackhi_epi64(b2, b6);
  v[6] = _mm_unpacklo_epi64(b3, b7);
  v[7] = _mm_unpackhi_epi64(b3, b7);
}

} // namespace

namespace {

// The second pass's results descaled, level-shifted, clamped and stored as rows of bytes: lo and
// hi hold rows 0-3 and 4-7 of each column.
[[gnu::always_inline]] inline void StoreSamples(const __m128i *lo, const __m128i *hi, uint8_t *out, int stride)
{
  const __m128i round2 = _mm_set1_epi32(1 << 17);
  const __m128i level = _mm_set1_epi16(128);
  __m128i samples[8];
  for (int c = 0; c < 8; ++c)
    samples[c] = _mm_add_epi16(_mm_packs_epi32(Descale(lo[c], round2, 18), Descale(hi[c], round2, 18)), level);
  Transpose(samples); // back to rows
  for (int r = 0; r < 8; r += 2) {
    const __m128i bytes = _mm_packus_epi16(samples[r], samples[r + 1]);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out + r * stride), bytes);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out + (r + 1) * stride), _mm_srli_si128(bytes, 8));
  }
}

} // namespace

void JpegIdct8x8Sse2(const int32_t *coefficients, uint8_t *out, int stride)
{
  __m128i wide[16];
  for (int i = 0; i < 16; ++i)
    wide[i] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(coefficients + 4 * i));
  if (!FitSixteenBits(wide, 16)) {
    JpegIdct8x8Portable(coefficients, out, stride);
    return;
  }
  // Rows of the block as vectors: each lane is a column, so the first pass runs on all columns.
  __m128i rows[8];
  for (int r = 0; r < 8; ++r)
    rows[r] = _mm_packs_epi32(wide[2 * r], wide[2 * r + 1]);

  __m128i lo[8], hi[8];
  Transform<8>(rows, lo, hi);
  const __m128i round1 = _mm_set1_epi32(1 << 10);
  __m128i work[16];
  for (int r = 0; r < 8; ++r) {
    work[2 * r] = Descale(lo[r], round1, 11);
    work[2 * r + 1] = Descale(hi[r], round1, 11);
  }
  if (!FitSixteenBits(work, 16)) {
    JpegIdct8x8Portable(coefficients, out, stride);
    return;
  }
  __m128i columns[8];
  for (int r = 0; r < 8; ++r)
    columns[r] = _mm_packs_epi32(work[2 * r], work[2 * r + 1]);
  Transpose(columns); // now each vector is a column of the work block, each lane a row

  Transform<8>(columns, lo, hi);
  StoreSamples(lo, hi, out, stride);
}

namespace {

// The transform of a block whose coefficients outside the first Side rows and columns (4 or 2)
// are zero: only those columns in the first pass, only those inputs in both.
template <int Side> void IdctCorner(const int32_t *coefficients, uint8_t *out, int stride)
{
  __m128i wide[Side];
  for (int r = 0; r < Side; ++r)
    wide[r] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(coefficients + 8 * r));
  if (!FitSixteenBits(wide, Side)) {
    JpegIdct8x8Sse2(coefficients, out, stride);
    return;
  }
  const __m128i zero = _mm_setzero_si128();
  __m128i rows[4];
  for (int r = 0; r < 4; ++r)
    rows[r] = r < Side ? _mm_packs_epi32(wide[r], zero) : zero;
  // The first pass on columns 0 to 3 only: the lanes of the others would stay zero.
  __m128i work[8];
  TransformHalf<Side>(_mm_unpacklo_epi16(rows[0], zero), _mm_unpacklo_epi16(rows[2], zero),
                      _mm_unpacklo_epi16(rows[1], rows[3]), zero, work);
  const __m128i round1 = _mm_set1_epi32(1 << 10);
  for (int r = 0; r < 8; ++r)
    work[r] = Descale(work[r], round1, 11);
  if (!FitSixteenBits(work, 8)) {
    JpegIdct8x8Sse2(coefficients, out, stride);
    return;
  }
  __m128i columns[8];
  for (int r = 0; r < 8; ++r)
    columns[r] = _mm_packs_epi32(work[r], zero);
  Transpose(columns); // the columns from Side on are zero

  __m128i lo[8], hi[8];
  Transform<Side>(columns, lo, hi);
  StoreSamples(lo, hi, out, stride);
}

// Blocks with coefficients in the first two rows and columns only. With inputs 0 and 1 alone
// the transform's output k is in0 x 8192 + in1 x F[k], F the factors of input 1 in the odd
// part's rotations, signed by output: each pass is one multiply-add of the input couple against
// the eight outputs' factor couples, and its results come out in the order the next pass and
// the rows of the block need, without transposes.
void IdctTwoByTwo(const int32_t *coefficients, uint8_t *out, int stride)
{
  const __m128i row0 = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(coefficients));
  const __m128i row1 = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(coefficients + 8));
  const __m128i rows[2] = {row0, row1};
  if (!FitSixteenBits(rows, 2)) {
    JpegIdct8x8Sse2(coefficients, out, stride);
    return;
  }
  constexpr int F0 = -7373 + 9633, F1 = -3196 + 9633, F2 = 9633, F3 = 12299 - 7373 - 3196 + 9633;
  const __m128i upper = _mm_set_epi32(int32_t((uint32_t(uint16_t(F0)) << 16) | 8192),
                                      int32_t((uint32_t(uint16_t(F1)) << 16) | 8192),
                                      int32_t((uint32_t(uint16_t(F2)) << 16) | 8192),
                                      int32_t((uint32_t(uint16_t(F3)) << 16) | 8192)); // outputs 0-3
  const __m128i lower = _mm_set_epi32(int32_t((uint32_t(uint16_t(-F3)) << 16) | 8192),
                                      int32_t((uint32_t(uint16_t(-F2)) << 16) | 8192),
                                      int32_t((uint32_t(uint16_t(-F1)) << 16) | 8192),
                                      int32_t((uint32_t(uint16_t(-F0)) << 16) | 8192)); // outputs 4-7
  // The couples (row 0, row 1) of column 0 and of column 1, each over all four lanes.
  const __m128i couples = _mm_packs_epi32(_mm_unpacklo_epi32(row0, row1), _mm_setzero_si128());
  const __m128i column0 = _mm_shuffle_epi32(couples, 0x00);
  const __m128i column1 = _mm_shuffle_epi32(couples, 0x55);
  const __m128i round1 = _mm_set1_epi32(1 << 10);
  // The first pass: columns 0 and 1 of the work block, one lane a row.
  __m128i work[4] = {Descale(_mm_madd_epi16(column0, upper), round1, 11),
                     Descale(_mm_madd_epi16(column0, lower), round1, 11),
                     Descale(_mm_madd_epi16(column1, upper), round1, 11),
                     Descale(_mm_madd_epi16(column1, lower), round1, 11)};
  if (!FitSixteenBits(work, 4)) {
    JpegIdct8x8Sse2(coefficients, out, stride);
    return;
  }
  const __m128i first = _mm_packs_epi32(work[0], work[1]);
  const __m128i second = _mm_packs_epi32(work[2], work[3]);
  // Each row's couple (column 0, column 1), rows 0-3 and 4-7.
  const __m128i top = _mm_unpacklo_epi16(first, second);
  const __m128i bottom = _mm_unpackhi_epi16(first, second);
  const __m128i rowCouples[8] = {_mm_shuffle_epi32(top, 0x00),    _mm_shuffle_epi32(top, 0x55),
                                 _mm_shuffle_epi32(top, 0xAA),    _mm_shuffle_epi32(top, 0xFF),
                                 _mm_shuffle_epi32(bottom, 0x00), _mm_shuffle_epi32(bottom, 0x55),
                                 _mm_shuffle_epi32(bottom, 0xAA), _mm_shuffle_epi32(bottom, 0xFF)};
  const __m128i round2 = _mm_set1_epi32(1 << 17);
  const __m128i level = _mm_set1_epi16(128);
  __m128i samples[8];
  for (int r = 0; r < 8; ++r)
    samples[r] = _mm_add_epi16(_mm_packs_epi32(Descale(_mm_madd_epi16(rowCouples[r], upper), round2, 18),
                                               Descale(_mm_madd_epi16(rowCouples[r], lower), round2, 18)),
                               level);
  for (int r = 0; r < 8; r += 2) {
    const __m128i bytes = _mm_packus_epi16(samples[r], samples[r + 1]);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out + r * stride), bytes);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out + (r + 1) * stride), _mm_srli_si128(bytes, 8));
  }
}

} // namespace

void JpegIdct8x8Sse2Corner(const int32_t *coefficients, uint8_t *out, int stride, int side)
{
  if (side <= 2)
    IdctTwoByTwo(coefficients, out, stride);
  else
    IdctCorner<4>(coefficients, out, stride);
}
#endif
