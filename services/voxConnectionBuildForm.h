#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// Builds an ODBC connection string in a small form: the driver (from the installed ODBC drivers),
// server, port, database, user and password (never shown), with a connection test. Items of the
// given string that the form does not cover are kept after its own.
class TvoxConnectionBuildForm : public QDialog
{
public:
  TvoxConnectionBuildForm(QWidget *AOwner, const QString &AConnectionString);

  // The string the fields make, with the typed password.
  QString ConnectionString() const;

  QComboBox *cbxDriver;
  QLineEdit *edtServer;
  QSpinBox *spePort;
  QLineEdit *edtDatabase;
  QLineEdit *edtUser;
  QLineEdit *edtPassword;
  QPushButton *btnTest;
  QPushButton *btnOk;
  QPushButton *btnCancel;

private:
  // Opens a connection with the string: a notice when it works, else the error, its password masked.
  void TestConnection();

  // The given items that no field stands for.
  QString FOtherItems;
};

// Runs the form on the string; the built string (with its password) when the person confirms, the
// given one otherwise. Replaceable, so that tests can answer for a person.
extern QString (*voxBuildConnectionString)(QWidget *AOwner, const QString &AConnectionString);
