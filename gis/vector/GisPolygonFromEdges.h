#pragma once

#include "gis/core/GisShapeTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class TGIS_LayerVector;
class TGIS_Shape;
class TGIS_ShapePolygon;
struct TGIS_GeometryBlock;

// A polygon chained from edges (shapes whose part 0 holds the edge's vertices, in layer
// coordinates), for TGIS_ShapePolygon::BuildFromEdges.
//
// Rings are built one after another: the first edge not yet taken (in list order) opens a ring with
// its vertices; then the edge end nearest to the ring's last vertex is appended, forward when it is
// the edge's first vertex, reversed when its last, until the ring closes (its last vertex equals
// its first exactly), no edge is left or no end is near enough. An end is near enough when its
// distance is strictly below the best found so far, starting at tolerance (per axis first, then
// Euclidean): the nearest end wins, among equally near ends the first in list order, and for one
// edge its first vertex before its last. A tolerance of 0 asks for exact equality instead, where
// the last match in list order wins and an edge's last vertex wins over its first. The appended
// edge's matching vertex is kept (a duplicate within the tolerance); open rings are closed when the
// polygon is unlocked. With repair, the finished polygon goes through the topology fixer
// (TGIS_Topology::FixShape with the tolerance: a polygon that needs repair has its joints within
// the tolerance merged first).
//
// The polygon takes the first edge's dimension and the given source, block, mapped flag, uid and
// layer. Nil entries are skipped; an edge without vertices in part 0 is passed over; an edge with
// a non-finite end never matches and becomes a ring of its own. Nil when the list is missing or
// holds no edge.
std::unique_ptr<TGIS_ShapePolygon> GisPolygonFromEdges(const std::vector<TGIS_Shape *> *edges, bool repair,
                                                       double tolerance, TGIS_Shape *source,
                                                       const TGIS_GeometryBlock &block, TGIS_LayerVector *layer,
                                                       std::int32_t uid, bool mapped);
