#pragma once

#include <QString>

class TGIS_Shape;

// GeoJSON geometry objects of the shape kinds, in the shape's own coordinates (X before Y), with
// numbers in the general form with "." whatever the locale. A coordinate that is not finite has
// no JSON form: the writers raise the geometry error for it rather than write text no reader takes.
// An empty point and an empty polygon give an empty text; an empty multipoint or arc the form with
// an empty coordinate list.
QString GisPointToJSON(const TGIS_Shape &shape);
QString GisMultiPointToJSON(const TGIS_Shape &shape);
// One part: a LineString; more: a MultiLineString.
QString GisArcToJSON(const TGIS_Shape &shape);
// Polygons and multipatches: a Polygon when the rings group into one polygon, else a MultiPolygon.
// Each outer ring is written counter-clockwise and each hole clockwise, every ring closed.
QString GisPolygonToJSON(const TGIS_Shape &shape);
// A complex shape: a GeometryCollection of its members' texts (members without geometry left out).
QString GisComplexToJSON(const TGIS_Shape &shape);
