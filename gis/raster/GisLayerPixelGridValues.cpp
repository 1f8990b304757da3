// The display colour of one grid value: altitude zones from the style, else a gray ramp over the
// grid's value range, lightened or darkened along the row by hill shading.

#include "gis/raster/GisLayerPixel.h"

#include "gis/core/GisColors.h"
#include "gis/core/GisParamsCodecs.h"
#include "gis/core/GisUtilsNumbers.h"
#include "gis/render/GisParamsPixel.h"
#include "gis/viewer/GisViewer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr uint32_t MidGray = 0x808080;

struct TGridShadeHsl
{
  uint32_t Color = 0;
  bool Known = false;
  double H = 0;
  double S = 0;
  double L = 0;
};

// The colour's hue, saturation and lightness. A shaded grid converts the same few zone colours for
// every cell, so the last one converted is kept (the result depends on the colour alone).
const TGridShadeHsl &GridShadeHslOf(uint32_t _color)
{
  thread_local TGridShadeHsl last;
  if (!last.Known || last.Color != _color) {
    GisColorToHSL(TColor(_color), last.H, last.S, last.L);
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
  return uint32_t(GisNonZeroColor(GisColorFromHSL(hsl.H, hsl.S, _lightness(hsl.L))));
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
  const double angle = std::atan2(g, sizeShadow) * 180 / std::numbers::pi;
  double slope = 0;
  if (g > 0)
    slope = angle / 90;
  else if (g < 0)
    slope = angle / 90 * 3 / 2;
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
