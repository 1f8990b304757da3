/*
 * Formats one variant by a text pattern. Both Format overloads end in Dispatch, which picks the
 * number, date, Boolean or text formatter by the value's kind; numbers and dates are handled by
 * other units, Booleans and texts here. The helpers may raise freely, since Format turns any
 * exception into "ERR".
 */
#include "gis/render/GisStringFormat.h"

#include "gis/core/GisVariant.h"
#include "gis/render/GisDateFormat.h"
#include "gis/render/GisFormatSettings.h"
#include "gis/render/GisNumberFormat.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace {

// The whole text unless the selection asks for less.
constexpr qsizetype kWholeTextEnd = 8192;
// Larger positions select the same as this one; keeps the arithmetic in range.
constexpr qsizetype kLargestPosition = 1000000000;

QString FormatBoolean(const QString &format, bool value)
{
  // Only the first separator splits the pattern, and separators directly after it are skipped:
  // "a;;b" gives "a" for true and "b" for false. Without a separator false gives an empty text.
  const qsizetype separator = format.indexOf(QLatin1Char(';'));
  if (value)
    return separator < 0 ? format : format.left(separator);
  if (separator < 0)
    return QString();
  qsizetype start = separator + 1;
  while (start < format.size() && format[start] == QLatin1Char(';'))
    ++start;
  return format.mid(start);
}

QString FormatText(const QString &format, const QString &text)
{
  qsizetype numbers[2] = {0, 0};
  // Each minus flips the sign of the number being read, wherever it stands among the digits: "2-"
  // means -2 and "--2" means 2.
  bool negative[2] = {false, false};
  int reading = 0;  // 0 the start number, 1 the end number
  bool upper = false;
  bool lower = false;
  bool escape = false;
  for (const QChar c : format) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
      numbers[reading] = std::min(numbers[reading] * 10 + (u - u'0'), kLargestPosition);
    else if (u == u'$')
      reading = 1;
    else if (u == u'S' || u == u's') {
      reading = 1;
      (u == u'S' ? upper : lower) = true;
    } else if (u == u'-')
      negative[reading] = !negative[reading];
    else if (u == u'H')
      escape = true;
    else
      return format;
  }
  qsizetype start = negative[0] ? -numbers[0] : numbers[0];
  qsizetype end = negative[1] ? -numbers[1] : numbers[1];
  // A missing number counts as 0 and drops the whole selection, so "3" or "2$" selects the full
  // text, up to kWholeTextEnd characters.
  if (start == 0 || end == 0) {
    start = 1;
    end = kWholeTextEnd;
  }
  // Positions are 1-based and -1 is the last character. For "London", "-3$-1" becomes 4 to 6 and
  // gives "don"; "-9$2" starts at -2, is raised to 1 and gives "Lo"; "5$2" gives an empty text.
  const qsizetype length = text.size();
  if (start < 0)
    start += length + 1;
  if (end < 0)
    end += length + 1;
  start = std::max<qsizetype>(start, 1);
  end = std::min(end, length);
  QString result = end >= start ? text.mid(start - 1, end - start + 1) : QString();
  if (upper)
    result = AnsiUpperCase(result);
  else if (lower)
    result = AnsiLowerCase(result);
  // Comes after the case change, which would otherwise turn "&lt;" into "&LT;", and after the
  // selection, which so counts the characters of the original text.
  if (escape) {
    result.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    result.replace(QLatin1Char('>'), QLatin1String("&gt;"));
  }
  return result;
}

QString Dispatch(const QString &format, const Variant &value, const TGIS_FormatSettings &settings)
{
  // Tested before the kind, so an empty pattern gives plain text even for kinds that end in the
  // default case below.
  if (format.isEmpty())
    return GisVarToString(value);
  switch (GisVarKind(value)) {
  case 3:
  case 4:
  case 5:
  case 7:
    return GisFormatNumber(format, value, settings);
  case 8:
    return GisFormatNumber(format, Variant(value.AsDouble()), settings);
  case 9:
    return GisFormatDateTime(format, value.AsDateTime(), settings);
  case 10:
    return FormatBoolean(format, GisVarToBoolean(value));
  case 11:
  case 12:
    return FormatText(format, GisVarToString(value));
  default:
    return QString();
  }
}

} // namespace

QString TGIS_StringFormat::Format(const QString &format, const Variant &value)
{
  return Format(format, value, *GisFormatSettings());
}

QString TGIS_StringFormat::Format(const QString &format, const Variant &value, const TGIS_FormatSettings &settings)
{
  try {
    return Dispatch(format, value, settings);
  } catch (...) {
    return QStringLiteral("ERR");
  }
}
