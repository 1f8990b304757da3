/*
 * Decides whether a value passes a field's checks and supplies the message when one fails. Check
 * turns the value into text, and passes picks the test by formula: a pattern, an ordered
 * comparison or a number test. The ordered families share relationInFamily and relationHolds,
 * which rely on the enumeration listing their six relations in one order. The compiled pattern is
 * cached in a mutable member without a lock, so one check must not be used from two threads at
 * once.
 */
#include "gis/core/GisLogging.h"
#include "gis/render/GisFormatSettings.h"
#include "gis/vector/GisFieldRegex.h"
#include "gis/vector/GisFieldRule.h"
#include "platform/rtl/SysUtils.h"

// Value checks: which formula passes which text.

namespace {

// The six relations of the ordered formula families, in their declaration order (EQ NE LT LE GT GE).
bool relationHolds(int relation, int comparison)
{
  switch (relation) {
  case 0: return comparison == 0;
  case 1: return comparison != 0;
  case 2: return comparison < 0;
  case 3: return comparison <= 0;
  case 4: return comparison > 0;
  default: return comparison >= 0;
  }
}

// The position of the formula within its family, -1 when it is not of it.
int relationInFamily(TGIS_FieldValueCheckFormula formula, TGIS_FieldValueCheckFormula familyEQ)
{
  // NumberLT is 2 past NumberEQ, so it gives relation 2, a comparison below zero; StringIn is 6
  // past StringEQ and gives -1.
  const int offset = int(formula) - int(familyEQ);
  return offset >= 0 && offset < 6 ? offset : -1;
}

bool numberOf(const QString &text, double &value)
{
  return TryStrToFloat(text, value, GisFormatSettings()->DecimalSeparator);
}

// The text a check looks at: "" for Null and Unassigned.
bool checkedText(const Variant &value, QString &text)
{
  if (value.IsNull() || value.IsEmpty()) {
    text.clear();
    return true;
  }
  try {
    text = value.AsString();
    return true;
  } catch (const Exception &) {
    return false;
  }
}

} // namespace

TGIS_FieldValueCheck::TGIS_FieldValueCheck(TGIS_FieldValueCheckMode mode, TGIS_FieldValueCheckFormula formula,
                                           const QString &content, const QString &message)
    : FMode(mode), FFormula(formula), FContent(content), FMessage(message)
{
}

TGIS_FieldValueCheck::~TGIS_FieldValueCheck() = default;

void TGIS_FieldValueCheck::SetContent(const QString &value)
{
  // The compiled pattern belongs to the old content and is dropped with it; setting an equal
  // content keeps it.
  if (value == FContent)
    return;
  FContent = value;
  FRegex.reset();
}

bool TGIS_FieldValueCheck::Check(const Variant &value, TGIS_FieldValueCheckMode mode, QString &message) const
{
  message.clear();
  if (mode != FMode && mode != gisFieldValueCheckMode_Both)
    return true;
  QString text;
  if (checkedText(value, text) && passes(text))
    return true;
  message = FMessage;
  return false;
}

bool TGIS_FieldValueCheck::passes(const QString &text) const
{
  if (FFormula == gisFieldValueCheckFormula_Required)
    return !text.isEmpty();
  // An empty text passes everything but Required, so an optional field may stay blank; the tests
  // below can assume a non-empty text.
  if (text.isEmpty())
    return true;
  if (FFormula == gisFieldValueCheckFormula_Regex)
    return matchesRegex(text);
  if (const int relation = relationInFamily(FFormula, gisFieldValueCheckFormula_StringEQ); relation >= 0)
    return relationHolds(relation, text.compare(FContent, Qt::CaseSensitive));
  if (const int relation = relationInFamily(FFormula, gisFieldValueCheckFormula_TextEQ); relation >= 0)
    return relationHolds(relation, CompareText(text, FContent));
  double number = 0;
  if (FFormula == gisFieldValueCheckFormula_NumberRequired)
    return numberOf(text, number);
  if (const int relation = relationInFamily(FFormula, gisFieldValueCheckFormula_NumberEQ); relation >= 0) {
    double bound = 0;
    // A bound that is not a number fails each non-empty value. With the bound 10, NumberLT passes
    // "9", while StringLT fails it because "9" sorts after "10" as text.
    if (!numberOf(text, number) || !numberOf(FContent, bound))
      return false;
    return relationHolds(relation, number < bound ? -1 : (number > bound ? 1 : 0));
  }
  // Expressions, lists and dates are kept for the editors that use them; they accept every value.
  return true;
}

bool TGIS_FieldValueCheck::matchesRegex(const QString &text) const
{
  // An invalid pattern is kept too, so its warning is logged once and not for each value.
  if (!FRegex) {
    FRegex = std::make_unique<TGIS_FieldRegex>(FContent);
    if (!FRegex->IsValid())
      qCWarning(GisLog).noquote() << QStringLiteral("Field check pattern \"%1\" is invalid: %2")
                                         .arg(FContent, FRegex->Error());
  }
  if (!FRegex->IsValid())
    return false;
  if (FRegex->MatchesWhole(text))
    return true;
  // MatchesWhole gives false for a plain mismatch as well; only a non-empty error marks a match
  // that could not be decided.
  if (!FRegex->Error().isEmpty())
    qCWarning(GisLog).noquote() << QStringLiteral("Field check pattern \"%1\" could not be matched: %2")
                                       .arg(FContent, FRegex->Error());
  return false;
}

bool TGIS_FieldValueChecks::Check(const Variant &value, TGIS_FieldValueCheckMode mode, QString &message) const
{
  // Stopping at the first failure keeps its message, since the next check would clear it.
  for (const auto &check : FChecks)
    if (!check->Check(value, mode, message))
      return false;
  message.clear();
  return true;
}
