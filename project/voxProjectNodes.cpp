/*
 * Builds the addresses of the project document's nodes without touching a document: each function
 * only lists steps from the root and prepares the error texts. Owners supply the steps, names and
 * settings form of a node that has settings, and trees add nested chapters or layers to an owner.
 * The path functions then append the last steps and choose the text form. Separately, the template
 * and text functions supply the values that steps refer to and convert nodes to and from text.
 */
#include "project/voxProjectNodes.h"

#include "app/voxBasicFunctions.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/MemIniFile.h"
#include "project/voxJSONHelper.h"
#include "project/voxJSONParser.h"

#include <array>
#include <memory>

namespace {

// Adjacent string literals join at compile time, so each template that carries settings embeds the
// same three sections. The section names must match those accepted by IsSettingsSectionName.
#define VOX_SETTINGS_TEMPLATE R"({"Editor":{},"Client":{},"Common":{}})"

// Every member of a template in the order of the document format, and empty.
constexpr std::array<const char *, 8> kTemplateTexts{
    R"({"Version":"","Name":"","Settings":)" VOX_SETTINGS_TEMPLATE R"(,"Maps":{},"Chapters":{}})",
    R"({"Caption":"","Project":{},"Views":{},"Layers":{},"Settings":)" VOX_SETTINGS_TEMPLATE "}",
    R"({"Caption":"","Layers":{},"Settings":)" VOX_SETTINGS_TEMPLATE "}",
    R"({"Configuration":{},"Layers":{},"PathWithoutDriver":"","Settings":)" VOX_SETTINGS_TEMPLATE "}",
    R"({"Caption":"","Chapters":{},"Settings":)" VOX_SETTINGS_TEMPLATE "}",
    VOX_SETTINGS_TEMPLATE,
    "{}",
    R"("")",
};

#undef VOX_SETTINGS_TEMPLATE

QString Capitalized(const QString &text)
{
  return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

// No separator is put before the first name: "" and "m" give "m", then "m" and "v" give "m/v". A
// slash inside a name is not escaped, so the result suits messages but cannot be split back into
// names.
QString JoinNames(const QString &names, const QString &name)
{
  return names.isEmpty() ? name : names + QLatin1Char('/') + name;
}

QString OwnerNodeError(const TvoxNodeOwner &owner)
{
  // An empty Kind marks the root, which has no names to show in brackets.
  if (owner.Kind.isEmpty())
    return QStringLiteral("Root node not exists!");
  return Capitalized(owner.Kind) + QStringLiteral(" node not exists! (") + owner.Names + QLatin1Char(')');
}

// Takes the steps by value, so a caller passing an owner's steps gets an extended copy and the
// owner stays unchanged. Callers that no longer need their list move it in.
TvoxNodeSteps Append(TvoxNodeSteps steps, std::initializer_list<TvoxNodeStep> more)
{
  steps.insert(steps.end(), more);
  return steps;
}

TvoxNodeSteps TreeNodeSteps(const TvoxNodeTree &tree, const QStringList &parents, const QString &name)
{
  TvoxNodeSteps steps = tree.Base.Steps;
  // Every level takes two steps, the children object and then the named node. For chapters with
  // parent "A" and name "B" the steps are Chapters, A, Chapters, B.
  for (const QString &parent : parents)
    steps = Append(std::move(steps), {{tree.ChildrenKey, TvoxNodeTemplate::EmptyObject}, {parent, tree.NodeTemplate}});
  return Append(std::move(steps), {{tree.ChildrenKey, TvoxNodeTemplate::EmptyObject}, {name, tree.NodeTemplate}});
}

TvoxNodePath MakePath(TvoxNodeSteps steps, TvoxTextForm form, QString parentError, QString sectionError = QString())
{
  return TvoxNodePath{std::move(steps), form, std::move(parentError), std::move(sectionError)};
}

} // namespace

const TJSONValue &ProjectTemplate(TvoxNodeTemplate ATemplate)
{
  // Parsing happens on the first call, and C++ makes this initialization safe between threads. If
  // it throws, the array stays uninitialized and the next call tries again. The returned
  // references stay valid until static objects are destroyed at exit.
  static const std::array<std::unique_ptr<TJSONValue>, kTemplateTexts.size()> parsed = [] {
    std::array<std::unique_ptr<TJSONValue>, kTemplateTexts.size()> values;
    for (size_t i = 0; i < values.size(); ++i) {
      values[i] = ParseJSONValue(QString::fromLatin1(kTemplateTexts[i]));
      if (!values[i])
        throw Exception(QStringLiteral("Wrong root value: ") + QString::fromLatin1(kTemplateTexts[i]));
    }
    return values;
  }();
  // The enumerator's number is the index, so TvoxNodeTemplate and kTemplateTexts must keep the
  // same order. A value outside the array makes at() throw.
  return *parsed.at(size_t(ATemplate));
}

QString ProjectTemplateText(TvoxNodeTemplate ATemplate)
{
  return QString::fromLatin1(kTemplateTexts.at(size_t(ATemplate)));
}

QString TextOfNode(TvoxTextForm AForm, const TJSONValue *ANode)
{
  if (!ANode)
    return QString();
  switch (AForm) {
  case TvoxTextForm::JSON: return JSONToText(ANode);
  case TvoxTextForm::INI: {
    // Only an object can supply sections, so other values give empty text before any conversion
    // starts.
    if (!ANode->IsObject())
      return QString();
    TMemIniFile ini;
    JSONToIni(ANode->AsObject(), &ini);
    return GetMemIniFileText(ini);
  }
  case TvoxTextForm::String: break;
  }
  return ANode->IsString() ? ANode->AsString()->Value() : QString();
}

std::unique_ptr<TJSONValue> NodeOfText(TvoxTextForm AForm, const QString &AText)
{
  switch (AForm) {
  case TvoxTextForm::JSON:
    // This case either returns a value or throws, so control cannot fall through into the INI
    // case.
    if (std::unique_ptr<TJSONValue> value = ParseJSONValue(AText))
      return value;
    throw Exception(QStringLiteral("Wrong attribute value: ") + AText);
  case TvoxTextForm::INI: {
    TMemIniFile ini;
    SetMemIniFileText(ini, AText);
    auto object = std::make_unique<TJSONObject>();
    IniToJSON(object.get(), &ini);
    return object;
  }
  case TvoxTextForm::String: break;
  }
  // Any text is accepted here, including an empty one, which becomes an empty JSON string and not
  // a missing node.
  return std::make_unique<TJSONString>(AText);
}

bool IsSettingsSectionName(const QString &AName)
{
  return AName == QLatin1String("Editor") || AName == QLatin1String("Client") || AName == QLatin1String("Common");
}

// An empty list passes, since the root needs no step. A settings path with section "Other" fails
// on its flagged step, while a map named "Other" passes because its step is not a section.
bool CanBeMade(const TvoxNodeSteps &ASteps)
{
  for (const TvoxNodeStep &step : ASteps)
    if (step.Key.isEmpty() || (step.IsSection && !IsSettingsSectionName(step.Key)))
      return false;
  return true;
}

TvoxNodeOwner RootOwner()
{
  // The empty Kind is tested elsewhere to choose the root's wording, so it must stay empty.
  return TvoxNodeOwner{{}, QString(), QString(), TvoxTextForm::JSON};
}

TvoxNodeOwner MapOwner(const QString &AMapName)
{
  return TvoxNodeOwner{{{QStringLiteral("Maps"), TvoxNodeTemplate::EmptyObject}, {AMapName, TvoxNodeTemplate::Map}},
                       QStringLiteral("map"), AMapName, TvoxTextForm::INI};
}

TvoxNodeOwner MapViewOwner(const QString &AMapName, const QString &AViewName)
{
  // Extends the map's own steps, giving Maps, m, Views, v for map "m" and view "v", with the names
  // shown as "m/v".
  return TvoxNodeOwner{Append(MapOwner(AMapName).Steps, {{QStringLiteral("Views"), TvoxNodeTemplate::EmptyObject},
                                                         {AViewName, TvoxNodeTemplate::View}}),
                       QStringLiteral("map view"), JoinNames(AMapName, AViewName), TvoxTextForm::INI};
}

TvoxNodeTree ChapterTree()
{
  // The last three strings fill ItemKind, NodeKind and ChildrenOfNodeError by position. Swapping
  // them would still compile but would mix up the error texts.
  return TvoxNodeTree{RootOwner(),          QStringLiteral("Chapters"), TvoxNodeTemplate::Chapter,
                      QStringLiteral("chapter"), QStringLiteral("chapter"), QStringLiteral("Chapter")};
}

TvoxNodeTree MapLayerTree(const QString &AMapName)
{
  return TvoxNodeTree{MapOwner(AMapName),     QStringLiteral("Layers"),    TvoxNodeTemplate::Layer,
                      QStringLiteral("layer"), QStringLiteral("map layer"), QStringLiteral("Map layers")};
}

TvoxNodeTree MapViewLayerTree(const QString &AMapName, const QString &AViewName)
{
  return TvoxNodeTree{MapViewOwner(AMapName, AViewName), QStringLiteral("Layers"),
                      TvoxNodeTemplate::Layer,           QStringLiteral("layer"),
                      QStringLiteral("map view layer"),  QStringLiteral("Map view layers")};
}

// Parent names go into the steps but not into the error names: layer "c" under "b" in map "m" is
// reported as "m/c".
TvoxNodeOwner TreeNodeOwner(const TvoxNodeTree &ATree, const QStringList &AParentNames, const QString &AName)
{
  // Chapters stand alone in error texts; layers are named after their map (and view).
  const QString names = ATree.Base.Kind.isEmpty() ? AName : JoinNames(ATree.Base.Names, AName);
  // Chapter settings are exchanged as INI, like those of maps and views, while layer settings use
  // JSON, like those of the root.
  const TvoxTextForm settingsForm =
      ATree.NodeTemplate == TvoxNodeTemplate::Chapter ? TvoxTextForm::INI : TvoxTextForm::JSON;
  return TvoxNodeOwner{TreeNodeSteps(ATree, AParentNames, AName), ATree.NodeKind, names, settingsForm};
}

TvoxNodePath TreeNodePath(const TvoxNodeTree &ATree, const QStringList &AParentNames, const QString &AName)
{
  // At the top level the holder is the base's children object, giving for example "Chapters node
  // not exists!". Deeper down the text blames the parent instead, as in "Parent layer node not
  // exists!".
  const QString error = AParentNames.isEmpty()
                            ? ATree.ChildrenKey + QStringLiteral(" node not exists!")
                            : QStringLiteral("Parent ") + ATree.ItemKind + QStringLiteral(" node not exists!");
  return MakePath(TreeNodeSteps(ATree, AParentNames, AName), TvoxTextForm::JSON, error);
}

TvoxNodePath TreeChildrenPath(const TvoxNodeTree &ATree, const QStringList &AParentNames, const QString &AName)
{
  const TvoxNodeStep children{ATree.ChildrenKey, TvoxNodeTemplate::EmptyObject};
  // An empty name selects the base's own children, and AParentNames is then ignored. For chapters
  // this is the single step Chapters with the error "Root node not exists!".
  if (AName.isEmpty())
    return MakePath(Append(ATree.Base.Steps, {children}), TvoxTextForm::JSON, OwnerNodeError(ATree.Base));
  const TvoxNodeOwner node = TreeNodeOwner(ATree, AParentNames, AName);
  // The children key is appended after the node itself, so for layer "l" of map "m" the steps are
  // Maps, m, Layers, l, Layers and the error ends in "(m/l)".
  return MakePath(Append(node.Steps, {children}), TvoxTextForm::JSON,
                  ATree.ChildrenOfNodeError + QStringLiteral(" node not exists! (") + node.Names + QLatin1Char(')'));
}

TvoxNodePath OwnerMemberPath(const TvoxNodeOwner &AOwner, const QString &AKey, TvoxNodeTemplate ATemplate,
                             TvoxTextForm AForm)
{
  return MakePath(Append(AOwner.Steps, {{AKey, ATemplate}}), AForm, OwnerNodeError(AOwner));
}

TvoxNodePath SettingsPath(const TvoxNodeOwner &AOwner)
{
  return OwnerMemberPath(AOwner, QStringLiteral("Settings"), TvoxNodeTemplate::Settings, AOwner.SettingsForm);
}

TvoxNodePath SettingsSectionPath(const TvoxNodeOwner &AOwner, const QString &ASection)
{
  // Only the steps of the settings path are reused. The parent is now the Settings object rather
  // than the owner, so the error texts are built anew. The section flag lets CanBeMade refuse
  // unknown names.
  const TvoxNodeSteps steps =
      Append(SettingsPath(AOwner).Steps, {{ASection, TvoxNodeTemplate::EmptyObject, /*IsSection=*/true}});
  if (AOwner.Kind.isEmpty())
    return MakePath(steps, TvoxTextForm::JSON, QStringLiteral("Settings node not exists!"),
                    QStringLiteral("Invalid settings section! (") + ASection + QLatin1Char(')'));
  // For map "m" and section "X" the texts are "Map settings node not exists! (m)" and "Invalid map
  // settings section! (m/X)".
  return MakePath(steps, TvoxTextForm::JSON,
                  Capitalized(AOwner.Kind) + QStringLiteral(" settings node not exists! (") + AOwner.Names +
                      QLatin1Char(')'),
                  QStringLiteral("Invalid ") + AOwner.Kind + QStringLiteral(" settings section! (") +
                      JoinNames(AOwner.Names, ASection) + QLatin1Char(')'));
}

TvoxNodePath SettingsIniSectionPath(const TvoxNodeOwner &AOwner, const QString &ASection)
{
  TvoxNodePath path = SettingsSectionPath(AOwner, ASection);
  path.Form = TvoxTextForm::INI;
  // Replaces the owner-specific text with the general one for every owner, while SectionError
  // keeps the owner's wording.
  path.ParentError = QStringLiteral("Settings node not exists!");
  return path;
}

TvoxNodePath SettingsSectionParameterPath(const TvoxNodeOwner &AOwner, const QString &ASection,
                                          const QString &AParameterName)
{
  // The section step keeps its flag although it is no longer last, so CanBeMade still refuses a
  // wrong section. SectionError stays empty because the last step is the parameter.
  return MakePath(Append(SettingsSectionPath(AOwner, ASection).Steps, {{AParameterName, TvoxNodeTemplate::EmptyString}}),
                  TvoxTextForm::String, QStringLiteral("Settings node not exists!"));
}

TvoxNodePath MapsPath()
{
  return OwnerMemberPath(RootOwner(), QStringLiteral("Maps"), TvoxNodeTemplate::EmptyObject, TvoxTextForm::JSON);
}

TvoxNodePath MapPath(const QString &AMapName)
{
  // The parent of a map is the Maps object, so the error names that object and not the map.
  return MakePath(MapOwner(AMapName).Steps, TvoxTextForm::JSON, QStringLiteral("Maps node not exists!"));
}

TvoxNodePath MapViewsPath(const QString &AMapName)
{
  return OwnerMemberPath(MapOwner(AMapName), QStringLiteral("Views"), TvoxNodeTemplate::EmptyObject,
                         TvoxTextForm::JSON);
}

TvoxNodePath MapViewPath(const QString &AMapName, const QString &AViewName)
{
  return MakePath(MapViewOwner(AMapName, AViewName).Steps, TvoxTextForm::JSON,
                  QStringLiteral("Map views node not exists! (") + AMapName + QLatin1Char(')'));
}

TvoxNodeOwner ChapterOwner(const TDynamicStringArray &AParentChapterNames, const QString &AChapterName)
{
  return TreeNodeOwner(ChapterTree(), AParentChapterNames, AChapterName);
}

TvoxNodeOwner MapLayerOwner(const QString &AMapName, const TDynamicStringArray &AParentLayerNames,
                            const QString &ALayerName)
{
  return TreeNodeOwner(MapLayerTree(AMapName), AParentLayerNames, ALayerName);
}

TvoxNodeOwner MapViewLayerOwner(const QString &AMapName, const QString &AViewName,
                                const TDynamicStringArray &AParentLayerNames, const QString &ALayerName)
{
  // The owner's names leave out the parent layers, giving "m/v/l" at any depth.
  return TreeNodeOwner(MapViewLayerTree(AMapName, AViewName), AParentLayerNames, ALayerName);
}
