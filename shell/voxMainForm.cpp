/*
 * Runs the program's main window, which holds the project windows in an MDI area. The constructor
 * builds actions, menus, bars and status panels and restores the saved placement; the first show
 * posts an event that opens a window for the projects listed in the SQLite database. Project
 * windows report back through handlers passed to them at opening, for progress, creation, renaming
 * and closing. A timer refreshes the enabled state of the commands, and activating a window swaps
 * the merged tool bars. On closing, the projects are asked first, then the placement is saved and
 * the windows are closed.
 */
#include "shell/voxMainForm.h"

#include "app/voxActionList.h"
#include "app/voxAppHelper.h"
#include "app/voxBarManager.h"
#include "app/voxHintStyleController.h"
#include "app/voxApplication.h"
#include "app/voxApplicationWindow.h"
#include "app/voxFailureBoxText.h"
#include "app/voxFileVersionInfo.h"
#include "app/voxPaintMessages.h"
#include "app/voxProgramFile.h"
#include "app/voxStateGroups.h"
#include "app/voxThemeImages.h"
#include "app/voxToolBarFit.h"
#include "gis/core/GisUtilsSystem.h"
#include "platform/registry/RegistrySettings.h"
#include "platform/rtl/CmdLine.h"
#include "project/voxOrvandelCartevaCommonUnit.h"
#include "project/voxProjectSettingsDataModul.h"
#include "shell/voxBusyStates.h"
#include "shell/voxHelpForm.h"
#include "shell/voxMainActionStatus.h"
#include "shell/voxSplashLink.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QHBoxLayout>

#include <algorithm>
#include <exception>

namespace {

// How long the window system may take to put the window on the screen before the first-show
// work goes on without it.
constexpr int WindowSystemTimeoutMs = 2000;

const QString WindowStateGroup = QStringLiteral("Settings/Client/MainForm/WindowState");
const QString ComponentsGroup = QStringLiteral("Settings/Client/MainForm/Components");
const QString TabbedViewChecked = QStringLiteral("actTabbedView.Checked");
// The longest text of a coordinate read-out panel: a longitude in decimal degrees.
const QString LongestReadOut = QStringLiteral("Lon: -180.00000000\u00B0");
const QString TabbedManagerActive = QStringLiteral("tmmTabbedMDIManager.Active");

// One action of the window: its hint is "<short>|<long>"; the screen tip's description is the
// long hint, which the tool tip shows under the short one.
struct ActionSpec
{
  // Becomes the action's object name and its key in FActions. Action() returns null for a name
  // that is not in the table, so renaming an entry means changing each place that looks it up.
  const char *name;
  const char *caption;
  const char *hint;
  QKeySequence shortcut;
  const char *icon;
};

const ActionSpec Actions[] = {
    {"actCut", "Cu&t", "Cut|Cut the selection and put it on the Clipboard", QKeySequence(Qt::CTRL | Qt::Key_X),
     "edit-cut"},
    {"actCopy", "&Copy", "Copy|Copy the selection and put it on the Clipboard", QKeySequence(Qt::CTRL | Qt::Key_C),
     "edit-copy"},
    {"actPaste", "&Paste", "Paste|Insert Clipboard contents", QKeySequence(Qt::CTRL | Qt::Key_V), "edit-paste"},
    {"actTabbedView", "Tabbed view", "Tabbed view|Switch on/off tabbed view", QKeySequence(), "view-list-details"},
    {"actWindowClose", "&Close", "Close|Close current project", QKeySequence(), "window-close"},
    {"actWindowCascade", "&Cascade", "Cascade|Cascade all windows", QKeySequence(), "window-duplicate"},
    {"actWindowTileHorizontal", "Tile &horizontally", "Tile horizontally|Tile all windows horizontally",
     QKeySequence(), "view-split-top-bottom"},
    {"actWindowTileVertical", "Tile &vertically", "Tile vertically|Tile all windows vertically", QKeySequence(),
     "view-split-left-right"},
    {"actWindowMinimizeAll", "&Minimize all", "Minimize all|Minimize all windows", QKeySequence(), "go-down"},
    {"actWindowArrange", "&Arrange all", "Arrange all|Arrange all windows", QKeySequence(), "view-grid"},
    {"actAbout", "&About...", "About...|Display program information, version number and copyright", QKeySequence(),
     "help-about"},
    {"actCloseProject", "&Close", "Close|Close current project", QKeySequence(Qt::CTRL | Qt::Key_F4),
     "document-close"},
    {"actCloseAllProjects", "Close all", "Close all|Close all project", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F4),
     "window-close"},
    {"actExit", "E&xit", "Exit|Exit application", QKeySequence(Qt::ALT | Qt::Key_F4), "application-exit"},
    {"actHelp", "Help", "Help...|Display program help", QKeySequence(Qt::Key_F1), "help-contents"},
};

// These commands arrange free sub-windows and have no use in tabbed view. UpdateActions switches
// them as one group, and the Window menu lists them in this order.
const char *const WindowArrangementActions[] = {"actWindowCascade", "actWindowTileHorizontal",
                                                "actWindowTileVertical", "actWindowMinimizeAll",
                                                "actWindowArrange"};

// The focused widget's own edit command (cut, copy or paste), when it has one.
void EditFocused(const char *slot)
{
  // The slot is looked up by name at run time, so one helper serves any widget that has slots
  // called cut, copy or paste. For a widget without the slot the call fails and nothing is edited.
  if (QWidget *focused = QApplication::focusWidget())
    QMetaObject::invokeMethod(focused, slot);
}

} // namespace

// The order of the steps matters: the busy states need the status panels, the command states need
// the finished actions, and restoring the window state may toggle actTabbedView, whose handler
// uses the area, the actions and the View menu.
TvoxMainForm::TvoxMainForm(QWidget *parent)
  : QMainWindow(parent), FProjectOpener(&TvoxProjectSettingsForm::OpenProjectFromSQLite), FMdiArea(new QMdiArea(this))
{
  setObjectName(QStringLiteral("TvoxMainForm"));
  resize(1024, 700);
  DebugMode = std::any_of(DebugModeSwitches.begin(), DebugModeSwitches.end(), [](QLatin1String name) {
    return FindCmdLineSwitch(QCoreApplication::arguments(), name);
  });
  setWindowTitle(voxAppHelper().FileVersionInfo()->ProductName());
  FSavedCaption = windowTitle();

  FMdiArea->setViewMode(QMdiArea::TabbedView);
  FMdiArea->setTabsClosable(true);
  FMdiArea->setTabsMovable(true);
  setCentralWidget(FMdiArea);
  // Lets eventFilter see the area being resized, so that it can refit maximized windows while the
  // tab row is hidden.
  FMdiArea->viewport()->installEventFilter(this);
  QObject::connect(FMdiArea, &QMdiArea::subWindowActivated, this,
                   [this](QMdiSubWindow *window) { SubWindowActivated(window); });

  CreateActions();
  CreateMenusAndBars();
  CreateStatusBar();
  FBusyStates = std::make_unique<TvoxBusyStates>(FProgressBar, FProgressPanel, QList<QWidget *>{FPanels[1], FPanels[2]});
  FToolsBarFloatClientHeight = FToolsBar->height();

  LockClientExe();

  FActionStatus = std::make_unique<TMainActionStatus>(FMdiArea);
  auto *actions = new TActionList(this);
  for (QAction *action : std::as_const(FActions))
    actions->Add(action);
  FCommandStates = new TCommandStates(this, nullptr, actions, {});
  // The read-out stays out of sight until a project that becomes active asks for it in
  // SubWindowActivated.
  HideMapCoordinateSystemDisplayFields();

  FApplicationEvents = std::make_unique<TvoxAppEvents>();
  FApplicationEvents->OnException = [this](QObject *, const std::exception &error) { UnexpectedError(error); };

  // Comes before FitToDesktop, because the saved position may belong to a screen that is no longer
  // attached.
  RestoreWindowState();
  FitToDesktop();

  // The update rules of the actions, checked while the program idles.
  auto *idle = new QTimer(this);
  idle->setInterval(250);
  QObject::connect(idle, &QTimer::timeout, this, [this] { UpdateStatusVariables(); });
  idle->start();
  // Sets the commands right at once; otherwise they would keep their initial state until the first
  // tick, 250 ms after the event loop starts.
  UpdateActions();
}

TvoxMainForm::~TvoxMainForm()
{
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  {
    std::lock_guard<std::recursive_mutex> lock(FClientExeStreamCriticalSection);
    FClientExeStream.close();
  }
  // The main window goes: its project windows go with it, the last one too.
  FEnding = true;
  // FEnding is already set here, so MayUserCloseProjectWindow agrees even for the last open
  // window.
  FMdiArea->closeAllSubWindows();
  // ProjectBusyEvent and the hourglass methods use FBusyStates without testing it, so it is
  // released only after the project windows were told to close.
  FBusyStates.reset();
  QGuiApplication::restoreOverrideCursor();
}

void TvoxMainForm::CreateActions()
{
  for (const ActionSpec &spec : Actions) {
    auto *action = new QAction(QString::fromUtf8(spec.caption), this);
    action->setObjectName(QString::fromLatin1(spec.name));
    const QString hint = QString::fromUtf8(spec.hint);
    // The hint is split at the bar: "Cut|Cut the selection and put it on the Clipboard" gives the
    // tool tip "Cut" and the rest as the status tip. A hint without a bar would leave the status
    // tip empty.
    action->setToolTip(hint.section(QLatin1Char('|'), 0, 0));
    action->setStatusTip(hint.section(QLatin1Char('|'), 1));
    action->setShortcut(spec.shortcut);
    action->setIcon(voxThemeImage(spec.icon));
    // Attaching the action to the window as well makes its shortcut work when no visible menu or
    // bar holds it.
    addAction(action);
    FActions.insert(action->objectName(), action);
  }
  QObject::connect(Action(QStringLiteral("actCut")), &QAction::triggered, this, [] { EditFocused("cut"); });
  QObject::connect(Action(QStringLiteral("actCopy")), &QAction::triggered, this, [] { EditFocused("copy"); });
  QObject::connect(Action(QStringLiteral("actPaste")), &QAction::triggered, this, [] { EditFocused("paste"); });

  QAction *tabbed = Action(QStringLiteral("actTabbedView"));
  tabbed->setCheckable(true);
  // Checked before the signal is connected, so SetTabbedView does not run yet: it ends in
  // UpdateActions, which needs the View menu that CreateMenusAndBars makes later. The constructor
  // has already put the area in tabbed mode to match.
  tabbed->setChecked(true);
  QObject::connect(tabbed, &QAction::toggled, this, [this](bool on) { SetTabbedView(on); });

  QObject::connect(Action(QStringLiteral("actWindowClose")), &QAction::triggered, FMdiArea,
                   &QMdiArea::closeActiveSubWindow);
  QObject::connect(Action(QStringLiteral("actWindowCascade")), &QAction::triggered, FMdiArea,
                   &QMdiArea::cascadeSubWindows);
  QObject::connect(Action(QStringLiteral("actWindowArrange")), &QAction::triggered, FMdiArea,
                   &QMdiArea::tileSubWindows);
  QObject::connect(Action(QStringLiteral("actWindowTileHorizontal")), &QAction::triggered, this, [this] {
    const QList<QMdiSubWindow *> windows = FMdiArea->subWindowList();
    const QRect area = FMdiArea->viewport()->rect();
    // The top is multiplied before it is divided, so rounding errors do not add up. With three
    // windows in a height of 500 the tops are 0, 166 and 333 and each window is 166 high. Without
    // windows the loop does not run and nothing is divided by zero.
    for (qsizetype i = 0; i < windows.size(); ++i)
      windows[i]->setGeometry(0, int(area.height() * i / windows.size()), area.width(),
                              int(area.height() / windows.size()));
  });
  QObject::connect(Action(QStringLiteral("actWindowTileVertical")), &QAction::triggered, this, [this] {
    const QList<QMdiSubWindow *> windows = FMdiArea->subWindowList();
    const QRect area = FMdiArea->viewport()->rect();
    // The same split along the width: two windows in a width of 801 start at 0 and 400 and are
    // each 400 wide.
    for (qsizetype i = 0; i < windows.size(); ++i)
      windows[i]->setGeometry(int(area.width() * i / windows.size()), 0, int(area.width() / windows.size()),
                              area.height());
  });
  QObject::connect(Action(QStringLiteral("actWindowMinimizeAll")), &QAction::triggered, this, [this] {
    for (QMdiSubWindow *window : FMdiArea->subWindowList())
      window->showMinimized();
  });
  QObject::connect(Action(QStringLiteral("actAbout")), &QAction::triggered, this, [this] { OpenAbout(); });
  QObject::connect(Action(QStringLiteral("actCloseProject")), &QAction::triggered, this, [this] {
    // The project's own action does the closing, so the menu command and the project window follow
    // the same path. With no active project nothing happens.
    if (TvoxProjectSettingsForm *project = ActiveProjectWindow())
      project->actCloseProject()->trigger();
  });
  QObject::connect(Action(QStringLiteral("actCloseAllProjects")), &QAction::triggered, this,
                   [this] { CloseAllProjects(); });
  QObject::connect(Action(QStringLiteral("actExit")), &QAction::triggered, this, &QWidget::close);
  QObject::connect(Action(QStringLiteral("actHelp")), &QAction::triggered, this, [this] { ShowHelp(); });
}

void TvoxMainForm::CreateMenusAndBars()
{
  QMenuBar *menu = menuBar();
  FFileMenu = menu->addMenu(QStringLiteral("&File"));
  FFileCloseItem = Action(QStringLiteral("actCloseProject"));
  FFileCloseAllItem = Action(QStringLiteral("actCloseAllProjects"));
  FFileMenu->addAction(FFileCloseItem);
  FFileMenu->addAction(FFileCloseAllItem);
  // OpenProjects shows both entries again when more than one window has opened; with a single
  // project they stay hidden.
  FFileCloseItem->setVisible(false);
  FFileCloseAllItem->setVisible(false);
  FFileMenu->addSeparator();
  FFileMenu->addAction(Action(QStringLiteral("actExit")));

  FEditMenu = menu->addMenu(QStringLiteral("&Edit"));
  for (const char *name : {"actCut", "actCopy", "actPaste"})
    FEditMenu->addAction(Action(QString::fromLatin1(name)));

  // Filled by the project windows' menus.
  FViewMenu = menu->addMenu(QStringLiteral("&View"));

  FWindowMenu = menu->addMenu(QStringLiteral("&Window"));
  FWindowMenu->addAction(Action(QStringLiteral("actTabbedView")));
  for (const char *name : WindowArrangementActions)
    FWindowMenu->addAction(Action(QString::fromLatin1(name)));
  FWindowMenu->addSeparator();
  FOpenedMenu = FWindowMenu->addMenu(QStringLiteral("Opened"));
  // The check marks are worked out each time the menu opens, which also corrects the mark that a
  // click toggles on a checkable entry. Without an active project OpenedEntry returns null and no
  // entry is checked.
  QObject::connect(FOpenedMenu, &QMenu::aboutToShow, this, [this] {
    QAction *active = OpenedEntry(ActiveProjectWindow());
    for (QAction *entry : FOpenedMenu->actions())
      entry->setChecked(entry == active);
  });

  FHelpMenu = menu->addMenu(QStringLiteral("&Help"));
  FHelpMenu->addAction(Action(QStringLiteral("actHelp")));
  FHelpMenu->addAction(Action(QStringLiteral("actAbout")));

  struct BarSpec
  {
    const char *name;
    const char *caption;
    std::initializer_list<const char *> actions;
    bool visible;
  };
  const BarSpec bars[] = {
      {"barEdit", "Edit", {"actCut", "actCopy", "actPaste"}, true},
      {"barHelp", "Help", {"actHelp", "actAbout"}, true},
      {"barWindow",
       "Window",
       {"actTabbedView", "actWindowCascade", "actWindowTileHorizontal", "actWindowTileVertical"},
       false},
      {"barFile", "File", {}, false},
      {"barTools", "Tools", {}, false},
  };
  for (const BarSpec &spec : bars) {
    // The project windows' commands are many: their bar takes a row of its own.
    if (qstrcmp(spec.name, "barTools") == 0)
      addToolBarBreak();
    QToolBar *bar = addToolBar(QString::fromLatin1(spec.caption));
    // Bar() finds a tool bar by this name among the window's direct children, and the loop below
    // that registers the bars with the manager depends on it.
    bar->setObjectName(QString::fromLatin1(spec.name));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    for (const char *name : spec.actions)
      bar->addAction(Action(QString::fromLatin1(name)));
    bar->setVisible(spec.visible);
  }
  // The help button reads "Help...".
  if (auto *button = Bar(QStringLiteral("barHelp"))->widgetForAction(Action(QStringLiteral("actHelp"))))
    if (auto *tool = qobject_cast<QToolButton *>(button))
      tool->setText(QStringLiteral("Help..."));
  FToolsBar = Bar(QStringLiteral("barTools"));
  // The project windows' commands stay in sight: images alone where captions would not fit.
  new TvoxToolBarFit(FToolsBar);

  FBarManager = new TvoxBarManager(this);
  FBarManager->setObjectName(QStringLiteral("bmaMain"));
  FBarManager->AddBar(menu);
  for (const BarSpec &spec : bars)
    FBarManager->AddBar(Bar(QString::fromLatin1(spec.name)));
  // The screen tips of the commands the project windows' bars bring along.
  FHintStyleController = new TvoxHintStyleController(this);
  FHintStyleController->setObjectName(QStringLiteral("hscHintStyleController"));
}

void TvoxMainForm::CreateStatusBar()
{
  QStatusBar *bar = statusBar();
  for (int i = 0; i < 5; ++i) {
    // The null entry keeps the list index equal to the panel number, so FPanels[4] is panel 4.
    // StatusPanel() returns the progress panel for index 3; other code that walks the list must
    // expect the null.
    if (i == 3) {
      FPanels.append(nullptr);
      continue;
    }
    auto *panel = new QLabel(bar);
    panel->setObjectName(QStringLiteral("stbStatusBarPanel%1").arg(i));
    FPanels.append(panel);
  }
  // 120 pixels, or the width of the longest read-out in the font the panels show it in.
  const int readOutWidth = std::max(120, FPanels[1]->fontMetrics().horizontalAdvance(LongestReadOut) + 8);
  // A fixed width keeps the panels beside the read-out from shifting as the coordinates change
  // length.
  FPanels[1]->setFixedWidth(readOutWidth);
  FPanels[2]->setFixedWidth(readOutWidth);
  // Panel 0 shows the hints (the status bar's own messages); 1 and 2 are the read-out.
  bar->addWidget(FPanels[0], 1);
  bar->addPermanentWidget(FPanels[1]);
  bar->addPermanentWidget(FPanels[2]);
  // Panel 3 holds the progress bar.
  FProgressPanel = new QWidget(bar);
  FProgressPanel->setObjectName(QStringLiteral("stbStatusBarPanel3"));
  auto *layout = new QHBoxLayout(FProgressPanel);
  layout->setContentsMargins(0, 0, 0, 0);
  FProgressBar = new QProgressBar(FProgressPanel);
  layout->addWidget(FProgressBar);
  FProgressBar->setObjectName(QStringLiteral("pbrMainProgressBar"));
  FProgressBar->setMinimumWidth(50);
  FProgressBar->setFixedWidth(100);
  FProgressBar->setMaximum(1000);
  FProgressBar->setTextVisible(true);
  bar->addPermanentWidget(FProgressPanel);
  FProgressPanel->hide();
  bar->addPermanentWidget(FPanels[4]);
  FPanels[4]->hide();
  // A label has no signal for a double click, so eventFilter catches it on both panels and changes
  // the coordinate display.
  for (QLabel *panel : {FPanels[1], FPanels[2]})
    panel->installEventFilter(this);
}

// Opens the program's own file for reading and keeps it open until the destructor closes it under
// the same mutex. A failure is reported and logged, but the window goes on being built with the
// stream closed.
void TvoxMainForm::LockClientExe()
{
  std::lock_guard<std::recursive_mutex> lock(FClientExeStreamCriticalSection);
  FClientExeStream.setFileName(ActualExePath() + ActualExeName());
  if (!FClientExeStream.open(QIODevice::ReadOnly))
    voxAppHelper().ShowAndLogErrorMessage(
        QStringLiteral("Can't lock client exe, you can't generate project. Please see the event log!"),
        QStringLiteral("Can't lock client exe, you can't generate project. ") + FClientExeStream.errorString());
}

void TvoxMainForm::FitToDesktop()
{
  QScreen *screen = QGuiApplication::primaryScreen();
  if (!screen)
    return;
  // The virtual geometry spans all screens of the desktop, so a window on a second monitor is left
  // where it is.
  const QRect desktop = screen->virtualGeometry();
  // Only the strip of the title bar is tested, because a window whose title bar is out of reach
  // can't be dragged back. With a frame top of 100 and a client top of 130 the strip covers rows
  // 100 to 130. Where both tops agree, as before the window has a frame, it is one pixel high.
  QRect caption = frameGeometry();
  caption.setBottom(geometry().top());
  if (caption.height() <= 0)
    caption.setBottom(caption.top() + 1);
  if (!caption.intersects(desktop))
    move(desktop.topLeft());
}

QWidget *TvoxMainForm::StatusPanel(int index) const
{
  return index == 3 ? FProgressPanel : FPanels.value(index);
}

QToolBar *TvoxMainForm::Bar(const QString &objectName) const
{
  return findChild<QToolBar *>(objectName, Qt::FindDirectChildrenOnly);
}

QAction *TvoxMainForm::Action(const QString &objectName) const
{
  return FActions.value(objectName);
}

QString TvoxMainForm::DatabaseFileName() const
{
  if (!FDatabaseFileName.isEmpty())
    return FDatabaseFileName;
  // Used only while no file name has been set. The database bears the program file's name with the
  // extension replaced, in the library subfolder of the program's folder.
  return ActualExePath() + GisLibrarySubfolder32() + QLatin1Char('/') + ActualExeNameWoExt() + QStringLiteral(".db");
}

void TvoxMainForm::ShowMapCoordinateSystemDisplayFields()
{
  for (QLabel *panel : {FPanels[1], FPanels[2]}) {
    panel->clear();
    panel->show();
  }
}

void TvoxMainForm::HideMapCoordinateSystemDisplayFields()
{
  FPanels[1]->hide();
  FPanels[2]->hide();
}

void TvoxMainForm::SetMapCoordinateSystemDisplayFields(const QString &AFirst, const QString &ASecond)
{
  FPanels[1]->setText(AFirst);
  FPanels[2]->setText(ASecond);
}

void TvoxMainForm::ChangeMapCoordinateDisplayType()
{
  // The project decides whether its display type can be switched; its change handler runs only
  // when it answers yes.
  if (TvoxProjectSettingsForm *project = ActiveProjectWindow())
    if (project->SwitchMapClientDisplayCoordinateSystemField(true))
      project->OnChangeMapClientCoordinateDisplayType();
}

void TvoxMainForm::ProjectBusyEvent(QObject *Sender, int APos, int AEnd, const QString &AText, bool &AAbort)
{
  FBusyStates->ProjectBusyEvent(Sender, APos, AEnd, AText, AAbort);
}

void TvoxMainForm::SetBusyOn()
{
  FBusyStates->SetBusyOn();
}

void TvoxMainForm::SetBusyOff()
{
  FBusyStates->SetBusyOff();
}

void TvoxMainForm::SetHourGlassOn()
{
  FBusyStates->SetHourGlassOn();
}

void TvoxMainForm::SetHourGlassOff()
{
  FBusyStates->SetHourGlassOff();
}

void TvoxMainForm::OpenAbout()
{
  // UpdateActions disables actAbout under the same condition, but it runs only now and then, so a
  // splash window may have appeared since its last pass.
  if (SplashWindowExists())
    return;
  RunModal([] { ShowAboutWindow(); });
}

void TvoxMainForm::CloseAbout()
{
  CloseSplash(true);
}

void TvoxMainForm::CloseAboutImmediate()
{
  CloseSplash(false);
}

void TvoxMainForm::UpdateStatusVariables()
{
  // While command updates are disabled the saved-changes state keeps its last value; the window's
  // own actions and the projects are still refreshed below.
  FActionStatus->Update(FCommandStates->CommandsUpdateEnabled());
  UpdateActions();
  for (TvoxProjectSettingsForm *project : ProjectWindows())
    project->UpdateStatusVariables();
}

void TvoxMainForm::UpdateActions()
{
  const QList<QMdiSubWindow *> windows = FMdiArea->subWindowList();
  const bool tabbed = Action(QStringLiteral("actTabbedView"))->isChecked();
  // Arranging needs free sub-windows: there must be at least one, and the area must not be in
  // tabbed view.
  const bool arrange = ApplicationMainForm() == this && !windows.isEmpty() && !tabbed;
  for (const char *name : WindowArrangementActions)
    Action(QString::fromLatin1(name))->setEnabled(arrange);
  Action(QStringLiteral("actAbout"))->setEnabled(!SplashWindowExists());

  QAction *closeProject = Action(QStringLiteral("actCloseProject"));
  TvoxProjectSettingsForm *project = ActiveProjectWindow();
  // Follows the project's own close action, so a project that does not allow closing at the moment
  // disables the main window's command too.
  closeProject->setEnabled(project && project->actCloseProject()->isEnabled());
  Action(QStringLiteral("actCloseAllProjects"))->setEnabled(!windows.isEmpty());

  // Looked up at each refresh, so the help command appears or disappears while the program runs if
  // the document is added or removed.
  const bool help = QFileInfo::exists(HelpDocumentFileName());
  QAction *helpAction = Action(QStringLiteral("actHelp"));
  helpAction->setEnabled(help);
  helpAction->setVisible(help);

  FViewMenu->menuAction()->setVisible(!FViewMenu->actions().isEmpty());
}

void TvoxMainForm::SaveAndDisableMessageEventHandlers()
{
  FSavedHandlers = std::make_unique<QHash<TvoxProjectSettingsForm *, std::function<void(QEvent *, bool &)>>>();
  for (TvoxProjectSettingsForm *project : ProjectWindows()) {
    FSavedHandlers->insert(project, project->aevApplicationEvents().OnMessage);
    project->aevApplicationEvents().OnMessage = nullptr;
  }
}

void TvoxMainForm::RestoreMessageEventHandlers()
{
  if (!FSavedHandlers)
    return;
  // A project may have closed while its handler was put away. The saved pointers are only compared
  // with the windows still open and are followed only when found there.
  const QList<TvoxProjectSettingsForm *> open = ProjectWindows();
  for (auto it = FSavedHandlers->cbegin(); it != FSavedHandlers->cend(); ++it)
    if (open.contains(it.key()))
      it.key()->aevApplicationEvents().OnMessage = it.value();
  // Dropping the saved set makes a second restore do nothing, so it can't overwrite handlers that
  // were set later.
  FSavedHandlers.reset();
}

void TvoxMainForm::RunGuarded(const std::function<void()> &AOperation)
{
  // Only the outermost call saves and restores. A nested save would find the handlers already set
  // to null and store those in place of the real ones.
  const bool outermost = FGuardDepth++ == 0;
  if (outermost)
    SaveAndDisableMessageEventHandlers();
  // The exception is held back until the depth is counted down and the handlers are in place
  // again. Only then is it thrown anew inside RunLoggingFailure, so its handling never runs in the
  // guarded state.
  std::exception_ptr failure;
  try {
    AOperation();
  } catch (...) {
    failure = std::current_exception();
  }
  --FGuardDepth;
  if (outermost)
    RestoreMessageEventHandlers();
  if (failure)
    RunLoggingFailure([&failure] { std::rethrow_exception(failure); });
}

QMenuBar *TvoxMainForm::MainMenu() const
{
  // menuBar() is not a const method because it creates the bar when there is none; here the
  // constructor has already made it.
  return const_cast<TvoxMainForm *>(this)->menuBar();
}

void TvoxMainForm::RunModal(const std::function<void()> &show)
{
  try {
    SaveAndDisableMessageEventHandlers();
    show();
  } catch (const std::exception &) {
    // A modal window that fails to show leaves the main window as it was.
  }
  RestoreMessageEventHandlers();
}

void TvoxMainForm::ShowHelp()
{
  RunModal([this] {
    // Nothing deletes the form here: it carries WA_DeleteOnClose and frees itself when it closes,
    // so the pointer must not be used after exec().
    auto *form = new TvoxHelpForm(this);
    form->exec();
  });
}

void TvoxMainForm::UnexpectedError(const std::exception &error)
{
  voxAppHelper().ShowAndLogErrorMessage(QStringLiteral("An unexpected error occurred. Please see the event log!"),
                                        QStringLiteral("An unexpected error occurred: ") + ExceptionMessage(error));
  CloseAboutImmediate();
}

QList<TvoxProjectSettingsForm *> TvoxMainForm::ProjectWindows() const
{
  // Holds the project forms in the order they were created, whichever is active. Sub-windows with
  // another kind of widget are left out, so the result can be shorter than the area's own list.
  QList<TvoxProjectSettingsForm *> result;
  for (QMdiSubWindow *window : FMdiArea->subWindowList(QMdiArea::CreationOrder))
    if (auto *project = dynamic_cast<TvoxProjectSettingsForm *>(window->widget()))
      result.append(project);
  return result;
}

bool TvoxMainForm::MayUserCloseProjectWindow(const QObject *AWindow) const
{
  if (FEnding)
    return true;
  // Some other project must remain open. With projects A and B open, closing A is allowed because
  // B remains; once A counts as closed, the same question for B is answered with no.
  const QList<TvoxProjectSettingsForm *> projects = ProjectWindows();
  return std::any_of(projects.begin(), projects.end(),
                     [AWindow](const TvoxProjectSettingsForm *AProject) { return AProject != AWindow && !AProject->Closed(); });
}

TvoxProjectSettingsForm *TvoxMainForm::ActiveProjectWindow() const
{
  QMdiSubWindow *window = FMdiArea->activeSubWindow();
  if (!window) {
    // The area may report no active sub-window even though one is open. A lone window is then
    // taken as the active one; with two or more the choice would be arbitrary, so the result is
    // null.
    const QList<QMdiSubWindow *> windows = FMdiArea->subWindowList();
    window = windows.size() == 1 ? windows.first() : nullptr;
  }
  return window ? dynamic_cast<TvoxProjectSettingsForm *>(window->widget()) : nullptr;
}

void TvoxMainForm::SetTabbedView(bool on)
{
  FMdiArea->setViewMode(on ? QMdiArea::TabbedView : QMdiArea::SubWindowView);
  // The area makes a new tab bar when it enters tabbed view, so the remembered hidden state has to
  // be applied to it again.
  if (on)
    HideTabs(FTabsHidden);
  UpdateActions();
}

void TvoxMainForm::HideTabs(bool hidden)
{
  // Remembered even when there is no tab bar at the moment, so that SetTabbedView can apply it
  // later.
  FTabsHidden = hidden;
  if (auto *tabs = FMdiArea->findChild<QTabBar *>()) {
    const bool shown = !hidden && FMdiArea->viewMode() == QMdiArea::TabbedView;
    tabs->setVisible(shown);
    // The area keeps a band of the tab bar's height above the windows, visible or not; a hidden
    // tab bar asks for no height, so the project window starts right under the bars.
    tabs->setStyleSheet(shown ? QString() : QStringLiteral("QTabBar::tab { height: 0px; padding: 0px; margin: 0px; "
                                                           "border: 0px; }"));
    // The area takes the new height only when its tab position is set.
    const QTabWidget::TabPosition position = FMdiArea->tabPosition();
    // Setting the position it already has would be ignored, so the tabs go to another side and
    // straight back.
    FMdiArea->setTabPosition(position == QTabWidget::North ? QTabWidget::South : QTabWidget::North);
    FMdiArea->setTabPosition(position);
    FitMaximizedWindows();
  }
}

void TvoxMainForm::SubWindowActivated(QMdiSubWindow *window)
{
  auto *project = window ? dynamic_cast<TvoxProjectSettingsForm *>(window->widget()) : nullptr;
  // Activating the window whose bars are already merged must not merge them a second time. When no
  // project was merged and none becomes active, both pointers are null and this returns as well.
  if (project == FMergedProject)
    return;
  // The old project withdraws its bars before the new one adds its own. The read-out is hidden in
  // between, so coordinates of the old project don't remain when the newly active window is no
  // project.
  if (FMergedProject) {
    FMergedProject->UnmergeAllToolBars();
    HideMapCoordinateSystemDisplayFields();
  }
  FMergedProject = project;
  if (project) {
    project->MergeActiveToolBar();
    project->ShowOrHideMapCoordinateSystemDisplayFields();
    project->UpdateStatusVariables();
  }
  if (FTabsHidden)
    HideTabs(true);
  UpdateStatusVariables();
}

bool TvoxMainForm::OpenProjectsAtFirstShow()
{
  // Once per window: the event of the first show can arrive while this runs the event loop.
  if (FFirstShowWorkStarted)
    return false;
  FFirstShowWorkStarted = true;
  // Everything after this may block the user-interface thread for a while, and every message box
  // shows over this window: it must be on the screen, painted, first. The splash goes on fading in
  // while the projects load, at each progress report: waiting for it would hold the start for the
  // whole second and a half of the fade.
  PaintWindowNow(this, WindowSystemTimeoutMs);
  RaiseSplashAboveMainWindow();
  ProcessPaintMessages();
  try {
    // A failure here does not stop the start: a record left unfilled is filled by the next reset
    // in TvoxDefaultSettings, which reports its own errors.
    FDefaultSettings.FillInitialDefaultSettings();
  } catch (const std::exception &error) {
    voxAppHelper().ShowAndLogErrorMessage(QStringLiteral("Can't read initial default settings. Please see the event log!"),
                                          QStringLiteral("Can't read initial default settings. ") +
                                              ExceptionMessage(error));
  }
  LoadDefaultSettings();
  if (!OpenProjects()) {
    // close() runs closeEvent before it returns, so the flag is set first.
    FProjectsFailed = true;
    close();
    return false;
  }
  CloseSplash(true);
  // Override cursors form a stack and each restore removes one entry: if two are left over from
  // loading, the loop runs twice.
  while (QGuiApplication::overrideCursor())
    QGuiApplication::restoreOverrideCursor();
  unsetCursor();
  return true;
}

bool TvoxMainForm::OpenProjects()
{
  // Keeps the window from repainting while project windows are being added. Updates must be on
  // again on every way out, which is why exceptions are caught here and not passed on.
  setUpdatesEnabled(false);
  bool result = false;
  // Tells an empty database from one whose projects all failed; the two cases are logged with
  // different texts.
  int projectRows = 0;
  const QString path = DatabaseFileName();
  // A box over the window lets it paint again: behind a modal box it must not stay unpainted.
  const auto showFailure = [this](const QString &ABoxText, const QString &ALogText) {
    setUpdatesEnabled(true);
    voxAppHelper().ShowAndLogErrorMessage(ABoxText, ALogText);
  };
  // The inner block covers reading the database: its failure is shown, and the windows opened so
  // far are still counted below. The outer block turns any later standard exception into a failed
  // start.
  try {
    try {
      TvoxProjectSettingsDataModul module;
      module.PrepareSQLite(path);
      if (module.Connect()) {
        TSQLiteQuery &query = module.adqQuery();
        query.SetSQL(voxProgramDatabaseSQL::SelectProjects);
        query.Open();
        // These handlers are passed to each project window and capture the main window's pointer,
        // so they must not be called once the main window is gone.
        const TBusyEvent busy = [this](QObject *sender, int pos, int end, const QString &text, bool &abort) {
          ProjectBusyEvent(sender, pos, end, text, abort);
        };
        const TFileNameChangeEvent renamed = [this](QObject *sender, const QString &oldName, const QString &newName) {
          ProjectAfterFileNameChange(sender, oldName, newName);
        };
        const TCloseEvent closed = [this](QObject *sender, TCloseAction &action) { ProjectClose(sender, action); };
        const TNotifyEvent created = [this](QObject *sender) { ProjectAfterCreate(sender); };
        for (; !query.Eof(); query.Next()) {
          // Counted before the project is opened, so a row whose project fails still shows that
          // the database was not empty.
          ++projectRows;
          const QString id = query.FieldByName(QStringLiteral("ExtID")).AsString();
          const QString description = query.FieldByName(QStringLiteral("Description")).AsString();
          TvoxProjectSettingsForm *project = nullptr;
          const int opened =
              FProjectOpener(project, this, this, description, path, id, busy, renamed, nullptr, nullptr, closed, created);
          // Ends the loop, so the remaining rows are not tried; windows opened from earlier rows
          // stay and are counted.
          if (opened == 2 || !project)
            break;
          // Lets waiting events run between two projects, among them the idle timer's, so
          // UpdateStatusVariables can run while only some of the windows exist.
          QCoreApplication::processEvents();
        }
        module.Disconnect();
      }
    } catch (const std::exception &error) {
      showFailure(
          voxFailureBoxText(QStringLiteral("Can't open project(s). Please see the event log!"), path,
                            {QStringLiteral("Reason: ") + ExceptionMessage(error)}),
          QStringLiteral("Can't open project(s): ") + path + QStringLiteral(". ") + ExceptionMessage(error));
    }

    // A window whose project did not open (its text damaged, its load failed) is closing: it
    // counts as none, so that a start in which no project opened fails as the one without rows.
    const QList<QMdiSubWindow *> windows = FMdiArea->subWindowList();
    // Sub-windows that hold no project form count as open. With three project windows of which one
    // did not open, the count is 2 and the branch for several windows is taken.
    const qsizetype count = std::count_if(windows.begin(), windows.end(), [](const QMdiSubWindow *window) {
      const auto *project = dynamic_cast<const TvoxProjectSettingsForm *>(window->widget());
      return !project || !project->ProjectDidNotOpen();
    });
    if (count == 0) {
      FWindowMenu->menuAction()->setVisible(false);
      // A database that holds projects is not empty: their own failures are logged already.
      showFailure(voxFailureBoxText(QStringLiteral("Can't open document, application will be closed!"), path),
                  projectRows == 0
                      ? QStringLiteral("Can't open document, maybe database is empty, application will be closed!")
                      : QStringLiteral("Can't open document: no project of the database opened, "
                                       "application will be closed!"));
    } else if (count == 1) {
      // With one window the program looks like a single-document one: no tabs and no Window menu.
      // Tabbed view is forced even if the saved setting was off, and it has to come before
      // HideTabs, which looks at the view mode.
      QAction *tabbed = Action(QStringLiteral("actTabbedView"));
      if (!tabbed->isChecked())
        tabbed->setChecked(true);
      HideTabs(true);
      FWindowMenu->menuAction()->setVisible(false);
      result = true;
    } else {
      FFileCloseItem->setVisible(true);
      FFileCloseAllItem->setVisible(true);
      result = true;
    }
  } catch (const std::exception &) {
    result = false;
  }
  setUpdatesEnabled(true);
  return result;
}

bool TvoxMainForm::CloseQuery()
{
  const QList<TvoxProjectSettingsForm *> projects = ProjectWindows();
  // Each project is told whether more than one has unsaved changes: with two modified projects
  // MultipleProject is true for all of them, with one it is false.
  const auto modified = std::count_if(projects.begin(), projects.end(),
                                      [](const TvoxProjectSettingsForm *p) { return p->FProjectModified; });
  bool agreed = true;
  int answer = 0;
  for (TvoxProjectSettingsForm *project : projects) {
    project->MultipleProject = modified > 1;
    // The answer one project leaves behind is passed on to the next, starting from 0. The first
    // refusal ends the loop, so later projects are not asked.
    project->CloseQueryAnswer = answer;
    if (!project->CloseQuery()) {
      agreed = false;
      break;
    }
    answer = project->CloseQueryAnswer;
  }
  // The values hold for one round of questions only, so they are cleared in all projects, whether
  // the closing was agreed to or refused.
  for (TvoxProjectSettingsForm *project : projects) {
    project->MultipleProject = false;
    project->CloseQueryAnswer = 0;
  }
  return agreed;
}

void TvoxMainForm::CloseAllProjects()
{
  if (CloseQuery())
    CloseAllProjectWindowsForced();
}

void TvoxMainForm::CloseAllProjectWindowsForced()
{
  const QList<TvoxProjectSettingsForm *> projects = ProjectWindows();
  // Closes the newest window first. The list is a copy taken beforehand, so windows that leave the
  // area don't disturb the loop.
  for (auto it = projects.crbegin(); it != projects.crend(); ++it)
    (*it)->CloseProject(true);
}

QAction *TvoxMainForm::OpenedEntry(QObject *project) const
{
  // The stored pointer is only compared, never followed. A null project matches no entry, not even
  // one without data.
  for (QAction *entry : FOpenedMenu->actions())
    if (project && entry->data().value<QObject *>() == project)
      return entry;
  return nullptr;
}

void TvoxMainForm::ProjectAfterCreate(QObject *Sender)
{
  auto *project = dynamic_cast<TvoxProjectSettingsForm *>(Sender);
  // A repeated report for the same project adds no second menu entry.
  if (!project || OpenedEntry(project))
    return;
  QAction *entry = FOpenedMenu->addAction(project->windowTitle());
  entry->setCheckable(true);
  // Stored as a plain QObject pointer because OpenedEntry reads it back as that type.
  entry->setData(QVariant::fromValue<QObject *>(project));
  QObject::connect(entry, &QAction::triggered, this, [this, project] {
    for (QMdiSubWindow *window : FMdiArea->subWindowList())
      if (window->widget() == project) {
        // Brings a minimized window back first, as activating alone would leave it minimized.
        window->showNormal();
        FMdiArea->setActiveSubWindow(window);
      }
  });
}

void TvoxMainForm::ProjectAfterFileNameChange(QObject *Sender, const QString &, const QString &ANewFileName)
{
  if (QAction *entry = OpenedEntry(Sender))
    entry->setText(ANewFileName);
}

void TvoxMainForm::ProjectClose(QObject *Sender, TCloseAction &Action)
{
  if (QAction *entry = OpenedEntry(Sender)) {
    FOpenedMenu->removeAction(entry);
    // Removing the action from the menu does not destroy it. The deletion waits for the event
    // loop, so code still working with the entry can finish.
    entry->deleteLater();
  }
  if (auto *project = dynamic_cast<TvoxProjectSettingsForm *>(Sender))
    project->FClosed = true;
  Action = caFree;
}

void TvoxMainForm::SaveWindowState()
{
  const std::unique_ptr<QSettings> settings = OpenRegistrySettings(ActualExeNameWoExt());
  // The normal geometry is the size the window returns to. A maximized window with a normal size
  // of 1024 by 700 saves those numbers together with state 2.
  const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
  // showEvent acts on state 2 only, so a window closed while minimized comes back at its normal
  // size.
  const int state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
  settings->beginGroup(WindowStateGroup);
  settings->setValue(QStringLiteral("Left"), normal.left());
  settings->setValue(QStringLiteral("Top"), normal.top());
  settings->setValue(QStringLiteral("Width"), normal.width());
  settings->setValue(QStringLiteral("Height"), normal.height());
  settings->setValue(QStringLiteral("State"), state);
  settings->endGroup();
  settings->beginGroup(ComponentsGroup);
  settings->setValue(TabbedViewChecked, Action(QStringLiteral("actTabbedView"))->isChecked());
  settings->setValue(TabbedManagerActive, FMdiArea->viewMode() == QMdiArea::TabbedView);
  settings->endGroup();
  settings->sync();
}

void TvoxMainForm::RestoreWindowState()
{
  const std::unique_ptr<QSettings> settings = OpenRegistrySettings(ActualExeNameWoExt());
  settings->beginGroup(ComponentsGroup);
  // Without a saved value the action keeps its checked state. Setting a value runs SetTabbedView
  // only when it differs from the current one.
  if (settings->contains(TabbedViewChecked))
    Action(QStringLiteral("actTabbedView"))->setChecked(settings->value(TabbedViewChecked).toBool());
  settings->endGroup();
  settings->beginGroup(WindowStateGroup);
  bool ok[4] = {false, false, false, false};
  const int left = settings->value(QStringLiteral("Left")).toInt(&ok[0]);
  const int top = settings->value(QStringLiteral("Top")).toInt(&ok[1]);
  const int width = settings->value(QStringLiteral("Width")).toInt(&ok[2]);
  const int height = settings->value(QStringLiteral("Height")).toInt(&ok[3]);
  // All four numbers must be readable and the size positive; otherwise the window keeps the size
  // set in the constructor. A negative left or top is accepted, since a screen may lie left of or
  // above the main one.
  if (ok[0] && ok[1] && ok[2] && ok[3] && width > 0 && height > 0)
    setGeometry(left, top, width, height);
  FRestoredState = settings->value(QStringLiteral("State"), 0).toInt();
  settings->endGroup();
}

bool TvoxMainForm::event(QEvent *event)
{
  if (event->type() == WM_OPEN_PROJECTS) {
    OpenProjectsAtFirstShow();
    return true;
  }
  if (event->type() == WM_CLOSE_SPLASH) {
    CloseAboutImmediate();
    // A box is about to show: the window behind it must draw what the splash uncovered, also while
    // the opening of the projects holds back its updates.
    if (!updatesEnabled())
      setUpdatesEnabled(true);
    return true;
  }
  return QMainWindow::event(event);
}

void TvoxMainForm::FitMaximizedWindows()
{
  // The area sizes its maximized windows before it drops the hidden tabs' band, so they would end
  // that much short of the area's bottom.
  for (QMdiSubWindow *window : FMdiArea->subWindowList())
    if (window->isMaximized() && window->geometry() != FMdiArea->viewport()->rect())
      window->setGeometry(FMdiArea->viewport()->rect());
}

bool TvoxMainForm::eventFilter(QObject *watched, QEvent *event)
{
  // Once the tab row is hidden, maximized windows have to be fitted to the viewport by hand at
  // each change of its size.
  if (event->type() == QEvent::Resize && watched == FMdiArea->viewport() && FTabsHidden)
    FitMaximizedWindows();
  if (event->type() == QEvent::MouseButtonDblClick && (watched == FPanels[1] || watched == FPanels[2]))
    ChangeMapCoordinateDisplayType();
  return QMainWindow::eventFilter(watched, event);
}

void TvoxMainForm::showEvent(QShowEvent *event)
{
  QMainWindow::showEvent(event);
  // Show events come again when a hidden window is shown; restoring the state and opening the
  // projects belong to the first one only.
  if (FFirstShown)
    return;
  FFirstShown = true;
  // Maximized only now, after RestoreWindowState has set the normal geometry, so leaving the
  // maximized state returns to the saved size.
  if (FRestoredState == 2)
    setWindowState(windowState() | Qt::WindowMaximized);
  // Posted rather than called, so the show event is finished before the long loading starts from
  // the event loop.
  QCoreApplication::postEvent(this, new QEvent(WM_OPEN_PROJECTS));
}

void TvoxMainForm::closeEvent(QCloseEvent *event)
{
  // Asked before anything is saved or closed, so a refusal leaves the window and its projects as
  // they were.
  if (!CloseQuery()) {
    event->ignore();
    return;
  }
  // Comes after the question and before the project windows go, so the view is saved as the user
  // left it.
  SaveWindowState();
  CloseAllProjectWindowsForced();
  event->accept();
}
