// Adding single layers to the viewer: the extent a layer needs before it can be shown, asked of the
// reader when nothing else gives one, and a layer added by name and path.

#include "services/GisViewerHelper.h"

#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisViewer.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "platform/vcl/Dialogs.h"
#include "services/GisViewerLockScope.h"
#include "services/voxAddLayerReport.h"
#include "services/voxAddLayerSteps.h"
#include "services/voxCancelCheck.h"
#include "services/voxLayerKinds.h"
#include "services/voxSet2DExtentDialogUnit.h"

namespace TGIS_ViewerHelper {

// Puts a single layer into the viewer once it has an extent, trying the layer's own coordinate
// system, then the viewer's system or extent, and finally a dialog. The add by name and path
// creates and prepares the layer, then passes it through that same extent step and turns the
// outcome into a result code. Ownership moves to the viewer only when the layer is added, so after
// a refusal the caller's pointer still holds the layer.
bool voxAddLayerWithExtent(TGIS_Viewer &AViewer, std::unique_ptr<TGIS_LayerAbstract> &ALayer,
                           const TGIS_Extent &ADefaultExtent, const TGIS_Extent &ADefaultMaxExtent, bool AUpdate,
                           bool ARecalcExtent, bool AAsk)
{
  if (!ALayer)
    return false;
  TGIS_LayerAbstract &layer = *ALayer;
  if (GisIsNoExtent(layer.Extent()) && voxIsKnownCoordinateSystem(layer.CS())) {
    // The 2D validity area becomes a flat 3D extent: -180..180 by -90..90 gives {-180, -90, 0, 0,
    // 180, 90, 0, 0}.
    const TGIS_Extent validity = layer.CS()->ValidityExtent();
    layer.SetExtent3D({validity.XMin, validity.YMin, 0, 0, validity.XMax, validity.YMax, 0, 0});
  }
  // The viewer is consulted only if the layer still has no extent, and its current extent counts
  // only when its system is unknown.
  if (GisIsNoExtent(layer.Extent())) {
    if (voxIsKnownCoordinateSystem(AViewer.CS())) {
      const TGIS_Extent validity = AViewer.CS()->ValidityExtent();
      layer.SetExtent3D({validity.XMin, validity.YMin, 0, 0, validity.XMax, validity.YMax, 0, 0});
    } else if (!GisIsNoExtent(AViewer.Extent())) {
      layer.SetExtent(AViewer.Extent());
    }
  }
  // AAsk opens the dialog even for a layer with a known extent, and the accepted answer replaces
  // that extent.
  if (GisIsNoExtent(layer.Extent()) || AAsk) {
    TvoxSet2DExtentDialog dialog(nullptr);
    dialog.setVoxGisMaxExtent(ADefaultMaxExtent);
    dialog.setVoxGisExtent(ADefaultExtent);
    if (!dialog.Execute())
      return false;
    layer.SetExtent(dialog.voxGisExtent());
  }
  // An accepted dialog can still leave no extent, so this is checked before the layer is handed
  // over.
  if (GisIsNoExtent(layer.Extent()))
    return false;
  TvoxViewerLockScope lock(AViewer);
  // ALayer is empty from here on, so a caller that needs the layer afterwards must take its raw
  // pointer beforehand.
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

namespace {

// The layer prepared as voxAddLayer asks: its configuration flag, opened, its system, its new name
// and caption.
void prepareNamedLayer(TGIS_LayerAbstract &ALayer, const QString &AName, TGIS_CSCoordinateSystem *ACoordinateSystem,
                       bool AUseConfig, const QString &ANewName)
{
  ALayer.SetUseConfig(AUseConfig);
  // A new layer has no viewer: a project layer waits for one to open its members in.
  if (!TGIS_LayerAbstractHelper::voxIsProjectLayer(ALayer))
    ALayer.Open();
  if (ACoordinateSystem)
    ALayer.SetCS(ACoordinateSystem);
  // An empty or unchanged name leaves the caption alone too, even a blank one.
  if (ANewName.isEmpty() || ANewName == ALayer.Name())
    return;
  ALayer.SetName(ANewName);
  if (!ALayer.Caption().isEmpty())
    return;
  const bool hasFile = TGIS_LayerAbstractHelper::voxIsFileBased(ALayer) ||
                       TGIS_LayerAbstractHelper::voxHasFileBasedConnector(ALayer);
  ALayer.SetCaption(hasFile ? ALayer.Path() : AName);
}

} // namespace

int voxAddLayer(TGIS_Viewer &AViewer, const QString &AName, const QString &ANameAndPath,
                TGIS_CSCoordinateSystem *ACoordinateSystem, TGIS_LayerAbstract *&ALayer, bool &AExtChanged,
                bool AUseConfig, bool AUpdate, bool ARecalcExtent, const QString &ANewName)
{
  ALayer = nullptr;
  const TvoxCancelCheck check(AViewer, AExtChanged);
  if (AName.isEmpty() || ANameAndPath.isEmpty() || !voxActive(AViewer))
    return check.Apply(mrNo, AExtChanged);

  int result = mrNo;
  {
    // voxAddLayerWithExtent takes its own lock inside this one, so the locks must nest.
    TvoxViewerLockScope lock(AViewer);
    try {
      std::unique_ptr<TGIS_LayerAbstract> layer = CreateLayerForPath(AName, ANameAndPath);
      if (!layer) {
        voxReportCantAddLayer(AName, voxUnknownTypeSuffix(), false);
      } else {
        prepareNamedLayer(*layer, AName, ACoordinateSystem, AUseConfig, ANewName);
        // Taken before the call, because success empties the unique_ptr.
        TGIS_LayerAbstract *const candidate = layer.get();
        if (voxAddLayerWithExtent(AViewer, layer, GisWholeWorldExtent(), GisWholeWorldExtent(), AUpdate, ARecalcExtent,
                                  false)) {
          ALayer = candidate;
          result = mrYes;
        } else {
          // Cancelling the extent dialog also ends here, so it is reported and returned as mrNo,
          // not mrCancel.
          voxReportCantAddLayer(AName, QString(), false);
        }
      }
    } catch (const std::exception &e) {
      voxReportCantAddLayer(AName, voxExceptionSuffix(e), false);
    }
  }
  if (result == mrYes)
    AExtChanged = false;
  return check.Apply(result, AExtChanged);
}

} // namespace TGIS_ViewerHelper
