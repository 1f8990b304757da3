/*
 * Chooses the folder a file dialog opens in and remembers the folder of the accepted file,
 * separately for each kind of file. voxExecFileDialog ties both together: it sets the start
 * folder, runs the dialog and stores the choice. The folders live in the program's settings, which
 * are opened anew for each read or write.
 */
#include "app/voxFileDialogFolders.h"

#include "app/voxProgramFile.h"
#include "platform/registry/RegistrySettings.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <iterator>

namespace {

const QString FileDialogsGroup = QStringLiteral("Settings/Client/FileDialogs/");

// The settings key of each kind, in the order of TvoxFileKind.
constexpr const char *FileKindKeys[] = {"Layers",  "Projects", "Tables",    "CoordinateSystems",
                                        "Pictures", "Symbols", "DataLinks", "Programs"};
// Counts right only while fkPrograms is the last kind; the keys are looked up by the enum's value,
// so both orders must match.
static_assert(std::size(FileKindKeys) == fkPrograms + 1, "a key for every kind of file");

QString FileKindKey(TvoxFileKind AKind)
{
  return FileDialogsGroup + QLatin1String(FileKindKeys[AKind]);
}

bool IsFolder(const QString &APath)
{
  return !APath.isEmpty() && QFileInfo(APath).isDir();
}

} // namespace

QString voxFileDialogStartFolder(TvoxFileKind AKind, const QString &AKindFolder)
{
  const std::unique_ptr<QSettings> settings = OpenRegistrySettings(ActualExeNameWoExt());
  const QString remembered = settings->value(FileKindKey(AKind)).toString();
  // A kind never stored reads as an empty text, which IsFolder refuses just like a folder that has
  // since been deleted.
  if (IsFolder(remembered))
    return remembered;
  if (IsFolder(AKindFolder))
    return AKindFolder;
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return IsFolder(documents) ? documents : QDir::homePath();
}

void voxRememberFileDialogFolder(TvoxFileKind AKind, const QString &AChosenFile)
{
  if (AChosenFile.isEmpty())
    return;
  const std::unique_ptr<QSettings> settings = OpenRegistrySettings(ActualExeNameWoExt());
  // Choosing "/home/u/maps/a.txt" stores "/home/u/maps".
  settings->setValue(FileKindKey(AKind), QFileInfo(AChosenFile).absolutePath());
  settings->sync();
}

bool voxExecFileDialog(QFileDialog &ADialog, TvoxFileKind AKind, const QString &AStartFolder)
{
  // A proposed folder that does not exist is passed over without an error.
  ADialog.setDirectory(IsFolder(AStartFolder) ? AStartFolder : voxFileDialogStartFolder(AKind));
  const int answer = ADialog.exec();
  // The list of names completing a typed one is a window of its own: a choice made while it shows
  // would leave it over the window behind until the next click.
  for (const QCompleter *completer : ADialog.findChildren<QCompleter *>())
    if (completer->popup())
      completer->popup()->hide();
  if (answer != QDialog::Accepted || ADialog.selectedFiles().isEmpty())
    return false;
  // With several files chosen, the first one decides the folder. A cancelled dialog leaves the
  // remembered folder as it was.
  voxRememberFileDialogFolder(AKind, ADialog.selectedFiles().constFirst());
  return true;
}
