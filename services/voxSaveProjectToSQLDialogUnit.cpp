#include "services/voxSaveProjectToSQLDialogUnit.h"

#include "app/voxAppHelper.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The longest name the store's table holds.
constexpr int kSavedProjectNameMaxLength = 260;

bool HoldsControlCharacter(const QString &AText)
{
  for (const QChar c : AText)
    if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
      return true;
  return false;
}

} // namespace

TvoxSaveProjectToSQLDialog::TvoxSaveProjectToSQLDialog(QWidget *AOwner) : TvoxSQLProjectDialog(AOwner)
{
  setWindowTitle(QStringLiteral("Save as..."));
  cbxvoxDenomination = new QComboBox(this);
  cbxvoxDenomination->setEditable(true);
  cbxvoxDenomination->setInsertPolicy(QComboBox::NoInsert);
  cbxvoxDenomination->lineEdit()->setMaxLength(kSavedProjectNameMaxLength);
  cbxvoxDenomination->lineEdit()->setPlaceholderText(QStringLiteral("<Enter unique Name>"));
  cbxvoxDenomination->setEnabled(false);
  connect(cbxvoxDenomination, &QComboBox::currentTextChanged, this, [this](const QString &AText) {
    if (HoldsControlCharacter(AText)) {
      cbxvoxDenominationPropertiesValidate(AText);
      return;
    }
    FAcceptedText = AText;
    NameFieldChanged();
  });
  BuildForm(cbxvoxDenomination, QStringLiteral("Save"));
  setTabOrder(cbxvoxDenomination, btnConfirm);
}

void TvoxSaveProjectToSQLDialog::SetDenomination(const QString &AValue)
{
  SetNameFieldText(AValue);
  if (cbxvoxDenomination->findText(AValue, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
    cbxvoxDenomination->addItem(AValue);
}

QString TvoxSaveProjectToSQLDialog::NameFieldText() const
{
  return cbxvoxDenomination->currentText();
}

void TvoxSaveProjectToSQLDialog::SetNameFieldText(const QString &AValue)
{
  cbxvoxDenomination->setCurrentText(AValue.left(kSavedProjectNameMaxLength));
}

QString TvoxSaveProjectToSQLDialog::ListQuery() const
{
  return QStringLiteral("SELECT SzazDenomination, SzazDescription FROM zazGISProject");
}

QString TvoxSaveProjectToSQLDialog::MissingNameWarning() const
{
  return QStringLiteral("Please enter a name!");
}

void TvoxSaveProjectToSQLDialog::ShowMissingServer()
{
  voxAppHelper().ShowErrorMessage(QStringLiteral("Missing DB server!"));
}

void TvoxSaveProjectToSQLDialog::PrepareNameField()
{
  if (cbxvoxDenomination->count() > 0)
    SetNameFieldText(cbxvoxDenomination->itemText(0));
}

void TvoxSaveProjectToSQLDialog::ListOpenedChanged(bool AOpen)
{
  cbxvoxDenomination->setEnabled(AOpen);
}

void TvoxSaveProjectToSQLDialog::cbxvoxDenominationPropertiesValidate(const QString &ATyped)
{
  (void)ATyped;
  voxAppHelper().ShowErrorMessage(QStringLiteral("Invalid input!"));
  if (!QApplication::closingDown())
    cbxvoxDenomination->setFocus();
  const QString previous = FAcceptedText;
  cbxvoxDenomination->lineEdit()->setText(previous);
  cbxvoxDenomination->lineEdit()->selectAll();
}
