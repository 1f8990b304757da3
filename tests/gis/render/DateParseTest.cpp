/*
 * Runs GisTryStrToDateTime over literal texts and compares the results with dates built by
 * EncodeDate and EncodeTime. The short date pattern decides the order of day, month and year, so
 * the helper below builds settings that differ in that pattern alone. Separate tests cover
 * accepted forms, the century chosen for two-digit years, and refused input.
 */
#include "gis/render/GisDateParse.h"
#include "gis/render/GisFormatSettings.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

TGIS_FormatSettings dateSettingsForParseTest(const QString &shortDate)
{
  TGIS_FormatSettings settings = TGIS_FormatSettings::Invariant();
  settings.ShortDateFormat = shortDate;
  return settings;
}

} // namespace

TEST(GisTryStrToDateTime, ReadsNumbersInTheOrderOfTheUsersPattern)
{
  const int year = QDate::currentDate().year();
  struct Case {
    const char *Pattern;
    const char *Text;
    TDateTime Expected;
  };
  // Day zero is 1899-12-30, so 1899-12-29 is -1, and its six hours add a quarter to the size of
  // the number: -1.25, where plain addition would give -0.75.
  const Case cases[] = {
      {"M/d/yyyy", "12/24/2024", EncodeDate(2024, 12, 24)},
      {"dd.MM.yyyy", "24.12.2024", EncodeDate(2024, 12, 24)},
      {"yyyy-MM-dd", "2024-12-24", EncodeDate(2024, 12, 24)},
      // Four digits first: year first, whatever the pattern.
      {"dd.MM.yyyy", "2024-12-24", EncodeDate(2024, 12, 24)},
      {"dd.MM.yyyy", " 1.2.2024 ", EncodeDate(2024, 2, 1)},
      {"dd.MM.yyyy", "24.12", EncodeDate(year, 12, 24)},
      {"M/d/yyyy", "12/24", EncodeDate(year, 12, 24)},
      {"dd.MM.yyyy", "24.12.2024 18:30", EncodeDate(2024, 12, 24) + EncodeTime(18, 30, 0, 0)},
      {"dd.MM.yyyy", "2024-12-24T18:30:15.5", EncodeDate(2024, 12, 24) + EncodeTime(18, 30, 15, 500)},
      {"M/d/yyyy", "12/24/2024 6:30 PM", EncodeDate(2024, 12, 24) + EncodeTime(18, 30, 0, 0)},
      {"M/d/yyyy", "12/24/2024 12:05 am", EncodeDate(2024, 12, 24) + EncodeTime(0, 5, 0, 0)},
      // Before 1899-12-30 the time still runs forward from midnight.
      {"yyyy-MM-dd", "1899-12-29 06:00", -1.25},
  };
  for (const Case &c : cases) {
    TDateTime value = 0;
    ASSERT_TRUE(GisTryStrToDateTime(QString::fromUtf8(c.Text), dateSettingsForParseTest(c.Pattern), value)) << c.Text;
    // The tolerance of 1e-9 day is under a tenth of a millisecond.
    EXPECT_NEAR(value, c.Expected, 1e-9) << c.Text;
  }
}

TEST(GisTryStrToDateTime, TwoDigitYearsFallWithinFiftyYearsOfToday)
{
  const int year = QDate::currentDate().year();
  const int twoDigits = year % 100;
  TDateTime value = 0;
  ASSERT_TRUE(GisTryStrToDateTime(QStringLiteral("1.1.%1").arg(twoDigits, 2, 10, QLatin1Char('0')),
                                  dateSettingsForParseTest("d.M.yy"), value));
  EXPECT_EQ(value, EncodeDate(year, 1, 1));
  // In 2024 this writes 84: 2084 would be 60 years ahead, so 1984, 40 years back, is expected.
  ASSERT_TRUE(GisTryStrToDateTime(QStringLiteral("1.1.%1").arg((twoDigits + 60) % 100, 2, 10, QLatin1Char('0')),
                                  dateSettingsForParseTest("d.M.yy"), value));
  EXPECT_EQ(value, EncodeDate(year - 40, 1, 1));
}

TEST(GisTryStrToDateTime, RefusesWhatIsNoDate)
{
  // 31 February, hour 25 and 13 PM have the right shape but impossible values; the others fail on
  // shape, such as a fourth number or a first number of six digits.
  for (const char *text : {"", "soon", "31.02.2024", "24.12.2024 25:00", "24.12.2024 noon", "1.2.3.4",
                           "24.12.2024 13:00 PM", "123456.1.1"}) {
    TDateTime value = 7;
    EXPECT_FALSE(GisTryStrToDateTime(QString::fromUtf8(text), dateSettingsForParseTest("dd.MM.yyyy"), value)) << text;
  }
}
