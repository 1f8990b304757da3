#pragma once

#include "platform/rtl/Variant.h"

#include <QString>

struct TGIS_FormatSettings;

// A number written by a pattern: a standard one (a letter of "CDEFGNPRX", either case, with an
// optional precision) or a custom one of "0" and "#" placeholders in up to three ";" sections.
// The value is an integer or a float variant; integers stay exact. Raises on failure (a custom
// section with more than 20 fraction placeholders, a value out of range, a non-finite value in a
// custom pattern, a section that would write more than 1024 characters); the caller turns that
// into "ERR".
QString GisFormatNumber(const QString &format, const Variant &value, const TGIS_FormatSettings &settings);
