#pragma once

#include "project/voxProjectFile.h"
#include "ui/projectwindow/voxSettingsWriteThrough.h"

#include <QString>

#include <optional>

class QTreeWidgetItem;
class TvoxProjectSettingsForm;

// The map (View empty) or view whose settings a writer of the project window reads and writes.
struct TvoxSettingsNode
{
  QString Map;
  QString View;
};

// The rules every settings writer shares, for a node expected on ALevel (0 map, 1 view): nothing
// (nullopt) while project modification is locked, without a document, for a view without a map
// node, or while the window is closing unless AForced; "Invalid map node!" or "Invalid view node!"
// for a node on another level, and for no node when ARaiseWithoutNode (else nothing).
std::optional<TvoxSettingsNode> SettingsWriterNode(const TvoxProjectSettingsForm &AForm, QTreeWidgetItem *ANode,
                                                   int ALevel, bool AForced, bool ARaiseWithoutNode);
// The node of a tree node on either level, without checks.
TvoxSettingsNode SettingsNodeOf(const TvoxProjectSettingsForm &AForm, QTreeWidgetItem *ANode);

// The parameter exists in the node's section (its value does not matter).
bool NodeSettingExists(TvoxProjectFile &ADocument, const TvoxSettingsNode &ANode, const QString &ASection,
                       const QString &AParameterName);

// Typed read with default; true when the parameter was present and readable.
template <typename T>
bool ReadNodeSetting(TvoxProjectFile &ADocument, const TvoxSettingsNode &ANode, const QString &ASection,
                     const QString &AParameterName, T &AValue, const T &ADefault)
{
  if (ANode.View.isEmpty())
    return ADocument.GetMapSettingsSectionParameter<T>(ANode.Map, ASection, AParameterName, AValue, ADefault, true,
                                                       false);
  return ADocument.GetMapViewSettingsSectionParameter<T>(ANode.Map, ANode.View, ASection, AParameterName, AValue,
                                                         ADefault, true, false);
}

// Typed write into the window's document; true when it changed.
template <typename T>
bool WriteNodeSetting(TvoxProjectFile &ADocument, const TvoxSettingsNode &ANode, const QString &ASection,
                      const QString &AParameterName, const T &AValue)
{
  bool modified = false;
  if (ANode.View.isEmpty())
    ADocument.SetMapSettingsSectionParameter<T>(modified, ANode.Map, ASection, AParameterName, AValue);
  else
    ADocument.SetMapViewSettingsSectionParameter<T>(modified, ANode.Map, ANode.View, ASection, AParameterName, AValue);
  return modified;
}

// The file on disk first (when it exists), then the window's document; true when the document
// changed. A failed file write raises before the document is touched.
template <typename T>
bool WriteNodeSettingThrough(TvoxProjectFile &ADocument, const TvoxSettingsNode &ANode, const QString &ASection,
                             const QString &AParameterName, const T &AValue)
{
  if (HasWriteThroughFile(ADocument)) {
    TvoxSettingsWriteThrough file(ADocument);
    file.Write<T>(ANode.Map, ANode.View, ASection, AParameterName, AValue);
    file.Commit();
  }
  return WriteNodeSetting<T>(ADocument, ANode, ASection, AParameterName, AValue);
}
