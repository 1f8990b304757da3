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
// the text has no "type" member or a geometry without usable coordinates. Rings are kept as given.
// A text that is not JSON (with the 1-based position where reading stopped), a position holding
// anything but numbers, or collections nested deeper than 32 raise the geometry parse error; any
// other "type" (a Feature among them) raises 0143 with the type.
std::unique_ptr<TGIS_Shape> GisShapeFromJSON(QStringView text, TGIS_LayerVector *layer = nullptr,
                                             std::int32_t uid = -1);
