/*
 * Checks the codecs for booleans, whole numbers and floating-point numbers. Each table pairs a
 * text with the value it must read as, and the writers are then checked by their exact text and by
 * reading it back. The empty text is treated differently by type: it is 0 for both kinds of number
 * but the default for a boolean. "nil" and unreadable texts give the default in all three.
 */
#include "gis/core/GisParamsCodecs.h"

#include <gtest/gtest.h>

#include <limits>

TEST(ParseParamBoolean, WordsAndDigits)
{
  struct Case
  {
    const char *text;
    bool whenDefaultFalse;
    bool whenDefaultTrue;
  };
  const Case cases[] = {
      {"YES", true, true},    {"yes", true, true},     {"True", true, true},  {"1", true, true},
      {"NO", false, false},   {"no", false, false},    {"FALSE", false, false}, {"0", false, false},
      // Anything else is the default.
      {"nil", false, true},   {"", false, true},       {"Y", false, true},    {"-1", false, true},
      {" YES", false, true},  {"YES ", false, true},   {"01", false, true},   {"ON", false, true},
  };
  // Each text is read with both defaults. Equal results mean that the text was recognised; results
  // that follow the default mean that it was not.
  for (const Case &c : cases) {
    EXPECT_EQ(ParseParamBoolean(QString::fromUtf8(c.text), false), c.whenDefaultFalse) << c.text;
    EXPECT_EQ(ParseParamBoolean(QString::fromUtf8(c.text), true), c.whenDefaultTrue) << c.text;
  }
  EXPECT_EQ(FormatParamBoolean(true), QStringLiteral("YES"));
  EXPECT_EQ(FormatParamBoolean(false), QStringLiteral("NO"));
}

TEST(ParseParamInteger, DecimalHexadecimalAndRender)
{
  struct Case
  {
    const char *text;
    int32_t expected;
  };
  const int32_t kDefault = 77;
  // Hexadecimal is taken as a 32-bit pattern: $F0000001 is 4026531841, and less 4294967296 that is
  // -268435455, the render size. The same number in decimal is beyond the 32-bit range and gives
  // the default. Leading blanks are skipped, but a trailing one makes the text unreadable.
  const Case cases[] = {
      {"", 0},
      {"nil", kDefault},
      {"120", 120},
      {"-5", -5},
      {"+7", 7},
      {"  42", 42},
      {"1000000120", 1000000120},
      {"-1000000001", -1000000001},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<int32_t>::min()},
      // Hexadecimal fills all 32 bits.
      {"$1F", 31},
      {"$ff", 255},
      {"$7FFFFFFF", 2147483647},
      {"$F0000001", GIS_RENDER_SIZE},
      {"$FFFFFFFF", -1},
      // The render keyword in any case.
      {"RENDER", GIS_RENDER_SIZE},
      {"render", GIS_RENDER_SIZE},
      // Anything else is the default.
      {"2147483648", kDefault},
      {"4026531841", kDefault},
      {"$100000000", kDefault},
      {"12 ", kDefault},
      {"1.5", kDefault},
      {"1e3", kDefault},
      {"abc", kDefault},
      {"$", kDefault},
      {"-", kDefault},
      {"RENDER2", kDefault},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ParseParamInteger(QString::fromUtf8(c.text), kDefault), c.expected) << c.text;
}

TEST(FormatParamInteger, DecimalReadsBack)
{
  // The render size is written as a plain number, not as the keyword RENDER, though the reader
  // takes both.
  EXPECT_EQ(FormatParamInteger(GIS_RENDER_SIZE), QStringLiteral("-268435455"));
  EXPECT_EQ(FormatParamInteger(0), QStringLiteral("0"));
  // Sizes of every band keep their value through a write and a read.
  for (const int32_t size : {0, 1, 120, 999999999, 1000000000, 1000113386, -1, -25, -999999999,
                             -1000000000, -1000000005, GIS_RENDER_SIZE,
                             std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()})
    EXPECT_EQ(ParseParamInteger(FormatParamInteger(size), 3), size) << size;
}

TEST(ParseParamFloat, EitherSeparatorAndDefaults)
{
  struct Case
  {
    const char *text;
    double expected;
  };
  const double kDefault = -3.25;
  // The order of the rows matters: dot and comma alternate so that a reader remembering the last
  // separator would fail. Unlike whole numbers, a float may have blanks on both sides.
  const Case cases[] = {
      {"", 0.0},
      {"nil", kDefault},
      {"1.5", 1.5},
      {"1,5", 1.5},
      {"-0.25", -0.25},
      // Either separator still reads after the other one was last seen.
      {"1,5", 1.5},
      {"1.5", 1.5},
      {"1.7E308", 1.7e308},
      {"2e30", 2e30},
      {" 7 ", 7.0},
      {"abc", kDefault},
      {"1.5.5", kDefault},
      {"INF", kDefault},
      {"NAN", kDefault},
      {"RENDER", kDefault},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ParseParamFloat(QString::fromUtf8(c.text), kDefault), c.expected) << c.text;
}

TEST(FormatParamFloat, DotAndShortestForm)
{
  struct Case
  {
    double value;
    const char *expected;
  };
  // The exponent has no plus sign and no padding, and whole values have no decimal point.
  const Case cases[] = {
      {1.5, "1.5"},   {0.5, "0.5"},     {-2.0, "-2"},    {0.0, "0"},
      {1.7e308, "1.7E308"}, {1e-5, "1E-5"}, {5000, "5000"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(FormatParamFloat(c.value), QString::fromUtf8(c.expected)) << c.value;
    EXPECT_EQ(ParseParamFloat(FormatParamFloat(c.value), -1), c.value) << c.value;
  }
}
