#pragma once

#include "gis/core/GisViewerTypes.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TGIS_LayerAbstract;
class TGIS_Viewer;

// The rules every drawing pass over a list of layers follows, whether the list is the viewer's or
// a layer's members (project and compound layers draw theirs inside the viewer's pass).

// Active, with a projected extent that overlaps the viewer's visible extent; a raster layer's
// must overlap the device extent (the tile an export or print pass draws).
bool GisIsLayerInView(const TGIS_Viewer &_viewer, TGIS_LayerAbstract &_layer);

// Whether the layer is of the raster layers' class. The raster layers sit above the viewer, so
// they hand their class test down when the first of them is made (until then no layer is one).
bool GisIsRasterLayer(const TGIS_LayerAbstract &_layer);
void GisSetRasterLayerTest(bool (*_test)(const TGIS_LayerAbstract &_layer));

// After a layer was drawn: the layers of the same kind in the list free what they hold, up to the
// first that never sleeps; the drawn layer itself only when it is aggressive about it.
void GisApplyDormantRule(const std::vector<std::unique_ptr<TGIS_LayerAbstract>> &_items,
                         TGIS_LayerAbstract &_drawn);

// Runs one paint step of a layer. A failure is handed to the viewer's NotifyPaintException under
// the layer's name and drawing goes on; the silent abort is not reported. False when it failed.
bool GisRunLayerPaintStep(TGIS_Viewer &_viewer, const QString &_layerName, const std::function<void()> &_step);

// The layers a pass covers, as list indices (Last below First: none), and the topmost layer drawn
// through the cache (-1 when none is): the uncached layers above it form the top run.
struct TGIS_LayerDrawRange
{
  int First;
  int Last;
  int TopCached;
};

// The range the draw mode covers: all layers, all but the top run, or the top run alone (when
// there is no top run, the layers the cache would hold).
TGIS_LayerDrawRange GisLayerDrawRange(const std::vector<std::unique_ptr<TGIS_LayerAbstract>> &_items,
                                      TGIS_DrawMode _mode);
