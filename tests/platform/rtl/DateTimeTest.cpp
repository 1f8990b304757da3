/*
 * Checks dates held as a day number with the time as a fraction, and their conversion to and from
 * text.
 */
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

TEST(DateTime, DaysCountFrom18991230)
{
  EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 30), 0.0);
  EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 31), 1.0);
  EXPECT_DOUBLE_EQ(EncodeDate(2000, 1, 1), 36526.0);
  EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 29), -1.0);
  EXPECT_DOUBLE_EQ(EncodeTime(6, 0, 0, 0), 0.25);
  EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);

  int y, m, d, h, n, s, ms;
  // The sign belongs to the day only: -1.25 is day -1 plus a quarter day, 06:00.
  DecodeDate(-1.25, y, m, d);  // before the epoch the fraction still runs forward
  DecodeTime(-1.25, h, n, s, ms);
  EXPECT_EQ(QString::asprintf("%04d-%02d-%02d %02d:%02d", y, m, d, h, n), QStringLiteral("1899-12-29 06:00"));
  // The value is under a microsecond short of midnight, so rounding to the nearest millisecond
  // would reach 24:00.
  DecodeTime(0.99999999999, h, n, s, ms);  // a hair before midnight stays on the same day
  EXPECT_EQ(QString::asprintf("%02d:%02d:%02d.%03d", h, n, s, ms), QStringLiteral("23:59:59.999"));
}

TEST(DateTime, TextRoundTrip)
{
  // Adding the time is right only from the epoch on; before it, the fraction is subtracted.
  const TDateTime value = EncodeDate(2026, 12, 13) + EncodeTime(18, 43, 56, 0);
  EXPECT_EQ(DateTimeToStr(value), QStringLiteral("2026-12-13 18:43:56"));
  // A time of midnight is left out of the text.
  EXPECT_EQ(DateTimeToStr(EncodeDate(2026, 12, 13)), QStringLiteral("2026-12-13"));
  EXPECT_DOUBLE_EQ(StrToDateTime(QStringLiteral("2026-12-13T18:43:56")), value);
  EXPECT_DOUBLE_EQ(StrToDateTime(QStringLiteral("1899-12-29 06:00")), -1.25);
  TDateTime out;
  EXPECT_FALSE(TryStrToDateTime(QStringLiteral("2026-13-01"), out));
  EXPECT_FALSE(TryStrToDateTime(QStringLiteral("yesterday"), out));
}
