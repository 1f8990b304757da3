/*
 * Checks the two functions that turn a font charset number into text and back, and what they fall
 * back to when the text or the number has no match.
 */
#include "gis/render/GisParamsCodecs.h"

#include <gtest/gtest.h>

TEST(GisParamCodecs, FontCharsetReadsNamesAndNumbersWithoutRegardToCase)
{
  // The text is matched whole: a leading blank, as in " 204", or a number without a name, such as
  // 5, gives the caller's default, here 7.
  const struct { const char *Text; int32_t Expected; } cases[] = {
      {"RUSSIAN", 204}, {"russian", 204}, {"RuSsIaN", 204}, {"204", 204},
      {"ANSI", 0},      {"0", 0},         {"DEFAULT", 1},   {"oem", 255},   {"EASTEUROPE", 238},
      {"Klingon", 7},   {"", 7},          {"5", 7},         {" 204", 7},    {"nil", 7},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ParseParamFontCharset(QString::fromLatin1(c.Text), 7), c.Expected) << c.Text;
}

TEST(GisParamCodecs, FontCharsetWritesTheNameAndDefaultForUnnamedNumbers)
{
  EXPECT_EQ(FormatParamFontCharset(204), QStringLiteral("RUSSIAN"));
  EXPECT_EQ(FormatParamFontCharset(0), QStringLiteral("ANSI"));
  EXPECT_EQ(FormatParamFontCharset(1), QStringLiteral("DEFAULT"));
  EXPECT_EQ(FormatParamFontCharset(5), QStringLiteral("DEFAULT"));
  // The value 1 is not in the list because it is also the default passed to the parser, so a
  // failed parse of it would go unnoticed.
  for (const int32_t value : {0, 2, 77, 128, 129, 130, 134, 136, 161, 162, 163, 177, 178, 186, 204, 222, 238, 255})
    EXPECT_EQ(ParseParamFontCharset(FormatParamFontCharset(value), 1), value) << value;
}
