/*
 * Turns a Qt locale into the separators, currency forms, patterns and names that number and date
 * formatting needs, and keeps one process-wide set of them. FromLocale starts from the invariant
 * values set by the constructor and overwrites them with the locale's, translating Qt's patterns
 * and unifying special spaces on the way. The shared set is an immutable object behind a mutex:
 * readers take a shared pointer to it, and a writer swaps in a new object instead of changing the
 * one others may hold.
 */
#include "gis/render/GisFormatSettings.h"

#include "gis/render/GisCurrencyForms.h"

#include <QLocale>

#include <mutex>

namespace {

const char *const kLongMonths[12] = {"January", "February", "March", "April", "May", "June",
                                     "July", "August", "September", "October", "November", "December"};
const char *const kLongDays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Qt's date pattern in the pattern language of the formatter: "h" is the 24-hour clock unless the
// pattern shows AM/PM, "AP" becomes "tt", milliseconds "fff"; quotes go, time-zone names too.
QString FromQtPattern(const QString &pattern)
{
  // Whether an unquoted AM/PM marker makes "h" the 12-hour clock.
  bool twelveHours = false;
  bool quoted = false;
  // The marker usually stands after the hour, so the whole pattern is scanned before any "h" is
  // translated. A doubled quote flips the state twice and so leaves it unchanged.
  for (const QChar c : pattern) {
    if (c == QLatin1Char('\''))
      quoted = !quoted;
    else if (!quoted && (c == QLatin1Char('A') || c == QLatin1Char('a')))
      twelveHours = true;
  }
  QString result;
  quoted = false;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    if (c == QLatin1Char('\'')) {
      // Two quotes in a row stand for one literal quote, inside quoted text as well as outside it.
      if (i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char('\'')) {
        result += c;
        ++i;
      } else {
        quoted = !quoted;
      }
      continue;
    }
    if (quoted) {
      result += c;
      continue;
    }
    switch (c.unicode()) {
    case u'h':
      result += twelveHours ? QLatin1Char('h') : QLatin1Char('H');
      break;
    case u'A':
    case u'a':
      result += QLatin1String("tt");
      if (i + 1 < pattern.size() && (pattern[i + 1] == QLatin1Char('P') || pattern[i + 1] == QLatin1Char('p')))
        ++i;
      break;
    case u'z':
      // A run of any length collapses into one "fff".
      while (i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char('z'))
        ++i;
      result += QLatin1String("fff");
      break;
    case u't':
      break;
    default:
      result += c;
      break;
    }
  }
  // A dropped zone name leaves its space behind: "h:mm:ss AP t" becomes "h:mm:ss tt" plus a space,
  // which is cut here.
  return result.trimmed();
}

// The character that follows the hour in a time pattern, ":" when there is none.
QString TimeSeparatorOf(const QString &pattern)
{
  auto isHour = [](QChar c) { return c == QLatin1Char('h') || c == QLatin1Char('H'); };
  qsizetype i = 0;
  while (i < pattern.size() && !isHour(pattern[i]))
    ++i;
  while (i < pattern.size() && isHour(pattern[i]))
    ++i;
  // A letter here is the next field, not a separator: "HH.mm" gives ".", but "HHmm" falls through
  // to the default.
  if (i < pattern.size() && !pattern[i].isLetter())
    return QString(pattern[i]);
  return QStringLiteral(":");
}

// Maps the no-break space, the narrow no-break space and the Unicode minus sign to their ASCII
// counterparts, so that locale text can equal forms built from plain characters.
QString NormalizedSpaces(QString text)
{
  text.replace(QChar(0x00A0), QLatin1Char(' '));
  text.replace(QChar(0x202F), QLatin1Char(' '));
  text.replace(QChar(0x2212), QLatin1Char('-'));
  return text;
}

std::mutex &SettingsLock()
{
  static std::mutex lock;
  return lock;
}

// Callers must hold SettingsLock while they use the returned reference. The system locale is read
// on the first call, so that happens under the lock too; FromLocale must therefore never call
// GisFormatSettings, because the mutex is not recursive.
std::shared_ptr<const TGIS_FormatSettings> &CurrentSettings()
{
  static std::shared_ptr<const TGIS_FormatSettings> current =
      std::make_shared<const TGIS_FormatSettings>(TGIS_FormatSettings::FromLocale(QLocale::system()));
  return current;
}

} // namespace

TGIS_FormatSettings::TGIS_FormatSettings()
{
  for (int i = 0; i < 12; ++i) {
    LongMonthNames[size_t(i)] = QString::fromLatin1(kLongMonths[i]);
    ShortMonthNames[size_t(i)] = LongMonthNames[size_t(i)].left(3);
  }
  for (int i = 0; i < 7; ++i) {
    LongDayNames[size_t(i)] = QString::fromLatin1(kLongDays[i]);
    ShortDayNames[size_t(i)] = LongDayNames[size_t(i)].left(3);
  }
}

TGIS_FormatSettings TGIS_FormatSettings::Invariant()
{
  return TGIS_FormatSettings();
}

TGIS_FormatSettings TGIS_FormatSettings::FromLocale(const QLocale &locale)
{
  TGIS_FormatSettings s;
  const QString decimal = locale.decimalPoint();
  const QString group = locale.groupSeparator();
  // Qt returns these separators as strings, while the fields hold one character, so only the first
  // is kept.
  s.DecimalSeparator = decimal.isEmpty() ? QLatin1Char('.') : decimal.front();
  s.ThousandSeparator = group.isEmpty() ? QLatin1Char(',') : NormalizedSpaces(group).front();

  s.CurrencyString = locale.currencySymbol(QLocale::CurrencySymbol);
  // The currency form is found by trial: the locale formats 1 and -1 without decimals, and the
  // form that builds the same text gives the index. "$1" matches form 0 and "-$1" negative form 1.
  // Without a match the constructor's defaults stay.
  const QString positive = NormalizedSpaces(locale.toCurrencyString(1.0, s.CurrencyString, 0));
  const QString negative = NormalizedSpaces(locale.toCurrencyString(-1.0, s.CurrencyString, 0));
  for (int i = 0; i < GisCurrencyFormCount; ++i)
    if (GisCurrencyForm(GisPositiveCurrencyForms[i], s.CurrencyString, QStringLiteral("1")) == positive)
      s.CurrencyFormat = i;
  for (int i = 0; i < GisNegativeCurrencyFormCount; ++i)
    if (GisCurrencyForm(GisNegativeCurrencyForms[i], s.CurrencyString, QStringLiteral("1")) == negative)
      s.NegCurrFormat = i;

  s.ShortDateFormat = FromQtPattern(locale.dateFormat(QLocale::ShortFormat));
  s.LongDateFormat = FromQtPattern(locale.dateFormat(QLocale::LongFormat));
  s.ShortTimeFormat = FromQtPattern(locale.timeFormat(QLocale::ShortFormat));
  s.LongTimeFormat = FromQtPattern(locale.timeFormat(QLocale::LongFormat));
  // Needs the translated long time pattern, so it must follow the assignment above.
  s.TimeSeparator = TimeSeparatorOf(s.LongTimeFormat);
  s.TimeAMString = locale.amText();
  s.TimePMString = locale.pmText();
  for (int i = 0; i < 12; ++i) {
    s.LongMonthNames[size_t(i)] = locale.monthName(i + 1, QLocale::LongFormat);
    s.ShortMonthNames[size_t(i)] = locale.monthName(i + 1, QLocale::ShortFormat);
  }
  // Qt counts days from Monday (1) to Sunday (7).
  for (int i = 0; i < 7; ++i) {
    // Index 0 is Sunday and asks for day 7; indexes 1 to 6 already equal Qt's numbers for Monday
    // to Saturday.
    const int qtDay = i == 0 ? 7 : i;
    s.LongDayNames[size_t(i)] = locale.dayName(qtDay, QLocale::LongFormat);
    s.ShortDayNames[size_t(i)] = locale.dayName(qtDay, QLocale::ShortFormat);
  }
  s.TimeZone = QTimeZone::systemTimeZone();
  return s;
}

std::shared_ptr<const TGIS_FormatSettings> GisFormatSettings()
{
  const std::lock_guard<std::mutex> guard(SettingsLock());
  return CurrentSettings();
}

void GisSetFormatSettings(const TGIS_FormatSettings &settings)
{
  // The copy is made before locking, so readers wait only for the pointer swap.
  auto replacement = std::make_shared<const TGIS_FormatSettings>(settings);
  const std::lock_guard<std::mutex> guard(SettingsLock());
  CurrentSettings() = std::move(replacement);
}
