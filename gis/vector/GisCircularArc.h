#pragma once

#include "gis/core/GisTypes.h"

#include <vector>

// The circle through three points and the densified arc along it, shared by the readers of
// curved geometry.

struct TGIS_CircleThroughPoints
{
  bool Success = false;
  TGIS_Point3D Center{0, 0, 0, 0};
  double Radius = 0;
  // Angles (radians, clockwise from +X) from the first point to the third through the second,
  // as StrokeArc takes them; 0 and 2 pi when the fit failed.
  double Start = 0;
  double Stop = 0;
};

// Fails for collinear points; a first point equal to the third gives the full circle around the
// midpoint of the first and second.
TGIS_CircleThroughPoints GisCircleThroughPoints(const TGIS_Point &p1, const TGIS_Point &p2, const TGIS_Point &p3);
// The same in X and Y; the centre gets the Z z1 + (z3 - z2) / 2.
TGIS_CircleThroughPoints GisCircleThroughPoints3D(const TGIS_Point3D &p1, const TGIS_Point3D &p2,
                                                  const TGIS_Point3D &p3);
// The arc from p1 through p2 to p3 in steps of a 128th of a full turn: p1, the points between,
// p3. Z and M between change in proportion to the angle turned from p1 towards p3. Collinear
// points give p1 and p3 only.
std::vector<TGIS_Point3D> GisCircularArcPoints(const TGIS_Point3D &p1, const TGIS_Point3D &p2,
                                               const TGIS_Point3D &p3);

// The line of a circular string: the arc through each three control points (points 0-1-2, 2-3-4,
// ...), each starting at the end of the one before, that point once. Collinear control points
// give their ends, and with keepStraightMiddle their middle point too. The caller sees that the
// count is odd and at least three; points left over are not read.
std::vector<TGIS_Point3D> GisCircularStringPoints(const std::vector<TGIS_Point3D> &controls, bool keepStraightMiddle);
