/*
 * Lets a person edit an ADO connection string in a modal dialog, either as a reference to a data
 * link file or as the text itself. EditConnectionString creates the form, and Edit fills the
 * fields, runs the dialog and builds the result from the radio button that is checked. Connection
 * text passes through voxShownConnectionString on its way into the field and through
 * voxKeepConnectionPassword when it is returned, built on or written to a file. ApplyRadioState
 * must follow each change of the radio buttons made in code, because only clicks trigger it by
 * themselves.
 */
#include "services/voxADOConnectionEditorFormUnit.h"

#include "app/voxAppHelper.h"
#include "app/voxFilesAndFolders.h"
#include "app/voxOpenDialog.h"
#include "platform/db/DataLinkFile.h"
#include "platform/rtl/Exception.h"
#include "platform/system/AtomicFile.h"
#include "services/voxConnectionBuildForm.h"
#include "services/voxConnectionPasswords.h"
#include "services/voxConnectionUtils.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Marks a connection string that only points to a data link file. Edit compares it with case, so
// "file name=..." is treated as ordinary connection text.
const QString kDataLinkFilePrefix = QStringLiteral("FILE NAME=");
const QString kDataLinkFileFilter =
    QStringLiteral("Microsoft Data Link files (*.udl)|*.UDL|ODBC DSNs (*.dsn)|*.DSN|All files (*.*)|*.*");
// The longest path a "FILE NAME=" item gives the editor.
constexpr qsizetype kDataLinkFileMaxPath = 260;

// A file dialog of the editor: the data-link filter with "udl" preselected, starting in the folder
// last used for data links, else the data-link folder; hidden files shown.
void PrepareDataLinkFileDialog(TOpenDialog &ADialog, const QString &ATitle)
{
  ADialog.Dialog().setWindowTitle(ATitle);
  ADialog.SetFilter(kDataLinkFileFilter);
  ADialog.SetDefaultExt(QStringLiteral("udl"));
  TOpenDialogHelper::SetFilterIndexToDefaultExt(ADialog);
  ADialog.OnTypeChange = [](TOpenDialog &ASender) { TOpenDialogHelper::DefOnTypeChange(&ASender); };
  ADialog.Dialog().setDirectory(voxFileDialogStartFolder(fkDataLinks, voxDataLinkFolder()));
  // Adds the hidden flag to the filter the dialog already has; setting it alone would drop the
  // flags that list files and folders.
  ADialog.Dialog().setFilter(ADialog.Dialog().filter() | QDir::Hidden);
}

// Shows an error of a command the way errors that escape an event handler are shown.
void ShowEditorError(QObject *ASender, const std::exception &AError)
{
  voxAppHelper().DefaultOnExceptionHandler(ASender, AError);
}

} // namespace

QString voxDataLinkFolder()
{
  const QString folder = GetAppDataPlusProgFolder() + QStringLiteral("/Data Links");
  // The rights are narrowed to the owner only when the folder has just been made; an existing
  // folder keeps its own. The execute right is what lets the owner enter the folder. If it cannot
  // be made, the path is returned all the same.
  if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return folder;
}

TvoxADOConnectionEditorForm::TvoxADOConnectionEditorForm(QWidget *AOwner)
    : QDialog(AOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
  grpSource = new QGroupBox(QStringLiteral("Source of connection"), this);
  rbtUseDataLinkFile = new QRadioButton(QStringLiteral("Use data &link file"), grpSource);
  cbxDataLinkFile = new QComboBox(grpSource);
  cbxDataLinkFile->setEditable(true);
  // Typed text must not become a list entry, as the list mirrors the files in the data link
  // folder.
  cbxDataLinkFile->setInsertPolicy(QComboBox::NoInsert);
  btnBrowse = new QPushButton(QStringLiteral("&Browse..."), grpSource);
  btnBrowse->setToolTip(QStringLiteral("Browse..."));
  rbtUseConnectionString = new QRadioButton(QStringLiteral("Use &connection string"), grpSource);
  edtConnectionString = new QLineEdit(grpSource);
  btnBuild = new QPushButton(QStringLiteral("B&uild..."), grpSource);
  btnBuild->setToolTip(QStringLiteral("Build..."));
  btnSaveAsUDLFile = new QPushButton(QStringLiteral("&Save as data link file..."), grpSource);
  btnSaveAsUDLFile->setToolTip(QStringLiteral("Save as data link file..."));
  btnOk = new QPushButton(QStringLiteral("Ok"), this);
  btnOk->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);

  auto *choices = new QButtonGroup(this);
  choices->addButton(rbtUseDataLinkFile);
  choices->addButton(rbtUseConnectionString);
  rbtUseDataLinkFile->setChecked(true);

  auto *source = new QGridLayout(grpSource);
  source->addWidget(rbtUseDataLinkFile, 0, 0, 1, 2);
  source->addWidget(cbxDataLinkFile, 1, 0);
  source->addWidget(btnBrowse, 1, 1);
  source->addWidget(rbtUseConnectionString, 2, 0, 1, 2);
  source->addWidget(edtConnectionString, 3, 0);
  source->addWidget(btnBuild, 3, 1);
  source->addWidget(btnSaveAsUDLFile, 4, 0, Qt::AlignLeft);
  source->setColumnStretch(0, 1);
  source->setColumnMinimumWidth(0, 180);
  auto *commands = new QHBoxLayout;
  commands->addStretch();
  commands->addWidget(btnOk);
  commands->addWidget(btnCancel);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(grpSource);
  layout->addLayout(commands);

  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // The clicked signal comes from the person's action and not from setChecked, which is why Edit
  // calls ApplyRadioState itself.
  connect(rbtUseDataLinkFile, &QRadioButton::clicked, this, [this] { ApplyRadioState(); });
  connect(rbtUseConnectionString, &QRadioButton::clicked, this, [this] { ApplyRadioState(); });
  connect(edtConnectionString, &QLineEdit::textChanged, this, [this] { UpdateSaveAsUDLFileState(); });
  // Waits for Enter or the loss of focus, so the text is not rewritten while a password is still
  // being typed.
  connect(edtConnectionString, &QLineEdit::editingFinished, this, [this] { HidePasswordOfField(); });
  connect(btnBrowse, &QPushButton::clicked, this, [this] { btnBrowseClick(); });
  connect(btnBuild, &QPushButton::clicked, this, [this] { btnBuildClick(); });
  connect(btnSaveAsUDLFile, &QPushButton::clicked, this, [this] { btnSaveAsUDLFileClick(); });

  FillDataLinkFiles();
  btnBuild->setEnabled(IsADOAvailable());
  btnSaveAsUDLFile->setEnabled(btnBuild->isEnabled());
  setMinimumWidth(std::max(348, minimumSizeHint().width()));
  // The height is fixed, so only the width can be changed, down to the minimum set above.
  setFixedHeight(std::max(235, sizeHint().height()));
  // Wide enough to read a usual connection string whole.
  resize(560, height());
}

void TvoxADOConnectionEditorForm::FillDataLinkFiles()
{
  // Refilling the list overwrites the edit text, so what the person had typed or chosen is kept
  // here and put back at the end.
  const QString text = cbxDataLinkFile->currentText();
  QStringList names = QDir(voxDataLinkFolder())
                          .entryList({QStringLiteral("*.udl"), QStringLiteral("*.UDL"), QStringLiteral("*.Udl")},
                                     QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
  names.removeDuplicates();
  cbxDataLinkFile->clear();
  cbxDataLinkFile->addItems(names);
  cbxDataLinkFile->setCurrentText(text);
}

void TvoxADOConnectionEditorForm::Edit(const QString &AConnectionString, QString &AResult)
{
  // Set before the dialog runs, so that a cancel returns the string as it was given.
  AResult = AConnectionString;
  rbtUseDataLinkFile->setChecked(true);
  const QString folder = voxDataLinkFolder() + QLatin1Char('/');
  if (AConnectionString.startsWith(kDataLinkFilePrefix)) {
    // Takes at most 260 characters after the prefix and drops one closing semicolon: "FILE
    // NAME=/links/a.udl;" leaves "/links/a.udl".
    QString file = AConnectionString.mid(kDataLinkFilePrefix.size(), kDataLinkFileMaxPath);
    if (file.endsWith(QLatin1Char(';')))
      file.chop(1);
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    // A file directly in the data link folder is shown by its bare name, a file elsewhere by its
    // whole path. Both sides of the comparison end in a slash, so a folder whose name merely
    // begins alike does not match.
    cbxDataLinkFile->setCurrentText(slash >= 0 && file.left(slash + 1) == folder ? file.mid(slash + 1) : file);
  } else {
    edtConnectionString->setText(voxShownConnectionString(AConnectionString));
    rbtUseConnectionString->setChecked(true);
  }
  ApplyRadioState();
  if (exec() != QDialog::Accepted)
    return;
  if (rbtUseConnectionString->isChecked()) {
    AResult = voxKeepConnectionPassword(edtConnectionString->text());
    return;
  }
  const QString file = cbxDataLinkFile->currentText().trimmed();
  // Reverses the shortening above: a bare "a.udl" gets the data link folder put before it, while
  // text with a slash of either kind is taken as a path and kept as typed. An empty field gives an
  // empty connection string, without the prefix.
  if (file.isEmpty())
    AResult.clear();
  else if (file.contains(QLatin1Char('/')) || file.contains(QLatin1Char('\\')))
    AResult = kDataLinkFilePrefix + file;
  else
    AResult = kDataLinkFilePrefix + folder + file;
}

void TvoxADOConnectionEditorForm::ApplyRadioState()
{
  const bool useFile = rbtUseDataLinkFile->isChecked();
  cbxDataLinkFile->setEnabled(useFile);
  btnBrowse->setEnabled(useFile);
  edtConnectionString->setEnabled(!useFile);
  // Building needs ADO on the machine as well as the connection string choice; the field itself
  // stays editable without ADO.
  btnBuild->setEnabled(!useFile && IsADOAvailable());
  // A change of the radio buttons leaves the text alone, so textChanged does not fire and the save
  // button has to be updated here.
  UpdateSaveAsUDLFileState();
  if (cbxDataLinkFile->isEnabled())
    cbxDataLinkFile->setFocus();
  else
    edtConnectionString->setFocus();
}

void TvoxADOConnectionEditorForm::UpdateSaveAsUDLFileState()
{
  btnSaveAsUDLFile->setEnabled(rbtUseConnectionString->isChecked() && !edtConnectionString->text().isEmpty());
}

void TvoxADOConnectionEditorForm::HidePasswordOfField()
{
  const QString text = edtConnectionString->text();
  const QString shown = voxShownConnectionString(text);
  // Setting the text moves the cursor and clears the undo history, so it is done only when there
  // is something to hide.
  if (shown != text)
    edtConnectionString->setText(shown);
}

void TvoxADOConnectionEditorForm::btnBrowseClick()
{
  TOpenDialog dialog(fkDataLinks, this);
  PrepareDataLinkFileDialog(dialog, QStringLiteral("Open data link file..."));
  dialog.Dialog().setAcceptMode(QFileDialog::AcceptOpen);
  dialog.SetFileMustExist(true);
  if (dialog.Execute() && !dialog.Files().isEmpty())
    cbxDataLinkFile->setCurrentText(dialog.Files().first());
}

void TvoxADOConnectionEditorForm::btnBuildClick()
{
  // The field holds only the shown form, so the kept password is put back before the build form
  // gets the string.
  const QString given = voxWithCachedConnectionPassword(voxKeepConnectionPassword(edtConnectionString->text()));
  const QString built = voxBuildConnectionString(this, given);
  edtConnectionString->setText(voxShownConnectionString(built));
}

void TvoxADOConnectionEditorForm::btnSaveAsUDLFileClick()
{
  if (!rbtUseConnectionString->isChecked() || edtConnectionString->text().isEmpty())
    return;
  TOpenDialog dialog(fkDataLinks, this);
  PrepareDataLinkFileDialog(dialog, QStringLiteral("Save data link file as..."));
  dialog.Dialog().setAcceptMode(QFileDialog::AcceptSave);
  // Allows changes to the file system from within the dialog, such as making a new folder to save
  // into.
  dialog.Dialog().setOption(QFileDialog::ReadOnly, false);
  if (!dialog.Execute() || dialog.Files().isEmpty())
    return;
  const QString fileName = dialog.Files().first();
  try {
    voxCreateUDLFile(fileName, voxKeepConnectionPassword(edtConnectionString->text()));
  } catch (const std::exception &error) {
    // A failed write is shown here and the editor stays open with its text, so the person can try
    // another place.
    ShowEditorError(this, error);
    return;
  }
  const QString fileFolder = QFileInfo(fileName).absolutePath() + QLatin1Char('/');
  // Compared without regard to case, with a slash at the end of both. Only a file saved into the
  // data link folder itself can add to the list, so other folders need no refill.
  if (fileFolder.toUpper() == (voxDataLinkFolder() + QLatin1Char('/')).toUpper())
    FillDataLinkFiles();
}

void TvoxADOConnectionEditorForm::voxCreateUDLFile(const QString &AFileName, const QString &AConnectionString)
{
  // The password is taken out before the bytes are made, so the file does not carry it, and the
  // file is for its owner only.
  const TAtomicFileWrite written = WriteFileAtomically(
      AFileName, DataLinkFileBytes(WithoutConnectionPassword(AConnectionString)), TAtomicFileRights::OwnerOnly);
  if (!written)
    throw Exception(QStringLiteral("The data link file \"%1\" cannot be written: %2").arg(AFileName, written.ErrorText));
}

bool EditConnectionString(QString &AConnectionString, const QString &ATitle)
{
  TvoxADOConnectionEditorForm editor(QApplication::activeWindow());
  editor.setWindowTitle(ATitle);
  QString edited;
  editor.Edit(AConnectionString, edited);
  // Returns true only for a real change. A result that differs from the given string just by the
  // missing password counts as unchanged, and the caller's string keeps its password. A cancel
  // also ends here, because Edit then returns its input.
  if (SameADOConnectionString(edited, AConnectionString) ||
      SameADOConnectionString(edited, WithoutConnectionPassword(AConnectionString)))
    return false;
  AConnectionString = edited;
  return true;
}
