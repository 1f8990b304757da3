#pragma once

#include <cstdint>

// Device coordinates: pixels on a canvas or a window, as 32-bit signed integers.

struct TPoint
{
  std::int32_t X;
  std::int32_t Y;
};

// A device rectangle.
struct TRect
{
  std::int32_t Left;
  std::int32_t Top;
  std::int32_t Right;
  std::int32_t Bottom;
};

// A device extent: width and height in pixels.
struct TSize
{
  std::int32_t cx;
  std::int32_t cy;
};
