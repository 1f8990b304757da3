#pragma once

#include "gis/core/GisTypes.h"

#include <cstdint>

class TGIS_Shape;

// Measures the arc and polygon kinds share: their parts are chains of points (a polygon's rings
// closed by their last point), read with GetPoint.

// Whether x or y lies beyond 1e30, where a point the coordinate system could not convert goes.
constexpr bool GisIsUnconverted(double x, double y) { return x > 1e30 || y > 1e30; }

// The smallest distance from ptg to a segment of the part (to its point for a part of one point),
// the nearest point in proj (the earlier segment on a tie); 1.7e308 and ptg itself for a part
// without points or out of range. Segments with an end beyond 1e30 are skipped.
double GisChainDistance(const TGIS_Shape &shape, const TGIS_Point &ptg, std::int32_t part, TGIS_Point &proj);

// Metres from ptg to a part on the WGS 84 ellipsoid: measured to the segments beside the vertex
// nearest on the sphere (or the shape's vertex hint); a ring's first vertex has the point before
// its closing point as its predecessor. 1.7e308 and ptg for a part without points.
double GisChainDistanceCS(const TGIS_Shape &shape, const TGIS_Point &ptg, std::int32_t part, TGIS_Point &proj,
                          bool ring);

// The summed segment lengths of one part, or of all parts for part -1; segments with an end beyond
// 1e30 are skipped when skipUnconverted is set.
double GisChainLength(const TGIS_Shape &shape, std::int32_t part, bool skipUnconverted);

// Ellipsoidal metres along one part (all for -1): -1 when the shape has no layer, when the
// coordinate system measures nothing, or for a part out of range. Points go to the geographic
// system of the measuring system (viaGeographic) or to WGS 84.
double GisChainLengthCS(const TGIS_Shape &shape, std::int32_t part, bool viaGeographic);

// Whether the square center +- radius meets the shape's stored box (borders included).
bool GisCircleBoxMeetsShape(const TGIS_Shape &shape, const TGIS_Point &center, double radius);
// Whether a vertex, respectively a segment, of any part lies within radius of center.
bool GisAnyVertexWithin(const TGIS_Shape &shape, const TGIS_Point &center, double radius);
bool GisEveryVertexWithin(const TGIS_Shape &shape, const TGIS_Point &center, double radius);
bool GisAnySegmentWithin(const TGIS_Shape &shape, const TGIS_Point &center, double radius);
