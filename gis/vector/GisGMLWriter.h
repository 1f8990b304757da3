#pragma once

#include <QString>

class TGIS_Shape;

// GML geometry elements of the shape kinds (GML 3 names, every element in the gml prefix, no
// srsName, no line breaks), in the shape's own coordinates with numbers in the general form with
// "." whatever the locale. posList elements say srsDimension 3 or 4 for Z and ZM shapes; XY and
// XYM shapes write X and Y only. Rings keep their stored order and orientation. A shape without
// points gives an empty text.
QString GisPointToGML(const TGIS_Shape &shape);
QString GisMultiPointToGML(const TGIS_Shape &shape);
// One part: a LineString; more: a MultiLineString.
QString GisArcToGML(const TGIS_Shape &shape);
// Polygons and multipatches: a Polygon when the rings group into one polygon, else a MultiPolygon.
QString GisPolygonToGML(const TGIS_Shape &shape);
// A complex shape: a MultiGeometry with a geometryMember per member that has geometry.
QString GisComplexToGML(const TGIS_Shape &shape);
