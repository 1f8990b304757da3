#pragma once

#include <memory>

class TGIS_CSCoordinateSystem;
class TGIS_Shape;

// A copy of the shape with every vertex brought from sourceCS into targetCS: each stored (layer)
// vertex, with Z and M, goes first through the shape's layer's transform when that is active,
// then through targetCS's FromCS3D from sourceCS (a pair of systems of one code, or one of code 0,
// leaves the vertex as it is). The copy has the shape's kind, dimension and uid, no layer and no
// attribute values; a complex shape's members are copied each by this same routine, a
// multipatch keeps its part types and attached data.
//
// Nil when the shape or either system is missing. A vertex that cannot be converted raises
// GIS_RS_ERR_PRJ_NOTSOLVABLE ("0207") and no partial copy is returned; a point that a projection
// clamps to its validity window is written as the projection gives it.
std::unique_ptr<TGIS_Shape> GisShapeCopyToCS(const TGIS_Shape *shape, TGIS_CSCoordinateSystem *sourceCS,
                                             TGIS_CSCoordinateSystem *targetCS);
