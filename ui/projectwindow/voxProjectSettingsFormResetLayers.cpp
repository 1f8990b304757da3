// Resetting the legend's selected layers to the project as the program database stores it: a stored
// layer takes its stored configuration again, a layer added in the window is added again from its
// source at its place.
#include "ui/projectwindow/voxProjectSettingsForm.h"

#include "app/voxAppHelper.h"
#include "app/voxBasicFunctions.h"
#include "app/voxPaintMessages.h"
#include "app/voxTreeListHelpers.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/viewer/GisLayerProject.h"
#include "platform/rtl/MemIniFile.h"
#include "project/voxProjectFile.h"
#include "services/GisViewerHelper.h"
#include "services/voxLayerKinds.h"
#include "ui/legend/voxGISControlLegend.h"
#include "ui/legend/voxLegendNode.h"
#include "ui/mapcontrol/GisViewerWnd.h"
#include "ui/projectwindow/voxKeptVisibleExtent.h"
#include "ui/projectwindow/voxProjectSettingsFormSaveRules.h"

#include <QItemSelectionModel>
#include <QTreeWidget>

#include <algorithm>

namespace {

const QString ResettingText = QStringLiteral("Resetting...");

// What the reset of a layer needs once the layer itself may be gone (its name, source and place in
// the list): kept before anything is removed, and the layer never looked at again after its removal.
struct TvoxResetLayerKeep
{
  QString Name;
  QString SourcePath;
  int ListIndex = -1;
};

// A view's own configuration of the layer, put back after the reset.
struct TvoxResetViewRecord
{
  QString View;
  QString Configuration;
};

int ResetLayerListIndex(const TGIS_Viewer &AViewer, const TGIS_LayerAbstract *ALayer)
{
  const auto &items = AViewer.Items();
  const auto found = std::find_if(items.begin(), items.end(), [ALayer](const auto &item) { return item.get() == ALayer; });
  return found == items.end() ? -1 : int(found - items.begin());
}

// Where the layer came from: a project layer names its original file in its stored project text
// (with its backslashes doubled there); any other layer its path with driver.
QString ResetSourcePath(TvoxProjectFile &ADocument, const QString &AMap, const QStringList &AParents,
                        TGIS_LayerAbstract &ALayer)
{
  if (dynamic_cast<TGIS_LayerProject *>(&ALayer)) {
    TMemIniFile project;
    SetMemIniFileText(project, ADocument.GetMapLayerProjectString(AMap, AParents, ALayer.Name(), false, false));
    QString original = project.ReadString(QStringLiteral("VarovEDE"), QStringLiteral("voxOriginalPath"), QString());
    if (!original.isEmpty())
      return original.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
  }
  return ALayer.PathWithDriver();
}

// Adds the layer again from its source and puts it where the old one stood; nullptr when it could
// not be added (the adding reported why).
TGIS_LayerAbstract *AddResetLayerAgain(TGIS_Viewer &AViewer, const TvoxResetLayerKeep &AKeep)
{
  TGIS_LayerAbstract *layer = nullptr;
  if (IsLocalFileLayerPath(AKeep.SourcePath)) {
    int counter = 0;
    TGIS_ViewerHelper::TvoxAddedLayers added;
    TGIS_ViewerHelper::AddAndProcessLayer(AViewer, nullptr, nullptr, AKeep.SourcePath, counter, true, &added, false,
                                          QStringLiteral("lay"), true);
    layer = added.empty() ? nullptr : added.front();
  } else {
    bool extentChanged = false;
    TGIS_ViewerHelper::voxAddLayer(AViewer, AKeep.Name, AKeep.SourcePath, nullptr, layer, extentChanged, true, true,
                                   true, QString());
  }
  if (!layer || ResetLayerListIndex(AViewer, layer) < 0)
    return nullptr;
  // The caption is shown in the legend: a connector's password stays hidden.
  layer->SetCaption(GisPathForDisplay(layer->Path()));
  const int count = int(AViewer.Items().size());
  const int index = std::clamp(AKeep.ListIndex, 0, count - 1);
  layer->SetZOrder(count - 1 - index);
  return layer;
}

// Writes a kept configuration back; an empty one leaves the layer known without one of its own.
bool RestoreResetConfiguration(TvoxProjectFile &ADocument, const TvoxStoredLayerAddress &AAddress,
                               const QString &AConfiguration)
{
  return AConfiguration.isEmpty() ? StoreEmptyLayerConfiguration(ADocument, AAddress)
                                  : StoreLayerConfiguration(ADocument, AAddress, AConfiguration);
}

void ShowAndLogResetError(const std::exception &AError)
{
  // A connector path in the message may carry a password.
  const QString message = GisPathForDisplay(ExceptionMessage(AError));
  voxAppHelper().ShowAndLogErrorMessage(message, message);
}

} // namespace

void TvoxProjectSettingsForm::RemoveLayerAndSaveProjects(TGIS_LayerAbstract *ALayer)
{
  if (!ALayer || !gclControlLegend)
    return;
  try {
    TvoxLayerListOwners changed;
    // The reader asked for the reset, not for a removal: nothing is asked.
    TvoxLegendRemoveOptions options;
    options.Ask = false;
    gclControlLegend->voxRemoveLayer(ALayer, &changed, options);
    SaveChangedLayerLists(changed);
  } catch (const std::exception &error) {
    ShowAndLogResetError(error);
  }
}

void TvoxProjectSettingsForm::ResetLayer(TGIS_LayerAbstract *ALayer, TvoxProjectFile &AStoredProject)
{
  QTreeWidgetItem *focused = FMapsAndViews->currentItem();
  if (!ALayer || !focused || NodeLevel(focused) > 1 || !FProjectFile)
    return;
  TvoxStoredLayerAddress address = StoredLayerAddress(*this, MapNode(focused), *ALayer);
  const bool stored = AStoredProject.GetMapLayerValue(address.Map, address.Parents, address.Name, false, false);
  bool modified = false;

  if (NodeLevel(focused) == 1) {
    // A view: its stored configuration, or the map's when the stored map lacks the layer.
    const TvoxStoredLayerAddress view = StoredLayerAddress(*this, focused, *ALayer);
    const QString configuration = stored ? StoredLayerConfiguration(AStoredProject, view)
                                         : StoredLayerConfiguration(*FProjectFile, address);
    modified = RestoreResetConfiguration(*FProjectFile, view, configuration);
    NoteDocumentChange(*this, modified);
    LayerPostProcessing(ALayer);
    return;
  }

  TvoxResetLayerKeep keep;
  keep.Name = address.Name;
  keep.SourcePath = ResetSourcePath(*FProjectFile, address.Map, address.Parents, *ALayer);
  keep.ListIndex = ResetLayerListIndex(*gvwMap, ALayer);
  std::vector<TvoxResetViewRecord> views;
  for (QTreeWidgetItem *viewNode : ViewNodesOf(focused)) {
    TvoxStoredLayerAddress view = address;
    view.View = ViewName(viewNode);
    views.push_back({view.View, StoredLayerConfiguration(*FProjectFile, view)});
  }

  TGIS_LayerAbstract *reset = nullptr;
  if (stored) {
    modified = StoreLayerConfiguration(*FProjectFile, address, StoredLayerConfiguration(AStoredProject, address));
    reset = ALayer;
  } else {
    RemoveLayerAndSaveProjects(ALayer);
    ALayer = nullptr;
    // A layer that stayed (refused by the removal's guards) is not added a second time.
    if (TGIS_ViewerHelper::GetLayerByName(*gvwMap, keep.Name))
      return;
    reset = AddResetLayerAgain(*gvwMap, keep);
  }
  if (reset) {
    LayerPostProcessing(reset);
    TvoxStoredLayerAddress resetAddress = address;
    resetAddress.Name = reset->Name();
    for (const TvoxResetViewRecord &record : views) {
      resetAddress.View = record.View;
      modified = RestoreResetConfiguration(*FProjectFile, resetAddress, record.Configuration) || modified;
    }
  }
  NoteDocumentChange(*this, modified);
}

void TvoxProjectSettingsForm::ResetSelectedLayers()
{
  if (FClosed || FActiveMapOrViewName.isEmpty() || !ActiveMapOrViewNode() || !TGIS_ViewerHelper::voxActive(*gvwMap) ||
      !gclControlLegend || gclControlLegend->SelectedLayerCount() == 0)
    return;
  QStringList names;
  for (int i = 0; i < gclControlLegend->SelectedLayerCount(); ++i)
    if (TGIS_LayerAbstract *layer = gclControlLegend->GetSelectedLayer(i))
      names << layer->Name();

  TGIS_NotifyEvent extentChange = std::exchange(gvwMap->OnExtentChange, TGIS_NotifyEvent());
  gvwMap->Lock();
  const TGIS_Extent fullBefore = gvwMap->Extent();
  const TGIS_Extent shownBefore = gvwMap->VisibleExtent();
  const QString startupBefore = FMapClientStartupVisibleExtent;
  ResetClientStartupVisibleExtent();
  const int count = int(names.size());
  const bool several = count > 1;
  bool abort = false;
  bool complete = false;
  try {
    if (several)
      DoBusy(this, 0, -1, ResettingText, abort);
    TvoxProjectFile storedProject{QString()};
    if (ReadProjectFileFromDatabase(FGISProjectID, &storedProject)) {
      for (int i = 0; i < count && !abort; ++i) {
        if (several) {
          DoBusy(this, i + 1, count, ResettingText, abort);
          if (abort)
            break;
        }
        // Looked up again by name: an earlier reset may have replaced or removed layers.
        TGIS_LayerAbstract *layer = TGIS_ViewerHelper::GetLayerByName(*gvwMap, names[i]);
        if (!layer)
          continue;
        try {
          ResetLayer(layer, storedProject);
        } catch (const std::exception &error) {
          ShowAndLogResetError(error);
        }
      }
      complete = !abort;
    }
  } catch (const std::exception &error) {
    ShowAndLogResetError(error);
  }

  // The finishing step runs after an abort or a failed read too.
  if (several) {
    bool closing = false;
    DoBusy(this, -1, -1, QString(), closing);
  }
  try {
    gvwMap->RecalcExtent();
    SychronizeMapSettings();
    FMapClientStartupVisibleExtent = startupBefore;
    SaveActiveMapProject(false);
    AlignStartupVisibleExtentToMap();
    ApplyMapCoordinateSystemToSelection();
  } catch (const std::exception &error) {
    ShowAndLogResetError(error);
  }
  gvwMap->Update();
  gvwMap->Unlock();
  gvwMap->OnExtentChange = std::move(extentChange);
  if (!GisIsSameExtent(fullBefore, gvwMap->Extent()) && gvwMap->OnExtentChange)
    gvwMap->OnExtentChange(gvwMap);
  ShowKeptPartOfMap(*gvwMap, shownBefore);
  if (!complete)
    return;

  // The legend shows the layers anew once the map has painted; the reset ones are selected again.
  ProcessPaintMessages();
  gclControlLegend->ActualizeFromViewer();
  gclControlLegend->ClearAllSelection(false);
  for (const QString &name : names)
    if (TGIS_LayerAbstract *layer = TGIS_ViewerHelper::GetLayerByName(*gvwMap, name))
      if (TvoxLegendNode *node = gclControlLegend->FindLayerNode(layer))
        node->setSelected(true);
  gclControlLegend->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  SetProjectModified(true);
}
