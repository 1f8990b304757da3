#pragma once

#include <QByteArray>

class TGIS_Shape;

// Well-known binary of the shape kinds: little-endian, ISO type codes by the shape's dimension,
// the output exactly as long as the data. Outer rings are written counter-clockwise and holes
// clockwise, the rings grouped into polygons as the text writer groups them. The coordinates are
// the shape's own. The E-forms write no SRID: the same bytes.
void GisPointToWKB(const TGIS_Shape &shape, QByteArray &bytes);
void GisMultiPointToWKB(const TGIS_Shape &shape, QByteArray &bytes);
void GisArcToWKB(const TGIS_Shape &shape, QByteArray &bytes);
// Polygons and multipatches.
void GisPolygonToWKB(const TGIS_Shape &shape, QByteArray &bytes);
// A complex shape (TGIS_ShapeComplex): its members' own bytes in a geometry collection.
void GisComplexToWKB(const TGIS_Shape &shape, QByteArray &bytes);

void GisPointToEWKB(const TGIS_Shape &shape, QByteArray &bytes);
void GisMultiPointToEWKB(const TGIS_Shape &shape, QByteArray &bytes);
void GisArcToEWKB(const TGIS_Shape &shape, QByteArray &bytes);
void GisPolygonToEWKB(const TGIS_Shape &shape, QByteArray &bytes);
void GisComplexToEWKB(const TGIS_Shape &shape, QByteArray &bytes);
