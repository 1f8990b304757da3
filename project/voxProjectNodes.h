#pragma once

#include "project/voxJSONValues.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The addresses of the project document's nodes. Every accessor of TvoxProjectFile names its node
// by a path of steps from the root; each step is a member key with the template its value is
// checked against and made from. A path also says the node's text form and the texts a setter
// raises when the node cannot be placed.

// The path of parent chapter or parent layer names that addresses a nested node, outermost first.
using TDynamicStringArray = QStringList;

// The forms in which accessors read and write a node as text.
enum class TvoxTextForm {
  JSON,    // compact JSON text
  INI,     // an object of objects as INI text, one level deep
  String,  // the string value itself
};

enum class TvoxNodeTemplate { Root, Map, View, Layer, Chapter, Settings, EmptyObject, EmptyString };

// The template's value, parsed once from its JSON literal.
const TJSONValue &ProjectTemplate(TvoxNodeTemplate ATemplate);
// The template's compact JSON text.
QString ProjectTemplateText(TvoxNodeTemplate ATemplate);

// The node's text in the form: compact JSON; INI text of an object (empty for anything else); the
// value of a string or number (empty for anything else). Empty for no node.
QString TextOfNode(TvoxTextForm AForm, const TJSONValue *ANode);
// The value a text in the form stands for: parsed JSON ("Wrong attribute value: " and the text
// when it does not parse), an object of one object per INI section holding its keys as strings,
// or a string.
std::unique_ptr<TJSONValue> NodeOfText(TvoxTextForm AForm, const QString &AText);

// "Editor", "Client" or "Common", exactly; any other name designates no settings section.
bool IsSettingsSectionName(const QString &AName);

struct TvoxNodeStep
{
  QString Key;
  TvoxNodeTemplate Template;
  // The step names a settings section: only the three section names designate one.
  bool IsSection = false;
};

using TvoxNodeSteps = std::vector<TvoxNodeStep>;

// Whether a walk with both flags set can reach the end of the steps: every name is given and
// every section step names one of the three sections. Only such paths can fail to be made.
bool CanBeMade(const TvoxNodeSteps &ASteps);

struct TvoxNodePath
{
  TvoxNodeSteps Steps;  // empty: the root
  TvoxTextForm Form = TvoxTextForm::JSON;
  // What a setter raises when the node's parent cannot be had as an object.
  QString ParentError;
  // What a setter raises when the last step names no settings section.
  QString SectionError;

  TvoxNodeSteps ParentSteps() const { return TvoxNodeSteps(Steps.begin(), Steps.end() - 1); }
  const TvoxNodeStep &Last() const { return Steps.back(); }
};

// A node that has settings: the root, a map, a view, a chapter, a map layer or a view layer. Kind
// and Names make the error texts ("map view layer", "m/v/l"); both are empty for the root.
struct TvoxNodeOwner
{
  TvoxNodeSteps Steps;
  QString Kind;
  QString Names;
  TvoxTextForm SettingsForm = TvoxTextForm::JSON;
};

// A tree of nodes that hold their children under one key: the chapters of the root, the layers of
// a map or of a view. A node is named by the path of its parents' names and its own name.
struct TvoxNodeTree
{
  TvoxNodeOwner Base;
  QString ChildrenKey;           // "Chapters" or "Layers"
  TvoxNodeTemplate NodeTemplate;
  QString ItemKind;              // "chapter" or "layer", for the texts of the holding node
  QString NodeKind;              // "chapter", "map layer" or "map view layer"
  QString ChildrenOfNodeError;   // "Chapter", "Map layers" or "Map view layers"
};

TvoxNodeOwner RootOwner();
TvoxNodeOwner MapOwner(const QString &AMapName);
TvoxNodeOwner MapViewOwner(const QString &AMapName, const QString &AViewName);

TvoxNodeTree ChapterTree();
TvoxNodeTree MapLayerTree(const QString &AMapName);
TvoxNodeTree MapViewLayerTree(const QString &AMapName, const QString &AViewName);

TvoxNodeOwner ChapterOwner(const TDynamicStringArray &AParentChapterNames, const QString &AChapterName);
TvoxNodeOwner MapLayerOwner(const QString &AMapName, const TDynamicStringArray &AParentLayerNames,
                            const QString &ALayerName);
TvoxNodeOwner MapViewLayerOwner(const QString &AMapName, const QString &AViewName,
                                const TDynamicStringArray &AParentLayerNames, const QString &ALayerName);

// The node of a tree as an owner of members and settings.
TvoxNodeOwner TreeNodeOwner(const TvoxNodeTree &ATree, const QStringList &AParentNames, const QString &AName);
// The node itself, held by the children object of its parent (or of the tree's base).
TvoxNodePath TreeNodePath(const TvoxNodeTree &ATree, const QStringList &AParentNames, const QString &AName);
// The children object of the node, or of the tree's base when AName is empty.
TvoxNodePath TreeChildrenPath(const TvoxNodeTree &ATree, const QStringList &AParentNames, const QString &AName);

// A member of an owner: its parent is the owner ("<Kind> node not exists! (<Names>)").
TvoxNodePath OwnerMemberPath(const TvoxNodeOwner &AOwner, const QString &AKey, TvoxNodeTemplate ATemplate,
                             TvoxTextForm AForm);
TvoxNodePath SettingsPath(const TvoxNodeOwner &AOwner);
// A section in JSON text form.
TvoxNodePath SettingsSectionPath(const TvoxNodeOwner &AOwner, const QString &ASection);
// The "Client" or "Editor" section in INI text form.
TvoxNodePath SettingsIniSectionPath(const TvoxNodeOwner &AOwner, const QString &ASection);
TvoxNodePath SettingsSectionParameterPath(const TvoxNodeOwner &AOwner, const QString &ASection,
                                          const QString &AParameterName);

TvoxNodePath MapsPath();
TvoxNodePath MapPath(const QString &AMapName);
TvoxNodePath MapViewsPath(const QString &AMapName);
TvoxNodePath MapViewPath(const QString &AMapName, const QString &AViewName);
