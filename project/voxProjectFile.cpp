/*
 * Implements the core that reads and edits nodes of the project tree by path. A path is walked
 * from the root one step at a time, each step looking up a named member and, when asked, creating
 * or replacing it from a template. Writing a node compares the stored text first, converts the new
 * text, then makes the parents and swaps the member, so AModified turns true only after the tree
 * was changed. Map projects have a looser comparison that looks at the layer list alone.
 */
#include "project/voxProjectFile.h"

#include "app/voxBasicFunctions.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/MemIniFile.h"
#include "project/voxJSONHelper.h"
#include "project/voxProjectNodes.h"

namespace {

// The first count steps of the path, taken with the get-or-add of the pair operations.
TJSONValue *Walk(TJSONValue *root, const TvoxNodeSteps &steps, size_t count, bool checkType, bool recreate)
{
  TJSONValue *current = root;
  for (size_t i = 0; i < count; ++i) {
    TJSONObject *parent = JSONObjectOf(current);
    const TvoxNodeStep &step = steps[i];
    // An empty name, or a section name outside the accepted ones, ends the walk with nullptr;
    // members made by earlier steps stay in place.
    if (!parent || step.Key.isEmpty() || (step.IsSection && !IsSettingsSectionName(step.Key)))
      return nullptr;
    bool changed = false;
    current = GetOrAddJSONPairValue(parent, step.Key, ProjectTemplate(step.Template), changed, checkType, recreate);
  }
  return current;
}

TMemIniFile IniOfText(const QString &text)
{
  TMemIniFile ini;
  SetMemIniFileText(ini, text);
  return ini;
}

bool SameLayerKey(const TMemIniFile &a, const TMemIniFile &b, const QString &section, const QString &key)
{
  const bool inA = a.ValueExists(section, key), inB = b.ValueExists(section, key);
  // A key missing on both sides counts as equal, but an empty value against a missing key does
  // not.
  if (inA != inB)
    return false;
  return !inA || a.ReadString(section, key, QString()).compare(b.ReadString(section, key, QString()),
                                                               Qt::CaseInsensitive) == 0;
}

// Whether two GIS project texts hold the same layers: the same "VarovEDE" presence and, section by
// section, the same "Path" and "Name" ignoring case.
bool SameLayerList(const TMemIniFile &a, const TMemIniFile &b)
{
  const QString main = QStringLiteral("VarovEDE");
  if (a.SectionExists(main) != b.SectionExists(main))
    return false;
  int n = 1;
  const auto layer = [](int number) { return QStringLiteral("VarovEDE Layer") + QString::number(number); };
  for (; a.SectionExists(layer(n)) && b.SectionExists(layer(n)); ++n)
    if (!SameLayerKey(a, b, layer(n), QStringLiteral("Path")) || !SameLayerKey(a, b, layer(n), QStringLiteral("Name")))
      return false;
  // Both texts must run out at the same number: with layers 1 and 2 against 1, 2 and 3 the loop
  // stops at 3 and this gives false. Sections behind a gap in the numbering are not looked at.
  return !a.SectionExists(layer(n)) && !b.SectionExists(layer(n));
}

} // namespace

TJSONValue *TvoxProjectFile::GetRootValue(bool ACheckType, bool ARecreate)
{
  if (!ACheckType)
    return RootNode();
  if (!RootNode() || !RootNode()->IsObject()) {
    if (!ARecreate) {
      Clear();
      return nullptr;
    }
    // The template is cloned because the document takes ownership of its root and later edits it.
    SetRootNode(ProjectTemplate(TvoxNodeTemplate::Root).Clone());
  }
  return RootNode();
}

QString TvoxProjectFile::GetRootString(bool ACheckType, bool ARecreate)
{
  return JSONToText(GetRootValue(ACheckType, ARecreate));
}

TJSONValue *TvoxProjectFile::NodeValue(const TvoxNodePath &APath, bool ACheckType, bool ARecreate)
{
  return Walk(GetRootValue(ACheckType, ARecreate), APath.Steps, APath.Steps.size(), ACheckType, ARecreate);
}

TJSONValue *TvoxProjectFile::ParentValue(const TvoxNodePath &APath, bool ACheckType, bool ARecreate)
{
  // The path must have at least one step; size() is unsigned, so an empty path would wrap around.
  return Walk(GetRootValue(ACheckType, ARecreate), APath.Steps, APath.Steps.size() - 1, ACheckType, ARecreate);
}

QString TvoxProjectFile::NodeString(const TvoxNodePath &APath, bool ACheckType, bool ARecreate)
{
  return TextOfNode(APath.Form, NodeValue(APath, ACheckType, ARecreate));
}

TJSONValue *TvoxProjectFile::SetNode(bool &AModified, const TvoxNodePath &APath, const QString &AValue)
{
  AModified = false;
  // A missing node reads as an empty text, so setting an empty text on it changes nothing and
  // gives nullptr.
  if (NodeString(APath, false, false) == AValue)
    return NodeValue(APath, false, false);
  // Everything that can fail on the given text fails before the document changes.
  std::unique_ptr<TJSONValue> value = NodeOfText(APath.Form, AValue);
  const TvoxNodeStep &last = APath.Last();
  if (last.IsSection && !IsSettingsSectionName(last.Key))
    throw Exception(APath.SectionError);
  if (last.Key.isEmpty())
    throw Exception(QStringLiteral("Missing attribute name!"));
  // A path that cannot be made is refused before any of it is made.
  TJSONObject *parent = CanBeMade(APath.ParentSteps()) ? JSONObjectOf(ParentValue(APath, true, true)) : nullptr;
  if (!parent)
    throw Exception(APath.ParentError);
  const int index = IndexOfJSONPair(parent, last.Key);
  if (index >= 0)
    parent->RemovePair(index);
  TJSONValue *stored = parent->AddPair(last.Key, std::move(value));
  AModified = true;
  return stored;
}

void TvoxProjectFile::DeleteNode(bool &AModified, const TvoxNodePath &APath)
{
  AModified = false;
  // Plain look-ups throughout, so a deletion does not create or repair anything on its way.
  if (!NodeValue(APath, false, false))
    return;
  TJSONObject *parent = JSONObjectOf(ParentValue(APath, false, false));
  const int index = IndexOfJSONPair(parent, APath.Last().Key);
  if (index < 0)
    return;
  // The very member the look-up found, whatever its letter case.
  parent->RemovePair(index);
  AModified = true;
}

TJSONValue *TvoxProjectFile::SetMapProject(bool &AModified, const QString &AMapName, const QString &AValue)
{
  AModified = false;
  const TvoxNodePath path = OwnerMemberPath(MapOwner(AMapName), QStringLiteral("Project"),
                                            TvoxNodeTemplate::EmptyObject, TvoxTextForm::INI);
  if (SameLayerList(IniOfText(AValue), IniOfText(NodeString(path, false, false))))
    return NodeValue(path, false, false);
  // Reached only when the layers differ. A missing map is created here, but an empty map name is
  // refused.
  TJSONObject *map = AMapName.isEmpty() ? nullptr : JSONObjectOf(NodeValue(MapPath(AMapName), true, true));
  if (!map)
    throw Exception(path.ParentError);
  const int index = IndexOfJSONPair(map, path.Last().Key);
  if (index >= 0)
    map->RemovePair(index);
  TJSONValue *project = map->AddPair(path.Last().Key, NodeOfText(TvoxTextForm::INI, AValue));
  AModified = true;
  return project;
}
