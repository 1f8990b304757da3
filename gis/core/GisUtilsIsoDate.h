#pragma once

#include "platform/rtl/DateTime.h"

#include <QString>

// Date-times as ISO 8601 text, as exchange formats carry attribute values.

// The current difference UTC minus local time in minutes (daylight saving included when in
// force): -120 in a zone two hours ahead of UTC.
int GisTimeZoneBias();

// The date as yyyy-mm-dd (the year with at least four digits); precision 1 adds "T" hh:nn,
// 2 ":" ss, 3 "." and the milliseconds with three digits. With withZone and a precision of at
// least 1 the local zone follows: "Z" at UTC, else "+hh:mm" ahead of UTC or "-hh:mm" behind it.
// A negative precision counts as 0.
QString GisDateTimeToIso(TDateTime value, int precision, bool withZone);

// The date-time of an ISO 8601 text; never raises. A text that reads as a number is that number
// of days ("2020" is day 2020). Otherwise: an optional "-" (skipped), yyyy-mm-dd, optionally "T"
// hh:mm, optionally ":" ss and then "." and a fraction, then optionally "Z" (ending the text) or
// a zone "+hh:mm" / "-hh:mm" within -12:00 to +14:00. The digits of the fraction count as
// milliseconds (".5" is 5 ms, ".500" 500 ms), so they are read back as written. The zone is
// checked but not applied: the result is the fields as written. Anything else, or fields that
// are no valid date and time, gives 0.
TDateTime GisIsoToDateTime(const QString &text);
