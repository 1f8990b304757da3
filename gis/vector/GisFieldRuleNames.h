#pragma once

#include "gis/vector/GisFieldRule.h"

#include <QString>

#include <optional>

// The names the field rules side file gives the enumerations; look-ups by name are exact.

QString GisFieldValueCheckModeName(TGIS_FieldValueCheckMode mode);
std::optional<TGIS_FieldValueCheckMode> GisFieldValueCheckModeByName(const QString &name);

// "Required", "Regex", ..., "DateGE".
QString GisFieldValueCheckFormulaName(TGIS_FieldValueCheckFormula formula);
std::optional<TGIS_FieldValueCheckFormula> GisFieldValueCheckFormulaByName(const QString &name);

QString GisFieldValuesModeName(TGIS_FieldValuesMode mode);
std::optional<TGIS_FieldValuesMode> GisFieldValuesModeByName(const QString &name);
