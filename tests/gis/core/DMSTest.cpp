/*
 * Tests the conversion between angles in radians and degrees, minutes and seconds, in both
 * directions. Split and Raised wrap the conversions so that tables of cases can compare the parts
 * or the error message. One half splits and formats angles, partly against reference output of
 * PROJ; the other builds angles from parts or parses them from text. Latitudes, longitudes and
 * plain angles differ in their ranges and in the letters they accept. Messages name the offending
 * coordinate, either as degrees or as the text that was given.
 */
#include "gis/core/GisDMS.h"
#include "gis/core/GisException.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

double Radians(double degrees)
{
  return degrees * (kPi / 180);
}

struct TParts
{
  // The sign is kept apart because 0 degrees as an integer cannot carry a minus, as in -0° 30'.
  int Sign, Degrees, Minutes, Seconds;
  // Counts units of the last decimal, so 52.40 seconds with two decimals give 40, and 0.005 with
  // three give 5. Fifteen decimals need more than 32 bits.
  int64_t Fraction;
  bool operator==(const TParts &) const = default;
};

std::ostream &operator<<(std::ostream &os, const TParts &p)
{
  return os << p.Sign << " " << p.Degrees << " " << p.Minutes << " " << p.Seconds << " " << p.Fraction;
}

TParts Split(double angle, int decimals)
{
  TParts p{};
  GisRadToDMSParts(angle, decimals, p.Sign, p.Degrees, p.Minutes, p.Seconds, p.Fraction);
  return p;
}

// The message the call raised with (the coordinate error), or "none".
template <typename F>
QString Raised(F call)
{
  try {
    call();
  } catch (const EGIS_Exception &e) {
    // Checked on the way, so each coordinate error caught here must also have a reference code of
    // 0.
    EXPECT_EQ(e.RefCode, 0);
    return e.Message();
  }
  return QStringLiteral("none");
}

QString Invalid(const QString &reference)
{
  return QStringLiteral("0217 Coordinate \"%1\" invalid").arg(reference);
}

enum TParser { Rad, Lat, Lon };

double ParseAs(TParser parser, const char *utf8)
{
  // The texts contain the degree sign, which takes two bytes in UTF-8.
  const QString text = QString::fromUtf8(utf8);
  switch (parser) {
  case Lat: return GisDMSToLatitude(text);
  case Lon: return GisDMSToLongitude(text);
  default: return GisDMSToRad(text);
  }
}

} // namespace

TEST(GisRadToDMSParts, SplitsRoundsHalfToEvenAndCarries)
{
  struct Case { double Angle; int Decimals; TParts Parts; };
  // 0.5 radians are 28.6478898 degrees. 0.6478898 x 60 = 38.8733854 minutes and 0.8733854 x 60 =
  // 52.4031 seconds, so two decimals give 28, 38, 52 and 40. At 59.999999 degrees the seconds are
  // 59.9964, which round to 60.00 and carry through the minutes into 60 degrees.
  const Case cases[] = {
      {0.5, 2, {1, 28, 38, 52, 40}},
      {-0.3, 4, {-1, 17, 11, 19, 4419}},
      {Radians(59.999999), 2, {1, 60, 0, 0, 0}},   // the fraction carries all the way
      {Radians(10), 0, {1, 10, 0, 0, 0}},
      {Radians(30), 4, {1, 30, 0, 0, 0}},          // 29.999999999999996 degrees in binary
      {0, 3, {1, 0, 0, 0, 0}},                     // zero counts as positive
      {-0.0, 0, {1, 0, 0, 0, 0}},
      {2 * kPi, 0, {1, 360, 0, 0, 0}},
      {-2 * kPi, 1, {-1, 360, 0, 0, 0}},
      {0.5, -3, {1, 28, 38, 52, 0}},               // decimals clamp to 0..15
      {0.5, 40, {1, 28, 38, 52, 403123548181156}},  // 15 decimals (the tail is binary noise)
  };
  for (const Case &c : cases)
    EXPECT_EQ(Split(c.Angle, c.Decimals), c.Parts) << c.Angle << " " << c.Decimals;
}

// Reference values from PROJ 9.1.1 (Debian proj-bin):
//   echo "<degrees> <degrees>" | cs2cs +proj=longlat +datum=WGS84 +to +proj=longlat +datum=WGS84 -W<decimals>
// The angles are chosen so that radians x 57.295779513082320877 gives those degrees exactly. Where
// PROJ differs, the kernel's own rule is the expected value: degrees within 1e-9 of a whole number
// are snapped, and a fraction exactly halfway rounds to even (PROJ rounds it up).
TEST(GisRadToDMSParts, AgreesWithProjExceptWhereTheKernelsRuleDiffers)
{
  // Why is null where PROJ agrees; otherwise it names the rule that makes the result differ.
  struct Case { double Angle; int Decimals; const char *Proj; TParts Parts; const char *Why; };
  // 59.999999 is 1e-6 away from 60, too far to be snapped, so four decimals still show 59.9964
  // seconds. 10.0000000005 is within 1e-9 and becomes 10 exactly, although six decimals could show
  // its 0.0000018 seconds as 0.000002.
  const Case cases[] = {
      {0.5, 2, "28d38'52.40\"E", {1, 28, 38, 52, 40}, nullptr},
      {-0.3, 4, "17d11'19.4419\"W", {-1, 17, 11, 19, 4419}, nullptr},
      {1.0471975337433053, 2, "60d00'00.00\"E", {1, 60, 0, 0, 0}, nullptr},      // 59.999999
      {1.0471975337433053, 4, "59d59'59.9964\"E", {1, 59, 59, 59, 9964}, nullptr},
      {3.1415926534152603, 4, "180d00'00.0000\"E", {1, 180, 0, 0, 0}, nullptr},  // 179.99999999
      {0.7941248096574199, 2, "45d30'00.00\"E", {1, 45, 30, 0, 0}, nullptr},     // 45.5
      {0.0008181230868723419, 1, "0d02'48.8\"E", {1, 0, 2, 48, 8}, nullptr},     // 48.75": 7.5 to even 8
      {0.1745329252081596, 6, "10d00'00.000002\"E", {1, 10, 0, 0, 0}, "snap"},   // 10.0000000005
      {0.000545415391248228, 0, "0d01'53\"E", {1, 0, 1, 52, 0}, "tie"},          // 52.5": 0.5 to even 0
      {0.0016362461737446838, 0, "0d05'38\"E", {1, 0, 5, 37, 0}, "tie"},         // 37.5"
      {0.000681769239060285, 2, "0d02'20.63\"E", {1, 0, 2, 20, 62}, "tie"},      // 20.625": 62.5 to 62
      {0.000136353847812057, 2, "0d00'28.13\"E", {1, 0, 0, 28, 12}, "tie"},      // 28.125"
  };
  // The fraction is optional because PROJ prints none for zero decimals. The empty capture then
  // converts to 0, the same value the parts have.
  static const QRegularExpression proj(QStringLiteral(R"(^(\d+)d(\d+)'(\d+)(?:\.(\d+))?"[EW]$)"));
  for (const Case &c : cases) {
    const QRegularExpressionMatch m = proj.match(QString::fromLatin1(c.Proj));
    ASSERT_TRUE(m.hasMatch()) << c.Proj;
    // The sign is taken from the angle, since the pattern does not capture the letter.
    const TParts projParts{c.Angle < 0 ? -1 : 1, m.captured(1).toInt(), m.captured(2).toInt(),
                           m.captured(3).toInt(), m.captured(4).toLongLong()};
    const TParts parts = Split(c.Angle, c.Decimals);
    EXPECT_EQ(parts, c.Parts) << c.Proj;
    // Requiring a difference keeps the table honest: a row marked with a rule fails if PROJ gives
    // the same parts after all.
    if (c.Why)
      EXPECT_NE(parts, projParts) << c.Proj << " differs from PROJ by the " << c.Why << " rule";
    else
      EXPECT_EQ(parts, projParts) << c.Proj;
  }
}

TEST(GisRadToDMSParts, RangesOfTheThreeKinds)
{
  int sign, degrees, minutes, seconds;
  int64_t fraction;
  // The accepted ranges are -2π to 2π for kind 0, -π to 2π for longitudes (1) and -π/2 to π/2 for
  // latitudes (2). Several rows lie just outside a limit, so a tolerance in the range check would
  // show.
  const struct { int Kind; double Angle; const char *Reference; } failures[] = {
      {0, 2 * kPi + 1e-9, nullptr},
      {0, std::nan(""), "NAN"},
      {2, 1.6, nullptr},
      {2, -kPi / 2 - 1e-12, nullptr},
      {1, 2 * kPi + 1e-9, nullptr},
      {1, -kPi - 1e-12, nullptr},
      {1, INFINITY, "INF"},
  };
  for (const auto &c : failures) {
    const QString message = Raised([&] {
      if (c.Kind == 0)
        GisRadToDMSParts(c.Angle, 2, sign, degrees, minutes, seconds, fraction);
      else if (c.Kind == 1)
        GisLongitudeToDMSParts(c.Angle, 2, sign, degrees, minutes, seconds, fraction);
      else
        GisLatitudeToDMSParts(c.Angle, 2, sign, degrees, minutes, seconds, fraction);
    });
    // The message gives the angle in degrees. The same factor as here is needed to get the same
    // last digits; values that are not finite are named by a word.
    const QString reference =
        c.Reference ? QString::fromLatin1(c.Reference) : FloatToStr(c.Angle * 57.295779513082320877);
    EXPECT_EQ(message, Invalid(reference)) << c.Kind << " " << c.Angle;
  }
  // 270 - 360 = -90, so the sign changes together with the degrees.
  GisLongitudeToDMSParts(3 * kPi / 2, 0, sign, degrees, minutes, seconds, fraction);  // above π: reduced
  EXPECT_EQ(TParts({sign, degrees, minutes, seconds, fraction}), TParts({-1, 90, 0, 0, 0}));
  GisLatitudeToDMSParts(-kPi / 2, 0, sign, degrees, minutes, seconds, fraction);
  EXPECT_EQ(TParts({sign, degrees, minutes, seconds, fraction}), TParts({-1, 90, 0, 0, 0}));
}

TEST(GisFormatDMS, FormatsOfEachKind)
{
  struct Case { QString Text; QString Expected; };
  // With leading zeros, longitudes and plain angles pad the degrees to three digits and latitudes
  // to two. The fraction is padded to its decimals in any case, or 0.005 seconds would appear as
  // 0.5. Latitudes and longitudes show the sign as a letter, plain angles as a minus.
  const Case cases[] = {
      {GisLatitudeToDMS(0.5), QStringLiteral("28° 38' 52.40\" N")},
      {GisLongitudeToDMS(3 * kPi / 2), QStringLiteral("90° 0' 0.00\" W")},
      {GisLongitudeToDMS(0), QStringLiteral("0° 0' 0.00\" E")},
      {GisLongitudeToDMSEx(true, 4, true, -0.3), QStringLiteral("017° 11' 19.4419\" W")},
      {GisLongitudeToDMSEx(false, 4, true, -0.3), QStringLiteral("017°11'19.4419\"W")},
      {GisLatitudeToDMSEx(true, 4, true, -0.3), QStringLiteral("17° 11' 19.4419\" S")},
      {GisLatitudeToDMSEx(true, 0, true, Radians(5.5)), QStringLiteral("05° 30' 00\" N")},
      {GisRadToDMS(0.5), QStringLiteral("28° 38' 52.40\"")},
      {GisRadToDMS(-0.5), QStringLiteral("-28° 38' 52.40\"")},
      {GisRadToDMSEx(true, 1, true, -0.5), QStringLiteral("-028° 38' 52.4\"")},
      {GisRadToDMSEx(false, 0, false, Radians(-0.5)), QStringLiteral("-0°30'0\"")},  // a minus at 0 degrees
      {GisRadToDMSEx(true, 3, false, Radians(1.0 / 3600 * 0.005)), QStringLiteral("0° 0' 0.005\"")},
      {GisRadToDMSEx(true, -1, false, 0.5), QStringLiteral("28° 38' 52\"")},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.Text, c.Expected);
  EXPECT_EQ(Raised([] { GisLatitudeToDMS(1.6); }), Invalid(FloatToStr(1.6 * 57.295779513082320877)));
  EXPECT_THROW(GisFormatDMS(3, true, 2, 0.5, false), EGIS_Exception);
}

TEST(GisDMSPartsToRad, SignsAndRanges)
{
  struct Case { int Sign; double Degrees, Minutes, Seconds; double ExpectedDegrees; };
  // The degrees are floating point, so a minus zero can carry the sign of -0° 30'. A comparison
  // with 0 does not see it; the sign bit has to be examined.
  const Case cases[] = {
      {1, 45, 30, 0, 45.5},
      {0, 45, 30, 0, 45.5},     // a sign of 0 counts as +1
      {-1, 45, 30, 0, -45.5},
      {1, -45, 30, 0, -45.5},   // negative degrees win over the given sign
      {1, 45, -30, -36, 45.51}, // minutes and seconds count by their absolute values
      {5, 10, 0, 0, 10},
      {1, -0.0, 30, 0, -0.5},   // a minus zero is negative
      {1, 360, 0, 0, 360},
  };
  for (const Case &c : cases)
    EXPECT_DOUBLE_EQ(GisDMSPartsToRad(c.Sign, c.Degrees, c.Minutes, c.Seconds), Radians(c.ExpectedDegrees))
        << c.Degrees << " " << c.Minutes;

  // 190 - 360 = -170, while exactly 180 stays positive.
  EXPECT_DOUBLE_EQ(GisDMSValuesToLongitude(190, 0, 0), Radians(-170));
  EXPECT_DOUBLE_EQ(GisDMSValuesToLongitude(180, 0, 0), kPi);
  EXPECT_DOUBLE_EQ(GisDMSValuesToLatitude(90, 0, 0), kPi / 2);
  // The limit applies to the sum of all parts: 360 degrees are fine, one second more is not. The
  // message names the signed sum in degrees.
  EXPECT_EQ(Raised([] { GisDMSPartsToRad(1, 360, 0, 1); }), Invalid(FloatToStr(360 + 1.0 / 3600)));
  EXPECT_EQ(Raised([] { GisDMSPartsToLatitude(-1, 90, 0, 1); }), Invalid(FloatToStr(-(90 + 1.0 / 3600))));
  EXPECT_EQ(Raised([] { GisDMSPartsToLongitude(-1, 180, 1, 0); }), Invalid(FloatToStr(-(180 + 1.0 / 60))));
  EXPECT_EQ(Raised([] { GisDMSPartsToRad(1, std::nan(""), 0, 0); }), Invalid(QStringLiteral("NAN")));
}

TEST(GisParseDMSText, PartsAndSignCharacter)
{
  struct Case { const char *Text; double Degrees, Minutes, Seconds; char Sign; };
  // A blank means that no sign was given. The minus of a plain number moves into the character and
  // leaves 12.5 positive, but "-10 30" keeps -10 as well, so a caller must not negate blindly. For
  // "-0" the character is what this test relies on, as -0 and 0 compare equal.
  const Case cases[] = {
      {"45 30 15 N", 45, 30, 15, 'N'},
      {"n45:30:15", 45, 30, 15, 'N'},
      {"S-12.5", 12.5, 0, 0, '-'},   // a plain number's minus wins over the letter
      {"-0", 0, 0, 0, '-'},
      {"12,25 e", 12.25, 0, 0, 'E'},
      {"10/20.5", 10, 20.5, 0, ' '},
      {"-10 30", -10, 30, 0, '-'},   // the degrees stay negative
      {"  7  ", 7, 0, 0, ' '},
  };
  for (const Case &c : cases) {
    double degrees, minutes, seconds;
    QChar sign;
    GisParseDMSText(QString::fromUtf8(c.Text), degrees, minutes, seconds, sign);
    EXPECT_EQ(degrees, c.Degrees) << c.Text;
    EXPECT_EQ(minutes, c.Minutes) << c.Text;
    EXPECT_EQ(seconds, c.Seconds) << c.Text;
    EXPECT_EQ(sign, QLatin1Char(c.Sign)) << c.Text;
  }
  double degrees, minutes, seconds;
  QChar sign;
  // Bad texts raise EAbort here, whereas the functions that return an angle raise the coordinate
  // error for such texts.
  for (const char *text : {"1 2 3 4", "", "x", "45 y", "1.5 2", "10 60"})
    EXPECT_THROW(GisParseDMSText(QString::fromLatin1(text), degrees, minutes, seconds, sign), EAbort) << text;
}

TEST(GisDMSToAngle, AcceptedTexts)
{
  struct Case { TParser Kind; const char *Text; double Degrees; };
  // A minus and an S count once for a plain number, so "S-12.5" is -12.5. In "-0 30" the minus
  // must apply to the whole angle, since the degrees are zero. A comma serves as a decimal point,
  // and 190 degrees of longitude become 190 - 360 = -170.
  const Case cases[] = {
      {Lat, "45 30 15 N", 45 + 30 / 60.0 + 15 / 3600.0},
      {Lat, "45°30'15\"N", 45 + 30 / 60.0 + 15 / 3600.0},
      {Lat, "45° 30' 15\" N", 45 + 30 / 60.0 + 15 / 3600.0},
      {Lat, "N45:30:15", 45 + 30 / 60.0 + 15 / 3600.0},
      {Lat, "-45.5", -45.5},
      {Lat, "45,5 S", -45.5},
      {Lat, "S-12.5", -12.5},
      {Lat, "+45.5", 45.5},
      {Lat, "-0 30", -0.5},
      {Lat, "90", 90},
      {Lon, "190", -170},
      {Lon, "W 10 30", -10.5},
      {Lon, "10 30 E", 10.5},
      {Lon, "-180", -180},
      {Rad, "-10 30", -10.5},
      {Rad, "359 59 59.9", 359 + 59 / 60.0 + 59.9 / 3600.0},
  };
  for (const Case &c : cases)
    EXPECT_DOUBLE_EQ(ParseAs(c.Kind, c.Text), Radians(c.Degrees)) << c.Text;
}

TEST(GisDMSToAngle, RejectedTextsRaiseTheCoordinateErrorNamingThem)
{
  struct Case { TParser Kind; const char *Text; };
  // Unlike "S-12.5", a minus together with a letter is refused once there are minutes. Just the
  // last part may have a fraction, and minutes and seconds must stay below 60. Plain angles accept
  // no letter at all, and 1e400 is too large for a double.
  const Case cases[] = {
      {Lat, "45 30 15 E"},   // a longitude letter
      {Lat, "45.5 30"},      // a fraction of degrees with minutes
      {Lat, "45 30.5 15"},   // a fraction of minutes with seconds
      {Lat, "45 60"},        // minutes out of range
      {Lat, "45 30 60"},
      {Lat, "45 -1"},
      {Lat, "-45 30 S"},     // two signs
      {Lat, "91"},
      {Lat, ""},
      {Lat, "N"},
      {Lat, "abc"},
      {Lat, "1 2 3 4"},
      {Lat, "-"},
      {Lat, "12..5"},
      {Lon, "10 N"},
      {Lon, "-190"},         // only angles above 180 degrees are brought back
      {Lon, "1e400"},
      {Rad, "10 N"},
      {Rad, "10 E"},
      {Rad, "400"},
  };
  // The message must repeat the text exactly as it was given, even when it is empty.
  for (const Case &c : cases)
    EXPECT_EQ(Raised([&] { ParseAs(c.Kind, c.Text); }), Invalid(QString::fromUtf8(c.Text))) << c.Text;
}
