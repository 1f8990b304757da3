#pragma once

#include "platform/rtl/Types.h"

#include <cstdint>
#include <vector>

// The value rounded half to even as a 32-bit integer; EConvertError when it is not finite or does
// not fit, rather than an undefined conversion.
std::int32_t GisCgmToInt32(double value);

// The flattened ellipse arc of a CGM drawing from centre + start to centre + end, given the centre,
// the end points of the two conjugate diameters and the start and end points, in scaled integer
// coordinates with y pointing down. Start equal to end gives the whole ellipse. 12 to 90 points by
// the sweep. Ratios beyond the radii are clamped, so an arc whose vectors miss the curve still has
// angles.
std::vector<TPoint> GisCgmFlattenArc(TPoint centre, TPoint first, TPoint second, TPoint start, TPoint end);
