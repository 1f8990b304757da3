#pragma once

#include "gis/raster/GisJpegIdctArithmetic.h"
#include "gis/raster/GisJpegSse2.h"

#include <cstdint>
#include <cstring>

// The integer 8x8 inverse DCT (the factorisation of Loeffler, Ligtenberg and Moschytz, 13-bit
// multipliers, two fraction bits kept between the passes). The input is dequantised
// coefficients in natural order; the output is 64 samples, level-shifted by 128 and clamped,
// written row by row with the given stride.
// The SSE2 form where the decoder is built with it, else the portable one.
void JpegIdct8x8(const int32_t *coefficients, uint8_t *out, int stride);

// The plain C++ transform, built everywhere.
void JpegIdct8x8Portable(const int32_t *coefficients, uint8_t *out, int stride);

#ifdef __SSE2__
// The same bytes as the portable transform, eight lanes at a time.
void JpegIdct8x8Sse2(const int32_t *coefficients, uint8_t *out, int stride);

// The same for a block whose coefficients outside the first side rows and columns (4, or 2 when
// side is 2 or less) are zero, leaving out the products of the zero ones.
void JpegIdct8x8Sse2Corner(const int32_t *coefficients, uint8_t *out, int stride, int side);

// Whether the processor has AVX2, which the two transforms below need.
bool JpegIdctHasAvx2();

// The same bytes as the portable transform with 256-bit vectors; only where JpegIdctHasAvx2.
void JpegIdct8x8Avx2(const int32_t *coefficients, uint8_t *out, int stride);

// The same for a block whose coefficients outside the first four rows and columns are zero.
void JpegIdct8x8Avx2Corner(const int32_t *coefficients, uint8_t *out, int stride);
#endif

#ifdef CARTEVA_JPEG_SSE2
// JpegIdctReduced's samples at step 2, 4 or 8 for a block whose coefficients outside the first
// side rows and columns (2, 4 or 8) are zero: only those samples are computed (at step 2 with
// side 8, the whole block). At steps 4 and 8 only they are written; at step 2 the kept rows are
// written whole.
void JpegIdctPointsSse2(const int32_t *coefficients, uint8_t *out, int stride, int step, int side);
#endif

// What a sequential block uses: JpegIdctAtStep, knowing that its coefficients past zig-zag index
// extent - 1 are zero (extent 10 or less keeps them in the first four rows and columns, 3 or
// less in the first two). The kept samples are the same; at step 2 the kept rows may be written
// whole.
void JpegIdctSequential(const int32_t *coefficients, uint8_t *out, int stride, int step, int extent);

// The samples of the full transform whose row and column are multiples of step (1, 2, 4 or 8),
// each at its place in the block; the other places are left as they are. The same values as
// the full transform gives there, computing only those samples.
void JpegIdctReduced(const int32_t *coefficients, uint8_t *out, int stride, int step);

// What a decoding at the step uses: the fastest transform that gives at least those samples.
void JpegIdctAtStep(const int32_t *coefficients, uint8_t *out, int stride, int step);

// The block whose only coefficient is the DC one: the same samples as the full transform, in the
// rows kept at step 2 (whole rows, as fast to store as their kept samples), at the places kept
// at steps 4 and 8. Inline: most blocks of most pictures are such blocks.
inline void JpegIdctDcOnly(int32_t dc, uint8_t *out, int stride, int step = 1)
{
  using JpegIdctArithmetic::Pass1Bits;
  using JpegIdctArithmetic::W;
  const int32_t shifted = int32_t(W(dc) << Pass1Bits);
  const int32_t level = (int32_t(W(shifted) + (W(1) << (Pass1Bits + 2))) >> (Pass1Bits + 3)) + 128;
  const uint8_t value = uint8_t(level < 0 ? 0 : (level > 255 ? 255 : level));
  if (step <= 2) {
    for (int row = 0; row < 8; row += step)
      std::memset(out + row * stride, value, 8);
    return;
  }
  for (int row = 0; row < 8; row += step)
    for (int column = 0; column < 8; column += step)
      out[row * stride + column] = value;
}
