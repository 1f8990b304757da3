// The check of a whole project document against its templates. A document held only in memory
// (no file name) is repaired: missing or mistyped members are made from their templates. A
// document bound to a file is not repaired: the first defect ends the check with False (a mistyped
// member has been removed by then, as every checked look-up does).

#include "project/voxJSONHelper.h"
#include "project/voxProjectFile.h"
#include "project/voxProjectNodes.h"

namespace {

class TreeCheck
{
public:
  TreeCheck(bool repair, bool editor) : FRepair(repair), FEditor(editor) {}

  // Each check answers whether the check goes on.

  bool Root(TJSONObject &root)
  {
    bool mapsExisted = false, chaptersExisted = false;
    TJSONObject *maps = nullptr, *chapters = nullptr;
    if (!Member(root, "Version", TvoxNodeTemplate::EmptyString) || !Member(root, "Name", TvoxNodeTemplate::EmptyString) ||
        !Settings(root) || !(maps = ObjectMember(root, "Maps", &mapsExisted)) ||
        !(chapters = ObjectMember(root, "Chapters", &chaptersExisted)))
      return false;
    return (!mapsExisted || Members(*maps, TvoxNodeTemplate::Map, &TreeCheck::Map)) &&
           (!chaptersExisted || Members(*chapters, TvoxNodeTemplate::Chapter, &TreeCheck::Chapter));
  }

private:
  using NodeCheck = bool (TreeCheck::*)(TJSONObject &);

  // The member checked against its template; nullptr when it is missing and may not be made.
  // existed: it was there, of the right kind, before the check.
  TJSONValue *Member(TJSONObject &parent, const char *key, TvoxNodeTemplate kind, bool *existed = nullptr)
  {
    bool changed = false;
    TJSONValue *value =
        GetOrAddJSONPairValue(&parent, QLatin1String(key), ProjectTemplate(kind), changed, true, FRepair);
    if (existed)
      *existed = value && !changed;
    return value;
  }

  TJSONObject *ObjectMember(TJSONObject &parent, const char *key, bool *existed = nullptr)
  {
    TJSONValue *value = Member(parent, key, TvoxNodeTemplate::EmptyObject, existed);
    return value ? value->AsObject() : nullptr;
  }

  bool Settings(TJSONObject &owner)
  {
    TJSONValue *settings = Member(owner, "Settings", TvoxNodeTemplate::Settings);
    if (!settings)
      return false;
    TJSONObject &sections = *settings->AsObject();
    return (!FEditor || ObjectMember(sections, "Editor")) && ObjectMember(sections, "Client") &&
           ObjectMember(sections, "Common");
  }

  // Every member of a holding object, from the last to the first. A member that is no object is
  // removed; in a repair it is made again from the template at the end, and the scan restarts.
  bool Members(TJSONObject &holder, TvoxNodeTemplate kind, NodeCheck check)
  {
    qsizetype i = holder.Count() - 1;
    while (i >= 0) {
      TJSONPair &pair = holder.Pairs(i);
      if (pair.Value()->IsObject()) {
        if (!(this->*check)(*pair.Value()->AsObject()))
          return false;
        --i;
        continue;
      }
      const QString name = pair.Name();
      holder.RemovePair(i);
      if (!FRepair)
        return false;
      holder.AddPair(name, ProjectTemplate(kind).Clone());
      i = holder.Count() - 1;
    }
    return true;
  }

  bool Map(TJSONObject &map)
  {
    bool layersExisted = false, viewsExisted = false;
    TJSONObject *layers = nullptr, *views = nullptr;
    if (!Member(map, "Caption", TvoxNodeTemplate::EmptyString) || !ObjectMember(map, "Project") || !Settings(map) ||
        !(layers = ObjectMember(map, "Layers", &layersExisted)))
      return false;
    if (layersExisted && !Members(*layers, TvoxNodeTemplate::Layer, &TreeCheck::Layer))
      return false;
    if (!(views = ObjectMember(map, "Views", &viewsExisted)))
      return false;
    return !viewsExisted || Members(*views, TvoxNodeTemplate::View, &TreeCheck::View);
  }

  bool View(TJSONObject &view)
  {
    TJSONObject *layers = nullptr;
    return Member(view, "Caption", TvoxNodeTemplate::EmptyString) && Settings(view) &&
           (layers = ObjectMember(view, "Layers")) && Members(*layers, TvoxNodeTemplate::Layer, &TreeCheck::Layer);
  }

  bool Layer(TJSONObject &layer)
  {
    TJSONObject *layers = nullptr;
    return ObjectMember(layer, "Configuration") && Settings(layer) && (layers = ObjectMember(layer, "Layers")) &&
           Members(*layers, TvoxNodeTemplate::Layer, &TreeCheck::Layer);
  }

  bool Chapter(TJSONObject &chapter)
  {
    TJSONObject *chapters = nullptr;
    return Member(chapter, "Caption", TvoxNodeTemplate::EmptyString) && Settings(chapter) &&
           (chapters = ObjectMember(chapter, "Chapters")) &&
           Members(*chapters, TvoxNodeTemplate::Chapter, &TreeCheck::Chapter);
  }

  const bool FRepair;
  const bool FEditor;
};

} // namespace

bool TvoxProjectFile::CreateOrRepair(bool AEditor)
{
  const bool repair = FileName().isEmpty();
  TJSONValue *root = RootNode();
  if (!root || !root->IsObject())
    root = GetRootValue(true, repair);
  if (!root)
    return false;
  return TreeCheck(repair, AEditor).Root(*root->AsObject()) || repair;
}
