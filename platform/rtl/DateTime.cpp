/*
 * Converts between day-count values and calendar dates, clock times, QDateTime and text. Dates
 * pass through Julian day numbers and times through milliseconds of the day, and the text
 * functions build on the same conversions. The time is added to the day number from day zero on
 * and subtracted before it, so the size of the fraction gives the time of day on either side.
 */
#include "platform/rtl/DateTime.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Math.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace {

constexpr int64_t kJulianDayOfEpoch = 2415019;  // 1899-12-30
constexpr double kMillisecondsPerDay = 86400000.0;

// Whole milliseconds of the day, kept below a full day.
int64_t MillisecondsOfDay(TDateTime value)
{
  // The sign is dropped because a negative value still counts its time forward: -1.25 leaves 0.25,
  // or 21600000 ms, which is 06:00.
  const double fraction = std::abs(Frac(value));
  // Rounding can reach 86400000, which would be 24:00 and no valid time, so the result is capped
  // at 86399999.
  return std::min<int64_t>(Round(fraction * kMillisecondsPerDay), int64_t(kMillisecondsPerDay) - 1);
}

} // namespace

bool TryEncodeDate(int year, int month, int day, TDateTime &value)
{
  if (year < 1 || year > 9999)
    return false;
  const QDate date(year, month, day);
  if (!date.isValid())
    return false;
  // The output is written only once the date has proved valid. 1900-01-01 is Julian day 2415021
  // and gives 2.0.
  value = double(date.toJulianDay() - kJulianDayOfEpoch);
  return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
  TDateTime value;
  if (!TryEncodeDate(year, month, day, value))
    throw EConvertError(QStringLiteral("Invalid argument to date encode"));
  return value;
}

bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime &value)
{
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      millisecond < 0 || millisecond > 999)
    return false;
  // The 60.0 makes the whole sum a double, so the division keeps its fraction: 12:30 is 45000000
  // ms, about 0.5208.
  value = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / kMillisecondsPerDay;
  return true;
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond)
{
  TDateTime value;
  if (!TryEncodeTime(hour, minute, second, millisecond, value))
    throw EConvertError(QStringLiteral("Invalid argument to time encode"));
  return value;
}

void DecodeDate(TDateTime value, int &year, int &month, int &day)
{
  // The integral part alone picks the day: -1.25 is day -1, which is 1899-12-29.
  const QDate date = QDate::fromJulianDay(Trunc(value) + kJulianDayOfEpoch);
  year = date.year();
  month = date.month();
  day = date.day();
}

void DecodeTime(TDateTime value, int &hour, int &minute, int &second, int &millisecond)
{
  int64_t ms = MillisecondsOfDay(value);
  millisecond = int(ms % 1000);
  ms /= 1000;
  second = int(ms % 60);
  ms /= 60;
  minute = int(ms % 60);
  hour = int(ms / 60);
}

QDateTime DateTimeToQDateTime(TDateTime value)
{
  const QDate date = QDate::fromJulianDay(Trunc(value) + kJulianDayOfEpoch);
  return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(MillisecondsOfDay(value))));
}

TDateTime QDateTimeToDateTime(const QDateTime &value)
{
  const double days = double(value.date().toJulianDay() - kJulianDayOfEpoch);
  const double time = value.time().msecsSinceStartOfDay() / kMillisecondsPerDay;
  // 1899-12-29 06:00 is day -1 with 0.25, stored as -1.25; adding would give -0.75, which is 18:00
  // a day later.
  return days >= 0 ? days + time : days - time;
}

TDateTime Now()
{
  return QDateTimeToDateTime(QDateTime::currentDateTime());
}

TDateTime Date()
{
  return std::floor(Now());
}

QString DateTimeToStr(TDateTime value)
{
  const QDateTime dt = DateTimeToQDateTime(value);
  const QString date = dt.date().toString(QStringLiteral("yyyy-MM-dd"));
  // Only an exact midnight drops the time: 400 ms past it still prints 00:00:00.
  if (dt.time().msecsSinceStartOfDay() == 0)
    return date;
  return date + QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss"));
}

bool TryStrToDateTime(const QString &text, TDateTime &value)
{
  static const QRegularExpression pattern(QStringLiteral(
      R"(^\s*(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3}))?)?)?\s*$)"));
  const QRegularExpressionMatch m = pattern.match(text);
  if (!m.hasMatch())
    return false;
  TDateTime date;
  if (!TryEncodeDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), date))
    return false;
  TDateTime time = 0;
  if (m.capturedLength(4) > 0) {
    // The digits are a decimal fraction, so they are padded on the right: ".5" is 500 ms and ".05"
    // is 50 ms.
    const int ms = m.capturedLength(7) > 0 ? m.captured(7).leftJustified(3, QLatin1Char('0')).toInt() : 0;
    // When the text has no seconds, the capture is empty and toInt gives 0.
    if (!TryEncodeTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms, time))
      return false;
  }
  value = date >= 0 ? date + time : date - time;
  return true;
}

TDateTime StrToDateTime(const QString &text)
{
  TDateTime value;
  if (!TryStrToDateTime(text, value))
    throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
  return value;
}
