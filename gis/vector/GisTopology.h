#pragma once

#include <QString>

class TGIS_Shape;

// The relate engine the shape kinds ask about two shapes. It answers whether the dimensionally
// extended nine-intersection matrix of two shapes matches a pattern, read cell by cell (interior,
// boundary, exterior of the first against those of the second) with "T" (not empty), "F" (empty),
// "*" (anything) and "0", "1", "2" (that dimension); a pattern shorter than nine cells is padded
// with "*". A geometry the engine reports invalid is repaired first; one it cannot take at all
// raises EGIS_Exception with the engine's message.
class TGIS_Topology
{
public:
  bool Relate(const TGIS_Shape *shape1, const TGIS_Shape *shape2, const QString &pattern);
};

// The kinds' IsInsidePolygon over the relate engine: False for a nil or empty shape or polygon;
// wholly inside ("**F": nothing of the shape outside the polygon, its boundary counting as inside),
// by the centroid (a point at the shape's centroid, wholly inside) or partly ("T": the interiors
// meet). A geometry the engine cannot take answers False.
bool GisShapeInsidePolygon(const TGIS_Shape &shape, const TGIS_Shape *polygon, int itype);
