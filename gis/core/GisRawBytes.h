#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// Reads and writes of little-endian numbers at any byte address. Geometry blocks put doubles at
// offsets such as 36 and 40 + 4 x parts, and a block mapped from a file or a database has no
// alignment, so values are always copied through memcpy, never read through a cast pointer.

static_assert(std::endian::native == std::endian::little, "geometry blocks are read in place as little-endian");

inline double GisRawDouble(const void *at)
{
  double value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

inline void GisSetRawDouble(void *at, double value)
{
  std::memcpy(at, &value, sizeof value);
}

inline std::int32_t GisRawInt32(const void *at)
{
  std::int32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

inline void GisSetRawInt32(void *at, std::int32_t value)
{
  std::memcpy(at, &value, sizeof value);
}
