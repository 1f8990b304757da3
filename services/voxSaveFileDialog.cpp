// The save dialog of files the operations write.

#include "services/voxSaveFileDialog.h"

#include "app/voxOpenDialog.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "platform/rtl/FileNames.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

QString voxAskFileToSave(const TvoxSaveFileDialogSettings &ASettings)
{
  TOpenDialog dialog(ASettings.FileKind, QApplication::activeWindow());
  QFileDialog &files = dialog.Dialog();
  files.setWindowTitle(ASettings.Title);
  QString filter;
  BuildLayerFileFilter(ASettings.KindsMask, true, false, filter);
  dialog.SetFilter(filter);
  // Hidden is added to the flags already set, since setFilter replaces them all.
  files.setFilter(files.filter() | QDir::Hidden);
  files.setSizeGripEnabled(true);
  dialog.SetDefaultExt(ASettings.DefaultExt);
  TOpenDialogHelper::SetFilterIndexToDefaultExt(dialog);
  // Attached after the default entry is preselected, so that step cannot call the caller's
  // handler.
  dialog.OnTypeChange = ASettings.OnTypeChange;
  files.setAcceptMode(QFileDialog::AcceptSave);
  files.setFileMode(QFileDialog::AnyFile);
  files.setOption(QFileDialog::DontConfirmOverwrite, true);

  // With default extension "shp", "C:/maps/roads.txt" becomes "C:/maps/roads.shp"; if C:/maps
  // exists, the dialog starts there with "roads.shp" typed.
  QString proposed = ChangeFileExt(ASettings.ProposedName, QLatin1Char('.') + dialog.DefaultExt());
  const QString folder = GisExtractFilePath(proposed);
  // A folder that does not exist stays part of the typed name, and the dialog's directory is left
  // alone.
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
    files.setDirectory(folder);
    proposed = GisExtractFileName(proposed);
  }
  dialog.SetTypedFileName(proposed);
  if (!dialog.Execute())
    return QString();
  const QStringList chosen = dialog.Files();
  // An empty result stands for both a cancelled dialog and one that returned no file.
  return chosen.isEmpty() ? QString() : chosen.front();
}
