// The walks of the project document: counts, positions and names over the chapter tree, the layer
// trees of maps and views, and the list of maps each followed by its views. Every look-up passes
// the caller's flags on (the program walks with both False, so walking never changes the document).

#include "project/voxJSONHelper.h"
#include "project/voxProjectFile.h"
#include "project/voxProjectNodes.h"

namespace {

// Accepts null, so a look-up result can be tested directly. The counting and index walks use it to
// decide what is a node: a member that is not an object gets no number and is not descended into.
bool IsObject(const TJSONValue *value)
{
  return value && value->IsObject();
}

// The names of the members, taken before a walk that may change the object (a walk with both flags
// set repairs what it visits).
QStringList MemberNames(const TJSONObject *object)
{
  // Null gives an empty list, so a walk over a missing container simply does nothing. The names
  // are copies, and the walks look each member up again by its path instead of holding on to a
  // pair.
  QStringList names;
  if (object)
    for (const TJSONPair &pair : *object)
      names << pair.Name();
  return names;
}

// A path with one more name, unless the name is empty.
TDynamicStringArray Below(TDynamicStringArray path, const QString &name)
{
  // The path is taken by value, so the caller's own stays as it is. An empty name stands for the
  // top of a tree: [A] and B give [A, B], while an empty path and an empty name give an empty
  // path.
  if (!name.isEmpty())
    path << name;
  return path;
}

// The "Chapters" object that a path of chapter names names: the root's for an empty path, else
// that of the chapter named by its last element under its other elements.
TJSONObject *ChaptersNamedBy(TvoxProjectFile &document, const TDynamicStringArray &path, bool checkType, bool recreate)
{
  // Splits the path into the holder and its parents: [A, B] asks for the chapters of B under [A],
  // and [A] for those of A under an empty path.
  const QString holder = path.isEmpty() ? QString() : path.last();
  return JSONObjectOf(document.GetChaptersValue(path.mid(0, path.size() - 1), holder, checkType, recreate));
}

} // namespace

// --- Trees (chapters, map layers, view layers)

int TvoxProjectFile::TreeAbsoluteCount(const TvoxNodeTree &ATree, const TDynamicStringArray &AParentNames,
                                       const QString &AName, bool ACheckType, bool ARecreate)
{
  // Counts the nodes below the named one at every depth, without the node itself; an empty AName
  // counts the whole tree. For A with children B and C, followed by D, the sum is (1 + 2) + (1 +
  // 0) = 4.
  const TJSONObject *children = JSONObjectOf(NodeValue(TreeChildrenPath(ATree, AParentNames, AName), ACheckType, ARecreate));
  const TDynamicStringArray path = Below(AParentNames, AName);
  int count = 0;
  for (const QString &name : MemberNames(children))
    if (IsObject(NodeValue(TreeNodePath(ATree, path, name), ACheckType, ARecreate)))
      count += 1 + TreeAbsoluteCount(ATree, path, name, ACheckType, ARecreate);
  return count;
}

// Numbers the nodes from 1 in document order, each parent before its children, with ACount shared
// by all levels of the recursion. On entry the names describe the top of the subtree to search; on
// a hit they describe the node found. For A with children B and C, followed by D, index 3 returns
// C with AParentNames [A].
TJSONValue *TvoxProjectFile::TreeVisit(const TvoxNodeTree &ATree, int AIndex, int &ACount,
                                       TDynamicStringArray &AParentNames, QString &AName, bool ACheckType,
                                       bool ARecreate)
{
  // Has to come before AName is appended to the path, because the children are looked up by
  // parents and name separately.
  const TJSONObject *children = JSONObjectOf(NodeValue(TreeChildrenPath(ATree, AParentNames, AName), ACheckType, ARecreate));
  // Remembered here because the loop overwrites AName. It also tells the end of the method whether
  // a name was appended that must come off again.
  const bool descended = !AName.isEmpty();
  if (descended)
    AParentNames << AName;
  for (const QString &name : MemberNames(children)) {
    AName = name;
    TJSONValue *node = NodeValue(TreeNodePath(ATree, AParentNames, name), ACheckType, ARecreate);
    if (!IsObject(node))
      continue;
    // Counted before the descent, in the same order as TreeAbsoluteCount, so with an unchanged
    // document the valid indexes run from 1 to that count.
    if (++ACount == AIndex)
      return node;
    // A hit returns at once and leaves the path as it stands, which is how the caller learns the
    // parents. After a miss the inner call has restored the path, so the next sibling is looked up
    // under the right parents.
    if (TJSONValue *found = TreeVisit(ATree, AIndex, ACount, AParentNames, AName, ACheckType, ARecreate))
      return found;
  }
  // Nothing in this subtree: the names describe its top again.
  AName = descended ? AParentNames.takeLast() : QString();
  return nullptr;
}

// The two names are input as well as output: empty ones search the whole tree, others only what
// lies below that node. On a miss, or for an index below 1, both are cleared, so a caller that
// wants to search the same subtree again has to set them anew.
TJSONValue *TvoxProjectFile::TreeValueByIndex(const TvoxNodeTree &ATree, int AIndex, TDynamicStringArray &AParentNames,
                                              QString &AName, bool ACheckType, bool ARecreate)
{
  int count = 0;
  TJSONValue *found = AIndex < 1 ? nullptr : TreeVisit(ATree, AIndex, count, AParentNames, AName, ACheckType, ARecreate);
  if (!found) {
    AParentNames.clear();
    AName.clear();
  }
  return found;
}

// Lists the direct children only. Members that are not objects are included, unlike in the
// counting walks, so the length of this list need not match the number of nodes they see.
TDynamicStringArray TvoxProjectFile::TreeChildNames(const TvoxNodeTree &ATree, const TDynamicStringArray &AParentNames,
                                                    const QString &AName, bool ACheckType, bool ARecreate)
{
  return MemberNames(JSONObjectOf(NodeValue(TreeChildrenPath(ATree, AParentNames, AName), ACheckType, ARecreate)));
}

// AParentNames runs down to the direct parent of the node, whose child container holds the name to
// change. AModified becomes True only when RenameJSONPair reports a change.
void TvoxProjectFile::RenameTreeNode(bool &AModified, const TvoxNodeTree &ATree, const TDynamicStringArray &AParentNames,
                                     const QString &AOldName, const QString &ANewName)
{
  AModified = false;
  // The old name is looked up with both flags False first. An unknown name therefore ends here,
  // before the look-up below, which has both flags set and might create nodes.
  if (!NodeValue(TreeNodePath(ATree, AParentNames, AOldName), false, false) || !RootNode())
    return;
  // The last parent is the holder and the rest its path: for [A, B] the pair is renamed among the
  // children of B under [A], and for an empty list at the top of the tree.
  const QString parent = AParentNames.isEmpty() ? QString() : AParentNames.last();
  TJSONObject *holding =
      JSONObjectOf(NodeValue(TreeChildrenPath(ATree, AParentNames.mid(0, AParentNames.size() - 1), parent), true, true));
  if (holding && RenameJSONPair(holding, AOldName, ANewName))
    AModified = true;
}

// Serves map layers and view layers alike, and an empty AViewName is what marks a map layer. When
// the index finds nothing the record comes back unfilled and both layer names are cleared.
TLayerJSONRec TvoxProjectFile::LayerRecByIndex(const TvoxNodeTree &ATree, int AIndex, const QString &AMapName,
                                               const QString &AViewName, TDynamicStringArray &AParentLayerNames,
                                               QString &ALayerName, bool ACheckType, bool ARecreate)
{
  TLayerJSONRec rec;
  if (TreeValueByIndex(ATree, AIndex, AParentLayerNames, ALayerName, ACheckType, ARecreate)) {
    // Built only after the search, since TreeValueByIndex has just set the two names it is made
    // from.
    const TvoxNodeOwner layer = TreeNodeOwner(ATree, AParentLayerNames, ALayerName);
    const auto member = [&](const char *key, TvoxNodeTemplate kind, TvoxTextForm form) {
      return NodeString(OwnerMemberPath(layer, QLatin1String(key), kind, form), ACheckType, ARecreate);
    };
    rec.MapName = AMapName;
    rec.ViewName = AViewName;
    rec.Name = ALayerName;
    // Project is filled for map layers only; for a view layer the field stays as the record was
    // created.
    if (AViewName.isEmpty())
      rec.Project = member("Project", TvoxNodeTemplate::EmptyObject, TvoxTextForm::INI);
    rec.Configuration = member("Configuration", TvoxNodeTemplate::EmptyObject, TvoxTextForm::INI);
    // The key ends in Driver and the field in Drive. The look-up goes by the key's text, so
    // changing its spelling here would miss the values already in documents.
    rec.PathWithoutDrive = member("PathWithoutDriver", TvoxNodeTemplate::EmptyString, TvoxTextForm::String);
    // Tells a map layer (0) from a view layer (1). It is not the depth in the tree: a layer nested
    // three deep in a map still gets 0.
    rec.Level = AViewName.isEmpty() ? 0 : 1;
  }
  // TreeValueByIndex has already cleared the names after a miss; this test also covers a layer
  // that was found but has an empty name.
  if (rec.Name.isEmpty()) {
    AParentLayerNames.clear();
    ALayerName.clear();
  }
  return rec;
}

// --- Chapters

int TvoxProjectFile::GetChaptersAbsoluteCount(const TDynamicStringArray &AParentChapterNames,
                                              const QString &AChapterName, bool ACheckType, bool ARecreate)
{
  return TreeAbsoluteCount(ChapterTree(), AParentChapterNames, AChapterName, ACheckType, ARecreate);
}

TJSONValue *TvoxProjectFile::GetChapterValueByIndex(int AIndex, TDynamicStringArray &AParentChapterNames,
                                                    QString &AChapterName, bool ACheckType, bool ARecreate)
{
  return TreeValueByIndex(ChapterTree(), AIndex, AParentChapterNames, AChapterName, ACheckType, ARecreate);
}

// Finds the chapter by its number in the tree walk and then reads its fields through the names
// which that walk has set. ADefaultParemeterValue applies to the link alone, not to the caption.
TChapterJSONRec TvoxProjectFile::GetChapterRecByIndex(int AIndex, TDynamicStringArray &AParentChapterNames,
                                                      QString &AChapterName, const QString &ADefaultParemeterValue,
                                                      bool ACheckType, bool ARecreate)
{
  TChapterJSONRec rec;
  if (GetChapterValueByIndex(AIndex, AParentChapterNames, AChapterName, ACheckType, ARecreate)) {
    rec.Name = AChapterName;
    rec.Caption = GetChapterCaptionString(AParentChapterNames, AChapterName, ACheckType, ARecreate);
    // The result can be ignored because GetParameter puts the default into MapOrViewLink when the
    // parameter is missing.
    GetChapterSettingsSectionParameter<QString>(AParentChapterNames, AChapterName, QStringLiteral("Common"),
                                                QStringLiteral("MapOrViewLink"), rec.MapOrViewLink,
                                                ADefaultParemeterValue, ACheckType, ARecreate);
  }
  if (rec.Name.isEmpty()) {
    AParentChapterNames.clear();
    AChapterName.clear();
  }
  return rec;
}

// Searches from the level given by AParentChapterNames downwards and leaves there the parents of
// the chapter found. With X inside A and an empty start path, the direct look-up fails, the
// descent into A succeeds, and the path becomes [A].
TJSONValue *TvoxProjectFile::ChapterByName(const QString &AName, TDynamicStringArray &AParentChapterNames,
                                           bool ACheckType, bool ARecreate)
{
  // A direct child wins over a deeper chapter of the same name, and the path is then already
  // right.
  if (TJSONValue *direct = GetChapterValue(AParentChapterNames, AName, ACheckType, ARecreate))
    return direct;
  TJSONObject *chapters = ChaptersNamedBy(*this, AParentChapterNames, ACheckType, ARecreate);
  // Siblings are tested by name before any of them is descended into.
  for (const QString &name : MemberNames(chapters)) {
    // The name is a member of this level although the direct look-up returned nothing. The search
    // goes no deeper and leaves the matter to GetOrAddJSONPairValue below.
    if (name == AName)
      break;
    // Each branch works on its own copy of the path, which replaces the caller's only on a hit.
    // The inner call may have made it longer: X inside C inside A comes back as [A, C].
    TDynamicStringArray below = AParentChapterNames + QStringList{name};
    if (TJSONValue *found = ChapterByName(AName, below, ACheckType, ARecreate)) {
      AParentChapterNames = below;
      return found;
    }
  }
  // Without a chapters object at this level there is nothing to search or add to, and the path is
  // cleared. When the object exists but the name is not found, the path keeps the start level.
  if (!chapters) {
    AParentChapterNames.clear();
    return nullptr;
  }
  // The helper asks for a change flag, but it is dropped here, so callers are not told whether the
  // look-up altered the document.
  bool changed = false;
  return GetOrAddJSONPairValue(chapters, AName, ProjectTemplate(TvoxNodeTemplate::Chapter), changed, ACheckType,
                               ARecreate);
}

TJSONValue *TvoxProjectFile::GetChapterValueByName(const QString &AName, TDynamicStringArray &AParentChapterNames,
                                                   bool ACheckType, bool ARecreate)
{
  // An empty name is turned away before the search, and AParentChapterNames stays as the caller
  // passed it.
  if (AName.isEmpty())
    return nullptr;
  return ChapterByName(AName, AParentChapterNames, ACheckType, ARecreate);
}

QString TvoxProjectFile::GetChapterStringByName(const QString &AName, TDynamicStringArray &AParentChapterNames,
                                                bool ACheckType, bool ARecreate)
{
  return JSONToText(GetChapterValueByName(AName, AParentChapterNames, ACheckType, ARecreate));
}

// Searches below a node the caller supplies by reading its pairs directly, so nothing is created
// or repaired. Each member is tested and then descended into before the next one. With X inside A
// and another X after A, this returns the one inside A, whereas ChapterByName prefers the direct
// child.
TJSONValue *TvoxProjectFile::GetChapterParamsByName(const QString &AChapterName, int &APosition,
                                                    TDynamicStringArray &AParentChapterNames, TJSONValue *AStartNode,
                                                    const QString &AStartNodeName)
{
  TJSONObject *start = JSONObjectOf(AStartNode);
  if (!start)
    return nullptr;
  TJSONObject *chapters = nullptr;
  // Takes the first member called Chapters that is an object; one of another type is passed over.
  for (TJSONPair &pair : *start)
    if (pair.Name() == QLatin1String("Chapters") && pair.Value()->IsObject()) {
      chapters = pair.Value()->AsObject();
      break;
    }
  if (!chapters)
    return nullptr;
  for (qsizetype i = 0; i < chapters->Count(); ++i) {
    TJSONPair &member = chapters->Pairs(i);
    if (!member.Value()->IsObject())
      continue;
    // The length before this member is kept so that the names added for it can be cut off again.
    // An empty AStartNodeName, as for the root, adds nothing to the path.
    const qsizetype length = AParentChapterNames.size();
    if (!AStartNodeName.isEmpty())
      AParentChapterNames << AStartNodeName;
    if (member.Name() == AChapterName) {
      // A zero-based position among all members, those that are not objects included: after one
      // such member, the first chapter has position 1. This differs from the numbers of the index
      // walks, which start at 1 and skip them.
      APosition = int(i);
      return member.Value();
    }
    // Removes any earlier position before the descent. If there is no object member to look at,
    // APosition keeps the caller's value, so the returned pointer decides whether it means
    // anything.
    APosition = -1;
    // The member's name is passed as the next start name, and the inner call appends it. That is
    // how the path grows by one name for each level.
    if (TJSONValue *found =
            GetChapterParamsByName(AChapterName, APosition, AParentChapterNames, member.Value(), member.Name()))
      return found;
    // Undoes this member's addition; otherwise the start name would be appended once more for
    // every sibling tried.
    AParentChapterNames.resize(length);
  }
  return nullptr;
}

// Returns the first member in document order whatever its type, or null when there is no chapters
// object or it is empty.
TJSONValue *TvoxProjectFile::GetFirstChapterValue(const TDynamicStringArray &AParentChapterNames, bool ACheckType,
                                                  bool ARecreate)
{
  TJSONObject *chapters = ChaptersNamedBy(*this, AParentChapterNames, ACheckType, ARecreate);
  return chapters && chapters->Count() > 0 ? chapters->Pairs(0).Value() : nullptr;
}

// Gives the name of the member whose value GetFirstChapterValue returns, not its JSON text as
// GetChapterStringByName does.
QString TvoxProjectFile::GetFirstChapterString(const TDynamicStringArray &AParentChapterNames, bool ACheckType,
                                               bool ARecreate)
{
  TJSONObject *chapters = ChaptersNamedBy(*this, AParentChapterNames, ACheckType, ARecreate);
  return chapters && chapters->Count() > 0 ? chapters->Pairs(0).Name() : QString();
}

// --- Map layers and view layers

void TvoxProjectFile::RenameMapLayer(bool &AModified, const QString &AMapName,
                                     const TDynamicStringArray &AParentLayerNames, const QString &AOldLayerName,
                                     const QString &ANewLayerName)
{
  RenameTreeNode(AModified, MapLayerTree(AMapName), AParentLayerNames, AOldLayerName, ANewLayerName);
}

TDynamicStringArray TvoxProjectFile::GetMapLayerNames(const QString &AMapName,
                                                      const TDynamicStringArray &AParentLayerNames,
                                                      const QString &ALayerName, bool ACheckType, bool ARecreate)
{
  return TreeChildNames(MapLayerTree(AMapName), AParentLayerNames, ALayerName, ACheckType, ARecreate);
}

int TvoxProjectFile::GetMapLayersAbsoluteCount(const QString &AMapName, const TDynamicStringArray &AParentLayerNames,
                                               const QString &ALayerName, bool ACheckType, bool ARecreate)
{
  return TreeAbsoluteCount(MapLayerTree(AMapName), AParentLayerNames, ALayerName, ACheckType, ARecreate);
}

TJSONValue *TvoxProjectFile::GetMapLayerValueByIndex(int AIndex, const QString &AMapName,
                                                     TDynamicStringArray &AParentLayerNames, QString &ALayerName,
                                                     bool ACheckType, bool ARecreate)
{
  return TreeValueByIndex(MapLayerTree(AMapName), AIndex, AParentLayerNames, ALayerName, ACheckType, ARecreate);
}

TLayerJSONRec TvoxProjectFile::GetMapLayerRecByIndex(int AIndex, const QString &AMapName,
                                                     TDynamicStringArray &AParentLayerNames, QString &ALayerName,
                                                     bool ACheckType, bool ARecreate)
{
  // The empty view name makes LayerRecByIndex treat the node as a map layer, so Project is read
  // and Level is 0.
  return LayerRecByIndex(MapLayerTree(AMapName), AIndex, AMapName, QString(), AParentLayerNames, ALayerName,
                         ACheckType, ARecreate);
}

void TvoxProjectFile::RenameMapViewLayer(bool &AModified, const QString &AMapName, const QString &AViewName,
                                         const TDynamicStringArray &AParentLayerNames, const QString &AOldLayerName,
                                         const QString &ANewLayerName)
{
  RenameTreeNode(AModified, MapViewLayerTree(AMapName, AViewName), AParentLayerNames, AOldLayerName, ANewLayerName);
}

TDynamicStringArray TvoxProjectFile::GetMapViewLayerNames(const QString &AMapName, const QString &AViewName,
                                                          const TDynamicStringArray &AParentLayerNames,
                                                          const QString &ALayerName, bool ACheckType, bool ARecreate)
{
  return TreeChildNames(MapViewLayerTree(AMapName, AViewName), AParentLayerNames, ALayerName, ACheckType, ARecreate);
}

int TvoxProjectFile::GetMapViewLayersAbsoluteCount(const QString &AMapName, const QString &AViewName,
                                                   const TDynamicStringArray &AParentLayerNames,
                                                   const QString &ALayerName, bool ACheckType, bool ARecreate)
{
  return TreeAbsoluteCount(MapViewLayerTree(AMapName, AViewName), AParentLayerNames, ALayerName, ACheckType,
                           ARecreate);
}

TJSONValue *TvoxProjectFile::GetMapViewLayerValueByIndex(int AIndex, const QString &AMapName, const QString &AViewName,
                                                         TDynamicStringArray &AParentLayerNames, QString &ALayerName,
                                                         bool ACheckType, bool ARecreate)
{
  return TreeValueByIndex(MapViewLayerTree(AMapName, AViewName), AIndex, AParentLayerNames, ALayerName, ACheckType,
                          ARecreate);
}

TLayerJSONRec TvoxProjectFile::GetMapViewLayerRecByIndex(int AIndex, const QString &AMapName, const QString &AViewName,
                                                         TDynamicStringArray &AParentLayerNames, QString &ALayerName,
                                                         bool ACheckType, bool ARecreate)
{
  // AViewName must not be empty here, as LayerRecByIndex would then fill the record as for a map
  // layer.
  return LayerRecByIndex(MapViewLayerTree(AMapName, AViewName), AIndex, AMapName, AViewName, AParentLayerNames,
                         ALayerName, ACheckType, ARecreate);
}

// --- Maps and views as one list

int TvoxProjectFile::GetMapOrViewAbsoluteCount(const QString &AMapName, bool ACheckType, bool ARecreate)
{
  // An empty name counts all maps and their views; a map's name counts just its views, without the
  // map. The first case calls the second for each map: M1 with two views and M2 with none give (1
  // + 2) + (1 + 0) = 4.
  int count = 0;
  if (AMapName.isEmpty()) {
    for (const QString &map : MemberNames(JSONObjectOf(GetMapsValue(ACheckType, ARecreate))))
      if (IsObject(GetMapValue(map, ACheckType, ARecreate)))
        count += 1 + GetMapOrViewAbsoluteCount(map, ACheckType, ARecreate);
  } else {
    for (const QString &view : MemberNames(JSONObjectOf(GetMapViewsValue(AMapName, ACheckType, ARecreate))))
      if (IsObject(GetMapViewValue(AMapName, view, ACheckType, ARecreate)))
        ++count;
  }
  return count;
}

// Uses the order of GetMapOrViewAbsoluteCount, each map followed by its views and numbered from 1.
// With views V1 and V2 in M1 and a second map M2, index 3 is V2 and index 4 is M2.
TJSONValue *TvoxProjectFile::GetMapOrViewValueByIndex(int AIndex, QString &AMapName, QString &AViewName,
                                                      bool ACheckType, bool ARecreate)
{
  // The names are pure output here, unlike in the tree walks, and stay empty when the index is out
  // of range.
  AMapName.clear();
  AViewName.clear();
  if (AIndex < 1)
    return nullptr;
  int count = 0;
  for (const QString &map : MemberNames(JSONObjectOf(GetMapsValue(ACheckType, ARecreate)))) {
    TJSONValue *mapValue = GetMapValue(map, ACheckType, ARecreate);
    if (!IsObject(mapValue))
      continue;
    // Only the map name is set. The empty AViewName is what tells MapOrViewRec later that the
    // entry is a map.
    if (++count == AIndex) {
      AMapName = map;
      return mapValue;
    }
    for (const QString &view : MemberNames(JSONObjectOf(GetMapViewsValue(map, ACheckType, ARecreate)))) {
      TJSONValue *viewValue = GetMapViewValue(map, view, ACheckType, ARecreate);
      // The order of the tests matters: the count may go up only for a view that is an object, or
      // the indexes would drift from the absolute count.
      if (IsObject(viewValue) && ++count == AIndex) {
        AMapName = map;
        AViewName = view;
        return viewValue;
      }
    }
  }
  return nullptr;
}

// AFound is only tested for being an object; the fields are read through the names, so these must
// belong to the same node. For anything else, null included, the record comes back unfilled.
TMapOrViewJSONRec TvoxProjectFile::MapOrViewRec(TJSONValue *AFound, const QString &AMapName, const QString &AViewName,
                                                bool ACheckType, bool ARecreate)
{
  TMapOrViewJSONRec rec;
  if (!IsObject(AFound))
    return rec;
  rec.MapName = AMapName;
  rec.ViewName = AViewName;
  // A view gets Level 1 and no Project text; a map gets Level 0 and both texts.
  if (!AViewName.isEmpty()) {
    rec.Caption = GetMapViewCaptionString(AMapName, AViewName, ACheckType, ARecreate);
    rec.Level = 1;
  } else {
    rec.Caption = GetMapCaptionString(AMapName, ACheckType, ARecreate);
    rec.Project = GetMapProjectString(AMapName, ACheckType, ARecreate);
    rec.Level = 0;
  }
  return rec;
}

TMapOrViewJSONRec TvoxProjectFile::GetMapOrViewRecByIndex(int AIndex, QString &AMapName, QString &AViewName,
                                                          bool ACheckType, bool ARecreate)
{
  TJSONValue *found = GetMapOrViewValueByIndex(AIndex, AMapName, AViewName, ACheckType, ARecreate);
  return MapOrViewRec(found, AMapName, AViewName, ACheckType, ARecreate);
}

// AMapName also steers the search. If it is set, only the views of that map are tried; if it is
// empty, a map called AName comes first and then the first view of that name in any map. With a
// map Roads and a view Roads in map City, an empty AMapName finds the map and City finds the view.
TJSONValue *TvoxProjectFile::GetMapOrViewValueByName(const QString &AName, QString &AMapName, QString &AViewName,
                                                     bool ACheckType, bool ARecreate)
{
  // Sets both names only when the view exists, so maps tried without success leave no trace in the
  // output.
  const auto viewOf = [&](const QString &map) -> TJSONValue * {
    TJSONValue *view = GetMapViewValue(map, AName, ACheckType, ARecreate);
    if (view) {
      AMapName = map;
      AViewName = AName;
    }
    return view;
  };
  TJSONValue *found = nullptr;
  if (AName.isEmpty()) {
    // Nothing to look for.
  } else if (!AMapName.isEmpty()) {
    found = viewOf(AMapName);
  } else if ((found = GetMapValue(AName, ACheckType, ARecreate))) {
    // A map has no view name, so one left over from an earlier call is removed.
    AMapName = AName;
    AViewName.clear();
  } else {
    for (const QString &map : MemberNames(JSONObjectOf(GetMapsValue(ACheckType, ARecreate))))
      if ((found = viewOf(map)))
        break;
  }
  // A miss clears AMapName too, even if the caller had set it to limit the search. After a hit it
  // stays set, so the next search with the same variable covers that map's views only unless it is
  // cleared first.
  if (!found) {
    AMapName.clear();
    AViewName.clear();
  }
  return found;
}

QString TvoxProjectFile::GetMapOrViewStringByName(const QString &AName, QString &AMapName, QString &AViewName,
                                                  bool ACheckType, bool ARecreate)
{
  return JSONToText(GetMapOrViewValueByName(AName, AMapName, AViewName, ACheckType, ARecreate));
}

TMapOrViewJSONRec TvoxProjectFile::GetMapOrViewRecByName(const QString &AName, QString &AMapName, QString &AViewName,
                                                         bool ACheckType, bool ARecreate)
{
  // The search fills both names before they are used for the record. After a miss found is null
  // and the record stays unfilled.
  TJSONValue *found = GetMapOrViewValueByName(AName, AMapName, AViewName, ACheckType, ARecreate);
  return MapOrViewRec(found, AMapName, AViewName, ACheckType, ARecreate);
}

TJSONValue *TvoxProjectFile::GetMapOrViewProjectValueByName(const QString &AName, QString &AMapName,
                                                            QString &AViewName, bool ACheckType, bool ARecreate)
{
  // Works for a view as well as for a map, and anything found that is not an object counts as
  // nothing.
  TJSONObject *found = JSONObjectOf(GetMapOrViewValueByName(AName, AMapName, AViewName, ACheckType, ARecreate));
  // Needed by the helper but not passed on, so a caller with ARecreate set does not learn from
  // this method whether Project was added.
  bool changed = false;
  return found ? GetOrAddJSONPairValue(found, QStringLiteral("Project"), ProjectTemplate(TvoxNodeTemplate::EmptyObject),
                                       changed, ACheckType, ARecreate)
               : nullptr;
}

QString TvoxProjectFile::GetMapOrViewProjectStringByName(const QString &AName, QString &AMapName, QString &AViewName,
                                                         bool ACheckType, bool ARecreate)
{
  return TextOfNode(TvoxTextForm::INI,
                    GetMapOrViewProjectValueByName(AName, AMapName, AViewName, ACheckType, ARecreate));
}
