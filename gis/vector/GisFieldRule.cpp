/*
 * Turns a value entered for a field into the one to store, and a stored value into the one to
 * show. On the way in, ResolveSet runs the checks on the entered value and looks up an alias only
 * after they pass. On the way out, ResolveGet takes the stored value as text, swaps in its alias
 * and hands the result to shownValue, which converts it by field type. A text that does not
 * convert ends in raiseWrongValue.
 */
#include "gis/vector/GisFieldRule.h"

#include "gis/core/GisException.h"
#include "gis/vector/GisFieldInfo.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisUtilsNumbers.h"
#include "gis/render/GisDateParse.h"
#include "gis/render/GisFormatSettings.h"
#include "gis/vector/GisFieldRegex.h"
#include "platform/rtl/Math.h"

#include <algorithm>

// The rule of a field: aliases both ways, and the shown value converted to the field's type.

namespace {

[[noreturn]] void raiseWrongValue(const QString &text)
{
  throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_WRONGVALUE), text, 0);
}

double shownNumber(const QString &text)
{
  try {
    // An empty text counts as 0, so it shows as zero in a numeric field instead of raising.
    return GisStrToFloatAnySep(text.isEmpty() ? QStringLiteral("0") : text);
  } catch (const Exception &) {
    raiseWrongValue(text);
  }
}

Variant shownBoolean(const QString &text)
{
  if (text.isEmpty())
    return Variant(false);
  // Only the first character decides, so "Yes" and "true" give true and "no" gives false. A
  // character outside Latin-1 becomes the null character, not the digit, and raises.
  switch (text[0].toLatin1()) {
  case '0': case 'F': case 'f': case 'N': case 'n':
    return Variant(false);
  case '1': case 'T': case 't': case 'Y': case 'y':
    return Variant(true);
  default:
    raiseWrongValue(text);
  }
}

Variant shownDate(const QString &text)
{
  if (text.isEmpty())
    return Variant::FromDate(Now());
  TDateTime value = 0;
  if (!GisTryStrToDateTime(text, *GisFormatSettings(), value))
    raiseWrongValue(text);
  return Variant::FromDate(value);
}

Variant shownValue(const QString &text, const TGIS_FieldInfo &field)
{
  switch (field.FieldType()) {
  case gisFieldTypeNumber: {
    const double number = shownNumber(text);
    // With zero decimals the result is a 64-bit integer. Otherwise the clamp keeps the digit count
    // within -20 to 20, so a field with 25 places is rounded as if it had 20.
    if (field.Decimal() == 0)
      return Variant(int64_t(Round(number)));
    // Rounded to the field's decimal places.
    return Variant(GisRoundToDigits(std::clamp(field.Decimal(), -20, 20), number));
  }
  case gisFieldTypeFloat:
    return Variant(shownNumber(text));
  case gisFieldTypeBoolean:
    return shownBoolean(text);
  case gisFieldTypeDate:
    return shownDate(text);
  case gisFieldTypeString:
  default:
    return Variant(text);
  }
}

} // namespace

QString TGIS_FieldValueAliases::ResolveGet(const QString &stored) const
{
  for (const auto &alias : FAliases)
    if (alias->Value() == stored)
      return alias->Alias();
  return stored;
}

Variant TGIS_FieldValueAliases::ResolveSet(const Variant &value) const
{
  for (const auto &alias : FAliases) {
    // The try sits inside the loop, so one alias that cannot be compared does not end the search
    // through the rest.
    try {
      if (Variant(alias->Alias()) == value)
        return Variant(alias->Value());
    } catch (const Exception &) {
      // A word against a value it cannot be compared with (a number, a date) is no match.
    }
  }
  return value;
}

TGIS_FieldValues::TGIS_FieldValues(TGIS_FieldValuesMode mode, const QString &defaultValue) : FMode(mode)
{
  if (!defaultValue.isEmpty())
    FDefaultValue = Variant(defaultValue);
}

void TGIS_FieldValues::SetMode(TGIS_FieldValuesMode value)
{
  FMode = value;
  FItems.clear();
}

TGIS_FieldRule::TGIS_FieldRule()
    : FValueChecks(std::make_unique<TGIS_FieldValueChecks>()),
      FValueAliases(std::make_unique<TGIS_FieldValueAliases>()),
      FValues(std::make_unique<TGIS_FieldValues>())
{
}

TGIS_FieldRule::~TGIS_FieldRule() = default;

bool TGIS_FieldRule::ResolveSet(const Variant &value, Variant &toStore, QString &message) const
{
  // The checks see Null and Unassigned as empty text, but the alias look-up and toStore below use
  // the original value, so checking does not turn a Null into an empty string.
  const Variant checked = value.IsNull() || value.IsEmpty() ? Variant(QString()) : value;
  if (!FValueChecks->Check(checked, gisFieldValueCheckMode_Both, message)) {
    toStore = value;
    return false;
  }
  toStore = FValueAliases->ResolveSet(value);
  return true;
}

void TGIS_FieldRule::ResolveGet(const Variant &stored, const TGIS_FieldInfo *field, Variant &toShow) const
{
  if (stored.IsNull() || stored.IsEmpty()) {
    toShow = stored;
    return;
  }
  QString text;
  try {
    text = stored.AsString();
  } catch (const Exception &) {
    raiseWrongValue(VarTypeName(stored.VarType()));
  }
  const QString shown = FValueAliases->ResolveGet(text);
  toShow = field ? shownValue(shown, *field) : Variant(shown);
}

bool TGIS_FieldRule::Check(const Variant &value, TGIS_FieldValueCheckMode mode, QString &message) const
{
  return FValueChecks->Check(value, mode, message);
}
