#pragma once

#include <QByteArray>

class TGIS_Shape;

// The shape byte array: a straight image of a shape's geometry buffers (header and part table,
// multipatch part types, points, then the Z block and the M block its dimension has; an XYZ shape
// writes a zero M block). It carries neither kind nor dimension; whoever keeps the bytes keeps
// those beside them and reads the array back through the shape's Recreate of the same kind and
// dimension. An empty shape writes nothing: the output keeps its value.

void GisPointToVAR(const TGIS_Shape &shape, QByteArray &bytes);
void GisMultiPointToVAR(const TGIS_Shape &shape, QByteArray &bytes);
void GisArcToVAR(const TGIS_Shape &shape, QByteArray &bytes);
void GisPolygonToVAR(const TGIS_Shape &shape, QByteArray &bytes);
void GisMultiPatchToVAR(const TGIS_Shape &shape, QByteArray &bytes);
// A complex shape has no byte-array form: the output keeps its value.
void GisComplexToVAR(const TGIS_Shape &shape, QByteArray &bytes);
