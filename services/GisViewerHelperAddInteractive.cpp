// The reader's commands for adding layers from files, the SQL layer stores and web service
// addresses: several at once, each prepared by AddAndProcessLayer, or one layer handed back to
// the caller.

#include "services/GisViewerHelper.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "gis/viewer/GisViewer.h"
#include "platform/vcl/Dialogs.h"
#include "services/GisViewerLockScope.h"
#include "services/voxAddLayerFromSQLStore.h"
#include "services/voxAddLayerReport.h"
#include "services/voxAddLayerSources.h"
#include "services/voxAddLayerSteps.h"
#include "services/voxCancelCheck.h"
#include "services/voxLayerKinds.h"
#include "services/voxOpenLayerFromSQLDialogUnit.h"

#include <functional>

namespace TGIS_ViewerHelper {

namespace {

// The log suffix of an address no kind takes; the file branches' has no full stop.
QString unknownWebServiceSuffix()
{
  return voxUnknownTypeSuffix() + QLatin1Char('.');
}

// The layer of a web service address, opened and in a system the map can take: nullptr with 7
// (reported as an error) or 2 (the reader cancelled the chooser) in AResult.
std::unique_ptr<TGIS_LayerAbstract> openWebServiceLayer(TGIS_Viewer &AViewer, const QString &AAddress, int &AResult)
{
  std::unique_ptr<TGIS_LayerAbstract> layer = CreateLayerForPath(QString(), AAddress);
  if (!layer) {
    voxReportCantAddWebServiceLayer(AAddress, unknownWebServiceSuffix());
    AResult = mrNo;
    return nullptr;
  }
  layer->Open();
  if (voxAskLayerCoordinateSystem(AViewer, *layer, AAddress) != mrOk) {
    AResult = mrCancel;
    return nullptr;
  }
  AResult = mrYes;
  return layer;
}

// The name and caption the reader gave: the new name when it differs, the path as caption of a layer
// without one.
void renameChosenLayer(TGIS_LayerAbstract &ALayer, const QString &ANewName)
{
  if (ANewName.isEmpty() || ANewName == ALayer.Name())
    return;
  ALayer.SetName(ANewName);
  if (ALayer.Caption().isEmpty())
    ALayer.SetCaption(TGIS_LayerAbstractHelper::voxPathCaption(ALayer));
}

// The layer of the reader's choice in the SQL layer stores added to the map with AUpdate and
// ARecalcExtent: 6, 7 or 2, with the added layer in AAdded.
int addSQLStoreLayer(TGIS_Viewer &AViewer, TvoxOpenLayerFromSQLDialog &ADialog, bool AUpdate, bool ARecalcExtent,
                     const std::function<void(TGIS_LayerAbstract &)> &AName, TGIS_LayerAbstract *&AAdded)
{
  AAdded = nullptr;
  int result = mrNo;
  try {
    if (std::unique_ptr<TGIS_LayerAbstract> layer = voxOpenSQLStoreLayer(AViewer, ADialog, result)) {
      AName(*layer);
      TGIS_LayerAbstract *const candidate = layer.get();
      if (!voxAddLayerWithExtent(AViewer, layer, GisWholeWorldExtent(), GisWholeWorldExtent(), AUpdate,
                                 ARecalcExtent, false))
        return mrNo;
      AAdded = candidate;
    }
  } catch (const std::exception &e) {
    voxReportCantAddLayer(ADialog.Denomination(), voxExceptionSuffix(e), false);
    result = mrNo;
  }
  return result;
}

// The stored layer the reader chose, counted and listed: 6, 7 or 2.
int addChosenSQLStoreLayer(TGIS_Viewer &AViewer, TCustomConnection *AConnection, int &ACounter,
                           TvoxAddedLayers *AList, bool AUpdate, bool ARecalcExtent, const QString &ANamePrefix,
                           bool AGenerateNames)
{
  const std::unique_ptr<TvoxOpenLayerFromSQLDialog> dialog = voxAskSQLStoreLayer(AConnection);
  if (!dialog)
    return mrNo;
  TvoxViewerLockScope lock(AViewer);
  TGIS_LayerAbstract *added = nullptr;
  const int result = addSQLStoreLayer(
      AViewer, *dialog, false, false,
      [&](TGIS_LayerAbstract &ALayer) {
        if (!AGenerateNames)
          return;
        ALayer.SetName(voxGeneratedLayerName(ANamePrefix));
        ALayer.SetCaption(TGIS_LayerAbstractHelper::voxPathCaption(ALayer));
      },
      added);
  if (added) {
    ++ACounter;
    if (AList)
      AList->push_back(added);
  }
  voxShowAddedLayers(AViewer, ACounter, ARecalcExtent, AUpdate);
  return result;
}

// The one stored layer the reader chose, handed back: 6, 7 or 2.
int addOneChosenSQLStoreLayer(TGIS_Viewer &AViewer, TCustomConnection *AConnection, TGIS_LayerAbstract *&ALayer,
                              bool AUpdate, bool ARecalcExtent, const QString &ANewName)
{
  const std::unique_ptr<TvoxOpenLayerFromSQLDialog> dialog = voxAskSQLStoreLayer(AConnection);
  if (!dialog)
    return mrNo;
  TvoxViewerLockScope lock(AViewer);
  return addSQLStoreLayer(
      AViewer, *dialog, AUpdate, ARecalcExtent, [&](TGIS_LayerAbstract &ALayerToName) { renameChosenLayer(ALayerToName, ANewName); },
      ALayer);
}

// Files, each through AddAndProcessLayer: 6 when all went through, 7 when one stopped the rest.
int addChosenFiles(TGIS_Viewer &AViewer, const QStringList &AFiles, int &ACounter, bool AWarningOnly,
                   TvoxAddedLayers *AList, bool AUseConfig, bool AUpdate, bool ARecalcExtent,
                   const QString &ANamePrefix, bool AGenerateNames)
{
  TvoxViewerLockScope lock(AViewer);
  int result = mrYes;
  for (const QString &file : AFiles) {
    const int added = AddAndProcessLayer(AViewer, nullptr, nullptr, file, ACounter, AWarningOnly, AList, AUseConfig,
                                         ANamePrefix, AGenerateNames);
    if (voxAddingStops(added, AWarningOnly)) {
      result = mrNo;
      break;
    }
  }
  // Layers added before a stop stay in the map, which then shows them.
  voxShowAddedLayers(AViewer, ACounter, ARecalcExtent, AUpdate);
  return result;
}

// A web service's layer added to the map, counted and listed: 6, 7 or 2.
int addWebServiceLayer(TGIS_Viewer &AViewer, const QString &AAddress, int &ACounter, TvoxAddedLayers *AList,
                       const QString &ANamePrefix, bool AGenerateNames)
{
  TvoxViewerLockScope lock(AViewer);
  int result = mrNo;
  try {
    if (std::unique_ptr<TGIS_LayerAbstract> layer = openWebServiceLayer(AViewer, AAddress, result)) {
      if (AGenerateNames) {
        layer->SetName(voxGeneratedLayerName(ANamePrefix));
        layer->SetCaption(TGIS_LayerAbstractHelper::voxPathCaption(*layer));
      }
      TGIS_LayerAbstract *added = AViewer.Add(std::move(layer));
      ++ACounter;
      if (AList)
        AList->push_back(added);
    }
  } catch (const std::exception &e) {
    voxReportCantAddWebServiceLayer(AAddress, voxExceptionSuffix(e));
    result = mrNo;
  }
  if (ACounter > 0) {
    AViewer.RecalcExtent();
    AViewer.Update();
  }
  return result;
}

// The one file the reader chose, prepared here: 6 (also for a file that went missing), 7 or 2.
int addOneChosenFile(TGIS_Viewer &AViewer, const QString &AFile, TGIS_LayerAbstract *&ALayer, bool AUseConfig,
                     bool AUpdate, bool ARecalcExtent, const QString &ANewName)
{
  // The file may have gone since it was chosen: nothing to add, and nothing wrong.
  if (!GisFileExists(AFile))
    return mrYes;
  TvoxViewerLockScope lock(AViewer);
  try {
    std::unique_ptr<TGIS_LayerAbstract> layer = CreateLayerForPath(QString(), AFile);
    if (!layer) {
      voxReportCantAddLayer(AFile, voxUnknownTypeSuffix(), false);
      return mrNo;
    }
    layer->SetUseConfig(AUseConfig);
    if (!TGIS_LayerAbstractHelper::voxIsProjectLayer(*layer))
      layer->Open();
    if (voxAskLayerCoordinateSystem(AViewer, *layer, GisExtractFileName(AFile)) != mrOk)
      return mrCancel;
    renameChosenLayer(*layer, ANewName);
    TGIS_LayerAbstract *const candidate = layer.get();
    if (!voxAddLayerWithExtent(AViewer, layer, GisWholeWorldExtent(), GisWholeWorldExtent(), AUpdate, ARecalcExtent,
                               false))
      return mrNo;
    ALayer = candidate;
    return mrYes;
  } catch (const std::exception &e) {
    voxReportCantAddLayer(AFile, voxExceptionSuffix(e), false);
    return mrNo;
  }
}

// The one web service layer, not counted, shown at once: 6, 7 or 2.
int addOneWebServiceLayer(TGIS_Viewer &AViewer, const QString &AAddress, TGIS_LayerAbstract *&ALayer,
                          const QString &ANewName)
{
  TvoxViewerLockScope lock(AViewer);
  int result = mrNo;
  try {
    if (std::unique_ptr<TGIS_LayerAbstract> layer = openWebServiceLayer(AViewer, AAddress, result)) {
      renameChosenLayer(*layer, ANewName);
      ALayer = AViewer.Add(std::move(layer));
      AViewer.RecalcExtent();
      AViewer.Update();
    }
  } catch (const std::exception &e) {
    voxReportCantAddWebServiceLayer(AAddress, voxExceptionSuffix(e));
    result = mrNo;
  }
  return result;
}

} // namespace

int voxAddLayers(TGIS_Viewer &AViewer, TCustomConnection *ACustomConnection, bool &AChanged, bool AWarningOnly,
                 TTargets AOpenTargets, TvoxAddedLayers *AList, bool AUseConfig, bool AUpdate, bool ARecalcExtent,
                 const QString &ANamePrefix, bool AGenerateNames)
{
  if (AList)
    AList->clear();
  int counter = 0;
  const TvoxCancelCheck check(AViewer, AChanged);
  if (!voxActive(AViewer))
    return check.Apply(mrNo, AChanged);

  bool cancelled = false;
  int result = mrNo;
  switch (voxChooseAddSource(ACustomConnection, AOpenTargets, cancelled)) {
  case taFile: {
    const QStringList files =
        voxAskFilesToAdd(fkLayers, QStringLiteral("Add layer..."), voxLayerFilesFilter(), QStringLiteral("shp"), true);
    if (!files.isEmpty())
      result = addChosenFiles(AViewer, files, counter, AWarningOnly, AList, AUseConfig, AUpdate, ARecalcExtent,
                              ANamePrefix, AGenerateNames);
    break;
  }
  case taSQLServer:
    result = addChosenSQLStoreLayer(AViewer, ACustomConnection, counter, AList, AUpdate, ARecalcExtent, ANamePrefix,
                                    AGenerateNames);
    break;
  case taWebService: {
    QString address;
    if (voxAskWebServiceAddress(address))
      result = addWebServiceLayer(AViewer, address, counter, AList, ANamePrefix, AGenerateNames);
    break;
  }
  default:
    // Without a source nothing is added.
    result = cancelled ? mrCancel : mrNo;
    break;
  }
  if (result == mrYes)
    AChanged = false;
  return check.Apply(result, AChanged);
}

int voxAddLayer(TGIS_Viewer &AViewer, TCustomConnection *ACustomConnection, bool &AExtChanged, bool /*AForce*/,
                TTargets AOpenTargets, TGIS_LayerAbstract *&ALayer, bool AUseConfig, bool AUpdate, bool ARecalcExtent,
                const QString &ANewName)
{
  ALayer = nullptr;
  const TvoxCancelCheck check(AViewer, AExtChanged);
  if (!voxActive(AViewer))
    return check.Apply(mrNo, AExtChanged);

  bool cancelled = false;
  int result = mrNo;
  switch (voxChooseAddSource(ACustomConnection, AOpenTargets, cancelled)) {
  case taFile: {
    const QStringList files =
        voxAskFilesToAdd(fkLayers, QStringLiteral("Add layer..."), voxLayerFilesFilter(), QStringLiteral("shp"), false);
    if (!files.isEmpty())
      result = addOneChosenFile(AViewer, files.front(), ALayer, AUseConfig, AUpdate, ARecalcExtent, ANewName);
    break;
  }
  case taSQLServer:
    result = addOneChosenSQLStoreLayer(AViewer, ACustomConnection, ALayer, AUpdate, ARecalcExtent, ANewName);
    break;
  case taWebService: {
    QString address;
    if (voxAskWebServiceAddress(address))
      result = addOneWebServiceLayer(AViewer, address, ALayer, ANewName);
    break;
  }
  default:
    result = cancelled ? mrCancel : mrNo;
    break;
  }
  if (result == mrYes)
    AExtChanged = false;
  return check.Apply(result, AExtChanged);
}

} // namespace TGIS_ViewerHelper
