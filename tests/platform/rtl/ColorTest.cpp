#include "platform/rtl/Color.h"

#include <gtest/gtest.h>

TEST(ColorToRGB, KeepsRgbValuesAndResolvesSystemColours)
{
  struct Case
  {
    TColor color;
    TColor expected;
  };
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
