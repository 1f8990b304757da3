#pragma once

#include "tests/app/RecordingEventLogSink.h"

#include "app/voxMessageDialog.h"
#include "app/voxProgramFile.h"
#include "gis/core/GisUtilsSystem.h"
#include "gis/sources/sql/GisDbSqliteLibrary.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "platform/sqlite/SQLiteDatabase.h"
#include "project/voxProjectFile.h"
#include "ui/projectwindow/voxCollapsibleGroup.h"
#include "ui/projectwindow/voxMainFormLink.h"
#include "ui/mapcontrol/GisViewerWnd.h"
#include "ui/projectwindow/voxProjectSettingsForm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

inline RecordingEventLogSink &ProjectWindowEventLog()
{
  return *std::dynamic_pointer_cast<RecordingEventLogSink>(CurrentEventLogSink());
}

// What the project window asks of a main window, answered with the defaults.
class TProjectWindowTestMainForm : public QMainWindow, public TvoxMainFormLink
{
public:
  TProjectWindowTestMainForm() : Area(new QMdiArea(this)), Tools(new QToolBar(this))
  {
    setCentralWidget(Area);
    addToolBar(Tools);
  }
  QToolBar *ToolsBar() const override { return Tools; }
  int ToolsBarFloatClientHeight() const override { return 0; }
  void SetToolsBarFloatClientHeight(int) override {}
  void ShowMapCoordinateSystemDisplayFields() override { ReadOutShown = true; }
  void HideMapCoordinateSystemDisplayFields() override { ReadOutShown = false; }
  void SetMapCoordinateSystemDisplayFields(const QString &AFirst, const QString &ASecond) override
  {
    ReadOut = QStringList{AFirst, ASecond};
  }
  bool IsDebugMode() const override { return DebugMode; }
  void SwitchDebugModeOff() override { DebugMode = false; }

  QMdiArea *Area;
  QToolBar *Tools;
  bool DebugMode = false;
  // The status bar's read-out panels: shown or not, and their texts.
  bool ReadOutShown = false;
  QStringList ReadOut;
};

// A main window with a copy of the built program database, whose projects the test sets; opening
// runs the posted load, and the message boxes and log entries are recorded.
class ProjectWindowTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(Folder.isValid());
    savedSubfolder = GisLibrarySubfolder32();
    savedLibrary = GisSqliteLibraryName();
    GisLibrarySubfolder32() = QDir(ActualExePath()).relativeFilePath(QStringLiteral(CARTEVA_BIN_DIR));
    GisSqliteLibraryName() = QStringLiteral("voxDB.so");
    DatabaseFile = Folder.filePath(QStringLiteral("carteva.db"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(CARTEVA_BIN_DIR "/carteva.db"), DatabaseFile));
    QFile::setPermissions(DatabaseFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ProjectWindowEventLog().Entries.clear();
    MainForm = std::make_unique<TProjectWindowTestMainForm>();
    MainForm->resize(900, 600);
    MainForm->show();
  }

  void TearDown() override
  {
    MainForm.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    GisLibrarySubfolder32() = savedSubfolder;
    GisSqliteLibraryName() = savedLibrary;
  }

  // Replaces the database's projects by one row.
  void SetProject(const QString &AExtID, const QString &ADescription, const QString &AProject)
  {
    TSQLiteDatabase db;
    db.SetVendorLib(QStringLiteral(CARTEVA_BIN_DIR "/voxDB.so"));
    db.Params().Add(QStringLiteral("Database=") + DatabaseFile);
    db.Open();
    db.ExecSQL(QStringLiteral("DELETE FROM voxProject"), {});
    db.ExecSQL(QStringLiteral("INSERT INTO voxProject (IntID, ExtID, Description, Project) VALUES (1, ?, ?, ?)"),
               {Variant(AExtID), Variant(ADescription), Variant(AProject)});
    db.Close();
  }

  // Opens the project and lets the window load it; the result of the class function.
  int Open(const QString &AProjectID, TvoxProjectSettingsForm *&AProject, const QString &ADescription = QString())
  {
    const int result = TvoxProjectSettingsForm::OpenProjectFromSQLite(
        AProject, MainForm.get(), MainForm.get(), ADescription, DatabaseFile, AProjectID, nullptr, nullptr, nullptr,
        [this](QObject *) { ++AfterChanges; }, nullptr, [this](QObject *) { ++AfterCreates; });
    // A window that failed to open closes itself once events run: the test must not keep it.
    const QPointer<TvoxProjectSettingsForm> opened(AProject);
    Settle();
    if (!opened)
      AProject = nullptr;
    return result;
  }

  static void Settle()
  {
    for (int i = 0; i < 5; ++i)
      QCoreApplication::processEvents();
  }

  QStringList BoxTexts() const
  {
    QStringList texts;
    for (const TvoxRecordedDialog &box : Boxes.Records())
      texts << box.Text;
    return texts;
  }

  bool Logged(const QString &AText) const
  {
    for (const TEventLogEntry &entry : ProjectWindowEventLog().Entries)
      if (entry.Message.contains(AText))
        return true;
    return false;
  }

  // The tree's node texts in pre-order, each indented by two blanks a level.
  static QStringList TreeOutline(const QTreeWidget *ATree, int AColumn)
  {
    QStringList lines;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(ATree)); *it; ++it) {
      int level = 0;
      for (QTreeWidgetItem *p = (*it)->parent(); p; p = p->parent())
        ++level;
      lines << QString(level * 2, QLatin1Char(' ')) + (*it)->text(AColumn);
    }
    return lines;
  }

  QTemporaryDir Folder;
  QString DatabaseFile;
  TvoxMessageDialogRecorder Boxes;
  std::unique_ptr<TProjectWindowTestMainForm> MainForm;
  int AfterChanges = 0;
  int AfterCreates = 0;

private:
  QString savedSubfolder;
  QString savedLibrary;
};

// A project document with the given chapters and maps (JSON members of "Chapters" and "Maps").
inline QString ProjectWindowTestDocument(const QString &AChapters, const QString &AMaps,
                                         const QString &AClientSettings = QStringLiteral("{}"))
{
  return QStringLiteral(R"({"Version":"1","Name":"frmTest","Settings":{"Editor":{},"Client":%1,"Common":{}},)"
                        R"("Maps":{%2},"Chapters":{%3}})")
      .arg(AClientSettings, AMaps, AChapters);
}

// A chapter member with its caption, link and sub-chapters.
inline QString ProjectWindowTestChapter(const QString &AName, const QString &ALink,
                                        const QString &AChildren = QString())
{
  return QStringLiteral(R"("%1":{"Caption":"%1 caption","Chapters":{%3},)"
                        R"("Settings":{"Editor":{},"Client":{},"Common":{"MapOrViewLink":"%2"}}})")
      .arg(AName, ALink, AChildren);
}

// A map member with its views (names only).
inline QString ProjectWindowTestMap(const QString &AName, const QStringList &AViews = {})
{
  QStringList views;
  for (const QString &view : AViews)
    views << QStringLiteral(R"("%1":{"Caption":"%1","Layers":{},"Settings":{"Editor":{},"Client":{},"Common":{}}})")
                 .arg(view);
  return QStringLiteral(R"("%1":{"Caption":"%1","Project":{},"Views":{%2},"Layers":{},)"
                        R"("Settings":{"Editor":{},"Client":{},"Common":{}}})")
      .arg(AName, views.join(QLatin1Char(',')));
}

// A "World" project of the sample's shapefiles on one map in WGS 84: the countries, with the
// disputed borders above them when asked.
inline QString ProjectWindowWorldDocument(bool AWithBorders)
{
  const QString borders =
      AWithBorders ? QStringLiteral(R"(,"VarovEDE Layer2":{"Name":"disputed_borders","Path":"disputed_borders.shp"})")
                   : QString();
  const QString map = QStringLiteral(R"("World":{"Caption":"World","Project":{"VarovEDE":{"voxBasePath":"%1"},)"
                                     R"("VarovEDE Layer1":{"Name":"countries","Path":"countries.shp"}%2},)"
                                     R"("Views":{},"Layers":{},"Settings":{"Editor":{},"Client":{},)"
                                     R"("Common":{"Map.CoordinateSystem":"4326;","Map.CSWasSet":"True"}}})")
                          .arg(QStringLiteral(CARTEVA_BIN_DIR "/../data/naturalearth/"), borders);
  return ProjectWindowTestDocument(ProjectWindowTestChapter(QStringLiteral("World"), QStringLiteral("World")), map);
}

// Project window tests on a 1200 x 900 main window with the built-in layer kinds, opening a
// "World" project and painting its map once.
class ProjectWindowWorldTest : public ProjectWindowTest
{
protected:
  void SetUp() override
  {
    ProjectWindowTest::SetUp();
    RegisterBuiltinLayerKinds();
    MainForm->resize(1200, 900);
  }

  TvoxProjectSettingsForm *OpenWorld(const QString &ADocument)
  {
    SetProject(QStringLiteral("World"), QStringLiteral("World"), ADocument);
    TvoxProjectSettingsForm *project = nullptr;
    EXPECT_EQ(Open(QStringLiteral("World"), project, QStringLiteral("World")), 6);
    if (project)
      project->gvwMap->repaint();
    Settle();
    return project;
  }
};
