#pragma once

#include <memory>

class TGIS_Shape;
class TGIS_Viewer;

// A projection is valid over part of the globe only; a point beyond is pulled onto the edge of that
// part, so a polygon or line reaching beyond it would be drawn with straight seams along the edge
// (and a part lying wholly beyond collapsed onto it). Shapes of a layer in geographic coordinates
// are therefore cut to where the viewer's projection is valid before they are projected, as the
// picture layers leave out the pixels beyond it.
//
// Gives the cut shape in `_cut` (points in the layer's coordinates, read projected as the shape's
// own) when the shape reaches beyond; leaves `_cut` empty when it lies wholly within, or when no
// cut applies (same systems, a projection valid everywhere, a layer not in geographic degrees, a
// shape kind other than polygon or line, a shape being edited). False when nothing of the shape
// lies where the projection is valid.
bool GisCutShapeToProjectionValidity(const TGIS_Shape &_shape, const TGIS_Viewer &_viewer,
                                     std::unique_ptr<TGIS_Shape> &_cut);
