#pragma once

#include <QString>

class TGIS_Shape;

// Well-known text of the shape kinds, with the dimension tag (" Z", " M", " ZM") after the
// keyword and EMPTY forms; numbers in the general form with "." whatever the locale. Rings and
// vertices are written in their stored order and orientation; a polygon whose rings group into
// several polygons (outer ring and the holes inside it) is a MULTIPOLYGON. The coordinates are
// the shape's own, not projected to the viewer. The E-forms write no SRID: the same text.
QString GisPointToWKT(const TGIS_Shape &shape);
QString GisMultiPointToWKT(const TGIS_Shape &shape);
QString GisArcToWKT(const TGIS_Shape &shape);
// Polygons and multipatches.
QString GisPolygonToWKT(const TGIS_Shape &shape);
// A complex shape (TGIS_ShapeComplex): its members' own texts in a GEOMETRYCOLLECTION.
QString GisComplexToWKT(const TGIS_Shape &shape);

QString GisPointToEWKT(const TGIS_Shape &shape);
QString GisMultiPointToEWKT(const TGIS_Shape &shape);
QString GisArcToEWKT(const TGIS_Shape &shape);
QString GisPolygonToEWKT(const TGIS_Shape &shape);
QString GisComplexToEWKT(const TGIS_Shape &shape);
