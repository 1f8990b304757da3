#pragma once

#include <QByteArray>

class TGIS_Shape;

// GDO geometry blobs of the shape kinds, little-endian, the output exactly as long as the data;
// an empty shape writes nothing (the output keeps its value). Every vertex is three doubles: X, Y
// and Z, or M for an XYM shape, or 0 for a 2D one. The coordinates are the shape's own.
//
// Point: a point blob (40 bytes). Multipoint: a collection of point blobs (20 + 44 per point).
// Arc: one part a polyline (20 + 24 per vertex), more parts a composite polyline of polylines.
void GisPointToGDO(const TGIS_Shape &shape, QByteArray &bytes);
void GisMultiPointToGDO(const TGIS_Shape &shape, QByteArray &bytes);
void GisArcToGDO(const TGIS_Shape &shape, QByteArray &bytes);
// Polygons and multipatches, from a copy repaired by the topology fixer (TGIS_Topology::FixShapeEx):
// one zero byte when nothing is left of it, one ring a polygon blob, more rings a collection with
// a polygon blob per ring group without holes and a boundary blob per group with holes (the rings
// grouped as the other writers group them). The rings' sizes and order are the copy's; a shape
// with Z or M keeps a vertex's own Z or M where the copy still has that vertex at the same ring and
// index.
void GisPolygonToGDO(const TGIS_Shape &shape, QByteArray &bytes);
// A complex shape (TGIS_ShapeComplex): a collection of its members' own blobs.
void GisComplexToGDO(const TGIS_Shape &shape, QByteArray &bytes);
