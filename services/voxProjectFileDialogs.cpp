// The file dialogs of opening and saving projects.

#include "services/voxProjectFileDialogs.h"

#include "app/voxOpenDialog.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "platform/rtl/FileNames.h"
#include "services/voxSaveFileDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

const QString ProjectDefaultExt = QStringLiteral("dezed");
// The registry's mask for project kinds.
constexpr std::uint8_t ProjectKindsMask = 2;

// What both project dialogs share: the filter, hidden files, the sizing grip, the default
// extension's entry and the type change.
void PrepareProjectDialog(TOpenDialog &ADialog, const QString &ATitle)
{
  QFileDialog &files = ADialog.Dialog();
  files.setWindowTitle(ATitle);
  QString filter;
  BuildLayerFileFilter(ProjectKindsMask, false, false, filter);
  ADialog.SetFilter(filter);
  // Adds to the flags already set; assigning QDir::Hidden alone would drop the ones that let files
  // and folders be listed.
  files.setFilter(files.filter() | QDir::Hidden);
  files.setSizeGripEnabled(true);
  ADialog.SetDefaultExt(ProjectDefaultExt);
  // Comes after the filter and the default extension are set, because it looks for the entry of
  // that extension among the filter's entries.
  TOpenDialogHelper::SetFilterIndexToDefaultExt(ADialog);
  ADialog.OnTypeChange = voxProjectDialogTypeChange;
}

QString ChosenFile(const TOpenDialog &ADialog)
{
  // Files can be empty, and front() must not be called on an empty list.
  const QStringList files = ADialog.Files();
  return files.isEmpty() ? QString() : files.front();
}

} // namespace

void voxProjectDialogTypeChange(TOpenDialog &ADialog)
{
  const QString extension = TOpenDialogHelper::FilterExtension(ADialog);
  // "*" is no extension that a typed name could take, so the entry of every file falls back to
  // "dezed".
  ADialog.SetDefaultExt(extension == QLatin1String("*") ? ProjectDefaultExt : extension);
  TOpenDialogHelper::ChangeFileNameExt(&ADialog);
}

QString voxAskProjectFileToOpen()
{
  TOpenDialog dialog(fkProjects, QApplication::activeWindow());
  PrepareProjectDialog(dialog, QStringLiteral("Open project..."));
  dialog.SetFileMustExist(true);
  if (!dialog.Execute())
    return QString();
  return ChosenFile(dialog);
}

QString voxAskProjectFileToSave(const QString &AProposedName)
{
  // Does not go through PrepareProjectDialog: voxAskFileToSave gets the mask, extension and type
  // change as arguments. A change to the shared preparation must be repeated here if saving needs
  // it too.
  return voxAskFileToSave({QStringLiteral("Save project file as..."), fkProjects, ProjectKindsMask, ProjectDefaultExt,
                           AProposedName, voxProjectDialogTypeChange});
}
