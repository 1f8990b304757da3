#pragma once

#include "platform/rtl/Variant.h"

#include <QString>

struct TGIS_FormatSettings;

// Writes one value by a pattern, for label templates and SQL date literals. The value's kind picks
// the pattern language:
// - integers and floats (currency as a float): a standard pattern, a letter of "CDEFGNPRX" (either
//   case) with an optional precision ("F2", "N0", "X8"), or a custom one of "0" and "#"
//   placeholders ("0.00", "#,##0", "0.0;(0.0);zero"); in a custom pattern "," and "." both end the
//   integer part and neither groups thousands;
// - dates: a standard one-letter pattern ("d", "G", "s", "u", ...) or runs of the letters d f F g
//   h H K m M s t y z ("yyyy-MM-dd HH:mm:ss.fff"), every other character written as it stands;
// - Booleans: "true text;false text";
// - texts: a selection of characters, [start]["$" or "S" (upper case) or "s" (lower case)][end],
//   negative positions counting from the end, with "H" escaping "<" and ">"; any other character
//   makes the pattern itself the result.
// An empty pattern gives the value's plain text; Null, Empty and other kinds give an empty text.
// Never raises: any failure gives "ERR".
class TGIS_StringFormat
{
public:
  // With the process-wide format settings (GisFormatSettings).
  static QString Format(const QString &format, const Variant &value);
  static QString Format(const QString &format, const Variant &value, const TGIS_FormatSettings &settings);
};
