#include "services/voxSaveLayerToSQLDialogUnit.h"

#include "gis/sources/sql/GisSqlNames.h"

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

TvoxSaveLayerToSQLDialog::TvoxSaveLayerToSQLDialog(QWidget *AOwner) : TvoxSQLSaveDialog(AOwner, sltLayerTypeVector)
{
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
  BuildSaveForm(edtFilter);
}

QString TvoxSaveLayerToSQLDialog::Denomination() const
{
  return SafeLayerName(NameFieldText());
}

void TvoxSaveLayerToSQLDialog::SetDenomination(const QString &AValue)
{
  SetNameFieldText(SafeLayerName(AValue));
  AddToNameList(NameFieldText());
}

void TvoxSaveLayerToSQLDialog::SetNameFieldText(const QString &AValue)
{
  const bool setting = FSettingName;
  FSettingName = true;
  cbxvoxDenomination->setCurrentText(AValue);
  FSettingName = setting;
}

void TvoxSaveLayerToSQLDialog::PrepareNameField()
{
  if (cbxvoxDenomination->count() == 0)
    FSQLLayerType = sltLayerTypeUnknown;
  TvoxSQLSaveDialog::PrepareNameField();
}

void TvoxSaveLayerToSQLDialog::cbxvoxDenominationPropertiesValidate(const QString &ARejected)
{
  RefuseTypedName(SafeLayerName(ARejected));
}
