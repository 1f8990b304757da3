#include "platform/rtl/Exception.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(Numbers, RoundGoesHalfToEvenAndTruncClamps)
{
  const struct { double In; int64_t Round, Trunc; } cases[] = {
      {2.5, 2, 2}, {3.5, 4, 3}, {-2.5, -2, -2}, {-3.5, -4, -3}, {0.5, 0, 0}, {1.5, 2, 1},
      {2.4999, 2, 2}, {-0.7, -1, 0}, {1e300, INT64_MAX, INT64_MAX}, {-1e300, INT64_MIN, INT64_MIN},
      {std::nan(""), 0, 0},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(Round(c.In), c.Round) << c.In;
    EXPECT_EQ(Trunc(c.In), c.Trunc) << c.In;
  }
  EXPECT_DOUBLE_EQ(Frac(-2.75), -0.75);
  EXPECT_DOUBLE_EQ(Frac(3.25), 0.25);
}

TEST(Numbers, MulDivRoundsHalvesAwayFromZeroWithoutOverflow)
{
  const struct { int32_t Number, Numerator, Denominator, Result; } cases[] = {
      {10, 96, 72, 13},   {10, 300, 72, 42},    {-13, 72, 96, -10}, {3, 1, 2, 2},
      {-3, 1, 2, -2},     {3, -1, 2, -2},       {-3, -1, -2, -2},   {-3, 1, -2, 2},    {5, 1, 3, 2},
      {2000000000, 3, 4, 1500000000},           {2000000000, 2, 1, -1},
      {1, 2, 0, -1},      {INT32_MIN, 1, 1, INT32_MIN},             {INT32_MIN, -1, 1, -1},
  };
  for (const auto &c : cases)
    EXPECT_EQ(MulDiv(c.Number, c.Numerator, c.Denominator), c.Result)
        << c.Number << " * " << c.Numerator << " / " << c.Denominator;
}

TEST(Numbers, FloatToStrUsesTheGeneralFormWith15Digits)
{
  const struct { double In; const char *Out; } cases[] = {
      {1e15, "1E15"},           {1e14, "100000000000000"}, {0.00001, "1E-5"}, {0.0001, "0.0001"},
      {0.1, "0.1"},             {-0.1, "-0.1"},           {0, "0"},           {1.5e20, "1.5E20"},
      {1.0 / 3, "0.333333333333333"}, {123.456, "123.456"}, {-1.25e-7, "-1.25E-7"}, {100, "100"},
      {0.30000000000000004, "0.3"}, {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"}, {std::nan(""), "NAN"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(FloatToStr(c.In), QString::fromLatin1(c.Out)) << c.Out;
  EXPECT_EQ(FloatToStr(2.5, QLatin1Char(',')), QStringLiteral("2,5"));
}

TEST(Numbers, StrToIntAcceptsDelphiFormsAndRaisesOnTheRest)
{
  const struct { const char *In; bool Ok; int32_t Out; } cases[] = {
      {"42", true, 42},   {"-17", true, -17}, {"+5", true, 5},    {"  7", true, 7},
      {"$FF", true, 255}, {"0x1f", true, 31}, {"2147483647", true, INT32_MAX},
      {"-2147483648", true, INT32_MIN},       {"2147483648", false, 0}, {"7 ", false, 0},
      {"$FFFFFFFF", true, -1}, {"$80000000", true, INT32_MIN}, {"0xFF00000D", true, int32_t(0xFF00000Du)},
      {"$100000000", false, 0}, {"4294967295", false, 0},
      {"", false, 0},     {"1.5", false, 0},  {"abc", false, 0},  {"-", false, 0},
  };
  for (const auto &c : cases) {
    int32_t value = 0;
    EXPECT_EQ(TryStrToInt(QString::fromLatin1(c.In), value), c.Ok) << c.In;
    if (c.Ok) {
      EXPECT_EQ(value, c.Out) << c.In;
    }
  }
  try {
    StrToInt(QStringLiteral("12a"));
    FAIL();
  } catch (const EConvertError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("'12a' is not a valid integer value"));
  }
  EXPECT_EQ(StrToInt64(QStringLiteral("-9223372036854775808")), INT64_MIN);
  EXPECT_EQ(StrToInt64(QStringLiteral("$FFFFFFFFFFFFFFFF")), -1);
  EXPECT_EQ(StrToInt64(QStringLiteral("$8000000000000000")), INT64_MIN);
  EXPECT_EQ(StrToInt64(QStringLiteral("$FFFFFFFF")), 0xFFFFFFFFll);
  EXPECT_EQ(StrToIntDef(QStringLiteral("x"), -3), -3);
}

TEST(Numbers, StrToFloatIsLocaleIndependent)
{
  const struct { const char *In; bool Ok; double Out; } cases[] = {
      {"1.5", true, 1.5}, {" -2.25e3 ", true, -2250}, {".5", true, 0.5}, {"5.", true, 5},
      {"1E-5", true, 1e-5}, {"1e400", false, 0}, {"1,5", false, 0}, {"1.2.3", false, 0},
      {"e5", false, 0}, {"1e", false, 0}, {"INF", false, 0}, {"", false, 0},
  };
  for (const auto &c : cases) {
    double value = 0;
    EXPECT_EQ(TryStrToFloat(QString::fromLatin1(c.In), value), c.Ok) << c.In;
    if (c.Ok) {
      EXPECT_DOUBLE_EQ(value, c.Out) << c.In;
    }
  }
  EXPECT_DOUBLE_EQ(StrToFloat(QStringLiteral("1,5"), QLatin1Char(',')), 1.5);
  EXPECT_THROW(StrToFloat(QStringLiteral("x")), EConvertError);
}

TEST(Numbers, BooleanTexts)
{
  bool b = false;
  EXPECT_TRUE(TryStrToBool(QStringLiteral("tRuE"), b) && b);
  EXPECT_TRUE(TryStrToBool(QStringLiteral("false"), b) && !b);
  EXPECT_TRUE(TryStrToBool(QStringLiteral("2"), b) && b);
  EXPECT_TRUE(TryStrToBool(QStringLiteral("0"), b) && !b);
  EXPECT_FALSE(TryStrToBool(QStringLiteral("yes"), b));
  EXPECT_EQ(BoolToStr(true), QStringLiteral("-1"));
  EXPECT_EQ(BoolToStr(false, true), QStringLiteral("False"));
}
