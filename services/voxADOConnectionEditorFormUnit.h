#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The folder of the data-link files: "Data Links" under the program's configuration folder, made
// with owner-only rights when missing. No trailing "/".
QString voxDataLinkFolder();

// The editor of an ADO connection string: either a data-link file (a name in the data-link folder
// or a full path, "FILE NAME=" in the string) or a literal string, built in a small form and
// savable as a data-link file. Passwords never show: a password the string or the form carries is
// kept in the program's password cache (voxKeepConnectionPassword); the field shows "***" in its
// place, and the result and every file written leave it out.
class TvoxADOConnectionEditorForm : public QDialog
{
public:
  explicit TvoxADOConnectionEditorForm(QWidget *AOwner);

  // Runs the editor modally on the string; AResult is the edited string, or the given one when the
  // person cancels.
  void Edit(const QString &AConnectionString, QString &AResult);
  // Writes a data-link file anew with the string, its password left out, readable by the owner
  // alone. Exception, naming the file, when it cannot be written.
  static void voxCreateUDLFile(const QString &AFileName, const QString &AConnectionString);

  // The topic of the program's help that tells of this form.
  static constexpr int HelpContext = 27270;

  QGroupBox *grpSource;
  QRadioButton *rbtUseDataLinkFile;
  QComboBox *cbxDataLinkFile;
  QPushButton *btnBrowse;
  QRadioButton *rbtUseConnectionString;
  QLineEdit *edtConnectionString;
  QPushButton *btnBuild;
  QPushButton *btnSaveAsUDLFile;
  QPushButton *btnOk;
  QPushButton *btnCancel;

private:
  // The .udl files of the data-link folder, by name.
  void FillDataLinkFiles();
  // Enables each part for the checked choice and moves the focus to it.
  void ApplyRadioState();
  void UpdateSaveAsUDLFileState();
  // A password typed into the field goes to the cache and out of the field.
  void HidePasswordOfField();
  void btnBrowseClick();
  void btnBuildClick();
  void btnSaveAsUDLFileClick();
};

// Edits the string in the editor titled ATitle. False, the string untouched, when the edited
// string is the same connection (SameADOConnectionString, passwords aside); else the edited string
// is stored and true.
bool EditConnectionString(QString &AConnectionString, const QString &ATitle);
