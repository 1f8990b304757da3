#pragma once

#include "gis/core/GisGeosContext.h"
#include "gis/core/GisShapeTypes.h"
#include "gis/core/GisTypes.h"

#include <memory>
#include <vector>

class TGIS_LayerVector;
class TGIS_Shape;

// Shapes as the engine's geometries and back.

// A shape as the engine's geometry, in the coordinates GetPoint gives: a point, a multipoint, a
// (multi)line string or a (multi)polygon. Rings are grouped by nesting: a ring inside an odd number
// of others is a hole of the smallest ring holding it. An arc part of two equal points becomes a
// point; a result the engine finds invalid is repaired. Nil for an empty shape.
TGIS_GeosGeometry GisShapeToGeos(const TGIS_Shape &shape);

// Rings (closed here when open) as the engine's (multi)polygon, grouped by nesting as above, Z
// kept with withZ; rings of no area are left out. Not checked or repaired: an invalid input gives
// an invalid geometry. Nil when no ring is left.
TGIS_GeosGeometry GisRingsToGeos(const std::vector<std::vector<TGIS_Point3D>> &rings, bool withZ);

// The engine's geometry as a new shape of the given layer and dimension: points as a point (one)
// or a multipoint, lines as an arc of one part each, polygons as a polygon whose rings are parts,
// outer rings clockwise and holes counter-clockwise. A collection mixing dimensions keeps the parts
// of its highest one. Points are added with the shape locked at the given level, so below
// gisLockProjection they are taken as viewer coordinates. Nil for an empty geometry.
std::unique_ptr<TGIS_Shape> GisGeosToShape(const GEOSGeometry *geometry, TGIS_LayerVector *layer,
                                           TGIS_DimensionType dim, TGIS_Lock level);
