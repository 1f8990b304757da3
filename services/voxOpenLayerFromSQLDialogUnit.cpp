#include "services/voxOpenLayerFromSQLDialogUnit.h"

#include "app/voxAppHelper.h"

#include <QComboBox>
#include <QLineEdit>

TvoxOpenLayerFromSQLDialog::TvoxOpenLayerFromSQLDialog(QWidget *AOwner) : TvoxSQLLayerDialog(AOwner, sltLayerTypeAll)
{
  setWindowTitle(QStringLiteral("Open"));
  edtvoxDenomination = new QLineEdit(this);
  edtvoxDenomination->setEnabled(false);
  connect(edtvoxDenomination, &QLineEdit::textChanged, this, [this] { NameFieldChanged(); });
  BuildForm(edtvoxDenomination, QStringLiteral("Open"), edtFilter);
}

QString TvoxOpenLayerFromSQLDialog::NameFieldText() const
{
  return edtvoxDenomination->text();
}

void TvoxOpenLayerFromSQLDialog::SetNameFieldText(const QString &AValue)
{
  edtvoxDenomination->setText(AValue);
}

QString TvoxOpenLayerFromSQLDialog::MissingNameWarning() const
{
  return QStringLiteral("Layer not selected!");
}

void TvoxOpenLayerFromSQLDialog::ShowMissingServer()
{
  voxAppHelper().ShowErrorMessage(QStringLiteral("Missing DB server!"));
}

void TvoxOpenLayerFromSQLDialog::PrepareNameField()
{
  SetNameFieldText(QString());
  FSQLLayerType = sltLayerTypeUnknown;
}

void TvoxOpenLayerFromSQLDialog::NoFocusedRow()
{
  TvoxSQLLayerDialog::NoFocusedRow();
  SetNameFieldText(QString());
}
