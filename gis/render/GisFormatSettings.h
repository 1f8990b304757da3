#pragma once

#include <QString>
#include <QTimeZone>

#include <array>
#include <memory>

class QLocale;

// The locale pieces that number and date formats depend on. The process-wide settings start as
// the system locale's; tests and callers that need a fixed form pass their own.
//
// The date and time patterns are written in the date pattern language of TGIS_StringFormat
// ("dd.MM.yyyy", "HH:mm:ss", "h:mm tt"); their order of day, month and year is the locale's
// date order.
struct TGIS_FormatSettings
{
  QChar DecimalSeparator = QLatin1Char('.');
  QChar ThousandSeparator = QLatin1Char(',');

  QString CurrencyString = QStringLiteral("$");
  // Where the symbol stands: 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $".
  int CurrencyFormat = 0;
  // The negative form: 0 "($1)", 1 "-$1", 2 "$-1", 3 "$1-", 4 "(1$)", 5 "-1$", 6 "1-$", 7 "1$-",
  // 8 "-1 $", 9 "-$ 1", 10 "1 $-", 11 "$ 1-", 12 "$ -1", 13 "1- $", 14 "($ 1)", 15 "(1 $)".
  int NegCurrFormat = 1;

  QString ShortDateFormat = QStringLiteral("M/d/yyyy");
  QString LongDateFormat = QStringLiteral("dddd, MMMM d, yyyy");
  QString ShortTimeFormat = QStringLiteral("h:mm tt");
  QString LongTimeFormat = QStringLiteral("h:mm:ss tt");
  QString TimeSeparator = QStringLiteral(":");
  QString TimeAMString = QStringLiteral("AM");
  QString TimePMString = QStringLiteral("PM");

  // January first; days Sunday first.
  std::array<QString, 12> ShortMonthNames;
  std::array<QString, 12> LongMonthNames;
  std::array<QString, 7> ShortDayNames;
  std::array<QString, 7> LongDayNames;

  // The zone in which date values are local time (for the conversion to UTC).
  QTimeZone TimeZone = QTimeZone::utc();

  // A new object holds the invariant settings.
  TGIS_FormatSettings();

  // English names, "." and ",", month-day-year order, UTC: a fixed form independent of the
  // machine.
  static TGIS_FormatSettings Invariant();
  // The locale's separators, currency form, patterns and names, in the system time zone.
  static TGIS_FormatSettings FromLocale(const QLocale &locale);
};

// The process-wide settings (the system locale's until replaced). The returned object stays
// valid while the caller holds it, even when the settings are replaced meanwhile.
std::shared_ptr<const TGIS_FormatSettings> GisFormatSettings();
void GisSetFormatSettings(const TGIS_FormatSettings &settings);
