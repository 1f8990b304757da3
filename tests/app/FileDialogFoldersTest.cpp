#include "app/voxFileDialogFolders.h"

#include "app/voxOpenDialog.h"
#include "app/voxProgramFile.h"
#include "platform/registry/RegistrySettings.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The desktop's documents folder of the test's own, and no folder remembered by the file dialogs.
class FileDialogFolders : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(Folders.isValid());
    const QString config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    ASSERT_FALSE(config.isEmpty());
    QDir().mkpath(config);
    UserDirs.setFileName(config + QStringLiteral("/user-dirs.dirs"));
    Documents = Folder(QStringLiteral("Documents"));
    SetDocuments(Documents);
    OpenRegistrySettings(ActualExeNameWoExt())->remove(QStringLiteral("Settings/Client/FileDialogs"));
  }
  void TearDown() override { UserDirs.remove(); }

  void SetDocuments(const QString &AFolder)
  {
    ASSERT_TRUE(UserDirs.open(QIODevice::WriteOnly | QIODevice::Truncate));
    UserDirs.write("XDG_DOCUMENTS_DIR=\"" + AFolder.toLocal8Bit() + "\"\n");
    UserDirs.close();
  }
  QString Folder(const QString &AName)
  {
    const QString path = Folders.filePath(AName);
    QDir().mkpath(path);
    return path;
  }
  QString File(const QString &AFolder, const QString &AName)
  {
    QFile file(AFolder + QLatin1Char('/') + AName);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return file.fileName();
  }

  QTemporaryDir Folders;
  QFile UserDirs;
  QString Documents;
};

// Answers the next file dialog with the file (accepted), or cancels it for an empty name.
void AnswerNextFileDialog(const QString &AFile)
{
  QTimer::singleShot(0, [AFile] {
    auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    if (!dialog)
      return;
    if (AFile.isEmpty()) {
      dialog->reject();
      return;
    }
    dialog->selectFile(AFile);
    static_cast<QDialog *>(dialog)->done(QDialog::Accepted);
  });
}

// Runs the event loop until APredicate holds or ATimeoutMs have passed; whether it holds.
bool WaitFor(const std::function<bool()> &APredicate, int ATimeoutMs)
{
  QElapsedTimer clock;
  clock.start();
  while (!APredicate()) {
    if (clock.elapsed() > ATimeoutMs)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// Types the text into the widget, key by key, as the reader does.
void TypeInto(QWidget &AWidget, const QString &AText)
{
  for (const QChar c : AText) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(&AWidget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(&AWidget, &release);
  }
}

} // namespace

TEST_F(FileDialogFolders, EachKindStartsWhereItsLastFileWasChosenElseInTheDocumentsFolder)
{
  const QString maps = Folder(QStringLiteral("maps"));
  const QString links = Folder(QStringLiteral("links"));
  EXPECT_EQ(voxFileDialogStartFolder(fkLayers), Documents);
  EXPECT_EQ(voxFileDialogStartFolder(fkDataLinks, links), links) << "where the program keeps the kind's files";

  voxRememberFileDialogFolder(fkLayers, File(maps, QStringLiteral("rivers.shp")));
  voxRememberFileDialogFolder(fkDataLinks, File(maps, QStringLiteral("store.udl")));
  EXPECT_EQ(voxFileDialogStartFolder(fkLayers), maps);
  EXPECT_EQ(voxFileDialogStartFolder(fkDataLinks, links), maps);
  EXPECT_EQ(voxFileDialogStartFolder(fkProjects), Documents) << "each kind its own";
  EXPECT_EQ(OpenRegistrySettings(ActualExeNameWoExt())->value(QStringLiteral("Settings/Client/FileDialogs/Layers")),
            maps);

  // A remembered folder that is gone counts as none; without a documents folder the home serves.
  ASSERT_TRUE(QDir(maps).removeRecursively());
  EXPECT_EQ(voxFileDialogStartFolder(fkLayers), Documents);
  SetDocuments(Folders.filePath(QStringLiteral("no such folder")));
  EXPECT_EQ(voxFileDialogStartFolder(fkLayers), QDir::homePath());
}

// The program's dialog starts in the kind's folder, not in the process's current one; a folder the
// caller proposes wins; an accepted choice is remembered for the kind, a cancelled one is not.
TEST_F(FileDialogFolders, TheOpenDialogStartsByTheRuleAndRemembersAnAcceptedChoice)
{
  const QString current = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(Folder(QStringLiteral("program"))));
  const QString tables = Folder(QStringLiteral("tables"));
  const QString chosen = File(tables, QStringLiteral("rows.csv"));
  {
    TOpenDialog dialog(fkTables);
    EXPECT_EQ(dialog.Folder(), Documents);
    AnswerNextFileDialog(QString());
    EXPECT_FALSE(dialog.Execute());
  }
  EXPECT_EQ(voxFileDialogStartFolder(fkTables), Documents);
  {
    TOpenDialog dialog(fkTables);
    AnswerNextFileDialog(chosen);
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.Files(), QStringList{chosen});
  }
  EXPECT_EQ(TOpenDialog(fkTables).Folder(), tables);
  {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QString proposed = Folder(QStringLiteral("proposed"));
    AnswerNextFileDialog(QString());
    EXPECT_FALSE(voxExecFileDialog(dialog, fkTables, proposed));
    EXPECT_EQ(dialog.directory().absolutePath(), proposed);
  }
  EXPECT_EQ(voxFileDialogStartFolder(fkTables), tables);
  QDir::setCurrent(current);
}

// A name typed in the dialog opens the list of names that complete it; a choice made while that
// list shows leaves nothing of the dialog on the screen.
TEST_F(FileDialogFolders, NoCompletionListStaysAfterTheDialog)
{
  const QString tables = Folder(QStringLiteral("tables"));
  for (const char *name : {"roads.csv", "rows.csv"})
    File(tables, QLatin1String(name));
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  bool listed = false;
  QTimer::singleShot(0, [&] {
    auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!edit || !edit->completer()) {
      dialog.reject();
      return;
    }
    edit->setFocus();
    listed = WaitFor(
        [&] {
          edit->clear();
          TypeInto(*edit, QStringLiteral("ro"));
          return WaitFor([&] { return edit->completer()->popup()->isVisible(); }, 100);
        },
        3000);
    dialog.selectFile(tables + QStringLiteral("/rows.csv"));
    static_cast<QDialog &>(dialog).done(QDialog::Accepted);
  });
  EXPECT_TRUE(voxExecFileDialog(dialog, fkTables, tables));
  ASSERT_TRUE(listed) << "the completion list showed while the name was typed";
  for (const QWidget *window : QApplication::topLevelWidgets())
    EXPECT_FALSE(window->isVisible() && window->windowFlags().testFlag(Qt::Popup)) << window->metaObject()->className();
}
