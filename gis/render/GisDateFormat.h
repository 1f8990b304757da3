#pragma once

#include "platform/rtl/DateTime.h"

#include <QString>

struct TGIS_FormatSettings;

// A date and time written by a pattern: a standard one-letter pattern ("d", "D", "f", "F", "g",
// "G", "M", "m", "O", "o", "R", "r", "s", "t", "T", "u", "U", "Y", "y") or a custom pattern of
// letter runs ("yyyy-MM-dd HH:mm:ss.fff"); see TGIS_StringFormat. Raises for a value that is no
// valid date (outside the years 1 to 9999, or not finite).
QString GisFormatDateTime(const QString &format, TDateTime value, const TGIS_FormatSettings &settings);
