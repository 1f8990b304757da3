#pragma once

#include "gis/core/GisTypes.h"

#include <span>
#include <vector>

// The corner points of the area two rings enclose together: the points of each ring that lie inside
// the other (even-odd rule) or on one of its edges, and the points where edges of the two rings
// cross or touch. These are the points of the rings' intersection polygon, of all its parts, in no
// particular order and possibly repeated: enough for the intersection's extent or for converting its
// outline, without building the polygon. A ring is given without its closing point (a repeated
// first point does no harm). Empty when either ring has fewer than three points or the rings have
// no point in common.
std::vector<TGIS_Point> GisCSRingOverlapPoints(std::span<const TGIS_Point> _ring1, std::span<const TGIS_Point> _ring2);
