// The named node accessors of the project document, one table row per node: each row gives the
// node's path arguments and the expression of its path; the four accessors of every row are thin
// wrappers over the document's walk, text forms, setter and deleter.

#include "project/voxProjectFile.h"
#include "project/voxProjectFileTable.h"
#include "project/voxProjectNodes.h"

namespace {

// Turns each table row into member functions of TvoxProjectFile that differ only in the path they
// build. A row picks an owner (root, map, layer, view, chapter), a helper makes a TvoxNodePath
// from it, and the generated body hands that path to NodeValue, NodeString, SetNode or DeleteNode.
// The path is built anew in each call from that call's names, so the wrappers keep no state. This
// constant is the template kind of the "Project" and "Configuration" members; CreateOrRepair
// checks both against EmptyObject too, and the two choices must stay equal.
const TvoxNodeTemplate kObject = TvoxNodeTemplate::EmptyObject;
// Template kind of the plain text members. CreateOrRepair checks "Version", "Name" and "Caption"
// against the same EmptyString template, so changing the kind here alone would let the accessors
// make a member that the whole-document check then treats as mistyped and removes.
const TvoxNodeTemplate kString = TvoxNodeTemplate::EmptyString;

// Builds the path of a text member held directly by an owner; it only describes the place, and the
// look-up happens later in the function that receives the path. AKey is the JSON key, which need
// not match the accessor's name: the EditorName row uses "Name". Keys are case-sensitive and must
// agree with those in CreateOrRepair, or the accessors and the check would work on different
// members.
TvoxNodePath StringMember(const TvoxNodeOwner &AOwner, const char *AKey)
{
  // QLatin1String wraps the pointer without copying the characters, so AKey must stay alive while
  // the path is being built. The rows pass string literals, which live for the whole program. The
  // key must also be Latin-1, since UTF-8 bytes beyond ASCII would be read as separate characters.
  return OwnerMemberPath(AOwner, QLatin1String(AKey), kString, TvoxTextForm::String);
}

// Counterpart of StringMember for members that are JSON objects in the document but have INI as
// their text form. For example, the MapProject row gives the path of "Project" under
// MapOwner(AMapName): GetMapProjectValue passes it to NodeValue for the JSON node, and
// GetMapProjectString passes the same path to NodeString for the text.
TvoxNodePath IniMember(const TvoxNodeOwner &AOwner, const char *AKey)
{
  // Template and text form are a pair: the object template goes with INI, as the string template
  // goes with String above. Change them together, because one path serves both the value and the
  // text accessors of a row.
  return OwnerMemberPath(AOwner, QLatin1String(AKey), kObject, TvoxTextForm::INI);
}

} // namespace

// PARAMS is a parenthesised list, so (VOX_M, VOX_S) travels as one macro argument and then becomes
// the argument list of VOX_PARAMS_THEN. No comma is written after it, so VOX_PARAMS_THEN has to
// supply one for a filled list and none for (). The path expression is pasted into the body and
// uses parameter names such as AMapName directly, so a row's list must declare every name its
// expression mentions. The macro stands apart from VOX_NODE because the MapProject row takes the
// getters and the deleter without the generated setter.
#define VOX_GETTERS(Node, PARAMS, ...)                                                                                 \
  TJSONValue *TvoxProjectFile::Get##Node##Value(VOX_PARAMS_THEN PARAMS bool ACheckType, bool ARecreate)              \
  {                                                                                                                    \
    return NodeValue(__VA_ARGS__, ACheckType, ARecreate);                                                              \
  }                                                                                                                    \
  QString TvoxProjectFile::Get##Node##String(VOX_PARAMS_THEN PARAMS bool ACheckType, bool ARecreate)                 \
  {                                                                                                                    \
    return NodeString(__VA_ARGS__, ACheckType, ARecreate);                                                             \
  }

// Here AModified comes first and the path arguments follow, so the comma must come from
// VOX_THEN_PARAMS, in front of the list: the Version row yields DeleteVersion(bool &AModified),
// while the Map row adds its map argument after it. AModified is passed by reference straight to
// DeleteNode; the wrapper neither resets nor reads it, so the caller must initialise it. VOX_NODE,
// VOX_PARAMETER and the MapProject row all expand this macro, so a change to the signature reaches
// every deleter in the table and must be matched in the class declaration.
#define VOX_DELETER(Node, PARAMS, ...)                                                                                 \
  void TvoxProjectFile::Delete##Node(bool &AModified VOX_THEN_PARAMS PARAMS)                                         \
  {                                                                                                                    \
    DeleteNode(AModified, __VA_ARGS__);                                                                                \
  }

// Get<Node>Value, Get<Node>String, Set<Node> and Delete<Node>.
#define VOX_NODE(Node, PARAMS, ...)                                                                                    \
  VOX_GETTERS(Node, PARAMS, __VA_ARGS__)                                                                               \
  TJSONValue *TvoxProjectFile::Set##Node(bool &AModified, VOX_PARAMS_THEN PARAMS const QString &AValue)              \
  {                                                                                                                    \
    return SetNode(AModified, __VA_ARGS__, AValue);                                                                    \
  }                                                                                                                    \
  VOX_DELETER(Node, PARAMS, __VA_ARGS__)

// A settings parameter: its value and its deleter; the typed accessors write it.
#define VOX_PARAMETER(Node, PARAMS, ...)                                                                               \
  TJSONValue *TvoxProjectFile::Get##Node##Value(VOX_PARAMS_THEN PARAMS bool ACheckType, bool ARecreate)              \
  {                                                                                                                    \
    return NodeValue(__VA_ARGS__, ACheckType, ARecreate);                                                              \
  }                                                                                                                    \
  VOX_DELETER(Node, PARAMS, __VA_ARGS__)

// --- Root members
VOX_NODE(Version, (), StringMember(RootOwner(), "Version"))
VOX_NODE(EditorName, (), StringMember(RootOwner(), "Name"))
VOX_NODE(Settings, (), SettingsPath(RootOwner()))
VOX_NODE(SettingsClient, (), SettingsIniSectionPath(RootOwner(), QStringLiteral("Client")))
VOX_NODE(SettingsEditor, (), SettingsIniSectionPath(RootOwner(), QStringLiteral("Editor")))
VOX_NODE(SettingsSection, (VOX_S), SettingsSectionPath(RootOwner(), ASection))
VOX_PARAMETER(SettingsSectionParameter, (VOX_P), SettingsSectionParameterPath(RootOwner(), ASection, AParameterName))

// --- Maps
VOX_NODE(Maps, (), MapsPath())
VOX_NODE(Map, (VOX_M), MapPath(AMapName))
VOX_NODE(MapCaption, (VOX_M), StringMember(MapOwner(AMapName), "Caption"))
VOX_GETTERS(MapProject, (VOX_M), IniMember(MapOwner(AMapName), "Project"))
VOX_DELETER(MapProject, (VOX_M), IniMember(MapOwner(AMapName), "Project"))
VOX_NODE(MapSettings, (VOX_M), SettingsPath(MapOwner(AMapName)))
VOX_NODE(MapSettingsClient, (VOX_M), SettingsIniSectionPath(MapOwner(AMapName), QStringLiteral("Client")))
VOX_NODE(MapSettingsEditor, (VOX_M), SettingsIniSectionPath(MapOwner(AMapName), QStringLiteral("Editor")))
VOX_NODE(MapSettingsSection, (VOX_M, VOX_S), SettingsSectionPath(MapOwner(AMapName), ASection))
VOX_PARAMETER(MapSettingsSectionParameter, (VOX_M, VOX_P),
              SettingsSectionParameterPath(MapOwner(AMapName), ASection, AParameterName))

// --- Map layers
VOX_NODE(MapLayers, (VOX_ML), TreeChildrenPath(MapLayerTree(AMapName), AParentLayerNames, ALayerName))
VOX_NODE(MapLayer, (VOX_ML), TreeNodePath(MapLayerTree(AMapName), AParentLayerNames, ALayerName))
VOX_NODE(MapLayerConfiguration, (VOX_ML), IniMember(MapLayerOwner(AMapName, AParentLayerNames, ALayerName),
                                                    "Configuration"))
VOX_NODE(MapLayerPathWithoutDriver, (VOX_ML),
         StringMember(MapLayerOwner(AMapName, AParentLayerNames, ALayerName), "PathWithoutDriver"))
VOX_NODE(MapLayerProject, (VOX_ML), IniMember(MapLayerOwner(AMapName, AParentLayerNames, ALayerName), "Project"))
VOX_NODE(MapLayerSettings, (VOX_ML), SettingsPath(MapLayerOwner(AMapName, AParentLayerNames, ALayerName)))
VOX_NODE(MapLayerSettingsSection, (VOX_ML, VOX_S),
         SettingsSectionPath(MapLayerOwner(AMapName, AParentLayerNames, ALayerName), ASection))
VOX_PARAMETER(MapLayerSettingsSectionParameter, (VOX_ML, VOX_P),
              SettingsSectionParameterPath(MapLayerOwner(AMapName, AParentLayerNames, ALayerName), ASection,
                                           AParameterName))

// --- Views
VOX_NODE(MapViews, (VOX_M), MapViewsPath(AMapName))
VOX_NODE(MapView, (VOX_MV), MapViewPath(AMapName, AViewName))
VOX_NODE(MapViewCaption, (VOX_MV), StringMember(MapViewOwner(AMapName, AViewName), "Caption"))
VOX_NODE(MapViewSettings, (VOX_MV), SettingsPath(MapViewOwner(AMapName, AViewName)))
VOX_NODE(MapViewSettingsClient, (VOX_MV),
         SettingsIniSectionPath(MapViewOwner(AMapName, AViewName), QStringLiteral("Client")))
VOX_NODE(MapViewSettingsEditor, (VOX_MV),
         SettingsIniSectionPath(MapViewOwner(AMapName, AViewName), QStringLiteral("Editor")))
VOX_NODE(MapViewSettingsSection, (VOX_MV, VOX_S), SettingsSectionPath(MapViewOwner(AMapName, AViewName), ASection))
VOX_PARAMETER(MapViewSettingsSectionParameter, (VOX_MV, VOX_P),
              SettingsSectionParameterPath(MapViewOwner(AMapName, AViewName), ASection, AParameterName))

// --- View layers
VOX_NODE(MapViewLayers, (VOX_VL),
         TreeChildrenPath(MapViewLayerTree(AMapName, AViewName), AParentLayerNames, ALayerName))
VOX_NODE(MapViewLayer, (VOX_VL), TreeNodePath(MapViewLayerTree(AMapName, AViewName), AParentLayerNames, ALayerName))
VOX_NODE(MapViewLayerConfiguration, (VOX_VL),
         IniMember(MapViewLayerOwner(AMapName, AViewName, AParentLayerNames, ALayerName), "Configuration"))
VOX_NODE(MapViewLayerPathWithoutDriver, (VOX_VL),
         StringMember(MapViewLayerOwner(AMapName, AViewName, AParentLayerNames, ALayerName), "PathWithoutDriver"))
VOX_NODE(MapViewLayerSettings, (VOX_VL),
         SettingsPath(MapViewLayerOwner(AMapName, AViewName, AParentLayerNames, ALayerName)))
VOX_NODE(MapViewLayerSettingsSection, (VOX_VL, VOX_S),
         SettingsSectionPath(MapViewLayerOwner(AMapName, AViewName, AParentLayerNames, ALayerName), ASection))
VOX_PARAMETER(MapViewLayerSettingsSectionParameter, (VOX_VL, VOX_P),
              SettingsSectionParameterPath(MapViewLayerOwner(AMapName, AViewName, AParentLayerNames, ALayerName),
                                           ASection, AParameterName))

// --- Chapters
VOX_NODE(Chapters, (VOX_C), TreeChildrenPath(ChapterTree(), AParentChapterNames, AChapterName))
VOX_NODE(Chapter, (VOX_C), TreeNodePath(ChapterTree(), AParentChapterNames, AChapterName))
VOX_NODE(ChapterCaption, (VOX_C), StringMember(ChapterOwner(AParentChapterNames, AChapterName), "Caption"))
VOX_NODE(ChapterSettings, (VOX_C), SettingsPath(ChapterOwner(AParentChapterNames, AChapterName)))
VOX_NODE(ChapterSettingsClient, (VOX_C),
         SettingsIniSectionPath(ChapterOwner(AParentChapterNames, AChapterName), QStringLiteral("Client")))
VOX_NODE(ChapterSettingsEditor, (VOX_C),
         SettingsIniSectionPath(ChapterOwner(AParentChapterNames, AChapterName), QStringLiteral("Editor")))
VOX_NODE(ChapterSettingsSection, (VOX_C, VOX_S),
         SettingsSectionPath(ChapterOwner(AParentChapterNames, AChapterName), ASection))
VOX_PARAMETER(ChapterSettingsSectionParameter, (VOX_C, VOX_P),
              SettingsSectionParameterPath(ChapterOwner(AParentChapterNames, AChapterName), ASection, AParameterName))
