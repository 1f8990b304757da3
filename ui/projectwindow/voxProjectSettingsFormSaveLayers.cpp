// The project window's writers of layers into its document: layers of maps and views, their
// configurations, paths and project texts, and the deletion of layers.

#include "ui/projectwindow/voxProjectSettingsForm.h"

#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisLayerProject.h"
#include "platform/rtl/Exception.h"
#include "project/voxProjectFile.h"
#include "services/GisLayerAbstractHelper.h"
#include "services/GisLayerProjectHelper.h"
#include "services/voxLayerKinds.h"
#include "ui/projectwindow/voxProjectSettingsFormSaveRules.h"

namespace {

// Takes the configuration from the live layer and not from the document, which is why the writers
// below call it only for the focused node.
QString CurrentLayerConfiguration(TGIS_LayerAbstract &ALayer)
{
  QString configuration;
  TGIS_LayerAbstractHelper::voxWriteConfigEx(ALayer, configuration);
  return configuration;
}

// The project text of a project layer, layer paths absolute; empty for any other layer.
QString ProjectLayerText(TGIS_LayerAbstract &ALayer)
{
  auto *project = dynamic_cast<TGIS_LayerProject *>(&ALayer);
  return project ? TGIS_LayerProjectHelper::voxProjectAsString(*project, false) : QString();
}

using TStoredEntryReader = QString (*)(TvoxProjectFile &, const TvoxStoredLayerAddress &);
using TLayerEntryWriter = void (TvoxProjectSettingsForm::*)(QTreeWidgetItem *, TGIS_LayerAbstract *, bool);

// A writer of a map's layer entry follows the shared rules, then checks the map node and the layer.
bool MayWriteMapLayerEntry(const TvoxProjectSettingsForm &AForm, QTreeWidgetItem *AMapNode,
                           const TGIS_LayerAbstract *ALayer, bool AForced)
{
  // The lock is tested before the checks that throw, so on a locked project even a missing node or
  // layer is passed over quietly.
  if (AForm.ProjectModificationLocked())
    return false;
  // Both checks come before the question about the document, so a wrong node or a missing layer
  // throws even when no document is open.
  CheckWriterMapNode(AMapNode);
  CheckWriterLayer(ALayer);
  return MayWriteDocument(AForm, AForced);
}

// Writes the layer's entry of the map only when the document has none; true when it wrote.
bool SaveMissingMapEntry(TvoxProjectSettingsForm &AForm, QTreeWidgetItem *AMapNode, TGIS_LayerAbstract *ALayer,
                         bool AForced, TStoredEntryReader AStored, TLayerEntryWriter AWrite)
{
  // Must come first: a true result also means that the document and the layer exist, and both are
  // dereferenced below.
  if (!MayWriteMapLayerEntry(AForm, AMapNode, ALayer, AForced))
    return false;
  // A sub-layer is looked up by the layer that owns the stored entry, so it counts as present when
  // its owner has one. An entry that exists but reads as empty text counts as missing.
  if (!AStored(*AForm.ProjectFile(), StoredLayerAddress(AForm, AMapNode, *StoredLayerOf(ALayer))).isEmpty())
    return false;
  (AForm.*AWrite)(AMapNode, ALayer, AForced);
  // True says that the writer was called; whether the document changed is noted by the writer
  // itself.
  return true;
}

// Writes the layer's entry of every view of the map that has none; true when any was written.
bool SaveMissingViewEntries(TvoxProjectSettingsForm &AForm, QTreeWidgetItem *AMapNode, TGIS_LayerAbstract *ALayer,
                            bool AForced, TStoredEntryReader AStored, TLayerEntryWriter AWrite)
{
  if (!MayWriteMapLayerEntry(AForm, AMapNode, ALayer, AForced))
    return false;
  TGIS_LayerAbstract *layer = StoredLayerOf(ALayer);
  bool wrote = false;
  // The entry is read inside the loop, right before each decision, because writing one view can
  // fill others: the configuration writer on the focused view also fills the map and the views
  // that have none. A list of empty views gathered beforehand would be out of date after that
  // write.
  for (QTreeWidgetItem *view : ViewNodesOf(AMapNode))
    if (AStored(*AForm.ProjectFile(), StoredLayerAddress(AForm, view, *layer)).isEmpty()) {
      (AForm.*AWrite)(view, ALayer, AForced);
      wrote = true;
    }
  return wrote;
}

} // namespace

// --- Layers of maps and views ------------------------------------------------------------------------

void TvoxProjectSettingsForm::SaveMapLayer(QTreeWidgetItem *AMapNode, TGIS_LayerAbstract *ALayer, bool AForced)
{
  SaveMapLayerConfiguration(AMapNode, ALayer, AForced);
  // The layer is tested again because on a locked project the call above returns before its own
  // check, so a null layer can get this far.
  if (ALayer && TGIS_LayerAbstractHelper::voxIsProjectLayer(*ALayer))
    SaveMapLayerProject(AMapNode, ALayer, AForced, ProjectLayerText(*ALayer));
}

void TvoxProjectSettingsForm::SaveMapViewLayer(QTreeWidgetItem *AViewNode, TGIS_LayerAbstract *ALayer, bool AForced)
{
  SaveMapViewLayerConfiguration(AViewNode, ALayer, AForced);
  // Project texts are kept for maps only, so the view's layer writes its text into the entry of
  // the map the view belongs to. The configuration above goes to the view itself.
  if (ALayer && TGIS_LayerAbstractHelper::voxIsProjectLayer(*ALayer))
    SaveMapLayerProject(MapNode(AViewNode), ALayer, AForced, ProjectLayerText(*ALayer));
}

// --- Configurations ----------------------------------------------------------------------------------

void TvoxProjectSettingsForm::SaveMapLayerConfiguration(QTreeWidgetItem *AMapNode, TGIS_LayerAbstract *ALayer,
                                                        bool AForced)
{
  if (!MayWriteMapLayerEntry(*this, AMapNode, ALayer, AForced))
    return;
  TGIS_LayerAbstract *layer = StoredLayerOf(ALayer);
  const TvoxStoredLayerAddress address = StoredLayerAddress(*this, AMapNode, *layer);
  // The live configuration is stored only for the focused map. For a map without focus a filled
  // entry is left alone and an empty one gets an empty configuration, so the live layer's state
  // does not reach a map it may not belong to.
  if (IsFocusedMapOrViewNode(*this, AMapNode)) {
    const QString configuration = CurrentLayerConfiguration(*layer);
    NoteDocumentChange(*this, StoreLayerConfiguration(*FProjectFile, address, configuration));
    // Runs after the map's own entry is stored, so it mainly serves the views: those without a
    // configuration start with this one, and the others keep theirs.
    SaveDefaultLayersConfigurationIfNotExists(AMapNode, layer, AForced, configuration);
  } else if (StoredLayerConfiguration(*FProjectFile, address).isEmpty()) {
    NoteDocumentChange(*this, StoreEmptyLayerConfiguration(*FProjectFile, address));
  }
}

void TvoxProjectSettingsForm::SaveMapViewLayerConfiguration(QTreeWidgetItem *AViewNode, TGIS_LayerAbstract *ALayer,
                                                            bool AForced)
{
  // The steps of the map's rule are written out here because that rule demands a map node and
  // would throw on a view.
  if (ProjectModificationLocked())
    return;
  CheckWriterViewNode(AViewNode);
  CheckWriterLayer(ALayer);
  QTreeWidgetItem *mapNode = MapNode(AViewNode);
  // A view outside a map has no address in the document, so it is skipped without an exception.
  if (!mapNode || !MayWriteDocument(*this, AForced))
    return;
  TGIS_LayerAbstract *layer = StoredLayerOf(ALayer);
  const TvoxStoredLayerAddress address = StoredLayerAddress(*this, AViewNode, *layer);
  if (IsFocusedMapOrViewNode(*this, AViewNode)) {
    const QString configuration = CurrentLayerConfiguration(*layer);
    NoteDocumentChange(*this, StoreLayerConfiguration(*FProjectFile, address, configuration));
    // Given the map node and not the view, so that the map and the sibling views without a
    // configuration are filled too.
    SaveDefaultLayersConfigurationIfNotExists(mapNode, layer, AForced, configuration);
  } else if (StoredLayerConfiguration(*FProjectFile, address).isEmpty()) {
    // A view without focus and without a configuration takes a copy of what the document holds for
    // its map; only when the map has none either does it get an empty one. The live layer is not
    // asked, since it shows the focused node.
    const QString mapConfiguration =
        StoredLayerConfiguration(*FProjectFile, StoredLayerAddress(*this, mapNode, *layer));
    NoteDocumentChange(*this, mapConfiguration.isEmpty()
                                  ? StoreEmptyLayerConfiguration(*FProjectFile, address)
                                  : StoreLayerConfiguration(*FProjectFile, address, mapConfiguration));
  }
}

// Fills only the gaps: of a map and two views where just the second view is empty, only that view
// is written. The result is true when the document changed.
bool TvoxProjectSettingsForm::SaveDefaultLayersConfigurationIfNotExists(QTreeWidgetItem *AMapNode,
                                                                        TGIS_LayerAbstract *ALayer, bool AForced,
                                                                        const QString &AConfiguration)
{
  if (!MayWriteMapLayerEntry(*this, AMapNode, ALayer, AForced))
    return false;
  TGIS_LayerAbstract *layer = StoredLayerOf(ALayer);
  bool changed = false;
  std::vector<QTreeWidgetItem *> nodes = ViewNodesOf(AMapNode);
  // The map is put before its views so that one loop handles both; the address of each node
  // decides whether the map's or the view's entry is meant.
  nodes.insert(nodes.begin(), AMapNode);
  for (QTreeWidgetItem *node : nodes) {
    const TvoxStoredLayerAddress address = StoredLayerAddress(*this, node, *layer);
    // The store call stands on the right of |=, which does not short-circuit, so it runs for every
    // empty node even after an earlier one has changed the document.
    if (StoredLayerConfiguration(*FProjectFile, address).isEmpty())
      changed |= StoreLayerConfiguration(*FProjectFile, address, AConfiguration);
  }
  NoteDocumentChange(*this, changed);
  return changed;
}

// Overwrites the configuration of the map and of all its views with the given text, whatever they
// held before. Use the variant above where existing configurations must survive.
void TvoxProjectSettingsForm::SaveDefaultLayersConfiguration(QTreeWidgetItem *AMapNode, TGIS_LayerAbstract *ALayer,
                                                             bool AForced, const QString &AConfiguration)
{
  if (!MayWriteMapLayerEntry(*this, AMapNode, ALayer, AForced))
    return;
  TGIS_LayerAbstract *layer = StoredLayerOf(ALayer);
  bool changed = StoreLayerConfiguration(*FProjectFile, StoredLayerAddress(*this, AMapNode, *layer), AConfiguration);
  for (QTreeWidgetItem *view : ViewNodesOf(AMapNode))
    changed |= StoreLayerConfiguration(*FProjectFile, StoredLayerAddress(*this, view, *layer), AConfiguration);
  // The changes are gathered and noted once, so the project is marked modified when at least one
  // entry differs.
  NoteDocumentChange(*this, changed);
}

bool TvoxProjectSettingsForm::SaveMapLayerConfigurationIfNotExists(QTreeWidgetItem *AMapNode,
                                                                   TGIS_LayerAbstract *ALayer, bool AForced)
{
  // What gets written depends on the focus, as the usual writer decides: the live configuration
  // for the focused map, an empty one otherwise. Both cases return true.
  return SaveMissingMapEntry(*this, AMapNode, ALayer, AForced, StoredLayerConfiguration,
                             &TvoxProjectSettingsForm::SaveMapLayerConfiguration);
}

bool TvoxProjectSettingsForm::SaveMapViewsLayerConfigurationIfNotExists(QTreeWidgetItem *AMapNode,
                                                                        TGIS_LayerAbstract *ALayer, bool AForced)
{
  // Views without focus get the map's stored configuration where there is one, so saving the map's
  // entry first gives them more than an empty one.
  return SaveMissingViewEntries(*this, AMapNode, ALayer, AForced, StoredLayerConfiguration,
                                &TvoxProjectSettingsForm::SaveMapViewLayerConfiguration);
}

// --- Paths ---------------------------------------------------------------------------------------

void TvoxProjectSettingsForm::SaveMapLayerPathWithoutDriver(QTreeWidgetItem *AMapNode, TGIS_LayerAbstract *ALayer,
                                                            bool AForced)
{
  if (!MayWriteMapLayerEntry(*this, AMapNode, ALayer, AForced))
    return;
  TGIS_LayerAbstract *layer = StoredLayerOf(ALayer);
  // The path comes from the layer that owns the entry, not from the sub-layer passed in, so that
  // address and path belong to the same layer.
  NoteDocumentChange(*this, StoreLayerPath(*FProjectFile, StoredLayerAddress(*this, AMapNode, *layer), layer->Path()));
}

void TvoxProjectSettingsForm::SaveMapViewLayerPathWithoutDriver(QTreeWidgetItem *AViewNode, TGIS_LayerAbstract *ALayer,
                                                                bool AForced)
{
  if (ProjectModificationLocked())
    return;
  CheckWriterViewNode(AViewNode);
  CheckWriterLayer(ALayer);
  // As for configurations, the node and layer checks throw, while a view without a map or a
  // document that may not be written ends the call quietly.
  if (!MapNode(AViewNode) || !MayWriteDocument(*this, AForced))
    return;
  TGIS_LayerAbstract *layer = StoredLayerOf(ALayer);
  NoteDocumentChange(*this,
                     StoreLayerPath(*FProjectFile, StoredLayerAddress(*this, AViewNode, *layer), layer->Path()));
}

bool TvoxProjectSettingsForm::SaveMapLayerPathWithoutDriverIfNotExists(QTreeWidgetItem *AMapNode,
                                                                       TGIS_LayerAbstract *ALayer, bool AForced)
{
  // The path writer does not depend on the focus, so a missing path is filled for any map node.
  return SaveMissingMapEntry(*this, AMapNode, ALayer, AForced, StoredLayerPath,
                             &TvoxProjectSettingsForm::SaveMapLayerPathWithoutDriver);
}

bool TvoxProjectSettingsForm::SaveMapViewsLayerPathWithoutDriverIfNotExists(QTreeWidgetItem *AMapNode,
                                                                            TGIS_LayerAbstract *ALayer, bool AForced)
{
  // Each view is judged by its own stored path; a path already stored for the map does not count
  // for its views.
  return SaveMissingViewEntries(*this, AMapNode, ALayer, AForced, StoredLayerPath,
                                &TvoxProjectSettingsForm::SaveMapViewLayerPathWithoutDriver);
}

// --- Project texts of project layers ------------------------------------------------------------------

void TvoxProjectSettingsForm::SaveMapLayerProject(QTreeWidgetItem *AMapNode, TGIS_LayerAbstract *ALayer, bool AForced,
                                                  const QString &AProject)
{
  if (ProjectModificationLocked())
    return;
  CheckWriterMapNode(AMapNode);
  CheckWriterLayer(ALayer);
  TGIS_LayerAbstract *layer = StoredLayerOf(ALayer);
  // The type is tested on the owning layer, so a sub-layer of a project layer is accepted. The
  // test comes before the document is asked, so a wrong type throws even when nothing could be
  // written.
  if (!TGIS_LayerAbstractHelper::voxIsProjectLayer(*layer))
    throw Exception(QStringLiteral("Invalid layer type layer!"));
  if (!MayWriteDocument(*this, AForced))
    return;
  const TvoxStoredLayerAddress address = StoredLayerAddress(*this, AMapNode, *layer);
  bool modified = false;
  // The text is simplified before it is handed over, so the document compares and keeps the
  // simplified form. The address is used without its view part, as this entry exists for maps
  // only.
  FProjectFile->SetMapLayerProject(modified, address.Map, address.Parents, address.Name,
                                   SimplifyMapOrLayerProject(AProject));
  NoteDocumentChange(*this, modified);
}

bool TvoxProjectSettingsForm::SaveMapLayerProjectIfNotExists(QTreeWidgetItem *AMapNode, TGIS_LayerAbstract *ALayer,
                                                             bool AForced, const QString &AProject)
{
  if (!MayWriteMapLayerEntry(*this, AMapNode, ALayer, AForced))
    return false;
  const TvoxStoredLayerAddress address = StoredLayerAddress(*this, AMapNode, *StoredLayerOf(ALayer));
  // A stored text ends the call before the layer type is looked at, so a layer that is no project
  // layer throws only when nothing is stored for it.
  if (!FProjectFile->GetMapLayerProjectString(address.Map, address.Parents, address.Name, false, false).isEmpty())
    return false;
  SaveMapLayerProject(AMapNode, ALayer, AForced, AProject);
  return true;
}

// --- The same for the active map ------------------------------------------------------------------

// The active map's form of a writer: nothing while locked (False), "Missing layer!" for no layer,
// nothing (False) without an active map.
#define VOX_FOR_ACTIVE_MAP_LAYER(Result, Method, PARAMS, ARGS)                                                         \
  Result TvoxProjectSettingsForm::SaveActive##Method PARAMS                                                            \
  {                                                                                                                    \
    if (ProjectModificationLocked())                                                                                   \
      return Result();                                                                                                 \
    CheckWriterLayer(ALayer);                                                                                          \
    QTreeWidgetItem *node = ActiveMapNode();                                                                           \
    if (!node)                                                                                                         \
      return Result();                                                                                                 \
    return Save##Method ARGS;                                                                                          \
  }
// The argument list can name node because the macro's body declares it. In the forms with a
// project text the caller gives the text before the forced flag, and the argument list swaps them
// for the method of the map. For the void form, Result() is a void expression, which a void
// function may return.
VOX_FOR_ACTIVE_MAP_LAYER(bool, MapLayerConfigurationIfNotExists, (TGIS_LayerAbstract * ALayer, bool AForced),
                         (node, ALayer, AForced))
VOX_FOR_ACTIVE_MAP_LAYER(bool, MapViewsLayerConfigurationIfNotExists, (TGIS_LayerAbstract * ALayer, bool AForced),
                         (node, ALayer, AForced))
VOX_FOR_ACTIVE_MAP_LAYER(bool, MapLayerPathWithoutDriverIfNotExists, (TGIS_LayerAbstract * ALayer, bool AForced),
                         (node, ALayer, AForced))
VOX_FOR_ACTIVE_MAP_LAYER(bool, MapViewsLayerPathWithoutDriverIfNotExists, (TGIS_LayerAbstract * ALayer, bool AForced),
                         (node, ALayer, AForced))
VOX_FOR_ACTIVE_MAP_LAYER(void, MapLayerProject,
                         (TGIS_LayerAbstract * ALayer, const QString &AProject, bool AForced),
                         (node, ALayer, AForced, AProject))
VOX_FOR_ACTIVE_MAP_LAYER(bool, MapLayerProjectIfNotExists,
                         (TGIS_LayerAbstract * ALayer, const QString &AProject, bool AForced),
                         (node, ALayer, AForced, AProject))
#undef VOX_FOR_ACTIVE_MAP_LAYER

// --- Deleting layers -----------------------------------------------------------------------------

void TvoxProjectSettingsForm::DeleteMapLayer(QTreeWidgetItem *AMapNode, TGIS_LayerAbstract *ALayer, bool AForced)
{
  // The same rule as for writing: nothing on a locked project, an exception for a wrong node or a
  // missing layer.
  if (!MayWriteMapLayerEntry(*this, AMapNode, ALayer, AForced))
    return;
  // The address is built from the layer as passed, without going up to the owner as the writers
  // do, so a sub-layer does not address its owner's entry.
  NoteDocumentChange(*this, DeleteStoredLayer(*FProjectFile, StoredLayerAddress(*this, AMapNode, *ALayer)));
}

void TvoxProjectSettingsForm::DeleteMapViewLayer(QTreeWidgetItem *AViewNode, TGIS_LayerAbstract *ALayer, bool AForced)
{
  if (ProjectModificationLocked())
    return;
  CheckWriterViewNode(AViewNode);
  CheckWriterLayer(ALayer);
  // The document is reached only after this test, which also covers the case that none is open.
  if (!MapNode(AViewNode) || !MayWriteDocument(*this, AForced))
    return;
  NoteDocumentChange(*this, DeleteStoredLayer(*FProjectFile, StoredLayerAddress(*this, AViewNode, *ALayer)));
}

void TvoxProjectSettingsForm::DeleteMapViewsLayer(QTreeWidgetItem *AMapNode, TGIS_LayerAbstract *ALayer, bool AForced)
{
  if (!MayWriteMapLayerEntry(*this, AMapNode, ALayer, AForced))
    return;
  // Removes the layer from the views only; the map's own entry needs DeleteMapLayer. The loop
  // changes the document and not the tree, so the list of view nodes stays valid, and every call
  // repeats the checks for its view.
  for (QTreeWidgetItem *view : ViewNodesOf(AMapNode))
    DeleteMapViewLayer(view, ALayer, AForced);
}

void TvoxProjectSettingsForm::DeleteActiveMapLayer(TGIS_LayerAbstract *ALayer, bool AForced)
{
  // The layer is checked only in the call, so without an active map even a null layer is passed
  // over, unlike in the active map's writers above, which throw first.
  if (QTreeWidgetItem *node = ActiveMapNode())
    DeleteMapLayer(node, ALayer, AForced);
}

void TvoxProjectSettingsForm::DeleteActiveMapViewsLayer(TGIS_LayerAbstract *ALayer, bool AForced)
{
  // With a view selected it still concerns all views of the active map, as it starts from the map
  // node.
  if (QTreeWidgetItem *node = ActiveMapNode())
    DeleteMapViewsLayer(node, ALayer, AForced);
}
