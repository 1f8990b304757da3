/*
 * Writes a date and time as text from a pattern. A lone standard letter goes to Standard, which
 * mostly hands the settings' own patterns to Custom; other formats go to Custom directly. Custom
 * cuts the pattern into runs of one letter and Run turns a run into text, working on fields that
 * PartsOf has decoded and range-checked beforehand. Names, separators and the time zone come from
 * the settings passed in, and nothing is kept between calls.
 */
#include "gis/render/GisDateFormat.h"

#include "gis/render/GisFormatSettings.h"
#include "platform/rtl/Exception.h"

#include <QDateTime>

#include <cmath>

namespace {

// 0001-01-01 and the day after 9999-12-31.
constexpr double kMinDateTime = -693593.0;
constexpr double kMaxDateTime = 2958466.0;

// Month counts from 1 while the name arrays in the settings count from 0, hence the "- 1" wherever
// a month name is looked up.
struct TParts
{
  int Year, Month, Day, Hour, Minute, Second, Millisecond;
  int DayOfWeek;  // 0 Sunday to 6 Saturday
};

TParts PartsOf(TDateTime value)
{
  // The upper bound is excluded, so 9999-12-31 23:59 passes and the midnight after it raises. NaN
  // needs the finite test, since both comparisons are false for it.
  if (!std::isfinite(value) || value < kMinDateTime || value >= kMaxDateTime)
    throw EConvertError(QStringLiteral("Invalid date"));
  TParts p;
  DecodeDate(value, p.Year, p.Month, p.Day);
  DecodeTime(value, p.Hour, p.Minute, p.Second, p.Millisecond);
  // Qt numbers Monday 1 to Sunday 7; the remainder turns Sunday into 0 and leaves the others,
  // which gives the index into the day names.
  p.DayOfWeek = DateTimeToQDateTime(value).date().dayOfWeek() % 7;
  return p;
}

QString Digits(int value, int width)
{
  // Pads but does not cut: 7 in width 2 gives "07", while 2024 in width 2 would stay "2024".
  return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

// The last count characters of "00000" followed by the year's digits; a run of three writes four
// digits from the year 1000 on.
QString YearRun(int year, int count)
{
  // A single letter drops the leading zero only for the years 1 to 9 and 2001 to 2009: 2005 gives
  // "5", but 1905 gives "05" and 2000 gives "00".
  if (count == 1) {
    if (year <= 9)
      return QString::number(year);
    if (year >= 2001 && year <= 2009)
      return QString::number(year - 2000);
    return Digits(year % 100, 2);
  }
  if (count == 3 && year >= 1000)
    count = 4;
  // For 2024 two letters give "24" and five give "02024"; for the year 45 three give "045".
  return (QStringLiteral("00000") + QString::number(year)).right(count);
}

// The milliseconds as three digits followed by zeros, cut to count digits.
QString FractionRun(int millisecond, int count, int most)
{
  // Cuts instead of rounding: 45 ms is "0450000000" before the cut, so two letters give "04". The
  // limit most caps longer runs.
  return (Digits(millisecond, 3) + QStringLiteral("0000000")).left(std::min(count, most));
}

int Hour12(int hour)
{
  const int h = hour % 12;
  // Midnight and noon both leave remainder 0 and are shown as 12; 13 becomes 1.
  return h == 0 ? 12 : h;
}

// Longer runs than a letter knows fall into its last form, so "HHH" writes the same two digits as
// "HH", and five "d" the long day name as four do.
QString Run(QChar letter, int count, const TParts &p, const TGIS_FormatSettings &s)
{
  switch (letter.unicode()) {
  case u'd':
    if (count == 1)
      return QString::number(p.Day);
    if (count == 2)
      return Digits(p.Day, 2);
    return count == 3 ? s.ShortDayNames[size_t(p.DayOfWeek)] : s.LongDayNames[size_t(p.DayOfWeek)];
  case u'f':
    return FractionRun(p.Millisecond, count, 7);
  case u'F':
    return FractionRun(p.Millisecond, count, 3);
  case u'h':
    return count == 1 ? QString::number(Hour12(p.Hour)) : Digits(Hour12(p.Hour), 2);
  case u'H':
    return count == 1 ? QString::number(p.Hour) : Digits(p.Hour, 2);
  case u'm':
    return count == 1 ? QString::number(p.Minute) : Digits(p.Minute, 2);
  case u'M':
    if (count == 1)
      return QString::number(p.Month);
    if (count == 2)
      return Digits(p.Month, 2);
    return count == 3 ? s.ShortMonthNames[size_t(p.Month - 1)] : s.LongMonthNames[size_t(p.Month - 1)];
  case u's':
    return count == 1 ? QString::number(p.Second) : Digits(p.Second, 2);
  case u't': {
    const QString &text = p.Hour < 12 ? s.TimeAMString : s.TimePMString;
    return count == 1 ? text.left(1) : text;
  }
  case u'y':
    return YearRun(p.Year, count);
  default:  // g, K, z
    return QString();
  }
}

bool IsPatternLetter(QChar c)
{
  // Case matters: "D", "Y" or "S" in a custom pattern are copied as plain text.
  return QStringLiteral("dfghmstyzFHKM").contains(c);
}

// Runs of the same pattern letter; every other character as it stands (no quoting, no escapes).
QString Custom(const QString &format, const TParts &p, const TGIS_FormatSettings &s)
{
  QString result;
  qsizetype i = 0;
  while (i < format.size()) {
    const QChar c = format[i];
    if (!IsPatternLetter(c)) {
      result += c;
      ++i;
      continue;
    }
    qsizetype end = i + 1;
    while (end < format.size() && format[end] == c)
      ++end;
    // For "yyyy-MM" this is called with "y" and 4, then with "M" and 2; the hyphen between them
    // was copied above.
    result += Run(c, int(end - i), p, s);
    i = end;
  }
  return result;
}

// Hours, minutes and seconds on the 24-hour clock joined by the locale's time separator.
QString ClockTime(const TParts &p, const TGIS_FormatSettings &s)
{
  return Digits(p.Hour, 2) + s.TimeSeparator + Digits(p.Minute, 2) + s.TimeSeparator + Digits(p.Second, 2);
}

QString IsoDate(const TParts &p)
{
  return Digits(p.Year, 4) + QLatin1Char('-') + Digits(p.Month, 2) + QLatin1Char('-') + Digits(p.Day, 2);
}

// The value, read as local time in the settings' zone, in UTC.
TDateTime ToUtc(TDateTime value, const TGIS_FormatSettings &s)
{
  QDateTime local = DateTimeToQDateTime(value);
  // Setting the zone keeps the clock reading and changes only what it means; the conversion after
  // it then shifts the time. In a zone two hours ahead of UTC, 10:00 becomes 08:00.
  local.setTimeZone(s.TimeZone);
  return QDateTimeToDateTime(local.toUTC());
}

QString Standard(QChar letter, TDateTime value, const TGIS_FormatSettings &s)
{
  const TParts p = PartsOf(value);
  auto custom = [&](const QString &pattern) { return Custom(pattern, p, s); };
  switch (letter.unicode()) {
  case u'd': return custom(s.ShortDateFormat);
  case u'D': return custom(s.LongDateFormat);
  case u'f': return custom(s.LongDateFormat) + QLatin1Char(' ') + custom(s.ShortTimeFormat);
  case u'F': return custom(s.LongDateFormat) + QLatin1Char(' ') + custom(s.LongTimeFormat);
  case u'g': return custom(s.ShortDateFormat) + QLatin1Char(' ') + custom(s.ShortTimeFormat);
  case u'G': return custom(s.ShortDateFormat) + QLatin1Char(' ') + custom(s.LongTimeFormat);
  case u'M':
  case u'm': return s.LongMonthNames[size_t(p.Month - 1)] + QLatin1Char(' ') + Digits(p.Day, 2);
  case u'O':
  case u'o':
    // Milliseconds are the finest unit held, so the last four of the seven digits are zeros: 123
    // ms gives ".1230000".
    return IsoDate(p) + QLatin1Char('T') + ClockTime(p, s) + QLatin1Char('.') + FractionRun(p.Millisecond, 7, 7);
  case u'R':
  case u'r':
    return s.ShortDayNames[size_t(p.DayOfWeek)] + QStringLiteral(", ") + Digits(p.Day, 2) + QLatin1Char(' ') +
           s.ShortMonthNames[size_t(p.Month - 1)] + QLatin1Char(' ') + Digits(p.Year, 4) + QLatin1Char(' ') +
           ClockTime(p, s) + QStringLiteral(" GMT");
  case u's': return IsoDate(p) + QLatin1Char('T') + ClockTime(p, s);
  case u't': return custom(s.ShortTimeFormat);
  case u'T': return custom(s.LongTimeFormat);
  case u'u': return IsoDate(p) + QLatin1Char(' ') + ClockTime(p, s) + QLatin1Char('Z');
  case u'U': {
    // The shifted value is decoded and checked afresh, because the day, month or year may change
    // with the zone; a value close to either end of the range can therefore raise here although it
    // passed above.
    const TParts utc = PartsOf(ToUtc(value, s));
    return Custom(s.LongDateFormat, utc, s) + QLatin1Char(' ') + Custom(s.LongTimeFormat, utc, s);
  }
  default:  // Y, y
    return s.LongMonthNames[size_t(p.Month - 1)] + QStringLiteral(", ") + Digits(p.Year, 4);
  }
}

bool IsStandardLetter(QChar c)
{
  return QStringLiteral("dDfFgGMmOoRrstTuUYy").contains(c);
}

} // namespace

QString GisFormatDateTime(const QString &format, TDateTime value, const TGIS_FormatSettings &settings)
{
  // The length decides: "d" alone is the short date pattern, but within "d/M" it is the day
  // number. A lone letter without a standard meaning, such as "H", is a custom run of one. An
  // empty format gives empty text, yet an invalid value still raises.
  if (format.size() == 1 && IsStandardLetter(format[0]))
    return Standard(format[0], value, settings);
  return Custom(format, PartsOf(value), settings);
}
