#pragma once

#include <limits>
#include <numbers>

// The angle units and special values that test cases are written in. They are defined once here
// rather than in each test source, since a test program compiles its sources together in batches,
// where two file-local definitions of one name clash.

inline constexpr double Pi = std::numbers::pi;
// One degree, one second of arc, in radians.
inline constexpr double Deg = Pi / 180;
inline constexpr double ArcSecond = Deg / 3600;
// One part per million, the unit of a datum shift's scale.
inline constexpr double Ppm = 1e-6;
inline constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
