#pragma once

#include "gis/core/GisTypes.h"

#include <cstdint>
#include <span>
#include <vector>

class TGIS_Shape;

// A polygon shape keeps its rings in one list without saying which ring is a hole of which. The
// writers of formats that nest polygons recover the nesting with one rule: walking the rings in
// stored order, a ring whose first vertex lies inside the current outer ring is one of its holes,
// any other ring opens a new polygon. Rings are read as GetPoint gives them (writers lock the
// shape at gisLockProjection first).

struct TGIS_RingGroup
{
  std::int32_t FirstRing;  // the outer ring's part number
  std::int32_t HoleCount;  // the parts right after it that are its holes
};

// True when ring `ring` counts as inside ring `outer`: its first vertex is inside by an even-odd
// ray cast (or both are the single point a one-point shape's extent is).
bool GisRingInsideRing(const TGIS_Shape &shape, std::int32_t outer, std::int32_t ring);
// The polygons of the shape, in stored order; none for a shape without parts.
std::vector<TGIS_RingGroup> GisGroupRings(const TGIS_Shape &shape);
// True when the ring's signed area (shifted by the projected extent's minimum) is negative.
bool GisRingIsClockwise(const TGIS_Shape &shape, std::int32_t ring);
// Twice the signed area of a stored (closed) ring relative to an origin: the sum of
// x[i]*y[i+1] - x[i+1]*y[i] over consecutive vertices, no closing pair added.
double GisRingSignedSum(std::span<const TGIS_Point3D> ring, double originX, double originY);
double GisRingSignedSum(std::span<const TGIS_Point> ring, double originX, double originY);
