// The coordinate-system question and the generated names of the adding operations.

#include "services/voxAddLayerSteps.h"

#include "app/voxBasicFunctions.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsUnknown.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisViewer.h"
#include "platform/vcl/Dialogs.h"
#include "services/voxCoordinateSystemUtils.h"

bool voxIsKnownCoordinateSystem(const TGIS_CSCoordinateSystem *ACS)
{
  return ACS && !dynamic_cast<const TGIS_CSUnknownCoordinateSystem *>(ACS);
}

int voxAskLayerCoordinateSystem(TGIS_Viewer &AViewer, TGIS_LayerAbstract &ALayer, const QString &ACaptionName)
{
  // Two different cases pass without a question: the layer already has a known system, or the map
  // has none to preset the chooser with.
  if (voxIsKnownCoordinateSystem(ALayer.CS()) || !voxIsKnownCoordinateSystem(AViewer.CS()))
    return mrOk;
  const TvoxCoordinateSystemChooser &chooser = voxCoordinateSystemChooser();
  TGIS_CSCoordinateSystem *chosen = nullptr;
  // With no chooser set, nobody can answer, and that counts as a cancel.
  const int answer = chooser ? chooser(AViewer.CS(), QStringLiteral(": ") + ACaptionName, chosen) : int(mrCancel);
  // A chooser that confirms without a system has chosen nothing.
  if (answer != mrOk || !chosen)
    return mrCancel;
  ALayer.SetCS(chosen);
  return mrOk;
}

QString voxGeneratedLayerName(const QString &APrefix)
{
  return APrefix + CreateCompactGUIDString();
}

bool voxAddingStops(int AAdded, bool AWarningOnly)
{
  // For example, mrNo stops the run when failures are errors, but lets it go on to the next source
  // when they only warn.
  return AAdded == mrCancel || (AAdded == mrNo && !AWarningOnly);
}

void voxShowAddedLayers(TGIS_Viewer &AViewer, int ACounter, bool ARecalcExtent, bool AUpdate)
{
  // When nothing was added the map is left alone, even if an update was asked for.
  if (ACounter <= 0)
    return;
  // The extent goes first, so that the update already works with the new one.
  if (ARecalcExtent)
    AViewer.RecalcExtent();
  if (AUpdate)
    AViewer.Update();
}
