// Post-processing after a map opened or a layer came: the viewer's layers reconciled with the
// document, each layer's stored configuration applied with the database's bitmaps and symbols, and
// defaults stored for the layers the document does not know yet.
#include "ui/projectwindow/voxProjectSettingsForm.h"

#include "app/voxAppHelper.h"
#include "gis/core/GisIniFile.h"
#include "gis/viewer/GisIniProject.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "project/voxProjectFile.h"
#include "services/GisLayerAbstractHelper.h"
#include "services/GisLayerProjectHelper.h"
#include "services/GisViewerHelper.h"
#include "services/voxLayerKinds.h"
#include "ui/mapcontrol/GisViewerWnd.h"
#include "ui/projectwindow/voxBitmapAndSymbol.h"
#include "ui/projectwindow/voxLayerLevel.h"
#include "ui/projectwindow/voxProjectSettingsFormGuards.h"
#include "ui/projectwindow/voxProjectSettingsFormSaveRules.h"

#include <QTreeWidget>

namespace {

// Pauses the window's project-modification lock for a scope, so that what is stored meanwhile
// reaches the document.
class TvoxProjectModificationPause
{
public:
  explicit TvoxProjectModificationPause(TvoxProjectSettingsForm &AForm) : FForm(AForm)
  {
    FForm.PauseLockProjectModification();
  }
  ~TvoxProjectModificationPause() { FForm.UnPauseLockProjectModification(); }
  TvoxProjectModificationPause(const TvoxProjectModificationPause &) = delete;
  TvoxProjectModificationPause &operator=(const TvoxProjectModificationPause &) = delete;

private:
  TvoxProjectSettingsForm &FForm;
};

// The depth of a node in the maps-and-views tree: 0 a map, 1 a view.
int PostProcessingNodeLevel(const QTreeWidgetItem *ANode)
{
  int level = 0;
  for (const QTreeWidgetItem *parent = ANode ? ANode->parent() : nullptr; parent; parent = parent->parent())
    ++level;
  return level;
}

} // namespace

bool TvoxProjectSettingsForm::ApplyStoredLayerSettings(
    TGIS_LayerAbstract *ALayer, bool AProcessMembers, bool ACleanDefault,
    const std::function<void(QTreeWidgetItem *AFocused, const QString &AConfiguration)> &AUseConfiguration)
{
  if (!ALayer)
    throw Exception(QStringLiteral("Missing layer!"));
  QTreeWidgetItem *focused = FMapsAndViews->currentItem();
  if (!focused || PostProcessingNodeLevel(focused) > 1 || !FProjectFile)
    return false;
  QStringList parents;
  SetLayerParentsStringArray(ALayer, parents);
  const QString map = MapName(focused);
  const QString view = ViewName(focused);
  bool changed = false;
  QString project;
  if (auto *projectLayer = dynamic_cast<TGIS_LayerProject *>(ALayer)) {
    project = FProjectFile->GetMapLayerProjectString(map, parents, ALayer->Name(), false, false);
    if (project.isEmpty())
      project = TGIS_LayerProjectHelper::voxProjectAsString(*projectLayer, false);
    if (AProcessMembers)
      changed = LayersPostProcessing(projectLayer);
  }
  QString configuration;
  if (!view.isEmpty())
    configuration = FProjectFile->GetMapViewLayerConfigurationString(map, view, parents, ALayer->Name(), false, false);
  // A view shown with its map's states takes them as its own: from its first showing on, a view
  // keeps what the reader saw and set in it, whatever is switched on or off on its map later.
  const bool viewTakesMapStates = !view.isEmpty() && configuration.isEmpty();
  if (configuration.isEmpty())
    configuration = FProjectFile->GetMapLayerConfigurationString(map, parents, ALayer->Name(), false, false);
  ALayer->SetUseConfig(true);
  ALayer->SetConfigName(QString());
  if (!configuration.isEmpty()) {
    AUseConfiguration(focused, configuration);
    // Written also while a switch keeps the document locked: it is the view's first showing, not
    // a setting the switch applies.
    if (viewTakesMapStates && MayWriteDocument(*this, false)) {
      const bool stored = StoreLayerConfiguration(
          *FProjectFile, StoredLayerAddress(*this, focused, *StoredLayerOf(ALayer)), configuration);
      NoteDocumentChange(*this, stored);
      changed = stored || changed;
    }
  } else {
    QString current;
    TGIS_LayerAbstractHelper::voxWriteConfigEx(*ALayer, current);
    if (QTreeWidgetItem *activeMap = ActiveMapNode())
      changed = SaveDefaultLayersConfigurationIfNotExists(activeMap, ALayer, false,
                                                          ACleanDefault ? SimplifyLayerConfig(current) : current) ||
                changed;
    changed = SaveActiveMapViewsLayerPathWithoutDriverIfNotExists(ALayer, false) || changed;
    changed = SaveActiveMapLayerPathWithoutDriverIfNotExists(ALayer, false) || changed;
  }
  if (!project.isEmpty())
    SaveActiveMapLayerProject(ALayer, project, false);
  return changed;
}

bool TvoxProjectSettingsForm::LayerPostProcessing(TGIS_LayerAbstract *ALayer)
{
  return ApplyStoredLayerSettings(ALayer, true, false, [this, ALayer](QTreeWidgetItem *, const QString &AConfiguration) {
    // A stored configuration that cannot be read is reported; the next layer goes on.
    try {
      CheckConfigurationText(AConfiguration);
      TGIS_LayerAbstractHelper::voxReadConfigEx(*ALayer, AConfiguration);
    } catch (const std::exception &e) {
      const auto *error = dynamic_cast<const Exception *>(&e);
      voxAppHelper().ShowAndLogErrorMessage(
          QStringLiteral("Error: Configuration error. Please see the event log!"),
          QStringLiteral("Error: Configuration error. ") + (error ? error->Message() : QString::fromUtf8(e.what())));
      return;
    }
    if (TGIS_LayerAbstractHelper::voxIsVectorLayer(*ALayer) && FProjectSettingsDataModul)
      ApplyConfigurationBitmapsAndSymbols(*ALayer, AConfiguration, *FProjectSettingsDataModul, DBFileName);
  });
}

bool TvoxProjectSettingsForm::LayersPostProcessing(TGIS_LayerAbstract *AParentLayer)
{
  const TvoxLayerLevel level = TvoxLayerLevel::Of(*gvwMap, AParentLayer);
  if (!level.Valid())
    return false;
  // The layers are collected first: post-processing a layer must not disturb the walk.
  std::vector<TGIS_LayerAbstract *> layers;
  for (int i = 0; i < level.Count(); ++i)
    layers.push_back(level.At(i));
  bool changed = false;
  for (TGIS_LayerAbstract *layer : layers)
    if (layer)
      changed = LayerPostProcessing(layer) || changed;
  if (level.Parent) {
    if (TGIS_IniProject *own = TGIS_LayerProjectHelper::voxHasProjectFile(*level.Parent)
                                   ? TGIS_LayerProjectHelper::voxProjectFile(*level.Parent)
                                   : nullptr) {
      TStringList lines;
      lines.SetText(SimplifyMapOrLayerProject(TGIS_LayerProjectHelper::voxProjectAsString(*level.Parent, false)));
      own->IniObj()->SetStrings(lines);
    }
  }
  return changed;
}

void TvoxProjectSettingsForm::MapPostProcessing(const QString &AMapProject)
{
  if (FActiveMapOrViewName.isEmpty() || !TGIS_ViewerHelper::voxActive(*gvwMap))
    return;
  TvoxLayerListOwners storeAgain;
  bool changed = false;
  {
    TvoxViewerLockScope viewerLock(*gvwMap);
    // Each step runs whatever the one before found: a renamed layer does not excuse a missing one.
    changed = RenameLayers(nullptr, AMapProject, storeAgain, {});
    changed = CreateMissingLayers(nullptr, AMapProject, storeAgain, {}) || changed;
    const TvoxProjectModificationPause pause(*this);
    changed = RemoveMissingLayers(nullptr, storeAgain) || changed;
    changed = LayersPostProcessing(nullptr) || changed;
    for (const TvoxLayerListOwner &owner : storeAgain) {
      if (const auto *layer = std::get_if<TGIS_LayerAbstract *>(&owner)) {
        if (auto *project = dynamic_cast<TGIS_LayerProject *>(*layer))
          SaveActiveMapLayerProject(project, TGIS_LayerProjectHelper::voxProjectAsString(*project, false), false);
      } else {
        SaveActiveMapProject(false);
      }
    }
  }
  if (changed)
    gvwMap->InvalidateWholeMap();
}
