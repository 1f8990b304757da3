#pragma once

#include "gis/core/GisTypes.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Clipping of point chains to a rectangle, one segment at a time (Liang-Barsky). Each call
// appends what the segment p0-p1 contributes to the clipped chain: its entry point, its exit
// point or p1 itself when it ends inside, and a corner of the rectangle when the segment passes
// outside one, so that a ring clipped segment by segment stays a closed outline along the
// rectangle's edges. A computed point takes p0's Z and M; p1 keeps its own.

namespace GisSegmentClipper {

inline TGIS_Point withXY(const TGIS_Point &, double x, double y) { return TGIS_Point{x, y}; }
inline TGIS_Point3D withXY(const TGIS_Point3D &from, double x, double y)
{
  return TGIS_Point3D{x, y, from.Z, from.M};
}

// The smallest step a direction may have: a zero one leans towards the rectangle's inside.
inline double direction(double delta, double from, double low)
{
  if (delta == 0)
    delta = from > low ? -1e-30 : 1e-30;
  if (std::fabs(delta) < 1e-30)
    delta = delta < 0 ? -1e-30 : 1e-30;
  return delta;
}

template <class Point, class Extent>
inline void ClipSegment(const Point &p0, const Point &p1, const Extent &extent, std::vector<Point> &out)
{
  const double dx = direction(p1.X - p0.X, p0.X, extent.XMin);
  const double dy = direction(p1.Y - p0.Y, p0.Y, extent.YMin);
  const double xIn = dx > 0 ? extent.XMin : extent.XMax;
  const double xOut = dx > 0 ? extent.XMax : extent.XMin;
  const double yIn = dy > 0 ? extent.YMin : extent.YMax;
  const double yOut = dy > 0 ? extent.YMax : extent.YMin;

  const double tInX = (xIn - p0.X) / dx;
  const double tInY = (yIn - p0.Y) / dy;
  const double tIn1 = std::min(tInX, tInY);
  const double tIn2 = std::max(tInX, tInY);
  if (tIn1 > 1)
    return;
  if (tIn1 > 0)
    out.push_back(withXY(p0, xIn, yIn));
  if (tIn2 > 1)
    return;

  const double tOutX = (xOut - p0.X) / dx;
  const double tOutY = (yOut - p0.Y) / dy;
  const double tOut1 = std::min(tOutX, tOutY);
  if (tIn2 <= 0 && tOut1 <= 0)
    return;

  if (tIn2 > tOut1) {
    // The segment misses the rectangle: its turning corner keeps the outline closed.
    if (tInX > tInY)
      out.push_back(withXY(p0, xIn, yOut));
    else
      out.push_back(withXY(p0, xOut, yIn));
    return;
  }
  if (tIn2 > 0) {
    if (tInX > tInY)
      out.push_back(withXY(p0, xIn, p0.Y + tInX * dy));
    else
      out.push_back(withXY(p0, p0.X + tInY * dx, yIn));
  }
  if (tOut1 < 1) {
    if (tOutX >= tOutY)
      out.push_back(withXY(p0, p0.X + tOutY * dx, yOut));
    else
      out.push_back(withXY(p0, xOut, p0.Y + tOutX * dy));
  } else {
    out.push_back(p1);
  }
}

} // namespace GisSegmentClipper
