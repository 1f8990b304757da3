#include "services/voxOpenProjectFromSQLDialogUnit.h"

#include "app/voxAppHelper.h"
#include "app/voxMessageDialog.h"

#include <QLineEdit>

TvoxOpenProjectFromSQLDialog::TvoxOpenProjectFromSQLDialog(QWidget *AOwner) : TvoxSQLProjectDialog(AOwner)
{
  setWindowTitle(QStringLiteral("Open"));
  edtvoxDenomination = new QLineEdit(this);
  edtvoxDenomination->setEnabled(false);
  connect(edtvoxDenomination, &QLineEdit::textChanged, this, [this] { NameFieldChanged(); });
  BuildForm(edtvoxDenomination, QStringLiteral("Open"));
}

QString TvoxOpenProjectFromSQLDialog::NameFieldText() const
{
  return edtvoxDenomination->text();
}

void TvoxOpenProjectFromSQLDialog::SetNameFieldText(const QString &AValue)
{
  edtvoxDenomination->setText(AValue);
}

QString TvoxOpenProjectFromSQLDialog::ListQuery() const
{
  return QStringLiteral("SELECT SzazDenomination, SzazDescription FROM zazGISProject ORDER BY SzazDenomination");
}

QString TvoxOpenProjectFromSQLDialog::MissingNameWarning() const
{
  return QStringLiteral("Project not selected!");
}

void TvoxOpenProjectFromSQLDialog::ShowMissingServer()
{
  ShowClassicMessageDialog(QStringLiteral("Missing DB server!"), mtError, TMsgDlgButtons(mbClose), 0, mbClose);
}

void TvoxOpenProjectFromSQLDialog::PrepareNameField()
{
  SetNameFieldText(QString());
}

void TvoxOpenProjectFromSQLDialog::NoFocusedRow()
{
  SetNameFieldText(QString());
}
