#pragma once

// The one sample a decoding at 1/8 keeps of a block, for the commonest blocks, inline so that the
// decoder's inner loop spends no calls on it.

#include "gis/raster/GisJpegIdctArithmetic.h"

#include <cstdint>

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
