#include "gis/raster/GisJpegIdct.h"

#include <cstring>

// Values wrap modulo 2^32 rather than overflow: damaged data may carry any coefficient, and the
// wrapped result is as good as any other for it. Valid data never comes near the limits.
namespace {

using W = uint32_t;

constexpr int ConstBits = 13;
constexpr int Pass1Bits = 2;

// round(x * 2^13) of the rotation factors of the factorisation.
constexpr W C0_298631336 = 2446;
constexpr W C0_390180644 = 3196;
constexpr W C0_541196100 = 4433;
constexpr W C0_765366865 = 6270;
constexpr W C0_899976223 = 7373;
constexpr W C1_175875602 = 9633;
constexpr W C1_501321110 = 12299;
constexpr W C1_847759065 = 15137;
constexpr W C1_961570560 = 16069;
constexpr W C2_053119869 = 16819;
constexpr W C2_562915447 = 20995;
constexpr W C3_072711026 = 25172;

inline int32_t Shift(W value, int bits)
{
  return int32_t(value) >> bits;
}

inline uint8_t Clamp(int32_t value)
{
  return uint8_t(value < 0 ? 0 : (value > 255 ? 255 : value));
}

// One 8-point transform over x[0], x[step], ... x[7 step]; the eight results, not yet descaled,
// go to out[0..7]. The even part comes from inputs 0, 2, 4, 6, the odd part from 1, 3, 5, 7.
inline void Transform(W i0, W i1, W i2, W i3, W i4, W i5, W i6, W i7, W *out)
{
  const W z1 = (i2 + i6) * C0_541196100;
  const W even2 = z1 - i6 * C1_847759065;
  const W even3 = z1 + i2 * C0_765366865;
  const W even0 = (i0 + i4) << ConstBits;
  const W even1 = (i0 - i4) << ConstBits;
  const W t10 = even0 + even3;
  const W t13 = even0 - even3;
  const W t11 = even1 + even2;
  const W t12 = even1 - even2;

  const W s1 = i7 + i1;
  const W s2 = i5 + i3;
  const W s3 = i7 + i3;
  const W s4 = i5 + i1;
  const W s5 = (s3 + s4) * C1_175875602;
  const W r1 = s1 * (0u - C0_899976223);
  const W r2 = s2 * (0u - C2_562915447);
  const W r3 = s3 * (0u - C1_961570560) + s5;
  const W r4 = s4 * (0u - C0_390180644) + s5;
  const W o0 = i7 * C0_298631336 + r1 + r3;
  const W o1 = i5 * C2_053119869 + r2 + r4;
  const W o2 = i3 * C3_072711026 + r2 + r3;
  const W o3 = i1 * C1_501321110 + r1 + r4;

  out[0] = t10 + o3;
  out[7] = t10 - o3;
  out[1] = t11 + o2;
  out[6] = t11 - o2;
  out[2] = t12 + o1;
  out[5] = t12 - o1;
  out[3] = t13 + o0;
  out[4] = t13 - o0;
}

} // namespace

void JpegIdct8x8Portable(const int32_t *in, uint8_t *out, int stride)
{
  int32_t work[64];
  // Columns first, keeping two extra fraction bits.
  for (int column = 0; column < 8; ++column) {
    const int32_t *c = in + column;
    if ((c[8] | c[16] | c[24] | c[32] | c[40] | c[48] | c[56]) == 0) {
      const int32_t dc = int32_t(W(c[0]) << Pass1Bits);
      for (int row = 0; row < 8; ++row)
        work[row * 8 + column] = dc;
      continue;
    }
    W result[8];
    Transform(W(c[0]), W(c[8]), W(c[16]), W(c[24]), W(c[32]), W(c[40]), W(c[48]), W(c[56]), result);
    constexpr int bits = ConstBits - Pass1Bits;
    for (int row = 0; row < 8; ++row)
      work[row * 8 + column] = Shift(result[row] + (W(1) << (bits - 1)), bits);
  }
  // Then rows, removing the fraction bits and the factor 8 of the two passes.
  constexpr int rowBits = ConstBits + Pass1Bits + 3;
  for (int row = 0; row < 8; ++row) {
    const int32_t *r = work + row * 8;
    uint8_t *o = out + row * stride;
    if ((r[1] | r[2] | r[3] | r[4] | r[5] | r[6] | r[7]) == 0) {
      const uint8_t value = Clamp(Shift(W(r[0]) + (W(1) << (Pass1Bits + 2)), Pass1Bits + 3) + 128);
      std::memset(o, value, 8);
      continue;
    }
    W result[8];
    Transform(W(r[0]), W(r[1]), W(r[2]), W(r[3]), W(r[4]), W(r[5]), W(r[6]), W(r[7]), result);
    for (int column = 0; column < 8; ++column)
      o[column] = Clamp(Shift(result[column] + (W(1) << (rowBits - 1)), rowBits) + 128);
  }
}

namespace {

// The full transform's arithmetic restricted to the samples whose row and column are multiples
// of Step: every column is transformed but only the rows kept are stored, and only those rows
// are transformed again, keeping only the columns kept. Outputs nobody reads are dropped by the
// compiler from the inlined transform, so each scale computes only what it keeps.
template <int Step> void IdctPointSamples(const int32_t *in, uint8_t *out, int stride)
{
  int32_t work[64];
  for (int column = 0; column < 8; ++column) {
    const int32_t *c = in + column;
    if ((c[8] | c[16] | c[24] | c[32] | c[40] | c[48] | c[56]) == 0) {
      const int32_t dc = int32_t(W(c[0]) << Pass1Bits);
      for (int row = 0; row < 8; row += Step)
        work[row * 8 + column] = dc;
      continue;
    }
    W result[8];
    Transform(W(c[0]), W(c[8]), W(c[16]), W(c[24]), W(c[32]), W(c[40]), W(c[48]), W(c[56]), result);
    constexpr int bits = ConstBits - Pass1Bits;
    for (int row = 0; row < 8; row += Step)
      work[row * 8 + column] = Shift(result[row] + (W(1) << (bits - 1)), bits);
  }
  constexpr int rowBits = ConstBits + Pass1Bits + 3;
  for (int row = 0; row < 8; row += Step) {
    const int32_t *r = work + row * 8;
    uint8_t *o = out + row * stride;
    if ((r[1] | r[2] | r[3] | r[4] | r[5] | r[6] | r[7]) == 0) {
      const uint8_t value = Clamp(Shift(W(r[0]) + (W(1) << (Pass1Bits + 2)), Pass1Bits + 3) + 128);
      for (int column = 0; column < 8; column += Step)
        o[column] = value;
      continue;
    }
    W result[8];
    Transform(W(r[0]), W(r[1]), W(r[2]), W(r[3]), W(r[4]), W(r[5]), W(r[6]), W(r[7]), result);
    for (int column = 0; column < 8; column += Step)
      o[column] = Clamp(Shift(result[column] + (W(1) << (rowBits - 1)), rowBits) + 128);
  }
}

} // namespace

void JpegIdctReduced(const int32_t *in, uint8_t *out, int stride, int step)
{
  switch (step) {
  case 2: IdctPointSamples<2>(in, out, stride); break;
  case 4: IdctPointSamples<4>(in, out, stride); break;
  case 8: IdctPointSamples<8>(in, out, stride); break;
  default: JpegIdct8x8Portable(in, out, stride); break;
  }
}

void JpegIdctAtStep(const int32_t *in, uint8_t *out, int stride, int step)
{
#if defined(__SSE2__) && !defined(CARTEVA_JPEG_PORTABLE)
  // Eight lanes at once do the whole block in less time than the scalar half.
  if (step <= 2) {
    JpegIdct8x8Sse2(in, out, stride);
    return;
  }
#endif
  JpegIdctReduced(in, out, stride, step);
}

void JpegIdctSequential(const int32_t *in, uint8_t *out, int stride, int step, int extent)
{
#if defined(__SSE2__) && !defined(CARTEVA_JPEG_PORTABLE)
  // Zig-zag indices 0 to 2 lie in the first two rows and columns, 0 to 9 in the first four.
  if (step <= 2 && extent <= 10) {
    JpegIdct8x8Sse2Corner(in, out, stride, extent <= 3 ? 2 : 4);
    return;
  }
#else
  (void)extent;
#endif
  JpegIdctAtStep(in, out, stride, step);
}

void JpegIdct8x8(const int32_t *in, uint8_t *out, int stride)
{
#if defined(__SSE2__) && !defined(CARTEVA_JPEG_PORTABLE)
  JpegIdct8x8Sse2(in, out, stride);
#else
  JpegIdct8x8Portable(in, out, stride);
#endif
}

void JpegIdctDcOnly(int32_t dc, uint8_t *out, int stride)
{
  const int32_t shifted = int32_t(W(dc) << Pass1Bits);
  const uint8_t value = Clamp(Shift(W(shifted) + (W(1) << (Pass1Bits + 2)), Pass1Bits + 3) + 128);
  for (int row = 0; row < 8; ++row)
    std::memset(out + row * stride, value, 8);
}
