#pragma once

class TCommandStates;
class TCustomConnection;

#include "gis/core/GisTypes.h"
#include "gis/core/GisViewerTypes.h"
#include "project/voxOrvandelCartevaCommonUnit.h"
#include "services/voxLayerListOwners.h"
#include "services/voxTargets.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QMenu;
class QMenuBar;
class TvoxBarManager;
class TvoxScaleUnitBarItem;
class TvoxHintStyleController;
class QVariant;
class TGIS_ControlNorthArrow;
class TGIS_ControlScale;
class TGIS_DataSet;
class TGIS_DataSetModel;
class TGIS_LayerAbstract;
class TGIS_Object;
class TGIS_Viewer;
class QEvent;
class QLabel;
class QSplitter;
class QSplitterHandle;
class QTableView;
class QTimer;
class QWheelEvent;
class QKeyEvent;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TActionStatus;
class TGIS_CSCoordinateSystem;
struct TvoxLayerOpenProblem;
class TGIS_ControlNorthArrow;
class TGIS_ControlScale;
class TGIS_ViewerWnd;
class TJSONValue;
class TLocker;
class TMarkableEditTreeList;
class TvoxCollapsibleGroup;
class TGIS_LayerAbstract;
class TvoxGISControlLegend;
class TvoxInfoForm;
class TGIS_LayerVector;
class TvoxTreeListColumn;
class TvoxMainFormLink;
class TvoxProjectFile;
class TvoxProjectSettingsDataModul;

// Long operations report through this callback: APos 0 with AEnd -1 opens a busy level,
// 0 < APos < AEnd is progress, APos = AEnd completes and APos = AEnd = -1 closes the level.
using TBusyEvent = std::function<void(QObject *Sender, int APos, int AEnd, const QString &AText, bool &AAbort)>;
using TNotifyEvent = std::function<void(QObject *Sender)>;
using TFileNameChangeEvent =
    std::function<void(QObject *Sender, const QString &AOldFileName, const QString &ANewFileName)>;

// What happens to a window that closes.
enum TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(QObject *Sender, TCloseAction &Action)>;

// The message handler of a window's application-events component. The main window clears it
// while a modal window of its own is up and gives it back afterwards.
struct TvoxProjectApplicationEvents
{
  std::function<void(QEvent *message, bool &handled)> OnMessage;
};

// The private messages the window posts to itself (kept as numbers of queued calls).
enum TvoxProjectWindowMessage : int {
  WM_LOAD_PROJECT = 0x83F3,              // load the project and activate its first chapter
  WM_CHAPTERS_SELECTION_CHANGED = 0x83F8, // recompute the chapter selection
  WM_MOUSE_WHEEL_ZOOM_DONE = 0x87DB,     // a wheel zoom has been handled
};

// The selection marks kept in a tree node (none, newly selected, selected before).
enum TvoxNodeSelectionMark : int { nsmNone = 0, nsmNewlySelected = 1, nsmSelectedBefore = 2 };

// The project window: one project of the program database in an MDI child of the main window.
// It reads the project's document, repairs it, shows its chapters and keeps a hidden index of
// its maps and views; the chapter chosen leads to the map or view shown beside the tree.
//
// The components carry their design names as objectNames, so the add-ons (activation, legend,
// scale bar, north arrow) find and replace them. Construction, the components and the
// lifecycle live in voxProjectSettingsForm.cpp; the two trees in ...Chapters.cpp; opening and
// loading in ...Open.cpp; the application hooks and the wheel zoom in ...Wheel.cpp.
class TvoxProjectSettingsForm : public QMainWindow
{
public:
  // "Create with the owner alone": not to be used; raises the deprecation message.
  explicit TvoxProjectSettingsForm(QWidget *AOwner);
  // A window without project, events or numbers given (the numbers are the next ones).
  TvoxProjectSettingsForm(QWidget *AOwner, TvoxMainFormLink *AMainFormLink);
  // The real constructor, reached through OpenProjectFromSQLite. A number of 0 takes the next
  // value of its process-wide counter; another raises the counter to at least that value.
  TvoxProjectSettingsForm(QWidget *AOwner, TvoxMainFormLink *AMainFormLink, const TNotifyEvent &AOnAfterCreate,
                          const TCloseEvent &AOnClose, const TNotifyEvent &AOnAfterChange,
                          const TNotifyEvent &AOnAfterSave, const TFileNameChangeEvent &AOnAfterFileNameChange,
                          const TBusyEvent &AOnBusy, const QString &AProjectIDOrFileName, int AProjectNumber,
                          int ANonameNumber, const QString &ADBFileName, const QString &AProjectDescription);
  ~TvoxProjectSettingsForm() override;

  // --- Opening (voxProjectSettingsFormOpen.cpp) ----------------------------------------------

  // Opens the project AProjectID of the database in a window of the owner (6), or shows the
  // window that has it open already (6). Without an owner 2 and no window. On an error it shows
  // "Can't open project(s). Please see the event log!", logs "Can't open project(s): " + the
  // database file + ". " + the error's message and gives 2.
  static int OpenProjectFromSQLite(TvoxProjectSettingsForm *&AProject, QWidget *AOwner,
                                   TvoxMainFormLink *AMainFormLink, const QString &AProjectDescription,
                                   const QString &ADBFileName, const QString &AProjectID, const TBusyEvent &AOnBusy,
                                   const TFileNameChangeEvent &AOnAfterFileNameChange,
                                   const TNotifyEvent &AOnAfterSave, const TNotifyEvent &AOnAfterChange,
                                   const TCloseEvent &AOnClose, const TNotifyEvent &AOnAfterCreate);
  // The first open project window (in opening order) whose identifier equals AProjectID ignoring
  // case; whose file name equals AFileName ignoring case; or, for an empty name, whose noname
  // number is ANonameNumber. nullptr when none.
  static TvoxProjectSettingsForm *FindItemByProjectID(const QString &AProjectID);
  static TvoxProjectSettingsForm *FindItemByFileName(const QString &AFileName);
  static TvoxProjectSettingsForm *FindItemByFileNameAndNonameNumber(const QString &AFileName, int ANonameNumber);
  // Restores a minimized window, activates and shows it.
  static void ShowProjectWindow(TvoxProjectSettingsForm *AProject);

  void LoadProjectFile(const QString &AProjectID);
  bool ReadProjectFileFromDatabase(const QString &AProjectID, TvoxProjectFile *AProjectFile);
  void CreateOrRepairProjectFile(TvoxProjectFile *AProjectFile);
  void CreateOrRepairProjectFileSettings(TvoxProjectFile *AProjectFile);
  void RenameProjectFile(const QString &AFileName);
  void AssignNonameNumber();
  // The handler of WM_LOAD_PROJECT.
  void WMLoadProject();

  // --- Closing -------------------------------------------------------------------------------

  // Whether the window may close; reads MultipleProject and CloseQueryAnswer and leaves its
  // answer in CloseQueryAnswer. The project window always agrees.
  virtual bool CloseQuery();
  // Remembers AForced and closes the window (a forced close asks nothing); gives 6.
  int CloseProject(bool AForced);
  void actCloseProjectExecute(QObject *Sender);
  // Closes the viewer and resets the map settings without writing to the document.
  void MapCloseWithoutActualizingProjectFile();

  // --- The main window's bars and read-out (voxProjectSettingsFormBars.cpp) --------------------

  // While the window is the active one its "Map tools" bar is merged into the main window's Tools
  // bar and its "&File" and "&View" menus into the main menu's of the same captions, with their
  // screen tips; UnmergeAllToolBars takes them out again (remembering a floating Tools bar's height).
  void MergeActiveToolBar();
  void UnmergeAllToolBars();
  // The window's frame was minimized (its commands leave the main window's bars and the
  // coordinate read-out hides) or brought back (they return).
  void FrameStateChanged(Qt::WindowStates AOldState, Qt::WindowStates ANewState);
  // Saves the client settings of the active map or view into the project document; an error is
  // shown and logged.
  void OnChangeMapClientCoordinateDisplayType();
  // The coordinate read-out of the main window, shown while a map is active.
  void ShowOrHideMapCoordinateSystemDisplayFields();
  void HideMapCoordinateSystemDisplayFields();
  // Moves the active map's read-out to the next possible kind; true when that changed it.
  bool SwitchMapClientDisplayCoordinateSystemField(bool ANextPossible);
  // The action status's Update with the command states' switch, then, unless a busy state holds
  // the commands, the update rules of the window's actions (UpdateActions).
  void UpdateStatusVariables();

  // --- Commands (voxProjectSettingsFormActions.cpp) ----------------------------------------------
  // Every action of the window with its caption, hint, shortcut, place and enable rule. Update
  // rules run from the main window's idle timer and at once after a legend or maps-and-views
  // selection change; a closed window disables everything but "Table of contents".

  void UpdateActions();
  // The conditions the rules are made of: a project open in the viewer; that and a focused node
  // of the maps-and-views tree.
  bool MapActive() const;
  bool MapNodeFocused() const;
  // A rule no action uses: enabled when the maps-and-views tree has a selected node and the first
  // one is a map or a view.
  void OnMapOrViewSelected(QAction *AAction) const;
  void actSetLayerPropertiesUpdate();
  void actZoomToFixedClientStartupVisibleExtendUpdate();
  // Guarded commands go through the main window, which takes the message hooks of every project
  // window away while they run and gives them back, also on failure; a failure is logged and
  // swallowed. Without a main window the operation runs with the same logging.
  void RunGuarded(const std::function<void()> &AOperation);
  void actChangeMapCoordinateSystemExecute(QObject *Sender);
  void actSetLayerPropertiesExecute(QObject *Sender);
  void actClearFormattingOfSelectedLayersExecute(QObject *Sender);
  // Shows or hides the table of contents (the chapters' group) and toggles the action.
  void actShowOrHideToCExecute(QObject *Sender);
  // The double click on the coordinate-system label: "Coordinate system..." when enabled.
  void lblCoordinateSystemDblClick(QObject *Sender);
  // Locks the after-change event around AEvent (released also on failure) and then fires the
  // window's after-change notification once. Nothing when AEvent is not set.
  void CallEventWithAfterChange(QObject *ASender, const TNotifyEvent &AEvent);

  // --- Map navigation (voxProjectSettingsFormZoom.cpp) ------------------------------------------

  // One step of 1.5; zooming in from beyond the full extent goes to the full extent first.
  // Zooming out stops below a millionth of the full extent's zoom.
  void ZoomIn();
  void ZoomOut();
  void ZoomToFullExtent();
  // The union of the legend's selected layers' projected extents, kept within the map's extent
  // (with the warnings "Extent is zero sized!", "Map extent is zero sized!" and "Extent is
  // partially greater as map extent!").
  void ZoomToLayers();
  // The fixed start-up extent, clipped to the map and its system's validity; nothing when there
  // is none or the map shows it already.
  void ZoomToFixedVisibleExtend();
  // The extent "Zoom to startup extent" goes to; false when there is none.
  bool FixedStartupVisibleExtent(TGIS_Extent &AExtent) const;

  // --- Legend events (voxProjectSettingsFormLegendEvents.cpp) ------------------------------------
  // Each does nothing unless the maps-and-views tree has a focused map or view.

  // A layer row collapsed or expanded: the layer's configuration (with its collapsed state) is
  // stored in the focused map or view.
  void gclControlLegendCollapsedExpanded(QObject *Sender, QTreeWidgetItem *ANode);
  void OnControlLegendColumnPosOrSizeChanged(QObject *Sender);
  void gclControlLegendLayerActiveChanged(QObject *Sender, TGIS_LayerAbstract *ALayer);
  void gclControlLegendLayerParamsChanged(QObject *Sender, TGIS_LayerAbstract *ALayer);
  // The layer's stored "AllowToSetLayerProperties" in the focused map or view (ADefault when none
  // is stored); false without an active map or view, or without a layer.
  void gclControlLegendGetAllowToSetLayerPropertiesForLayer(QObject *Sender, TGIS_LayerAbstract *ALayer,
                                                           bool ADefault, bool &AValue);
  // Buttons 16 to 19 toggle ShowHiddenLayers, ShowHiddenLegendItems, ShowHiddenSections and
  // ShowHiddenLabels; ADone tells whether the index was one of them.
  void gclControlLegendNavigatorButtonsButtonClick(QObject *Sender, int AButtonIndex, bool &ADone);

  // --- State ---------------------------------------------------------------------------------

  const QString &ProjectID() const { return FGISProjectID; }
  const QString &GISProjectID() const { return FGISProjectID; }
  const QString &GISProjectDescription() const { return FGISProjectDescription; }
  TvoxProjectFile *ProjectFile() const { return FProjectFile.get(); }
  // Whether the load ended without the project (its text damaged, or the load failed), which
  // was reported; the window then closes. False until then.
  bool ProjectDidNotOpen() const { return FProjectDidNotOpen; }
  int ProjectNumber() const { return FProjectNumber; }
  int NonameNumber() const { return FNonameNumber; }
  TvoxProjectSettingsDataModul *ProjectSettingsDataModul() const { return FProjectSettingsDataModul.get(); }
  TCommandStates *CommandStates() const { return FCommandStates; }
  TvoxMainFormLink *MainFormLink() const { return FMainFormLink; }
  // The document's file name; empty without document.
  QString ProjectFileName() const;
  void SetProjectFileName(const QString &AValue) { RenameProjectFile(AValue); }
  bool Closed() const { return FClosed; }
  void SetClosed(bool AValue) { FClosed = AValue; }
  bool ProjectModified() const { return FProjectModified; }
  // Nothing while project modification is locked; "Missing project file!" without document;
  // stores a change and updates the caption; fires DoAfterChange changed or not.
  void SetProjectModified(bool AValue);
  bool Saved() const { return FSaved; }
  void SetSaved(bool AValue);

  void UpdateCaption();
  QString VirtualProjectPathAndFileName() const;
  QString VirtualProjectFileName() const;
  QString VirtualSimpleProjectFileName() const;

  // The four counters (each call does nothing without its locker; the queries then answer false).
  void LockProjectModification();
  void UnLockProjectModification();
  void PauseLockProjectModification();
  void UnPauseLockProjectModification();
  bool ProjectModificationLocked() const;
  void LockAfterChangeEvent();
  void UnLockAfterChangeEvent();
  void PauseLockAfterChangeEvent();
  void UnPauseAfterChangeEvent();
  bool AfterChangeEventLocked() const;
  void LockMapsAndViewsAutomaticRecreateNode();
  void UnLockMapsAndViewsAutomaticRecreateNode();
  bool MapsAndViewsAutomaticRecreateNodeLocked() const;
  void LockChaptersAutomaticRecreateNode();
  void UnLockChaptersAutomaticRecreateNode();
  bool ChaptersAutomaticRecreateNodeLocked() const;

  // The process-wide serial numbers last handed out (0 before the first window).
  static int &ProjectCounter();
  static int &NonameCounter();

  // --- Chapter tree and maps-and-views tree (voxProjectSettingsFormChapters.cpp) ---------------

  void FillTrees();
  void FillMapsAndViews(const TJSONValue *AMaps);
  void FillMapViews(const TJSONValue *AViews, QTreeWidgetItem *AMapNode);
  void FillChapters(const TJSONValue *AChapters, QTreeWidgetItem *AParentNode);
  // The names of the chapter node's ancestors, outermost first.
  static QStringList ChapterParentNames(const QTreeWidgetItem *ANode);

  QString ChapterName(const QTreeWidgetItem *ANode) const;
  QTreeWidgetItem *ChapterNode(const QString &AName) const;
  QTreeWidgetItem *MapNode(QTreeWidgetItem *ANode) const;
  QString MapName(QTreeWidgetItem *ANode) const;
  QString ViewName(const QTreeWidgetItem *ANode) const;
  QString MapOrViewName(const QTreeWidgetItem *ANode) const;
  QTreeWidgetItem *MapOrViewNode(const QString &AName) const;
  QTreeWidgetItem *MapNodeByViewName(const QString &AViewName) const;
  QString ActiveMapName() const;
  QTreeWidgetItem *ActiveMapNode() const;
  QString ActiveViewName() const;
  QTreeWidgetItem *ActiveViewNode() const;
  // The active map or view as the layer notices name it: map "World", view "Europe" of map "World".
  QString ActiveLayerPlace() const;

  QTreeWidgetItem *ActiveChapterNode() const;
  void SetActiveChapterNode(QTreeWidgetItem *ANode);
  QTreeWidgetItem *ActiveMapOrViewNode() const;
  void SetActiveMapOrViewNode(QTreeWidgetItem *ANode);
  const QString &TemporaryClientSettingsActiveChapterName() const { return FActiveChapterName; }
  void SetTemporaryClientSettingsActiveChapterName(const QString &AValue);
  const QString &TemporaryClientSettingsActiveMapOrViewName() const { return FActiveMapOrViewName; }
  // Stores the name; activating the map or view it names is the activation's work, reached
  // through OnActivateMapOrView when set.
  void SetTemporaryClientSettingsActiveMapOrViewName(const QString &AValue);
  int TemporaryClientSettingsChaptersCaptionColumnPositionColIndex() const;
  void SetTemporaryClientSettingsChaptersCaptionColumnPositionColIndex(int AValue);
  int TemporaryClientSettingsChaptersCaptionColumnWidth() const;
  void SetTemporaryClientSettingsChaptersCaptionColumnWidth(int AValue);

  void trlChaptersMouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift);
  void trlChaptersFocusedNodeChanged();
  void trlChaptersSelectionChanged();
  // True when the key was consumed.
  bool trlChaptersKeyDown(int AKey, Qt::KeyboardModifiers AShift);
  void trlChaptersResize();
  void trlChaptersColumnPosChanged();
  void trlChaptersColumnSizeChanged();
  void trlChaptersDeletion(QTreeWidgetItem *ANode);
  void trlMapsAndViewsDeletion(QTreeWidgetItem *ANode);
  void trlMapsAndViewsMouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift);
  void trlMapsAndViewsSelectionChanged();
  // Document copies by node: the clone's project or top-level layers become the source's ("{}"
  // when it has none). Each raises its message for a missing node or one on the wrong level.
  void CopyMapProject(QTreeWidgetItem *AMapNode, QTreeWidgetItem *AMapNodeClone);
  void CopyMapLayers(QTreeWidgetItem *AMapNode, QTreeWidgetItem *AMapNodeClone);
  void CopyMapLayersToMapView(QTreeWidgetItem *AMapNode, QTreeWidgetItem *AViewNodeClone);
  void CopyMapViewLayers(QTreeWidgetItem *AViewNode, QTreeWidgetItem *AViewNodeClone);
  // The handler of WM_CHAPTERS_SELECTION_CHANGED.
  void WMChaptersSelectionChanged();
  // Puts the moved nodes next to each other in their former top-to-bottom order.
  static void ReorderMovedNodes(QList<QTreeWidgetItem *> &ANodes);
  // The node's index among all nodes of its tree in pre-order.
  static int AbsoluteIndex(const QTreeWidgetItem *ANode);

  // --- Application hooks and the wheel zoom (voxProjectSettingsFormWheel.cpp) ----------------

  TvoxProjectApplicationEvents &aevApplicationEvents() { return FApplicationEvents; }
  void aevApplicationEventsMessage(QEvent *AMessage, bool &AHandled);
  // Zooms by 1.2 per step of ADelta (positive in, negative out) keeping the map point under
  // AScreenPoint in place; AHandled true when it zoomed.
  void ZoomByMouseWheel(Qt::KeyboardModifiers AShift, const QPoint &AScreenPoint, bool &AHandled, int ADelta);
  bool MapMouseWheelRotatedInProgress() const { return FMapMouseWheelRotatedInProgress; }

  // --- Activating maps and views, their settings and the map's handlers ------------------------
  // (voxProjectSettingsFormActivate.cpp, ...MapSettings.cpp, ...MapAddOns.cpp, ...MapHandlers.cpp)

  // The activation behind SetTemporaryClientSettingsActiveMapOrViewName.
  void ActivateMapOrViewName(const QString &AValue);
  void ActivateMapOrView(const QString &AOldName, const QString &ANewName);
  void ResetClientStartupVisibleExtent();

  QString MapOrViewCommonSettingsMapCoordinateSystem() const;
  void SetMapOrViewCommonSettingsMapCoordinateSystem(const QString &AValue);
  int MapOrViewCommonSettingsMapUnitEPSG() const;
  void SetMapOrViewCommonSettingsMapUnitEPSG(int AValue);
  TGIS_ViewerMode MapOrViewCommonSettingsMapMode() const;
  void SetMapOrViewCommonSettingsMapMode(TGIS_ViewerMode AValue);
  bool TemporaryMapOrViewCommonSettingsMapCSWasSet() const { return FMapCSWasSet; }
  void SetTemporaryMapOrViewCommonSettingsMapCSWasSet(bool AValue);
  TMapCoordinateDisplayType MapOrViewClientSettingsMapCoordinateDisplayType() const
  {
    return FMapClientCoordinateDisplayType;
  }
  void SetMapOrViewClientSettingsMapCoordinateDisplayType(TMapCoordinateDisplayType AValue);
  bool MapOrViewClientSettingsMapShowNorthArrow() const;
  void SetMapOrViewClientSettingsMapShowNorthArrow(bool AValue);
  bool MapOrViewClientSettingsMapShowScale() const;
  void SetMapOrViewClientSettingsMapShowScale(bool AValue);
  bool MapOrViewClientSettingsMapShowLegend() const;
  void SetMapOrViewClientSettingsMapShowLegend(bool AValue);
  const QString &MapOrViewClientSettingsMapStartupVisibleExtent() const { return FMapClientStartupVisibleExtent; }
  void SetMapOrViewClientSettingsMapStartupVisibleExtent(const QString &AValue);
  QString TemporaryMapOrViewClientSettingsMapLastVisibleExtent() const;
  void SetTemporaryMapOrViewClientSettingsMapLastVisibleExtent(const QString &AValue);
  const TGIS_Extent &MapCSValidityExtent() const { return FMapCSValidityExtent; }

  void ResetMapOrViewSettings();
  void SynchronizeMapCoordinateSystem();
  void SynchronizeMapUnit();
  void SychronizeMapSettings();
  int ChangeMapCoordinateSystem();
  int ChangeMapScaleUnit();
  void beiSetMapScaleUnitChange() { ChangeMapScaleUnit(); }
  void ShowOrHideNorthArrow();
  void ShowOrHideControlScale();
  void ShowOrHideNorthArrowsAndControlScale();
  void ShowOrHideMapLegend();
  // The three show switches share one setter: the action, its show rule and its stored key.
  void SetMapShowSwitch(QAction *AAction, void (TvoxProjectSettingsForm::*AShowOrHide)(), const QString &AKey,
                        bool AValue);
  void ApplyMapCoordinateSystemToSelection();
  void MapExtentChanged();
  void gcsControlScaleDblClick();
  // The viewers the scale bar and the north arrow follow now (nil while hidden).
  TGIS_Viewer *ControlScaleViewer() const;
  TGIS_Viewer *NorthArrowViewer() const;

  void EnableOrDisableChapterControls();
  void EnableOrDisableMapControls();
  void UpdateMapControlsAfterOpen();
  void UpdateMapControlsAfterClose();
  void ClearSelectedLayersFormatting();
  void ClearLayerFormatting(TGIS_LayerAbstract *ALayer);
  void ApplyStoredLayerConfiguration(TGIS_LayerAbstract *ALayer);
  // The caption columns of the chapter tree and the legend refuse an empty caption.
  static void OnValidateCaption(QObject *Sender, QVariant &DisplayValue, QString &ErrorText, bool &Error);
  void gvwMapBusy(TGIS_Object *_sender, int _pos, int _end, bool &_abort);
  void gvwMapExtentChange();
  void gvwMapLayerAdd(TGIS_LayerAbstract *_layer);
  // Tells the damage of the layers the viewer holds in the notice above the map and in the log, once
  // the adding that queued it has ended (a layer is opened after the viewer announces it).
  void TellDamagedLayers();
  // Tells the damage of the map's layers (TellDamagedLayers) once the events at hand are handled.
  void QueueDamagedLayersCheck();
  // Shows an error box once the window is complete: a box over a window still being built shows
  // its half-made controls and menus. Before that the text waits, in order.
  void ShowErrorOnCompleteWindow(const QString &AText);
  void ShowErrorsAwaitingWindow();
  void gvwMapLayerDelete(TGIS_LayerAbstract *_layer);
  void gvwMapModeChange();
  void gvwMapMouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
  // A press on the map in select mode shows the feature under the pointer in the information
  // window (created at the pointer by the first find), and a press away from any feature hides it
  // (voxProjectSettingsFormInfo.cpp).
  void gvwMapMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  // The feature information window; nil until a press first found a feature.
  TvoxInfoForm *InfoForm() const { return FInfoForm; }
  // A field of a layer was added, renamed or deleted: a grid over that layer is built again.
  void InfoFormLayerRestructured(TGIS_LayerVector *ALayer);
  void ClearMapCoordinateSystemDisplayFields();
  bool SwitchMapDisplayCoordinateSystemField(TMapCoordinateDisplayType &AMapCoordinateDisplayType,
                                             TGIS_CSCoordinateSystem *ACS, bool ANextPossible);
  bool SwitchMapDisplayCoordinateSystemField(TMapCoordinateDisplayType &AMapCoordinateDisplayType,
                                             bool ANextPossible);

  // The window's commands (voxProjectSettingsFormActions.cpp).
  QAction *actChangeMapCoordinateSystem = nullptr;
  QAction *actAddLayers = nullptr;
  QAction *actAddLayersFromProjectsFiles = nullptr;
  QAction *actRemoveSelectedLayers = nullptr;
  QAction *actSetLayerProperties = nullptr;
  QAction *actZoomToExtent = nullptr;
  QAction *actZoomIn = nullptr;
  QAction *actZoomOut = nullptr;
  QAction *actZoomToLayer = nullptr;
  QAction *actZoomToFixedClientStartupVisibleExtend = nullptr;
  QAction *actResetSelectedLayers = nullptr;
  QAction *actClearFormattingOfSelectedLayers = nullptr;
  QAction *actShowOrHideToC = nullptr;
  // The window's main menu (never shown: merged into the main window's) with "&File" and "&View".
  QMenuBar *barMenu = nullptr;
  QMenu *bsiFile = nullptr;
  QMenu *dxBarSubItem1 = nullptr;
  // The pop-up menus of the legend and the map.
  QMenu *bpmControlLegendPopup = nullptr;
  QMenu *bpmMapPopup = nullptr;
  TvoxBarManager *bmaProjectSettings = nullptr;
  TvoxHintStyleController *hscHintStyleController = nullptr;
  // The legend navigator's custom buttons 16 to 19, defined hidden.
  QWidget *gclControlLegendNavigator = nullptr;
  QAction *actZoomMode = nullptr;
  QAction *actPanMode = nullptr;
  QAction *actSelectMode = nullptr;
  QAction *actMapShowNorthArrow = nullptr;
  QAction *actMapShowScale = nullptr;
  QAction *actMapShowLegend = nullptr;
  QAction *actSetMapScaleUnit = nullptr;
  QComboBox *beiSetMapScaleUnit = nullptr;  // linear units, sorted; item data: the EPSG code
  // The unit combo's place on the "Map tools" bar (a combo over the same units on every bar).
  TvoxScaleUnitBarItem *beiSetMapScaleUnitBarItem = nullptr;
  // The legend's selected layers in selection order; the legend control answers it.
  std::function<QList<TGIS_LayerAbstract *>()> OnSelectedLegendLayers;

  // --- Writing chapters, maps, views and layers into the document -------------------------------
  // (voxProjectSettingsFormSave.cpp, ...SaveLayers.cpp, ...TextCleaning.cpp, ...SaveRules.h)
  // Every writer does nothing while project modification is locked (forced or not), raises
  // "Missing chapter node!", "Missing map node!", "Missing view node!" or "Missing layer!" for a
  // wrong argument, writes nothing without a document or, unless AForced, while the window is
  // closing, and raises the modified flag when a write changed the document. Configuration, path
  // and project writes store a sub-layer of a compound layer with the layer that owns it.

  // The names of the node's ancestors (of the layer's parent layers), outermost first.
  static void SetChapterParentsStringArray(const QTreeWidgetItem *AChapterNode, QStringList &AParentChapterNames);
  static void SetLayerParentsStringArray(const TGIS_LayerAbstract *ALayer, QStringList &AParentLayerNames);

  void SaveChapter(QTreeWidgetItem *AChapterNode, bool AForced);
  void SaveChapterCaption(QTreeWidgetItem *AChapterNode, bool AForced);
  // A chapter's link and settings are not stored by the window: these check their node only.
  void SaveChapterMapOrViewLink(QTreeWidgetItem *AChapterNode, bool AForced);
  void SaveChapterChapters(QTreeWidgetItem *AChapterNode, bool AForced);
  void SaveChapterSettings(QTreeWidgetItem *AChapterNode, bool AForced);
  void SaveChapterSettingsClient(QTreeWidgetItem *AChapterNode, bool AForced);
  void SaveActiveChapter(bool AForced);
  void SaveActiveChapterCaption(bool AForced);
  void SaveActiveChapterMapOrViewLink(bool AForced);
  void SaveActiveChapterSettings(bool AForced);
  void SaveActiveChapterSettingsClient(bool AForced);

  void SaveMap(QTreeWidgetItem *AMapNode, bool AForced);
  // The active map gets the viewer's cleaned project; another map "{}" only when it has none.
  void SaveMapProject(QTreeWidgetItem *AMapNode, bool AForced);
  void SaveMapViews(QTreeWidgetItem *AMapNode, bool AForced);
  void SaveMapLayers(QTreeWidgetItem *AMapNode, bool AForced);
  // The map's and view's settings: their client settings (SaveMapSettingsClient and its view form).
  void SaveMapSettings(QTreeWidgetItem *AMapNode, bool AForced);
  void SaveMapView(QTreeWidgetItem *AViewNode, bool AForced);
  void SaveMapViewLayers(QTreeWidgetItem *AViewNode, bool AForced);
  void SaveMapViewSettings(QTreeWidgetItem *AViewNode, bool AForced);
  void SaveMapLayer(QTreeWidgetItem *AMapNode, TGIS_LayerAbstract *ALayer, bool AForced);
  void SaveMapViewLayer(QTreeWidgetItem *AViewNode, TGIS_LayerAbstract *ALayer, bool AForced);
  void SaveActiveMap(bool AForced);
  void SaveActiveMapProject(bool AForced);
  void SaveActiveMapViews(bool AForced);
  void SaveActiveMapLayers(bool AForced);
  void SaveActiveMapSettings(bool AForced);

  void SaveMapLayerConfiguration(QTreeWidgetItem *AMapNode, TGIS_LayerAbstract *ALayer, bool AForced);
  void SaveMapViewLayerConfiguration(QTreeWidgetItem *AViewNode, TGIS_LayerAbstract *ALayer, bool AForced);
  bool SaveDefaultLayersConfigurationIfNotExists(QTreeWidgetItem *AMapNode, TGIS_LayerAbstract *ALayer, bool AForced,
                                                 const QString &AConfiguration);
  void SaveDefaultLayersConfiguration(QTreeWidgetItem *AMapNode, TGIS_LayerAbstract *ALayer, bool AForced,
                                      const QString &AConfiguration);
  bool SaveMapLayerConfigurationIfNotExists(QTreeWidgetItem *AMapNode, TGIS_LayerAbstract *ALayer, bool AForced);
  bool SaveMapViewsLayerConfigurationIfNotExists(QTreeWidgetItem *AMapNode, TGIS_LayerAbstract *ALayer, bool AForced);
  bool SaveActiveMapLayerConfigurationIfNotExists(TGIS_LayerAbstract *ALayer, bool AForced);
  bool SaveActiveMapViewsLayerConfigurationIfNotExists(TGIS_LayerAbstract *ALayer, bool AForced);

  void SaveMapLayerPathWithoutDriver(QTreeWidgetItem *AMapNode, TGIS_LayerAbstract *ALayer, bool AForced);
  void SaveMapViewLayerPathWithoutDriver(QTreeWidgetItem *AViewNode, TGIS_LayerAbstract *ALayer, bool AForced);
  bool SaveMapLayerPathWithoutDriverIfNotExists(QTreeWidgetItem *AMapNode, TGIS_LayerAbstract *ALayer, bool AForced);
  bool SaveMapViewsLayerPathWithoutDriverIfNotExists(QTreeWidgetItem *AMapNode, TGIS_LayerAbstract *ALayer,
                                                     bool AForced);
  bool SaveActiveMapLayerPathWithoutDriverIfNotExists(TGIS_LayerAbstract *ALayer, bool AForced);
  bool SaveActiveMapViewsLayerPathWithoutDriverIfNotExists(TGIS_LayerAbstract *ALayer, bool AForced);

  // "Invalid layer type layer!" for a layer that is not a project layer.
  void SaveMapLayerProject(QTreeWidgetItem *AMapNode, TGIS_LayerAbstract *ALayer, bool AForced,
                           const QString &AProject);
  bool SaveMapLayerProjectIfNotExists(QTreeWidgetItem *AMapNode, TGIS_LayerAbstract *ALayer, bool AForced,
                                      const QString &AProject);
  void SaveActiveMapLayerProject(TGIS_LayerAbstract *ALayer, const QString &AProject, bool AForced);
  bool SaveActiveMapLayerProjectIfNotExists(TGIS_LayerAbstract *ALayer, const QString &AProject, bool AForced);

  // Deleting the focused map (or a view of it) closes the map first, even while closing.
  void DeleteMap(QTreeWidgetItem *AMapNode, bool AForced);
  void DeleteMapView(QTreeWidgetItem *AViewNode, bool AForced);
  void DeleteMapLayer(QTreeWidgetItem *AMapNode, TGIS_LayerAbstract *ALayer, bool AForced);
  void DeleteMapViewLayer(QTreeWidgetItem *AViewNode, TGIS_LayerAbstract *ALayer, bool AForced);
  void DeleteMapViewsLayer(QTreeWidgetItem *AMapNode, TGIS_LayerAbstract *ALayer, bool AForced);
  void DeleteActiveMapLayer(TGIS_LayerAbstract *ALayer, bool AForced);
  void DeleteActiveMapViewsLayer(TGIS_LayerAbstract *ALayer, bool AForced);

  // A project keeps per layer and sub-layer only Path, Name and the "vox" keys, marked Active=NO;
  // a configuration keeps Path, Name, Caption and the "vox" keys. Style sections go.
  static QString SimplifyMapOrLayerProject(const QString &AProject);
  static QString SimplifyLayerConfig(const QString &AConfig);

  // --- Password requests (voxProjectSettingsFormPassword.cpp) -----------------------------------
  // The password event of every layer the viewer takes (bound in gvwMapLayerAdd): "Password" (any
  // letter case) from a layer whose SQLite connector names the program database file (DBFileName)
  // gets that database's password; any other request, or one without a layer, gets its key back.
  QString OnPasswordEvent(const TGIS_LayerAbstract *ALayer, const QString &AKey);

  // --- Reconciling the viewer's layers with the map's project text --------------------------------
  // (voxProjectSettingsFormReconcile.cpp)
  // AParentLayer: none for the viewer's top level, or a project layer whose members are reconciled
  // (any other layer: nothing, false). AProject: the project text of that level. AErrorList: the
  // viewer and project layers whose project text must be stored again (each once; not owned).
  // AParentNames: the enclosing project layers' names, outermost first.
  // Gives the text's names to the layers walked side by side with its sections (the paths must
  // agree); true when a layer at any depth was renamed. Only while the viewer holds a project.
  bool RenameLayers(TGIS_LayerAbstract *AParentLayer, const QString &AProject, TvoxLayerListOwners &AErrorList,
                    const QStringList &AParentNames);
  // Opens the text's layers the level lacks and copies the text's "vox" keys into project layers'
  // own files; true when a layer at any depth could not be opened.
  bool CreateMissingLayers(TGIS_LayerAbstract *AParentLayer, const QString &AProject, TvoxLayerListOwners &AErrorList,
                           const QStringList &AParentNames);
  // Removes the layers whose data is gone or that are not open ("Missing layer: "); true when a
  // layer at any depth was removed. A removed layer leaves AErrorList before it is freed.
  bool RemoveMissingLayers(TGIS_LayerAbstract *AParentLayer, TvoxLayerListOwners &AErrorList);

  // --- Post-processing a map and its layers (voxProjectSettingsFormPostProcessing.cpp) ------------
  // After the viewer opened the active map's project text: the layers reconciled, each layer's
  // stored configuration with its database bitmaps and symbols applied, defaults stored for layers
  // the document does not know, and the changed project texts written back.
  void MapPostProcessing(const QString &AMapProject);
  // One layer: its stored configuration (the view's, else the map's) applied, or its current one
  // stored as the default; true when the document received something new. "Missing layer!" for none.
  bool LayerPostProcessing(TGIS_LayerAbstract *ALayer);
  // LayerPostProcessing for every layer of the viewer (none) or of a project layer, whose own
  // project file then takes its cleaned project text; any other layer: nothing.
  bool LayersPostProcessing(TGIS_LayerAbstract *AParentLayer);

  // --- Adding, removing and resetting layers, deleting chapters ---------------------------------
  // (voxProjectSettingsFormAddLayers.cpp, ...RemoveLayers.cpp, ...ResetLayers.cpp, ...Chapters.cpp)
  // Adding lets the reader choose layers (the SQL store offered with AUseSQLServer, files and web
  // addresses always; or the layers of project files), places them by the legend's selection,
  // post-processes them and stores the map's project: 1 when layers were added, 7 otherwise.
  int AddLayers(bool AUseSQLServer);
  int AddLayersFromProjectsFiles();
  // Removes the legend's selected layers except those of the project as the program database
  // stores it: the legend's result (6 removed), 7 when the stored project cannot be read.
  int RemoveSelectedLayers();
  // Puts each selected layer back as the program database stores it (a layer added in the window
  // is added again from its source at its place).
  void ResetSelectedLayers();
  // The chapter of a node of the chapter tree leaves the document ("Missing chapter node!" for none).
  void DeleteChapter(QTreeWidgetItem *AChapterNode, bool AForced);
  // The choosing and adding behind AddLayers and AddLayersFromProjectsFiles, with the arguments of
  // TGIS_ViewerHelper::voxAddLayers and voxAddLayersFromProjectsFiles (the viewer first); empty:
  // those two. Tests put a scripted choice here.
  std::function<int(TGIS_Viewer &AViewer, TCustomConnection *ACustomConnection, bool &AChanged, bool AWarningOnly,
                    TTargets AOpenTargets, std::vector<TGIS_LayerAbstract *> *AList, bool AUseConfig, bool AUpdate,
                    bool ARecalcExtent, const QString &ANamePrefix, bool AGenerateNames)>
      AddLayersFunction;
  std::function<int(TGIS_Viewer &AViewer, bool &AChanged, bool AWarningOnly, std::vector<TGIS_LayerAbstract *> *AList,
                    bool AUseConfig, bool AUpdate, bool ARecalcExtent, const QString &ANamePrefix,
                    bool AGenerateNames, std::vector<TvoxLayerOpenProblem> *AUnopened)>
      AddLayersFromProjectsFilesFunction;

  // --- Writing map and view settings into the document -----------------------------------------
  // (voxProjectSettingsFormSaveSettings.cpp, ...SaveExtents.cpp, ...WriteBack.cpp)
  // Shared rules: nothing while project modification is locked or without a document; "Invalid map
  // node!" or "Invalid view node!" for a node on another level (no node: nothing, except for
  // SaveMapViewSettingsClient); a view node without a map node does nothing; unless AForced,
  // nothing while the window is closing. "Through": the value also goes into the document's file
  // on disk when the document names an existing one, before the document itself, so that a file
  // that could not be read or written (raised) leaves the document untouched. The results tell
  // whether the window's document changed.

  // The five client keys: the focused node gets the window's current values, any other node the
  // main window's defaults where a key is missing. Ors the changes into the modified flag.
  void SaveMapSettingsClient(QTreeWidgetItem *AMapNode, bool AForced);
  void SaveMapViewSettingsClient(QTreeWidgetItem *AViewNode, bool AForced);
  void SaveActiveMapOrMapViewSettingsClient(bool AForced);
  // "Missing project file!" without a document; the active map or view and the active chapter.
  void SaveAllSettingsClient(bool AForced);
  void OnChangeMapClientStartupVisibleExtent();
  void OnChangeMapCSWasSet();
  // "Common"/"Map.CSWasSet" from the window's value, through.
  bool SaveMapSettingsCommonMapCSWasSet(QTreeWidgetItem *AMapNode, bool AForced);
  bool SaveMapViewSettingsCommonMapCSWasSet(QTreeWidgetItem *AViewNode, bool AForced);
  void SaveActiveMapOrMapViewSettingsCommonMapCSWasSet(bool AForced);
  // The stored read-out kind fitted to the viewer's system (a degree kind without a way to degrees
  // becomes native), through.
  bool SwitchAndSaveMapClientDisplayCoordinateSystemField(QTreeWidgetItem *AMapNode, bool AForced);
  bool SwitchAndSaveMapViewClientDisplayCoordinateSystemField(QTreeWidgetItem *AViewNode, bool AForced);
  // A stored extent converted from the node's stored system into the viewer's (the default extent
  // when that cannot be done, reported); the last visible extent through. The modified flag stays.
  bool ConvertAndSaveMapSettingsClientMapLastClientVisibleExtent(QTreeWidgetItem *AMapNode, bool AForced);
  bool ConvertAndSaveMapViewSettingsClientMapLastClientVisibleExtent(QTreeWidgetItem *AViewNode, bool AForced);
  bool ConvertAndSaveMapSettingsClientStartupVisibleExtentStr(QTreeWidgetItem *AMapNode, bool AForced);
  bool ConvertAndSaveMapViewSettingsClientStartupVisibleExtentStr(QTreeWidgetItem *AViewNode, bool AForced);
  // After the map's system changed: the map and each view without a "Map.CSWasSet" key (its
  // presence counts) get the read-out fitted, both extents converted and the key written; the
  // changes reach the modified flag. AOldCS is not consulted.
  void SaveMapCSIfWasNotSet(TGIS_CSCoordinateSystem *AOldCS, QTreeWidgetItem *AMapNode, bool AForced);
  // One parameter into every selected map and view (several under the busy level "Changing..."),
  // through for "Client"; the modified flag only for "Client" and "Common". T: QString, bool, int,
  // TGIS_ViewerMode, TMapCoordinateDisplayType.
  template <typename T>
  void SetSelectedMapsAndViewsSettingsParameter(const QString &ASection, const QString &AParameterName,
                                                const T &AValue);
  // One parameter into the active map or view, through for "Client".
  void SetActiveMapOrViewSettingsParameter(const QString &ASection, const QString &AParameterName,
                                           const QString &AValue);
  // A fixed start-up extent goes back to the default with the warning "Fixed startup visible
  // extent was cleared!".
  void ClearStartupVisibleExtent();
  // Keeps a fixed start-up extent inside the map's extent: cut with "Startup visible extent was
  // aligned to the extent of the map!", or cleared when nothing of it is left.
  void AlignStartupVisibleExtentToMap();

  // The legend's layer order changed: the active map's project is stored.
  void gclControlLegendOrderChanged();

  // --- Virtual event methods, in slot order --------------------------------------------------

  virtual void DoAfterCreate();
  virtual void DoAfterChange();
  virtual void DoAfterSave();
  virtual void DoAfterFileNameChange(const QString &AOldFileName, const QString &ANewFileName);
  virtual void DoBusy(QObject *Sender, int APos, int AEnd, const QString &AText, bool &AAbort);

  // --- Components (their objectNames are the names below) -------------------------------------

  QToolBar *barMapTools() const { return FMapToolsBar; }
  QAction *actCloseProject() const { return FCloseProject; }

  TvoxCollapsibleGroup *logChaptersTreeList = nullptr;  // "Table of contents:"
  TvoxCollapsibleGroup *logMapOrViewAllSettings = nullptr;
  TvoxCollapsibleGroup *logMapOrViewMap = nullptr;       // "Map:"
  TvoxCollapsibleGroup *logMapOrViewLayers = nullptr;    // "Layers/legend:"
  QSplitter *lcoDocument = nullptr;                      // chapters | map part
  QSplitter *lcoMapOrView = nullptr;                     // map | legend
  QSplitterHandle *lsiChaptersAndMap = nullptr;
  QSplitterHandle *lsiMapOrViewMapAndLayers = nullptr;
  QWidget *pnlMap = nullptr;
  QWidget *locMapControls = nullptr;
  TGIS_ViewerWnd *gvwMap = nullptr;
  // The scale bar and north arrow above the map (following gvwMap; shown by the map settings).
  TGIS_ControlScale *gcsControlScale = nullptr;
  TGIS_ControlNorthArrow *gnaNorthArrow = nullptr;
  // --- The legend (voxProjectSettingsFormLegend.cpp) ---
  TvoxGISControlLegend *gclControlLegend = nullptr;
  // Its first column, "Layers", fills the legend's width.
  TvoxTreeListColumn *gclControlLegendvoxTreeListColumn1 = nullptr;
  void gclControlLegendResize();
  void gclControlLegendSetAllowToSetLayerPropertiesForLayer(QObject *Sender, TGIS_LayerAbstract *ALayer, bool AValue);
  QLabel *lblCoordinateSystem = nullptr;
  TvoxCollapsibleGroup *lgLayerData = nullptr;
  QTableView *grData = nullptr; // a TvoxDataGridView
  // --- The attribute grid under the map (voxProjectSettingsFormData.cpp) ---
  // The map pane above, the grid group below; the handle and the group show only with a grid.
  QSplitter *lcoMapData = nullptr;
  QSplitterHandle *lsiMapDataSplitter = nullptr;
  TGIS_DataSet *gdseGISDataSet = nullptr;   // the legend's vector layer as records
  TGIS_DataSetModel *dsGISDataSet = nullptr; // what grData shows of it
  QAction *actShowData = nullptr;            // "Show data"
  // Binds the grid to the legend's current vector layer, or hides it.
  void gclControlLegendSelectionChanged(QObject *Sender);
  void DeselectGridSelectedShapes();
  void gvDataFocusedRecordChanged() {}
  void actShowDataExecute(QObject *Sender);
  void actShowDataUpdate();
  // A layer leaves the viewer: a grid over it (or over a layer inside it) closes first.
  void CloseGridDataOfLayer(TGIS_LayerAbstract *ALayer);
  // --- Acting on the map from the grid's rows (voxProjectSettingsFormByData.cpp) ---
  // The by-data mode: one of the four, "Nothing" at start, the last choice kept for the window.
  QAction *actNoneByData = nullptr;
  QAction *actSelectByData = nullptr;
  QAction *actCenterByData = nullptr;
  QAction *actZoomToByData = nullptr;
  QAction *actFlashByData = nullptr;
  QAction *actExportData = nullptr;
  QWidget *dxLayoutGroup3 = nullptr; // the row of by-data buttons under the grid
  // The export's save dialog: the chosen path, empty when cancelled; tests put their own in its place.
  std::function<QString(QWidget *AParent, const QString &ATitle)> sdExportToXLSFileDialog;
  void gvDataSelectionChanged();
  // The grid's selection changed: the map acts now, or once typing in the grid has settled.
  void grDataSelectionChanged();
  // Runs gvDataSelectionChanged when the reader has typed no further letter for the keyboard
  // search's interval.
  QTimer *FByDataTypingTimer = nullptr;
  void BySelectedDataExecute(QObject *Sender);
  void actFlashByDataExecute(QObject *Sender);
  void actExportDataExecute(QObject *Sender);
  void OnByDataUpdate();
  void OnBySelectedDataUpdate();
  void actFlashByDataUpdate();
  TMarkableEditTreeList *trlChapters = nullptr;
  // Columns of trlChapters: the caption is the one shown.
  static constexpr int tlcChaptersCaption = 0;
  static constexpr int tlcChaptersName = 1;
  static constexpr int tlcChaptersMapOrViewLink = 2;
  // The hidden maps-and-views tree ("trlMapsAndViews"), never shown; one column.
  QTreeWidget *FMapsAndViews = nullptr;
  static constexpr int tlcMapsAndViewsName = 0;

  // --- Public fields -------------------------------------------------------------------------

  QString DBFileName;
  int CloseQueryAnswer = 0;
  bool MultipleProject = false;
  bool FProjectModified = false;
  bool FClosed = false;
  bool FDamagedLayersCheckQueued = false;
  bool FWindowComplete = false;
  bool FProjectDidNotOpen = false;
  QStringList FErrorsAwaitingWindow;

  TCloseEvent OnClose;
  TNotifyEvent OnAfterChange() const { return FOnAfterChange; }
  void SetOnAfterChange(const TNotifyEvent &AValue) { FOnAfterChange = AValue; }
  TNotifyEvent OnAfterSave;
  TFileNameChangeEvent OnAfterFileNameChange;
  TBusyEvent OnBusy;
  // Opens the map or view the active name leads to; set by the window's activation.
  std::function<void(const QString &AMapOrViewName)> OnActivateMapOrView;

protected:
  void closeEvent(QCloseEvent *event) override;
  void showEvent(QShowEvent *event) override;
  bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
  void CreateComponents();
  // The commands, the bar, the menus, the pop-ups and the screen tips.
  void CreateCommands();
  void CreateLegendNavigator();
  void ConnectLegendEvents();
  // Before the window's parts go: the legend's columns, deleted with it, resize its header, and no
  // handler may reach the window then.
  void DisconnectLegendEvents();
  void ShowPopup(QMenu *APopup, QWidget *AWidget, const QPoint &APos);
  // The focused node of the maps-and-views tree when it is a map or a view; nullptr otherwise.
  QTreeWidgetItem *FocusedMapOrViewNode() const;
  // The vertical splitter of the map pane and the attribute grid, with the grid's data set.
  QSplitter *CreateMapDataSplitter(QWidget *AMapPane);
  void ShowOrHideGrid(bool AVisible);
  QWidget *CreateByDataButtons();
  bool VectorDataShown() const;
  void RunByDataUpdateRules();
  int FGridHeight = 0;  // the grid's height when it was last shown; 0 before
  void CreateControlLegend();
  void CreateMapsAndViewsTree();
  void ConnectChapterTree();
  void Construct(const TNotifyEvent &AOnAfterCreate, const TCloseEvent &AOnClose, const TNotifyEvent &AOnAfterChange,
                 const TNotifyEvent &AOnAfterSave, const TFileNameChangeEvent &AOnAfterFileNameChange,
                 const TBusyEvent &AOnBusy, const QString &AProjectIDOrFileName, int AProjectNumber,
                 int ANonameNumber, const QString &ADBFileName, const QString &AProjectDescription);
  void InstallApplicationHooks();
  void RemoveApplicationHooks();
  bool HandleMouseWheel(QWheelEvent *AWheel);
  // The map's client pixel under the screen point; false over the frame, a scroll bar or away
  // from the map.
  bool MapClientPointAt(const QPoint &AScreenPoint, TPoint &AClientPoint) const;
  // A keypad key of a command pressed while the focus is in the window and no modal window is up:
  // the command runs (true when it was enabled). Some window systems drop the keypad flag when
  // they match shortcuts, and the key would reach the focused tree instead.
  bool HandleKeypadCommandKey(const QKeyEvent *AKey);
  void SetNodeMark(QTreeWidgetItem *ANode, TvoxNodeSelectionMark AMark) const;
  TvoxNodeSelectionMark NodeMark(const QTreeWidgetItem *ANode) const;
  void ApplySelectionMarks(QTreeWidget *ATree, bool ADeselectFocused);
  template <typename Step>
  void WithCaptionColumnHandlersDetached(Step AStep);
  QString DefaultActiveChapterName() const;
  int DefaultCaptionColumnPosition() const;
  int DefaultCaptionColumnWidth() const;
  QString DebugFileName() const;

  QWidget *FOwner;
  TvoxMainFormLink *FMainFormLink;
  QToolBar *FMapToolsBar = nullptr;
  QAction *FCloseProject = nullptr;
  TvoxProjectApplicationEvents FApplicationEvents;

  // Private state, in the order of the window's design.
  bool FChaptersFocusOrSelectionChangedInProgress = false;
  QString FGISProjectID;
  QString FGISProjectDescription;
  std::unique_ptr<TLocker> FProjectModificationLocker;
  std::unique_ptr<TLocker> FAfterChangeEventLocker;
  std::unique_ptr<TLocker> FMapsAndViewsAutomaticRecreateNodeLocker;
  std::unique_ptr<TLocker> FChaptersAutomaticRecreateNodeLocker;
  std::unique_ptr<TActionStatus> FActionStatus;
  TCommandStates *FCommandStates = nullptr;  // a child of the window
  std::unique_ptr<TvoxProjectFile> FProjectFile;
  bool FMapMouseWheelRotatedInProgress = false;
  int FMouseWheelRemainder = 0;  // wheel amount not yet worth a whole step
  bool FForcedClose = false;
  bool FSaved = false;
  TNotifyEvent FOnAfterCreate;
  TNotifyEvent FOnAfterChange;
  TNotifyEvent FOnAfterChangeSaver;
  int FProjectNumber = 0;
  int FNonameNumber = 0;
  QString FMapClientStartupVisibleExtent;
  std::unique_ptr<TvoxProjectSettingsDataModul> FProjectSettingsDataModul;
  bool FMapCSWasSet = false;
  TGIS_CSCoordinateSystem *FWGS84CoordinateSystem = nullptr;  // the catalogue's
  TGIS_CSCoordinateSystem *FMapCS = nullptr;                 // the catalogue's
  int FTempNonameNumber = 0;
  QString FActiveMapOrViewName;
  QString FActiveChapterName;
  TGIS_Extent FMapCSValidityExtent{};
  // The system the map had before the reader last changed it here: the chooser offers it first.
  TGIS_CSCoordinateSystem *FPreviousMapCS = nullptr;
  bool FTreeListCtrlLeftMouse = false;
  bool FCaptionColumnHandlersDetached = false;
  bool FLoadProjectPosted = false;
  QTimer *FStatusUpdateTimer = nullptr;
  QObject *FApplicationHook = nullptr;

  // The steps shared by post-processing and clearing a layer's formatting: the layer's stored
  // project and configuration are looked up; AUseConfiguration takes a stored configuration, else
  // the layer's current one (cleaned when ACleanDefault) is stored as the default. True when the
  // document received something new.
  bool ApplyStoredLayerSettings(TGIS_LayerAbstract *ALayer, bool AProcessMembers, bool ACleanDefault,
                                const std::function<void(QTreeWidgetItem *AFocused, const QString &AConfiguration)>
                                    &AUseConfiguration);
  // Stores the level's project text (a project layer's, cleaned and loaded back into its own file;
  // else the map's) after reconciling it.
  void StoreReconciledProject(TGIS_LayerAbstract *AParentLayer);

  // Resetting one layer against the stored project, and removing a layer with the project texts
  // that lose it stored again (voxProjectSettingsFormResetLayers.cpp).
  void ResetLayer(TGIS_LayerAbstract *ALayer, TvoxProjectFile &AStoredProject);
  void RemoveLayerAndSaveProjects(TGIS_LayerAbstract *ALayer);
  // Stores the project texts of the layer lists a removal changed.
  void SaveChangedLayerLists(const TvoxLayerListOwners &AChanged);

  // Activation and map settings.
  void CreateMapSettingsComponents();
  void SetMapModeAction(TGIS_ViewerMode AMode);
  void SetControlScaleUnitsEPSG(int AValue);
  // Pointer moves over the map and its leaving: the coordinate read-out.
  void MapPointerEvent(QEvent *AEvent);
  TMapCoordinateDisplayType FMapClientCoordinateDisplayType = mcdtNone;
  TvoxInfoForm *FInfoForm = nullptr;  // a child of the window
};
