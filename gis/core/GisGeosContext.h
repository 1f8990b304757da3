#pragma once

#include <geos_c.h>

#include <memory>

// The bridge to the geometry engine: one re-entrant context per thread, whose notices and errors
// become EGIS_Exception, and geometries held by owners that free them in that context.

// The calling thread's context, made on first use.
GEOSContextHandle_t GisGeosContext();

struct TGIS_GeosGeometryDeleter
{
  void operator()(GEOSGeometry *geometry) const;
};
using TGIS_GeosGeometry = std::unique_ptr<GEOSGeometry, TGIS_GeosGeometryDeleter>;

// Raises EGIS_Exception with the engine's last message, or the operation's name when it left none.
[[noreturn]] void GisGeosRaiseFailure(const char *operation);

// Raise as GisGeosRaiseFailure when the result of an engine call says it failed.
GEOSGeometry *GisGeosChecked(GEOSGeometry *result, const char *operation);
char GisGeosCheckedFlag(char result, const char *operation);
