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

struct Halves
{
  __m128i Lo, Hi; // lanes 0-3 and 4-7, 32 bits each
};

inline Halves MulAdd(const Halves &ab, __m128i factors)
{
  return {_mm_madd_epi16(ab.Lo, factors), _mm_madd_epi16(ab.Hi, factors)};
}

inline Halves Interleave(__m128i a, __m128i b)
{
  return {_mm_unpacklo_epi16(a, b), _mm_unpackhi_epi16(a, b)};
}

inline Halves Add(const Halves &a, const Halves &b)
{
  return {_mm_add_epi32(a.Lo, b.Lo), _mm_add_epi32(a.Hi, b.Hi)};
}

inline Halves Sub(const Halves &a, const Halves &b)
{
  return {_mm_sub_epi32(a.Lo, b.Lo), _mm_sub_epi32(a.Hi, b.Hi)};
}

// One 8-point transform over eight vectors of eight 16-bit lanes; out[k] is output k of every
// lane, 32 bits, not yet descaled. Inlined into both passes so that its results stay in
// registers rather than going through memory between the calls.
[[gnu::always_inline]] inline void Transform(const __m128i *in, Halves *out)
{
  const Halves p26 = Interleave(in[2], in[6]);
  const Halves p04 = Interleave(in[0], in[4]);
  const Halves even2 = MulAdd(p26, Pair(4433, 4433 - 15137));
  const Halves even3 = MulAdd(p26, Pair(4433 + 6270, 4433));
  const Halves even0 = MulAdd(p04, Pair(8192, 8192));
  const Halves even1 = MulAdd(p04, Pair(8192, -8192));
  const Halves t10 = Add(even0, even3);
  const Halves t13 = Sub(even0, even3);
  const Halves t11 = Add(even1, even2);
  const Halves t12 = Sub(even1, even2);

  // The odd part's rotations, each output a sum over inputs 1, 3, 5, 7 with one factor apiece.
  const Halves p13 = Interleave(in[1], in[3]);
  const Halves p57 = Interleave(in[5], in[7]);
  const Halves o0 = Add(MulAdd(p13, Pair(-7373 + 9633, -16069 + 9633)),
                        MulAdd(p57, Pair(9633, 2446 - 7373 - 16069 + 9633)));
  const Halves o1 = Add(MulAdd(p13, Pair(-3196 + 9633, -20995 + 9633)),
                        MulAdd(p57, Pair(16819 - 20995 - 3196 + 9633, 9633)));
  const Halves o2 = Add(MulAdd(p13, Pair(9633, 25172 - 20995 - 16069 + 9633)),
                        MulAdd(p57, Pair(-20995 + 9633, -16069 + 9633)));
  const Halves o3 = Add(MulAdd(p13, Pair(12299 - 7373 - 3196 + 9633, 9633)),
                        MulAdd(p57, Pair(-3196 + 9633, -7373 + 9633)));

  out[0] = Add(t10, o3);
  out[7] = Sub(t10, o3);
  out[1] = Add(t11, o2);
  out[6] = Sub(t11, o2);
  out[2] = Add(t12, o1);
  out[5] = Sub(t12, o1);
  out[3] = Add(t13, o0);
  out[4] = Sub(t13, o0);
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

  Halves result[8];
  Transform(rows, result);
  const __m128i round1 = _mm_set1_epi32(1 << 10);
  __m128i work[16];
  for (int r = 0; r < 8; ++r) {
    work[2 * r] = Descale(result[r].Lo, round1, 11);
    work[2 * r + 1] = Descale(result[r].Hi, round1, 11);
  }
  if (!FitSixteenBits(work, 16)) {
    JpegIdct8x8Portable(coefficients, out, stride);
    return;
  }
  __m128i columns[8];
  for (int r = 0; r < 8; ++r)
    columns[r] = _mm_packs_epi32(work[2 * r], work[2 * r + 1]);
  Transpose(columns); // now each vector is a column of the work block, each lane a row

  Transform(columns, result);
  const __m128i round2 = _mm_set1_epi32(1 << 17);
  const __m128i level = _mm_set1_epi16(128);
  __m128i samples[8];
  for (int c = 0; c < 8; ++c)
    samples[c] = _mm_add_epi16(
        _mm_packs_epi32(Descale(result[c].Lo, round2, 18), Descale(result[c].Hi, round2, 18)), level);
  Transpose(samples); // back to rows
  for (int r = 0; r < 8; r += 2) {
    const __m128i bytes = _mm_packus_epi16(samples[r], samples[r + 1]);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out + r * stride), bytes);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out + (r + 1) * stride), _mm_srli_si128(bytes, 8));
  }
}
#endif
