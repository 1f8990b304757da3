#pragma once

#include <geos_c.h>

#include <memory>

class TGIS_Shape;

// The bridge to the geometry engine: one re-entrant context per thread, whose notices and errors
// become EGIS_Exception, and geometries held by owners that free them in that context.

// The calling thread's context, made on first use.
GEOSContextHandle_t GisGeosContext();

struct TGIS_GeosGeometryDeleter
{
  void operator()(GEOSGeometry *geometry) const;
};
using TGIS_GeosGeometry = std::unique_ptr<GEOSGeometry, TGIS_GeosGeometryDeleter>;

// Raises EGIS_Exception with the engine's last message (or the operation's name) when the result
// of an engine call says it failed.
GEOSGeometry *GisGeosChecked(GEOSGeometry *result, const char *operation);
char GisGeosCheckedFlag(char result, const char *operation);

// A shape as the engine's geometry, in the coordinates GetPoint gives: a point, a multipoint, a
// (multi)line string or a (multi)polygon. Rings are grouped by nesting: a ring inside an odd number
// of others is a hole of the smallest ring holding it. An arc part of two equal points becomes a
// point; a result the engine finds invalid is repaired. Nil for an empty shape.
TGIS_GeosGeometry GisShapeToGeos(const TGIS_Shape &shape);
