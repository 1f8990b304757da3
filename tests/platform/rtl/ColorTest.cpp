/*
 * Checks how colour constants, system colour indexes and colour texts resolve to plain values, and
 * what inputs outside the known ones give.
 */
#include "platform/rtl/Color.h"
#include "platform/rtl/Exception.h"

#include <QString>

#include <gtest/gtest.h>

TEST(ColorToRGB, KeepsRgbValuesAndResolvesSystemColours)
{
  struct Case
  {
    TColor color;
    TColor expected;
  };
  // Red is in the low byte, so 0xD77800 means blue 0xD7, green 0x78 and red 0. The value clNone
  // passes through unchanged.
  const Case cases[] = {
      {clRed, 0x0000FF},
      {clWhite, 0xFFFFFF},
      {clNone, clNone},
      {clWindowText, 0x000000},
      {clWindow, 0xFFFFFF},
      {clBtnFace, 0xF0F0F0},
      {clHighlight, 0xD77800},
      {clMenuBar, 0xF0F0F0},
      // An index without a colour, and one past the table.
      {clSystemColor | 25, 0},
      {clSystemColor | 255, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ColorToRGB(c.color), c.expected) << std::hex << c.color;
}

TEST(GetSysColor, IndexOutsideTheTableGivesBlack)
{
  EXPECT_EQ(GetSysColor(-1), 0);
  EXPECT_EQ(GetSysColor(31), 0);
  EXPECT_EQ(GetSysColor(0), 0xC8C8C8);
}

TEST(Color, StringToColorReadsNamesAndNumbers)
{
  EXPECT_EQ(StringToColor(QStringLiteral("clWhite")), clWhite);
  EXPECT_EQ(StringToColor(QStringLiteral("CLBTNFACE")), clBtnFace);
  // A dollar sign marks hexadecimal; bare digits are decimal, so 16777215 is 0xFFFFFF. Names match
  // in any case but need their prefix.
  EXPECT_EQ(StringToColor(QStringLiteral("$0000FF")), clRed);
  EXPECT_EQ(StringToColor(QStringLiteral("16777215")), clWhite);
  EXPECT_THROW(StringToColor(QStringLiteral("white")), EConvertError);
  EXPECT_THROW(StringToColor(QString()), EConvertError);
}
