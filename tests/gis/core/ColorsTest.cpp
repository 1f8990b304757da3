#include "gis/core/GisColors.h"
#include "tests/support/NumericConstants.h"

#include <gtest/gtest.h>

#include <limits>

namespace {


struct Hsl
{
  double h;
  double s;
  double l;
};

Hsl ToHsl(TColor color)
{
  Hsl r{};
  GisColorToHSL(color, r.h, r.s, r.l);
  return r;
}

} // namespace

TEST(GisMakeColor, PutsRedLowAndUsesLowBytesOnly)
{
  EXPECT_EQ(GisMakeColor(255, 0, 0), 0x0000FF);
  EXPECT_EQ(GisMakeColor(0, 255, 0), 0x00FF00);
  EXPECT_EQ(GisMakeColor(0, 0, 255), 0xFF0000);
  EXPECT_EQ(GisMakeColor(12, 300, 1), 0x012C0C);
  EXPECT_EQ(GisMakeColor(256, -1, 511), 0xFFFF00);
}

TEST(GisNonZeroColor, OnlyBlackChanges)
{
  EXPECT_EQ(GisNonZeroColor(0), 0x010101);
  EXPECT_EQ(GisNonZeroColor(0x010101), 0x010101);
  EXPECT_EQ(GisNonZeroColor(255), 255);
  EXPECT_EQ(GisNonZeroColor(GIS_RENDER_COLOR), GIS_RENDER_COLOR);
  EXPECT_EQ(GIS_RENDER_COLOR, static_cast<TColor>(0xFF00000Du));
}

TEST(GisColorToHSL, KnownColours)
{
  struct Case
  {
    TColor color;
    Hsl expected;
  };
  const Case cases[] = {
      {clRed, {0, 1, 0.5}},
      {clLime, {1.0 / 3, 1, 0.5}},
      {clBlue, {2.0 / 3, 1, 0.5}},
      {clYellow, {1.0 / 6, 1, 0.5}},
      {clAqua, {0.5, 1, 0.5}},
      {clFuchsia, {5.0 / 6, 1, 0.5}},
      {clNavy, {2.0 / 3, 1, 64.0 / 255}},
      {clWhite, {0, 0, 1}},
      {clBlack, {0, 0, 0}},
      {clGray, {0, 0, 128.0 / 255}},
      // Dark and light sides of the saturation rule: hsl(20, 60%, 49%) and hsl(30, 53.3%, 70.6%).
      {GisMakeColor(200, 100, 50), {20.0 / 360, 0.6, 250.0 / 510}},
      {GisMakeColor(220, 180, 140), {30.0 / 360, 80.0 / 150, 180.0 / 255}},
      // Red is the maximum and blue exceeds green: the negative hue wraps to 329.9 degrees.
      {GisMakeColor(255, 0, 128), {1 - 128.0 / 255 / 6, 1, 0.5}},
      // A system colour is resolved first: the button face is a light grey.
      {clBtnFace, {0, 0, 240.0 / 255}},
  };
  for (const Case &c : cases) {
    const Hsl hsl = ToHsl(c.color);
    EXPECT_NEAR(hsl.h, c.expected.h, 1e-12) << std::hex << c.color;
    EXPECT_NEAR(hsl.s, c.expected.s, 1e-12) << std::hex << c.color;
    EXPECT_NEAR(hsl.l, c.expected.l, 1e-12) << std::hex << c.color;
  }
}

TEST(GisColorFromHSL, KnownColours)
{
  struct Case
  {
    Hsl hsl;
    TColor expected;
  };
  const Case cases[] = {
      {{0, 0, 1.5}, clWhite},
      {{0, 0, -0.5}, clBlack},
      {{0, 1, 0.5}, clRed},
      {{1.0 / 3, 1, 0.5}, clLime},
      {{2.0 / 3, 1, 0.5}, clBlue},
      // A hue of 1 is a full turn: red again.
      {{1, 1, 0.5}, clRed},
      // Grey channels round half to even: 127.5 goes up to 128, 0.5 down to 0.
      {{0, 0, 0.5}, GisMakeColor(128, 128, 128)},
      {{0, 0, 0.5 / 255}, clBlack},
      {{0, 0, 2.5 / 255}, GisMakeColor(2, 2, 2)},
      {{20.0 / 360, 0.6, 250.0 / 510}, GisMakeColor(200, 100, 50)},
      // Lightness beyond 1 with saturation: every channel is clamped.
      {{0, 1, 2}, clWhite},
      // Nothing to convert: black rather than an undefined channel.
      {{NaN, NaN, NaN}, clBlack},
      {{0, 1, NaN}, clBlack},
  };
  for (const Case &c : cases)
    EXPECT_EQ(GisColorFromHSL(c.hsl.h, c.hsl.s, c.hsl.l), c.expected)
        << c.hsl.h << " " << c.hsl.s << " " << c.hsl.l;
}

TEST(GisHslChannel, PiecesOfTheHueAndClamping)
{
  struct Case
  {
    double t;
    double p;
    double q;
    int expected;
  };
  const Case cases[] = {
      {0.1, 0.2, 0.8, 143},  // rising: 0.2 + 0.6 x 0.6 = 0.56
      {0.3, 0.2, 0.8, 204},  // plateau at q
      {0.6, 0.2, 0.8, 112},  // falling: 0.2 + 0.6 x (2/3 - 0.6) x 6 = 0.44
      {0.9, 0.2, 0.8, 51},   // floor at p
      {-0.9, 0.2, 0.8, 143}, // below 0 wraps up by one
      {1.3, 0.2, 0.8, 204},  // above 1 wraps down by one
      {0.3, -0.5, 2, 255},   // clamped at 1
      {0.9, -0.5, 2, 0},     // clamped at 0
  };
  for (const Case &c : cases)
    EXPECT_EQ(GisHslChannel(c.t, c.p, c.q), c.expected) << c.t << " " << c.p << " " << c.q;
}

TEST(GisColorHSL, RoundTripsAGridOfColours)
{
  const int levels[] = {0, 1, 2, 51, 100, 127, 128, 200, 254, 255};
  for (int r : levels)
    for (int g : levels)
      for (int b : levels) {
        const TColor color = GisMakeColor(r, g, b);
        const Hsl hsl = ToHsl(color);
        EXPECT_EQ(GisColorFromHSL(hsl.h, hsl.s, hsl.l), color) << r << " " << g << " " << b;
      }
}

TEST(GisColorRampRGB, EndsMiddleAndClamping)
{
  struct Case
  {
    TColor start;
    TColor target;
    double minimum;
    double maximum;
    double value;
    TColor expected;
  };
  const TColor mixedStart = GisMakeColor(10, 200, 0);
  const TColor mixedTarget = GisMakeColor(20, 100, 255);
  const Case cases[] = {
      {clBlack, clWhite, 0, 10, 5, GisMakeColor(128, 128, 128)}, // ceiling(127.5)
      {clBlack, clWhite, 0, 10, 0, clBlack},
      {clBlack, clWhite, 0, 10, 10, clWhite},
      {clBlack, clWhite, 0, 10, 20, clWhite},
      {clBlack, clWhite, 0, 10, -3, clBlack},
      // Per channel, rising and falling, always rounded up.
      {mixedStart, mixedTarget, 0, 2, 1, GisMakeColor(15, 150, 128)},
      {mixedStart, mixedTarget, -4, 4, -3, GisMakeColor(12, 188, 32)},
      // An empty or inverted range gives the target without its high byte.
      {clBlack, clWhite, 5, 5, 100, clWhite},
      {clBlack, 0x12345678, 5, 5, 0, 0x345678},
      {clBlack, clRed, 10, 0, 5, clRed},
      // A value that is no number counts as the minimum.
      {clBlack, clWhite, 0, 10, NaN, clBlack},
  };
  for (const Case &c : cases)
    EXPECT_EQ(GisColorRampRGB(c.start, c.target, c.minimum, c.maximum, c.value), c.expected)
        << std::hex << c.start << " " << c.target << std::dec << " " << c.minimum << ".."
        << c.maximum << " at " << c.value;
}

TEST(GisColorRampHSL, InterpolatesHueWithoutWrapping)
{
  // Red (hue 0) to blue (hue 2/3) passes through green, not magenta.
  EXPECT_EQ(GisColorRampHSL(clRed, clBlue, 0, 10, 5), clLime);
  EXPECT_EQ(GisColorRampHSL(clRed, clBlue, 0, 10, 0), clRed);
  EXPECT_EQ(GisColorRampHSL(clRed, clBlue, 0, 10, 10), clBlue);
  EXPECT_EQ(GisColorRampHSL(clRed, clBlue, 0, 10, -7), clRed);
  EXPECT_EQ(GisColorRampHSL(clRed, clBlue, 0, 10, 70), clBlue);
  // Lightness alone: white to black through the middle grey.
  EXPECT_EQ(GisColorRampHSL(clWhite, clBlack, 0, 1, 0.5), GisMakeColor(128, 128, 128));
}

TEST(GisColorRampHSL, EmptyRangeGivesTheTargetUnchanged)
{
  EXPECT_EQ(GisColorRampHSL(clRed, GIS_RENDER_COLOR, 3, 3, 3), GIS_RENDER_COLOR);
  EXPECT_EQ(GisColorRampHSL(clRed, clBlue, 3, 1, 2), clBlue);
}
