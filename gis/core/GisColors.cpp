/*
 * Packs and unpacks colour values, converts them to and from hue, saturation and lightness, and
 * computes the colours along a ramp between two ends. Both ramps clamp the value first. The RGB
 * ramp then interpolates the channels directly, while the HSL ramp converts both ends,
 * interpolates the three parts and converts the result back. Computed channels are limited to
 * 0..255 before GisMakeColor packs them.
 */
#include "gis/core/GisColors.h"

#include "platform/rtl/Math.h"

#include <cmath>

namespace {

int RedOf(TColor color)
{
  return color & 0xFF;
}

int GreenOf(TColor color)
{
  return (color >> 8) & 0xFF;
}

int BlueOf(TColor color)
{
  return (color >> 16) & 0xFF;
}

// A fraction 0..1 as a channel, rounded half to even; NaN counts as 0.
int ChannelOfFraction(double v)
{
  // Negating the comparison sends NaN to this branch too, before the conversion to int, which has
  // no defined result for NaN.
  if (!(v > 0))
    v = 0;
  else if (v > 1)
    v = 1;
  return static_cast<int>(Round(v * 255));
}

// The value clamped into [minimum, maximum]; NaN counts as the minimum.
double ClampToRange(double value, double minimum, double maximum)
{
  if (!(value >= minimum))
    return minimum;
  if (value > maximum)
    return maximum;
  return value;
}

// One channel of the RGB ramp, rounded up and limited to 0..255 (NaN from infinite ranges gives 0).
int RampChannel(int start, int target, double t, double range)
{
  // Rounding up shows in a ramp from 0 to 255 over a range of 10: at t = 1 the value is 25.5 and
  // the channel 26.
  const double v = std::ceil((target - start) * t / range + start);
  if (!(v > 0))
    return 0;
  if (v > 255)
    return 255;
  return static_cast<int>(v);
}

double Lerp(double start, double target, double t, double range)
{
  return start + (target - start) * t / range;
}

} // namespace

TColor GisMakeColor(int red, int green, int blue)
{
  // The mask cuts and does not limit: 256 becomes 0, not 255.
  return (red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16);
}

TColor GisNonZeroColor(TColor color)
{
  return color == 0 ? GIS_NONZERO_BLACK : color;
}

void GisColorToHSL(TColor color, double &h, double &s, double &l)
{
  const TColor rgb = ColorToRGB(color);
  const double r = RedOf(rgb) / 255.0;
  const double g = GreenOf(rgb) / 255.0;
  const double b = BlueOf(rgb) / 255.0;

  const double max = std::fmax(r, std::fmax(g, b));
  const double min = std::fmin(r, std::fmin(g, b));
  l = (max + min) / 2;
  // Greys leave here, which also keeps the divisions by d and by the saturation denominators below
  // from dividing by zero for black and white.
  if (max == min) {
    h = 0;
    s = 0;
    return;
  }

  const double d = max - min;
  s = l >= 0.5 ? d / (2 - max - min) : d / (max + min);
  // Hue is first measured in sixths of the circle, from red at 0, green at 2 and blue at 4. Pure
  // blue gives 4, then 4 / 6 = 0.667.
  if (r == max)
    h = (g - b) / d;
  else if (g != max)
    h = (r - g) / d + 4;
  else
    h = (b - r) / d + 2;
  h = h / 6;
  // Reds that lean to blue come out negative: red 255, green 0, blue 128 gives about -0.084, which
  // becomes 0.916.
  if (h < 0)
    h = h + 1;
}

TColor GisColorFromHSL(double h, double s, double l)
{
  if (s == 0) {
    const int grey = ChannelOfFraction(l);
    return GisMakeColor(grey, grey, grey);
  }

  // q is the highest channel value and p the lowest, with l halfway between. For h = 0, s = 1, l =
  // 0.5 they are 1 and 0, and the three channels become 255, 0 and 0.
  const double q = l > 0.5 ? l + s - l * s : l * (1 + s);
  const double p = 2 * l - q;
  return GisMakeColor(GisHslChannel(h + 1.0 / 3, p, q), GisHslChannel(h, p, q),
                      GisHslChannel(h - 1.0 / 3, p, q));
}

int GisHslChannel(double t, double p, double q)
{
  // One turn is enough for a hue of 0 to 1, since the caller shifts it by a third at most.
  if (t < 0)
    t = t + 1;
  else if (t > 1)
    t = t - 1;

  double v;
  // Around the circle the channel rises from p to q in the first sixth, stays at q up to one half,
  // falls back to p by two thirds and stays there.
  if (6 * t < 1)
    v = p + (q - p) * 6 * t;
  else if (2 * t < 1)
    v = q;
  else if (3 * t < 2)
    v = p + (q - p) * (2.0 / 3 - t) * 6;
  else
    v = p;
  return ChannelOfFraction(v);
}

TColor GisColorRampRGB(TColor startColor, TColor targetColor, double minimum, double maximum,
                       double value)
{
  const double clamped = ClampToRange(value, minimum, maximum);
  const double range = maximum - minimum;
  // The negated test also stops a NaN range, and it comes before the division by range.
  if (!(range > 0))
    return targetColor & 0xFFFFFF;

  const double t = clamped - minimum;
  return GisMakeColor(RampChannel(RedOf(startColor), RedOf(targetColor), t, range),
                      RampChannel(GreenOf(startColor), GreenOf(targetColor), t, range),
                      RampChannel(BlueOf(startColor), BlueOf(targetColor), t, range));
}

TColor GisColorRampHSL(TColor startColor, TColor targetColor, double minimum, double maximum,
                       double value)
{
  const double clamped = ClampToRange(value, minimum, maximum);
  const double range = maximum - minimum;
  if (!(range > 0))
    return targetColor;

  double h1, s1, l1, h2, s2, l2;
  GisColorToHSL(startColor, h1, s1, l1);
  GisColorToHSL(targetColor, h2, s2, l2);
  const double t = clamped - minimum;
  // Halfway from red (hue 0) to blue (hue 2/3) the hue is 1/3, which is green.
  return GisColorFromHSL(Lerp(h1, h2, t, range), Lerp(s1, s2, t, range), Lerp(l1, l2, t, range));
}
