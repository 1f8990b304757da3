#pragma once

#include "gis/core/GisResource.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/Format.h"

#include <cstdint>

// The busy state of a long write of an SQL layer (a save, an import, a merge): the viewer of the
// layer told ("Saving ...") and its OnBusy told the start and the end, and every interval-th step
// (from the first-th on) both asked whether to stop.
class TGIS_SqlLayerProgress
{
public:
  TGIS_SqlLayerProgress(TGIS_LayerVector &told, const QString &target, std::int32_t interval, std::int32_t first)
      : FTold(told), FInterval(interval), FFirst(first)
  {
    if (TGIS_Viewer *viewer = told.Viewer()) {
      viewer->BusyPrepare(viewer, Format(GisLocalizedText(GIS_RS_BUSY_SAVE), {target}));
      FViewer = viewer;
    }
    Tell(-1, -1);
  }
  ~TGIS_SqlLayerProgress()
  {
    if (FViewer)
      FViewer->BusyRelease(FViewer);
    Tell(-1, -1);
  }
  TGIS_SqlLayerProgress(const TGIS_SqlLayerProgress &) = delete;
  TGIS_SqlLayerProgress &operator=(const TGIS_SqlLayerProgress &) = delete;

  // Counts one step; at the asked ones whether the user or the handler wants to stop.
  bool Aborted(std::int32_t position, std::int32_t end)
  {
    ++FCount;
    if (FCount < FFirst || (FCount - FFirst) % FInterval != 0)
      return false;
    bool abort = false;
    if (FViewer)
      FViewer->BusyShake(FViewer, position, end, abort);
    if (!abort && FTold.OnBusy)
      FTold.OnBusy(nullptr, position, end, abort);
    FStopped = FStopped || abort;
    return abort;
  }
  // Whether the user or the handler asked to stop.
  bool Stopped() const { return FStopped; }

private:
  void Tell(std::int32_t position, std::int32_t end)
  {
    bool ignored = false;
    if (FTold.OnBusy)
      FTold.OnBusy(nullptr, position, end, ignored);
  }

  TGIS_LayerVector &FTold;
  TGIS_Viewer *FViewer = nullptr;
  std::int32_t FInterval;
  std::int32_t FFirst;
  std::int32_t FCount = 0;
  bool FStopped = false;
};
