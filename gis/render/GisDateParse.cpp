/*
 * Reads a numeric date with an optional time from user text. GisTryStrToDateTime splits the
 * trimmed text, readDate assigns the numbers by the order found in the short date pattern, and
 * readTime handles the clock part and its AM/PM word. The result is written only after both parts
 * succeed, so a failed call leaves the caller's value alone.
 */
#include "gis/render/GisDateParse.h"

#include "gis/render/GisFormatSettings.h"

#include <QDate>
#include <QRegularExpression>

#include <array>

namespace {

// The order of day, month and year in a pattern: for each of them its rank (0 first).
struct DateOrder
{
  // Month, day, year is the order used when the pattern lacks one of the three letters.
  int Day = 1;
  int Month = 0;
  int Year = 2;
};

DateOrder dateOrderOf(const QString &pattern)
{
  const qsizetype day = pattern.indexOf(QLatin1Char('d'));
  const qsizetype month = pattern.indexOf(QLatin1Char('M'));
  const qsizetype year = pattern.indexOf(QLatin1Char('y'));
  if (day < 0 || month < 0 || year < 0)
    return {};
  // A rank is the number of fields that start earlier: in "yyyy-MM-dd" the positions 0, 5 and 8
  // give year 0, month 1 and day 2.
  const auto rank = [&](qsizetype at) { return int(at > day) + int(at > month) + int(at > year); };
  return {rank(day), rank(month), rank(year)};
}

int windowedYear(int year, int digits)
{
  if (digits > 2)
    return year;
  const int current = QDate::currentDate().year();
  // With 2024 as the current year, 74 stays 2074 but 75 becomes 1975. In 2060, 5 first gives 2005
  // and is moved up to 2105.
  int result = current - current % 100 + year;
  if (result > current + 50)
    result -= 100;
  else if (result <= current - 50)
    result += 100;
  return result;
}

bool readDate(const QString &text, const DateOrder &order, TDateTime &value)
{
  static const QRegularExpression numbers(QStringLiteral("^(\\d+)\\D(\\d+)(?:\\D(\\d+))?$"));
  const QRegularExpressionMatch match = numbers.match(text);
  if (!match.hasMatch())
    return false;
  std::array<int, 3> parts{};
  std::array<int, 3> digits{};
  const int count = match.hasCaptured(3) ? 3 : 2;
  for (int i = 0; i < count; ++i) {
    const QString part = match.captured(i + 1);
    // Four digits at most also keeps the conversion to int from overflowing.
    if (part.size() > 4)
      return false;
    parts[size_t(i)] = part.toInt();
    digits[size_t(i)] = int(part.size());
  }
  int year, month, day;
  // A first number of three or more digits is taken as the year whatever the pattern says, and is
  // not windowed.
  if (count == 3 && digits[0] > 2) {
    year = parts[0];
    month = parts[1];
    day = parts[2];
  } else if (count == 3) {
    year = windowedYear(parts[size_t(order.Year)], digits[size_t(order.Year)]);
    month = parts[size_t(order.Month)];
    day = parts[size_t(order.Day)];
  } else {
    // Day and month in their order, without the year.
    const bool monthFirst = order.Month < order.Day;
    year = QDate::currentDate().year();
    month = parts[monthFirst ? 0 : 1];
    day = parts[monthFirst ? 1 : 0];
  }
  return TryEncodeDate(year, month, day, value);
}

bool readTime(QString text, const TGIS_FormatSettings &settings, TDateTime &value)
{
  int shift = -1;  // -1 no AM/PM word, 0 AM, 12 PM
  for (const auto &[word, hours] : {std::pair{settings.TimeAMString, 0}, std::pair{settings.TimePMString, 12}}) {
    // An empty word must be skipped, because every text ends with it.
    if (!word.isEmpty() && text.endsWith(word, Qt::CaseInsensitive)) {
      text.chop(word.size());
      shift = hours;
      break;
    }
  }
  static const QRegularExpression clock(QStringLiteral("^(\\d{1,2})\\D(\\d{1,2})(?:\\D(\\d{1,2})(?:[.,](\\d{1,3}))?)?$"));
  const QRegularExpressionMatch match = clock.match(text.trimmed());
  if (!match.hasMatch())
    return false;
  int hour = match.captured(1).toInt();
  if (shift >= 0) {
    if (hour < 1 || hour > 12)
      return false;
    // 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15.
    hour = hour % 12 + shift;
  }
  // The digits are a decimal fraction, so they are filled up on the right: ".5" is 500 ms and
  // ".05" is 50 ms.
  const int milliseconds = match.hasCaptured(4) ? match.captured(4).leftJustified(3, QLatin1Char('0')).toInt() : 0;
  return TryEncodeTime(hour, match.captured(2).toInt(), match.hasCaptured(3) ? match.captured(3).toInt() : 0,
                       milliseconds, value);
}

} // namespace

bool GisTryStrToDateTime(const QString &text, const TGIS_FormatSettings &settings, TDateTime &value)
{
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty())
    return false;
  // The date ends at the first blank (or at an ISO "T" before the time).
  qsizetype split = trimmed.indexOf(QLatin1Char(' '));
  // Index 10 directly follows a date written in ten characters, such as 2024-03-01; the size test
  // keeps the index inside the text.
  if (split < 0 && trimmed.size() > 10 && trimmed[10] == QLatin1Char('T'))
    split = 10;
  const QString datePart = split < 0 ? trimmed : trimmed.left(split);
  TDateTime date = 0;
  if (!readDate(datePart, dateOrderOf(settings.ShortDateFormat), date))
    return false;
  TDateTime time = 0;
  if (split >= 0 && !readTime(trimmed.mid(split + 1), settings, time))
    return false;
  // Before day 0 the time of day counts away from zero: day -1 at 06:00 is -1.25, not -0.75.
  value = date >= 0 ? date + time : date - time;
  return true;
}
