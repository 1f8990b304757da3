/*
 * Checks the reading of colour texts, their writing, and the round trip between the two. A TColor
 * holds red in its lowest byte, then green, then blue, so RED is 0x0000FF and BLUE is 0xFF0000.
 * The reader accepts names, decimal or "$" hexadecimal numbers and r:g:b triplets, and turns black
 * into $010101. The writer uses a name where the value has one and unpadded hexadecimal otherwise.
 */
#include "gis/core/GisParamsCodecs.h"

#include "gis/core/GisColors.h"

#include <gtest/gtest.h>

namespace {

// None of the valid texts below stands for this value, so getting it back proves that the default
// was used.
constexpr TColor kDefaultColor = 0x123456;

} // namespace

TEST(ParseParamColor, NamesNumbersAndTriplets)
{
  struct Case
  {
    const char *text;
    TColor expected;
  };
  // In the triplet 12:300:1 the channel 300 is cut to 300 - 256 = 44 = $2C, which gives blue $01,
  // green $2C, red $0C. The number -16777203 is $FF00000D in 32 bits and so counts as RENDER,
  // while a plain 13 has an empty top byte and stays a colour.
  const Case cases[] = {
      // The sixteen names and RENDER, in any case.
      {"AQUA", 0xFFFF00},    {"GRAY", 0x808080},   {"NAVY", 0x800000},     {"SILVER", 0xC0C0C0},
      {"GREEN", 0x008000},   {"OLIVE", 0x008080},  {"TEAL", 0x808000},     {"BLUE", 0xFF0000},
      {"LIME", 0x00FF00},    {"PURPLE", 0x800080}, {"WHITE", 0xFFFFFF},    {"FUCHSIA", 0xFF00FF},
      {"MAROON", 0x000080},  {"RED", 0x0000FF},    {"red", 0x0000FF},      {"Yellow", 0x00FFFF},
      {"RENDER", GIS_RENDER_COLOR}, {"render", GIS_RENDER_COLOR},
      // Black in every spelling is stored as $010101.
      {"BLACK", GIS_NONZERO_BLACK}, {"black", GIS_NONZERO_BLACK}, {"0", GIS_NONZERO_BLACK},
      {"$0", GIS_NONZERO_BLACK},    {"0:0:0", GIS_NONZERO_BLACK}, {"$10101", GIS_NONZERO_BLACK},
      // Numbers, trimmed; hexadecimal may use the top byte.
      {"255", 0x0000FF},     {"$FF", 0x0000FF},    {" $C0C0C0 ", 0xC0C0C0}, {"$10816", GIS_NO_COLOR},
      {"13", 13},            {"$0D", 13},          {"-1", -1},
      // A top byte with the low bits of RENDER is RENDER.
      {"$FF00000D", GIS_RENDER_COLOR}, {"$1000000D", GIS_RENDER_COLOR}, {"-16777203", GIS_RENDER_COLOR},
      {"$FF00000E", static_cast<TColor>(0xFF00000Eu)},
      // r:g:b, each channel cut to 8 bits; text after a third ":" is not read.
      {"255:0:0", 0x0000FF}, {"0:255:0", 0x00FF00}, {"0:0:255", 0xFF0000},  {"12:300:1", 0x012C0C},
      {"1:2:3:4", 0x030201}, {"1:2:3:x", 0x030201}, {"-1:0:0", 0x0000FF},   {" 1:2:3", 0x030201},
      {"$10:0:0", 0x000010},
      // Anything else is the default.
      {"nil", kDefaultColor},     {"", kDefaultColor},       {"pink", kDefaultColor},     {"1:2", kDefaultColor},
      {"1::3", kDefaultColor},    {"1:2:", kDefaultColor},   {"a:2:3", kDefaultColor},    {"1 :2:3", kDefaultColor},
      {"$", kDefaultColor},       {"$1FFFFFFFF", kDefaultColor}, {"12.5", kDefaultColor}, {"RED ", kDefaultColor},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ParseParamColor(QString::fromUtf8(c.text), kDefaultColor), c.expected) << c.text;
}

TEST(ParseParamColor, OnlyNilKeepsABlackDefault)
{
  EXPECT_EQ(ParseParamColor(QStringLiteral("nil"), 0), 0);
  // A default used for an unreadable text still goes through the change of black to $010101; "nil"
  // returns it untouched.
  EXPECT_EQ(ParseParamColor(QStringLiteral("nonsense"), 0), GIS_NONZERO_BLACK);
}

TEST(FormatParamColor, NamesRenderAndHexadecimal)
{
  struct Case
  {
    TColor value;
    const char *expected;
  };
  // Only 0 is written as BLACK. The stored black $010101 has no name and comes out as a number,
  // which reads back to the same value.
  const Case cases[] = {
      {0x0000FF, "RED"},           {0xFFFFFF, "WHITE"},     {0xC0C0C0, "SILVER"},
      {0, "BLACK"},                {GIS_RENDER_COLOR, "RENDER"},
      {GIS_NONZERO_BLACK, "$10101"}, {GIS_NO_COLOR, "$10816"}, {0x012C0C, "$12C0C"},
      {0x0000FE, "$FE"},           {13, "$D"},              {-1, "$FFFFFFFF"},
      {static_cast<TColor>(0x1000000Du), "$1000000D"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(FormatParamColor(c.value), QString::fromUtf8(c.expected)) << c.value;
}

// Not every value survives the trip: 0 is written as BLACK and returns as $010101, and $1000000D
// is written as a number but returns as RENDER. Neither belongs in this list.
TEST(ParamColor, WrittenColoursReadBack)
{
  // Colours as styles hold them (never 0) come back unchanged.
  for (const TColor color : {GIS_NONZERO_BLACK, GIS_NO_COLOR, GIS_RENDER_COLOR, clAqua, clGray, clNavy,
                             clSilver, clGreen, clOlive, clTeal, clBlue, clLime, clPurple, clWhite,
                             clFuchsia, clMaroon, clRed, clYellow, TColor(0x012C0C), TColor(1),
                             TColor(0xFFFFFE), static_cast<TColor>(0xFF000005u), TColor(-1)})
    EXPECT_EQ(ParseParamColor(FormatParamColor(color), kDefaultColor), color) << color;
}
