#pragma once

#include <cstdint>

// The integer 8x8 inverse DCT (the factorisation of Loeffler, Ligtenberg and Moschytz, 13-bit
// multipliers, two fraction bits kept between the passes). The input is dequantised
// coefficients in natural order; the output is 64 samples, level-shifted by 128 and clamped,
// written row by row with the given stride.
void JpegIdct8x8(const int32_t *coefficients, uint8_t *out, int stride);

// The block whose only coefficient is the DC one: the same samples as the full transform.
void JpegIdctDcOnly(int32_t dc, uint8_t *out, int stride);
