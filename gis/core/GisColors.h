#pragma once

#include "platform/rtl/Color.h"

#include <cstdint>

// Building colour values, hue-saturation-lightness, and the colour ramps of grid layers.
//
// Colours are the platform's TColor: red in the low byte, then green, then blue. Pure black is kept
// apart from "nothing set": where a stored 0 would be ambiguous, black is stored as $010101.

// Black as the kernel stores it (GisNonZeroColor of 0).
inline constexpr TColor GIS_NONZERO_BLACK = 0x010101;
// The colour that stands for the style keyword RENDER: the value comes from the section's renderer.
// It is the highlight system colour, so it can never be confused with an RGB value.
inline constexpr TColor GIS_RENDER_COLOR = clHighlight;
// The no-colour value: the key colour with which pictures are made transparent.
inline constexpr TColor GIS_NO_COLOR = 0x010816;

// red + green x 256 + blue x 65536, each argument cut to its low 8 bits.
TColor GisMakeColor(int red, int green, int blue);

// A 24-bit colour with its red and blue bytes exchanged (RGB and BGR order into each other).
inline constexpr std::uint32_t GisExchangeRedBlue(std::uint32_t color)
{
  return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

// The colour unchanged, except 0 (black), which becomes GIS_NONZERO_BLACK.
TColor GisNonZeroColor(TColor color);

// Hue, saturation and lightness of a colour, each 0 to 1 (a system colour is resolved first).
// A grey has hue 0 and saturation 0.
void GisColorToHSL(TColor color, double &h, double &s, double &l);

// The colour of a hue, saturation and lightness (0 to 1). Channels are rounded half to even and
// limited to 0..255, so values out of range give the nearest colour rather than a wrapped one.
TColor GisColorFromHSL(double h, double s, double l);

// One channel (0 to 255) of GisColorFromHSL: t is the hue shifted for the channel, p and q the two
// intermediate values computed from saturation and lightness.
int GisHslChannel(double t, double p, double q);

// The colour at value between start (at minimum) and target (at maximum), red, green and blue each
// interpolated linearly and rounded up. The value is clamped into the range; a range that is not
// positive gives the target colour without its high byte.
TColor GisColorRampRGB(TColor startColor, TColor targetColor, double minimum, double maximum,
                       double value);

// As GisColorRampRGB, interpolating hue, saturation and lightness instead (the hue does not wrap
// around, so red to blue passes through green). A range that is not positive gives the target colour
// unchanged.
TColor GisColorRampHSL(TColor startColor, TColor targetColor, double minimum, double maximum,
                       double value);
