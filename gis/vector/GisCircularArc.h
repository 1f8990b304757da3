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
// The arc from p1 through p2 to p3 in steps of a 128th of a full turn: p1, the points between
// (Z and M 0), p3. Collinear points give p1 and p3 only.
std::vector<TGIS_Point3D> GisCircularArcPoints(const TGIS_Point3D &p1, const TGIS_Point3D &p2,
                                               const TGIS_Point3D &p3);
