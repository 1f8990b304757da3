#include "tests/app/EventLoopHelpers.h"
#include "tests/app/RecordingEventLogSink.h"

#include "app/voxAboutForm.h"
#include "app/voxFormFadeThread.h"
#include "project/voxStartupValues.h"
#include "shell/voxSplashLink.h"

#include "app/voxApplicationWindow.h"
#include "app/voxFailureBoxText.h"
#include "app/voxHintStyleController.h"
#include "app/voxMessageDialog.h"
#include "app/voxProgramFile.h"
#include "gis/core/GisUtilsSystem.h"
#include "gis/sources/sql/GisDbSqliteLibrary.h"
#include "platform/registry/RegistrySettings.h"
#include "platform/rtl/Exception.h"
#include "platform/sqlite/SQLiteDatabase.h"
#include "shell/voxBusyStates.h"
#include "shell/voxHelpForm.h"
#include "shell/voxMainForm.h"
#include "shell/voxMainActionStatus.h"
#include "shell/voxStartup.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QPdfDocument>
#include <QPdfView>
#include <QTimer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QThread>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

const QString MainFormCantOpenProjects = QStringLiteral("Can't open project(s). Please see the event log!");
const QString MainFormCantOpenDocument = QStringLiteral("Can't open document, application will be closed!");
const QString CantOpenDocumentLog =
    QStringLiteral("Can't open document, maybe database is empty, application will be closed!");

RecordingEventLogSink &MainFormEventLog()
{
  return *std::dynamic_pointer_cast<RecordingEventLogSink>(CurrentEventLogSink());
}

QStringList Texts(const TvoxMessageDialogRecorder &boxes)
{
  QStringList texts;
  for (const TvoxRecordedDialog &box : boxes.Records())
    texts << box.Text;
  return texts;
}

// A box that ends the start: its text, its reason when it has one, the file that failed and the
// log file.
QString FailureBox(const QString &text, const QString &file, const QString &reason = QString())
{
  return text + QStringLiteral("\n\n") + (reason.isEmpty() ? QString() : QStringLiteral("Reason: ") + reason + QLatin1Char('\n')) +
         QStringLiteral("File: ") + file + QStringLiteral("\nLog file: ") + voxLogFileName();
}

const QString MissingDatabase = QStringLiteral("Can't access database: carteva.db. File not found.");

bool Logged(const QString &text)
{
  for (const TEventLogEntry &entry : MainFormEventLog().Entries)
    if (entry.Message == text)
      return true;
  return false;
}

// A project window whose answer to the close question the test decides.
class ProjectWindow : public TvoxProjectSettingsForm
{
public:
  using TvoxProjectSettingsForm::TvoxProjectSettingsForm;
  bool CloseQuery() override
  {
    SeenMultiple = MultipleProject;
    SeenAnswer = CloseQueryAnswer;
    CloseQueryAnswer = Answer;
    return Agree;
  }
  bool Agree = true;
  int Answer = 0;
  bool SeenMultiple = false;
  int SeenAnswer = -1;
};

void DeleteClosed()
{
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The main window with its own program database and registry store, opening projects through a
// stand-in that makes plain project windows.
class MainForm : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(folder.isValid());
    MainFormEventLog().Entries.clear();
    QFile::remove(SettingsFile());
    savedSubfolder = GisLibrarySubfolder32();
    savedLibrary = GisSqliteLibraryName();
    GisLibrarySubfolder32() = QDir(ActualExePath()).relativeFilePath(QStringLiteral(CARTEVA_BIN_DIR));
    GisSqliteLibraryName() = QStringLiteral("voxDB.so");
    MakeForm();
  }

  // A new main window for the test's database, replacing the one before.
  void MakeForm()
  {
    SetApplicationMainForm(nullptr);
    form = std::make_unique<TvoxMainForm>();
    SetApplicationMainForm(form.get());
    form->SetDatabaseFileName(folder.filePath(QStringLiteral("carteva.db")));
    form->SetProjectOpener([this](TvoxProjectSettingsForm *&project, QWidget *owner, TvoxMainFormLink *link,
                                  const QString &description,
                                  const QString &, const QString &id, const TBusyEvent &busy,
                                  const TFileNameChangeEvent &, const TNotifyEvent &, const TNotifyEvent &,
                                  const TCloseEvent &onClose, const TNotifyEvent &onCreate) {
      opened << id;
      if (whileOpening)
        whileOpening(busy);
      project = nullptr;
      if (failOn.contains(id))
        return 2;
      project = AddProject(owner, link, description);
      // As a window whose load found the project's text damaged, before it has closed.
      project->FProjectDidNotOpen = unreadable.contains(id);
      project->OnClose = onClose;
      onCreate(project);
      return 6;
    });
  }

  void TearDown() override
  {
    form.reset();
    SetApplicationMainForm(nullptr);
    GisLibrarySubfolder32() = savedSubfolder;
    GisSqliteLibraryName() = savedLibrary;
  }

  ProjectWindow *AddProject(QWidget *owner, TvoxMainFormLink *link, const QString &caption)
  {
    auto *project = new ProjectWindow(owner, link);
    project->setWindowTitle(caption);
    form->tmmTabbedMDIManager()->addSubWindow(project)->show();
    return project;
  }

  // The program database with the projects (ExtID, Description), IntID counting from 1.
  void MakeDatabase(const QStringList &projects)
  {
    QFile::copy(QStringLiteral(CARTEVA_BIN_DIR "/carteva.db"), form->DatabaseFileName());
    QFile::setPermissions(form->DatabaseFileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    TSQLiteDatabase db;
    db.SetVendorLib(QStringLiteral(CARTEVA_BIN_DIR "/voxDB.so"));
    db.Params().Add(QStringLiteral("Database=") + form->DatabaseFileName());
    db.Open();
    // The test's projects replace the sample collection.
    db.ExecSQL(QStringLiteral("DELETE FROM voxProject"), {});
    for (qsizetype i = 0; i < projects.size(); ++i)
      db.ExecSQL(QStringLiteral("INSERT INTO voxProject (IntID, ExtID, Description) VALUES (?, ?, ?)"),
                 {Variant(int(i + 1)), Variant(projects[i]), Variant(QStringLiteral("Project ") + projects[i])});
  }

  static QString SettingsFile()
  {
    return QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("Kelvo/") + ActualExeNameWoExt() +
                                                                  QStringLiteral(".ini"));
  }

  static bool WindowStateWritten()
  {
    return OpenRegistrySettings(ActualExeNameWoExt())
        ->contains(QStringLiteral("Settings/Client/MainForm/WindowState/Width"));
  }

  QTemporaryDir folder;
  QString savedSubfolder, savedLibrary;
  std::unique_ptr<TvoxMainForm> form;
  QStringList opened;
  QStringList failOn;
  QStringList unreadable;
  // Runs inside every opening of a project, before its window exists, with the opening's progress
  // report.
  std::function<void(const TBusyEvent &)> whileOpening;
  TvoxMessageDialogRecorder boxes;
};

TEST_F(MainForm, HasTheCommandsMenusAndPanelsOfAnEmptyFrame)
{
  struct Expected
  {
    const char *name;
    const char *caption;
    QKeySequence shortcut;
  };
  const Expected actions[] = {
      {"actHelp", "Help", QKeySequence(Qt::Key_F1)},
      {"actCloseProject", "&Close", QKeySequence(Qt::CTRL | Qt::Key_F4)},
      {"actCloseAllProjects", "Close all", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F4)},
      {"actExit", "E&xit", QKeySequence(Qt::ALT | Qt::Key_F4)},
      {"actCut", "Cu&t", QKeySequence(Qt::CTRL | Qt::Key_X)},
  };
  for (const Expected &expected : actions) {
    QAction *action = form->Action(QString::fromLatin1(expected.name));
    ASSERT_NE(action, nullptr) << expected.name;
    EXPECT_EQ(action->text(), QString::fromUtf8(expected.caption));
    EXPECT_EQ(action->shortcut(), expected.shortcut);
  }
  EXPECT_EQ(form->Action(QStringLiteral("actCut"))->statusTip(),
            QStringLiteral("Cut the selection and put it on the Clipboard"));
  EXPECT_TRUE(form->Action(QStringLiteral("actTabbedView"))->isChecked());
  EXPECT_EQ(form->tmmTabbedMDIManager()->viewMode(), QMdiArea::TabbedView);
  EXPECT_FALSE(form->Bar(QStringLiteral("barTools"))->isVisibleTo(form.get()));
  EXPECT_FALSE(form->StatusPanel(1)->isVisibleTo(form.get()));
  EXPECT_FALSE(form->StatusPanel(3)->isVisibleTo(form.get()));
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Carteva"));
  EXPECT_FALSE(form->DebugMode);

  // The test program has no help document beside it, and no windows are open.
  form->UpdateActions();
  EXPECT_FALSE(form->Action(QStringLiteral("actHelp"))->isEnabled());
  EXPECT_FALSE(form->Action(QStringLiteral("actHelp"))->isVisible());
  EXPECT_FALSE(form->Action(QStringLiteral("actCloseAllProjects"))->isEnabled());
  EXPECT_FALSE(form->mnuView()->menuAction()->isVisible());
  EXPECT_TRUE(boxes.Records().empty());
}

TEST_F(MainForm, AMissingDatabaseEndsWithBothMessages)
{
  EXPECT_FALSE(form->OpenProjects());
  EXPECT_EQ(Texts(boxes), (QStringList{FailureBox(MainFormCantOpenProjects, form->DatabaseFileName(), MissingDatabase),
                                       FailureBox(MainFormCantOpenDocument, form->DatabaseFileName())}));
  EXPECT_TRUE(Logged(QStringLiteral("Can't open project(s): ") + form->DatabaseFileName() +
                     QStringLiteral(". Can't access database: carteva.db. File not found.")));
  EXPECT_TRUE(Logged(CantOpenDocumentLog));
  EXPECT_FALSE(form->mnuWindow()->menuAction()->isVisible());
}

TEST_F(MainForm, AnEmptyProjectTableEndsTheProgram)
{
  MakeDatabase({});
  form->show();
  EXPECT_FALSE(form->OpenProjectsAtFirstShow());
  EXPECT_EQ(Texts(boxes), QStringList{FailureBox(MainFormCantOpenDocument, form->DatabaseFileName())});
  EXPECT_TRUE(Logged(CantOpenDocumentLog));
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(opened.isEmpty());
}

// A start that opens nothing is a failed start, which the program's exit status reports; a start
// that opened its projects ends with 0 when the window is closed.
TEST_F(MainForm, TheExitStatusTellsWhetherTheStartOpenedAnything)
{
  const struct
  {
    const char *Name;
    std::function<void(const QString &)> Database;
  } failures[] = {
      {"missing", [](const QString &) {}},
      {"a folder", [](const QString &path) { QDir().mkdir(path); }},
      {"not a database",
       [](const QString &path) {
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         file.write(QByteArray(4096, 'x'));
       }},
      {"cut short",
       [this](const QString &path) {
         MakeDatabase({"A"});
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::ReadWrite));
         file.resize(1500);
       }},
      {"without projects", [this](const QString &) { MakeDatabase({}); }},
      {"whose projects do not open",
       [this](const QString &) {
         MakeDatabase({"A", "B"});
         failOn << "B";
       }},
      {"whose only project is unreadable",
       [this](const QString &) {
         MakeDatabase({"A"});
         unreadable << "A";
       }},
  };
  // The log says the database may be empty only where no project was read from it; every box
  // shows over a window that paints.
  const QString noneOpened =
      QStringLiteral("Can't open document: no project of the database opened, application will be closed!");
  const std::map<std::string, QString> closingLogs = {{"whose projects do not open", noneOpened},
                                                      {"whose only project is unreadable", noneOpened}};
  for (const auto &failure : failures) {
    SCOPED_TRACE(failure.Name);
    MakeForm();
    failure.Database(form->DatabaseFileName());
    form->show();
    MainFormEventLog().Entries.clear();
    std::vector<bool> painting;
    boxes.OnRecord = [&](const TvoxRecordedDialog &) { painting.push_back(form->updatesEnabled()); };
    EXPECT_FALSE(form->OpenProjectsAtFirstShow());
    boxes.OnRecord = nullptr;
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->ExitStatus(), 1);
    EXPECT_EQ(Texts(boxes).value(Texts(boxes).size() - 1),
              FailureBox(MainFormCantOpenDocument, form->DatabaseFileName()));
    EXPECT_EQ(painting, std::vector<bool>(painting.size(), true));
    EXPECT_FALSE(painting.empty());
    const auto closing = closingLogs.find(failure.Name);
    EXPECT_TRUE(Logged(closing == closingLogs.end() ? CantOpenDocumentLog : closing->second));
    EXPECT_EQ(Logged(CantOpenDocumentLog), closing == closingLogs.end());
    boxes.Clear();
    failOn.clear();
    unreadable.clear();
    QDir(form->DatabaseFileName()).removeRecursively();
    QFile::remove(form->DatabaseFileName());
  }

  // One project of two unreadable: the other opened, and the start holds.
  MakeForm();
  MakeDatabase({"A", "B"});
  unreadable << "B";
  form->show();
  EXPECT_TRUE(form->OpenProjectsAtFirstShow());
  EXPECT_EQ(form->ExitStatus(), 0);
  form->CloseAllProjectWindowsForced();
  form->close();
  unreadable.clear();

  MakeForm();
  MakeDatabase({"A"});
  form->show();
  EXPECT_TRUE(form->OpenProjectsAtFirstShow());
  EXPECT_EQ(form->ExitStatus(), 0);
  form->close();
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->ExitStatus(), 0);
  EXPECT_TRUE(boxes.Records().empty());
}

// Message boxes show over the main window: its menus, bars and status bar must be on the screen
// before the first of them, although the window is shown only as the projects start to open.
TEST_F(MainForm, IsPaintedBeforeTheFirstMessageBox)
{
  QMap<QWidget *, int> paints;
  struct PaintCounter : QObject
  {
    QMap<QWidget *, int> *Counts;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
      if (event->type() == QEvent::Paint)
        ++(*Counts)[static_cast<QWidget *>(watched)];
      return false;
    }
  } counter;
  counter.Counts = &paints;
  const QList<QWidget *> parts = {form->menuWidget(), form->statusBar(), form->Bar(QStringLiteral("barEdit")),
                                  form->Bar(QStringLiteral("barHelp"))};
  for (QWidget *part : parts) {
    ASSERT_NE(part, nullptr);
    part->installEventFilter(&counter);
  }
  QList<int> paintsAtTheBox;
  boxes.OnRecord = [&](const TvoxRecordedDialog &) {
    if (paintsAtTheBox.isEmpty())
      for (QWidget *part : parts)
        paintsAtTheBox << paints.value(part);
  };

  // As the program starts: shown, then the first-show work comes through the event loop.
  form->show();
  EXPECT_TRUE(WaitUntil([&] { return !boxes.Records().empty(); }));
  ASSERT_EQ(paintsAtTheBox.size(), parts.size());
  for (qsizetype i = 0; i < parts.size(); ++i)
    EXPECT_GT(paintsAtTheBox[i], 0) << parts[i]->objectName().toStdString();
  EXPECT_EQ(Texts(boxes).value(0), FailureBox(MainFormCantOpenProjects, form->DatabaseFileName(), MissingDatabase));
  boxes.OnRecord = nullptr;
}

// The splash window fades in on events of the user-interface thread, which the opening of the
// projects blocks. Nothing waits for the fade before the opening starts; the fade goes on at each
// progress report of the opening, and the splash stays until the projects are open.
TEST_F(MainForm, TheSplashFadesInWhileTheProjectsOpen)
{
  SetAboutFormNewStyleIsPossibleOverride(true);  // the translucent splash that fades
  SplashFadeIn() = true;
  ASSERT_TRUE(ShowStartupSplash());
  ASSERT_NE(voxAboutForm(), nullptr);
  ASSERT_NE(voxAboutForm()->FormFadeThread(), nullptr);  // fading in
  MakeDatabase({"A"});
  // The main window, shown after the splash, covers it unless the splash is raised again (a
  // window manager may not keep it on top).
  struct RaiseCounter : QObject
  {
    int Raised = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
      if (event->type() == QEvent::ZOrderChange)
        ++Raised;
      return false;
    }
  } raises;
  voxAboutForm()->installEventFilter(&raises);
  const auto opacity = [] { return voxAboutForm() ? int(voxAboutForm()->BlendFunction.SourceConstantAlpha) : -1; };
  int opacityWhenOpeningStarts = -1;
  int opacityWhenOpeningEnds = -1;
  bool visibleWhileOpening = false;
  int raisedWhileOpening = 0;
  whileOpening = [&](const TBusyEvent &busy) {
    opacityWhenOpeningStarts = opacity();
    visibleWhileOpening = voxAboutForm() && voxAboutForm()->isVisible();
    raisedWhileOpening = raises.Raised;
    // A slow opening that runs no events but reports its progress, longer than a whole fade.
    bool abort = false;
    busy(nullptr, 0, -1, QStringLiteral("Opening"), abort);
    QElapsedTimer clock;
    clock.start();
    for (int step = 0; opacity() >= 0 && opacity() < 255 && clock.elapsed() < 10000; ++step) {
      QThread::msleep(20);
      busy(nullptr, step % 99 + 1, 100, QString(), abort);
    }
    busy(nullptr, -1, -1, QString(), abort);
    opacityWhenOpeningEnds = opacity();
  };
  form->show();
  raises.Raised = 0;
  EXPECT_TRUE(form->OpenProjectsAtFirstShow());
  EXPECT_GE(opacityWhenOpeningStarts, 0);
  EXPECT_LT(opacityWhenOpeningStarts, 255);  // the start was not held for the fade
  EXPECT_EQ(opacityWhenOpeningEnds, 255);
  EXPECT_TRUE(visibleWhileOpening);
  EXPECT_GE(raisedWhileOpening, 1);
  EXPECT_TRUE(WaitUntil([] { return voxAboutForm() == nullptr; }));  // faded out once the projects are open
  SetAboutFormNewStyleIsPossibleOverride(std::nullopt);
  whileOpening = nullptr;
}

TEST_F(MainForm, OneProjectShowsNeitherTabsNorTheWindowMenu)
{
  MakeDatabase({"A"});
  form->Action(QStringLiteral("actTabbedView"))->setChecked(false);
  EXPECT_TRUE(form->OpenProjects());
  EXPECT_EQ(opened, QStringList{"A"});
  EXPECT_TRUE(form->Action(QStringLiteral("actTabbedView"))->isChecked());
  EXPECT_TRUE(form->TabsHidden());
  EXPECT_FALSE(form->mnuWindow()->menuAction()->isVisible());
  EXPECT_FALSE(form->mnuFile()->actions().first()->isVisible());
  ASSERT_EQ(form->mnuOpened()->actions().size(), 1);
  EXPECT_EQ(form->mnuOpened()->actions().first()->text(), QStringLiteral("Project A"));
  EXPECT_TRUE(boxes.Records().empty());
}

TEST_F(MainForm, ProjectsOpenNewestFirstAndStopAtTheFirstFailure)
{
  MakeDatabase({"A", "B", "C", "D", "E"});
  failOn << "D";
  EXPECT_TRUE(form->OpenProjects());
  EXPECT_EQ(opened, (QStringList{"E", "D"}));
  EXPECT_EQ(form->ProjectWindows().size(), 1);

  opened.clear();
  failOn.clear();
  form->CloseAllProjectWindowsForced();
  DeleteClosed();
  EXPECT_TRUE(form->OpenProjects());
  EXPECT_EQ(opened, (QStringList{"E", "D", "C", "B", "A"}));
  EXPECT_TRUE(form->mnuFile()->actions()[0]->isVisible());
  EXPECT_TRUE(form->mnuFile()->actions()[1]->isVisible());
}

TEST_F(MainForm, ArrangingWindowsWaitsForTabbedViewToBeOff)
{
  AddProject(form.get(), form.get(), QStringLiteral("one"));
  form->UpdateActions();
  QAction *cascade = form->Action(QStringLiteral("actWindowCascade"));
  EXPECT_FALSE(cascade->isEnabled());
  form->Action(QStringLiteral("actTabbedView"))->setChecked(false);
  form->UpdateActions();
  EXPECT_TRUE(cascade->isEnabled());
  EXPECT_EQ(form->tmmTabbedMDIManager()->viewMode(), QMdiArea::SubWindowView);
}

TEST_F(MainForm, WindowStateIsWrittenOnlyWhenEveryProjectAgreesToClose)
{
  MakeDatabase({"A", "B", "C"});
  ASSERT_TRUE(form->OpenProjects());
  QList<ProjectWindow *> projects;
  for (TvoxProjectSettingsForm *project : form->ProjectWindows())
    projects << static_cast<ProjectWindow *>(project);
  ASSERT_EQ(projects.size(), 3);
  projects[0]->FProjectModified = projects[1]->FProjectModified = true;
  projects[0]->Answer = 7;
  projects[1]->Agree = false;

  form->show();
  EXPECT_FALSE(form->close());
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(projects[1]->SeenAnswer, 7);  // the answer travels on
  EXPECT_TRUE(projects[1]->SeenMultiple);
  EXPECT_EQ(projects[2]->SeenAnswer, -1); // never asked after the refusal
  EXPECT_FALSE(projects[0]->MultipleProject);
  EXPECT_EQ(projects[0]->CloseQueryAnswer, 0);
  EXPECT_FALSE(WindowStateWritten());
  EXPECT_EQ(form->ProjectWindows().size(), 3);

  projects[1]->Agree = true;
  EXPECT_TRUE(form->close());
  DeleteClosed();
  EXPECT_TRUE(WindowStateWritten());
  EXPECT_TRUE(form->ProjectWindows().isEmpty());
  EXPECT_TRUE(form->mnuOpened()->actions().isEmpty());
  const auto settings = OpenRegistrySettings(ActualExeNameWoExt());
  EXPECT_TRUE(settings->value(QStringLiteral("Settings/Client/MainForm/Components/actTabbedView.Checked")).toBool());
}

TEST_F(MainForm, CloseAllAsksFirstAndKeepsTheMainWindow)
{
  form->show();
  auto *first = AddProject(form.get(), form.get(), QStringLiteral("one"));
  auto *second = AddProject(form.get(), form.get(), QStringLiteral("two"));
  second->Agree = false;
  form->Action(QStringLiteral("actCloseAllProjects"))->trigger();
  DeleteClosed();
  EXPECT_EQ(form->ProjectWindows().size(), 2);
  second->Agree = true;
  form->Action(QStringLiteral("actCloseAllProjects"))->trigger();
  DeleteClosed();
  EXPECT_TRUE(form->ProjectWindows().isEmpty());
  EXPECT_NE(first, nullptr);
  EXPECT_FALSE(WindowStateWritten());
}

TEST_F(MainForm, TheSaveAllStateFollowsUnsavedProjects)
{
  auto *project = AddProject(form.get(), form.get(), QStringLiteral("one"));
  form->UpdateStatusVariables();
  EXPECT_FALSE(form->ActionStatus().SaveAllEnabled);
  project->FProjectModified = true;
  form->ActionStatus().Update(false);
  EXPECT_FALSE(form->ActionStatus().SaveAllEnabled);
  form->UpdateStatusVariables();
  EXPECT_TRUE(form->ActionStatus().SaveAllEnabled);
}

TEST_F(MainForm, ModalWindowsSetTheProjectsMessageHandlersAside)
{
  auto *project = AddProject(form.get(), form.get(), QStringLiteral("one"));
  int calls = 0;
  project->aevApplicationEvents().OnMessage = [&](QEvent *, bool &) { ++calls; };
  form->SaveAndDisableMessageEventHandlers();
  EXPECT_FALSE(project->aevApplicationEvents().OnMessage);
  form->RestoreMessageEventHandlers();
  ASSERT_TRUE(project->aevApplicationEvents().OnMessage);
  bool handled = false;
  project->aevApplicationEvents().OnMessage(nullptr, handled);
  EXPECT_EQ(calls, 1);
  // The window hears every event of the application: the counter must not outlive the test.
  project->aevApplicationEvents().OnMessage = nullptr;
}

TEST_F(MainForm, BusyReportsReachTheProgressBar)
{
  form->show();
  bool abort = false;
  form->ProjectBusyEvent(nullptr, 0, -1, QStringLiteral("Opening"), abort);
  EXPECT_TRUE(form->StatusPanel(3)->isVisible());
  form->ProjectBusyEvent(nullptr, 1, 4, QString(), abort);
  EXPECT_EQ(form->pbrMainProgressBar()->value(), 250);
  form->ProjectBusyEvent(nullptr, -1, -1, QString(), abort);
  EXPECT_FALSE(form->StatusPanel(3)->isVisible());
  EXPECT_TRUE(form->BusyStates().States().empty());
}

TEST_F(MainForm, F1ShowsTheHelpDocumentModally)
{
  // The help document beside the test program, as the build puts it beside the program.
  const QString help = HelpDocumentFileName();
  QDir().mkpath(QFileInfo(help).path());
  QFile::remove(help);
  ASSERT_TRUE(QFile::copy(QStringLiteral(CARTEVA_BIN_DIR "/carteva.pdf"), help));
  form->show();
  form->UpdateActions();
  QAction *action = form->Action(QStringLiteral("actHelp"));
  EXPECT_TRUE(action->isEnabled());
  EXPECT_TRUE(action->isVisible());
  EXPECT_EQ(action->shortcut(), QKeySequence(Qt::Key_F1));

  int pages = -1;
  QString title;
  QTimer::singleShot(0, [&] {
    if (auto *shown = dynamic_cast<TvoxHelpForm *>(QApplication::activeModalWidget())) {
      pages = shown->pdfHelp()->document()->pageCount();
      title = shown->windowTitle();
      shown->close();
    }
  });
  action->trigger();
  QFile::remove(help);
  EXPECT_GT(pages, 0);
  EXPECT_EQ(title, QStringLiteral("Help"));
}

TEST(DefaultSettings, HoldTheBuiltInValues)
{
  TvoxDefaultSettings settings;
  settings.FillInitialDefaultSettings();
  settings.LoadDefaultSettings();
  EXPECT_EQ(settings.DefaultTemporaryClientSettings.ChaptersCaptionColumnWidth, 148);
  EXPECT_EQ(settings.DefaultTemporaryMapOrViewClientSettings.MapLastVisibleExtent, QStringLiteral("0;0;0;0"));
  EXPECT_FALSE(settings.DefaultTemporaryMapOrViewCommonSettings.MapCSWasSet);
  EXPECT_EQ(settings.DefaultMapOrViewCommonSettings.MapCoordinateSystem, QStringLiteral("0;"));
  EXPECT_EQ(settings.DefaultMapOrViewCommonSettings.MapUnitEPSG, 9036);
  EXPECT_EQ(settings.DefaultMapOrViewCommonSettings.MapMode, gisZoom);
  EXPECT_EQ(settings.DefaultMapOrViewClientSettings.MapCoordinateDisplayType, mcdtNone);
  EXPECT_TRUE(settings.DefaultMapOrViewClientSettings.MapShowLegend);
  EXPECT_FALSE(settings.DefaultMapOrViewClientSettings.MapShowScale);
  EXPECT_TRUE(settings.DefaultTemporaryChapterCommonSettings.IsFilled);

  // A filled record is left alone; a reset copies the initial values again.
  settings.DefaultTemporaryClientSettings.ChaptersCaptionColumnWidth = 5;
  FillDefault(settings.DefaultTemporaryClientSettings);
  EXPECT_EQ(settings.DefaultTemporaryClientSettings.ChaptersCaptionColumnWidth, 5);
  settings.LoadDefaultTemporaryClientSettings();
  EXPECT_EQ(settings.DefaultTemporaryClientSettings.ChaptersCaptionColumnWidth, 148);
}

} // namespace

// The help document describes what the program offers a reader of the sample collection (one
// project): every "**Menu, Command**" it names is a visible command of a visible menu, every key it
// gives in parentheses belongs to a command, and it lists every switch the program takes, as the
// /H box does.
TEST_F(MainForm, TheHelpDocumentDescribesWhatTheProgramOffers)
{
  QFile file(QStringLiteral(CARTEVA_TEST_FIXTURES "/../../app/help/carteva.md"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString help = QString::fromUtf8(file.readAll());
  MakeDatabase({"A"});
  form->show();
  ASSERT_TRUE(form->OpenProjectsAtFirstShow());
  form->UpdateActions();

  const auto plain = [](QString text) { return text.remove(QLatin1Char('&')).remove(QStringLiteral("...")).trimmed(); };
  QStringList offered;
  QList<QKeySequence> keys;
  for (QAction *menu : form->menuBar()->actions()) {
    if (!menu->isVisible() || !menu->menu())
      continue;
    offered << plain(menu->text());
    // Help shows where its document is, which the test program has not beside it.
    for (QAction *command : menu->menu()->actions())
      if ((command->isVisible() || command == form->Action(QStringLiteral("actHelp"))) && !command->isSeparator())
        offered << plain(menu->text()) + QStringLiteral(", ") + plain(command->text());
  }
  for (QAction *action : form->findChildren<QAction *>())
    if (!action->shortcut().isEmpty())
      keys << action->shortcut();

  static const QRegularExpression commandReference(QStringLiteral("\\*\\*([A-Z][a-z]+, [A-Za-z ]+)\\*\\*"));
  for (const QRegularExpressionMatch &match : commandReference.globalMatch(help))
    EXPECT_TRUE(offered.contains(match.captured(1))) << match.captured(1).toStdString();
  static const QRegularExpression menuReference(QStringLiteral("\\b(?:the|a) ([A-Z][a-z]+) menu\\b"));
  for (const QRegularExpressionMatch &match : menuReference.globalMatch(help)) {
    const qsizetype at = match.capturedStart();
    // A menu that only several projects bring is named in the paragraph that says so.
    const QString paragraph = help.mid(help.lastIndexOf(QStringLiteral("\n\n"), at), 200);
    if (!paragraph.contains(QStringLiteral("several projects"))) {
      EXPECT_TRUE(offered.contains(match.captured(1))) << match.captured(1).toStdString();
    }
  }
  static const QRegularExpression keyReference(QStringLiteral("\\(((?:Ctrl\\+|Alt\\+|Shift\\+)*F?[0-9A-Z][a-z0-9]*)\\)"));
  for (const QRegularExpressionMatch &match : keyReference.globalMatch(help))
    EXPECT_TRUE(keys.contains(QKeySequence::fromString(match.captured(1)))) << match.captured(1).toStdString();

  const QString box = QString::fromLatin1(CommandLineSwitchesHelpText);
  for (const auto &switches : {std::vector<QLatin1String>(HelpSwitches.begin() + 1, HelpSwitches.end()),
                               std::vector<QLatin1String>(NoAboutFormSwitches.begin(), NoAboutFormSwitches.end()),
                               std::vector<QLatin1String>(DebugModeSwitches.begin(), DebugModeSwitches.end())}) {
    QStringList spelled;
    for (QLatin1String name : switches)
      spelled << QLatin1Char('/') + name;
    EXPECT_TRUE(box.contains(spelled.join(QStringLiteral(", ")))) << spelled.join(QStringLiteral(", ")).toStdString();
    QStringList quoted;
    for (const QString &name : spelled)
      quoted << QLatin1Char('`') + name + QLatin1Char('`');
    EXPECT_TRUE(help.contains(quoted.join(QStringLiteral(", ")))) << quoted.join(QStringLiteral(", ")).toStdString();
  }
}

// Behind a box that ends the start nothing stays unpainted: the main window draws again before
// each box, although the opening of the projects holds back its updates.
TEST_F(MainForm, TheWindowBehindAStartUpBoxDraws)
{
  for (const bool withDatabase : {false, true}) {
    SCOPED_TRACE(withDatabase);
    MakeForm();
    if (withDatabase)
      MakeDatabase({});
    QList<bool> drawsAtTheBox;
    boxes.OnRecord = [&](const TvoxRecordedDialog &) { drawsAtTheBox << form->updatesEnabled(); };
    form->show();
    EXPECT_TRUE(WaitUntil([&] { return drawsAtTheBox.size() == (withDatabase ? 1 : 2); }));
    EXPECT_FALSE(drawsAtTheBox.contains(false));
    boxes.OnRecord = nullptr;
    boxes.Clear();
    QFile::remove(form->DatabaseFileName());
  }
}

// With one project the tabs are hidden, and no empty band of their height is left above the
// project window: it starts right under the bars.
TEST_F(MainForm, TheOneProjectStartsRightUnderTheBars)
{
  MakeDatabase({"A"});
  form->show();
  ASSERT_TRUE(form->OpenProjectsAtFirstShow());
  QCoreApplication::processEvents();
  QMdiArea *area = form->tmmTabbedMDIManager();
  EXPECT_LE(area->viewport()->geometry().top(), area->frameWidth());
  ASSERT_EQ(area->subWindowList().size(), 1);
  EXPECT_LE(area->subWindowList().first()->geometry().top(), 0);
}

// A guarded command runs with every project window's message hook set aside (once, also when
// guarded commands nest); its failure is logged, not shown, after the hooks are back.
TEST_F(MainForm, GuardedCommandsSetTheHooksAsideAndLogTheirFailure)
{
  auto *project = AddProject(form.get(), form.get(), QStringLiteral("one"));
  project->aevApplicationEvents().OnMessage = [](QEvent *, bool &) {};
  bool hookedInside = true;
  bool hookedInsideNested = true;
  form->RunGuarded([&] {
    hookedInside = bool(project->aevApplicationEvents().OnMessage);
    form->RunGuarded([] {});
    hookedInsideNested = bool(project->aevApplicationEvents().OnMessage);
  });
  EXPECT_FALSE(hookedInside);
  EXPECT_FALSE(hookedInsideNested) << "the inner guard leaves the hooks to the outer one";
  EXPECT_TRUE(project->aevApplicationEvents().OnMessage);

  MainFormEventLog().Entries.clear();
  form->RunGuarded([&] { throw Exception(QStringLiteral("The dialog could not open.")); });
  EXPECT_TRUE(project->aevApplicationEvents().OnMessage);
  EXPECT_TRUE(Logged(QStringLiteral("Command failed: The dialog could not open.")));
  EXPECT_TRUE(boxes.Records().empty());
  // The window hears every event of the application: the handler must not outlive the test.
  project->aevApplicationEvents().OnMessage = nullptr;
}

// The active project window's "Map tools" join the Tools bar and its "&File" and "&View" menus
// the main menu's of the same caption (without a second Close), with their screen tips; activating
// another window swaps them. The idle pass runs every window's update rules.
TEST_F(MainForm, TheActiveProjectWindowsCommandsMergeIntoTheMainWindow)
{
  form->show();
  auto *first = AddProject(form.get(), form.get(), QStringLiteral("one"));
  auto *second = AddProject(form.get(), form.get(), QStringLiteral("two"));
  QMdiArea *area = form->tmmTabbedMDIManager();
  const auto closeItems = [this] {
    int count = 0;
    for (QAction *item : form->mnuFile()->actions())
      count += item->objectName() == QStringLiteral("actCloseProject");
    return count;
  };
  for (ProjectWindow *active : {first, second, first}) {
    ProjectWindow *other = active == first ? second : first;
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(active->parentWidget()));
    QCoreApplication::processEvents();
    const QList<QAction *> tools = form->ToolsBar()->actions();
    EXPECT_TRUE(tools.contains(active->actZoomIn));
    EXPECT_FALSE(tools.contains(other->actZoomIn));
    EXPECT_TRUE(form->mnuView()->actions().contains(active->actShowOrHideToC));
    EXPECT_TRUE(form->mnuView()->actions().contains(active->actMapShowLegend));
    EXPECT_FALSE(form->mnuView()->actions().contains(other->actShowOrHideToC));
    EXPECT_EQ(closeItems(), 1);
    EXPECT_NE(form->HintStyleController()->ScreenTipLinks().ScreenTipByAction(active->actZoomIn), nullptr);
  }
  form->UpdateActions();
  EXPECT_TRUE(form->mnuView()->menuAction()->isVisible());

  // No map is open: the idle pass takes back what a window enabled by hand, in both windows.
  for (ProjectWindow *project : {first, second})
    project->actZoomIn->setEnabled(true);
  form->UpdateStatusVariables();
  EXPECT_FALSE(first->actZoomIn->isEnabled());
  EXPECT_FALSE(second->actZoomIn->isEnabled());
}

// The only project window cannot be closed by the reader (Ctrl+W of its window menu closes its
// frame, Ctrl+F4 runs its close command): nothing could open it again before the next start. With
// another one open it closes, and closing all closes it too.
TEST_F(MainForm, TheOnlyProjectWindowStaysOpenWhenTheReaderClosesIt)
{
  MakeDatabase({"A", "B"});
  form->show();
  ASSERT_TRUE(form->OpenProjectsAtFirstShow());
  ASSERT_EQ(form->ProjectWindows().size(), 2);
  TvoxProjectSettingsForm *first = form->ProjectWindows().at(0);
  TvoxProjectSettingsForm *second = form->ProjectWindows().at(1);
  const auto frameOf = [](TvoxProjectSettingsForm *AProject) {
    return qobject_cast<QMdiSubWindow *>(AProject->parentWidget());
  };

  frameOf(second)->close();
  DeleteClosed();
  ASSERT_EQ(form->ProjectWindows(), QList<TvoxProjectSettingsForm *>{first});

  const std::pair<const char *, std::function<void()>> closings[] = {
      {"the frame's close (Ctrl+W)", [&] { frameOf(first)->close(); }},
      {"the close command (Ctrl+F4)", [&] { first->actCloseProject()->trigger(); }},
      {"the main window's close command", [&] { form->Action(QStringLiteral("actCloseProject"))->trigger(); }},
  };
  for (const auto &[name, close] : closings) {
    close();
    QCoreApplication::processEvents();
    DeleteClosed();
    EXPECT_EQ(form->ProjectWindows(), QList<TvoxProjectSettingsForm *>{first}) << name;
  }
  EXPECT_FALSE(first->Closed());
  EXPECT_TRUE(boxes.Records().empty()) << Texts(boxes).join(u'|').toStdString();
  EXPECT_TRUE(form->isVisible());

  form->Action(QStringLiteral("actCloseAllProjects"))->trigger();
  DeleteClosed();
  EXPECT_TRUE(form->ProjectWindows().isEmpty());
}

// On a window 1280 pixels wide every command of a project window's "Map tools" bar is in sight,
// each with its image; the captions stay in the menus.
TEST_F(MainForm, AtTheWidthOf1280EveryMapToolIsInSight)
{
  MakeDatabase({"A", "B"});
  form->resize(1280, 800);
  form->show();
  ASSERT_TRUE(form->OpenProjectsAtFirstShow());
  ASSERT_EQ(form->ProjectWindows().size(), 2);
  // The commands merge when a project window becomes the active one.
  TvoxProjectSettingsForm *project = form->ProjectWindows().at(1);
  form->tmmTabbedMDIManager()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(project->parentWidget()));
  for (int i = 0; i < 5; ++i)
    QCoreApplication::processEvents();
  QToolBar *tools = form->ToolsBar();
  ASSERT_TRUE(tools->actions().contains(project->actZoomIn));
  ASSERT_LE(tools->width(), 1280);
  ASSERT_TRUE(tools->isVisible()) << form->isVisible() << " " << tools->isVisibleTo(form.get());
  auto *overflow = tools->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
  EXPECT_TRUE(!overflow || !overflow->isVisible()) << "commands hide behind the overflow button";
  for (QAction *action : tools->actions()) {
    if (action->isSeparator() || !action->isVisible())
      continue;
    QWidget *button = tools->widgetForAction(action);
    ASSERT_NE(button, nullptr) << action->text().toStdString();
    EXPECT_TRUE(button->isVisible()) << action->text().toStdString();
    if (qobject_cast<QToolButton *>(button)) {
      EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
      EXPECT_FALSE(action->toolTip().isEmpty()) << action->text().toStdString();
    }
  }
  EXPECT_EQ(tools->toolButtonStyle(), Qt::ToolButtonIconOnly);
  // The menus keep the captions.
  EXPECT_EQ(project->actPanMode->text(), QStringLiteral("Pan mode"));
}
