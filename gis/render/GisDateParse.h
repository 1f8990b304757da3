#pragma once

#include "platform/rtl/DateTime.h"

#include <QString>

struct TGIS_FormatSettings;

// A date, optionally followed by a time, read as the user writes them: the date's day, month and
// year in the order of the settings' short date pattern, separated by any non-digit; a year of
// one or two digits falls into the fifty years either side of the current year; a missing year is
// the current one. A date whose first number has four digits is read year first (2024-03-01). The
// time is hours, minutes and optional seconds with an optional AM/PM word of the settings. Only
// numeric dates are read; False for anything else or an impossible date.
bool GisTryStrToDateTime(const QString &text, const TGIS_FormatSettings &settings, TDateTime &value);
