#pragma once

class TCommandStates;

#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QEvent;
class QToolBar;
class TActionStatus;
class TvoxMainFormLink;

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

// The project window: one project of the program database in an MDI child of the main window.
// Opening a project's chapters, maps and views is not built yet: OpenProjectFromSQLite reports
// that it cannot open the project, and the window itself is an empty frame with its close
// protocol, its (empty) map tools bar and the main window's hooks.
class TvoxProjectSettingsForm : public QMainWindow
{
public:
  // AOwner is the main window; the window becomes its MDI child when opened through
  // OpenProjectFromSQLite. AMainFormLink is what the window uses of the main window (its Tools bar
  // and coordinate read-out); none for a window that lives without one.
  TvoxProjectSettingsForm(QWidget *AOwner, TvoxMainFormLink *AMainFormLink);
  ~TvoxProjectSettingsForm() override;

  // Opens the project AProjectID of the database in a window of the owner (6), or shows the
  // window that has it open already. Without an owner 2 and no window. On an error it shows
  // "Can't open project(s). Please see the event log!", logs "Can't open project(s): " + the
  // database file + ". " + the error's message and gives 2.
  static int OpenProjectFromSQLite(TvoxProjectSettingsForm *&AProject, QWidget *AOwner,
                                   TvoxMainFormLink *AMainFormLink, const QString &AProjectDescription, const QString &ADBFileName,
                                   const QString &AProjectID, const TBusyEvent &AOnBusy,
                                   const TFileNameChangeEvent &AOnAfterFileNameChange,
                                   const TNotifyEvent &AOnAfterSave, const TNotifyEvent &AOnAfterChange,
                                   const TCloseEvent &AOnClose, const TNotifyEvent &AOnAfterCreate);

  // Whether the window may close; reads MultipleProject and CloseQueryAnswer and leaves its
  // answer in CloseQueryAnswer. A window without unsaved changes always agrees.
  virtual bool CloseQuery();
  // Remembers AForced and closes the window (a forced close asks nothing); gives 6.
  int CloseProject(bool AForced);
  void actCloseProjectExecute(QObject *Sender);

  // Puts the "Map tools" bar's commands into the main window's Tools bar, and takes them out.
  void MergeActiveToolBar();
  void UnmergeAllToolBars();
  // Saves the client settings of the active map or view into the project document.
  void OnChangeMapClientCoordinateDisplayType();
  // The coordinate read-out of the main window, shown while a map is active.
  void ShowOrHideMapCoordinateSystemDisplayFields();
  // Moves the active map's read-out to the next possible kind; true when that changed it.
  bool SwitchMapClientDisplayCoordinateSystemField(bool ANextPossible);
  // The action status's Update with the command states' switch.
  void UpdateStatusVariables();

  const QString &ProjectID() const { return FProjectID; }
  QToolBar *barMapTools() const { return FMapToolsBar; }
  QAction *actCloseProject() const { return FCloseProject; }
  TvoxProjectApplicationEvents &aevApplicationEvents() { return FApplicationEvents; }

  bool FProjectModified = false;
  bool FClosed = false;
  int CloseQueryAnswer = 0;
  bool MultipleProject = false;

  TCloseEvent OnClose;

protected:
  void closeEvent(QCloseEvent *event) override;

private:
  QWidget *FOwner;
  TvoxMainFormLink *FMainFormLink;
  QString FProjectID;
  bool FForced = false;
  QToolBar *FMapToolsBar;
  QAction *FCloseProject;
  QList<QAction *> FMergedActions;
  TvoxProjectApplicationEvents FApplicationEvents;
  std::unique_ptr<TActionStatus> FActionStatus;
  TCommandStates *FCommandStates = nullptr;  // a child of the window
};
