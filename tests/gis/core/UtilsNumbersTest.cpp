/*
 * Checks number formatting and parsing that must not depend on the user's locale, together with
 * small helpers for sines, bytes and flag sets. Formatting always uses a dot, whereas parsing
 * takes a dot or a comma and remembers per thread which one last worked. Several tests change Qt's
 * default locale, which the whole process shares, and set it back to the C locale for the tests
 * that follow.
 */
#include "gis/core/GisException.h"
#include "gis/core/GisUtilsBits.h"
#include "gis/core/GisUtilsNumbers.h"
#include "platform/rtl/Exception.h"

#include <QFlags>
#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

TEST(GisFloatToStrDot, GeneralFormWithFifteenDigits)
{
  struct Case { double value; const char *text; };
  // Exponents appear from 1E15 upwards and below 0.0001, judged after rounding to 15 digits. So
  // 9.9999999999999995e-5 first rounds to 0.0001 and then stays in plain form. The exponent has no
  // plus sign and no leading zeros.
  const Case cases[] = {
      {1e15, "1E15"},
      {999999999999999.0, "999999999999999"},
      {999999999999999.9, "1E15"},  // 15 significant digits round it up to 10^15
      {0.1, "0.1"},
      {0.0001, "0.0001"},
      {0.00001, "1E-5"},
      {9.9999999999999995e-5, "0.0001"},
      {1e20, "1E20"},
      {-2.5, "-2.5"},
      {0.0, "0"},
      {0.30000000000000004, "0.3"},
      {123456789012345678.0, "1.23456789012346E17"},
      {-1.5e-7, "-1.5E-7"},
      {1.7e308, "1.7E308"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(GisFloatToStrDot(c.value), QLatin1String(c.text)) << c.text;
}

TEST(GisFloatToStrDot, IgnoresTheLocale)
{
  // With this locale a locale-aware conversion would write a comma.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(GisFloatToStrDot(1234.5), QStringLiteral("1234.5"));
  QLocale::setDefault(QLocale::c());
}

TEST(GisFloatToStrDotRounded, TiesToEvenOnTheBinaryValue)
{
  struct Case { int digits; double value; const char *text; };
  // The stored double is rounded, not its decimal spelling, and trailing zeros are dropped. 1.005
  // is stored slightly below that value, so two digits give 1.00, written "1". Negative digits
  // round left of the point: with -2, 1250 is 12.5 hundreds and the tie goes to the even 12,
  // giving 1200, while 1350 is 13.5 hundreds and goes to 14.
  const Case cases[] = {
      {2, 2.675, "2.67"},   // slightly below 2.675, though the product rounds to 267.5
      {2, 2.665, "2.67"},   // slightly above 2.665, though the product rounds to 266.5
      {1, 0.35, "0.3"},
      {1, 0.45, "0.5"},
      {2, 1.005, "1"},
      {0, 2.5, "2"},
      {0, 3.5, "4"},
      {0, -2.5, "-2"},
      {1, 0.25, "0.2"},     // an exact tie goes to the even neighbour
      {3, 1.0 / 3.0, "0.333"},
      {-2, 1250.0, "1200"},
      {-2, 1350.0, "1400"},
      {-1, 15.0, "20"},
      {20, 1.5, "1.5"},
      {20, 0.1, "0.1"},
      {-20, 1e22, "1E22"},
      {3, 1e300, "1E300"},
      {2, std::numeric_limits<double>::quiet_NaN(), "NAN"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(GisFloatToStrDotRounded(c.digits, c.value), QLatin1String(c.text)) << c.digits << " " << c.value;
}

TEST(GisFloatToStrDotRounded, DigitsOutOfRangeRaise)
{
  // The limits are 20 and -20, which the table above still accepts; 21 and -21 are the first
  // values outside.
  for (const int digits : {21, -21, 1000}) {
    try {
      GisFloatToStrDotRounded(digits, 1.0);
      // Reached only if the call returned instead of raising.
      ADD_FAILURE() << digits;
    } catch (const EGIS_Exception &e) {
      EXPECT_EQ(e.Message(), QStringLiteral("0110 Invalid parameter \"Digits=%1\"").arg(digits));
    }
  }
}

TEST(GisStrToFloatAnySep, AcceptsEitherSeparatorInAnyOrder)
{
  struct Case { const char *text; double value; };
  const Case cases[] = {
      {"3,25", 3.25}, {"3.25", 3.25}, {"3,25", 3.25}, {" -1.5e3 ", -1500.0},
      {"+2,5E-1", 0.25}, {"42", 42.0}, {".5", 0.5}, {"7,", 7.0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(GisStrToFloatAnySep(QLatin1String(c.text)), c.value) << c.text;
}

TEST(GisStrToFloatAnySep, NonNumericTextsRaiseNamingTheText)
{
  // A text may hold one kind of separator only: in "1,234.5" the other character is left over
  // whichever of the two is tried. "INF" is refused too, although GisFloatToStrDot writes negative
  // infinity as "-INF".
  for (const char *text : {"1,234.5", "1.234,5", "", "abc", "1e", "1 000", "--1", "0x10", "INF"}) {
    try {
      GisStrToFloatAnySep(QLatin1String(text));
      ADD_FAILURE() << text;
    } catch (const EConvertError &e) {
      EXPECT_TRUE(e.Message().contains(QLatin1String("'") + QLatin1String(text) + QLatin1String("'"))) << text;
    }
  }
}

TEST(GisStrToFloatAnySep, EachThreadRemembersItsOwnSeparator)
{
  // A thread starts with the locale's separator.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  QChar initialGerman;
  // A new thread is needed to see the starting value, since this one may already have parsed
  // something. The join comes before the locale changes again and before the captured variable is
  // read.
  std::thread([&] { initialGerman = GisThreadDecimalSeparator(); }).join();
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  QChar initialEnglish;
  std::thread([&] { initialEnglish = GisThreadDecimalSeparator(); }).join();
  QLocale::setDefault(QLocale::c());
  EXPECT_EQ(initialGerman, QLatin1Char(','));
  EXPECT_EQ(initialEnglish, QLatin1Char('.'));

  // The one that last worked is tried first, per thread; failures change nothing.
  GisStrToFloatAnySep(QStringLiteral("1,5"));
  EXPECT_EQ(GisThreadDecimalSeparator(), QLatin1Char(','));
  QChar inWorker;
  // The worker settles on the dot while this thread holds the comma; the checks after the join
  // show that neither affects the other.
  std::thread([&] {
    GisStrToFloatAnySep(QStringLiteral("2.5"));
    inWorker = GisThreadDecimalSeparator();
  }).join();
  EXPECT_EQ(inWorker, QLatin1Char('.'));
  EXPECT_EQ(GisThreadDecimalSeparator(), QLatin1Char(','));
  EXPECT_THROW(GisStrToFloatAnySep(QStringLiteral("x")), EConvertError);
  EXPECT_EQ(GisThreadDecimalSeparator(), QLatin1Char(','));
  GisStrToFloatAnySep(QStringLiteral("10"));  // reads with either: the remembered one stays
  EXPECT_EQ(GisThreadDecimalSeparator(), QLatin1Char(','));
}

TEST(GisSinCos, GivesBoth)
{
  double s = 0;
  double c = 0;
  // M_PI / 6 is itself rounded, so the results are compared within a few units in the last place.
  GisSinCos(M_PI / 6, s, c);
  EXPECT_DOUBLE_EQ(s, 0.5);
  EXPECT_DOUBLE_EQ(c, std::sqrt(3.0) / 2);
}

namespace {
// tfHigh is the top bit of the 16-bit type, so the casts below are also tried where a signed type
// would turn negative.
enum TTestFlag : uint16_t { tfA = 0x1, tfB = 0x2, tfHigh = 0x8000 };
Q_DECLARE_FLAGS(TTestFlags, TTestFlag)
} // namespace

TEST(GisUtilsBits, HandlesBytesAndSets)
{
  int value = 5;
  EXPECT_TRUE(GisIsAssigned(&value));
  EXPECT_FALSE(GisIsAssigned(static_cast<int *>(nullptr)));
  EXPECT_FALSE(GisIsAssigned(intptr_t(0)));
  EXPECT_TRUE(GisIsAssigned(intptr_t(0x1234)));

  uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
  // Four bytes go from offset 0 to offset 2 of the same array. Copying forward byte by byte would
  // reread bytes already overwritten and give 1 2 1 2 1 2.
  GisMoveBytes(bytes, 0, bytes, 2, 4);  // overlapping ranges
  EXPECT_EQ(QByteArray(reinterpret_cast<char *>(bytes), 6), QByteArray("\x01\x02\x01\x02\x03\x04", 6));
  // A count of zero moves nothing; moving even one byte would have set bytes[1] to 1.
  GisMoveBytes(bytes, 0, bytes, 1, 0);
  EXPECT_EQ(bytes[1], 2);

  const TTestFlags set = TTestFlags(tfB) | tfHigh;
  EXPECT_EQ(GisCastSet16(set), 0x8002);
  EXPECT_EQ(GisCastSet16<TTestFlags>(uint16_t(0x8001)), TTestFlags(tfA) | tfHigh);
  EXPECT_EQ(GisCastSet8(uint8_t(0xA5)), 0xA5);
  EXPECT_EQ(GisCastSet32(0x80000001u), 0x80000001u);
  // The first set must lie wholly within the second. The empty set does, but tfA with tfB does
  // not, because tfA is absent from the second.
  EXPECT_TRUE(GisSetIncludes16(TTestFlags(tfB), set));
  EXPECT_TRUE(GisSetIncludes16(TTestFlags(), set));
  EXPECT_FALSE(GisSetIncludes16(TTestFlags(tfA) | tfB, set));
}
