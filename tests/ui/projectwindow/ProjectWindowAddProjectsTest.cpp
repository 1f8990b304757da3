#include "tests/ui/projectwindow/LayerUpkeepTestSupport.h"

#include "app/voxFailureBoxText.h"
#include "app/voxProgramFile.h"
#include "platform/registry/RegistrySettings.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// What the next file dialog of the window showed, and the file the reader chose in it.
struct TAnsweredFileDialog
{
  QString Title;
  QString Folder;
  bool Shown = false;
  bool Typed = false;
};

// Answers the next file dialog as the reader would: goes to the file's folder, types its name and
// confirms. What the dialog showed first is recorded.
std::shared_ptr<TAnsweredFileDialog> ChooseInNextFileDialog(const QString &APath)
{
  auto answered = std::make_shared<TAnsweredFileDialog>();
  auto *timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, answered, APath] {
    auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible())
      return;
    timer->stop();
    timer->deleteLater();
    answered->Shown = true;
    answered->Title = dialog->windowTitle();
    answered->Folder = dialog->directory().absolutePath();
    for (const QString &filter : dialog->nameFilters())
      if (filter.startsWith(QStringLiteral("All Files")))
        dialog->selectNameFilter(filter);
    dialog->setDirectory(QFileInfo(APath).path());
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    auto *list = dialog->findChild<QListView *>(QStringLiteral("listView"));
    if (!edit || !list) {
      dialog->reject();
      return;
    }
    answered->Typed = QTest::qWaitFor(
        [&] {
          edit->setText(QFileInfo(APath).fileName());
          QTest::qWait(20);
          list->selectionModel()->clearSelection();
          return dialog->selectedFiles() == QStringList{APath};
        },
        3000);
    static_cast<QDialog *>(dialog)->accept();
  });
  timer->start();
  return answered;
}

} // namespace

// The project window's "Add layers of projects..." with the program's own file dialog, in a home of
// the test's: the documents folder is one of its own, and no folder is remembered yet.
class AddProjectsTest : public LayerUpkeepTest
{
protected:
  void SetUp() override
  {
    LayerUpkeepTest::SetUp();
    ASSERT_TRUE(Documents.isValid() && Elsewhere.isValid());
    // The user's folders as the desktop names them.
    const QString config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    ASSERT_FALSE(config.isEmpty());
    QDir().mkpath(config);
    UserDirs.setFileName(config + QStringLiteral("/user-dirs.dirs"));
    ASSERT_TRUE(UserDirs.open(QIODevice::WriteOnly | QIODevice::Truncate));
    UserDirs.write("XDG_DOCUMENTS_DIR=\"" + Documents.path().toLocal8Bit() + "\"\n");
    UserDirs.close();
    ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), Documents.path());
    OpenRegistrySettings(ActualExeNameWoExt())->remove(QStringLiteral("Settings/Client/FileDialogs"));
    // The process runs in a folder of its own, as the program does from its installation.
    CurrentBefore = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(ProgramFolder.path()));
  }
  void TearDown() override
  {
    QDir::setCurrent(CurrentBefore);
    UserDirs.remove();
    LayerUpkeepTest::TearDown();
  }

  // A project file beside the others of the test, with the layers given as name and path.
  QString WriteProjectFile(const QString &AName, const std::vector<std::pair<QString, QString>> &ALayers)
  {
    QStringList lines{QStringLiteral("[VarovEDE]")};
    int n = 0;
    for (const auto &[name, path] : ALayers)
      lines << QStringLiteral("[VarovEDE Layer%1]").arg(++n) << QStringLiteral("Name=") + name
            << QStringLiteral("Path=") + path;
    const QString file = Elsewhere.filePath(AName);
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(lines.join(QStringLiteral("\r\n")).toUtf8());
    return file;
  }

  QTemporaryDir Documents;
  QTemporaryDir Elsewhere;
  QTemporaryDir ProgramFolder;
  QFile UserDirs;
  QString CurrentBefore;
};

// A project file one of whose layers is missing: the others come into the map, and the missing one
// is named in the notice above the map with its file and why it could not be opened; no message
// box claims that the project could not be opened, and the log keeps the kernel's details.
TEST_F(AddProjectsTest, AMissingLayerOfAnAddedProjectIsNamedAboveTheMapAndTheOthersCome)
{
  TvoxProjectSettingsForm *project = OpenSample();
  ASSERT_TRUE(project);
  const auto *notice = project->findChild<QLabel *>(QStringLiteral("lblLayerOpenNotice"));
  ASSERT_NE(notice, nullptr);
  ASSERT_FALSE(notice->isVisible());
  const size_t before = project->gvwMap->Items().size();
  const QString gone = Elsewhere.filePath(QStringLiteral("gone/lakes.shp"));
  const QString borders = SampleDataFile(QStringLiteral("disputed_borders.shp"));
  const QString file = WriteProjectFile(QStringLiteral("borders.dezed"),
                                        {{QStringLiteral("lakes"), gone}, {QStringLiteral("borders"), borders}});
  ProjectWindowEventLog().Entries.clear();

  const auto dialog = ChooseInNextFileDialog(file);
  ASSERT_TRUE(project->actAddLayersFromProjectsFiles->isEnabled());
  project->actAddLayersFromProjectsFiles->trigger();
  Repaint(*project);

  ASSERT_TRUE(dialog->Shown && dialog->Typed);
  EXPECT_EQ(project->gvwMap->Items().size(), before + 1) << "the borders came";
  EXPECT_TRUE(notice->isVisible());
  EXPECT_EQ(notice->text(), QStringLiteral("Layer \"lakes\" of map \"World\" could not be opened (%1): file not found. "
                                           "Please see the log file: %2")
                                .arg(gone, voxLogFileName()));
  EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(u'|').toStdString();
  bool detailed = false;
  for (const TEventLogEntry &entry : ProjectWindowEventLog().Entries)
    detailed = detailed || (entry.Message.contains(QStringLiteral("layer \"lakes\"")) && entry.Message.contains(gone) &&
                            entry.Message.contains(file) && entry.Message.contains(QStringLiteral("No such file")));
  EXPECT_TRUE(detailed) << "the log names the layer, its file and its project, and keeps why the layer failed";
}

// The file dialog starts in the user's documents folder, not in the folder the program runs in;
// the next time it starts where the reader last chose a project file.
TEST_F(AddProjectsTest, TheFileDialogStartsInTheDocumentsFolderThenWhereTheLastProjectCameFrom)
{
  TvoxProjectSettingsForm *project = OpenSample();
  ASSERT_TRUE(project);
  const QString borders = SampleDataFile(QStringLiteral("disputed_borders.shp"));
  const QString file = WriteProjectFile(QStringLiteral("borders.dezed"), {{QStringLiteral("borders"), borders}});

  const auto first = ChooseInNextFileDialog(file);
  project->actAddLayersFromProjectsFiles->trigger();
  Repaint(*project);
  ASSERT_TRUE(first->Shown && first->Typed);
  EXPECT_EQ(first->Title, QStringLiteral("Add layers from projects..."));
  EXPECT_EQ(first->Folder, Documents.path());

  const auto second = ChooseInNextFileDialog(file);
  project->actAddLayersFromProjectsFiles->trigger();
  Repaint(*project);
  ASSERT_TRUE(second->Shown && second->Typed);
  EXPECT_EQ(second->Folder, Elsewhere.path());
  // Kept in the program's settings, for the next start.
  EXPECT_EQ(OpenRegistrySettings(ActualExeNameWoExt())->value(QStringLiteral("Settings/Client/FileDialogs/Projects")),
            Elsewhere.path());
}
