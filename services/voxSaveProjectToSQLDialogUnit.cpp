/*
 * Limits the length of a project name and keeps control characters out of it. A changed text
 * reaches NameTextChanged, which either records it as the last accepted text or puts that record
 * back in the field. The restored text comes through the same method and passes.
 */
#include "services/voxSaveProjectToSQLDialogUnit.h"

namespace {

// The longest name the store's table holds.
constexpr int kSavedProjectNameMaxLength = 260;

// Tab and line feed have the category Other_Control; the line and paragraph separators have
// categories of their own, so they are compared by value.
bool HoldsControlCharacter(const QString &AText)
{
  for (const QChar c : AText)
    if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
      return true;
  return false;
}

} // namespace

TvoxSaveProjectToSQLDialog::TvoxSaveProjectToSQLDialog(QWidget *AOwner) : TvoxSQLSaveDialog(AOwner)
{
  cbxvoxDenomination->lineEdit()->setMaxLength(kSavedProjectNameMaxLength);
  BuildSaveForm();
}

void TvoxSaveProjectToSQLDialog::SetDenomination(const QString &AValue)
{
  SetNameFieldText(AValue);
  AddToNameList(AValue);
}

void TvoxSaveProjectToSQLDialog::SetNameFieldText(const QString &AValue)
{
  cbxvoxDenomination->setCurrentText(AValue.left(kSavedProjectNameMaxLength));
}

QString TvoxSaveProjectToSQLDialog::ListQuery() const
{
  return QStringLiteral("SELECT SzazDenomination, SzazDescription FROM zazGISProject");
}

void TvoxSaveProjectToSQLDialog::NameTextChanged(const QString &AText)
{
  if (HoldsControlCharacter(AText)) {
    cbxvoxDenominationPropertiesValidate(AText);
    return;
  }
  // Recorded only after the check, so the text to fall back on is free of control characters.
  FAcceptedText = AText;
  NameFieldChanged();
}

void TvoxSaveProjectToSQLDialog::cbxvoxDenominationPropertiesValidate(const QString &ATyped)
{
  (void)ATyped;
  RefuseTypedName(FAcceptedText);
}
