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

  // The polygon repair, on stored (layer) coordinates. A polygon the engine reports valid is left
  // as it is, ring for ring and vertex for vertex, Z and M included. Any other polygon has its open
  // rings closed and the rings with fewer than three distinct vertices or with non-finite ones
  // dropped; the rest is made valid by the engine, and the polygonal part of its result becomes
  // the polygon: its outer rings from the smallest up, each clockwise and followed by its holes
  // (counter-clockwise, started at a vertex off the outer ring), so that the ring grouping of the
  // writers (GisGroupRings) reads the same polygons back. Z is kept where the engine keeps it
  // (0 where it made a vertex up), M of rebuilt rings is 0; a result without area leaves the
  // polygon empty. An engine failure raises GIS_RS_ERR_TOPOLOGY_CANTBEFIXED ("0150").
  //
  // FixShape repairs the polygon in place: as one edit between Lock and Unlock when the shape is
  // not locked, else within the caller's lock (which closes the rings and updates the extent).
  // Other kinds, the multipatch among them, and nil are left alone.
  void FixShape(TGIS_Shape *shape);
  // The same, where the polygon is repaired, with each vertex within tolerance (> 0) of the one
  // before it merged into that one first (and a ring's last vertex into its first): for rings
  // joined from pieces whose ends meet only within a tolerance, whose near-duplicate joints would
  // otherwise cross over and leave slivers.
  void FixShape(TGIS_Shape *shape, double tolerance);
  // FixShapeEx gives the repaired polygon as a new shape (source unchanged) with the source's uid,
  // dimension and layer, built without touching the layer (its extent, index and modified mark):
  // what writers take when they need valid rings. Other kinds give a plain copy (CreateCopy);
  // nil gives nil.
  std::unique_ptr<TGIS_Shape> FixShapeEx(TGIS_Shape *shape);
};

// The kinds' IsInsidePolygon over the relate engine: False for a nil or empty shape or polygon;
// wholly inside ("**F": nothing of the shape outside the polygon, its boundary counting as inside),
// by the centroid (a point at the shape's centroid, wholly inside) or partly ("T": the interiors
// meet). A geometry the engine cannot take answers False.
bool GisShapeInsidePolygon(const TGIS_Shape &shape, const TGIS_Shape *polygon, int itype);
