#pragma once

#include <cstdint>

// Whether the EPSG dataset orders the axes of the system with this code north first: latitude
// before longitude for a geographic system, northing before easting for a projected one (a
// compound system as its horizontal part). Formats that follow the authority's axis order (GML 3
// with URN or URI names, WMS 1.3) carry such systems' coordinates in that order. False for any
// code the dataset does not order so, unknown codes included.
bool GisCsEpsgIsNorthFirst(std::int32_t _epsg);
