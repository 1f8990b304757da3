#include "gis/raster/GisJpegIdct.h"

#include "gis/raster/GisJpegIdctArithmetic.h"
#include "gis/raster/GisJpegSse2.h"

#include <cstring>

namespace {

using JpegIdctArithmetic::ConstBits;
using JpegIdctArithmetic::Pass1Bits;
using JpegIdctArithmetic::Transform;
using JpegIdctArithmetic::W;

inline int32_t Shift(W value, int bits)
{
  return int32_t(value) >> bits;
}

inline uint8_t Clamp(int32_t value)
{
  return uint8_t(value < 0 ? 0 : (value > 255 ? 255 : value));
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

namespace {

// The number of first rows (and columns) that hold a sequential block's coefficients when the
// last one has zig-zag index extent - 1: indices 0 to 2 lie in the first two, 0 to 9 in the
// first four.
inline int SideOfExtent(int extent)
{
  return extent <= 3 ? 2 : (extent <= 10 ? 4 : 8);
}

} // namespace

void JpegIdctAtStep(const int32_t *in, uint8_t *out, int stride, int step)
{
#ifdef CARTEVA_JPEG_SSE2
  // Eight lanes at once do the whole block in less time than the scalar half.
  if (step <= 2) {
    JpegIdct8x8(in, out, stride);
    return;
  }
  JpegIdctPointsSse2(in, out, stride, step, 8);
#else
  JpegIdctReduced(in, out, stride, step);
#endif
}

void JpegIdctSequential(const int32_t *in, uint8_t *out, int stride, int step, int extent)
{
#ifdef CARTEVA_JPEG_SSE2
  const int side = SideOfExtent(extent);
  if (step >= 4 || (step == 2 && side <= 4)) {
    JpegIdctPointsSse2(in, out, stride, step, side);
    return;
  }
  if (side == 4 && JpegIdctHasAvx2()) {
    JpegIdct8x8Avx2Corner(in, out, stride);
    return;
  }
  if (side <= 4) {
    JpegIdct8x8Sse2Corner(in, out, stride, side);
    return;
  }
#else
  (void)extent;
#endif
  JpegIdctAtStep(in, out, stride, step);
}

void JpegIdct8x8(const int32_t *in, uint8_t *out, int stride)
{
#ifdef CARTEVA_JPEG_SSE2
  if (JpegIdctHasAvx2())
    JpegIdct8x8Avx2(in, out, stride);
  else
    JpegIdct8x8Sse2(in, out, stride);
#else
  JpegIdct8x8Portable(in, out, stride);
#endif
}
