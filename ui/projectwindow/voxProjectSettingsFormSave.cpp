// The project window's writers of chapters, maps and views into its document, and the deletion
// of maps and views from it. The layer writers are in ...SaveLayers.cpp.

#include "ui/projectwindow/voxProjectSettingsForm.h"

#include "gis/viewer/GisLayerAbstract.h"
#include "project/voxProjectFile.h"
#include "services/GisViewerHelper.h"
#include "ui/mapcontrol/GisViewerWnd.h"
#include "ui/projectwindow/voxProjectSettingsFormSaveRules.h"

#include <QTreeWidget>

// --- Paths -----------------------------------------------------------------------------------------

void TvoxProjectSettingsForm::SetChapterParentsStringArray(const QTreeWidgetItem *AChapterNode,
                                                           QStringList &AParentChapterNames)
{
  AParentChapterNames = ChapterParentNames(AChapterNode);
}

void TvoxProjectSettingsForm::SetLayerParentsStringArray(const TGIS_LayerAbstract *ALayer,
                                                         QStringList &AParentLayerNames)
{
  AParentLayerNames.clear();
  if (!ALayer)
    return;
  // Walks outwards from the direct parent and prepends each name, so the list runs from the
  // outermost layer inwards: a layer in B, which lies in A, gives {A, B}. Its own name is not part
  // of the list. A top-level layer gives an empty list, as does a null one, because the list was
  // cleared first.
  for (const TGIS_LayerAbstract *parent = ALayer->ParentLayer(); parent; parent = parent->ParentLayer())
    AParentLayerNames.prepend(parent->Name());
}

// --- Chapters --------------------------------------------------------------------------------------

void TvoxProjectSettingsForm::SaveChapter(QTreeWidgetItem *AChapterNode, bool AForced)
{
  // Saves the whole subtree: SaveChapterChapters calls back here for each child, so a chapter's
  // caption is written before those of the chapters below it. There is no lock test here because
  // the steps make their own.
  SaveChapterCaption(AChapterNode, AForced);
  SaveChapterMapOrViewLink(AChapterNode, AForced);
  SaveChapterChapters(AChapterNode, AForced);
  SaveChapterSettings(AChapterNode, AForced);
}

void TvoxProjectSettingsForm::SaveChapterCaption(QTreeWidgetItem *AChapterNode, bool AForced)
{
  if (ProjectModificationLocked())
    return;
  // The node is checked before MayWriteDocument is asked, so the check also runs for calls that
  // then write nothing. The other writers here keep this order.
  CheckWriterChapterNode(AChapterNode);
  if (!MayWriteDocument(*this, AForced))
    return;
  QStringList parents;
  SetChapterParentsStringArray(AChapterNode, parents);
  bool modified = false;
  // The document finds the chapter by its parents' names plus its own name; the caption is only
  // the value stored there. The call reports through the flag whether anything changed, and
  // NoteDocumentChange gets that flag either way.
  FProjectFile->SetChapterCaption(modified, parents, AChapterNode->text(tlcChaptersName),
                                  AChapterNode->text(tlcChaptersCaption));
  NoteDocumentChange(*this, modified);
}

void TvoxProjectSettingsForm::SaveChapterMapOrViewLink(QTreeWidgetItem *AChapterNode, bool)
{
  if (!ProjectModificationLocked())
    CheckWriterChapterNode(AChapterNode);
}

void TvoxProjectSettingsForm::SaveChapterChapters(QTreeWidgetItem *AChapterNode, bool AForced)
{
  if (ProjectModificationLocked())
    return;
  CheckWriterChapterNode(AChapterNode);
  // A chapter without children ends the recursion. MayWriteDocument is not asked here, since each
  // child's caption writer asks it for itself.
  for (int i = 0; i < AChapterNode->childCount(); ++i)
    SaveChapter(AChapterNode->child(i), AForced);
}

void TvoxProjectSettingsForm::SaveChapterSettings(QTreeWidgetItem *AChapterNode, bool AForced)
{
  SaveChapterSettingsClient(AChapterNode, AForced);
}

void TvoxProjectSettingsForm::SaveChapterSettingsClient(QTreeWidgetItem *AChapterNode, bool)
{
  if (!ProjectModificationLocked())
    CheckWriterChapterNode(AChapterNode);
}

// Defines the SaveActive... variant of a chapter writer by pasting the name: Chapter gives
// SaveActiveChapter, which calls SaveChapter on the active chapter node. With no active chapter
// the call does nothing. A writer named here must take a node and the forced flag.
#define VOX_FOR_ACTIVE_CHAPTER(Method)                                                                                 \
  void TvoxProjectSettingsForm::SaveActive##Method(bool AForced)                                                       \
  {                                                                                                                    \
    if (QTreeWidgetItem *node = ActiveChapterNode())                                                                   \
      Save##Method(node, AForced);                                                                                     \
  }
VOX_FOR_ACTIVE_CHAPTER(Chapter)
VOX_FOR_ACTIVE_CHAPTER(ChapterCaption)
VOX_FOR_ACTIVE_CHAPTER(ChapterMapOrViewLink)
VOX_FOR_ACTIVE_CHAPTER(ChapterSettings)
VOX_FOR_ACTIVE_CHAPTER(ChapterSettingsClient)
#undef VOX_FOR_ACTIVE_CHAPTER

// --- Maps and views --------------------------------------------------------------------------------

void TvoxProjectSettingsForm::SaveMap(QTreeWidgetItem *AMapNode, bool AForced)
{
  // The layer steps, for the map and for its views, pass a focus test of their own. Saving a map
  // that is not focused therefore leaves its stored layer configurations as they are, while the
  // project step can still give it a first project text.
  SaveMapProject(AMapNode, AForced);
  SaveMapViews(AMapNode, AForced);
  SaveMapLayers(AMapNode, AForced);
  SaveMapSettings(AMapNode, AForced);
}

void TvoxProjectSettingsForm::SaveMapProject(QTreeWidgetItem *AMapNode, bool AForced)
{
  if (ProjectModificationLocked())
    return;
  CheckWriterMapNode(AMapNode);
  if (!MayWriteDocument(*this, AForced))
    return;
  const QString map = MapName(AMapNode);
  // Three cases follow. The active map with a shown project stores the viewer's simplified project
  // text. Otherwise a map that already has text in the document keeps it, and one with none gets
  // "{}", so it exists there with an empty project.
  bool modified = false;
  // Only a shown project stands for the map: a viewer without one would store the map empty.
  if (AMapNode == ActiveMapNode() && TGIS_ViewerHelper::voxActive(*gvwMap))
    FProjectFile->SetMapProject(modified, map,
                                SimplifyMapOrLayerProject(TGIS_ViewerHelper::voxProjectAsString(*gvwMap, false)));
  else if (FProjectFile->GetMapProjectString(map, false, false).isEmpty())
    FProjectFile->SetMapProject(modified, map, QStringLiteral("{}"));
  NoteDocumentChange(*this, modified);
}

void TvoxProjectSettingsForm::SaveMapViews(QTreeWidgetItem *AMapNode, bool AForced)
{
  if (ProjectModificationLocked())
    return;
  CheckWriterMapNode(AMapNode);
  for (QTreeWidgetItem *view : ViewNodesOf(AMapNode))
    SaveMapView(view, AForced);
}

void TvoxProjectSettingsForm::SaveMapLayers(QTreeWidgetItem *AMapNode, bool AForced)
{
  if (ProjectModificationLocked())
    return;
  CheckWriterMapNode(AMapNode);
  // The viewer holds the layers of one map at a time. Without this test, saving another map would
  // store the shown layers under that map's name.
  if (!IsFocusedMapOrViewNode(*this, AMapNode))
    return;
  for (const auto &layer : gvwMap->Items())
    SaveMapLayer(AMapNode, layer.get(), AForced);
}

void TvoxProjectSettingsForm::SaveMapSettings(QTreeWidgetItem *AMapNode, bool AForced)
{
  if (ProjectModificationLocked())
    return;
  CheckWriterMapNode(AMapNode);
  SaveMapSettingsClient(AMapNode, AForced);
}

void TvoxProjectSettingsForm::SaveMapView(QTreeWidgetItem *AViewNode, bool AForced)
{
  // Holds no lock test or node check of its own; both steps do that before anything else.
  SaveMapViewLayers(AViewNode, AForced);
  SaveMapViewSettings(AViewNode, AForced);
}

void TvoxProjectSettingsForm::SaveMapViewLayers(QTreeWidgetItem *AViewNode, bool AForced)
{
  if (ProjectModificationLocked())
    return;
  CheckWriterViewNode(AViewNode);
  // The layers come from the viewer, so they can only describe the view being shown. When
  // SaveMapViews runs through all views of a map, the others are passed over here and keep their
  // stored configurations.
  if (!IsFocusedMapOrViewNode(*this, AViewNode))
    return;
  for (const auto &layer : gvwMap->Items())
    SaveMapViewLayer(AViewNode, layer.get(), AForced);
}

void TvoxProjectSettingsForm::SaveMapViewSettings(QTreeWidgetItem *AViewNode, bool AForced)
{
  if (ProjectModificationLocked())
    return;
  CheckWriterViewNode(AViewNode);
  SaveMapViewSettingsClient(AViewNode, AForced);
}

// The same pasting for map writers, with the active map's node: MapProject gives
// SaveActiveMapProject, which the layer removal and reset call after changing the viewer. With no
// active map nothing is saved.
#define VOX_FOR_ACTIVE_MAP(Method)                                                                                     \
  void TvoxProjectSettingsForm::SaveActive##Method(bool AForced)                                                       \
  {                                                                                                                    \
    if (QTreeWidgetItem *node = ActiveMapNode())                                                                       \
      Save##Method(node, AForced);                                                                                     \
  }
VOX_FOR_ACTIVE_MAP(Map)
VOX_FOR_ACTIVE_MAP(MapProject)
VOX_FOR_ACTIVE_MAP(MapViews)
VOX_FOR_ACTIVE_MAP(MapLayers)
VOX_FOR_ACTIVE_MAP(MapSettings)
#undef VOX_FOR_ACTIVE_MAP

// --- Deleting maps and views -----------------------------------------------------------------------

void TvoxProjectSettingsForm::DeleteMap(QTreeWidgetItem *AMapNode, bool AForced)
{
  if (ProjectModificationLocked())
    return;
  CheckWriterMapNode(AMapNode);
  // A focused map is closed before its entry is deleted, and by the variant that leaves the
  // document alone, as an ordinary save on closing could write the map back.
  if (IsFocusedMapOrViewNode(*this, AMapNode))
    MapCloseWithoutActualizingProjectFile();
  if (!MayWriteDocument(*this, AForced))
    return;
  bool modified = false;
  // Only the document entry goes here. The tree node is left in place and must still exist at this
  // point, because the map's name is read from it.
  FProjectFile->DeleteMap(modified, MapName(AMapNode));
  NoteDocumentChange(*this, modified);
}

void TvoxProjectSettingsForm::DeleteMapView(QTreeWidgetItem *AViewNode, bool AForced)
{
  if (ProjectModificationLocked())
    return;
  CheckWriterViewNode(AViewNode);
  // A view is addressed through its map, so a node with no map above it has nothing to delete.
  if (!MapNode(AViewNode))
    return;
  // Only a focused view closes the viewer; deleting a view that is not focused leaves the shown
  // map open.
  if (IsFocusedMapOrViewNode(*this, AViewNode))
    MapCloseWithoutActualizingProjectFile();
  if (!MayWriteDocument(*this, AForced))
    return;
  bool modified = false;
  // Both names are needed: with a view "Print" under the maps "North" and "South", deleting the
  // one under "North" leaves the other.
  FProjectFile->DeleteMapView(modified, MapName(AViewNode), ViewName(AViewNode));
  NoteDocumentChange(*this, modified);
}
