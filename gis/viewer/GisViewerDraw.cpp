// One drawing pass over the layers: which layers, in which order, with transparency, labels and
// charts, the selection overlay and the label and chart caches; a failing layer is reported and
// the others are still drawn.

#include "gis/viewer/GisViewer.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisThreadClass.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisLayerDrawRules.h"
#include "gis/viewer/GisPaintException.h"
#include "gis/viewer/GisViewerPaintLock.h"

#include <mutex>

namespace {

// Raises the paint nesting for the pass when it is not inside a paint already, and lowers it when
// the pass ends, also by an exception.
class TDrawNesting
{
public:
  TDrawNesting(int32_t &_inPaint, bool _enter) : inPaint(_inPaint), entered(_enter)
  {
    if (entered)
      ++inPaint;
  }
  ~TDrawNesting()
  {
    if (entered)
      --inPaint;
  }
  TDrawNesting(const TDrawNesting &) = delete;
  TDrawNesting &operator=(const TDrawNesting &) = delete;

private:
  int32_t &inPaint;
  bool entered;
};

} // namespace

void TGIS_Viewer::NotifyPaintException(const QString &_layerName, const Exception &_exception)
{
  ++paintFailures;
  if (!OnPaintException)
    return;
  if (const auto *painted = dynamic_cast<const EGIS_PaintException *>(&_exception)) {
    OnPaintException(this, *painted);
    return;
  }
  const EGIS_PaintException wrapped(_layerName, _exception);
  OnPaintException(this, wrapped);
}

template <typename Step> void TGIS_Viewer::RunLayerStep(TGIS_LayerAbstract &_layer, Step _step)
{
  GisRunLayerPaintStep(*this, _layer.Name(), _step);
}

bool TGIS_Viewer::IsLayerDrawable(TGIS_LayerAbstract &_layer) const
{
  return GisIsLayerInView(*this, _layer);
}

void TGIS_Viewer::ApplyDormantRule(TGIS_LayerAbstract &_drawn)
{
  GisApplyDormantRule(FItems, _drawn);
}

void TGIS_Viewer::Draw()
{
  if (FZoom <= 0 || IsEmpty())
    return;
  const bool outerPass = FInPaint == 0;
  if (outerPass)
    fullDrawExtent = GetDeviceExtent();
  TDrawNesting nesting(FInPaint, outerPass);

  std::unique_lock<TGIS_ThreadClass> paintLock;
  if (FDevice == gisDeviceWindow || FDeviceOld == gisDeviceWindow)
    paintLock = std::unique_lock<TGIS_ThreadClass>(GisViewerPaintLock());

  // The top run: the uncached layers above the topmost cached one.
  const TGIS_LayerDrawRange range = GisLayerDrawRange(FItems, FDrawMode);
  const int topCached = range.TopCached;

  InitSelection();
  FChartLabelCache = 0;

  const auto endInterrupted = [this] {
    DrawSelection();
    PostCache(FChartLabelCache);
    FChartLabelCache = 0;
  };

  // Printing the top run: the labels and charts kept on top of the layers below come first.
  if (FDrawMode == gisDrawTop && (FDevice == gisDeviceDC || FDeviceOld == gisDeviceDC)) {
    for (const bool charts : {true, false})
      for (int i = 0; i <= topCached; ++i) {
        TGIS_LayerAbstract &layer = *FItems[std::size_t(i)];
        if (!layer.LabelsOnTop() || !IsLayerDrawable(layer))
          continue;
        RunLayerStep(layer, [&] { charts ? layer.PaintChart() : layer.PaintLabel(); });
        if (HourglassShake()) {
          endInterrupted();
          return;
        }
      }
  }

  FChartLabelCache = PrepareCache();
  const bool cachePrepared = FChartLabelCache != 0;
  const bool mayKeep = MayKeepLayersPicture();
  const std::vector<std::uint64_t> readsBefore = mayKeep ? SelectedFlagReadsOfLayers() : std::vector<std::uint64_t>();
  const int32_t failuresBefore = paintFailures;

  for (int i = range.First; i <= range.Last; ++i) {
    TGIS_LayerAbstract &layer = *FItems[std::size_t(i)];
    if (IsLayerDrawable(layer)) {
      if (!FInIncrementalPaint || layer.IncrementalPaint()) {
        const int32_t handle = LockTransparent(layer.Transparency(), layer.Addition());
        RunLayerStep(layer, [&] {
          if (repaintingSelection) {
            // Labels and charts drawn between the layers are in the kept picture.
            layer.PaintSelectionOnly();
            return;
          }
          layer.Paint();
          if (!layer.LabelsOnTop()) {
            layer.PaintChart();
            layer.PaintLabel();
          }
        });
        UnlockTransparent(handle);
      }
      ApplyDormantRule(layer);
    } else if (layer.DormantMode() != gisLayerDormantOff) {
      layer.Dormant();
    }
    if (HourglassShake()) {
      endInterrupted();
      return;
    }
  }

  if (mayKeep)
    KeepLayersPicture(range, readsBefore, failuresBefore);
  DrawSelection();
  if (cachePrepared) {
    PostCache(FChartLabelCache);
    FChartLabelCache = 0;
  }

  // The editor never edits in this program, so it has no editing points to add here. With caches
  // the layers drew their labels and charts into them; an incremental pass skips them.
  if (cachePrepared || FInIncrementalPaint)
    return;
  // Without caches, labels and charts kept on top are drawn over all layers of the range.
  for (const bool charts : {true, false})
    for (int i = range.First; i <= range.Last; ++i) {
      TGIS_LayerAbstract &layer = *FItems[std::size_t(i)];
      if (!layer.LabelsOnTop() || !IsLayerDrawable(layer))
        continue;
      RunLayerStep(layer, [&] { charts ? layer.PaintChart() : layer.PaintLabel(); });
      if (!charts)
        ApplyDormantRule(layer);
      if (HourglassShake())
        return;
    }
}
