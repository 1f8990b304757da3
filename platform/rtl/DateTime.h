#pragma once

#include <QString>

#include <cstdint>

class QDateTime;

// A date and time as days since 1899-12-30 00:00 (1899-12-31 is 1.0). Before that day the
// integral part counts days back while the fraction still runs forward from midnight
// (-1.25 is 1899-12-29 06:00).
using TDateTime = double;

// EConvertError "Invalid argument to date encode" / "... time encode" for impossible values.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
bool TryEncodeDate(int year, int month, int day, TDateTime &value);
bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime &value);
void DecodeDate(TDateTime value, int &year, int &month, int &day);
// Milliseconds are rounded to the nearest; a value a hair before midnight stays 23:59:59.999.
void DecodeTime(TDateTime value, int &hour, int &minute, int &second, int &millisecond);

TDateTime Now();
TDateTime Date();

// Local wall-clock conversions (no time zone is applied).
QDateTime DateTimeToQDateTime(TDateTime value);
TDateTime QDateTimeToDateTime(const QDateTime &value);

// "yyyy-mm-dd hh:nn:ss", the time left out at midnight exactly.
QString DateTimeToStr(TDateTime value);
// Reads "yyyy-mm-dd" with an optional " hh:nn[:ss[.zzz]]" (or "T" before the time).
bool TryStrToDateTime(const QString &text, TDateTime &value);
// EConvertError "'x' is not a valid date and time".
TDateTime StrToDateTime(const QString &text);
