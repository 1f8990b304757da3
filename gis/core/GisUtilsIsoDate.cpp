/*
 * Turns date-times into ISO 8601 text and back. A text is tried as a plain number first; only when
 * that raises does ReadIso walk it from left to right with a TIsoReader, whose steps share one
 * position, and the first mismatch ends the reading. Writing decodes the value into fields,
 * appends as many as the precision asks for and ends with the zone taken from GisTimeZoneBias.
 */
#include "gis/core/GisUtilsIsoDate.h"

#include "gis/core/GisUtilsNumbers.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

#include <ctime>
#include <cstdlib>

namespace {

// Reads an ISO text field by field; every step answers whether it could be taken.
class TIsoReader
{
public:
  explicit TIsoReader(const QString &text) : FText(text) {}

  bool AtEnd() const { return FAt >= FText.size(); }
  bool Next(QChar c) const { return !AtEnd() && FText[FAt] == c; }

  // A mismatch leaves the position alone, so ReadIso can also use this to test for optional parts
  // such as the seconds.
  bool Skip(QChar c)
  {
    if (!Next(c))
      return false;
    ++FAt;
    return true;
  }

  // Exactly width decimal digits.
  bool Digits(qsizetype width, int &value)
  {
    // The length is tested first because mid simply returns fewer characters near the end, and a
    // single digit would then pass for two.
    if (FAt + width > FText.size() || !IsInteger(FText.mid(FAt, width), value))
      return false;
    FAt += width;
    return true;
  }

  // The fraction's digits up to a zone sign or the end (a final "Z" dropped), as an integer.
  bool Fraction(int &value)
  {
    qsizetype end = FAt;
    while (end < FText.size() && FText[end] != QLatin1Char('+') && FText[end] != QLatin1Char('-'))
      ++end;
    QString digits = FText.mid(FAt, end - FAt);
    if (digits.endsWith(QLatin1Char('Z')))
      digits.chop(1);
    // A dropped "Z" is passed over as well, so Ending finds the end of the text. For "250+02:00"
    // the value is 250 and the position stops at the "+".
    FAt = end;
    return IsInteger(digits, value);
  }

  // What may close a time: nothing, "Z" as the last character, or a zone sign with exactly
  // hh:mm after it, within -12:00 to +14:00.
  bool Ending()
  {
    if (AtEnd())
      return true;
    if (Skip(QLatin1Char('Z')))
      return AtEnd();
    const QChar sign = FText[FAt];
    if (sign != QLatin1Char('+') && sign != QLatin1Char('-'))
      return false;
    ++FAt;
    int hours, minutes;
    if (FText.size() - FAt != 5 || !Digits(2, hours) || !Skip(QLatin1Char(':')) || !Digits(2, minutes))
      return false;
    // Hours and minutes are packed as hhmm: "+05:30" gives 530 and "-12:00" gives -1200, the lower
    // limit.
    const int offset = (sign == QLatin1Char('-') ? -1 : 1) * (hours * 100 + minutes);
    return offset >= -1200 && offset <= 1400;
  }

private:
  // ASCII decimal digits only (no sign, no blanks, no hexadecimal), within the integer range.
  static bool IsInteger(const QString &text, int &value)
  {
    if (text.isEmpty())
      return false;
    for (const QChar c : text)
      if (c < QLatin1Char('0') || c > QLatin1Char('9'))
        return false;
    int32_t number;
    if (!TryStrToInt(text, number))
      return false;
    value = number;
    return true;
  }

  // Held by reference, so the text must outlive the reader.
  const QString &FText;
  qsizetype FAt = 0;
};

bool ReadIso(const QString &text, TDateTime &value)
{
  TIsoReader r(text);
  r.Skip(QLatin1Char('-'));
  int year, month, day;
  if (!r.Digits(4, year) || !r.Skip(QLatin1Char('-')) || !r.Digits(2, month) || !r.Skip(QLatin1Char('-')) ||
      !r.Digits(2, day))
    return false;
  TDateTime date;
  if (!TryEncodeDate(year, month, day, date))
    return false;

  int hour = 0, minute = 0, second = 0, millisecond = 0;
  if (!r.AtEnd()) {
    if (!r.Skip(QLatin1Char('T')) || !r.Digits(2, hour) || !r.Skip(QLatin1Char(':')) || !r.Digits(2, minute))
      return false;
    if (r.Skip(QLatin1Char(':'))) {
      if (!r.Digits(2, second))
        return false;
      if (r.Skip(QLatin1Char('.')) && !r.Fraction(millisecond))
        return false;
    }
    if (!r.Ending())
      return false;
  }
  TDateTime time;
  if (!TryEncodeTime(hour, minute, second, millisecond, time))
    return false;
  // Before day 0 the time of day counts away from zero: day -2 at 06:00 is -2.25, not -1.75.
  value = date >= 0 ? date + time : date - time;
  return true;
}

} // namespace

int GisTimeZoneBias()
{
  // localtime_r need not look at the TZ setting itself, so it is refreshed here.
  tzset();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local))
    return 0;
  // tm_gmtoff counts seconds east of UTC, so 7200 gives -120.
  return int(-local.tm_gmtoff / 60);
}

QString GisDateTimeToIso(TDateTime value, int precision, bool withZone)
{
  int year, month, day, hour, minute, second, millisecond;
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, minute, second, millisecond);

  QString text = Format(QStringLiteral("%.4d-%.2d-%.2d"), {year, month, day});
  if (precision >= 1)
    text += Format(QStringLiteral("T%.2d:%.2d"), {hour, minute});
  if (precision >= 2)
    text += Format(QStringLiteral(":%.2d"), {second});
  if (precision >= 3)
    text += Format(QStringLiteral(".%.3d"), {millisecond});
  if (withZone && precision >= 1) {
    // The bias is UTC minus local time, the written zone the reverse: a bias of -330 becomes
    // "+05:30".
    const int offset = -GisTimeZoneBias();
    if (offset == 0)
      text += QLatin1Char('Z');
    else
      text += Format(QStringLiteral("%s%.2d:%.2d"),
                     {offset > 0 ? QStringLiteral("+") : QStringLiteral("-"), std::abs(offset) / 60,
                      std::abs(offset) % 60});
  }
  return text;
}

TDateTime GisIsoToDateTime(const QString &text)
{
  try {
    return GisStrToFloatAnySep(text);
  } catch (const Exception &) {
  }
  TDateTime value;
  return ReadIso(text, value) ? value : 0;
}
