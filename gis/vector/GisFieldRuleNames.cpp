/*
 * Converts the field rule enumerations to the names used in the side file and back. Each public
 * function passes one table to nameIn or valueIn, so writing and reading share the same spelling.
 * A value outside its table gives an empty name and an unknown name gives no value; neither
 * raises, which leaves the handling to the caller.
 */
#include "gis/vector/GisFieldRuleNames.h"

#include <array>

namespace {

// Names in declaration order of their enumeration.
constexpr std::array<const char16_t *, 3> checkModeNames = {u"AfterEdit", u"OnEdit", u"Both"};

// The position is the enumerator's number, so StringLT, number 5, must stand sixth. Inserting an
// enumerator without its name at the same place would shift the later names in written files.
constexpr std::array<const char16_t *, 31> formulaNames = {
    u"Required",       u"Regex",    u"Expression", u"StringEQ", u"StringNE", u"StringLT", u"StringLE",
    u"StringGT",       u"StringGE", u"StringIn",   u"TextEQ",   u"TextNE",   u"TextLT",   u"TextLE",
    u"TextGT",         u"TextGE",   u"TextIn",     u"NumberRequired",        u"NumberEQ", u"NumberNE",
    u"NumberLT",       u"NumberLE", u"NumberGT",   u"NumberGE", u"DateRequired",          u"DateEQ",
    u"DateNE",         u"DateLT",   u"DateLE",     u"DateGT",   u"DateGE"};

constexpr std::array<const char16_t *, 4> valuesModeNames = {u"SelectList", u"MultiLine", u"Edit", u"Hidden"};

template <typename Enum, std::size_t N>
QString nameIn(const std::array<const char16_t *, N> &names, Enum value)
{
  // A negative value becomes a huge unsigned index, so this single comparison bounds both ends.
  const auto index = std::size_t(value);
  return index < N ? QString::fromUtf16(names[index]) : QString();
}

template <typename Enum, std::size_t N>
std::optional<Enum> valueIn(const std::array<const char16_t *, N> &names, const QString &name)
{
  // The comparison is case-sensitive: "regex" does not find "Regex".
  for (std::size_t index = 0; index < N; ++index)
    if (name == QStringView(names[index]))
      return Enum(index);
  return std::nullopt;
}

} // namespace

QString GisFieldValueCheckModeName(TGIS_FieldValueCheckMode mode)
{
  return nameIn(checkModeNames, mode);
}

std::optional<TGIS_FieldValueCheckMode> GisFieldValueCheckModeByName(const QString &name)
{
  return valueIn<TGIS_FieldValueCheckMode>(checkModeNames, name);
}

QString GisFieldValueCheckFormulaName(TGIS_FieldValueCheckFormula formula)
{
  return nameIn(formulaNames, formula);
}

std::optional<TGIS_FieldValueCheckFormula> GisFieldValueCheckFormulaByName(const QString &name)
{
  return valueIn<TGIS_FieldValueCheckFormula>(formulaNames, name);
}

QString GisFieldValuesModeName(TGIS_FieldValuesMode mode)
{
  return nameIn(valuesModeNames, mode);
}

std::optional<TGIS_FieldValuesMode> GisFieldValuesModeByName(const QString &name)
{
  return valueIn<TGIS_FieldValuesMode>(valuesModeNames, name);
}
