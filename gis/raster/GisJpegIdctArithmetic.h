#pragma once

// The arithmetic of the integer inverse DCT shared by its forms: the rotation factors, the
// 8-point transform, and the same transform written as a matrix for the forms that compute only
// some of its outputs.

#include <array>
#include <cstddef>
#include <cstdint>

namespace JpegIdctArithmetic {

// Values wrap modulo 2^32 rather than overflow: damaged data may carry any coefficient, and the
// wrapped result is as good as any other for it. Valid data never comes near the limits.
using W = uint32_t;

constexpr int ConstBits = 13;
constexpr int Pass1Bits = 2;
// The first pass's descaling, and the second's, which also removes the factor 8 of the passes.
constexpr int ColumnBits = ConstBits - Pass1Bits;
constexpr int RowBits = ConstBits + Pass1Bits + 3;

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

// One 8-point transform over the inputs i0..i7; the eight results, not yet descaled, go to
// out[0..7]. The even part comes from inputs 0, 2, 4, 6, the odd part from 1, 3, 5, 7.
constexpr void Transform(W i0, W i1, W i2, W i3, W i4, W i5, W i6, W i7, W *out)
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

// The transform is linear modulo 2^32, so output k is the sum over j of Matrix[k][j] x input j,
// modulo 2^32. The entries are read off the transform itself, one unit input at a time; each
// fits 16 bits.
constexpr std::array<std::array<int32_t, 8>, 8> Matrix = [] {
  std::array<std::array<int32_t, 8>, 8> matrix{};
  for (int j = 0; j < 8; ++j) {
    W input[8] = {};
    input[j] = 1;
    W out[8] = {};
    Transform(input[0], input[1], input[2], input[3], input[4], input[5], input[6], input[7], out);
    for (int k = 0; k < 8; ++k)
      matrix[std::size_t(k)][std::size_t(j)] = int32_t(out[k]);
  }
  return matrix;
}();

} // namespace JpegIdctArithmetic
