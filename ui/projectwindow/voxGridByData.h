#pragma once

#include "gis/core/GisPointsAndExtents.h"

#include <cstdint>
#include <functional>
#include <vector>

class TGIS_LayerVector;
class TGIS_Shape;
class TGIS_Viewer;

// What a change of the attribute grid's row selection does to the map.
enum class TvoxByDataMode { Nothing, Select, Center, ZoomTo };

// Acts on the map for the rows' shapes (by uid, in row order) of the layer: deselects the layer's
// shapes, then selects the rows' shapes and centres or zooms the map on them. The viewer is locked
// throughout, so the map repaints once. A uid without a shape, or whose shape cannot be made
// editable, is skipped.
void ApplyByDataSelection(TGIS_Viewer &AViewer, TGIS_LayerVector &ALayer, const std::vector<std::int32_t> &AUids,
                          TvoxByDataMode AMode);

// An empty union (a point, a straight row of points) widened so that zooming to it makes sense: by a
// five-hundredth of the layer's smaller side, but never beyond the layer's extent nor below zero.
TGIS_Extent WidenEmptyUnion(const TGIS_Extent &AUnion, const TGIS_Extent &ALayerExtent);

// Flashes the rows' shapes one after another. AFlash flashes one shape; ALayerStillShown answers
// whether the layer is still the one shown (the grid closed or the layer gone end the loop before the
// next row). A shape that raises is skipped; an abort during a flash (Esc, the viewer's busy pump) ends
// the whole loop.
void FlashShapesByUid(TGIS_Viewer &AViewer, TGIS_LayerVector &ALayer, const std::vector<std::int32_t> &AUids,
                      const std::function<void(TGIS_Shape &)> &AFlash,
                      const std::function<bool()> &ALayerStillShown);

// How one shape is flashed: the shape's own flash unless a test has put a recorder in its place.
std::function<void(TGIS_Shape &)> &ByDataShapeFlasher();
