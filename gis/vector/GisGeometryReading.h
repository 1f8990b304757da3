#pragma once

#include "gis/core/GisShapeTypes.h"

#include <cstdint>
#include <memory>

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
