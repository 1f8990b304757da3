// The project window's writers of a map's and view's settings into its document: the client
// settings, the marker that the map's system was stored, the read-out kind fitted to the system,
// and the conversions that follow a change of the system. The extents are in ...SaveExtents.cpp,
// the parameter writers of the setters in ...WriteBack.cpp.
#include "ui/projectwindow/voxProjectSettingsForm.h"

#include "app/voxTreeListHelpers.h"
#include "platform/rtl/Exception.h"
#include "ui/projectwindow/voxProjectSettingsFormWriteBack.h"
#include "ui/projectwindow/voxProjectWindowTexts.h"
#include "ui/projectwindow/voxSettingsNodeAccess.h"

#include <QTreeWidget>

namespace {

const QString SettingsClientDisplayTypeKey = QStringLiteral("Map.CoordinateDisplayType");
const QString SettingsClientStartupExtentKey = QStringLiteral("Map.StartupVisibleExtent");
const QString SettingsClientNorthArrowKey = QStringLiteral("Map.ShowNorthArrow");
const QString SettingsClientScaleKey = QStringLiteral("Map.ShowScale");
const QString SettingsClientLegendKey = QStringLiteral("Map.ShowLegend");
// This marker sits in the common section, unlike the five client keys above. SaveMapCSIfWasNotSet
// asks only whether the key exists, so a stored false counts as set just as a stored true does.
const QString SettingsCommonCSWasSetKey = QStringLiteral("Map.CSWasSet");

// Writes the value, or with AOnlyMissing only where the key is missing; true when it changed.
template <typename T>
bool WriteClientSetting(TvoxProjectFile &document, const TvoxSettingsNode &node, const QString &key, const T &value,
                        bool onlyMissing)
{
  // The existence test comes before the write, so a value already stored for a node that is not
  // shown survives. Without it, the defaults would overwrite that node's own choice.
  if (onlyMissing && NodeSettingExists(document, node, voxClientSection, key))
    return false;
  return WriteNodeSetting<T>(document, node, voxClientSection, key, value);
}

// The five client keys of one map or view: the shown one (focused) takes the window's values,
// any other the main window's defaults where it has none.
void SaveClientSettingsOfNode(TvoxProjectSettingsForm &form, QTreeWidgetItem *treeNode, const TvoxSettingsNode &node)
{
  // The window holds one set of values, that of the tree's current item. Selection does not count
  // here: a node that is selected but not current gets only its missing keys filled in.
  const bool focused = form.FMapsAndViews->currentItem() == treeNode;
  // The defaults are loaded first in either case; for the focused node the five fields below then
  // replace them.
  TMapOrViewClientSettings values = DefaultMapOrViewClientSettingsOf(form);
  if (focused) {
    values.MapCoordinateDisplayType = form.MapOrViewClientSettingsMapCoordinateDisplayType();
    values.MapStartupVisibleExtent = form.MapOrViewClientSettingsMapStartupVisibleExtent();
    values.MapShowNorthArrow = form.MapOrViewClientSettingsMapShowNorthArrow();
    values.MapShowScale = form.MapOrViewClientSettingsMapShowScale();
    values.MapShowLegend = form.MapOrViewClientSettingsMapShowLegend();
  }
  TvoxProjectFile &document = *form.ProjectFile();
  const bool onlyMissing = !focused;
  bool modified = false;
  // The |= operator does not short-circuit, so all five writes run even when an earlier one has
  // already reported a change. Joining them with || would stop at the first changed key and leave
  // the rest unwritten.
  modified |= WriteClientSetting(document, node, SettingsClientDisplayTypeKey, values.MapCoordinateDisplayType,
                                 onlyMissing);
  modified |= WriteClientSetting(document, node, SettingsClientStartupExtentKey, values.MapStartupVisibleExtent,
                                 onlyMissing);
  modified |= WriteClientSetting(document, node, SettingsClientNorthArrowKey, values.MapShowNorthArrow, onlyMissing);
  modified |= WriteClientSetting(document, node, SettingsClientScaleKey, values.MapShowScale, onlyMissing);
  modified |= WriteClientSetting(document, node, SettingsClientLegendKey, values.MapShowLegend, onlyMissing);
  // The flag is only ever raised here. A write that changes nothing must not clear a mark left by
  // an earlier edit.
  if (modified)
    form.SetProjectModified(true);
}

} // namespace

// --- Client settings -------------------------------------------------------------------------------

void TvoxProjectSettingsForm::SaveMapSettingsClient(QTreeWidgetItem *AMapNode, bool AForced)
{
  // Level 0 is a map. A null node is passed over silently because the last argument is false,
  // while a node of another level raises "Invalid map node!".
  if (const std::optional<TvoxSettingsNode> node = SettingsWriterNode(*this, AMapNode, 0, AForced, false))
    SaveClientSettingsOfNode(*this, AMapNode, *node);
}

void TvoxProjectSettingsForm::SaveMapViewSettingsClient(QTreeWidgetItem *AViewNode, bool AForced)
{
  // Here the last argument is true, so a null node raises "Invalid view node!". That happens only
  // with a document that is present and not locked, since those checks come first.
  if (const std::optional<TvoxSettingsNode> node = SettingsWriterNode(*this, AViewNode, 1, AForced, true))
    SaveClientSettingsOfNode(*this, AViewNode, *node);
}

void TvoxProjectSettingsForm::SaveActiveMapOrMapViewSettingsClient(bool AForced)
{
  QTreeWidgetItem *node = ActiveMapOrViewNode();
  if (!node || (!AForced && FClosed))
    return;
  // Nodes deeper than a view have no client settings of this kind, so they fall through both
  // branches without an error.
  const int level = NodeLevel(node);
  if (level == 0)
    SaveMapSettingsClient(node, AForced);
  else if (level == 1)
    SaveMapViewSettingsClient(node, AForced);
}

void TvoxProjectSettingsForm::SaveAllSettingsClient(bool AForced)
{
  // The single writers return quietly without a document, but this one raises. The check stands
  // before both saves, so neither part has run when it does.
  if (!FProjectFile)
    throw Exception(voxMissingProjectFileText);
  SaveActiveMapOrMapViewSettingsClient(AForced);
  SaveActiveChapterSettingsClient(AForced);
}

void TvoxProjectSettingsForm::OnChangeMapClientCoordinateDisplayType()
{
  // The save covers all five client keys, not just the display type. Passing false means that a
  // closed window writes nothing, and errors go to the application's handler instead of the
  // caller.
  ReportingWriteBackErrors([this] { SaveActiveMapOrMapViewSettingsClient(false); });
}

void TvoxProjectSettingsForm::OnChangeMapClientStartupVisibleExtent()
{
  ReportingWriteBackErrors([this] { SaveActiveMapOrMapViewSettingsClient(false); });
}

void TvoxProjectSettingsForm::OnChangeMapCSWasSet()
{
  ReportingWriteBackErrors([this] { SaveActiveMapOrMapViewSettingsCommonMapCSWasSet(false); });
}

// --- The marker of a stored system, and the read-out kind ------------------------------------------

bool TvoxProjectSettingsForm::SaveMapSettingsCommonMapCSWasSet(QTreeWidgetItem *AMapNode, bool AForced)
{
  const std::optional<TvoxSettingsNode> node = SettingsWriterNode(*this, AMapNode, 0, AForced, false);
  // The && keeps the empty optional from being dereferenced and turns "nothing may be written"
  // into "nothing changed". The modified flag is left to the caller, which must use the returned
  // report.
  return node && WriteNodeSettingThrough<bool>(*FProjectFile, *node, voxCommonSection, SettingsCommonCSWasSetKey,
                                               TemporaryMapOrViewCommonSettingsMapCSWasSet());
}

bool TvoxProjectSettingsForm::SaveMapViewSettingsCommonMapCSWasSet(QTreeWidgetItem *AViewNode, bool AForced)
{
  // Unlike SaveMapViewSettingsClient, a null view node is tolerated here and gives false. The
  // value comes from the window's temporary settings, not from the node, so views marked in one
  // run of SaveMapCSIfWasNotSet take the same window value.
  const std::optional<TvoxSettingsNode> node = SettingsWriterNode(*this, AViewNode, 1, AForced, false);
  return node && WriteNodeSettingThrough<bool>(*FProjectFile, *node, voxCommonSection, SettingsCommonCSWasSetKey,
                                               TemporaryMapOrViewCommonSettingsMapCSWasSet());
}

void TvoxProjectSettingsForm::SaveActiveMapOrMapViewSettingsCommonMapCSWasSet(bool AForced)
{
  // Only the active node is marked. A map passes its marker to none of its views;
  // SaveMapCSIfWasNotSet is what visits those.
  QTreeWidgetItem *node = ActiveMapOrViewNode();
  if (!node || (!AForced && FClosed))
    return;
  bool modified = false;
  const int level = NodeLevel(node);
  if (level == 0)
    modified = SaveMapSettingsCommonMapCSWasSet(node, AForced);
  else if (level == 1)
    modified = SaveMapViewSettingsCommonMapCSWasSet(node, AForced);
  if (modified)
    SetProjectModified(true);
}

namespace {

bool SwitchAndSaveDisplayType(TvoxProjectSettingsForm &form, const TvoxSettingsNode &node)
{
  // The variable starts with the default kind, so it holds a usable value before the node's stored
  // setting is read.
  TMapCoordinateDisplayType type = DefaultMapOrViewClientSettingsOf(form).MapCoordinateDisplayType;
  ReadNodeSetting<TMapCoordinateDisplayType>(*form.ProjectFile(), node, voxClientSection,
                                             SettingsClientDisplayTypeKey, type, type);
  // The field is switched before the kind is stored, and the write takes the variable as it stands
  // after the switch.
  form.SwitchMapDisplayCoordinateSystemField(type, false);
  return WriteNodeSettingThrough<TMapCoordinateDisplayType>(*form.ProjectFile(), node, voxClientSection,
                                                            SettingsClientDisplayTypeKey, type);
}

} // namespace

bool TvoxProjectSettingsForm::SwitchAndSaveMapClientDisplayCoordinateSystemField(QTreeWidgetItem *AMapNode,
                                                                                 bool AForced)
{
  // As with the marker writers, the result only reports a change; SaveMapCSIfWasNotSet gathers
  // these reports and raises the modified flag.
  const std::optional<TvoxSettingsNode> node = SettingsWriterNode(*this, AMapNode, 0, AForced, false);
  return node && SwitchAndSaveDisplayType(*this, *node);
}

bool TvoxProjectSettingsForm::SwitchAndSaveMapViewClientDisplayCoordinateSystemField(QTreeWidgetItem *AViewNode,
                                                                                     bool AForced)
{
  const std::optional<TvoxSettingsNode> node = SettingsWriterNode(*this, AViewNode, 1, AForced, false);
  return node && SwitchAndSaveDisplayType(*this, *node);
}

// --- After a change of the map's system -----------------------------------------------------------

void TvoxProjectSettingsForm::SaveMapCSIfWasNotSet(TGIS_CSCoordinateSystem *, QTreeWidgetItem *AMapNode, bool AForced)
{
  // This guard covers the views too: with a locked or missing document, or a closed window without
  // force, the method ends before any view is looked at.
  const std::optional<TvoxSettingsNode> map = SettingsWriterNode(*this, AMapNode, 0, AForced, false);
  if (!map)
    return;
  bool modified = false;
  // A missing marker means that these steps have not been completed for the map. The marker is
  // written last, so an exception in a conversion leaves it missing and the next call runs the
  // steps again. Writing it first would make later calls skip a map whose extents were never
  // converted.
  if (!NodeSettingExists(*FProjectFile, *map, voxCommonSection, SettingsCommonCSWasSetKey)) {
    modified |= SwitchAndSaveMapClientDisplayCoordinateSystemField(AMapNode, AForced);
    modified |= ConvertAndSaveMapSettingsClientMapLastClientVisibleExtent(AMapNode, AForced);
    modified |= ConvertAndSaveMapSettingsClientStartupVisibleExtentStr(AMapNode, AForced);
    modified |= SaveMapSettingsCommonMapCSWasSet(AMapNode, AForced);
  }
  // Views are tested one by one, whatever the map's own state. For example, if the map and one of
  // its three views carry the marker, the map's block is skipped and the other two views are still
  // converted.
  for (int i = 0; i < AMapNode->childCount(); ++i) {
    QTreeWidgetItem *view = AMapNode->child(i);
    if (NodeSettingExists(*FProjectFile, SettingsNodeOf(*this, view), voxCommonSection, SettingsCommonCSWasSetKey))
      continue;
    // The same order as for the map applies: read-out kind, last visible extent, startup extent,
    // and the marker at the end.
    modified |= SwitchAndSaveMapViewClientDisplayCoordinateSystemField(view, AForced);
    modified |= ConvertAndSaveMapViewSettingsClientMapLastClientVisibleExtent(view, AForced);
    modified |= ConvertAndSaveMapViewSettingsClientStartupVisibleExtentStr(view, AForced);
    modified |= SaveMapViewSettingsCommonMapCSWasSet(view, AForced);
  }
  if (modified)
    SetProjectModified(true);
}
