#pragma once

#include "gis/core/GisTypes.h"

#include <cmath>
#include <cstdint>

// A distance beyond any that a nearest-shape search can find: where such searches start.
inline constexpr double GIS_FAR_AWAY = 1.7e308;

// Building, comparing, combining and measuring points and extents.
//
// Every function is pure and never raises. Two-dimensional points travel by value (they fit in two
// registers); the larger records by constant reference. The short ones are inline because projection,
// drawing and shape reading call them for every coordinate.
//
// Two extents have a special meaning throughout the kernel:
// - the whole world, every minimum -8.5e307 and every maximum +8.5e307;
// - the no extent, every minimum 1 and every maximum -1: an inverted box that the union treats as
//   "nothing collected yet", so folding extents into it gives their bounding box.
// An extent is empty (zero area) unless XMax > XMin and YMax > YMin, and a no extent when XMax < XMin or
// YMax < YMin; a point or a line is thus empty without being a no extent.

// The bound of the whole-world extent on each side.
inline constexpr double GIS_WHOLE_WORLD_BOUND = 8.5e307;
// An extent reaching past a tenth of the bound on every side counts as the whole world.
inline constexpr double GIS_WHOLE_WORLD_THRESHOLD = 8.5e306;

namespace GisPointsAndExtentsImpl {

// Euclidean length of (dx, dy). The square root of the sum of squares is the fast path; differences past
// about 1e154 overflow it, and those take hypot so that a distance is never infinite by accident.
inline double Length(double dx, double dy)
{
  const double s = dx * dx + dy * dy;
  return std::isfinite(s) ? std::sqrt(s) : std::hypot(dx, dy);
}

inline double Length(double dx, double dy, double dz)
{
  const double s = dx * dx + dy * dy + dz * dz;
  return std::isfinite(s) ? std::sqrt(s) : std::hypot(dx, dy, dz);
}

// Distance from p to the segment s1-s2. The weighted form multiplies an endpoint distance by
// 1 + (how far past that endpoint p projects, in segment lengths) / 10000, so that of two segments
// sharing the endpoint nearest to p, the one p projects less far beyond wins.
template <bool Weighted>
inline double PointToSegmentDistance(TGIS_Point s1, TGIS_Point s2, TGIS_Point p)
{
  const double dx = s2.X - s1.X;
  const double dy = s2.Y - s1.Y;
  const double l = dx * dx + dy * dy;
  // Coincident endpoints, or endpoints so close that their difference squares to zero.
  if (l == 0)
    return Length(p.X - s1.X, p.Y - s1.Y);

  const double t = ((p.X - s1.X) * dx + (p.Y - s1.Y) * dy) / l;
  if (t > 1) {
    const double d = Length(p.X - s2.X, p.Y - s2.Y);
    return Weighted ? d * (1 + (t - 1) / 10000) : d;
  }
  if (t >= 0)
    return std::abs((s1.Y - p.Y) * dx - (s1.X - p.X) * dy) / std::sqrt(l);

  // Beyond s1; also where t is not a number (a coordinate is), which the distance then passes on.
  const double d = Length(p.X - s1.X, p.Y - s1.Y);
  return Weighted && t < 0 ? d * (1 - t / 10000) : d;
}

} // namespace GisPointsAndExtentsImpl

// --- Builders and conversions ---

constexpr TGIS_Point GisMakePoint(double x, double y) { return {x, y}; }

constexpr TGIS_Point3D GisMakePoint3D(double x, double y, double z) { return {x, y, z, 0}; }

constexpr TGIS_Point3D GisMakePoint3DM(double x, double y, double z, double m) { return {x, y, z, m}; }

constexpr TGIS_Point3D GisPointTo3D(TGIS_Point p) { return {p.X, p.Y, 0, 0}; }

constexpr TGIS_Point GisPoint3DTo2D(const TGIS_Point3D &p) { return {p.X, p.Y}; }

constexpr TGIS_Extent GisMakeExtent(double xmin, double ymin, double xmax, double ymax)
{
  return {xmin, ymin, xmax, ymax};
}

constexpr TGIS_Extent3D GisMakeExtent3DXYZ(double xmin, double ymin, double zmin, double xmax, double ymax,
                                           double zmax)
{
  return {xmin, ymin, zmin, 0, xmax, ymax, zmax, 0};
}

constexpr TGIS_Extent3D GisMakeExtent3D(double xmin, double ymin, double zmin, double mmin, double xmax,
                                        double ymax, double zmax, double mmax)
{
  return {xmin, ymin, zmin, mmin, xmax, ymax, zmax, mmax};
}

// X and Y copied; Z and M span the whole world, so a flat extent does not restrict them.
constexpr TGIS_Extent3D GisExtentTo3D(const TGIS_Extent &e)
{
  return {e.XMin, e.YMin, -GIS_WHOLE_WORLD_BOUND, -GIS_WHOLE_WORLD_BOUND,
          e.XMax, e.YMax, GIS_WHOLE_WORLD_BOUND,  GIS_WHOLE_WORLD_BOUND};
}

constexpr TGIS_Extent GisExtent3DTo2D(const TGIS_Extent3D &e) { return {e.XMin, e.YMin, e.XMax, e.YMax}; }

constexpr TGIS_Extent GisWholeWorldExtent()
{
  return {-GIS_WHOLE_WORLD_BOUND, -GIS_WHOLE_WORLD_BOUND, GIS_WHOLE_WORLD_BOUND, GIS_WHOLE_WORLD_BOUND};
}

constexpr TGIS_Extent GisNoExtent() { return {1, 1, -1, -1}; }

constexpr TGIS_Extent3D GisNoExtent3D() { return {1, 1, 1, 1, -1, -1, -1, -1}; }

constexpr TPoint GisMakeTPoint(std::int32_t x, std::int32_t y) { return {x, y}; }
inline constexpr auto &GisMakeTPointB = GisMakeTPoint;

constexpr TRect GisMakeTRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
{
  return {left, top, right, bottom};
}
inline constexpr auto &GisMakeTRectB = GisMakeTRect;

// --- Tests ---
// Comparisons are exact. Containment and overlap include the borders: extents that only touch overlap,
// and an extent contains itself.

constexpr bool GisIsSamePoint(TGIS_Point a, TGIS_Point b) { return a.X == b.X && a.Y == b.Y; }

// M is a measure carried along, not a coordinate: it is not compared.
constexpr bool GisIsSamePoint3D(const TGIS_Point3D &a, const TGIS_Point3D &b)
{
  return a.X == b.X && a.Y == b.Y && a.Z == b.Z;
}

constexpr bool GisIsSameExtent(const TGIS_Extent &a, const TGIS_Extent &b)
{
  return a.XMin == b.XMin && a.YMin == b.YMin && a.XMax == b.XMax && a.YMax == b.YMax;
}

constexpr bool GisIsEmptyExtent(const TGIS_Extent &e) { return !(e.XMax > e.XMin && e.YMax > e.YMin); }

// Written as a negation so that an extent holding NaN counts as a no extent too.
constexpr bool GisIsNoExtent(const TGIS_Extent &e) { return !(e.XMax >= e.XMin && e.YMax >= e.YMin); }

constexpr bool GisIsNoExtent3D(const TGIS_Extent3D &e)
{
  return !(e.XMax >= e.XMin && e.YMax >= e.YMin && e.ZMax >= e.ZMin);
}

constexpr bool GisIsWholeWorldExtent(const TGIS_Extent &e)
{
  return e.XMin < -GIS_WHOLE_WORLD_THRESHOLD && e.YMin < -GIS_WHOLE_WORLD_THRESHOLD &&
         e.XMax > GIS_WHOLE_WORLD_THRESHOLD && e.YMax > GIS_WHOLE_WORLD_THRESHOLD;
}

constexpr bool GisIsWholeWorldExtent3D(const TGIS_Extent3D &e)
{
  return e.XMin < -GIS_WHOLE_WORLD_THRESHOLD && e.YMin < -GIS_WHOLE_WORLD_THRESHOLD &&
         e.ZMin < -GIS_WHOLE_WORLD_THRESHOLD && e.XMax > GIS_WHOLE_WORLD_THRESHOLD &&
         e.YMax > GIS_WHOLE_WORLD_THRESHOLD && e.ZMax > GIS_WHOLE_WORLD_THRESHOLD;
}

constexpr bool GisExtentContainsExtent(const TGIS_Extent &outer, const TGIS_Extent &inner)
{
  return outer.XMin <= inner.XMin && outer.YMin <= inner.YMin && outer.XMax >= inner.XMax &&
         outer.YMax >= inner.YMax;
}

constexpr bool GisExtentWithinExtent(const TGIS_Extent &inner, const TGIS_Extent &outer)
{
  return GisExtentContainsExtent(outer, inner);
}

constexpr bool GisExtentsOverlap(const TGIS_Extent &a, const TGIS_Extent &b)
{
  return a.XMin <= b.XMax && a.XMax >= b.XMin && a.YMin <= b.YMax && a.YMax >= b.YMin;
}

constexpr bool GisExtents3DOverlap(const TGIS_Extent3D &a, const TGIS_Extent3D &b)
{
  return a.XMin <= b.XMax && a.XMax >= b.XMin && a.YMin <= b.YMax && a.YMax >= b.YMin &&
         a.ZMin <= b.ZMax && a.ZMax >= b.ZMin;
}

// --- Combinations and measures ---

// a when a < b, else b.
constexpr double GisMinDouble(double a, double b) { return a < b ? a : b; }

// The bounding box of both; a no extent on either side is skipped (a first, then b).
constexpr TGIS_Extent GisExtentUnion(const TGIS_Extent &a, const TGIS_Extent &b)
{
  if (GisIsNoExtent(a))
    return b;
  if (GisIsNoExtent(b))
    return a;
  return {a.XMin < b.XMin ? a.XMin : b.XMin, a.YMin < b.YMin ? a.YMin : b.YMin,
          a.XMax > b.XMax ? a.XMax : b.XMax, a.YMax > b.YMax ? a.YMax : b.YMax};
}

// As the 2D union over X, Y and Z. M is combined only where neither operand holds NaN; where one does,
// the result holds NaN there: "no measure" is not overwritten by the other operand's range.
TGIS_Extent3D GisExtent3DUnion(const TGIS_Extent3D &a, const TGIS_Extent3D &b);

// The common part; (0, 0, 0, 0) when the extents do not overlap. Touching extents give the degenerate
// box along the common border.
constexpr TGIS_Extent GisExtentIntersection(const TGIS_Extent &a, const TGIS_Extent &b)
{
  if (!GisExtentsOverlap(a, b))
    return {0, 0, 0, 0};
  return {a.XMin > b.XMin ? a.XMin : b.XMin, a.YMin > b.YMin ? a.YMin : b.YMin,
          a.XMax < b.XMax ? a.XMax : b.XMax, a.YMax < b.YMax ? a.YMax : b.YMax};
}

// All zero when the boxes do not overlap; else a no extent on one side gives the other operand;
// else the common part, with M treated as in the union (NaN kept).
TGIS_Extent3D GisExtent3DIntersection(const TGIS_Extent3D &a, const TGIS_Extent3D &b);

// Width times height, also when negative (a no extent has area 4).
constexpr double GisExtentArea(const TGIS_Extent &e) { return (e.XMax - e.XMin) * (e.YMax - e.YMin); }

constexpr TGIS_Point GisExtentCenter(const TGIS_Extent &e)
{
  return {e.XMin + (e.XMax - e.XMin) / 2, e.YMin + (e.YMax - e.YMin) / 2};
}

constexpr TGIS_Point GisPointAdd(TGIS_Point a, TGIS_Point b) { return {a.X + b.X, a.Y + b.Y}; }

constexpr TGIS_Point GisPointSubtract(TGIS_Point a, TGIS_Point b) { return {a.X - b.X, a.Y - b.Y}; }

constexpr TGIS_Point3D GisPoint3DAdd(const TGIS_Point3D &a, const TGIS_Point3D &b)
{
  return {a.X + b.X, a.Y + b.Y, a.Z + b.Z, a.M + b.M};
}

constexpr TGIS_Point3D GisPoint3DSubtract(const TGIS_Point3D &a, const TGIS_Point3D &b)
{
  return {a.X - b.X, a.Y - b.Y, a.Z - b.Z, a.M - b.M};
}

constexpr TGIS_Point GisPointLerp(TGIS_Point a, TGIS_Point b, double t)
{
  return {a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t};
}

// M is not interpolated: the result keeps a's measure.
constexpr TGIS_Point3D GisPoint3DLerp(const TGIS_Point3D &a, const TGIS_Point3D &b, double t)
{
  return {a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t, a.Z + (b.Z - a.Z) * t, a.M};
}

inline double GisPointsDistance(TGIS_Point a, TGIS_Point b)
{
  return GisPointsAndExtentsImpl::Length(b.X - a.X, b.Y - a.Y);
}
inline constexpr auto &GisDistance2D = GisPointsDistance;

// Over X, Y and Z.
inline double GisPointsDistance3D(const TGIS_Point3D &a, const TGIS_Point3D &b)
{
  return GisPointsAndExtentsImpl::Length(b.X - a.X, b.Y - a.Y, b.Z - a.Z);
}

// Perpendicular distance when p projects onto the segment, else the distance to the nearer endpoint.
inline double GisPointToSegmentDistance(TGIS_Point s1, TGIS_Point s2, TGIS_Point p)
{
  return GisPointsAndExtentsImpl::PointToSegmentDistance<false>(s1, s2, p);
}

// As above, with the endpoint penalty that ranks segments sharing the nearest endpoint (used when picking
// the segment of a shape nearest to a point).
inline double GisPointToSegmentDistanceWeighted(TGIS_Point s1, TGIS_Point s2, TGIS_Point p)
{
  return GisPointsAndExtentsImpl::PointToSegmentDistance<true>(s1, s2, p);
}

// The weighted distance of the points' X and Y.
double GisPoint3DToSegmentDistanceWeighted(const TGIS_Point3D &s1, const TGIS_Point3D &s2,
                                           const TGIS_Point3D &p);

// The smallest of the four endpoint-to-segment distances, at most 1.7e308 (NaN ones are skipped).
// Crossing segments are not detected: two segments crossing at their middles give their smallest
// endpoint distance, not 0.
double GisSegmentsDistance(TGIS_Point a1, TGIS_Point a2, TGIS_Point b1, TGIS_Point b2);

// The point of s1-s2 nearest to p: its projection when that falls on the segment, else the nearer
// endpoint (s2 when both are equally near); s1 when the endpoints coincide.
inline TGIS_Point GisNearestPointOnSegment(TGIS_Point s1, TGIS_Point s2, TGIS_Point p)
{
  const double dx = s2.X - s1.X;
  const double dy = s2.Y - s1.Y;
  const double l = dx * dx + dy * dy;
  if (l == 0)
    return s1;
  const double t = ((p.X - s1.X) * dx + (p.Y - s1.Y) * dy) / l;
  if (t >= 0 && t <= 1)
    return {s1.X + dx * t, s1.Y + dy * t};
  return GisPointsDistance(p, s1) < GisPointsDistance(p, s2) ? s1 : s2;
}

// The same on X and Y; the result has Z = M = 0.
TGIS_Point3D GisNearestPointOnSegment3D(const TGIS_Point3D &s1, const TGIS_Point3D &s2, const TGIS_Point3D &p);
