#pragma once

#include "gis/core/GisTypes.h"

#include <cstdint>

class TGIS_Shape;

// Planar tests on points, segments and polygon shapes that the vector layer, the shape kinds and
// the coordinate-system code share. Points of a shape are read with GetPoint, so they follow the
// shape's lock level.

// XMin <= X <= XMax and YMin <= Y <= YMax.
bool GisPointInExtent(const TGIS_Point &ptg, const TGIS_Extent &extent);

// The even-odd rule over every part of a polygon: each part whose edges cross a ray from the
// point to the right an odd number of times flips the answer. False for a shape that is not a
// polygon (or nil); a polygon whose box is a single point holds only that exact point.
bool GisPointInPolygon(const TGIS_Point &ptg, const TGIS_Shape *shape);
// The same over one part (-1: every part); a part number past the last answers False.
bool GisPointInPolygonPart(const TGIS_Point &ptg, const TGIS_Shape *shape, std::int32_t part);

// Whether two closed segments (a1-a2 and b1-b2) meet; parallel segments never do.
bool GisSegmentsCross(const TGIS_Point &a1, const TGIS_Point &a2, const TGIS_Point &b1, const TGIS_Point &b2);
// The same, giving the meeting point (computed along the first segment) when they meet.
bool GisSegmentsIntersection(const TGIS_Point &a1, const TGIS_Point &a2, const TGIS_Point &b1, const TGIS_Point &b2,
                             TGIS_Point &crossing);

// The names the shape kinds call these tests by.
inline bool GisIsPointInPolygon(const TGIS_Point &ptg, const TGIS_Shape *shape)
{
  return GisPointInPolygon(ptg, shape);
}
inline bool GisSegmentsIntersect(const TGIS_Point &a1, const TGIS_Point &a2, const TGIS_Point &b1, const TGIS_Point &b2)
{
  return GisSegmentsCross(a1, a2, b1, b2);
}
