/*
 * Brings doubles to an integral value and passes them through one clamping cast, while the 32-bit
 * scaling stays in 64-bit integers and uses no floating point. Nothing is kept between calls.
 */
#include "platform/rtl/Math.h"

#include <cmath>
#include <limits>

namespace {

// Converts an integral-valued double to int64 without undefined behaviour.
int64_t ClampToInt64(double integral)
{
  // 2^63 is exact as a double, while the int64 maximum would round up to it. Hence >= at the top
  // but < at the bottom: -2^63 itself still converts.
  constexpr double kTwo63 = 9223372036854775808.0;
  if (std::isnan(integral))
    return 0;
  if (integral >= kTwo63)
    return std::numeric_limits<int64_t>::max();
  if (integral < -kTwo63)
    return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(integral);
}

} // namespace

int64_t Round(double value)
{
  // nearbyint honours the default rounding mode, which is to nearest, ties to even.
  return ClampToInt64(std::nearbyint(value));
}

int64_t Trunc(double value)
{
  return ClampToInt64(std::trunc(value));
}

double Frac(double value)
{
  if (std::isinf(value))
    return std::numeric_limits<double>::quiet_NaN();
  return value - std::trunc(value);
}

int32_t MulDiv(int32_t number, int32_t numerator, int32_t denominator)
{
  if (denominator == 0)
    return -1;
  const int64_t product = static_cast<int64_t>(number) * numerator;
  const bool negative = (product < 0) != (denominator < 0);
  const uint64_t magnitude = product < 0 ? 0 - static_cast<uint64_t>(product) : static_cast<uint64_t>(product);
  const uint64_t divisor = denominator < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(denominator))
                                           : static_cast<uint64_t>(denominator);
  // Adding half the divisor rounds halves up on the magnitudes, and the sign returns afterwards:
  // MulDiv(-3, 1, 2) gives (3 + 1) / 2 = 2, then -2.
  const uint64_t quotient = (magnitude + divisor / 2) / divisor;
  // The negative side reaches one further: -2147483648 fits in 32 bits, 2147483648 does not.
  if (quotient > (negative ? uint64_t{0x80000000u} : uint64_t{0x7FFFFFFFu}))
    return -1;
  return negative ? static_cast<int32_t>(0 - static_cast<int64_t>(quotient)) : static_cast<int32_t>(quotient);
}
