#pragma once

#include <numbers>

// The angle constants of the kernel, defined once.
inline constexpr double HalfPi = std::numbers::pi / 2;
inline constexpr double RadToDeg = 180 / std::numbers::pi;  // 57.29577951308232
inline constexpr double DegToRad = std::numbers::pi / 180;  // 0.017453292519943295

static_assert(RadToDeg == 57.29577951308232 && DegToRad == 0.017453292519943295);
