#pragma once

#include "gis/core/GisShapeTypes.h"
#include "gis/core/GisTypes.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TGIS_Shape;

// The overlay operations of TGIS_Shape::Combine.
enum TGIS_TopologyCombineType : std::uint8_t {
  gisTopologyCombineTypeUnion,
  gisTopologyCombineTypeIntersection,
  gisTopologyCombineTypeDifference,
  gisTopologyCombineTypeSymmetricalDifference,
};

// The OGC predicates, each answered from the nine-intersection matrix.
enum TGIS_TopologyPredicate : std::uint8_t {
  gisTopologyEquals,
  gisTopologyDisjoint,
  gisTopologyIntersects,
  gisTopologyTouches,
  gisTopologyCrosses,
  gisTopologyWithin,
  gisTopologyContains,
  gisTopologyOverlaps,
};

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
  // An OGC predicate of two non-empty shapes; an empty one answers as if it were nowhere (only
  // Disjoint holds).
  bool Predicate(const TGIS_Shape *shape1, const TGIS_Shape *shape2, TGIS_TopologyPredicate predicate);
  // The overlay of two shapes as a new shape of the first shape's layer and dimension, read and
  // built in the coordinates GetPoint gives at the first shape's lock level; nil when the result
  // is empty. A result mixing dimensions keeps its parts of the highest dimension.
  std::unique_ptr<TGIS_Shape> Combine(const TGIS_Shape *shape1, const TGIS_Shape *shape2,
                                      TGIS_TopologyCombineType operation);
  // The points where the linework of two shapes (polygon outlines, lines, points) meets in single
  // points, and both ends of every stretch they share; each point once.
  std::vector<TGIS_Point> Crossings(const TGIS_Shape *shape1, const TGIS_Shape *shape2);
};

// The kinds' IsInsidePolygon over the relate engine: False for a nil or empty shape or polygon;
// wholly inside ("**F": nothing of the shape outside the polygon, its boundary counting as inside),
// by the centroid (a point at the shape's centroid, wholly inside) or partly ("T": the interiors
// meet). A geometry the engine cannot take answers False.
bool GisShapeInsidePolygon(const TGIS_Shape &shape, const TGIS_Shape *polygon, int itype);
