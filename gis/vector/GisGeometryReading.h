#pragma once

#include "gis/core/GisShapeTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class TGIS_LayerVector;
class TGIS_Shape;

// How deep collections may nest in a geometry read: deeper input is refused as damaged rather
// than read by ever deeper recursion.
inline constexpr int GisMaxGeometryNesting = 32;

// What the geometry readers share: a new, empty shape of a kind for the caller's layer and uid,
// locked at gisLockInternal so that the points read are stored as given; nil for a kind that has
// no shape class.
std::unique_ptr<TGIS_Shape> GisNewReadShape(TGIS_ShapeType type, TGIS_DimensionType dim, TGIS_LayerVector *layer,
                                            std::int32_t uid);
// Empties a shape being read and gives it another dimension (a text whose first tuple decides),
// keeping its layer and uid and its lock; it holds one empty part afterwards.
void GisRedimensionReadShape(TGIS_Shape &shape, TGIS_DimensionType dim);

// Whether a shape read holds no vertex at all (a collection: none in any member).
bool GisReadShapeHasNoVertex(const TGIS_Shape &shape);
// The dimension that holds the members' own: Z where any member with vertices has Z, M where any
// has M; XY when none has vertices.
TGIS_DimensionType GisReadMembersDimension(const std::vector<std::unique_ptr<TGIS_Shape>> &members);
// A finished shape read in a wider dimension, with the Z and M it lacks 0 (members of a collection
// too); the shape itself when it has that dimension already.
std::unique_ptr<TGIS_Shape> GisReadShapeInDimension(std::unique_ptr<TGIS_Shape> shape, TGIS_DimensionType dim);
// A finished collection of the members read, in the dimension that holds theirs, each member moved
// to it: a collection of 2D and 3D members is 3D, never written in one dimension and read back
// refused for its members' mix.
std::unique_ptr<TGIS_Shape> GisNewReadCollection(std::vector<std::unique_ptr<TGIS_Shape>> members,
                                                 TGIS_LayerVector *layer, std::int32_t uid);
