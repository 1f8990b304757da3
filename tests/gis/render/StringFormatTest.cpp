/*
 * Tables of pattern, value and expected text pin TGIS_StringFormat::Format. The kind of the value
 * picks the rules: numbers and dates have one-letter standard patterns and free custom ones,
 * booleans choose between parts split by semicolons, and texts are cut by position or change case.
 * Input that cannot be formatted gives ERR or an empty text, not an exception. ExpectFormats
 * passes its settings explicitly, while the last test swaps the process-wide settings and has to
 * put them back.
 */
#include "gis/render/GisStringFormat.h"

#include "gis/render/GisFormatSettings.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <limits>

namespace {

struct TFormatCase
{
  const char *Format;
  Variant Value;
  const char *Expected;
};

// Invariant settings with a decimal comma and a thousands dot, as many European locales write.
TGIS_FormatSettings CommaSettings()
{
  TGIS_FormatSettings s = TGIS_FormatSettings::Invariant();
  s.DecimalSeparator = QLatin1Char(',');
  s.ThousandSeparator = QLatin1Char('.');
  s.CurrencyString = QStringLiteral("€");
  // 3 puts the currency text after the amount and a space, as in 1.234,50 €; with 8 on the next
  // line a negative amount reads -5,00 €.
  s.CurrencyFormat = 3;
  s.NegCurrFormat = 8;
  s.ShortDateFormat = QStringLiteral("dd.MM.yyyy");
  s.LongTimeFormat = QStringLiteral("HH.mm.ss");
  s.TimeSeparator = QStringLiteral(".");
  return s;
}

void ExpectFormats(const std::vector<TFormatCase> &cases, const TGIS_FormatSettings &settings)
{
  for (const TFormatCase &c : cases)
    EXPECT_EQ(TGIS_StringFormat::Format(QString::fromUtf8(c.Format), c.Value, settings), QString::fromUtf8(c.Expected))
        << "format \"" << c.Format << "\" value " << c.Value.AsString().toStdString();
}

Variant At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0)
{
  // A date value is a day number plus a fraction of a day, so the two parts simply add up; time
  // parts left out mean midnight.
  return Variant::FromDate(EncodeDate(year, month, day) + EncodeTime(hour, minute, second, millisecond));
}

// Single-digit month, day, minute, second and millisecond show zero padding, and hour 14 tells
// 12-hour from 24-hour patterns.
const Variant kSample = At(2023, 1, 5, 14, 7, 9, 5);  // a Thursday

} // namespace

TEST(StringFormat, StandardNumericPatterns)
{
  // The case of X, E and G carries into the result: X4 gives 00FF, x gives ff. P multiplies by
  // 100, so 0.256 is 25.6 %. G turns to exponent form when the integer digits exceed the
  // precision: 12345 is 1.23E+004 with G3 but plain with G5. D gives ERR for 1e19, which is beyond
  // the 64-bit range. The smallest 64-bit integer is written as a subtraction because its digits
  // alone do not fit long long.
  ExpectFormats(
      {
          {"D5", -42, "-00042"},
          {"D1", 42, "42"},
          {"d", 2.5, "2"},        // rounds half to even
          {"D", 3.5, "4"},
          {"D3", int64_t(-9223372036854775807LL - 1), "-9223372036854775808"},
          {"X4", 255, "00FF"},
          {"x", 255, "ff"},
          {"X", -1, "FFFFFFFFFFFFFFFF"},
          {"E2", 1234.5, "1.23E+003"},
          {"e2", 1234.5, "1.23e+003"},
          {"E", 0, "0.000000E+000"},
          {"E1", -0.000123, "-1.2E-004"},
          {"E0", 5, "5E+000"},
          {"F2", 3.14159, "3.14"},
          {"F", 2, "2.00"},
          {"f0", -0.4, "0"},      // a value that rounds to zero has no sign
          {"F1", 1e20, "100000000000000000000.0"},
          {"N2", 1234567.891, "1,234,567.89"},
          {"n0", -1234, "-1,234"},
          {"N1", 999.95, "1,000.0"},  // 999.95 lies just above the half in binary
          {"N2", 0.125, "0.12"},      // an exact half goes to the even neighbour
          {"P1", 0.256, "25.6 %"},
          {"P0", 12.3456, "1,235 %"},
          {"G", int32_t(2147483647), "2147483647"},
          {"G3", 12345, "1.23E+004"},
          {"g3", 12345, "1.23e+004"},
          {"G5", 12345, "12345"},
          {"G", 0.1, "0.1"},
          {"G", 1.0 / 3, "0.333333333333333"},
          {"G", 2.57f, "2.57"},     // a Single has seven significant digits
          {"G", 1e-7, "1E-007"},
          {"g", 1e20, "1e+020"},
          {"G", int16_t(-32768), "-32768"},   // five digits of precision, but the sign counts
          {"R", 0.1, "0.1"},
          {"r", 123456789012, "123456789012"},
          {"C", 1234.5, "$1,234.50"},
          {"C0", -5, "-$5"},
          {"F2", std::numeric_limits<double>::quiet_NaN(), "NAN"},
          {"F2", std::numeric_limits<double>::infinity(), "INF"},
          {"D", std::numeric_limits<double>::quiet_NaN(), "ERR"},
          {"D", 1e19, "ERR"},
          {"F9999999999999999999999", 1.5, "1.500000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"},
      },
      TGIS_FormatSettings::Invariant());
}

TEST(StringFormat, StandardNumericPatternsFollowTheSettings)
{
  // The settings change separators and currency form, while the exponent stays E+003. In the last
  // case the pattern's own point is written although DecimalSeparator is a comma.
  ExpectFormats(
      {
          {"N2", 1234567.891, "1.234.567,89"},
          {"F1", 2.5, "2,5"},
          {"E2", 1234.5, "1,23E+003"},
          {"P1", 0.256, "25,6 %"},
          {"R", 2.5, "2,5"},
          {"G3", 12345, "1,23E+004"},
          {"C", 1234.5, "1.234,50 €"},
          {"C", -5, "-5,00 €"},
          {"0.00", 3.14159, "3.14"},   // custom patterns write their own characters
      },
      CommaSettings());
}

TEST(StringFormat, CustomNumericPatterns)
{
  // Twenty-one decimal placeholders give ERR, while twenty still work.
  const QString twentyOne = "0." + QString(21, QLatin1Char('0'));
  const QString twenty = "0." + QString(20, QLatin1Char('#'));
  // Semicolons split a pattern into parts for positive, negative and zero values. A negative part
  // supplies its own sign, so -2.5 gives (2.5); with a single part the minus is written before the
  // digits. In #,##0 the comma begins the decimals, so 1234 gets three of them: 1234,000. The
  // largest 64-bit integer keeps its final 7, which a pass through double would turn into 8.
  ExpectFormats(
      {
          {"F2x", 3.14159, "F2x"},   // not a standard pattern: no placeholders, literal text
          {"Fx", 3, "Fx"},
          {"0.00", 3.14159, "3.14"},
          {"0.00", 1234567.891, "1234567.89"},
          {"0.00", 2.57f, "2.57"},
          {"#.##", 5, "5"},
          {"#.##", 0.5, "0.5"},
          {"#", 0, ""},
          {"0##", 5, "005"},
          {"000", 1234, "1234"},
          {"00.0", 5.25, "05.2"},    // 52.5 rounds to the even 52
          {"0", 2.5, "2"},
          {"0", 3.5, "4"},
          {"0", -0.4, "0"},
          {"$#0", -5, "$-5"},        // the sign stands directly before the digits
          {"0,00", 1.5, "1,50"},     // "," ends the integer part as "." does
          {"#,##0", 1234, "1234,000"},
          {"\\#0", 7, "#7"},
          {"\\\\0", 7, "\\7"},       // an escaped backslash, then a placeholder
          {"0.0;(0.0);zero", -2.5, "(2.5)"},
          {"0.0;(0.0);zero", 0, "zero"},
          {"0.0;(0.0);zero", 0.0, "zero"},
          {"0.0;(0.0);zero", 3, "3.0"},
          {"0;neg", -3, "neg"},
          {"0;neg", 3, "3"},
          {"0;(0)", int64_t(-9223372036854775807LL - 1), "(9223372036854775808)"},
          {"a;b;c;d", -1, "b;c"},   // negatives take everything between the first and the last ";"
          {"0.00", int64_t(9223372036854775807LL), "9223372036854775807.00"},
          {"0.00", 1e20, "100000000000000000000.00"},
          {"0.00", -1e20, "-100000000000000000000.00"},
          {"Total: 0", 12, "Total: 12"},
          {"0.00", std::numeric_limits<double>::quiet_NaN(), "ERR"},
          {"0;1;2", std::numeric_limits<double>::infinity(), "ERR"},
      },
      TGIS_FormatSettings::Invariant());
  const TGIS_FormatSettings s = TGIS_FormatSettings::Invariant();
  EXPECT_EQ(TGIS_StringFormat::Format(twentyOne, 1.5, s), QStringLiteral("ERR"));
  EXPECT_EQ(TGIS_StringFormat::Format(twenty, 1.5, s), QStringLiteral("1.5"));
  // The pattern length is limited too: 2000 literals and a 0 give ERR, while 1000 literals pass
  // and come out with one digit added.
  EXPECT_EQ(TGIS_StringFormat::Format(QString(2000, QLatin1Char('x')) + "0", 1, s), QStringLiteral("ERR"));
  EXPECT_EQ(TGIS_StringFormat::Format(QString(1000, QLatin1Char('x')) + "0", 1, s).size(), 1001);
}

TEST(StringFormat, PatternsFromDataAreNeverPrintfFormats)
{
  const TGIS_FormatSettings s = TGIS_FormatSettings::Invariant();
  // A percent sign is an ordinary character, so %s and %n come out as written and only the 0 is
  // filled in.
  EXPECT_EQ(TGIS_StringFormat::Format(QStringLiteral("%s%n%d 0"), 5, s), QStringLiteral("%s%n%d 5"));
  EXPECT_EQ(TGIS_StringFormat::Format(QStringLiteral("%s%n"), QStringLiteral("x"), s), QStringLiteral("%s%n"));
  EXPECT_EQ(TGIS_StringFormat::Format(QStringLiteral("%s;%n"), false, s), QStringLiteral("%n"));
  EXPECT_EQ(TGIS_StringFormat::Format(QStringLiteral("%x %n yyyy"), kSample, s), QStringLiteral("%x %n 2023"));
}

TEST(StringFormat, StandardDatePatterns)
{
  TGIS_FormatSettings s = TGIS_FormatSettings::Invariant();
  // Of the patterns below only U uses the zone: 14:07:09 becomes 1:07:09 PM, and half past
  // midnight on 1 January falls back to 31 December 2022. R and u add GMT and Z to the unshifted
  // time.
  s.TimeZone = QTimeZone(3600);  // an hour ahead of UTC
  ExpectFormats(
      {
          {"d", kSample, "1/5/2023"},
          {"D", kSample, "Thursday, January 5, 2023"},
          {"f", kSample, "Thursday, January 5, 2023 2:07 PM"},
          {"F", kSample, "Thursday, January 5, 2023 2:07:09 PM"},
          {"g", kSample, "1/5/2023 2:07 PM"},
          {"G", kSample, "1/5/2023 2:07:09 PM"},
          {"M", kSample, "January 05"},
          {"m", kSample, "January 05"},
          {"O", kSample, "2023-01-05T14:07:09.0050000"},
          {"R", kSample, "Thu, 05 Jan 2023 14:07:09 GMT"},
          {"s", kSample, "2023-01-05T14:07:09"},
          {"t", kSample, "2:07 PM"},
          {"T", kSample, "2:07:09 PM"},
          {"u", kSample, "2023-01-05 14:07:09Z"},
          {"U", kSample, "Thursday, January 5, 2023 1:07:09 PM"},
          {"U", At(2023, 1, 1, 0, 30), "Saturday, December 31, 2022 11:30:00 PM"},
          {"Y", kSample, "January, 2023"},
          {"y", kSample, "January, 2023"},
          {"s", At(999, 3, 4), "0999-03-04T00:00:00"},
      },
      s);
  // With these settings even the s pattern writes its time with dots, while its date keeps the
  // hyphens.
  ExpectFormats(
      {
          {"d", kSample, "05.01.2023"},
          {"s", kSample, "2023-01-05T14.07.09"},
          {"T", kSample, "14.07.09"},
      },
      CommaSettings());
}

TEST(StringFormat, CustomDatePatterns)
{
  // One y has no fixed width: 2005 gives 5, but 2000 gives 00 and 1905 gives 05. Longer runs pad
  // with zeros, up to nine digits for y and seven for f. Fractions are cut and not rounded, so 5
  // ms is 00 with ff, and F drops trailing zeros. K, zzz and gg print nothing, which leaves just
  // the space of "zzz gg".
  ExpectFormats(
      {
          {"yyyy-MM-dd HH:mm:ss.fff", kSample, "2023-01-05 14:07:09.005"},
          {"yyyy-MM-dd", At(2023, 12, 31), "2023-12-31"},
          {"y-M", At(2005, 1, 1), "5-1"},
          {"y-M", At(2000, 1, 1), "00-1"},
          {"y-M", At(2023, 1, 1), "23-1"},
          {"y-M", At(1905, 1, 1), "05-1"},
          {"y-M", At(7, 1, 1), "7-1"},
          {"yy", kSample, "23"},
          {"yyy", kSample, "2023"},
          {"yyy", At(999, 1, 1), "999"},
          {"yyyyy", kSample, "02023"},
          {"yyyyyyyyyy", kSample, "000002023"},
          {"h", At(2023, 1, 5, 0, 30), "12"},
          {"hh", At(2023, 1, 5, 13, 5), "01"},
          {"H", At(2023, 1, 5, 13, 5), "13"},     // custom: one letter that is no standard pattern
          {"H:m:s", At(2023, 1, 5, 3, 4, 5), "3:4:5"},
          {"HH:mm:ss", At(2023, 1, 5, 3, 4, 5), "03:04:05"},
          {"d/M", kSample, "5/1"},
          {"ddd dddd MMM MMMM", kSample, "Thu Thursday Jan January"},
          {"dddddd", kSample, "Thursday"},
          {"tt t", kSample, "PM P"},
          {"tt", At(2023, 1, 5, 9), "AM"},
          {"f ff fffffff fffffffff", kSample, "0 00 0050000 0050000"},
          {"F FF FFF FFFFF", At(2023, 1, 5, 0, 0, 0, 123), "1 12 123 123"},
          {"K", kSample, ""},
          {"zzz gg", kSample, " "},
          {"Kx", kSample, "x"},
          {"YYYY", kSample, "YYYY"},
          {"DD SS TT", kSample, "DD SS TT"},
          {"'yyyy'", kSample, "'2023'"},           // no quoting
          {"yyyy", Variant::FromDate(1e10), "ERR"},  // no valid date
      },
      TGIS_FormatSettings::Invariant());
}

TEST(StringFormat, BooleanPatterns)
{
  // True takes the text before the first semicolon and false the rest, so a;b;c gives b;c for
  // false. An empty middle part is skipped: Yes;;No gives No.
  ExpectFormats(
      {
          {"Yes;No", true, "Yes"},
          {"Yes;No", false, "No"},
          {"Yes", true, "Yes"},
          {"Yes", false, ""},
          {"Yes;;No", false, "No"},
          {"Yes;;No", true, "Yes"},
          {";No", true, ""},
          {"a;b;c", false, "b;c"},
      },
      TGIS_FormatSettings::Invariant());
}

TEST(StringFormat, TextPatternsSelectAndCase)
{
  const Variant harbour(QStringLiteral("Harbour"));
  // Positions count from 1 and include both ends: 2s4 takes a, r, b. Negative ones count from the
  // end, so -3$-1 is the last three letters. An end past the text is cut back, as 2$100 gives
  // arbour; a start past the text or after the end gives nothing, and 0$3 leaves the text whole.
  ExpectFormats(
      {
          {"1$3", harbour, "Har"},
          {"-3$-1", harbour, "our"},
          {"2s4", harbour, "arb"},
          {"S", harbour, "HARBOUR"},
          {"s", harbour, "harbour"},
          {"Ss", harbour, "HARBOUR"},   // upper case wins
          {"5", harbour, "Harbour"},
          {"0$3", harbour, "Harbour"},
          {"abc", harbour, "abc"},
          {"3$2", harbour, ""},
          {"10$12", harbour, ""},
          {"-100$2", harbour, "Ha"},
          {"2$100", harbour, "arbour"},
          {"--2$3", harbour, "ar"},     // a second "-" flips the sign back
          {"99999999999999999999$1", harbour, ""},
          {"H", Variant(QStringLiteral("a<b>")), "a&lt;b&gt;"},
          {"H", Variant(QStringLiteral("a&<")), "a&&lt;"},
          {"0.0", Variant(QStringLiteral("12")), "0.0"},   // texts take the text patterns
      },
      TGIS_FormatSettings::Invariant());
}

TEST(StringFormat, EmptyPatternsAndOtherKinds)
{
  // An empty pattern gives the value's general text, for a date without the milliseconds. Null and
  // unset values stay empty under a pattern too, as does an unsigned 64-bit value, while bytes
  // give ERR.
  ExpectFormats(
      {
          {"", 5, "5"},
          {"", 2.5, "2.5"},
          {"", kSample, "2023-01-05 14:07:09"},
          {"", true, "True"},
          {"", Variant::Null(), ""},
          {"0.00", Variant::Null(), ""},
          {"0.00", Variant(), ""},
          {"0", Variant(uint64_t(5)), ""},
          {"0.0", Variant::FromCurrency(12.5), "12.5"},
          {"", Variant::FromBytes(QByteArray("ab")), "ERR"},
      },
      TGIS_FormatSettings::Invariant());
}

TEST(StringFormat, SettingsComeFromTheLocaleOrTheProcessWideObject)
{
  const TGIS_FormatSettings german = TGIS_FormatSettings::FromLocale(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(german.DecimalSeparator, QLatin1Char(','));
  EXPECT_EQ(german.ThousandSeparator, QLatin1Char('.'));
  EXPECT_EQ(german.CurrencyString, QStringLiteral("€"));
  EXPECT_EQ(german.CurrencyFormat, 3);
  EXPECT_EQ(german.NegCurrFormat, 8);
  // Names are indexed from 0, so month 2 is March, and the day names begin with Sunday.
  EXPECT_EQ(german.LongMonthNames[2], QStringLiteral("März"));
  EXPECT_EQ(german.LongDayNames[0], QStringLiteral("Sonntag"));
  EXPECT_EQ(TGIS_StringFormat::Format(QStringLiteral("d"), kSample, german), QStringLiteral("05.01.23"));
  EXPECT_EQ(TGIS_StringFormat::Format(QStringLiteral("T"), kSample, german), QStringLiteral("14:07:09"));

  const TGIS_FormatSettings english = TGIS_FormatSettings::FromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(english.CurrencyFormat, 0);
  EXPECT_EQ(english.NegCurrFormat, 0);  // "($1)"
  EXPECT_EQ(TGIS_StringFormat::Format(QStringLiteral("t"), kSample, english), QStringLiteral("2:07 PM"));

  // Keeps the settings in force before the swap. The check before the restore is an EXPECT, which
  // goes on after a failure; an ASSERT would return there and leave the comma settings to later
  // tests in the process.
  const auto saved = GisFormatSettings();
  GisSetFormatSettings(CommaSettings());
  EXPECT_EQ(TGIS_StringFormat::Format(QStringLiteral("F1"), 2.5), QStringLiteral("2,5"));
  GisSetFormatSettings(*saved);
  EXPECT_EQ(GisFormatSettings()->DecimalSeparator, saved->DecimalSeparator);
}
