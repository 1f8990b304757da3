// The source chooser, the file dialog and the address question of the interactive adding commands.

#include "services/voxAddLayerSources.h"

#include "app/voxHiddenFoldersFilter.h"
#include "app/voxOpenDialog.h"
#include "app/voxTextInputDialog.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "services/voxTargetChoice.h"

#include <QApplication>
#include <QFileDialog>

TTarget voxChooseAddSource(TCustomConnection *AConnection, TTargets AAllowed, bool &ACancelled)
{
  const TvoxTargetChoiceTexts texts{QStringLiteral("Choose open source"), QStringLiteral("Open it..."),
                                    QStringLiteral("from file"), QStringLiteral("from SQL server"),
                                    QStringLiteral("from web service")};
  // The allowed sources are narrowed to the usable ones first, so the chooser does not offer a
  // source this connection cannot serve.
  return voxChooseTarget(voxUsableTargets(AConnection, AAllowed), texts, ACancelled);
}

QStringList voxAskFilesToAdd(TvoxFileKind AKind, const QString &ATitle, const QString &AFilter,
                             const QString &ADefaultExt, bool AMultiSelect)
{
  TOpenDialog dialog(AKind, QApplication::activeWindow());
  QFileDialog &files = dialog.Dialog();
  files.setWindowTitle(ATitle);
  dialog.SetFilter(AFilter);
  dialog.SetFileMustExist(true);
  // Both modes accept existing files only; they differ in whether several can be selected at once.
  files.setFileMode(AMultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  voxListHiddenFilesButNotHiddenFolders(files);
  files.setSizeGripEnabled(true);
  dialog.SetDefaultExt(ADefaultExt);
  // Comes after SetFilter and SetDefaultExt, since the entry to select depends on both.
  TOpenDialogHelper::SetFilterIndexToDefaultExt(dialog);
  // The handler captures nothing and works on the sender it is given.
  dialog.OnTypeChange = [](TOpenDialog &sender) { TOpenDialogHelper::DefOnTypeChange(&sender); };
  if (!dialog.Execute())
    return {};
  return dialog.Files();
}

QString voxLayerFilesFilter()
{
  // The registry's filter of every layer kind.
  constexpr std::uint8_t everyKind = 1;
  QString filter;
  // The filter text comes back through the last argument.
  BuildLayerFileFilter(everyKind, false, false, filter);
  return filter;
}

QString voxProjectFilesFilter()
{
  // Each description and each pattern ends with a bar, the last one too, which gives two pairs
  // here: "*.dezed" and "*.*".
  return QStringLiteral("Project files (*.dezed)|*.dezed|All Files (*.*)|*.*|");
}

namespace {

bool showWebServiceAddressDialog(QString &AAddress)
{
  return ShowTextInputDialog(QStringLiteral("Add layer..."), QStringLiteral("Web service address: "), 0, AAddress, 500);
}

} // namespace

TvoxWebServiceAddressQuestion &voxWebServiceAddressQuestion()
{
  // Made with the default on the first call and then kept. As it is returned by reference, a
  // function assigned to it serves all later questions until it is replaced again.
  static TvoxWebServiceAddressQuestion question = showWebServiceAddressDialog;
  return question;
}

bool voxAskWebServiceAddress(QString &AAddress)
{
  // Calling an empty std::function would throw, so an emptied question counts as a cancel.
  const TvoxWebServiceAddressQuestion &question = voxWebServiceAddressQuestion();
  return question && question(AAddress);
}
