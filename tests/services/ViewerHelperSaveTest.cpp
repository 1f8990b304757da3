/*
 * Tests where a project goes when it is saved: into its own file, into a file picked in a dialog,
 * or to the SQL store. A test opens a project, scripts the answers to message boxes and dialogs,
 * makes the save call, and then compares the bytes on disk, the recorded dialogs and the changed
 * state. The scripting has to come before the call, because the call itself runs the dialog.
 * Results are modal result numbers: 6 for done, 7 for not done, 2 for cancelled. The caller's flag
 * and the project's own state are checked side by side, as both decide whether a later save still
 * has work to do.
 */
#include "ProjectFileTestSupport.h"
#include "tests/services/TargetChooserTestSupport.h"

#include "app/voxOpenDialog.h"
#include "gis/core/GisUtilsFileNames.h"
#include "platform/db/AdoConnection.h"
#include "platform/rtl/Exception.h"
#include "services/voxChooseTargetDialogUnit.h"
#include "services/voxConnectionUtils.h"
#include "services/voxProgramKeys.h"
#include "services/voxProjectFileDialogs.h"
#include "services/voxSaveProjectToSQLDialogUnit.h"
#include "tests/support/FileSizeLimit.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace viewer_helper_test;
using namespace TGIS_ViewerHelper;

namespace {

// Adds to the base fixture a real project file with one shapefile layer, and a shortcut for the
// save call.
class ViewerHelperSave : public ProjectFileFixture
{
protected:
  void TearDown() override
  {
    // The save function is set through a free function, so it would outlive the fixture object. An
    // empty one removes whatever a test put in before the next test runs.
    SetSaveProjectFunction({});
    ProjectFileFixture::TearDown();
  }

  // A project file "map.dezed" in the folder naming a copy of the countries, opened from there.
  QString OpenFileProject(const QString &folder = QString())
  {
    // Without an argument the fixture's own folder is used. A test that ruins the place it saves
    // to passes a subfolder instead.
    const QString in = folder.isEmpty() ? Folder.path() : folder;
    QDir().mkpath(in);
    // QFile::copy does not overwrite, so when a test calls this twice for one folder, as the
    // save-all cases do, the copies of the first call stay in use.
    for (const char *ext : {".shp", ".shx", ".dbf", ".cpg", ".prj"})
      QFile::copy(NaturalEarthFolder() + QStringLiteral("countries") + QLatin1String(ext),
                  in + QStringLiteral("/countries") + QLatin1String(ext));
    const QString path = in + QStringLiteral("/map.dezed");
    // Opening for writing truncates the file, so a second call puts the project text back to this
    // single layer, whatever an earlier save wrote there.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[VarovEDE]\r\n[VarovEDE Layer1]\r\nName=countries\r\nPath=countries.shp\r\n");
    // Closing flushes the buffered text; the viewer opens the file by its path and must find all
    // of it.
    file.close();
    Viewer->Open(path);
    EXPECT_EQ(Viewer->Items().size(), 1u);
    return path;
  }

  // The flag goes in and out: a test sets it to what the caller believes and reads afterwards what
  // the save made of it. By default the file is the one target and there is no connection.
  int Save(bool &changed, TTargets targets = TTargets(taFile), TCustomConnection *connection = nullptr)
  {
    return voxSaveProject(*Viewer, connection, changed, true, targets);
  }
};

TEST_F(ViewerHelperSave, AnUnchangedProjectIsNotWrittenEvenWithChangedData)
{
  const QString path = OpenFileProject();
  const QByteArray before = FileBytes(path);
  bool changed = false;
  ASSERT_FALSE(voxProjectChanged(*Viewer, changed));
  // The layer data already count as changed here, so the 7 below shows that data alone do not make
  // voxSaveProject write the project file.
  ASSERT_TRUE(voxDataChanged(*Viewer));
  EXPECT_EQ(Save(changed), 7);
  EXPECT_EQ(FileBytes(path), before);
  EXPECT_TRUE(Boxes.Records().empty());
}

TEST_F(ViewerHelperSave, AChangedFileBasedProjectIsWrittenIntoItsFile)
{
  const QString path = OpenFileProject();
  Viewer->SetColor(0x123456);
  bool changed = true;
  EXPECT_EQ(Save(changed), 6);
  EXPECT_FALSE(changed);
  // The flag is false by now, so this call looks past it: the project itself must also count as
  // unchanged after the save.
  EXPECT_FALSE(voxProjectChanged(*Viewer, changed));
  EXPECT_EQ(Viewer->ProjectName(), path);
  // A second project object reads the file back, so the checks see what is on disk and not what
  // the viewer holds in memory. The layer path must still be the relative one.
  TGIS_IniProject written(nullptr, path);
  EXPECT_EQ(written.GetPrjLayerPath(1), QStringLiteral("countries.shp"));
  EXPECT_FALSE(written.IniObj()->ReadString(QStringLiteral("VarovEDE"), QStringLiteral("BackgroundColor"), QString())
                   .isEmpty());
}

TEST_F(ViewerHelperSave, AMemoryBasedProjectIsSavedWhereTheReaderChooses)
{
  // The SQL server needs a connection: with none, the file is the one target and no chooser shows.
  OpenNamedProject(QStringLiteral("Noname.dezed"), true);
  const QString target = Folder.filePath(QStringLiteral("saved.dezed"));
  ChooseFile(target);
  bool changed = false;
  ASSERT_TRUE(voxProjectChanged(*Viewer, changed)) << "a memory-based project counts as changed";
  EXPECT_EQ(Save(changed, TTargets(taFile) | taSQLServer), 6);
  EXPECT_EQ(Shown.Title, QStringLiteral("Save project file as..."));
  EXPECT_TRUE(Shown.ForSaving);
  EXPECT_FALSE(Shown.ConfirmsOverwrite) << "the operation asks its own question";
  // The viewer takes over the chosen name, and with it the project turns from memory based to file
  // based.
  EXPECT_EQ(Viewer->ProjectName(), target);
  EXPECT_TRUE(voxIsProjectFileBased(*Viewer));
  EXPECT_TRUE(QFileInfo::exists(target));
  EXPECT_FALSE(voxProjectChanged(*Viewer, changed));
}

// Each case cancels the dialog, so only the proposed name is under test. A denomination wins over
// the project's own name, and its extension is replaced, not extended: "atlas.txt" gives
// "atlas.dezed" and not "atlas.txt.dezed".
TEST_F(ViewerHelperSave, TheProposedNameGetsTheProjectExtension)
{
  struct Case
  {
    const char *Label;
    QString ProjectName;  // empty: opened from text as a map's project
    QString Denomination;
    QString Expected;
  };
  const Case cases[] = {
    {"denomination", QStringLiteral("Noname.dezed"), QStringLiteral("atlas"), QStringLiteral("atlas.dezed")},
    {"denomination with another extension", QStringLiteral("Noname.dezed"), QStringLiteral("atlas.txt"),
     QStringLiteral("atlas.dezed")},
    {"the project's file name", Folder.filePath(QStringLiteral("plan.dezed")), QString(),
     QStringLiteral("plan.dezed")},
    {"a project from text", QString(), QString(), QStringLiteral("PROJECT.dezed")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Label);
    if (c.ProjectName.isEmpty())
      ASSERT_EQ(OpenText(ProjectText({}, {})), 6);
    else
      OpenNamedProject(c.ProjectName, true);
    if (!c.Denomination.isEmpty())
      voxWriteProjectParam(*Viewer, voxKeyDenomination, c.Denomination);
    CancelFileDialog();
    bool changed = false;
    // Taken after the denomination was written, since that write may itself change the state. The
    // comparison below then concerns the cancelled dialog alone.
    const bool changedBefore = voxProjectChanged(*Viewer, changed);
    EXPECT_EQ(voxSaveProjectAsFileAs(*Viewer, changed, true), 2) << "a cancelled dialog changes nothing";
    EXPECT_EQ(voxProjectChanged(*Viewer, changed), changedBefore);
    EXPECT_EQ(Shown.TypedName, c.Expected);
    // The expected list comes from the program's own filter builder, so the test follows it when
    // file types are added.
    QString filter;
    BuildLayerFileFilter(2, true, false, filter);
    EXPECT_EQ(Shown.Filters, FilterToNameFilters(filter));
    // The first entry that offers the default extension "dezed".
    const int index = TOpenDialogHelper::GetFilterIndex(QStringLiteral("dezed"), filter);
    // Filter indexes count from one and the list from zero, hence the index - 1 below; 0 would
    // mean that no entry offers the extension. The selected filter only needs to be the beginning
    // of its entry.
    ASSERT_GT(index, 0);
    EXPECT_TRUE(Shown.Filters.value(index - 1).startsWith(Shown.SelectedFilter)) << Shown.SelectedFilter.toStdString();
  }
}

TEST_F(ViewerHelperSave, AnSQLServerBasedProjectGoesToTheStore)
{
  ASSERT_EQ(OpenText(ProjectText({}, {{"countries", CountriesShp(), {}}})), 6);
  // Guards the premise: for a project of another kind, the saves below would not go to the store
  // at all.
  ASSERT_TRUE(voxIsProjectSQLServerBased(*Viewer));
  voxWriteProjectParam(*Viewer, voxKeyDenomination, QStringLiteral("world"));
  bool changed = true;
  // Without a connection nothing can be saved.
  EXPECT_EQ(Save(changed), 7);
  EXPECT_TRUE(changed);
  EXPECT_TRUE(voxProjectChanged(*Viewer, changed));
  // With one, the store is asked; a connection that reaches no database says so.
  TADOConnection connection;
  // Only the file is given as target, yet the store is tried: for a project based on the store,
  // its kind decides and not the targets.
  EXPECT_EQ(Save(changed, TTargets(taFile), &connection), 7);
  // One box in all, so the earlier attempt without a connection returned its 7 without a message.
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_TRUE(BoxTexts()[0].startsWith(QStringLiteral("Can't connect to database! "))) << BoxTexts()[0].toStdString();
  EXPECT_TRUE(voxProjectChanged(*Viewer, changed));
  EXPECT_EQ(voxReadProjectParam(*Viewer, voxKeyDenomination), QStringLiteral("world"));
}

TEST_F(ViewerHelperSave, AnExistingFileIsOverwrittenOnlyAfterYes)
{
  OpenNamedProject(QStringLiteral("Noname.dezed"), true);
  const QString target = WriteFile(QStringLiteral("old.dezed"), "[VarovEDE]\r\nvoxDenomination=old\r\n");
  const QByteArray before = FileBytes(target);

  ChooseFile(target);
  Boxes.Answers = {mrNo};
  bool changed = true;
  EXPECT_EQ(voxSaveProjectAsFileAs(*Viewer, changed, true), 7);
  EXPECT_EQ(FileBytes(target), before);
  ASSERT_EQ(BoxTexts(), QStringList{QStringLiteral("File '") + target + QStringLiteral("' exist. Overwrite it?")});
  // No is the default button, so a hasty Enter keeps the existing file.
  EXPECT_EQ(Boxes.Records()[0].Buttons, TMsgDlgButtons(mbYes) | mbNo);
  EXPECT_EQ(Boxes.Records()[0].DefaultButton, TMsgDlgButtons(mbNo));
  EXPECT_EQ(Viewer->ProjectName(), QStringLiteral("Noname.dezed"));
  EXPECT_TRUE(changed);

  // The second run starts with the flag still true from the refused overwrite, so the false at the
  // end comes from this save.
  ChooseFile(target);
  Boxes.Clear();
  Boxes.Answers = {mrYes};
  EXPECT_EQ(voxSaveProjectAsFileAs(*Viewer, changed, true), 6);
  EXPECT_NE(FileBytes(target), before);
  EXPECT_EQ(Viewer->ProjectName(), target);
  EXPECT_FALSE(changed);
}

TEST_F(ViewerHelperSave, AFailedWriteLeavesTheOldFileAndTheChangedState)
{
  const QString path = OpenFileProject();
  // Many keys make the new text far larger than the old file.
  for (int i = 0; i < 200; ++i)
    voxWriteProjectParam(*Viewer, QStringLiteral("Key%1").arg(i), QStringLiteral("a value that takes room"));
  const QByteArray before = FileBytes(path);
  QStringList entriesBefore = FolderEntries();
  bool changed = true;
  {
    // The project file holds 67 bytes, which puts the limit at 131, while the values of the 200
    // keys alone take 4600. The write must therefore break off, though a copy of the old file
    // would still fit. The limit ends with this block, before the results are read.
    const TFileSizeLimit limit(before.size() + 64);
    EXPECT_THROW(Save(changed), Exception);
  }
  EXPECT_EQ(FileBytes(path), before);
  // The backup of the old file may stay; nothing else is left behind.
  QStringList entriesAfter = FolderEntries();
  entriesAfter.removeAll(GisExtractFileName(GisBackupFileName(path)));
  EXPECT_EQ(entriesAfter, entriesBefore);
  ASSERT_NE(Viewer->ProjectFile(), nullptr);
  // The need to save is kept in the project file as well as in the caller's flag. Both must
  // survive the exception, or a later save would take the project for unchanged.
  EXPECT_TRUE(Viewer->ProjectFile()->MustSave());
  EXPECT_TRUE(changed);
  EXPECT_TRUE(voxProjectChanged(*Viewer, changed));
}

TEST_F(ViewerHelperSave, APlaceThatCannotTakeTheFileReportsToTheCaller)
{
  struct Case
  {
    const char *Label;
    // Runs after the project was opened from the place, so that opening succeeds and only the save
    // meets the obstacle.
    std::function<void(const QString &folder, const QString &file)> Spoil;
  };
  const Case cases[] = {
    {"folder gone", [](const QString &folder, const QString &) { QDir(folder).removeRecursively(); }},
    {"name is a folder",
     [](const QString &, const QString &file) {
       // The file has to go first, because a folder cannot be made under a name that a file still
       // holds.
       QFile::remove(file);
       QDir().mkpath(file);
     }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Label);
    // Each case works in a folder named after its label, "folder gone" becoming folder_gone, so
    // the damage of one does not reach the next.
    const QString folder = Folder.filePath(QString::fromLatin1(c.Label).replace(u' ', u'_'));
    const QString path = OpenFileProject(folder);
    c.Spoil(folder, path);
    bool changed = true;
    EXPECT_THROW(Save(changed), Exception);
    EXPECT_EQ(Viewer->ProjectName(), path);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(voxProjectChanged(*Viewer, changed));
  }
}

// Save-all joins two results, the project's and the layer data's: 6 if either had something to
// save, 7 if neither had. An unchanged project alone would give 7, but with a layer its data raise
// the answer to 6.
TEST_F(ViewerHelperSave, SaveAllTellsWhetherAnythingWasSaved)
{
  struct Case
  {
    const char *Label;
    bool WithLayer;
    // Only the caller's flag. The project itself is freshly opened in each case.
    bool Changed;
    int Expected;
  };
  const Case cases[] = {
    {"changed project", true, true, 6},
    // Saved project, data without layers unchanged: still a success.
    {"changed project without layers", false, true, 6},
    {"unchanged project, layer data", true, false, 6},
    {"nothing to save", false, false, 7},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Label);
    const QString path = c.WithLayer ? OpenFileProject() : WriteFile(QStringLiteral("empty.dezed"), "[VarovEDE]\r\n");
    // OpenFileProject has already opened its project; a file that was merely written still has to
    // be opened.
    if (!c.WithLayer)
      Viewer->Open(path);
    bool changed = c.Changed;
    EXPECT_EQ(voxSaveAll(*Viewer, nullptr, changed, true, TTargets(taFile)), c.Expected);
    EXPECT_FALSE(changed);
    EXPECT_FALSE(voxProjectChanged(*Viewer, changed));
  }
}

TEST_F(ViewerHelperSave, SaveAllWritesNoFileForAProjectTheReaderDidNotPlace)
{
  const QString before = QDir::currentPath();
  // "Noname.dezed" has no folder part, so a write under that name would land in the current
  // directory. Moving there first lets the last check find such a file.
  ASSERT_TRUE(QDir::setCurrent(Folder.path()));
  OpenNamedProject(QStringLiteral("Noname.dezed"), true);
  CancelFileDialog();
  bool changed = true;
  EXPECT_EQ(voxSaveAll(*Viewer, nullptr, changed, true, TTargets(taFile)), 2);
  Boxes.Clear();
  // The current directory belongs to the whole process, so later tests need the old one back.
  QDir::setCurrent(before);
  EXPECT_FALSE(QFileInfo::exists(Folder.filePath(QStringLiteral("Noname.dezed"))));
}

TEST_F(ViewerHelperSave, ClosingWithYesWritesTheProjectAndCloses)
{
  const QString path = OpenFileProject();
  const QByteArray before = FileBytes(path);
  Viewer->SetColor(0x123456);
  Boxes.Answers = {mrYes};
  bool changed = true;
  // No save function is replaced here, so the yes runs the real save. The false before the targets
  // is the force flag; with true the question would not show.
  EXPECT_EQ(voxCloseProject(*Viewer, nullptr, changed, true, false, TTargets(taFile)), 6);
  EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Save changes?")});
  EXPECT_NE(FileBytes(path), before);
  EXPECT_FALSE(voxActive(*Viewer));
  TGIS_IniProject written(nullptr, path);
  EXPECT_EQ(written.GetPrjLayerName(1), QStringLiteral("countries"));
}

TEST_F(ViewerHelperSave, TheSaveTargetChooserOffersFileAndStore)
{
  // The SQL Server driver is installed with the program's dependencies, so the store is offered
  // with a connection, and the chooser asks where to save.
  ASSERT_TRUE(IsADOAvailable());
  OpenNamedProject(QStringLiteral("Noname.dezed"), true);
  TADOConnection connection;
  QString title;
  QStringList shown;
  // The handler must be in place before the save call, which blocks while the dialog is open. It
  // also has to close the dialog, or the call would not return.
  WhenDialog<TvoxChooseTargetDialog>([&](TvoxChooseTargetDialog &dialog) {
    title = dialog.windowTitle() + QLatin1Char('|') + dialog.lblMessage->text();
    shown = ShownTargetOptionTexts(dialog);
    dialog.btnCancel->click();
  });
  bool changed = true;
  // The web service is among the targets but gets no entry in the chooser, so two options remain.
  EXPECT_EQ(voxSaveProjectAs(*Viewer, &connection, changed, true, TTargets(taFile) | taSQLServer | taWebService), 2);
  EXPECT_EQ(title, QStringLiteral("Choose save target|Save it..."));
  EXPECT_EQ(shown, (QStringList{QStringLiteral("into file"), QStringLiteral("into SQL server")}));

  // The store: its save dialog asks for the name; cancelled, nothing is saved.
  WhenDialog<TvoxChooseTargetDialog>([](TvoxChooseTargetDialog &dialog) {
    dialog.rbtSQLServer->click();
    dialog.btnOk->click();
  });
  LastADOConnectionString().clear();
  QString storeTitle;
  WhenDialog<TvoxSaveProjectToSQLDialog>([&storeTitle](TvoxSaveProjectToSQLDialog &dialog) {
    storeTitle = dialog.windowTitle();
    dialog.btnCancel->click();
  });
  // A cancel in the second dialog comes back as 2, just like a cancel in the chooser itself.
  EXPECT_EQ(voxSaveProjectAs(*Viewer, &connection, changed, true, TTargets(taFile) | taSQLServer), 2);
  EXPECT_EQ(storeTitle, QStringLiteral("Save project file as..."));
  EXPECT_TRUE(changed);

  // Nothing to choose: not done.
  EXPECT_EQ(voxSaveProjectAs(*Viewer, nullptr, changed, true, TTargets(taSQLServer) | taWebService), 7);
}

TEST(ProjectFileDialogs, ATypeChangeGivesTheTypedNameTheEntrysExtension)
{
  TOpenDialog dialog(fkProjects);
  dialog.Dialog().setAcceptMode(QFileDialog::AcceptSave);
  // Entries are pairs of label and pattern, counted from one: 1 is *.dezed, 2 is *.txt and 3 is
  // *.*.
  dialog.SetFilter(QStringLiteral("Projects|*.dezed|Texts|*.txt|All files|*.*|"));
  dialog.SetDefaultExt(QStringLiteral("dezed"));
  dialog.SetTypedFileName(QStringLiteral("atlas.dezed"));
  struct Case
  {
    int FilterIndex;
    const char *DefaultExt;
    const char *Typed;
  };
  // The entry of every file ("*") falls back to the project extension.
  const Case cases[] = {{2, "txt", "atlas.txt"}, {3, "dezed", "atlas.dezed"}, {1, "dezed", "atlas.dezed"}};
  // The cases share one dialog, so each starts from the name the last one left: atlas.dezed
  // becomes atlas.txt, returns to atlas.dezed at entry 3 and stays so at entry 1. The handler is
  // called directly, without showing the dialog.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.FilterIndex);
    dialog.SetFilterIndex(c.FilterIndex);
    voxProjectDialogTypeChange(dialog);
    EXPECT_EQ(dialog.DefaultExt(), QLatin1String(c.DefaultExt));
    EXPECT_EQ(dialog.TypedFileName(), QLatin1String(c.Typed));
  }
}

} // namespace
