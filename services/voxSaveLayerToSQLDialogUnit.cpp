#include "services/voxSaveLayerToSQLDialogUnit.h"

#include "app/voxAppHelper.h"
#include "gis/sources/sql/GisSqlNames.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <functional>

namespace {

const QString kSafeLayerNamePrefix = QStringLiteral("LAYER");

QString SafeLayerName(const QString &AText)
{
  return GisSqlSafeNameEx(AText, kSafeLayerNamePrefix);
}

// The name mask, which hands on every text it refuses.
class TvoxLayerNameValidator : public QRegularExpressionValidator
{
public:
  explicit TvoxLayerNameValidator(QObject *AParent)
      : QRegularExpressionValidator(QRegularExpression(QStringLiteral("[a-zA-Z_][a-zA-Z0-9_]+")), AParent)
  {
  }

  std::function<void(const QString &)> OnRejected;

  State validate(QString &AInput, int &APos) const override
  {
    const State state = QRegularExpressionValidator::validate(AInput, APos);
    if (state == Invalid && OnRejected)
      OnRejected(AInput);
    return state;
  }
};

} // namespace

TvoxSaveLayerToSQLDialog::TvoxSaveLayerToSQLDialog(QWidget *AOwner) : TvoxSQLLayerDialog(AOwner, sltLayerTypeVector)
{
  setWindowTitle(QStringLiteral("Save as..."));
  cbxvoxDenomination = new QComboBox(this);
  cbxvoxDenomination->setEditable(true);
  cbxvoxDenomination->setInsertPolicy(QComboBox::NoInsert);
  cbxvoxDenomination->lineEdit()->setPlaceholderText(QStringLiteral("<Enter unique Name>"));
  auto *validator = new TvoxLayerNameValidator(this);
  validator->OnRejected = [this](const QString &ARejected) {
    // Names the dialog puts in the field itself are made safe when read; the person's edits are
    // answered after the field has turned them down, so that it can take the replacement.
    if (FSettingName)
      return;
    QMetaObject::invokeMethod(
        this, [this, ARejected] { cbxvoxDenominationPropertiesValidate(ARejected); }, Qt::QueuedConnection);
  };
  cbxvoxDenomination->setValidator(validator);
  cbxvoxDenomination->setEnabled(false);
  connect(cbxvoxDenomination, &QComboBox::currentTextChanged, this, [this] { NameFieldChanged(); });
  BuildForm(cbxvoxDenomination, QStringLiteral("Save"), edtFilter);
  setTabOrder(cbxvoxDenomination, btnConfirm);
}

QString TvoxSaveLayerToSQLDialog::Denomination() const
{
  return SafeLayerName(NameFieldText());
}

void TvoxSaveLayerToSQLDialog::SetDenomination(const QString &AValue)
{
  SetNameFieldText(SafeLayerName(AValue));
  const QString text = NameFieldText();
  if (cbxvoxDenomination->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
    cbxvoxDenomination->addItem(text);
}

QString TvoxSaveLayerToSQLDialog::NameFieldText() const
{
  return cbxvoxDenomination->currentText();
}

void TvoxSaveLayerToSQLDialog::SetNameFieldText(const QString &AValue)
{
  const bool setting = FSettingName;
  FSettingName = true;
  cbxvoxDenomination->setCurrentText(AValue);
  FSettingName = setting;
}

QString TvoxSaveLayerToSQLDialog::MissingNameWarning() const
{
  return QStringLiteral("Please enter a name!");
}

void TvoxSaveLayerToSQLDialog::ShowMissingServer()
{
  voxAppHelper().ShowErrorMessage(QStringLiteral("Missing DB server!"));
}

void TvoxSaveLayerToSQLDialog::PrepareNameField()
{
  if (cbxvoxDenomination->count() > 0)
    SetNameFieldText(cbxvoxDenomination->itemText(0));
  else
    FSQLLayerType = sltLayerTypeUnknown;
}

void TvoxSaveLayerToSQLDialog::ListOpenedChanged(bool AOpen)
{
  cbxvoxDenomination->setEnabled(AOpen);
}

void TvoxSaveLayerToSQLDialog::cbxvoxDenominationPropertiesValidate(const QString &ARejected)
{
  voxAppHelper().ShowErrorMessage(QStringLiteral("Invalid input!"));
  if (!QApplication::closingDown())
    cbxvoxDenomination->setFocus();
  QLineEdit *field = cbxvoxDenomination->lineEdit();
  field->setText(SafeLayerName(ARejected));
  field->selectAll();
}
