#pragma once

#include "gis/core/GisShapeTypes.h"

#include <QStringView>

#include <cstdint>
#include <memory>

class QJsonValue;
class TGIS_LayerVector;
class TGIS_Shape;

// The dimension of a GeoJSON position: 2 numbers XY, 3 XYZ, 4 XYZM, anything else unknown.
TGIS_DimensionType GisJSONCoordDimension(const QJsonValue &position);

// A shape from a GeoJSON geometry object (Point, MultiPoint, LineString, MultiLineString, Polygon,
// MultiPolygon, GeometryCollection; names compare exactly), for the layer and uid given. Nil when
// the text has no "type" member, or its coordinates are missing, null or no array, or a Point's or
// Polygon's are an empty array (such a member is left out of a collection); any other empty list
// is an empty shape of the kind. Rings and vertices are kept as given, repeated ones too. A shape
// takes the widest dimension of its positions (3 values XYZ, 4 or more XYZM, the values past the
// fourth left out), the narrower ones getting Z and M 0; a collection takes the dimension its
// members hold: Z where any member has Z (the others' Z is 0).
// A text that is not JSON, a position of fewer than two numbers or holding anything but numbers, a
// line of one position, something else where a list of positions, lines or rings belongs, or
// collections nested deeper than 32 raise the geometry parse error with the 1-based position of
// what was refused and why; any other "type" (a Feature among them) raises 0143 with the type.
std::unique_ptr<TGIS_Shape> GisShapeFromJSON(QStringView text, TGIS_LayerVector *layer = nullptr,
                                             std::int32_t uid = -1);
