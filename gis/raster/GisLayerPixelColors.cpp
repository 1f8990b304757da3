// The per-channel colour tables a raster's style asks for (inversion, histogram equalisation,
// brightness and contrast, channel, gray and full-colour map zones), their use on rows of BGR
// triplets, and the transparency masks.

#include "gis/raster/GisLayerPixel.h"

#include "gis/raster/GisPixelZones.h"
#include "gis/render/GisParamsPixel.h"
#include "gis/render/GisParamsSection.h"
#include "platform/rtl/Math.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Bit 0 is the grid's no-data colour; rules past this bit are lost.
constexpr int32_t LastTransparencyBit = 63;

// Colours are packed as 0xRRGGBB and bits above 23 are ignored; MapColorValue packs its result the
// same way.
uint8_t RedOf(uint32_t _color) { return uint8_t((_color >> 16) & 0xFF); }
uint8_t GreenOf(uint32_t _color) { return uint8_t((_color >> 8) & 0xFF); }
uint8_t BlueOf(uint32_t _color) { return uint8_t(_color & 0xFF); }

// The ramps write only the levels of their zones, so a table has to start from here for the other
// levels to map to themselves.
void IdentityTable(TGIS_PixelBGRTable &_table)
{
  for (int i = 0; i < 256; ++i)
    _table[std::size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i)};
}

// The levels lo..hi of one column get a Bresenham line from `from` to `to`.
void FillChannelRamp(TGIS_PixelBGRTable &_table, uint8_t TGIS_PixelBGR::*_column, int32_t _lo, int32_t _hi,
                     int32_t _from, int32_t _to)
{
  // Only the levels are swapped, so `_from` belongs to the lower level afterwards. Both levels
  // must lie in 0..255, as they index the table unchecked.
  if (_lo > _hi)
    std::swap(_lo, _hi);
  const int32_t span = _hi - _lo;
  const int32_t rise = std::abs(_to - _from);
  const int32_t step = _to >= _from ? 1 : -1;
  int32_t value = _from;
  int32_t accumulator = 0;
  for (int32_t level = _lo; level <= _hi; ++level) {
    _table[std::size_t(level)].*_column = uint8_t(std::clamp(value, 0, 255));
    accumulator += rise;
    // A loop and not a single test, because a ramp steeper than one per level takes several steps
    // at once. Levels 0..4 from 10 to 12 give 10, 10, 11, 11, 12. With one level the span is 0,
    // and without that check the loop would never end.
    while (span > 0 && accumulator >= span) {
      accumulator -= span;
      value += step;
    }
  }
}

// Marks the levels between two channel levels (a 0 counted as 1) with the bit.
void MarkLevels(TGIS_PixelTransparencyMask &_mask, uint8_t _a, uint8_t _b, uint64_t _bit)
{
  int32_t lo = std::max<int32_t>(_a, 1);
  int32_t hi = std::max<int32_t>(_b, 1);
  if (lo > hi)
    std::swap(lo, hi);
  // The counter is wider than a byte because a uint8_t would wrap at 255 and never pass the end.
  for (int32_t level = lo; level <= hi; ++level)
    _mask[std::size_t(level)] |= _bit;
}

} // namespace

// Each entry is computed from its own level and not from what the table held, so this must run
// before map zones are written into the table.
void GisAdjustRGBTable(TGIS_PixelBGRTable &_table, int32_t _redShift, int32_t _greenShift, int32_t _blueShift,
                       int32_t _contrast)
{
  const auto adjust = [_contrast](int32_t _level, int32_t _shift) -> uint8_t {
    // The shift is a percentage of 255: 20 adds 51. Contrast then pushes the level away from 128
    // by a percentage of its distance: level 100 with shift 20 becomes 151, and a contrast of 50
    // adds 11.5, which truncates to 162.
    const int32_t v = _level + (_shift * 255) / 100;
    const double w = _contrast * std::abs(128 - v) / 100.0;
    const int64_t result = v < 128 ? Trunc(v - w) : Trunc(v + w);
    // A result below zero becomes 1 and not 0, while a result of exactly 0 is kept.
    if (result < 0)
      return 1;
    return uint8_t(std::min<int64_t>(result, 255));
  };
  for (int32_t i = 0; i < 256; ++i) {
    TGIS_PixelBGR &entry = _table[std::size_t(i)];
    entry.Red = adjust(i, _redShift);
    entry.Green = adjust(i, _greenShift);
    entry.Blue = adjust(i, _blueShift);
  }
}

// Sets the base that the later stages build on: plain levels, or 10 to 245 and so on when
// inverted.
void TGIS_LayerPixel::ResetColorCorrection()
{
  const bool inverted = PixelParams()->Inversion();
  for (int i = 0; i < 256; ++i) {
    const uint8_t level = uint8_t(inverted ? 255 - i : i);
    corRGB[std::size_t(i)] = {level, level, level};
  }
}

// The order matters. The reset comes first because BuildRGBMap maps the contents of corRGB once
// more, and repeated calls would otherwise pile up. Equalisation runs before the map, so
// brightness, contrast and zones act on equalised levels.
void TGIS_LayerPixel::PrepareColorTables()
{
  const TGIS_ParamsPixel *style = PixelParams();
  ResetColorCorrection();
  if (style->Histogram() && isBasicHistogram)
    EqualizeHistogram();
  if (makeRGBMap)
    BuildRGBMap();
  if (style->GrayScale())
    PrepareGrayWeights();
  if (makeGrayMap && (style->GrayScale() || isGrayScaleImage))
    BuildGrayMap();
}

void TGIS_LayerPixel::BuildRGBMap()
{
  const TGIS_ParamsPixel *style = PixelParams();
  IdentityTable(mapRGB);
  GisAdjustRGBTable(mapRGB, style->Red() + style->Brightness(), style->Green() + style->Brightness(),
                    style->Blue() + style->Brightness(), style->Contrast());
  struct TChannelZones
  {
    const TStringList &zones;
    uint8_t TGIS_PixelBGR::*column;
  };
  const TChannelZones channels[] = {{style->RedMapZones(), &TGIS_PixelBGR::Red},
                                    {style->GreenMapZones(), &TGIS_PixelBGR::Green},
                                    {style->BlueMapZones(), &TGIS_PixelBGR::Blue}};
  T_MapZone zone;
  // Zones overwrite the shifted levels instead of adding to them, and where two zones overlap the
  // later one wins. Lines that do not parse are skipped. Masking with 0xFF keeps the levels inside
  // the table.
  for (const TChannelZones &channel : channels)
    for (const QString &text : channel.zones.Lines())
      if (ParseMapZone(text, zone))
        FillChannelRamp(mapRGB, channel.column, zone.Lo & 0xFF, zone.Hi & 0xFF, zone.From & 0xFF, zone.To & 0xFF);
  // Chains the map behind what corRGB already does: with inversion, level 10 holds 245 and so gets
  // the mapped value of 245.
  for (TGIS_PixelBGR &entry : corRGB) {
    entry.Red = mapRGB[entry.Red].Red;
    entry.Green = mapRGB[entry.Green].Green;
    entry.Blue = mapRGB[entry.Blue].Blue;
  }
}

// A gray level is the index and a whole colour the target, so one zone makes three ramps over the
// same levels. A zone 0..255 from 0x000000 to 0xFF0000 turns gray 128 into red 128 with no green
// or blue.
void TGIS_LayerPixel::BuildGrayMap()
{
  IdentityTable(mapGray2RGB);
  T_MapZone zone;
  for (const QString &text : PixelParams()->GrayMapZones().Lines()) {
    if (!ParseMapZone(text, zone))
      continue;
    const int32_t lo = int32_t(zone.Lo & 0xFF);
    const int32_t hi = int32_t(zone.Hi & 0xFF);
    FillChannelRamp(mapGray2RGB, &TGIS_PixelBGR::Red, lo, hi, RedOf(zone.From), RedOf(zone.To));
    FillChannelRamp(mapGray2RGB, &TGIS_PixelBGR::Green, lo, hi, GreenOf(zone.From), GreenOf(zone.To));
    FillChannelRamp(mapGray2RGB, &TGIS_PixelBGR::Blue, lo, hi, BlueOf(zone.From), BlueOf(zone.To));
  }
}

// Since the table restarts as identity, a level flagged only by an earlier build maps to itself.
// Flags are kept per channel and not per zone, so a pixel whose red lies in one zone and whose
// blue lies in another can be mapped as well.
void TGIS_LayerPixel::BuildFullRGBMap()
{
  // The flags of earlier builds stay: they are only ever set.
  IdentityTable(corFullRGB);
  for (const QString &text : PixelParams()->FullRGBMapZones().Lines()) {
    const T_ParseZones zone(text);
    // A zone needs both ends and a target colour; shorter ones are ignored.
    if (zone.Count() <= 2)
      continue;
    const uint32_t from = zone.ReadRGB(0);
    const uint32_t to = zone.ReadRGB(1);
    const uint32_t target = zone.ReadRGB(2);
    struct TChannel
    {
      uint8_t (*level)(uint32_t);
      uint8_t TGIS_PixelBGR::*column;
    };
    for (const TChannel &channel : {TChannel{RedOf, &TGIS_PixelBGR::Red}, TChannel{GreenOf, &TGIS_PixelBGR::Green},
                                    TChannel{BlueOf, &TGIS_PixelBGR::Blue}}) {
      const int32_t a = channel.level(from);
      const int32_t b = channel.level(to);
      for (int32_t level = std::min(a, b); level <= std::max(a, b); ++level) {
        corFullRGB[std::size_t(level)].*channel.column = channel.level(target);
        isCorFullRGB[std::size_t(level)].*channel.column = 1;
      }
    }
  }
}

// Fills paletteCpy with weighted shares instead of colours, so that ConvertLineToGray needs only
// three lookups and two additions. The shares are truncated one by one: at level 255 they are 51,
// 114 and 89, together 254, so the sum fits a byte.
void TGIS_LayerPixel::PrepareGrayWeights()
{
  colorsNo = 256;
  for (int32_t i = 0; i < 256; ++i)
    paletteCpy[std::size_t(i)] = {uint8_t(Trunc(0.2 * i)), uint8_t(Trunc(0.45 * i)), uint8_t(Trunc(0.35 * i)), 0};
}

// --- Lines ------------------------------------------------------------------------------------

void TGIS_LayerPixel::ConvertLineToGray(uint8_t *_line, int32_t _bytes) const
{
  // An incomplete triplet at the end of the row is left alone.
  for (int32_t k = 0; k + 2 < _bytes; k += 3) {
    uint8_t *p = _line + k;
    // Each channel goes through corRGB before it is weighted, so the row must not have been
    // corrected already. PrepareGrayWeights has to have filled paletteCpy.
    uint8_t gray = uint8_t(paletteCpy[corRGB[p[2]].Red].rgbRed + paletteCpy[corRGB[p[1]].Green].rgbGreen +
                           paletteCpy[corRGB[p[0]].Blue].rgbBlue);
    // Gray never comes out as 0, so entry 0 of mapGray2RGB is not used here.
    if (gray == 0)
      gray = 1;
    if (makeGrayMap) {
      const TGIS_PixelBGR &mapped = mapGray2RGB[gray];
      p[0] = mapped.Blue;
      p[1] = mapped.Green;
      p[2] = mapped.Red;
    } else {
      p[0] = p[1] = p[2] = gray;
    }
  }
}

// Works in place and is not repeatable: a second pass would correct the corrected levels, and with
// inversion alone would undo the first.
void TGIS_LayerPixel::ApplyColorCorrection(uint8_t *_line, int32_t _bytes) const
{
  for (int32_t k = 0; k + 2 < _bytes; k += 3) {
    uint8_t *p = _line + k;
    p[0] = corRGB[p[0]].Blue;
    p[1] = corRGB[p[1]].Green;
    p[2] = corRGB[p[2]].Red;
  }
}

void TGIS_LayerPixel::ApplyColorMapping(uint8_t *_line, int32_t _bytes) const
{
  for (int32_t k = 0; k + 2 < _bytes; k += 3) {
    uint8_t *p = _line + k;
    // All three channels must be flagged; a pixel with one channel outside the zones keeps its
    // colour entirely. The lookups use the levels left by the gray or correction step.
    if (isCorFullRGB[p[0]].Blue && isCorFullRGB[p[1]].Green && isCorFullRGB[p[2]].Red) {
      p[0] = corFullRGB[p[0]].Blue;
      p[1] = corFullRGB[p[1]].Green;
      p[2] = corFullRGB[p[2]].Red;
    }
  }
}

// Does for one colour what ReadBandRows does for a resampled row, so that mask and legend-like
// single colours come out as drawn pixels do. A change of order belongs in both places.
void TGIS_LayerPixel::ApplyColorChain(uint8_t *_triplet, bool _grayScale, bool _correction) const
{
  if (_grayScale)
    ConvertLineToGray(_triplet, 3);
  else if (_correction)
    ApplyColorCorrection(_triplet, 3);
  if (makeFullRGBMap)
    ApplyColorMapping(_triplet, 3);
}

// --- Transparency ------------------------------------------------------------------------------

void TGIS_LayerPixel::BuildTransparencyMasks()
{
  redTransp.fill(0);
  greenTransp.fill(0);
  blueTransp.fill(0);
  const TGIS_ParamsPixel *style = PixelParams();
  int32_t bit = 0;
  if (FIsGridImage) {
    // MapColorValue also refreshes the tables, so for a grid they are up to date before the zones
    // below go through the chain.
    const uint32_t noData = MapColorValue(Params(), colorNoData);
    redTransp[RedOf(noData)] = 1;
    greenTransp[GreenOf(noData)] = 1;
    blueTransp[BlueOf(noData)] = 1;
  }
  const auto throughChain = [this, style](uint32_t _color, uint8_t (&_triplet)[3]) {
    _triplet[0] = BlueOf(_color);
    _triplet[1] = GreenOf(_color);
    _triplet[2] = RedOf(_color);
    ApplyColorChain(_triplet, style->GrayScale(), makeSomeCorrection);
  };
  for (const QString &text : style->TransparentZones().Lines()) {
    // The bit advances for every line, even one that turns out to hold too few colours, so a
    // zone's bit is its line position counted from 1.
    ++bit;
    if (bit > LastTransparencyBit)
      break;
    const std::vector<uint32_t> colors = ParseZoneColors(text);
    if (colors.size() < 2)
      continue;
    // The one is widened first, since bits above 31 would be lost in a plain int shift.
    const uint64_t mask = uint64_t(1) << bit;
    // Level 0 has to be set directly, because MarkLevels lifts a 0 to 1 and would not reach it.
    if ((colors[0] == 0x010101 || colors[1] == 0x010101) && colors[0] != colors[1]) {
      // A zone from stored black reaches true black as well.
      redTransp[0] |= mask;
      greenTransp[0] |= mask;
      blueTransp[0] |= mask;
    }
    uint8_t a[3];
    uint8_t b[3];
    // The masks are indexed by levels after the chain, so the ends are converted first. This can
    // reverse them: under inversion 10 and 20 become 245 and 235, which MarkLevels puts in order.
    throughChain(colors[0], a);
    throughChain(colors[1], b);
    MarkLevels(blueTransp, a[0], b[0], mask);
    MarkLevels(greenTransp, a[1], b[1], mask);
    MarkLevels(redTransp, a[2], b[2], mask);
  }
  // A reserved byte of 255 says that the picture has a transparent colour of its own. It takes the
  // bit after the last zone, so with 63 or more zones there is none left and it is not marked.
  if (internalTransparentColor.rgbReserved == 255) {
    ++bit;
    if (bit <= LastTransparencyBit) {
      const uint64_t mask = uint64_t(1) << bit;
      const uint32_t color = (uint32_t(internalTransparentColor.rgbRed) << 16) |
                             (uint32_t(internalTransparentColor.rgbGreen) << 8) | internalTransparentColor.rgbBlue;
      uint8_t t[3];
      throughChain(color, t);
      blueTransp[t[0]] |= mask;
      greenTransp[t[1]] |= mask;
      redTransp[t[2]] |= mask;
    }
  }
}

// More than a lookup: it rebuilds the flags, tables and masks that later row reading uses, then
// sends the colour through them. The passed section only decides what is rebuilt; the builders
// themselves read PixelParams().
uint32_t TGIS_LayerPixel::MapColorValue(TGIS_ParamsSectionPixel *_params, uint32_t _color)
{
  if (FIsGridImage)
    PrepareAltitudeZones();
  const TGIS_ParamsPixel *asked = _params ? _params->Pixel() : PixelParams();
  const bool transparency = !asked->TransparentZones().IsEmpty() || internalTransparentColor.rgbReserved == 255;
  // Has to be set before PrepareColorTables, which reads it to decide on the gray map.
  makeGrayMap = !asked->GrayMapZones().IsEmpty();
  if (!asked->FullRGBMapZones().IsEmpty())
    BuildFullRGBMap();
  const bool rgb = !asked->RedMapZones().IsEmpty() || !asked->GreenMapZones().IsEmpty() ||
                   !asked->BlueMapZones().IsEmpty() || asked->Red() != 0 || asked->Green() != 0 ||
                   asked->Blue() != 0 || asked->Brightness() != 0 || asked->Contrast() != 0;
  // Transparency alone also asks for the tables, because the mask builder runs the zone ends
  // through them.
  const bool correction = transparency || rgb || asked->Inversion() || asked->Histogram() || asked->GrayScale();
  // The statistics must exist before PrepareColorTables, where equalisation depends on them.
  if (asked->Histogram() && !isHistogram)
    CalcBasicHistogram();
  if (correction)
    PrepareColorTables();
  // For a grid the mask builder calls back into this method, and a colour of 0 does not start
  // another build.
  if (transparency && _color != 0)
    BuildTransparencyMasks();
  uint8_t triplet[3] = {BlueOf(_color), GreenOf(_color), RedOf(_color)};
  ApplyColorChain(triplet, asked->GrayScale(), makeSomeCorrection);
  return (uint32_t(triplet[2]) << 16) | (uint32_t(triplet[1]) << 8) | triplet[0];
}
