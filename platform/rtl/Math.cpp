#include "platform/rtl/Math.h"

#include <cmath>
#include <limits>

namespace {

// Converts an integral-valued double to int64 without undefined behaviour.
int64_t ClampToInt64(double integral)
{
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
