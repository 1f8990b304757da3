/*
 * Builds one project's window, with its chapter tree, map, legend and commands, and sees it
 * through use, closing and destruction. Both working constructors pass through Construct, which
 * creates the widgets first, then the lockers, the coordinate systems and the command list, and
 * hands over the event handlers near the end. Lockers shared by the methods keep internal work
 * from counting as the user's edits: while the modification locker is locked, SetProjectModified
 * does nothing. A close request ends in closeEvent, where the main window's link and the OnClose
 * handler can refuse it. Once FClosed is set, the window no longer updates the main window's
 * coordinate read-out from its map.
 */
#include "ui/projectwindow/voxProjectSettingsForm.h"

#include "app/voxActionList.h"
#include "app/voxAppHelper.h"
#include "app/voxBasicFunctions.h"
#include "app/voxFileVersionInfo.h"
#include "app/voxFilesAndFolders.h"
#include "app/voxLostPasswordPrompt.h"
#include "app/voxStateGroups.h"
#include "app/voxTreeListHelpers.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsFactory.h"
#include "gis/cs/GisCsUnknown.h"
#include "platform/rtl/Exception.h"
#include "project/voxProjectFile.h"
#include "project/voxProjectSettingsDataModul.h"
#include "ui/legend/voxGISControlLegend.h"
#include "ui/mapcontrol/GisViewerWnd.h"
#include "ui/projectwindow/GisControlNorthArrow.h"
#include "ui/projectwindow/GisControlScale.h"
#include "ui/projectwindow/voxActionStatus.h"
#include "ui/projectwindow/voxCollapsibleGroup.h"
#include "ui/projectwindow/voxLayerOpenNotice.h"
#include "ui/projectwindow/voxMainFormLink.h"
#include "ui/projectwindow/voxProjectWindowRegistry.h"
#include "ui/projectwindow/voxProjectWindowTexts.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Serves as the user's message as it stands and as the start of the longer log text, to which an
// error code or exception message is added.
const QString CantCreateCoordinateSystem = QStringLiteral("Can't create coordinate system.");

// The next serial number, or the given one with the counter raised to at least it.
int TakeSerialNumber(int &ACounter, int AGiven)
{
  // Zero asks for a fresh number. With the counter at 3, a given 0 returns 4 and leaves the
  // counter at 4.
  if (AGiven == 0)
    return ++ACounter;
  // The counter never goes down, so later fresh numbers lie above every given one. From 3, a given
  // 7 raises it to 7 and the next fresh number is 8, while a given 2 is returned as 2 and the
  // counter stays at 3.
  ACounter = std::max(ACounter, AGiven);
  return AGiven;
}

} // namespace

// --- Construction --------------------------------------------------------------------------------

TvoxProjectSettingsForm::TvoxProjectSettingsForm(QWidget *AOwner) : QMainWindow(nullptr), FOwner(AOwner), FMainFormLink(nullptr)
{
  // This signature exists but cannot produce a window: it throws for every owner, because a window
  // needs the main form link that the other constructors take.
  throw Exception(QStringLiteral("'TvoxProjectSettingsForm.Create(AOwner: TComponent) deprecated', use one of the "
                                 "appropriate class functions to create a new form!"));
}

TvoxProjectSettingsForm::TvoxProjectSettingsForm(QWidget *AOwner, TvoxMainFormLink *AMainFormLink)
  : QMainWindow(nullptr), FOwner(AOwner), FMainFormLink(AMainFormLink)
{
  // A bare window of the main window's own tests: nothing to load.
  FLoadProjectPosted = true;
  // The empty handlers are skipped by the Do... methods, the project number 0 takes the next
  // serial number, and the empty database name leaves the data module without a prepared database.
  Construct({}, {}, {}, {}, {}, {}, QString(), 0, 0, QString(), QString());
}

TvoxProjectSettingsForm::TvoxProjectSettingsForm(QWidget *AOwner, TvoxMainFormLink *AMainFormLink,
                                                 const TNotifyEvent &AOnAfterCreate, const TCloseEvent &AOnClose,
                                                 const TNotifyEvent &AOnAfterChange, const TNotifyEvent &AOnAfterSave,
                                                 const TFileNameChangeEvent &AOnAfterFileNameChange,
                                                 const TBusyEvent &AOnBusy, const QString &AProjectIDOrFileName,
                                                 int AProjectNumber, int ANonameNumber, const QString &ADBFileName,
                                                 const QString &AProjectDescription)
  : QMainWindow(nullptr), FOwner(AOwner), FMainFormLink(AMainFormLink)
{
  Construct(AOnAfterCreate, AOnClose, AOnAfterChange, AOnAfterSave, AOnAfterFileNameChange, AOnBusy,
            AProjectIDOrFileName, AProjectNumber, ANonameNumber, ADBFileName, AProjectDescription);
}

void TvoxProjectSettingsForm::Construct(const TNotifyEvent &AOnAfterCreate, const TCloseEvent &AOnClose,
                                        const TNotifyEvent &AOnAfterChange, const TNotifyEvent &AOnAfterSave,
                                        const TFileNameChangeEvent &AOnAfterFileNameChange, const TBusyEvent &AOnBusy,
                                        const QString &AProjectIDOrFileName, int AProjectNumber, int ANonameNumber,
                                        const QString &ADBFileName, const QString &AProjectDescription)
{
  // The order of these calls matters: the widgets, the map tool bar and the close action made here
  // are used by the rest of Construct, which does not test them for null.
  CreateComponents();
  CreateMapSettingsComponents();
  CreateCommands();
  CreateLegendNavigator();
  ConnectLegendEvents();
  FMapCSValidityExtent = GisNoExtent();
  CreateMapsAndViewsTree();
  FProjectModificationLocker = std::make_unique<TLocker>();
  FAfterChangeEventLocker = std::make_unique<TLocker>();
  FMapsAndViewsAutomaticRecreateNodeLocker = std::make_unique<TLocker>();
  FChaptersAutomaticRecreateNodeLocker = std::make_unique<TLocker>();
  // Several windows coexist, so each is named uniquely.
  setObjectName(QStringLiteral("frm") + CreateCompactGUIDString());
  FGISProjectID = AProjectIDOrFileName;
  FGISProjectDescription = AProjectDescription;
  FActiveMapOrViewName.clear();
  FActiveChapterName.clear();
  // Layers of the window's maps whose passwords a project file dropped, and that neither the
  // session nor OnPasswordEvent knows, ask the reader.
  InstallLostPasswordPrompt();

  // The map starts in the default system, which is the unknown one; the map's own settings
  // replace it when a map is activated.
  FMapCS = GisCSUnknownCoordinateSystemInstance();
  FMapCSWasSet = false;
  try {
    // A failure is reported but does not stop the construction, so the window can live on without
    // a usable WGS 84 system. Code that converts to degrees has to allow for a null system or one
    // that carries an error code.
    FWGS84CoordinateSystem = TGIS_CSFactory::ByEPSG(4326);
    if (!FWGS84CoordinateSystem)
      voxAppHelper().ShowAndLogErrorMessage(CantCreateCoordinateSystem, CantCreateCoordinateSystem);
    else if (FWGS84CoordinateSystem->Error() != 0)
      voxAppHelper().ShowAndLogErrorMessage(CantCreateCoordinateSystem,
                                            CantCreateCoordinateSystem + QStringLiteral(" Error code: ") +
                                                QString::number(FWGS84CoordinateSystem->Error()));
  } catch (const std::exception &error) {
    voxAppHelper().ShowAndLogErrorMessage(CantCreateCoordinateSystem,
                                          CantCreateCoordinateSystem + QLatin1Char(' ') + ExceptionMessage(error));
  }

  // The window's bars live merged into the main window's; their own docks stay hidden.
  FMapToolsBar->hide();

  DBFileName = ADBFileName;
  FProjectSettingsDataModul = std::make_unique<TvoxProjectSettingsDataModul>();
  // The data module exists in either case; a database is prepared in it just for a window that was
  // given a file name.
  if (!ADBFileName.isEmpty())
    FProjectSettingsDataModul->PrepareSQLite(ADBFileName);
  gvwMap->SetGDIType(IsGDIPlusAvailable());

  CloseQueryAnswer = 0;
  MultipleProject = false;

  // From here to the matching unlock, SetProjectModified returns at once, so resetting settings
  // and switching controls cannot mark the new window as changed.
  LockProjectModification();
  FActionStatus = std::make_unique<TActionStatus>();
  auto *actions = new TActionList(this);
  actions->setObjectName(QStringLiteral("aclChildActionList"));
  actions->Add(FCloseProject);
  // The window's commands; the switches that follow the map ("Table of contents" aside) and the
  // grid's commands among them, so that a busy state holds them all.
  for (QAction *action : {actChangeMapCoordinateSystem, actAddLayers, actAddLayersFromProjectsFiles,
                          actRemoveSelectedLayers, actSetLayerProperties, actZoomToExtent, actZoomIn, actZoomOut,
                          actZoomToLayer, actZoomMode, actPanMode, actSelectMode,
                          actZoomToFixedClientStartupVisibleExtend, actResetSelectedLayers,
                          actClearFormattingOfSelectedLayers, actMapShowNorthArrow, actMapShowScale, actMapShowLegend,
                          actSetMapScaleUnit, actShowOrHideToC})
    actions->Add(action);
  // UpdateStatusVariables needs this object as well as FActionStatus and returns early without
  // them, so both are made before the settings are reset and the controls are switched below.
  FCommandStates = new TCommandStates(this, nullptr, actions, {gclControlLegend});
  ResetMapOrViewSettings();
  EnableOrDisableMapControls();
  EnableOrDisableChapterControls();
  FOnAfterCreate = AOnAfterCreate;
  // The after-change handler waits until the project is loaded, so loading fires nothing.
  FOnAfterChangeSaver = AOnAfterChange;
  OnAfterSave = AOnAfterSave;
  OnAfterFileNameChange = AOnAfterFileNameChange;
  OnBusy = AOnBusy;
  OnClose = AOnClose;
  FMapClientStartupVisibleExtent = QStringLiteral("0;0;0;0");
  // A caller that passes 0 gets the next number; a caller that passes its own number keeps it and
  // pushes the shared counter up if needed.
  FProjectNumber = TakeSerialNumber(ProjectCounter(), AProjectNumber);
  UnLockProjectModification();

  FTempNonameNumber = ANonameNumber;
  // A window without an owner stays out of the registry. The destructor still removes it by value,
  // which does no harm when it is not listed.
  if (FOwner)
    voxProjectWindowRegistry().append(this);
  // Installed last, when the window is complete, and removed near the start of the destructor, so
  // the hooks do not meet a half-built or half-destroyed window.
  InstallApplicationHooks();
}

// The layout is put together from the inside out: the chapter tree and the map with its strip
// first, then the groups around them, then the two splitters, and finally the central widget.
// Widgets created without a parent get one when a layout or splitter takes them in.
void TvoxProjectSettingsForm::CreateComponents()
{
  FMapToolsBar = new QToolBar(QStringLiteral("Map tools"), this);
  FMapToolsBar->setObjectName(QStringLiteral("barMapTools"));
  addToolBar(FMapToolsBar);
  FCloseProject = new QAction(QStringLiteral("&Close"), this);
  FCloseProject->setObjectName(QStringLiteral("actCloseProject"));
  FCloseProject->setToolTip(QStringLiteral("Close"));
  FCloseProject->setStatusTip(QStringLiteral("Close current project"));
  FCloseProject->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
  // Several project windows carry the same shortcut. This context limits it to the window that
  // holds the keyboard focus, itself or through a child, where an application-wide shortcut would
  // be ambiguous.
  FCloseProject->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  QObject::connect(FCloseProject, &QAction::triggered, this, [this] { actCloseProjectExecute(FCloseProject); });
  // A shortcut with this context works through the widget the action is added to, so without this
  // call Ctrl+F4 would have no window to belong to.
  addAction(FCloseProject);

  trlChapters = new TMarkableEditTreeList();
  trlChapters->setObjectName(QStringLiteral("trlChapters"));
  trlChapters->setColumnCount(3);
  trlChapters->setHeaderLabels({QStringLiteral("Table of contents"), QStringLiteral("Name"), QString()});
  // The name and link columns are data only: hidden, and of no width, so the caption column
  // alone decides how wide the tree's content is.
  trlChapters->header()->setMinimumSectionSize(0);
  for (int column : {tlcChaptersName, tlcChaptersMapOrViewLink}) {
    trlChapters->setColumnWidth(column, 0);
    trlChapters->setColumnHidden(column, true);
  }
  // One chapter at a time: a chapter is what the map beside the tree shows, and a selection of
  // two would leave no chapter active and the map closed.
  trlChapters->setSelectionMode(QAbstractItemView::SingleSelection);
  trlChapters->setEditTriggers(QAbstractItemView::NoEditTriggers);
  trlChapters->setRootIsDecorated(true);
  trlChapters->setUniformRowHeights(true);
  trlChapters->header()->setStretchLastSection(false);
  logChaptersTreeList = new TvoxCollapsibleGroup(QStringLiteral("logChaptersTreeList"),
                                                 QStringLiteral("Table of contents:"), trlChapters);

  pnlMap = new QWidget();
  pnlMap->setObjectName(QStringLiteral("pnlMap"));
  pnlMap->setFocusPolicy(Qt::StrongFocus);
  locMapControls = new QWidget(pnlMap);
  locMapControls->setObjectName(QStringLiteral("locMapControls"));
  gvwMap = new TGIS_ViewerWnd(pnlMap);
  gvwMap->setObjectName(QStringLiteral("gvwMap"));
  gcsControlScale = new TGIS_ControlScale(locMapControls);
  gcsControlScale->setObjectName(QStringLiteral("gcsControlScale"));
  // The scale bar and the north arrow both follow the one map viewer, so the viewer has to be
  // created before them. Both start hidden.
  gcsControlScale->SetGIS_Viewer(gvwMap);
  gcsControlScale->SetVisible(false);
  gnaNorthArrow = new TGIS_ControlNorthArrow(locMapControls);
  gnaNorthArrow->setObjectName(QStringLiteral("gnaNorthArrow"));
  gnaNorthArrow->SetGIS_Viewer(gvwMap);
  gnaNorthArrow->SetVisible(false);
  // The bar leaves 200 pixels for its segments beside the room of its label's end digits; the
  // arrow is a square of the bar's height.
  constexpr int mapFurnitureHeight = 44;
  // The width of 230 is the 200 pixels for the segments plus 30 for the digits at the ends.
  gcsControlScale->setFixedSize(230, mapFurnitureHeight);
  gnaNorthArrow->setFixedSize(mapFurnitureHeight, mapFurnitureHeight);
  auto *furniture = new QHBoxLayout(locMapControls);
  furniture->setContentsMargins(0, 0, 0, 0);
  // Equal stretches on both sides keep the bar and the arrow centred below the map, whichever of
  // them is visible.
  furniture->addStretch(1);
  furniture->addWidget(gcsControlScale);
  furniture->addWidget(gnaNorthArrow);
  furniture->addStretch(1);
  auto *mapLayout = new QVBoxLayout(pnlMap);
  mapLayout->setContentsMargins(0, 0, 0, 0);
  // The map has the only stretch factor in this layout, so added height goes to it and the strip
  // below keeps its own.
  mapLayout->addWidget(gvwMap, 1);
  mapLayout->addWidget(locMapControls);

  lblCoordinateSystem = new QLabel();
  lblCoordinateSystem->setObjectName(QStringLiteral("lblCoordinateSystem"));
  // A long system name is cut at the map's width rather than widening the window past the screen.
  lblCoordinateSystem->setMinimumWidth(1);
  auto *mapPane = new QWidget();
  auto *mapPaneLayout = new QVBoxLayout(mapPane);
  mapPaneLayout->setContentsMargins(0, 0, 0, 0);
  mapPaneLayout->addWidget(pnlMap, 1);
  mapPaneLayout->addWidget(lblCoordinateSystem);
  auto *mapPart = new QWidget();
  auto *mapPartLayout = new QVBoxLayout(mapPart);
  mapPartLayout->setContentsMargins(0, 0, 0, 0);
  // The notice sits above the map and its data without a stretch factor, so showing it takes
  // height from the splitter below.
  mapPartLayout->addWidget(CreateLayerOpenNotice(mapPart));
  mapPartLayout->addWidget(CreateMapDataSplitter(mapPane), 1);
  logMapOrViewMap = new TvoxCollapsibleGroup(QStringLiteral("logMapOrViewMap"), QStringLiteral("Map:"), mapPart);

  CreateControlLegend();
  logMapOrViewLayers = new TvoxCollapsibleGroup(QStringLiteral("logMapOrViewLayers"),
                                                QStringLiteral("Layers/legend:"), gclControlLegend);

  lcoMapOrView = new QSplitter(Qt::Horizontal);
  lcoMapOrView->setObjectName(QStringLiteral("lcoMapOrView"));
  lcoMapOrView->setChildrenCollapsible(false);
  lcoMapOrView->addWidget(logMapOrViewMap);
  lcoMapOrView->addWidget(logMapOrViewLayers);
  // Width the window gains or loses is the map's: the legend keeps the width it has.
  lcoMapOrView->setStretchFactor(0, 1);
  lcoMapOrView->setStretchFactor(1, 0);
  // Handle 0 of a QSplitter is always hidden; handle 1 is the one between the first and the second
  // widget. It exists only after both widgets have been added, so this has to follow the addWidget
  // calls.
  lsiMapOrViewMapAndLayers = lcoMapOrView->handle(1);
  lsiMapOrViewMapAndLayers->setObjectName(QStringLiteral("lsiMapOrViewMapAndLayers"));
  logMapOrViewAllSettings = new TvoxCollapsibleGroup(QStringLiteral("logMapOrViewAllSettings"), QString(), lcoMapOrView);
  logMapOrViewAllSettings->SetHeaderVisible(false);
  // Shown once a map or view is active.
  logMapOrViewAllSettings->hide();

  lcoDocument = new QSplitter(Qt::Horizontal);
  lcoDocument->setObjectName(QStringLiteral("lcoDocument"));
  lcoDocument->setChildrenCollapsible(false);
  lcoDocument->addWidget(logChaptersTreeList);
  lcoDocument->addWidget(logMapOrViewAllSettings);
  // Likewise the table of contents keeps its width and the map part takes the rest.
  lcoDocument->setStretchFactor(0, 0);
  lcoDocument->setStretchFactor(1, 1);
  lsiChaptersAndMap = lcoDocument->handle(1);
  lsiChaptersAndMap->setObjectName(QStringLiteral("lsiChaptersAndMap"));

  // While a group is collapsed, the splitter handle beside it is hidden and cannot be dragged;
  // expanding the group brings it back. The legend group below works the same way with its own
  // handle.
  logChaptersTreeList->OnCollapsed = [this](TvoxCollapsibleGroup *) { lsiChaptersAndMap->hide(); };
  logChaptersTreeList->OnExpanded = [this](TvoxCollapsibleGroup *) { lsiChaptersAndMap->show(); };
  logMapOrViewLayers->OnCollapsed = [this](TvoxCollapsibleGroup *) { lsiMapOrViewMapAndLayers->hide(); };
  logMapOrViewLayers->OnExpanded = [this](TvoxCollapsibleGroup *) { lsiMapOrViewMapAndLayers->show(); };

  auto *document = new TvoxCollapsibleGroup(QStringLiteral("logDocument"), QStringLiteral("Maps"), lcoDocument);
  document->SetHeaderVisible(false);
  setCentralWidget(document);
  // Connected last, so that setting up the tree above does not run the handlers.
  ConnectChapterTree();
}

void TvoxProjectSettingsForm::CreateMapsAndViewsTree()
{
  // An index of the maps and views, never shown: the reader navigates by chapters.
  FMapsAndViews = new QTreeWidget(this);
  FMapsAndViews->setObjectName(QStringLiteral("trlMapsAndViews"));
  FMapsAndViews->setVisible(false);
  FMapsAndViews->setColumnCount(1);
  FMapsAndViews->setHeaderLabels({QStringLiteral("Name")});
  FMapsAndViews->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FMapsAndViews->setSortingEnabled(false);
  // Several maps or views can be selected here at once, unlike in the chapter tree, which allows
  // one.
  FMapsAndViews->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FMapsAndViews->setTextElideMode(Qt::ElideRight);
}

TvoxProjectSettingsForm::~TvoxProjectSettingsForm()
{
  // Set before the map is closed, so that closing it skips the update of the map controls and
  // leaves the main window's read-out alone.
  FClosed = true;
  RemoveApplicationHooks();
  voxProjectWindowRegistry().removeAll(this);
  // An exception that leaves a destructor ends the program, so an error from closing the map is
  // shown to the user instead.
  try {
    MapCloseWithoutActualizingProjectFile();
  } catch (const std::exception &error) {
    voxAppHelper().ShowErrorMessage(QStringLiteral("Error: ") + ExceptionMessage(error));
  }
  DisconnectLegendEvents();
  // The trees are being destroyed: their deletions must not reach the document.
  FProjectFile.reset();
  // With the lockers gone, the Lock and Unlock helpers do nothing and the Locked queries answer
  // false, so late calls during the destruction do not touch freed objects.
  FProjectModificationLocker.reset();
  FAfterChangeEventLocker.reset();
  FMapsAndViewsAutomaticRecreateNodeLocker.reset();
  FChaptersAutomaticRecreateNodeLocker.reset();
  FProjectSettingsDataModul.reset();
}

int &TvoxProjectSettingsForm::ProjectCounter()
{
  // One counter serves all windows of the process. It is returned by reference so that
  // TakeSerialNumber can raise it in place.
  static int counter = 0;
  return counter;
}

int &TvoxProjectSettingsForm::NonameCounter()
{
  static int counter = 0;
  return counter;
}

// --- Counters ------------------------------------------------------------------------------------

void TvoxProjectSettingsForm::LockProjectModification()
{
  // The locker is missing until Construct creates it and again after the destructor resets it, so
  // this helper and its siblings test for it first. Every lock needs its unlock on all paths,
  // exceptions included, or later changes are silently ignored.
  if (FProjectModificationLocker)
    FProjectModificationLocker->Lock();
}

void TvoxProjectSettingsForm::UnLockProjectModification()
{
  if (FProjectModificationLocker)
    FProjectModificationLocker->Unlock();
}

void TvoxProjectSettingsForm::PauseLockProjectModification()
{
  if (FProjectModificationLocker)
    FProjectModificationLocker->Pause();
}

void TvoxProjectSettingsForm::UnPauseLockProjectModification()
{
  if (FProjectModificationLocker)
    FProjectModificationLocker->UnPause();
}

bool TvoxProjectSettingsForm::ProjectModificationLocked() const
{
  // Without a locker the answer is false, so a missing locker never blocks a change.
  return FProjectModificationLocker && FProjectModificationLocker->Locked();
}

void TvoxProjectSettingsForm::LockAfterChangeEvent()
{
  if (FAfterChangeEventLocker)
    FAfterChangeEventLocker->Lock();
}

void TvoxProjectSettingsForm::UnLockAfterChangeEvent()
{
  if (FAfterChangeEventLocker)
    FAfterChangeEventLocker->Unlock();
}

void TvoxProjectSettingsForm::PauseLockAfterChangeEvent()
{
  if (FAfterChangeEventLocker)
    FAfterChangeEventLocker->Pause();
}

void TvoxProjectSettingsForm::UnPauseAfterChangeEvent()
{
  if (FAfterChangeEventLocker)
    FAfterChangeEventLocker->UnPause();
}

bool TvoxProjectSettingsForm::AfterChangeEventLocked() const
{
  // Asks about the after-change locker alone; locking project modification does not show here, and
  // the two have to be locked separately.
  return FAfterChangeEventLocker && FAfterChangeEventLocker->Locked();
}

void TvoxProjectSettingsForm::LockMapsAndViewsAutomaticRecreateNode()
{
  if (FMapsAndViewsAutomaticRecreateNodeLocker)
    FMapsAndViewsAutomaticRecreateNodeLocker->Lock();
}

void TvoxProjectSettingsForm::UnLockMapsAndViewsAutomaticRecreateNode()
{
  if (FMapsAndViewsAutomaticRecreateNodeLocker)
    FMapsAndViewsAutomaticRecreateNodeLocker->Unlock();
}

bool TvoxProjectSettingsForm::MapsAndViewsAutomaticRecreateNodeLocked() const
{
  return FMapsAndViewsAutomaticRecreateNodeLocker && FMapsAndViewsAutomaticRecreateNodeLocker->Locked();
}

void TvoxProjectSettingsForm::LockChaptersAutomaticRecreateNode()
{
  if (FChaptersAutomaticRecreateNodeLocker)
    FChaptersAutomaticRecreateNodeLocker->Lock();
}

void TvoxProjectSettingsForm::UnLockChaptersAutomaticRecreateNode()
{
  if (FChaptersAutomaticRecreateNodeLocker)
    FChaptersAutomaticRecreateNodeLocker->Unlock();
}

bool TvoxProjectSettingsForm::ChaptersAutomaticRecreateNodeLocked() const
{
  return FChaptersAutomaticRecreateNodeLocker && FChaptersAutomaticRecreateNodeLocker->Locked();
}

// --- Modification state and caption -------------------------------------------------------------

void TvoxProjectSettingsForm::SetProjectModified(bool AValue)
{
  // The lock is tested before the project file, so a locked call returns quietly even when there
  // is no file, where an unlocked one throws.
  if (ProjectModificationLocked())
    return;
  if (!FProjectFile)
    throw Exception(voxMissingProjectFileText);
  // The caption is rewritten on a real change of the flag, but the after-change event below fires
  // on every unlocked call. A second edit of an already modified project is therefore still
  // announced.
  if (AValue != FProjectModified) {
    FProjectModified = AValue;
    UpdateCaption();
  }
  DoAfterChange();
}

void TvoxProjectSettingsForm::SetSaved(bool AValue)
{
  // Setting the value it already has fires nothing. A change in either direction, to saved or back
  // to unsaved, calls the after-save handler.
  if (AValue == FSaved)
    return;
  FSaved = AValue;
  DoAfterSave();
}

QString TvoxProjectSettingsForm::ProjectFileName() const
{
  return FProjectFile ? FProjectFile->FileName() : QString();
}

void TvoxProjectSettingsForm::UpdateCaption()
{
  setWindowTitle(VirtualProjectPathAndFileName());
}

QString TvoxProjectSettingsForm::VirtualProjectPathAndFileName() const
{
  // The name is taken from the first source that applies: the project's file, the description
  // given at creation, then the program's version information. Throws without a project file, and
  // so does UpdateCaption, which calls this.
  if (!FProjectFile)
    throw Exception(voxMissingProjectFileText);
  QString result;
  if (!FProjectFile->FileName().isEmpty())
    result = ExpandFileNameOrUNC(FProjectFile->FileName());
  else if (!FGISProjectDescription.isEmpty())
    result = FGISProjectDescription;
  else if (const TvoxFileVersionInfo *version = voxAppHelper().FileVersionInfo())
    result = version->VersionKeyValue(QStringLiteral("FileDescription"));
  // Catches an empty result from any of the sources. With no file name, no description and no
  // version information, the caption reads "Noname".
  return result.isEmpty() ? QStringLiteral("Noname") : result;
}

QString TvoxProjectSettingsForm::VirtualProjectFileName() const
{
  if (!FProjectFile)
    throw Exception(voxMissingProjectFileText);
  // Drops the folder: "/maps/city.prj" gives "city.prj". Without a file name the project
  // description is not consulted here and the result can be empty, unlike the caption text.
  if (!FProjectFile->FileName().isEmpty())
    return QFileInfo(FProjectFile->FileName()).fileName();
  const TvoxFileVersionInfo *version = voxAppHelper().FileVersionInfo();
  return version ? version->VersionKeyValue(QStringLiteral("FileDescription")) : QString();
}

QString TvoxProjectSettingsForm::VirtualSimpleProjectFileName() const
{
  return VirtualProjectFileName();
}

// --- Events --------------------------------------------------------------------------------------

void TvoxProjectSettingsForm::DoAfterCreate()
{
  if (FOnAfterCreate)
    FOnAfterCreate(this);
}

void TvoxProjectSettingsForm::DoAfterChange()
{
  // Stays silent until the handler kept in FOnAfterChangeSaver has been put in place here.
  if (FOnAfterChange)
    FOnAfterChange(this);
}

void TvoxProjectSettingsForm::DoAfterSave()
{
  if (OnAfterSave)
    OnAfterSave(this);
}

void TvoxProjectSettingsForm::DoAfterFileNameChange(const QString &AOldFileName, const QString &ANewFileName)
{
  if (OnAfterFileNameChange)
    OnAfterFileNameChange(this, AOldFileName, ANewFileName);
}

void TvoxProjectSettingsForm::DoBusy(QObject *Sender, int APos, int AEnd, const QString &AText, bool &AAbort)
{
  // AAbort is passed by reference so that the handler can ask for a stop. Without a handler it
  // keeps the value the caller gave it.
  if (OnBusy)
    OnBusy(Sender, APos, AEnd, AText, AAbort);
}

// --- Closing -------------------------------------------------------------------------------------

bool TvoxProjectSettingsForm::CloseQuery()
{
  // Holds nothing back itself; for a close that is not forced, closeEvent asks this after the main
  // form link has agreed.
  return true;
}

int TvoxProjectSettingsForm::CloseProject(bool AForced)
{
  // Stored in a field because close() takes no arguments; closeEvent reads it during the call
  // below.
  FForcedClose = AForced;
  auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
  // Inside an MDI area the frame has to be closed, not just its content. The frame's own close
  // event closes the inner widget, so closeEvent of this class runs on both paths and its refusal
  // keeps the frame open too.
  if (frame)
    frame->close();
  else
    close();
  return 6;
}

void TvoxProjectSettingsForm::actCloseProjectExecute(QObject *)
{
  CloseProject(false);
}

void TvoxProjectSettingsForm::MapCloseWithoutActualizingProjectFile()
{
  // Closing the map is not an edit of the project, so both lockers and the viewer are locked
  // around it. They are released in reverse order, on success and on failure alike.
  LockProjectModification();
  LockMapsAndViewsAutomaticRecreateNode();
  if (gvwMap)
    gvwMap->Lock();
  try {
    if (gvwMap)
      gvwMap->Close();
    // Skipped once the window is closed, as in the destructor, where the controls are about to go.
    if (!FClosed)
      UpdateMapControlsAfterClose();
    // The region belonged to the map just closed and must not limit the coordinates of the next
    // one.
    FMapCSValidityExtent = GisNoExtent();
  } catch (...) {
    if (gvwMap)
      gvwMap->Unlock();
    UnLockMapsAndViewsAutomaticRecreateNode();
    UnLockProjectModification();
    // The caller still learns of the error, but with every lock released, so the window stays
    // usable.
    throw;
  }
  if (gvwMap)
    gvwMap->Unlock();
  UnLockMapsAndViewsAutomaticRecreateNode();
  UnLockProjectModification();
}

void TvoxProjectSettingsForm::closeEvent(QCloseEvent *event)
{
  const bool forced = FForcedClose;
  // Cleared at once, so that a forced close that ends up refused does not make the user's next
  // close a forced one.
  FForcedClose = false;
  // A forced close skips both questions. Otherwise the main form link is asked first, and its
  // refusal saves asking CloseQuery.
  if (!forced && ((FMainFormLink && !FMainFormLink->MayUserCloseProjectWindow(this)) || !CloseQuery())) {
    event->ignore();
    return;
  }
  // The default holds when no handler is set or the handler leaves it alone: the window is
  // destroyed.
  TCloseAction action = caFree;
  if (OnClose)
    OnClose(this, action);
  // This refusal counts for a forced close as well, since it is not tied to the flag.
  if (action == caNone) {
    event->ignore();
    return;
  }
  FClosed = true;
  event->accept();
  // With any other action the window closes but the object lives on. For caFree the deletion is
  // deferred, because deleting the window inside its own event handler would destroy it while it
  // is in use. Deleting the frame takes the window with it, as its child.
  if (action == caFree) {
    auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
    (frame ? static_cast<QWidget *>(frame) : this)->deleteLater();
  }
}

// --- The main window's bars and read-out ----------------------------------------------------------

void TvoxProjectSettingsForm::FrameStateChanged(Qt::WindowStates AOldState, Qt::WindowStates ANewState)
{
  // Acts on crossing into or out of the minimized state, not on each state change. Normal to
  // minimized withdraws the bars and the read-out, minimized to maximized brings them back, and
  // normal to maximized does nothing.
  if (ANewState.testFlag(Qt::WindowMinimized)) {
    if (!AOldState.testFlag(Qt::WindowMinimized)) {
      UnmergeAllToolBars();
      HideMapCoordinateSystemDisplayFields();
    }
  } else if (AOldState.testFlag(Qt::WindowMinimized)) {
    MergeActiveToolBar();
    ShowOrHideMapCoordinateSystemDisplayFields();
  }
}

void TvoxProjectSettingsForm::ShowOrHideMapCoordinateSystemDisplayFields()
{
  // A closed window's map (closed also while the main window is being destroyed) says nothing to
  // the read-out, which belongs to the windows still open.
  if (!FMainFormLink || FClosed)
    return;
  // The read-out appears for a map with content; a window whose map is empty hides the fields.
  if (gvwMap && !gvwMap->IsEmpty())
    FMainFormLink->ShowMapCoordinateSystemDisplayFields();
  else
    FMainFormLink->HideMapCoordinateSystemDisplayFields();
}

void TvoxProjectSettingsForm::HideMapCoordinateSystemDisplayFields()
{
  if (FMainFormLink)
    FMainFormLink->HideMapCoordinateSystemDisplayFields();
}

void TvoxProjectSettingsForm::UpdateStatusVariables()
{
  // Either object can be missing while the window is being built, so early calls pass without
  // effect.
  if (!FActionStatus || !FCommandStates)
    return;
  FActionStatus->Update(FCommandStates->CommandsUpdateEnabled());
  // While a busy state holds the commands their states are its to give back.
  if (FCommandStates->CommandsUpdateEnabled())
    UpdateActions();
}
