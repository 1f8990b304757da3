/*
 * Writes single settings of maps and views into the window's document, for all selected nodes or
 * for the active one, and supplies the guards, addresses and defaults that other writers of the
 * window use. A tree node is turned into a map name and a view name, and the value is then stored
 * under that pair. Client settings go through the write-through file first, where the document has
 * one, and only after its commit into the document itself. The modified flag follows the reported
 * changes of the client and common sections. Defaults come from the main window once it has filled
 * them.
 */
#include "ui/projectwindow/voxProjectSettingsFormWriteBack.h"

#include "app/voxAppHelper.h"
#include "app/voxTreeListHelpers.h"
#include "platform/rtl/Exception.h"
#include "project/voxProjectFile.h"
#include "ui/projectwindow/voxMainFormLink.h"
#include "ui/projectwindow/voxMapCoordinateSystemChange.h"
#include "ui/projectwindow/voxProjectSettingsForm.h"
#include "ui/projectwindow/voxProjectWindowTexts.h"
#include "ui/projectwindow/voxSettingsNodeAccess.h"

#include <QTreeWidget>

namespace {

// A write to any other section is still stored, but it does not mark the project as modified.
bool IsDocumentSection(const QString &section)
{
  return section == voxClientSection || section == voxCommonSection;
}

// The busy level of a write into several nodes: opened with "Changing..." (when wanted), closed
// on every way out; each step reports its position and answers false once an abort was asked.
class TvoxSettingsBusyLevel
{
public:
  // When not open, the object does nothing: Step then answers true every time and Aborted stays
  // false, so callers need no separate path for a single node.
  TvoxSettingsBusyLevel(TvoxProjectSettingsForm &form, bool open) : FForm(form), FOpen(open)
  {
    if (FOpen)
      FForm.DoBusy(&FForm, 0, -1, QStringLiteral("Changing..."), FAborted);
  }
  ~TvoxSettingsBusyLevel()
  {
    if (FOpen) {
      // Closing takes a local flag, because by then there is no step left that an abort could
      // stop.
      bool abort = false;
      FForm.DoBusy(&FForm, -1, -1, QString(), abort);
    }
  }
  // A copy would run the destructor a second time and close the busy level twice.
  TvoxSettingsBusyLevel(const TvoxSettingsBusyLevel &) = delete;
  TvoxSettingsBusyLevel &operator=(const TvoxSettingsBusyLevel &) = delete;

  bool Aborted() const { return FAborted; }
  bool Step(int position, int end)
  {
    // After an abort no further positions are reported, and the answer stays false.
    if (FOpen && !FAborted)
      FForm.DoBusy(&FForm, position, end, QString(), FAborted);
    return !FAborted;
  }

private:
  TvoxProjectSettingsForm &FForm;
  bool FOpen;
  bool FAborted = false;
};

bool IsMapOrViewLevel(const QTreeWidgetItem *node)
{
  const int level = NodeLevel(node);
  return level == 0 || level == 1;
}

// Defaults of a window without main window: the link's own.
class TvoxBuiltInDefaultsLink final : public TvoxMainFormLink
{
public:
  QToolBar *ToolsBar() const override { return nullptr; }
  int ToolsBarFloatClientHeight() const override { return 0; }
  void SetToolsBarFloatClientHeight(int) override {}
  void ShowMapCoordinateSystemDisplayFields() override {}
  void HideMapCoordinateSystemDisplayFields() override {}
};

const TvoxBuiltInDefaultsLink &BuiltInDefaults()
{
  // Built on first use and shared afterwards. DefaultsOf returns records by value, so callers
  // never hold a reference into it.
  static const TvoxBuiltInDefaultsLink builtIn;
  return builtIn;
}

// The main window's record once it has filled it, else the built-in one.
template <typename TRecord>
TRecord DefaultsOf(const TvoxProjectSettingsForm &form, TRecord (TvoxMainFormLink::*read)() const)
{
  // The member pointer lets one body serve all four kinds of record. A link whose record is not
  // yet filled is treated like a missing link.
  if (const TvoxMainFormLink *link = form.MainFormLink()) {
    TRecord record = (link->*read)();
    if (record.IsFilled)
      return record;
  }
  return (BuiltInDefaults().*read)();
}

} // namespace

// The order of the checks matters: with a locked or missing document the result is empty before
// the node is examined, so even a wrong node raises nothing then.
std::optional<TvoxSettingsNode> SettingsWriterNode(const TvoxProjectSettingsForm &AForm, QTreeWidgetItem *ANode,
                                                   int ALevel, bool AForced, bool ARaiseWithoutNode)
{
  if (AForm.ProjectModificationLocked() || !AForm.ProjectFile())
    return std::nullopt;
  // A view node passed with level 0 raises "Invalid map node!", whatever ARaiseWithoutNode says;
  // that argument decides only about a null node.
  if (!ANode || NodeLevel(ANode) != ALevel) {
    if (!ANode && !ARaiseWithoutNode)
      return std::nullopt;
    throw Exception(ALevel == 0 ? QStringLiteral("Invalid map node!") : QStringLiteral("Invalid view node!"));
  }
  if (!AForm.MapNode(ANode))
    return std::nullopt;
  // Force lifts the closed check alone. A lock or a missing document stops a forced write as well.
  if (!AForced && AForm.FClosed)
    return std::nullopt;
  return SettingsNodeOf(AForm, ANode);
}

TvoxSettingsNode SettingsNodeOf(const TvoxProjectSettingsForm &AForm, QTreeWidgetItem *ANode)
{
  return {AForm.MapName(ANode), AForm.ViewName(ANode)};
}

bool NodeSettingExists(TvoxProjectFile &ADocument, const TvoxSettingsNode &ANode, const QString &ASection,
                       const QString &AParameterName)
{
  // An empty view name means the map itself, and this choice is made on that alone.
  if (ANode.View.isEmpty())
    return ADocument.GetMapSettingsSectionParameterValue(ANode.Map, ASection, AParameterName, false, false);
  return ADocument.GetMapViewSettingsSectionParameterValue(ANode.Map, ANode.View, ASection, AParameterName, false,
                                                           false);
}

template <typename T>
void TvoxProjectSettingsForm::SetSelectedMapsAndViewsSettingsParameter(const QString &ASection,
                                                                       const QString &AParameterName, const T &AValue)
{
  if (FClosed || !FProjectFile || ProjectModificationLocked())
    return;
  // The list is a snapshot, so the count and the reported positions stay fixed while the busy
  // handler runs.
  const QList<QTreeWidgetItem *> selected = FMapsAndViews->selectedItems();
  const int count = int(selected.size());
  bool modified = false;
  {
    // The level is opened only for two or more nodes. The enclosing block closes it before the
    // modified flag is raised.
    TvoxSettingsBusyLevel busy(*this, count > 1);
    if (busy.Aborted())
      return;
    if (ASection == voxClientSection && HasWriteThroughFile(*FProjectFile)) {
      TvoxSettingsWriteThrough file(*FProjectFile);
      for (int i = 0; i < count; ++i) {
        // An abort in this pass returns before the commit and before the document pass, so the
        // flag stays as it was. With three nodes, the positions run 1 to 3 here and again 1 to 3
        // below.
        if (!busy.Step(i + 1, count))
          return;
        if (IsMapOrViewLevel(selected[i]))
          file.Write<T>(MapName(selected[i]), ViewName(selected[i]), ASection, AParameterName, AValue);
      }
      file.Commit();
    }
    for (int i = 0; i < count; ++i) {
      // An abort here keeps what was written so far, and the modified flag tells of it.
      if (!busy.Step(i + 1, count))
        break;
      // Selected nodes of other levels are skipped but still counted in the progress.
      if (IsMapOrViewLevel(selected[i]))
        modified |= WriteNodeSetting<T>(*FProjectFile, SettingsNodeOf(*this, selected[i]), ASection, AParameterName,
                                        AValue);
    }
  }
  if (modified && IsDocumentSection(ASection))
    SetProjectModified(true);
}

void TvoxProjectSettingsForm::SetActiveMapOrViewSettingsParameter(const QString &ASection,
                                                                  const QString &AParameterName, const QString &AValue)
{
  if (FClosed || !FProjectFile || ProjectModificationLocked())
    return;
  QTreeWidgetItem *node = ActiveMapOrViewNode();
  if (!node || !IsMapOrViewLevel(node))
    return;
  const TvoxSettingsNode target = SettingsNodeOf(*this, node);
  bool modified = false;
  if (ASection == voxClientSection && HasWriteThroughFile(*FProjectFile)) {
    TvoxSettingsWriteThrough file(*FProjectFile);
    // A change reported by either the file or the document is enough to mark the project. If the
    // file write or its commit throws, the document is not touched.
    modified |= file.Write<QString>(target.Map, target.View, ASection, AParameterName, AValue);
    file.Commit();
  }
  modified |= WriteNodeSetting<QString>(*FProjectFile, target, ASection, AParameterName, AValue);
  if (modified && IsDocumentSection(ASection))
    SetProjectModified(true);
}

// The template's body is in this source file, so other sources can link only to the types
// instantiated here. A setter for a new value type needs its own line below.
#define VOX_SET_SELECTED(T)                                                                                            \
  template void TvoxProjectSettingsForm::SetSelectedMapsAndViewsSettingsParameter<T>(const QString &, const QString &, \
                                                                                     const T &);
VOX_SET_SELECTED(QString)
VOX_SET_SELECTED(bool)
VOX_SET_SELECTED(int)
VOX_SET_SELECTED(TGIS_ViewerMode)
VOX_SET_SELECTED(TMapCoordinateDisplayType)
#undef VOX_SET_SELECTED

void ReportingWriteBackErrors(const std::function<void()> &AStep)
{
  try {
    // Only exceptions derived from std::exception are reported; anything else passes on to the
    // caller.
    AStep();
  } catch (const std::exception &error) {
    voxAppHelper().DefaultOnExceptionHandler(nullptr, error);
  }
}

void DoAfterChangeOfSetting(TvoxProjectSettingsForm &AForm)
{
  if (!AForm.AfterChangeEventLocked())
    AForm.DoAfterChange();
}

TMapOrViewCommonSettings DefaultMapOrViewCommonSettingsOf(const TvoxProjectSettingsForm &AForm)
{
  return DefaultsOf(AForm, &TvoxMainFormLink::DefaultMapOrViewCommonSettings);
}

TMapOrViewClientSettings DefaultMapOrViewClientSettingsOf(const TvoxProjectSettingsForm &AForm)
{
  return DefaultsOf(AForm, &TvoxMainFormLink::DefaultMapOrViewClientSettings);
}

TTemporaryMapOrViewCommonSettings DefaultTemporaryMapOrViewCommonSettingsOf(const TvoxProjectSettingsForm &AForm)
{
  return DefaultsOf(AForm, &TvoxMainFormLink::DefaultTemporaryMapOrViewCommonSettings);
}

TTemporaryMapOrViewSettings DefaultTemporaryMapOrViewClientSettingsOf(const TvoxProjectSettingsForm &AForm)
{
  return DefaultsOf(AForm, &TvoxMainFormLink::DefaultTemporaryMapOrViewClientSettings);
}

std::vector<TvoxMapOrViewTreeEntry> MapsAndViewsTreeEntries(const TvoxProjectSettingsForm &AForm)
{
  std::vector<TvoxMapOrViewTreeEntry> entries;
  QTreeWidget *tree = AForm.FMapsAndViews;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem *map = tree->topLevelItem(i);
    // The map comes directly before its views and is told apart by its empty view name. A map A
    // with views V1 and V2 gives three entries: A with no view, A with V1, and A with V2, each
    // with its own selected state.
    entries.push_back({map->text(TvoxProjectSettingsForm::tlcMapsAndViewsName), QString(), map->isSelected()});
    for (int j = 0; j < map->childCount(); ++j) {
      QTreeWidgetItem *view = map->child(j);
      entries.push_back({map->text(TvoxProjectSettingsForm::tlcMapsAndViewsName),
                         view->text(TvoxProjectSettingsForm::tlcMapsAndViewsName), view->isSelected()});
    }
  }
  return entries;
}
