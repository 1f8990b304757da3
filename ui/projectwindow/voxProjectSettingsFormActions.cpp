// The window's commands: their captions, hints, shortcuts and screen tips, the "Map tools" bar, the
// window's menus and pop-ups, the update rules and the guarded execution.
#include "ui/projectwindow/voxProjectSettingsForm.h"

#include "app/voxActionList.h"
#include "app/voxBarManager.h"
#include "app/voxHintStyleController.h"
#include "app/voxStateGroups.h"
#include "app/voxTreeListHelpers.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "project/voxProjectFile.h"
#include "services/GisViewerHelper.h"
#include "ui/legend/voxGISControlLegend.h"
#include "ui/legend/voxLegendNode.h"
#include "ui/mapcontrol/GisViewerWnd.h"
#include "ui/projectwindow/voxCollapsibleGroup.h"
#include "ui/projectwindow/voxMainFormLink.h"
#include "ui/projectwindow/voxMapToolImages.h"
#include "ui/projectwindow/voxProjectSettingsFormGuards.h"
#include "ui/projectwindow/voxProjectSettingsFormWriteBack.h"
#include "ui/projectwindow/voxScaleUnitBarItem.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitterHandle>
#include <QToolBar>
#include <QTreeWidget>

namespace {

// One command of the window: its field, name, caption, hint ("short|long") and shortcut.
struct TProjectWindowCommandSpec
{
  // Pointer to the window's member that receives the finished action. CreateCommands writes
  // through it, so a new row needs a matching QAction field in the form's class.
  QAction *TvoxProjectSettingsForm::*Field;
  // Becomes the action's object name. The screen tip table finds its actions by this text, so a
  // renamed row needs the same change there.
  const char *Name;
  const char *Caption;
  // Split at the first bar: the part before it becomes the tool tip, everything after it the
  // status tip. "Zoom in|Magnify the map" gives "Zoom in" and "Magnify the map".
  const char *Hint;
  // An empty value stands for no shortcut: a default QKeyCombination holds Key_unknown, which
  // CreateCommands tests for.
  QKeyCombination Shortcut;
};

// The keypad's keys carry the keypad modifier, so the main keyboard's plus and minus stay with
// the trees, which open and close their rows with them.
constexpr Qt::KeyboardModifiers KeypadKey = Qt::KeypadModifier;

// Holds only the commands that CreateCommands makes itself. The mode, show, scale unit and close
// actions used further down are not in it and must exist before CreateCommands runs.
const TProjectWindowCommandSpec ProjectWindowCommandSpecs[] = {
    {&TvoxProjectSettingsForm::actChangeMapCoordinateSystem, "actChangeMapCoordinateSystem", "Coordinate system...",
     "Coordinate system...|Change map coordinate system", {}},
    {&TvoxProjectSettingsForm::actAddLayers, "actAddLayers", "Add layers...", "Add layers...|Add layers to the map",
     QKeyCombination(Qt::ControlModifier | KeypadKey, Qt::Key_Plus)},
    {&TvoxProjectSettingsForm::actAddLayersFromProjectsFiles, "actAddLayersFromProjectsFiles",
     "Add layers of projects...", "Add layers of projects...|Add layers of projects to the map", {}},
    {&TvoxProjectSettingsForm::actRemoveSelectedLayers, "actRemoveSelectedLayers", "Remove selected layers",
     "Remove selected layers|Remove selected layers", QKeyCombination(Qt::ControlModifier | KeypadKey, Qt::Key_Minus)},
    {&TvoxProjectSettingsForm::actSetLayerProperties, "actSetLayerProperties", "Layer properties...",
     "Layer properties...|Set layer properties...", QKeyCombination(Qt::AltModifier, Qt::Key_Return)},
    {&TvoxProjectSettingsForm::actZoomToExtent, "actZoomToExtent", "Zoom to extent", "Zoom to extent|Zoom to map extent",
     QKeyCombination(KeypadKey, Qt::Key_Asterisk)},
    {&TvoxProjectSettingsForm::actZoomIn, "actZoomIn", "Zoom in", "Zoom in|Magnify the map",
     QKeyCombination(KeypadKey, Qt::Key_Plus)},
    {&TvoxProjectSettingsForm::actZoomOut, "actZoomOut", "Zoom out", "Zoom out|Scale down the map",
     QKeyCombination(KeypadKey, Qt::Key_Minus)},
    {&TvoxProjectSettingsForm::actZoomToLayer, "actZoomToLayer", "Zoom to layer", "Zoom to layer|Zoom to selected layer",
     {}},
    {&TvoxProjectSettingsForm::actZoomToFixedClientStartupVisibleExtend, "actZoomToFixedClientStartupVisibleExtend",
     "Zoom to startup extent", "Zoom to startup extent|Zoom to startup extent", {}},
    {&TvoxProjectSettingsForm::actResetSelectedLayers, "actResetSelectedLayers", "Reset selected layers",
     "Reset selected layers|Reset selected layers", {}},
    {&TvoxProjectSettingsForm::actClearFormattingOfSelectedLayers, "actClearFormattingOfSelectedLayers",
     "Clear formatting", "Clear formatting|Clear formatting of selected layers", {}},
    {&TvoxProjectSettingsForm::actShowOrHideToC, "actShowOrHideToC", "Table of contents",
     "Table of contents|Show or hide table of contents", {}},
};

// The screen tips of the commands (header: the short hint unless given).
struct TProjectWindowScreenTipSpec
{
  // Object name looked up among the window's children, so it may also name an action that is not
  // in the command table, such as actZoomMode.
  const char *Action;
  // Null takes the action's tool tip, which for the commands of the table above is the short part
  // of the hint.
  const char *Header;
  const char *Description;
};

// A row whose action is not found is skipped without a message, so a misspelt name shows only as a
// missing screen tip.
const TProjectWindowScreenTipSpec ProjectWindowScreenTipSpecs[] = {
    {"actCloseProject", nullptr, "Close current project"},
    {"actChangeMapCoordinateSystem", nullptr, "Change map coordinate system"},
    {"actSetMapScaleUnit", nullptr, "Set map scale unit"},
    {"actAddLayers", nullptr, "Add layers to the map"},
    {"actAddLayersFromProjectsFiles", nullptr, "Add layers of projects to the map"},
    {"actRemoveSelectedLayers", nullptr, "Remove selected layers"},
    {"actSetLayerProperties", nullptr, "Set layer properties"},
    {"actZoomToExtent", nullptr, "Zoom to map extent"},
    {"actZoomIn", nullptr, "Magnify the map"},
    {"actZoomOut", nullptr, "Scale down the map"},
    {"actZoomToLayer", nullptr, "Zoom to selected layer"},
    {"actZoomMode", nullptr, "Switch to map zoom mode"},
    {"actPanMode", nullptr, "Switch to map move mode"},
    {"actZoomToFixedClientStartupVisibleExtend", nullptr, "Zoom to startup extent"},
    {"actMapShowNorthArrow", "Show North Arrow", "North arrow is visible only if a coordinate system is selected"},
    {"actMapShowScale", "Show Scale", "Scale is visible only if a coordinate system is selected"},
    {"actMapShowLegend", "Show Legend", "Show legend control"},
    {"actResetSelectedLayers", nullptr, "Reset selected layers\n"},
    {"actClearFormattingOfSelectedLayers", nullptr, "Clear formatting of selected layers"},
};

// Shows the map's pop-up when the map lets a context-menu request through (a right-button
// gesture of a map mode keeps it).
class TMapPopupWatcher : public QObject
{
public:
  // The watched widget becomes the parent and so the owner of the watcher. That is why the caller
  // can create one with new and keep no pointer to it.
  TMapPopupWatcher(QWidget *AWatched, std::function<void(const QPoint &)> AOnPopup)
    : QObject(AWatched), FOnPopup(std::move(AOnPopup))
  {
    AWatched->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject *AWatched, QEvent *AEvent) override
  {
    // Only context-menu requests sent to the parent itself are taken; other events go on to their
    // normal handling.
    if (AEvent->type() != QEvent::ContextMenu || AWatched != parent())
      return false;
    FOnPopup(static_cast<QContextMenuEvent *>(AEvent)->globalPos());
    // Returning true ends the event here, so the widget's own context-menu handling does not run
    // after the pop-up was asked for.
    return true;
  }

private:
  std::function<void(const QPoint &)> FOnPopup;
};

// A label whose double click the window handles.
class TLabelDoubleClickWatcher : public QObject
{
public:
  // Owned by the watched widget in the same way as the pop-up watcher, so it lives exactly as long
  // as the label it serves.
  TLabelDoubleClickWatcher(QWidget *AWatched, std::function<void()> AOnDoubleClick)
    : QObject(AWatched), FOnDoubleClick(std::move(AOnDoubleClick))
  {
    AWatched->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject *AWatched, QEvent *AEvent) override
  {
    if (AEvent->type() == QEvent::MouseButtonDblClick && AWatched == parent())
      FOnDoubleClick();
    // The double click is observed, not consumed: the label still gets the event after the
    // callback has run.
    return false;
  }

private:
  std::function<void()> FOnDoubleClick;
};

// Fills a tool bar or a menu alike, since both are widgets holding actions. The actions are
// shared, not copied, so one enabled state serves the bar, the menus and the pop-ups together. An
// empty group would still add its separator.
void AddActionGroups(QWidget *ABar, std::initializer_list<std::initializer_list<QAction *>> AGroups)
{
  bool first = true;
  for (const auto &group : AGroups) {
    if (!first) {
      // The separator belongs to the bar and goes with it, unlike the commands, which the bar only
      // refers to.
      auto *separator = new QAction(ABar);
      separator->setSeparator(true);
      ABar->addAction(separator);
    }
    first = false;
    for (QAction *action : group)
      ABar->addAction(action);
  }
}

} // namespace

// Builds the commands first, then connects them, then places them on the bar, menus and pop-ups.
// The order matters: the later steps read the action fields that the first loop fills. The tool
// bar, the legend, the map panel and the coordinate system label must already exist, because they
// are used without a test.
void TvoxProjectSettingsForm::CreateCommands()
{
  for (const TProjectWindowCommandSpec &spec : ProjectWindowCommandSpecs) {
    // The window is passed as the parent, which lets the findChild call for the screen tips reach
    // the action by name.
    auto *action = new TAction(QString::fromUtf8(spec.Caption), this);
    action->setObjectName(QString::fromLatin1(spec.Name));
    const QString hint = QString::fromUtf8(spec.Hint);
    action->setToolTip(hint.section(u'|', 0, 0));
    action->setStatusTip(hint.section(u'|', 1));
    if (spec.Shortcut.key() != Qt::Key_unknown)
      action->setShortcut(QKeySequence(spec.Shortcut));
    // A command starts disabled and stays so until UpdateActions finds that its conditions hold.
    action->setEnabled(false);
    this->*spec.Field = action;
  }
  // Alt with the keypad's Enter too.
  actSetLayerProperties->setShortcuts({QKeySequence(Qt::AltModifier | Qt::Key_Return),
                                       QKeySequence(Qt::AltModifier | Qt::KeypadModifier | Qt::Key_Enter)});
  // This command is switched on here for good, because UpdateActions does not touch it. It starts
  // checked, to match a table of contents that is shown at first.
  actShowOrHideToC->setCheckable(true);
  actShowOrHideToC->setChecked(true);
  actShowOrHideToC->setEnabled(true);

  // Each command first runs the rules again, so that one triggered in a burst (key repeat), while
  // the window closes or while a busy state holds the commands finds its state as it is now.
  const std::pair<QAction *, std::function<void()>> executes[] = {
      {actChangeMapCoordinateSystem, [this] { actChangeMapCoordinateSystemExecute(actChangeMapCoordinateSystem); }},
      {actSetLayerProperties, [this] { actSetLayerPropertiesExecute(actSetLayerProperties); }},
      {actZoomToExtent, [this] { ZoomToFullExtent(); }},
      {actZoomIn, [this] { ZoomIn(); }},
      {actZoomOut, [this] { ZoomOut(); }},
      {actZoomToLayer, [this] { ZoomToLayers(); }},
      {actZoomToFixedClientStartupVisibleExtend, [this] { ZoomToFixedVisibleExtend(); }},
      {actClearFormattingOfSelectedLayers,
       [this] { actClearFormattingOfSelectedLayersExecute(actClearFormattingOfSelectedLayers); }},
      // Adding runs guarded: its dialogs must not meet the main window's message hooks.
      {actAddLayers, [this] { RunGuarded([this] { AddLayers(false); }); }},
      {actAddLayersFromProjectsFiles, [this] { RunGuarded([this] { AddLayersFromProjectsFiles(); }); }},
      {actRemoveSelectedLayers, [this] { RemoveSelectedLayers(); }},
      {actResetSelectedLayers, [this] { ResetSelectedLayers(); }},
  };
  // The array of handlers is local and gone when CreateCommands returns, so each connection
  // captures its own copy of the action and of the function.
  for (const auto &[action, execute] : executes)
    QObject::connect(action, &QAction::triggered, this, [this, action = action, execute = execute] {
      // While updates are held, the trigger is dropped, not queued: the user has to give the
      // command again afterwards.
      if (!FCommandStates || !FCommandStates->CommandsUpdateEnabled())
        return;
      // The enabled state may be older than the last change of the map or the selection. Running
      // the rules now and testing the action after them stops, for example, a repeated "Remove
      // selected layers" once the earlier run has left nothing selected.
      UpdateActions();
      if (action->isEnabled())
        execute();
    });
  // "Table of contents" has no rule: it toggles in code.
  QObject::connect(actShowOrHideToC, &QAction::triggered, this, [this] { actShowOrHideToCExecute(actShowOrHideToC); });

  // These commands, with the three mode actions, are attached to the window below.
  // HandleKeypadCommandKey searches that same set, so a command left out here loses both ways to
  // its shortcut.
  const QList<QAction *> commands = {actChangeMapCoordinateSystem,
                                     actAddLayers,
                                     actAddLayersFromProjectsFiles,
                                     actRemoveSelectedLayers,
                                     actSetLayerProperties,
                                     actZoomToExtent,
                                     actZoomIn,
                                     actZoomOut,
                                     actZoomToLayer,
                                     actZoomToFixedClientStartupVisibleExtend,
                                     actResetSelectedLayers,
                                     actClearFormattingOfSelectedLayers,
                                     actShowOrHideToC};
  // Shortcuts reach the window only while the focus is inside it, so two windows never compete.
  for (QAction *action : commands + QList<QAction *>{actZoomMode, actPanMode, actSelectMode}) {
    // This context works only for an action that has been added to a widget, so it needs the
    // addAction call that follows.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(action);
  }

  // UpdateActions takes this pointer as the sign that the commands exist and returns early while
  // it is null. It must therefore be set after the table's actions are made, as it is here.
  beiSetMapScaleUnitBarItem = new TvoxScaleUnitBarItem(this, beiSetMapScaleUnit);
  beiSetMapScaleUnitBarItem->setObjectName(QStringLiteral("beiSetMapScaleUnit"));
  beiSetMapScaleUnitBarItem->setToolTip(actSetMapScaleUnit->toolTip());
  // Hidden until UpdateActions finds a map with a known coordinate system.
  beiSetMapScaleUnitBarItem->setVisible(false);

  // The "Map tools" bar, a separator before each group; its commands carry images, so that the
  // bar fits a window's width with images alone.
  voxSetMapToolImages(this);
  // The bar is emptied first, so that the groups below alone decide its content and order.
  FMapToolsBar->clear();
  // Six groups give 18 actions with 5 separators between them.
  AddActionGroups(FMapToolsBar,
                  {{actShowOrHideToC},
                   {actChangeMapCoordinateSystem, beiSetMapScaleUnitBarItem},
                   {actAddLayers, actAddLayersFromProjectsFiles, actRemoveSelectedLayers},
                   {actSetLayerProperties, actResetSelectedLayers, actClearFormattingOfSelectedLayers},
                   {actZoomToExtent, actZoomIn, actZoomOut, actZoomToLayer},
                   {actZoomMode, actPanMode, actSelectMode, actZoomToFixedClientStartupVisibleExtend, actShowData}});
  // The button of "Clear formatting" keeps the name it has on the bar.
  if (QWidget *button = FMapToolsBar->widgetForAction(actClearFormattingOfSelectedLayers))
    button->setObjectName(QStringLiteral("bbtResetAllLayers"));

  // The window's main menu, never shown: its menus join the main window's of the same caption.
  barMenu = new QMenuBar(this);
  barMenu->setObjectName(QStringLiteral("barMenu"));
  // Keeps the menu bar an ordinary widget that can be hidden. On macOS a native menu bar would
  // otherwise take the place at the top of the screen.
  barMenu->setNativeMenuBar(false);
  barMenu->hide();
  bsiFile = barMenu->addMenu(QStringLiteral("&File"));
  bsiFile->setObjectName(QStringLiteral("bsiFile"));
  bsiFile->addAction(FCloseProject);
  dxBarSubItem1 = barMenu->addMenu(QStringLiteral("&View"));
  dxBarSubItem1->setObjectName(QStringLiteral("dxBarSubItem1"));
  // The three show switches have no other place a reader could reach them from.
  for (QAction *action : {actShowOrHideToC, actMapShowNorthArrow, actMapShowScale, actMapShowLegend})
    dxBarSubItem1->addAction(action);

  // Holds the layer commands only; zooming the whole map and switching modes are left to the map's
  // own pop-up.
  bpmControlLegendPopup = new QMenu(this);
  bpmControlLegendPopup->setObjectName(QStringLiteral("bpmControlLegendPopup"));
  AddActionGroups(bpmControlLegendPopup,
                  {{actAddLayers, actAddLayersFromProjectsFiles, actRemoveSelectedLayers},
                   {actSetLayerProperties, actResetSelectedLayers, actClearFormattingOfSelectedLayers},
                   {actZoomToLayer}});
  bpmMapPopup = new QMenu(this);
  bpmMapPopup->setObjectName(QStringLiteral("bpmMapPopup"));
  AddActionGroups(bpmMapPopup, {{actAddLayers, actAddLayersFromProjectsFiles, actRemoveSelectedLayers},
                                {actSetLayerProperties, actResetSelectedLayers, actClearFormattingOfSelectedLayers},
                                {actZoomToExtent, actZoomIn, actZoomOut, actZoomToLayer},
                                {actZoomMode, actPanMode},
                                {actZoomToFixedClientStartupVisibleExtend}});
  // With this policy the legend emits a signal instead of handling the request itself. The
  // position is then mapped from the viewport, not from the legend's outer frame.
  gclControlLegend->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(gclControlLegend, &QWidget::customContextMenuRequested, this, [this](const QPoint &APos) {
    ShowPopup(bpmControlLegendPopup, gclControlLegend->viewport(), APos);
  });
  // The event gives a screen position, while ShowPopup expects one relative to the widget, so the
  // point is converted here and converted back there.
  new TMapPopupWatcher(pnlMap, [this](const QPoint &AGlobalPos) {
    ShowPopup(bpmMapPopup, pnlMap, pnlMap->mapFromGlobal(AGlobalPos));
  });
  new TLabelDoubleClickWatcher(lblCoordinateSystem, [this] { lblCoordinateSystemDblClick(lblCoordinateSystem); });

  bmaProjectSettings = new TvoxBarManager(this);
  bmaProjectSettings->setObjectName(QStringLiteral("bmaProjectSettings"));
  bmaProjectSettings->AddBar(barMenu);
  bmaProjectSettings->AddBar(FMapToolsBar);
  // Registers the bar's commands, without the separators, as items of the manager. It must follow
  // the filling of the bar, or there would be nothing to register.
  for (QAction *action : FMapToolsBar->actions())
    if (!action->isSeparator())
      bmaProjectSettings->AddItem(action);

  hscHintStyleController = new TvoxHintStyleController(this);
  hscHintStyleController->setObjectName(QStringLiteral("hscHintStyleController"));
  for (const TProjectWindowScreenTipSpec &spec : ProjectWindowScreenTipSpecs) {
    // Searches all levels below the window, so actions owned by a child object are found as well.
    auto *action = findChild<QAction *>(QString::fromLatin1(spec.Action));
    if (!action)
      continue;
    // For actZoomIn the header is its tool tip "Zoom in"; for actMapShowScale it is the given
    // "Show Scale".
    const QString header = spec.Header ? QString::fromUtf8(spec.Header) : action->toolTip();
    hscHintStyleController->ScreenTipLinks().Add(
        action, new TvoxScreenTip(hscHintStyleController, header, QString::fromUtf8(spec.Description)));
  }
}

// Finds the command for a keypad key and triggers it. True means that a command was triggered;
// false means that the caller should treat the key as not used.
bool TvoxProjectSettingsForm::HandleKeypadCommandKey(const QKeyEvent *AKey)
{
  // A key of the main keyboard lacks the keypad modifier and is refused at once, so a plain plus
  // still reaches the trees.
  if (FClosed || !AKey->modifiers().testFlag(Qt::KeypadModifier))
    return false;
  QWidget *focus = QApplication::focusWidget();
  // Keeps the key from acting on this window while another window, or a dialog opened from this
  // one, has the focus.
  if (!focus || !isAncestorOf(focus))
    return false;
  // A modal dialog blocks the commands unless this window sits inside that dialog.
  if (QWidget *modal = QApplication::activeModalWidget(); modal && !modal->isAncestorOf(this))
    return false;
  // The comparison covers the key with all its modifiers: keypad plus alone matches "Zoom in", and
  // Ctrl with keypad plus matches "Add layers...".
  const QKeySequence pressed(AKey->keyCombination());
  for (QAction *action : actions())
    if (action->shortcuts().contains(pressed)) {
      // The first action with this shortcut decides. If it is disabled, the search ends and the
      // key counts as unused.
      if (!action->isEnabled())
        return false;
      // Goes through the same triggered signal as a click, so the handler connected in
      // CreateCommands checks the rules once more before it acts.
      action->trigger();
      return true;
    }
  return false;
}

void TvoxProjectSettingsForm::ShowPopup(QMenu *APopup, QWidget *AWidget, const QPoint &APos)
{
  if (FClosed)
    return;
  // The menu's entries are the shared actions, so their states are refreshed just before they are
  // seen.
  UpdateActions();
  // popup() returns at once and does not wait for a choice; the chosen command arrives later
  // through its triggered signal.
  APopup->popup(AWidget->mapToGlobal(APos));
}

// --- Update rules -------------------------------------------------------------------------------------

bool TvoxProjectSettingsForm::MapActive() const
{
  // The base condition of most rules. When it is true, gvwMap is not null, and callers rely on
  // this to use the pointer without a test of their own.
  return !FClosed && gvwMap && TGIS_ViewerHelper::voxActive(*gvwMap);
}

bool TvoxProjectSettingsForm::MapNodeFocused() const
{
  // Accepts a current row at any depth of the tree, unlike FocusedMapOrViewNode, which stops at
  // level 1.
  return MapActive() && FMapsAndViews && FMapsAndViews->currentItem();
}

QTreeWidgetItem *TvoxProjectSettingsForm::FocusedMapOrViewNode() const
{
  QTreeWidgetItem *focused = FMapsAndViews ? FMapsAndViews->currentItem() : nullptr;
  // Rows at level 0 or 1 are returned; for a deeper row, or with no current row, the result is
  // null.
  return focused && NodeLevel(focused) <= 1 ? focused : nullptr;
}

void TvoxProjectSettingsForm::UpdateActions()
{
  // Nothing before the commands are made.
  if (!beiSetMapScaleUnitBarItem)
    return;
  // These four facts are worked out once, so that the rules below judge the same state.
  const bool active = MapActive();
  const bool focused = MapNodeFocused();
  const bool layerSelected = focused && gclControlLegend && gclControlLegend->voxLayerSelected();
  // The tests run from left to right: the map is used only when active, and its system only when
  // there is one. An EPSG code of 0 counts as no known system.
  const bool knownSystem = active && gvwMap->CS() && gvwMap->CS()->EPSG() != 0;

  // Closing depends only on the window still being open, so a project without an active map can be
  // closed too.
  FCloseProject->setEnabled(!FClosed);
  for (QAction *action : {actChangeMapCoordinateSystem, actAddLayers, actAddLayersFromProjectsFiles, actZoomToExtent,
                          actZoomIn, actZoomOut, actZoomMode, actPanMode, actSelectMode, actMapShowLegend})
    action->setEnabled(active);
  actRemoveSelectedLayers->setEnabled(focused && gclControlLegend->SelectedLayerButNotSubLayerCount() > 0);
  for (QAction *action : {actZoomToLayer, actResetSelectedLayers, actClearFormattingOfSelectedLayers})
    action->setEnabled(layerSelected);
  actSetMapScaleUnit->setEnabled(knownSystem);
  beiSetMapScaleUnit->setVisible(actSetMapScaleUnit->isEnabled());
  // The bar item and the unit control follow the enabled state just set, so they disappear, rather
  // than turn grey, when the system is not known.
  beiSetMapScaleUnitBarItem->setVisible(actSetMapScaleUnit->isEnabled());
  beiSetMapScaleUnitBarItem->FollowUnitCombo();
  // The north arrow and the scale need a known system and at least one layer; an empty map keeps
  // both switches disabled.
  const bool addOns = knownSystem && !gvwMap->Items().empty();
  actMapShowNorthArrow->setEnabled(addOns);
  actMapShowScale->setEnabled(addOns);
  actSetLayerPropertiesUpdate();
  actZoomToFixedClientStartupVisibleExtendUpdate();
  actShowDataUpdate();
  RunByDataUpdateRules();
}

// Enables the given action when the first selected row is at level 0 or 1. It reads the selection,
// whereas FocusedMapOrViewNode reads the current row, and the two can differ in a tree.
void TvoxProjectSettingsForm::OnMapOrViewSelected(QAction *AAction) const
{
  const QList<QTreeWidgetItem *> selected = FMapsAndViews ? FMapsAndViews->selectedItems() : QList<QTreeWidgetItem *>();
  AAction->setEnabled(!FClosed && !selected.isEmpty() && NodeLevel(selected.first()) <= 1);
}

void TvoxProjectSettingsForm::actSetLayerPropertiesUpdate()
{
  TGIS_LayerAbstract *layer = gclControlLegend ? gclControlLegend->GIS_Layer() : nullptr;
  // Exactly one node must be selected: with two, the dialog would have no single layer to stand
  // for the selection.
  bool enabled = MapNodeFocused() && layer && gclControlLegend->SelectedNodes().size() == 1 &&
                 gclControlLegend->AllowToSetLayerProperties() == aslpPerLayerControlled;
  // The per-layer question is asked only after the general tests have passed, so its handler gets
  // a layer that is not null.
  if (enabled)
    gclControlLegendGetAllowToSetLayerPropertiesForLayer(gclControlLegend, layer, true, enabled);
  actSetLayerProperties->setEnabled(enabled);
}

void TvoxProjectSettingsForm::actZoomToFixedClientStartupVisibleExtendUpdate()
{
  // Filled by FixedStartupVisibleExtent in the condition below, so that call must stay ahead of
  // the comparison that reads it. The command is disabled when there is no such extent or the map
  // already shows it.
  TGIS_Extent extent;
  actZoomToFixedClientStartupVisibleExtend->setEnabled(
      MapNodeFocused() && FixedStartupVisibleExtent(extent) &&
      !TGIS_ViewerHelper::IsZoomedToExtent(*gvwMap, extent, 1e-9));
}

// --- Execution ----------------------------------------------------------------------------------------

void TvoxProjectSettingsForm::RunGuarded(const std::function<void()> &AOperation)
{
  // With a link to the main window the operation is handed over to it; a window without one runs
  // it here through RunLoggingFailure.
  if (FMainFormLink)
    FMainFormLink->RunGuarded(AOperation);
  else
    RunLoggingFailure(AOperation);
}

void TvoxProjectSettingsForm::actChangeMapCoordinateSystemExecute(QObject *)
{
  RunGuarded([this] { ChangeMapCoordinateSystem(); });
}

void TvoxProjectSettingsForm::actSetLayerPropertiesExecute(QObject *)
{
  RunGuarded([this] {
    // The layer is read when the operation runs, not when the command was given; if there is none
    // by then, nothing opens.
    if (TGIS_LayerAbstract *layer = gclControlLegend->GIS_Layer())
      gclControlLegend->ShowLayerPropertiesDialog(layer);
  });
}

void TvoxProjectSettingsForm::actClearFormattingOfSelectedLayersExecute(QObject *)
{
  ClearSelectedLayersFormatting();
}

// The new state is the opposite of the panel's own hidden flag. isHidden() is used because
// isVisible() would also be false for a panel that is merely inside a hidden window.
void TvoxProjectSettingsForm::actShowOrHideToCExecute(QObject *)
{
  // The action is not auto-checking (a click on the bar's button and the menu item both land here).
  const bool shown = logChaptersTreeList->isHidden();
  {
    const QSignalBlocker actionSignals(actShowOrHideToC);
    // The check mark is set from the panel's new state, so the two agree even if they differed
    // before the click.
    actShowOrHideToC->setChecked(shown);
  }
  logChaptersTreeList->setVisible(shown);
  // Showing the panel is not enough for this item: it also needs the panel to be expanded and the
  // settings area beside it not to be hidden. A collapsed panel, for example, comes back without
  // it.
  lsiChaptersAndMap->setVisible(shown && logChaptersTreeList->Expanded() && !logMapOrViewAllSettings->isHidden());
}

void TvoxProjectSettingsForm::lblCoordinateSystemDblClick(QObject *)
{
  // Brings the state up to date first, because trigger() does nothing on a disabled action and an
  // old state could swallow the double click.
  UpdateActions();
  if (actChangeMapCoordinateSystem->isEnabled())
    actChangeMapCoordinateSystem->trigger();
}

// Runs a handler and then reports the change once. Without a handler nothing is reported either.
void TvoxProjectSettingsForm::CallEventWithAfterChange(QObject *ASender, const TNotifyEvent &AEvent)
{
  if (!AEvent)
    return;
  {
    // The inner braces release the lock before the report below, which would otherwise be held
    // back by it. If the handler throws, the lock is still released, but the report is skipped.
    TvoxAfterChangeLock afterChange(*this);
    AEvent(ASender);
  }
  // Held back in turn while an outer step (an activation) keeps the event locked.
  DoAfterChangeOfSetting(*this);
}
