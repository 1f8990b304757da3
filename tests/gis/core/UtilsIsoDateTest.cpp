/*
 * Checks the conversion between TDateTime values and ISO 8601 text in both directions. At builds
 * the expected values, whose whole part counts days from 1899-12-30 and whose fraction is the time
 * of day. Tests that write a zone suffix first install a TZoneScope, because the writer takes the
 * offset from the process's time zone. Tests that only read need none, since the reader checks an
 * offset without applying it.
 */
#include "gis/core/GisUtilsIsoDate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Sets the process's time zone (a POSIX TZ text) for the life of the object.
class TZoneScope
{
public:
  // The old text is copied into FOld before setenv runs, because setenv may overwrite the storage
  // that getenv pointed to. tzset makes the C library take up the new value.
  explicit TZoneScope(const char *zone)
  {
    const char *old = std::getenv("TZ");
    FHad = old != nullptr;
    if (FHad)
      FOld = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  // Removes TZ again if there was none before. An empty TZ differs from an absent one, so FHad is
  // kept beside FOld.
  ~TZoneScope()
  {
    FHad ? setenv("TZ", FOld.c_str(), 1) : unsetenv("TZ");
    tzset();
  }

private:
  bool FHad = false;
  std::string FOld;
};

// For 1899-12-29 06:00 the date is -1 and the time 0.25, which gives -1.25. Adding them would give
// -0.75, and that stands for 18:00 on 1899-12-30.
TDateTime At(int year, int month, int day, int hour, int minute, int second, int millisecond)
{
  // Before 1899-12-30 the day counts back while the time of day still counts forward.
  const TDateTime date = EncodeDate(year, month, day);
  const TDateTime time = EncodeTime(hour, minute, second, millisecond);
  return date >= 0 ? date + time : date - time;
}

} // namespace

TEST(GisDateTimeToIso, PrecisionAndMilliseconds)
{
  const TZoneScope utc("UTC0");
  // Precision 3 or more writes milliseconds, 2 stops at the seconds, 1 at the minutes, and 0 or
  // less leaves just the date.
  const struct { TDateTime Value; int Precision; bool WithZone; const char *Text; } cases[] = {
      {At(2020, 6, 17, 10, 30, 15, 5), 3, false, "2020-06-17T10:30:15.005"},  // three digits: read back right elsewhere
      {At(2020, 6, 17, 10, 30, 15, 50), 3, false, "2020-06-17T10:30:15.050"},
      {At(2020, 6, 17, 10, 30, 15, 500), 4, false, "2020-06-17T10:30:15.500"},
      {At(2020, 6, 17, 10, 30, 15, 5), 2, false, "2020-06-17T10:30:15"},
      {At(2020, 6, 17, 10, 30, 15, 5), 1, true, "2020-06-17T10:30Z"},
      {At(2020, 6, 17, 10, 30, 15, 5), 0, true, "2020-06-17"},  // the date alone never has a zone
      {At(2020, 6, 17, 10, 30, 15, 5), -3, true, "2020-06-17"},
      {At(999, 1, 2, 0, 0, 0, 0), 1, false, "0999-01-02T00:00"},
      {At(1899, 12, 29, 6, 0, 0, 0), 2, false, "1899-12-29T06:00:00"},  // before the day count starts
  };
  for (const auto &c : cases)
    EXPECT_EQ(GisDateTimeToIso(c.Value, c.Precision, c.WithZone), QLatin1String(c.Text)) << c.Text;
}

TEST(GisDateTimeToIso, LocalZoneOffset)
{
  const TDateTime value = At(2020, 1, 15, 12, 0, 0, 0);  // winter: no daylight saving in any zone below
  // A POSIX TZ offset is positive west of UTC, the opposite of the ISO suffix. The bias is in
  // minutes and keeps the POSIX sign: XXX-5:30 gives -(5 * 60 + 30) = -330 and the suffix +05:30.
  const struct { const char *Zone; int Bias; const char *Suffix; } cases[] = {
      {"UTC0", 0, "Z"},
      {"XXX-2", -120, "+02:00"},   // two hours ahead of UTC
      {"XXX5", 300, "-05:00"},
      {"XXX-5:30", -330, "+05:30"},
      {"XXX3:45", 225, "-03:45"},
  };
  for (const auto &c : cases) {
    // Declared inside the loop so that one zone is undone before the next is set.
    const TZoneScope zone(c.Zone);
    EXPECT_EQ(GisTimeZoneBias(), c.Bias) << c.Zone;
    EXPECT_EQ(GisDateTimeToIso(value, 2, true), QStringLiteral("2020-01-15T12:00:00") + QLatin1String(c.Suffix))
        << c.Zone;
  }
}

TEST(GisIsoToDateTime, AcceptedShapes)
{
  // A leading minus is dropped from a date but kept for a plain number, as -2020-06-17 and -1.25
  // show.
  const struct { const char *Text; TDateTime Value; } cases[] = {
      {"2020-06-17", EncodeDate(2020, 6, 17)},
      {"-2020-06-17", EncodeDate(2020, 6, 17)},  // the minus is skipped
      {"2020-06-17T10:30", At(2020, 6, 17, 10, 30, 0, 0)},
      {"2020-06-17T10:30Z", At(2020, 6, 17, 10, 30, 0, 0)},
      {"2020-06-17T10:30+01:00", At(2020, 6, 17, 10, 30, 0, 0)},  // the offset is checked, not applied
      {"2020-06-17T10:30-12:00", At(2020, 6, 17, 10, 30, 0, 0)},
      {"2020-06-17T10:30:15+14:00", At(2020, 6, 17, 10, 30, 15, 0)},
      {"2020-06-17T10:30:15.005", At(2020, 6, 17, 10, 30, 15, 5)},
      {"2020-06-17T10:30:15.5", At(2020, 6, 17, 10, 30, 15, 5)},  // the digits count as milliseconds
      {"2020-06-17T10:30:15.500Z", At(2020, 6, 17, 10, 30, 15, 500)},
      {"2020-06-17T10:30:15.25-03:00", At(2020, 6, 17, 10, 30, 15, 25)},
      {"0001-01-01T12:00", At(1, 1, 1, 12, 0, 0, 0)},
      {"2020", 2020},  // a number is a day count
      {"-1.25", -1.25},
      {"45,5", 45.5},
  };
  for (const auto &c : cases)
    EXPECT_EQ(GisIsoToDateTime(QString::fromLatin1(c.Text)), c.Value) << c.Text;
}

TEST(GisIsoToDateTime, MalformedTextGivesZero)
{
  // Zero is also the value of 1899-12-30 at midnight, so the result alone does not tell that date
  // from refused text.
  for (const char *text : {
           "2020-06-17T10:30+15:00",     // offset out of range
           "2020-06-17T10:30-12:01",
           "2020-06-17T10:30:15.1234",   // 1,234 milliseconds
           "2020-6-17",                  // the month needs two characters
           "2020-06-17T10:30+1:00",
           "2020-06-17T10:30+01:000",
           "2020-06-17T10:30+0100",
           "2020-06-17T10:30Zx",
           "2020-06-17T10:30.5",         // a fraction needs seconds
           "2020-06-17T10:30:15.",
           "2020-06-17T10:30:15.5x",
           "2020-06-17T10:30:15.99999999999999999999",
           "2020-06-17 10:30",
           "2020-06-17T",
           "2020-06-17T24:00",
           "2020-02-30",
           "0000-01-01",
           "2020-+6-17",
           "2020-0x-17",
           " 2020-06-17",
           "",
           "T",
       })
    EXPECT_EQ(GisIsoToDateTime(QString::fromLatin1(text)), 0.0) << text;
}

TEST(GisIsoToDateTime, ReadsBackWhatTheWriterWrote)
{
  const TZoneScope zone("XXX-2");
  // 500 has to be written as ".500": the reader counts the digits as milliseconds, so ".5" would
  // come back as 5.
  for (const int millisecond : {0, 5, 50, 500, 999}) {
    const TDateTime value = At(2021, 3, 4, 5, 6, 7, millisecond);
    const QString text = GisDateTimeToIso(value, 3, true);
    int year, month, day, hour, minute, second, ms;
    // The text ends in +02:00, yet the local time returns unshifted.
    const TDateTime back = GisIsoToDateTime(text);
    DecodeDate(back, year, month, day);
    DecodeTime(back, hour, minute, second, ms);
    EXPECT_EQ(ms, millisecond) << text.toStdString();
    EXPECT_EQ(second, 7) << text.toStdString();
  }
}
