// The zoom commands of the window: in and out by steps, the full extent, the selected layers and
// the fixed start-up extent.
#include "ui/projectwindow/voxProjectSettingsForm.h"

#include "app/voxAppHelper.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "platform/rtl/Exception.h"
#include "services/GisViewerHelper.h"
#include "services/GisViewerLockScope.h"
#include "services/voxCoordinateSystemUtils.h"
#include "ui/mapcontrol/GisViewerWnd.h"
#include "ui/projectwindow/voxExtentRestriction.h"
#include "ui/projectwindow/voxProjectSettingsFormWriteBack.h"

#include <cmath>

namespace {

// Dividing by the same factor in ZoomOut() makes one step out undo one step in.
constexpr double ZoomStepFactor = 1.5;
// Zooming out further than this part of the full extent's zoom shows nothing a reader could use,
// and held long enough it would reach extents no number holds.
constexpr double SmallestZoomOfFullExtent = 1e-6;
constexpr double StartupExtentZoomedDelta = 1e-9;

const QString ExtentZeroSized = QStringLiteral("Extent is zero sized!");
const QString MapExtentZeroSized = QStringLiteral("Map extent is zero sized!");
const QString ExtentPartiallyGreater = QStringLiteral("Extent is partially greater as map extent!");

} // namespace

// A view smaller than the whole map is first brought to the full extent, and the step is taken
// from there. With a full-extent zoom of 2 and a current zoom of 0.5, the result is 2 * 1.5 = 3,
// not 0.75.
void TvoxProjectSettingsForm::ZoomIn()
{
  if (!MapActive())
    return;
  const TvoxViewerLockScope viewerLock(*gvwMap);
  if (gvwMap->FullExtentZoom() > gvwMap->Zoom())
    gvwMap->FullExtent();
  gvwMap->SetZoom(gvwMap->Zoom() * ZoomStepFactor);
}

void TvoxProjectSettingsForm::ZoomOut()
{
  if (!MapActive())
    return;
  const double zoom = gvwMap->Zoom() / ZoomStepFactor;
  // Tested before the viewer is locked or changed, so a refused step leaves the view alone. With a
  // full-extent zoom of 2, a step that would go below 0.000002 is ignored.
  if (!std::isfinite(zoom) || zoom < gvwMap->FullExtentZoom() * SmallestZoomOfFullExtent)
    return;
  const TvoxViewerLockScope viewerLock(*gvwMap);
  gvwMap->SetZoom(zoom);
}

void TvoxProjectSettingsForm::ZoomToFullExtent()
{
  if (MapActive())
    gvwMap->FullExtent();
}

void TvoxProjectSettingsForm::ZoomToLayers()
{
  if (!MapActive() || !OnSelectedLegendLayers)
    return;
  const QList<TGIS_LayerAbstract *> layers = OnSelectedLegendLayers();
  if (layers.isEmpty())
    return;
  TGIS_Extent extent = GisNoExtent();
  // Null entries are skipped. If nothing contributes an extent, the union stays the empty one it
  // started from and ends in the zero-size warning below.
  for (TGIS_LayerAbstract *layer : layers)
    if (layer)
      extent = GisExtentUnion(extent, layer->ProjectedExtent());
  const TGIS_Extent mapExtent = gvwMap->Extent();
  if (GisIsEmptyExtent(extent)) {
    voxAppHelper().ShowWarningMessage(ExtentZeroSized);
  } else if (GisIsEmptyExtent(mapExtent)) {
    voxAppHelper().ShowWarningMessage(MapExtentZeroSized);
  } else if (GisExtentContainsExtent(mapExtent, extent)) {
    gvwMap->SetVisibleExtent(extent);
  } else {
    // The layers reach beyond the map, so only the shared part can be shown: on one axis, layers
    // at 80 to 150 on a map of 0 to 100 give 80 to 100. Layers wholly outside leave no overlap,
    // and the view stays where it is.
    const TGIS_Extent overlap = GisExtentIntersection(extent, mapExtent);
    if (GisIsEmptyExtent(overlap)) {
      voxAppHelper().ShowWarningMessage(ExtentZeroSized);
      return;
    }
    voxAppHelper().ShowWarningMessage(ExtentPartiallyGreater);
    gvwMap->SetVisibleExtent(overlap);
  }
}

// AExtent may be used only when this returns true; the early exits leave it unwritten. A setting
// equal to the default counts as no fixed extent.
bool TvoxProjectSettingsForm::FixedStartupVisibleExtent(TGIS_Extent &AExtent) const
{
  if (!MapActive() || FMapClientStartupVisibleExtent == DefaultMapOrViewClientSettingsOf(*this).MapStartupVisibleExtent)
    return false;
  TGIS_Extent stored;
  try {
    StringToExtent(FMapClientStartupVisibleExtent, stored);
  } catch (const std::exception &) {
    // The setter keeps unreadable texts out; one that got in leads nowhere.
    return false;
  }
  RestrictExtent(stored, gvwMap->Extent(), true, gvwMap->CS(), AExtent);
  return !GisIsEmptyExtent(AExtent);
}

void TvoxProjectSettingsForm::ZoomToFixedVisibleExtend()
{
  TGIS_Extent extent;
  // The order matters: extent is filled by the first call, and the comparison runs only if that
  // succeeded. A view already there within the tolerance is not set again.
  if (!FixedStartupVisibleExtent(extent) ||
      TGIS_ViewerHelper::IsZoomedToExtent(*gvwMap, extent, StartupExtentZoomedDelta))
    return;
  gvwMap->SetVisibleExtent(extent);
}
