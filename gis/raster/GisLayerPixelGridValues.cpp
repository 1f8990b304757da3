// The display colour of one grid value: altitude zones from the style, else a gray ramp over the
// grid's value range, lightened or darkened along the row by hill shading.

#include "gis/raster/GisLayerPixel.h"

#include "gis/core/GisColors.h"
#include "gis/core/GisParamsCodecs.h"
#include "gis/core/GisUtilsNumbers.h"
#include "gis/render/GisParamsPixel.h"
#include "gis/viewer/GisViewer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr uint32_t MidGray = 0x808080;

// The arc tangent of a non-negative x, within an ulp of the library's: a rational approximation on
// three ranges (below tan(pi/8)-ish, up to tan(3pi/8), beyond). Hill shading takes one per cell,
// and the library's atan2 spends as much again switching the rounding mode; the shaded colours,
// rounded to bytes, come out the same.
inline double GridShadeArcTangent(double _x)
{
  static constexpr double p[5] = {-8.750608600031904122785e-1, -1.615753718733365076637e1,
                                  -7.500855792314704667340e1, -1.228866684490136173410e2,
                                  -6.485021904942025371773e1};
  static constexpr double q[5] = {2.485846490142306297962e1, 1.650270098316988542046e2, 4.328810604912902668951e2,
                                  4.853903996359136964868e2, 1.945506571482613964425e2};
  constexpr double tan3PiBy8 = 2.41421356237309504880;
  constexpr double moreBits = 6.123233995736765886130e-17;
  double base = 0;
  double extra = 0;
  if (_x > tan3PiBy8) {
    base = std::numbers::pi / 2;
    extra = moreBits;
    _x = -1.0 / _x;
  } else if (_x > 0.66) {
    base = std::numbers::pi / 4;
    extra = 0.5 * moreBits;
    _x = (_x - 1.0) / (_x + 1.0);
  }
  const double z = _x * _x;
  const double ratio = z * ((((p[0] * z + p[1]) * z + p[2]) * z + p[3]) * z + p[4]) /
                       (((((z + q[0]) * z + q[1]) * z + q[2]) * z + q[3]) * z + q[4]);
  return base + (_x * ratio + _x + extra);
}

// A fraction 0..1 as a channel, rounded half to even as GisColorFromHSL rounds: adding and taking
// away 2^52 leaves the nearest integer in the default rounding mode, without a library call.
inline int GridShadeChannel(double _v)
{
  if (!(_v > 0))
    _v = 0;
  else if (_v > 1)
    _v = 1;
  constexpr double shift = 4503599627370496.0;
  const double scaled = _v * 255 + shift;
  return int(scaled - shift);
}

// How GisColorFromHSL makes one channel of a hue: for a fixed hue each channel always takes the
// same branch, so it is chosen once per colour; the arithmetic is the same, operation for
// operation, so the channels are the same to the bit.
struct TGridShadeChannel
{
  enum EKind : uint8_t { Rising, High, Falling, Low } Kind = Low;
  double T = 0;

  static TGridShadeChannel Of(double _t)
  {
    if (_t < 0)
      _t = _t + 1;
    else if (_t > 1)
      _t = _t - 1;
    if (6 * _t < 1)
      return {Rising, _t};
    if (2 * _t < 1)
      return {High, _t};
    if (3 * _t < 2)
      return {Falling, _t};
    return {Low, _t};
  }

  int Value(double _p, double _q) const
  {
    switch (Kind) {
    case Rising:
      return GridShadeChannel(_p + (_q - _p) * 6 * T);
    case High:
      return GridShadeChannel(_q);
    case Falling:
      return GridShadeChannel(_p + (_q - _p) * (2.0 / 3 - T) * 6);
    default:
      return GridShadeChannel(_p);
    }
  }
};

// A colour's hue, saturation and lightness and the way each channel follows a new lightness.
struct TGridShadeHsl
{
  uint32_t Color = 0;
  bool Known = false;
  double H = 0;
  double S = 0;
  double L = 0;
  std::array<TGridShadeChannel, 3> Channels{};

  // GisColorFromHSL(H, S, _lightness), through the channel plan.
  uint32_t WithLightness(double _lightness) const
  {
    if (S == 0) {
      const int grey = GridShadeChannel(_lightness);
      return uint32_t(GisMakeColor(grey, grey, grey));
    }
    const double q = _lightness > 0.5 ? _lightness + S - _lightness * S : _lightness * (1 + S);
    const double p = 2 * _lightness - q;
    return uint32_t(GisMakeColor(Channels[0].Value(p, q), Channels[1].Value(p, q), Channels[2].Value(p, q)));
  }
};

// The colour's hue, saturation and lightness. A shaded grid converts the same few zone colours for
// every cell, so the last one converted is kept (the result depends on the colour alone).
const TGridShadeHsl &GridShadeHslOf(uint32_t _color)
{
  thread_local TGridShadeHsl last;
  if (!last.Known || last.Color != _color) {
    GisColorToHSL(TColor(_color), last.H, last.S, last.L);
    last.Channels = {TGridShadeChannel::Of(last.H + 1.0 / 3), TGridShadeChannel::Of(last.H),
                     TGridShadeChannel::Of(last.H - 1.0 / 3)};
    last.Color = _color;
    last.Known = true;
  }
  return last;
}

// The colour with its lightness replaced (or scaled), black kept apart as $010101. Red and blue
// play the same part in lightness, so either colour order goes through unchanged.
template <class Lightness>
uint32_t WithLightness(uint32_t _color, Lightness _lightness)
{
  const TGridShadeHsl &hsl = GridShadeHslOf(_color);
  return uint32_t(GisNonZeroColor(TColor(hsl.WithLightness(_lightness(hsl.L)))));
}

} // namespace

void TGIS_LayerPixel::PrepareAltitudeZones()
{
  const TStringList &list = PixelParams()->AltitudeMapZones();
  if (list.IsEmpty()) {
    altitudeZones.clear();
    return;
  }
  isHistogram = false;
  isColorMapping = true;
  // A value equal to the upper bound after rounding still falls inside.
  const float epsilon = (FMaxZ - FMinZ) * 1e-13f;
  altitudeZones.assign(std::size_t(list.Count()), TGIS_AltitudeZone{});
  for (qsizetype i = 0; i < list.Count(); ++i) {
    TGIS_AltitudeZone &zone = altitudeZones[std::size_t(i)];
    const QStringList fields = list.Lines()[i].split(QLatin1Char(','));
    try {
      if (fields.size() > 0)
        zone.MinVal = GisStrToFloatAnySep(fields[0].trimmed());
      if (fields.size() > 1)
        zone.MaxVal = GisStrToFloatAnySep(fields[1].trimmed()) + epsilon;
      if (fields.size() > 2)
        zone.RGB = ParseParamColor(fields[2].trimmed(), 0);
    } catch (...) {
      // Taken as far as it reads.
    }
  }
}

uint32_t TGIS_LayerPixel::GetColorRamp(double _val)
{
  if (isColorMapping && !altitudeZones.empty()) {
    const TGIS_AltitudeZone *found = nullptr;
    for (const TGIS_AltitudeZone &zone : altitudeZones)
      if (zone.MinVal <= _val && _val <= zone.MaxVal) {
        found = &zone;
        break;
      }
    if (!found)
      found = _val >= altitudeZones.back().MaxVal ? &altitudeZones.back() : &altitudeZones.front();
    const uint32_t color = GisExchangeRedBlue(uint32_t(found->RGB) & 0xFFFFFF);
    return isShadow ? ApplyShading(color, _val) : color;
  }
  if (FMaxZ == FMinZ && FMaxZ == FNoDataValue)
    return colorNoData;
  if (isShadow)
    return ApplyShading(MidGray, _val);
  const double range = FMaxZ != FMinZ ? double(FMaxZ) - double(FMinZ) : 1.0;
  const double lightness = 0.2 + 0.8 * (_val - FMinZ) / range;
  return WithLightness(MidGray, [lightness](double) { return lightness; });
}

uint32_t TGIS_LayerPixel::ApplyShading(uint32_t _color, double _val)
{
  double &previous = prevShadow[0];
  double &gradient = prevShadow[1];
  const double noData = FNoDataValue;
  if (_val == noData) {
    gradient = noData;
    previous = _val;
    return _color;
  }
  double g = 0;
  if (previous == noData) {
    g = 0;
  } else if (gradient == noData) {
    gradient = 0;
  } else {
    g = (2.0 / 3.0) * gradient + (1.0 / 3.0) * (_val - previous);
    gradient = g;
  }
  double slope = 0;
  if (g != 0) {
    // The slope's angle in degrees; the ground size of a pixel is positive but for odd extents.
    const double radians = !(sizeShadow > 0) ? std::atan2(g, sizeShadow)
                           : g > 0           ? GridShadeArcTangent(g / sizeShadow)
                                             : -GridShadeArcTangent(-g / sizeShadow);
    const double angle = radians * 180 / std::numbers::pi;
    if (g > 0)
      slope = angle / 90;
    else if (g < 0)
      slope = angle / 90 * 3 / 2;
  }
  previous = _val;
  return WithLightness(_color, [slope](double l) { return std::max(0.0, l * (0.8 + slope)); });
}

bool TGIS_LayerPixel::SetShadowEx(bool _value, int32_t _row)
{
  if (gridCol.empty()) {
    prevShadow = {FNoDataValue, FNoDataValue};
  } else if (_row != -1 && _row >= 0 && std::size_t(_row) < gridCol.size() && gridCol[std::size_t(_row)].size() >= 2) {
    prevShadow = {gridCol[std::size_t(_row)][0], gridCol[std::size_t(_row)][1]};
  }
  isShadow = _value;
  if (!Viewer())
    return false;
  isShadow = _value && Viewer()->FullPaint();
  return isShadow;
}

uint32_t TGIS_LayerPixel::MapGridValue(TGIS_ParamsSectionPixel *_params, float _val)
{
  SetShadow(false);
  return MapColorValue(_params, GetColorRamp(_val));
}

namespace {

// The triplet byte that carries the grid value of an image band shown as a grid.
std::size_t GridValueByteOf(int32_t _gridBand)
{
  switch (_gridBand) {
  case 2:
    return 1;
  case 3:
    return 2;
  default:
    return 0;
  }
}

} // namespace

void TGIS_LayerPixel::GridLineToColors(uint8_t *_line, int32_t _bytes)
{
  if (!_line)
    return;
  const std::size_t band = GridValueByteOf(FGridBand);
  for (int32_t k = 0; k + 2 < _bytes; k += 3) {
    uint8_t *pixel = _line + k;
    const bool black = pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0;
    const bool noData = !black && IsTransparentPixel(corRGB[pixel[0]].Blue, corRGB[pixel[1]].Green,
                                                     corRGB[pixel[2]].Red);
    const uint32_t color = noData ? colorNoData : GetColorRamp(pixel[band]);
    pixel[0] = uint8_t(color & 0xFF);
    pixel[1] = uint8_t((color >> 8) & 0xFF);
    pixel[2] = uint8_t((color >> 16) & 0xFF);
  }
}

int32_t TGIS_LayerPixel::ReadGridShadowLine(uint8_t *_buffer, int32_t _linenr, int32_t _start, int32_t _bytes)
{
  SetShadow(PixelParams()->GridShadow());
  const int32_t row = std::clamp(_linenr, 0, std::max(baseCellHeight - 1, 0));
  // The format's own reader: this one may be installed as the current reader.
  const int32_t delivered = ReadBitmapLine(_buffer, row, _start, _bytes);
  GridLineToColors(_buffer, std::clamp(delivered, 0, std::max(_bytes, 0)));
  return _bytes;
}
