// Adding single layers to the viewer: the extent a layer needs before it can be shown, asked of the
// reader when nothing else gives one.

#include "services/GisViewerHelper.h"

#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsUnknown.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisViewer.h"
#include "services/GisViewerLockScope.h"
#include "services/voxSet2DExtentDialogUnit.h"

namespace TGIS_ViewerHelper {

namespace {

// A system that says where it is valid: one that is set and is not the shared unknown system.
bool addingHasKnownSystem(TGIS_CSCoordinateSystem *ACS)
{
  return ACS && ACS != GisCSUnknownCoordinateSystemInstance();
}

} // namespace

bool voxAddLayerWithExtent(TGIS_Viewer &AViewer, std::unique_ptr<TGIS_LayerAbstract> &ALayer,
                           const TGIS_Extent &ADefaultExtent, const TGIS_Extent &ADefaultMaxExtent, bool AUpdate,
                           bool ARecalcExtent, bool AAsk)
{
  if (!ALayer)
    return false;
  TGIS_LayerAbstract &layer = *ALayer;
  if (GisIsNoExtent(layer.Extent()) && addingHasKnownSystem(layer.CS())) {
    const TGIS_Extent validity = layer.CS()->ValidityExtent();
    layer.SetExtent3D({validity.XMin, validity.YMin, 0, 0, validity.XMax, validity.YMax, 0, 0});
  }
  if (GisIsNoExtent(layer.Extent())) {
    if (addingHasKnownSystem(AViewer.CS())) {
      const TGIS_Extent validity = AViewer.CS()->ValidityExtent();
      layer.SetExtent3D({validity.XMin, validity.YMin, 0, 0, validity.XMax, validity.YMax, 0, 0});
    } else if (!GisIsNoExtent(AViewer.Extent())) {
      layer.SetExtent(AViewer.Extent());
    }
  }
  if (GisIsNoExtent(layer.Extent()) || AAsk) {
    TvoxSet2DExtentDialog dialog(nullptr);
    dialog.setVoxGisMaxExtent(ADefaultMaxExtent);
    dialog.setVoxGisExtent(ADefaultExtent);
    if (!dialog.Execute())
      return false;
    layer.SetExtent(dialog.voxGisExtent());
  }
  if (GisIsNoExtent(layer.Extent()))
    return false;
  TvoxViewerLockScope lock(AViewer);
  AViewer.Add(std::move(ALayer));
  if (ARecalcExtent)
    AViewer.RecalcExtent();
  if (AUpdate)
    AViewer.Update();
  return true;
}

TGIS_LayerAbstract *voxAdd(TGIS_Viewer &AViewer, std::unique_ptr<TGIS_LayerAbstract> _layer)
{
  TGIS_LayerAbstract *added = AViewer.Add(std::move(_layer));
  CreateMissingIDForLayer(AViewer, added);
  return added;
}

} // namespace TGIS_ViewerHelper
