#pragma once

#include "shell/voxDefaultSettings.h"
#include "ui/projectwindow/voxMainFormLink.h"
#include "ui/projectwindow/voxProjectSettingsForm.h"

#include <QFile>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

class QAction;
class TCommandStates;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMenuBar;
class TvoxBarManager;
class TvoxHintStyleController;
class QProgressBar;
class QToolBar;
class TMainActionStatus;
class TvoxAppEvents;
class TvoxBusyStates;

// The program's main window: the frame of the project windows (an MDI area in tabbed view), its
// menus, bars and status bar with the coordinate read-out and the busy progress bar. When first
// shown it opens every project of the program database, each in a project window; when none
// opens, it says so and closes, which ends the program. Its window state and the tabbed-view
// switch are kept in the registry store under "Settings/Client/MainForm" and written only when
// every project window agrees to close.
class TvoxMainForm : public QMainWindow, public TvoxMainFormLink
{
public:
  // How a project is opened; OpenProjectFromSQLite of the project window unless set otherwise.
  using TProjectOpener = std::function<int(
      TvoxProjectSettingsForm *&AProject, QWidget *AOwner, TvoxMainFormLink *AMainFormLink,
      const QString &AProjectDescription,
      const QString &ADBFileName, const QString &AProjectID, const TBusyEvent &AOnBusy,
      const TFileNameChangeEvent &AOnAfterFileNameChange, const TNotifyEvent &AOnAfterSave,
      const TNotifyEvent &AOnAfterChange, const TCloseEvent &AOnClose, const TNotifyEvent &AOnAfterCreate)>;

  explicit TvoxMainForm(QWidget *parent = nullptr);
  ~TvoxMainForm() override;

  // Set from the switch "DM" or "DebugMode"; read by the project windows.
  bool DebugMode = false;
  const QString &SavedCaption() const { return FSavedCaption; }

  // TvoxMainFormLink
  QToolBar *ToolsBar() const override { return FToolsBar; }
  int ToolsBarFloatClientHeight() const override { return FToolsBarFloatClientHeight; }
  void SetToolsBarFloatClientHeight(int value) override { FToolsBarFloatClientHeight = value; }
  // Clears the read-out panels 1 and 2 and shows them; hides them.
  void ShowMapCoordinateSystemDisplayFields() override;
  void HideMapCoordinateSystemDisplayFields() override;
  QMenuBar *MainMenu() const override;
  TvoxBarManager *BarManager() const override { return FBarManager; }
  TvoxHintStyleController *HintStyleController() const override { return FHintStyleController; }
  // The message hooks of every project window are set aside while the operation runs (once, for
  // nested guarded operations) and given back before its failure is logged and swallowed.
  void RunGuarded(const std::function<void()> &AOperation) override;
  bool MayUserCloseProjectWindow(const QObject *AWindow) const override;
  bool IsDebugMode() const override { return DebugMode; }
  void SwitchDebugModeOff() override { DebugMode = false; }
  TTemporaryClientSettings DefaultTemporaryClientSettings() const override
  {
    return FDefaultSettings.DefaultTemporaryClientSettings;
  }
  TTemporaryChapterCommonSettings DefaultTemporaryChapterCommonSettings() const override
  {
    return FDefaultSettings.DefaultTemporaryChapterCommonSettings;
  }
  void SetMapCoordinateSystemDisplayFields(const QString &AFirst, const QString &ASecond) override;
  TMapOrViewCommonSettings DefaultMapOrViewCommonSettings() const override
  {
    return FDefaultSettings.DefaultMapOrViewCommonSettings;
  }
  TMapOrViewClientSettings DefaultMapOrViewClientSettings() const override
  {
    return FDefaultSettings.DefaultMapOrViewClientSettings;
  }
  TTemporaryMapOrViewCommonSettings DefaultTemporaryMapOrViewCommonSettings() const override
  {
    return FDefaultSettings.DefaultTemporaryMapOrViewCommonSettings;
  }
  TTemporaryMapOrViewSettings DefaultTemporaryMapOrViewClientSettings() const override
  {
    return FDefaultSettings.DefaultTemporaryMapOrViewClientSettings;
  }
  // The double click on a read-out panel: the active project window switches its read-out to the
  // next kind and, when that changed it, saves the client settings of its map or view.
  void ChangeMapCoordinateDisplayType();

  // The busy states of long operations (see TvoxBusyStates).
  void ProjectBusyEvent(QObject *Sender, int APos, int AEnd, const QString &AText, bool &AAbort);
  void SetBusyOn();
  void SetBusyOff();
  void SetHourGlassOn();
  void SetHourGlassOff();
  TvoxBusyStates &BusyStates() const { return *FBusyStates; }

  void OpenAbout();
  void CloseAbout();
  void CloseAboutImmediate();

  // The main action status's Update with the command states' switch, then the update rules of
  // the actions, and every project window's own (the idle timer's work).
  void UpdateStatusVariables();
  void UpdateActions();
  TMainActionStatus &ActionStatus() const { return *FActionStatus; }
  // The window's command-state groups (its actions; it has no bar manager of its own).
  TCommandStates &CommandStates() const { return *FCommandStates; }

  // Around modal windows of its own: the message handler of every project window is kept aside
  // and cleared, then given back.
  void SaveAndDisableMessageEventHandlers();
  void RestoreMessageEventHandlers();

  // The default settings that project windows take (see TvoxDefaultSettings).
  TvoxDefaultSettings &DefaultSettings() { return FDefaultSettings; }
  void LoadDefaultSettings() { FDefaultSettings.LoadDefaultSettings(); }

  // The program database: the program's folder, the kernel's library subfolder, "/" and the
  // program file's name with ".db"; another file when set.
  QString DatabaseFileName() const;
  void SetDatabaseFileName(const QString &value) { FDatabaseFileName = value; }
  void SetProjectOpener(TProjectOpener opener) { FProjectOpener = std::move(opener); }

  // The first-show work (WM_OPEN_PROJECTS): the window is shown and painted and the splash has
  // faded in, then the defaults and the projects; closes the splash on success and the window on
  // failure. Gives whether the projects opened; runs once (false for every later call).
  bool OpenProjectsAtFirstShow();
  // What the program's end reports: 0, or 1 once the window closed because no project opened.
  int ExitStatus() const { return FProjectsFailed ? 1 : 0; }
  // Opens every project of the database, newest first, stopping at the first that fails; false
  // when no project opened (windows whose project did not open do not count).
  bool OpenProjects();

  // Asks every project window, in order, whether it may close; the first refusal stops.
  virtual bool CloseQuery();
  // The same questions; when all agree every project window is closed, the last first.
  void CloseAllProjects();
  // Closes every project window, the last first, without asking.
  void CloseAllProjectWindowsForced();

  // The project windows in the order they were opened.
  QList<TvoxProjectSettingsForm *> ProjectWindows() const;
  TvoxProjectSettingsForm *ActiveProjectWindow() const;

  QMdiArea *tmmTabbedMDIManager() const { return FMdiArea; }
  QProgressBar *pbrMainProgressBar() const { return FProgressBar; }
  // Panels 0 (hints), 1 and 2 (read-out), 3 (holds the progress bar), 4 (keyboard state).
  QWidget *StatusPanel(int index) const;
  QMenu *mnuFile() const { return FFileMenu; }
  QMenu *mnuView() const { return FViewMenu; }
  QMenu *mnuWindow() const { return FWindowMenu; }
  QMenu *mnuOpened() const { return FOpenedMenu; }
  QToolBar *Bar(const QString &objectName) const;
  // The action of that object name ("actHelp"); nullptr for none.
  QAction *Action(const QString &objectName) const;
  // Whether the MDI area's tabs are hidden (one project open).
  bool TabsHidden() const { return FTabsHidden; }

  // The window state ("WindowState": Left, Top, Width, Height, State) and the component
  // properties ("Components") in the registry store.
  void SaveWindowState();
  void RestoreWindowState();

  // The callbacks handed to every project window: after-create lists it in "Opened",
  // after-file-name-change renames its entry, close drops it and frees the window.
  void ProjectAfterCreate(QObject *Sender);
  void ProjectAfterFileNameChange(QObject *Sender, const QString &AOldFileName, const QString &ANewFileName);
  void ProjectClose(QObject *Sender, TCloseAction &Action);

protected:
  bool event(QEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void CreateActions();
  void CreateMenusAndBars();
  void CreateStatusBar();
  void LockClientExe();
  void FitToDesktop();
  void SetTabbedView(bool on);
  void HideTabs(bool hidden);
  // Maximized project windows fill the area (whose band for the tabs comes and goes).
  void FitMaximizedWindows();
  void SubWindowActivated(QMdiSubWindow *window);
  void ShowHelp();
  void RunModal(const std::function<void()> &show);
  void UnexpectedError(const std::exception &error);
  QAction *OpenedEntry(QObject *project) const;

  QString FSavedCaption;
  QString FDatabaseFileName;
  int FToolsBarFloatClientHeight = 0;
  TProjectOpener FProjectOpener;
  QMdiArea *FMdiArea;
  // Set while the main window is destroyed: its project windows close, the last one too.
  bool FEnding = false;
  QProgressBar *FProgressBar = nullptr;
  QWidget *FProgressPanel = nullptr;
  QList<QLabel *> FPanels;
  QMenu *FFileMenu = nullptr;
  QMenu *FEditMenu = nullptr;
  QMenu *FViewMenu = nullptr;
  QMenu *FWindowMenu = nullptr;
  QMenu *FHelpMenu = nullptr;
  QMenu *FOpenedMenu = nullptr;
  QToolBar *FToolsBar = nullptr;
  QHash<QString, QAction *> FActions;
  QAction *FFileCloseItem = nullptr;
  QAction *FFileCloseAllItem = nullptr;
  bool FTabsHidden = false;
  bool FFirstShown = false;
  bool FFirstShowWorkStarted = false;
  bool FProjectsFailed = false;
  int FRestoredState = 0;
  QFile FClientExeStream;
  std::recursive_mutex FClientExeStreamCriticalSection;
  std::unique_ptr<TvoxBusyStates> FBusyStates;
  std::unique_ptr<TMainActionStatus> FActionStatus;
  TCommandStates *FCommandStates = nullptr;  // a child of the window
  std::unique_ptr<TvoxAppEvents> FApplicationEvents;
  std::unique_ptr<QHash<TvoxProjectSettingsForm *, std::function<void(QEvent *, bool &)>>> FSavedHandlers;
  QPointer<TvoxProjectSettingsForm> FMergedProject;
  TvoxBarManager *FBarManager = nullptr;                  // "bmaMain", a child of the window
  TvoxHintStyleController *FHintStyleController = nullptr; // "hscHintStyleController", a child
  int FGuardDepth = 0;
  TvoxDefaultSettings FDefaultSettings;
};
