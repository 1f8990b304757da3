/*
 * Pins down how attribute text becomes colours, lengths, number lists and matrices, mostly through
 * tables of input and expected result. The functions differ in how they treat bad input. Colours
 * and lengths fall back to a value, while number lists and transform arguments throw. A change
 * that makes one of them stricter or more lenient shows up here.
 */
#include "gis/render/GisSvgAttrib.h"
#include "gis/render/GisSvgValues.h"

#include <gtest/gtest.h>

TEST(SvgValues, ColourRule)
{
  struct Case
  {
    const char *Value;
    TColor Expected;
  };
  // Expected values hold blue, green, red from high to low byte, so #ff8800 is 0x0088FF.
  // Components keep their low 8 bits: 511 gives 255 and 256 gives 0. Black, and text that gives no
  // colour, become 0x010101, but a bad digit in a short hex form counts as 0, so #g80 keeps its
  // green.
  const Case cases[] = {
      {"#f80", 0x0088FF},
      {"#ff8800", 0x0088FF},
      {"#FF8800", 0x0088FF},
      {"rgb(255, 136, 0)", 0x0088FF},
      {"rgb(511,136,256)", 0x0088FF},
      {"orange", 0x00A5FF},
      {"Orange", 0x00A5FF},
      {"none", 0xFFFFFF},
      {"#000", 0x010101},
      {"black", 0x010101},
      {"", 0x010101},
      {"currentColor", 0x010101},
      {"url(#gradient)", 0x010101},
      {"#12345", 0x010101},
      {"#g80", 0x008800},
      {"rgb(50%, 0, 0)", 0x010101},
  };
  for (const Case &c : cases)
    EXPECT_EQ(svgParseColor(QString::fromLatin1(c.Value)), c.Expected) << c.Value;
}

TEST(SvgValues, ColourKeywordsAreTheStandardTable)
{
  EXPECT_EQ(svgColorKeywordCount(), 147);
  struct Case
  {
    const char *Name;
    TColor Expected;
  };
  const Case cases[] = {
      {"aliceblue", 0xFFF8F0}, {"yellowgreen", 0x32CD9A}, {"gray", 0x808080},
      {"grey", 0x808080},      {"darkslategrey", 0x4F4F2F}, {"RED", 0x0000FF},
  };
  for (const Case &c : cases) {
    TColor color = 0;
    ASSERT_TRUE(svgColorKeyword(QString::fromLatin1(c.Name), color)) << c.Name;
    EXPECT_EQ(color, c.Expected) << c.Name;
  }
  TColor color = 0;
  EXPECT_FALSE(svgColorKeyword(QStringLiteral("transparent"), color));
  EXPECT_FALSE(svgColorKeyword(QStringLiteral("zzz"), color));
}

TEST(SvgValues, LengthRuleGivesTwipsForPhysicalUnits)
{
  struct Case
  {
    const char *Value;
    double Expected;
  };
  // Physical units become twips, 1440 to the inch, while px and % keep their bare number. Reading
  // stops at the first character that does not fit, so "1,5" is 1.
  const Case cases[] = {
      {"2mm", 2 * 1440 / 25.4}, {"2.54cm", 1440}, {"1in", 1440}, {"72pt", 1440}, {"72PT", 1440},
      {"5px", 5},               {"50%", 50},      {"-1.5e1", -15}, {"1,5", 1},  {"", 0},
      {"abc", 0},               {"..", 0},
  };
  for (const Case &c : cases)
    EXPECT_NEAR(svgParseLength(QString::fromLatin1(c.Value)), c.Expected, 1e-9) << c.Value;
}

TEST(SvgValues, NumberListsSplitAtCommasAndBlanks)
{
  EXPECT_EQ(svgParseNumbers(QStringLiteral(" 1,2 3\t4\n5 ,6 ")), (std::vector<double>{1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(svgParseNumbers(QString()).empty());
  // A unit that a single length accepts is an error inside a list.
  EXPECT_THROW(svgParseNumbers(QStringLiteral("1 2px")), std::exception);
  EXPECT_THROW(svgParseNumbers(QStringLiteral("1 x")), std::exception);
}

TEST(SvgValues, TransformsActFromRightToLeft)
{
  struct Case
  {
    const char *Transform;
    double X, Y, ExpectedX, ExpectedY;
  };
  // The rightmost step meets the point first: with "translate(10) scale(2)" (1,1) becomes (2,2),
  // then (12,2). The other order gives (11,1), then (22,2). Unknown names and a matrix of five
  // numbers change nothing.
  const Case cases[] = {
      {"translate(10)", 1, 1, 11, 1},
      {"translate(10) scale(2)", 1, 1, 12, 2},
      {"scale(2) translate(10)", 1, 1, 22, 2},
      {"rotate(90, 10, 10)", 20, 10, 10, 20},
      {"rotate(90)", 1, 0, 0, 1},
      {"scale(2,3)", 1, 1, 2, 3},
      {"matrix(1 0 0 1 5 6)", 1, 1, 6, 7},
      {"matrix(1 0 0 1 5)", 1, 1, 1, 1},
      {"skewX(45)", 0, 1, 1, 1},
      {"skewY(45)", 1, 0, 1, 1},
      {"wobble(3) translate(1,2)", 0, 0, 1, 2},
      {"translate(1,2), translate(1 2)", 0, 0, 2, 4},
  };
  for (const Case &c : cases) {
    T_SVGMatrix m = svgIdentityMatrix;
    svgParseTrans(QString::fromLatin1(c.Transform), m);
    // The matrix is stored by columns, with the translation in elements 4 and 5.
    EXPECT_NEAR(m[0] * c.X + m[2] * c.Y + m[4], c.ExpectedX, 1e-9) << c.Transform;
    EXPECT_NEAR(m[1] * c.X + m[3] * c.Y + m[5], c.ExpectedY, 1e-9) << c.Transform;
  }
  T_SVGMatrix m = svgIdentityMatrix;
  EXPECT_THROW(svgParseTrans(QStringLiteral("translate(1px)"), m), std::exception);
}
