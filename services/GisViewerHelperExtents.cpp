// The extents the services need of a viewer (the largest valid one, whether the view shows an
// extent, fitting the view) and clearing the selection of its vector layers.

#include "services/GisViewerHelper.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsUnknown.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/viewer/GisViewer.h"

#include <cmath>

namespace TGIS_ViewerHelper {

namespace {

// AMin..AMax of the extent fits the view's range within the delta at both ends.
bool fitsRange(double AMin, double AMax, double AViewMin, double AViewMax, double ADelta)
{
  return std::abs(AMin - AViewMin) <= ADelta && std::abs(AMax - AViewMax) <= ADelta;
}

// AMin..AMax lies inside the view's range, each end allowed to stick out by the delta.
bool insideRange(double AMin, double AMax, double AViewMin, double AViewMax, double ADelta)
{
  return (AMin >= AViewMin || std::abs(AMin - AViewMin) <= ADelta) &&
         (AMax <= AViewMax || std::abs(AMax - AViewMax) <= ADelta);
}

} // namespace

TGIS_Extent MaxValidityExtent(const TGIS_Viewer &AViewer)
{
  TGIS_CSCoordinateSystem *cs = AViewer.CS();
  if (!voxActive(AViewer) || !cs)
    return GisNoExtent();
  if (dynamic_cast<TGIS_CSUnknownCoordinateSystem *>(cs))
    return AViewer.Extent();
  return GisExtentIntersection(cs->ValidityExtent(), AViewer.Extent());
}

TGIS_Extent VisibleExtentCorrectedToMaxValidityExtent(const TGIS_Viewer &AViewer)
{
  return GisExtentIntersection(AViewer.VisibleExtent(), MaxValidityExtent(AViewer));
}

bool IsZoomedToExtent(const TGIS_Viewer &AViewer, const TGIS_Extent &AExtent, double ADelta)
{
  if (GisIsEmptyExtent(AExtent))
    return true;
  const TGIS_Extent view = AViewer.VisibleExtent();
  const double delta = std::abs(ADelta);
  const bool fitsWidth = fitsRange(AExtent.XMin, AExtent.XMax, view.XMin, view.XMax, delta) &&
                         insideRange(AExtent.YMin, AExtent.YMax, view.YMin, view.YMax, delta);
  const bool fitsHeight = fitsRange(AExtent.YMin, AExtent.YMax, view.YMin, view.YMax, delta) &&
                          insideRange(AExtent.XMin, AExtent.XMax, view.XMin, view.XMax, delta);
  return fitsWidth || fitsHeight;
}

bool RestoreToFullExtentIfBigger(TGIS_Viewer &AViewer, double ADelta)
{
  // A zoom below the full extent's shows more than the whole map: go back to the whole map.
  if (!(AViewer.FullExtentZoom() > AViewer.Zoom()))
    return false;
  AViewer.FullExtent();
  return std::abs(AViewer.Zoom() - AViewer.FullExtentZoom()) > std::abs(ADelta);
}

void voxDeselectAll(TGIS_Viewer &AViewer) { voxDeselectAllExcept(AViewer, nullptr); }

void voxDeselectAllExcept(TGIS_Viewer &AViewer, TGIS_LayerVector *AVectorLayer)
{
  for (const auto &layer : AViewer.Items())
    if (auto *vector = dynamic_cast<TGIS_LayerVector *>(layer.get()); vector && vector != AVectorLayer)
      vector->DeselectAll();
}

TGIS_LayerVector *voxEditedVectorLayer(TGIS_Viewer &)
{
  // The viewer's editor never enters an editing mode in this program, so no layer is edited.
  return nullptr;
}

} // namespace TGIS_ViewerHelper
