// Colour ramps written as a grid's altitude zones: stepped zones over a value range, rounded to a
// precision that suits the range, with a label every so many steps.

#include "gis/raster/GisLayerPixel.h"

#include "gis/core/GisColors.h"
#include "gis/core/GisException.h"
#include "gis/core/GisParamsCodecs.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisUtilsNumbers.h"
#include "gis/render/GisParamsPixel.h"
#include "platform/rtl/StringList.h"

#include <cmath>

namespace {

// Zone bounds rounded to a precision that suits the span of the range.
class TRampRounding
{
public:
  // Chooses the decimals kept from the size of the range: three below 1, two below 10, one below
  // 100 and none below 100000. Larger ranges, and a NaN span, are not rounded at all.
  explicit TRampRounding(double _span)
  {
    const double span = std::abs(_span);
    double factor = 1;
    int32_t digits = 0;
    if (span > 0 && span < 0.1) {
      digits = 3;
      // Tiny ranges gain a decimal for each power of ten. A span of 0.004 ends with factor 100 and
      // precision 100000, which keeps five decimals.
      factor = 10;
      while (span * factor < 0.1)
        factor *= 10;
    } else if (span < 1) {
      digits = 3;
    } else if (span < 10) {
      digits = 2;
    } else if (span < 100) {
      digits = 1;
    } else if (span < 100000) {
      digits = 0;
    } else {
      rounds = false;
    }
    precision = std::pow(10.0, digits) * factor;
  }

  // A span of 50 has precision 10, so 12.34 becomes 12.3. In the default rounding mode ties go to
  // the even digit.
  double operator()(double _x) const { return rounds ? std::nearbyint(_x * precision) / precision : _x; }

private:
  bool rounds = true;
  double precision = 1;
};

// The zone texts of one ramp, each "min,max,colour" or "min,max,colour,label".
class TRampZones
{
public:
  void Add(double _from, double _to, TColor _color, const QString *_label)
  {
    QString text = GisFloatToStrDot(_from) + QLatin1Char(',') + GisFloatToStrDot(_to) + QLatin1Char(',') +
                   FormatParamColor(_color);
    if (_label)
      text += QLatin1Char(',') + *_label;
    zones.Add(text);
  }
  const TStringList &Zones() const { return zones; }

private:
  TStringList zones;
};

[[noreturn]] void RaiseRampInterval(double _interval)
{
  throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_BADPARAM),
                       QStringLiteral("Interval=%1").arg(GisFloatToStrDot(_interval)), 0);
}

// The next bound; raises when the interval does not move it (zero, negative, rounded away).
double RampStep(const TRampRounding &_round, double _current, double _interval)
{
  const double next = _round(_current + _interval);
  // With whole-number rounding an interval of 0.3 from 10 gives 10 again and raises; the negated
  // test catches NaN as well.
  if (!(next > _current))
    RaiseRampInterval(_interval);
  return next;
}

QString RampLabel(double _value, bool _twoDecimals)
{
  return _twoDecimals ? GisFloatToStrDot(GisRoundToDigits(2, _value)) : GisFloatToStrDot(_value);
}

} // namespace

// Builds the zones in a separate section first, so an interval that raises leaves the target
// section unchanged.
void TGIS_LayerPixel::GenerateRamp(TColor _startColor, TColor _middleColor, TColor _endColor, double _minValue,
                                   double _midValue, double _maxValue, bool _useMiddle, double _rampInterval,
                                   double _legendInterval, TGIS_ParamsSectionPixel *_params, bool _clearMapZones)
{
  TGIS_ParamsSectionPixel ramp;
  TRampZones zones;
  if (FMinZ != FMaxZ) {
    // Carried over because Assign would otherwise put the new section's own band and no-value in
    // place of the layer's.
    ramp.Pixel()->SetGridBand(PixelParams()->GridBand());
    ramp.Pixel()->SetGridNoValue(PixelParams()->GridNoValue());
    const TRampRounding round(_maxValue - _minValue);
    // Checked before anything is written: an interval that cannot advance would never end.
    if (!(_rampInterval > 0) || !(round(round(_minValue) + _rampInterval) > round(_minValue)))
      RaiseRampInterval(_rampInterval);
    double legendNext = round(_minValue);
    double cur = legendNext;
    double next = cur;
    // One zone from cur: labelled when its upper bound reaches the next legend value.
    const auto addZone = [&](TColor _color, const QString &_label) {
      next = RampStep(round, cur, _rampInterval);
      // From 0 with interval 10 and legend interval 20, the zones starting at 0, 10, 30 and 50 get
      // labels. The text is the zone's lower bound although the test uses the upper one, and a
      // legend interval of 0 labels every zone.
      if (next >= legendNext) {
        zones.Add(cur, next, _color, &_label);
        legendNext += _legendInterval;
      } else {
        zones.Add(cur, next, _color, nullptr);
      }
      cur = next;
    };
    if (_useMiddle) {
      // The argument cur is evaluated before addZone moves it, so colour and label both belong to
      // the zone's lower bound.
      while (next <= _midValue)
        addZone(GisColorRampHSL(_startColor, _middleColor, _minValue, _midValue, cur), RampLabel(cur, true));
      // The second leg starts again at the rounded middle, wherever the first leg's last zone
      // ended.
      cur = next = round(_midValue);
      while (cur < _maxValue)
        addZone(GisColorRampHSL(_middleColor, _endColor, _midValue, _maxValue, cur), RampLabel(cur, false));
    } else {
      while (next <= _maxValue)
        addZone(GisColorRampHSL(_startColor, _endColor, _minValue, _maxValue, cur), RampLabel(cur, false));
    }
    // cur equals next here, so this closing zone has no width; it gives the upper end of the ramp
    // a label whatever the legend interval skipped.
    const QString label = RampLabel(next, false);
    zones.Add(cur, next, GisColorRampHSL(_startColor, _endColor, _minValue, _maxValue, next), &label);
  } else {
    // A grid with one single value has no range to divide and gets one zone in the end colour.
    const QString label = RampLabel(FMinZ, true);
    zones.Add(FMinZ, FMaxZ, _endColor, &label);
  }
  ramp.Pixel()->SetZones(TGIS_ParamsPixel::AltitudeMapZone, zones.Zones());

  TGIS_ParamsSectionPixel *target = _params ? _params : Params();
  // Clearing replaces the whole section. Otherwise only the zones change: those already there come
  // first, the new ones after them.
  if (_clearMapZones) {
    target->Assign(&ramp);
  } else {
    TStringList joined;
    for (const QString &line : target->Pixel()->AltitudeMapZones().Lines())
      joined.Add(line);
    for (const QString &line : zones.Zones().Lines())
      joined.Add(line);
    target->Pixel()->SetZones(TGIS_ParamsPixel::AltitudeMapZone, joined);
  }
}

// Divides the range between each pair of neighbouring stops into about ten zones, blending from
// one stop's colour to the next.
void TGIS_LayerPixel::GenerateRampEx(const std::vector<TGIS_ColorMap> &_stops, double _min, double _max,
                                     TGIS_ParamsSectionPixel *_params)
{
  const double span = _max - _min;
  const TRampRounding round(span);
  TRampZones zones;
  // With fewer than two stops the loop does not run, and these values leave a single zone from 0
  // to 0.
  double lo = round(0);
  double hi = lo;
  double cur = lo;
  double next = lo;
  TColor from = 0;
  TColor to = 0;
  for (std::size_t k = 0; k + 1 < _stops.size(); ++k) {
    from = _stops[k].RGB;
    to = _stops[k + 1].RGB;
    // Index is a percentage of the range: 25 in a range of 200 to 600 gives 300.
    lo = round(_min + span * _stops[k].Index / 100);
    hi = round(_min + span * _stops[k + 1].Index / 100);
    // Two stops on the same rounded bound make a sharp change of colour with no zone between them.
    if (hi == lo)
      continue;
    double step = round((hi - lo) / 10);
    // Rounding can wipe out a tenth of a narrow pair: 300 to 304 in whole numbers gives round(0.4)
    // = 0, so the pair becomes one zone of width 4.
    if (step == 0)
      step = hi - lo;
    cur = next = round(lo);
    bool first = true;
    // A step rounded down gives more than ten zones: a pair 25 wide in whole numbers steps by 2
    // and takes 13.
    while (next < hi) {
      next = RampStep(round, cur, step);
      const QString label = GisFloatToStrDot(cur);
      // Only the first zone of a pair is labelled, so the legend shows the stops and not the steps
      // between them.
      zones.Add(cur, next, GisColorRampRGB(from, to, lo, hi, cur), first ? &label : nullptr);
      first = false;
      cur = next;
    }
  }
  const QString label = GisFloatToStrDot(next);
  // Closes the ramp with a labelled zone of no width at the last bound reached.
  zones.Add(cur, next, GisColorRampRGB(from, to, lo, hi, next), &label);

  TGIS_ParamsSectionPixel ramp;
  ramp.Pixel()->SetZones(TGIS_ParamsPixel::AltitudeMapZone, zones.Zones());
  (_params ? _params : Params())->Assign(&ramp);
}
