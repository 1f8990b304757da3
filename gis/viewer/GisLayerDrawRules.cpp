/*
 * Holds the decisions a drawing pass makes about a list of layers: whether a layer is in view,
 * which indices a draw mode covers, how a failing paint step is contained and which layers free
 * their data afterwards. The list runs from the bottom layer at index 0 to the top one at the end.
 * The one piece of shared state is the raster class test, which the view check consults to choose
 * the extent to compare with.
 */
#include "gis/viewer/GisLayerDrawRules.h"

#include "gis/core/GisException.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisViewer.h"

#include <atomic>
#include <exception>
#include <typeinfo>

namespace {

// The static lives inside a function so that it exists on first use, even when the test is set
// during another file's static initialisation. Being atomic, it can be set while a paint thread
// reads it.
std::atomic<bool (*)(const TGIS_LayerAbstract &)> &rasterLayerTest()
{
  static std::atomic<bool (*)(const TGIS_LayerAbstract &)> test{nullptr};
  return test;
}

} // namespace

bool GisIsRasterLayer(const TGIS_LayerAbstract &_layer)
{
  bool (*test)(const TGIS_LayerAbstract &) = rasterLayerTest().load();
  // With no test set this answers false, so GisIsLayerInView then compares with the visible
  // extent.
  return test && test(_layer);
}

void GisSetRasterLayerTest(bool (*_test)(const TGIS_LayerAbstract &_layer)) { rasterLayerTest().store(_test); }

bool GisIsLayerInView(const TGIS_Viewer &_viewer, TGIS_LayerAbstract &_layer)
{
  if (!_layer.Active())
    return false;
  const TGIS_Extent extent = _layer.ProjectedExtent();
  if (GisIsNoExtent(extent))
    return false;
  return GisExtentsOverlap(extent, GisIsRasterLayer(_layer) ? _viewer.GetDeviceExtent() : _viewer.VisibleExtent());
}

void GisApplyDormantRule(const std::vector<std::unique_ptr<TGIS_LayerAbstract>> &_items,
                         TGIS_LayerAbstract &_drawn)
{
  for (const auto &item : _items) {
    TGIS_LayerAbstract &layer = *item;
    // This ends the whole pass, not just this item: layers above it stay as they are, even if the
    // drawn one is among them.
    if (layer.DormantMode() == gisLayerDormantOff)
      return;
    if (&layer == &_drawn) {
      if (layer.DormantMode() == gisLayerDormantAgressive)
        layer.Dormant();
    } else if (typeid(layer) == typeid(_drawn)) {
      layer.Dormant();
    }
  }
}

bool GisRunLayerPaintStep(TGIS_Viewer &_viewer, const QString &_layerName, const std::function<void()> &_step)
{
  // The first matching handler wins, so EAbort has to stand before Exception. Anything thrown
  // outside these three types passes on to the caller.
  try {
    _step();
    return true;
  } catch (const EAbort &) {
    // The silent abort (a layer met a view it cannot draw, such as a zoom of 0): nothing to say.
  } catch (const Exception &e) {
    _viewer.NotifyPaintException(_layerName, e);
  } catch (const std::exception &e) {
    // Failures of the standard library are a layer's failure like any other.
    _viewer.NotifyPaintException(_layerName, Exception(QString::fromLocal8Bit(e.what())));
  }
  return false;
}

TGIS_LayerDrawRange GisLayerDrawRange(const std::vector<std::unique_ptr<TGIS_LayerAbstract>> &_items,
                                      TGIS_DrawMode _mode)
{
  const int last = int(_items.size()) - 1;
  // Searches from the top for a cached layer. For cached, cached, uncached, uncached it stops at
  // 1: gisDrawAllExceptTop covers 0 to 1 and gisDrawTop covers 2 to 3. If all are uncached it ends
  // at -1, and the first of these ranges is empty.
  int topCached = last;
  while (topCached >= 0 && !_items[std::size_t(topCached)]->CachedPaint())
    --topCached;
  const bool topExists = topCached < last;

  TGIS_LayerDrawRange range{0, last, topCached};
  if (_mode == gisDrawAllExceptTop)
    range.Last = topExists ? topCached : last;
  else if (_mode == gisDrawTop) {
    // If the top layer is cached, First becomes last + 1 and Last stays at last, so the range is
    // empty.
    range.First = topCached + 1;
    range.Last = topExists ? last : topCached;
  }
  return range;
}
