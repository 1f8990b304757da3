// The source chooser, the file dialog and the address question of the interactive adding commands.

#include "services/voxAddLayerSources.h"

#include "app/voxOpenDialog.h"
#include "app/voxTextInputDialog.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "services/voxChooseTargetDialogUnit.h"
#include "services/voxConnectionUtils.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

#include <bit>

TTarget voxChooseAddSource(TCustomConnection *AConnection, TTargets AAllowed, bool &ACancelled)
{
  ACancelled = false;
  TTargets allowed = AAllowed & (TTargets(taFile) | taSQLServer | taWebService);
  if (!AConnection || !IsADOAvailable())
    allowed &= ~TTargets(taSQLServer);
  switch (std::popcount(unsigned(allowed.toInt()))) {
  case 0:
    return taUnknown;
  case 1:
    // One source leaves nothing to choose: it is used as it is.
    return TTarget(allowed.toInt());
  default:
    break;
  }
  TvoxChooseTargetDialog chooser(QApplication::activeWindow(), allowed);
  chooser.setTitle(QStringLiteral("Choose open source"));
  chooser.setMessage(QStringLiteral("Open it..."));
  chooser.setFileOptionMessage(QStringLiteral("from file"));
  chooser.setSQLServerOptionMessage(QStringLiteral("from SQL server"));
  chooser.setWebServiceOptionMessage(QStringLiteral("from web service"));
  if (!chooser.Execute()) {
    ACancelled = true;
    return taUnknown;
  }
  return chooser.Target();
}

QStringList voxAskFilesToAdd(const QString &ATitle, std::uint8_t AFilterMask, const QString &ADefaultExt,
                             bool AMultiSelect)
{
  TOpenDialog dialog(QApplication::activeWindow());
  QFileDialog &files = dialog.Dialog();
  files.setWindowTitle(ATitle);
  QString filter;
  BuildLayerFileFilter(AFilterMask, false, false, filter);
  dialog.SetFilter(filter);
  dialog.SetFileMustExist(true);
  files.setFileMode(AMultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  files.setFilter(files.filter() | QDir::Hidden);
  files.setSizeGripEnabled(true);
  dialog.SetDefaultExt(ADefaultExt);
  TOpenDialogHelper::SetFilterIndexToDefaultExt(dialog);
  dialog.OnTypeChange = [](TOpenDialog &sender) { TOpenDialogHelper::DefOnTypeChange(&sender); };
  files.setDirectory(QDir::currentPath());
  if (!dialog.Execute())
    return {};
  return dialog.Files();
}

namespace {

bool showWebServiceAddressDialog(QString &AAddress)
{
  return ShowTextInputDialog(QStringLiteral("Add layer..."), QStringLiteral("Web service address: "), 0, AAddress, 500);
}

} // namespace

TvoxWebServiceAddressQuestion &voxWebServiceAddressQuestion()
{
  static TvoxWebServiceAddressQuestion question = showWebServiceAddressDialog;
  return question;
}

bool voxAskWebServiceAddress(QString &AAddress)
{
  const TvoxWebServiceAddressQuestion &question = voxWebServiceAddressQuestion();
  return question && question(AAddress);
}
