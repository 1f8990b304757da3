#pragma once

#include <cstdint>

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
// at steps 4 and 8.
void JpegIdctDcOnly(int32_t dc, uint8_t *out, int stride, int step = 1);
