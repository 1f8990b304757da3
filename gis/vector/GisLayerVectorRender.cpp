// Thematic drawing of a vector layer: the RENDER values of the selected style section replaced by
// sizes and colours interpolated over the render zones, and the legend entries of those zones.

#include "gis/core/GisColors.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsRender.h"
#include "gis/render/GisParamsSection.h"
#include "gis/core/GisTypesUI.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Math.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// How far below the lowest zone bound the fallback number given to a render expression lies.
// Compute finds such a number below the zones and leaves the defaults.
constexpr double NoValueBelow = 10000000;
// Marks a number that does not exist: a logarithmic bound that cannot be formed, or the value of a
// chart entry without a query.
constexpr double Unreachable = 1.7e308;

// An interval with Lo <= Hi as long as it is made by Ascending, since MinVal may be entered above
// MaxVal.
struct TRange
{
  double Lo;
  double Hi;
};

TRange Ascending(double a, double b) { return a <= b ? TRange{a, b} : TRange{b, a}; }

// The size and colour a render value gives, or the defaults; failed when a step could not be done.
struct TRenderResult
{
  std::int32_t Size;
  TColor Color;
  bool Failed = false;
};

std::int32_t Channel(TColor color, int shift) { return std::int32_t((std::uint32_t(color) >> shift) & 0xFF); }

// Works on the three low bytes separately and leaves the top byte zero. A channel going from 0 to
// 200 gives 50 at fraction 0.25. The clamp matters because the tolerance in Compute lets the
// fraction fall slightly outside 0 to 1, which could otherwise spill into the neighbouring
// channel.
TColor Interpolate(TColor from, TColor to, double fraction)
{
  std::uint32_t result = 0;
  for (int shift : {0, 8, 16}) {
    const double value = Channel(from, shift) + (Channel(to, shift) - Channel(from, shift)) * fraction;
    const auto channel = std::clamp<std::int64_t>(Round(value), 0, 255);
    result |= std::uint32_t(channel) << shift;
  }
  return TColor(result);
}

// Places the value in the main or the second range and interpolates size and colour between that
// range's ends. The zone count only switches a range on (not 0) and selects a linear (positive) or
// logarithmic (negative) scale; the result runs smoothly and is not stepped by zone.
TRenderResult Compute(TGIS_ParamsRender &render, bool haveValue, double u)
{
  TRenderResult result{render.SizeDefault(), render.ColorDefault()};
  const TRange main = Ascending(render.MinVal(), render.MaxVal());
  const TRange ex = Ascending(render.MinValEx(), render.MaxValEx());
  // Tolerance for rounding at the range ends: with a main range of 0 to 100 and a narrow second
  // range it is 1e-10, so a maximum that comes out a hair too high still counts.
  const double eps = std::max((main.Hi - main.Lo) / 1e12, (ex.Hi - ex.Lo) / 1e15);
  if (!haveValue)
    return result;
  // Covers the ranges that are switched on. With neither on, this is the second range, and the
  // zero zone count further down still ends in the defaults.
  TRange overall = render.Zones() != 0 ? main : ex;
  if (render.ZonesEx() != 0) {
    overall.Lo = std::min(overall.Lo, ex.Lo);
    overall.Hi = std::max(overall.Hi, ex.Hi);
  }
  if (std::isnan(u) || u < overall.Lo || !(overall.Lo - eps < u && u < overall.Hi + eps))
    return result;
  // The main range is asked first, so where the two overlap its colours win. A value inside it
  // gets the defaults if its zones are 0, even when the second range also covers it.
  const bool inMain = main.Lo - eps < u && u < main.Hi + eps;
  const TRange bounds = inMain ? main : ex;
  const std::int32_t zones = inMain ? render.Zones() : render.ZonesEx();
  if (zones == 0)
    return result;
  // The sign that makes both bounds positive for the logarithm. For -1000 to -10 it is -1, giving
  // start 3 and end 1; a value of -100 becomes 2, and the fraction is (2 - 3) / (1 - 3) = 0.5.
  const double w = bounds.Lo > 0 && bounds.Hi > 0 ? 1 : -1;
  double start = bounds.Lo;
  double end = bounds.Hi;
  if (zones < 0) {
    if (bounds.Lo * w > 0 && bounds.Hi * w > 0) {
      start = std::log10(bounds.Lo * w);
      end = std::log10(bounds.Hi * w);
    } else {
      // A range that touches or spans zero has no logarithmic scale; equal ends make the test
      // below return the defaults.
      start = end = Unreachable;
    }
    u = u * w > 0 ? std::log10(u * w) : -307;
  }
  if (end == start || start == Unreachable) {
    return result;
  }
  const double fraction = (u - start) / (end - start);
  const TColor startColor = inMain ? render.StartColor() : render.StartColorEx();
  const TColor endColor = inMain ? render.EndColor() : render.EndColorEx();
  const std::int32_t startSize = inMain ? render.StartSize() : render.StartSizeEx();
  const std::int32_t endSize = inMain ? render.EndSize() : render.EndSizeEx();
  if (!std::isfinite(fraction)) {
    result.Failed = true;
    return result;
  }
  result.Color = Interpolate(startColor, endColor, fraction);
  result.Size = std::int32_t(Round(startSize + fraction * (endSize - startSize)));
  return result;
}

} // namespace

// Returns true once the section's RENDER placeholders hold real values, and the caller must then
// call RestoreRender. There is a single set of saved parts, so a second successful call before
// that would overwrite what is needed to undo the first. Without a shape the layer's own section
// is used and the value is taken as given.
bool TGIS_LayerVector::ApplyRender(TGIS_Shape *shape, double value, std::int32_t cursor)
{
  TGIS_ParamsSectionVector *section = shape ? shape->Params() : Params();
  TGIS_ParamsRender &render = *section->Render();
  TRenderResult result{render.SizeDefault(), render.ColorDefault()};
  try {
    if (!render.Expression().isEmpty()) {
      const TRange main = Ascending(render.MinVal(), render.MaxVal());
      const TRange ex = Ascending(render.MinValEx(), render.MaxValEx());
      // The same lower end that Compute derives for the ranges in use, so that the fallback number
      // lands below it.
      double lowest = render.Zones() != 0 ? main.Lo : ex.Lo;
      if (render.ZonesEx() != 0)
        lowest = std::min(lowest, ex.Lo);
      double u = value;
      if (shape) {
        if (!render.ExpressionObj())
          throw Exception(QStringLiteral("render expression"));
        const auto bindFun = [this](const QString &field, std::int32_t cur) { return GetFieldBinding(field, cur); };
        const auto valueFun = [this](TGIS_Shape *target, std::int32_t binding, std::int32_t cur) {
          return GetBoundFieldValue(target, binding, cur);
        };
        u = render.ExpressionObj()->ParseAsFloat(shape, cursor, lowest - NoValueBelow, valueFun, bindFun);
      }
      result = Compute(render, true, u);
    }
  } catch (const Exception &) {
    // A failed expression is not fatal: with ordinary defaults the shape is still drawn with them,
    // and only RENDER defaults make it drop out below.
    result.Failed = true;
  }
  // Without a computed value a RENDER default has nothing to stand for: the shape is not drawn.
  const bool renderDefaults = render.SizeDefault() == GIS_RENDER_SIZE || render.ColorDefault() == GIS_RENDER_COLOR;
  // One placeholder left over in either size or colour is enough to refuse. This return comes
  // before rLockedRender is touched, so nothing has to be restored.
  if (renderDefaults && (result.Failed || result.Size == GIS_RENDER_SIZE || result.Color == GIS_RENDER_COLOR))
    return false;

  if (!render.Chart().isEmpty() && shape) {
    TGIS_ParamsChart &chart = *section->Chart();
    // The values belong to one shape and are gathered anew for each. This runs before the section
    // is changed, so an exception from a chart query leaves no placeholder half replaced.
    chart.ValuesInternal.clear();
    const auto bindFun = [this](const QString &field, std::int32_t cur) { return GetFieldBinding(field, cur); };
    const auto valueFun = [this](TGIS_Shape *target, std::int32_t binding, std::int32_t cur) {
      return GetBoundFieldValue(target, binding, cur);
    };
    for (const auto &query : render.ChartObj())
      chart.ValuesInternal.push_back(query ? query->ParseAsFloat(shape, cursor, 0, valueFun, bindFun) : Unreachable);
  }

  TLockedRender &locked = rLockedRender;
  // Written with the section's shape stamp lifted, so that the values go into the section drawn
  // with and not into a new section of the shape's own.
  locked.stamp = section->Shape();
  section->SetShape(nullptr);
  locked.section = section;
  locked.oldSerial = section->Serial();
  locked.bLine = locked.bArea = locked.bMarker = locked.bLabel = locked.bChart = false;
  const std::int32_t size = result.Size;
  const TColor color = result.Color;
  const auto isSize = [](std::int32_t v) { return v == GIS_RENDER_SIZE; };
  const auto isColor = [](TColor v) { return v == GIS_RENDER_COLOR; };
  // Copies a part before its first change and raises the flag only after the copy exists, so
  // RestoreRender never assigns from a copy that was not made.
  const auto save = [](auto *part, auto &slot, bool &flag) {
    if (!flag) {
      slot = GisParamsCopy(*part);
      flag = true;
    }
  };

  // Each part is copied only if it holds a placeholder. The attributes are then tested one by one,
  // because those with fixed values must keep them.
  TGIS_ParamsLine *line = section->Line();
  if (isSize(line->Width()) || isColor(line->Color()) || isSize(line->OutlineWidth()) ||
      isColor(line->OutlineColor())) {
    save(line, locked.pLine, locked.bLine);
    if (isSize(line->Width()))
      line->SetWidth(size);
    if (isColor(line->Color()))
      line->SetColor(color);
    if (isSize(line->OutlineWidth()))
      line->SetOutlineWidth(size);
    if (isColor(line->OutlineColor()))
      line->SetOutlineColor(color);
  }
  TGIS_ParamsArea *area = section->Area();
  if (isColor(area->Color()) || isColor(area->OutlineColor()) || isSize(area->OutlineWidth())) {
    save(area, locked.pArea, locked.bArea);
    if (isColor(area->Color()))
      area->SetColor(color);
    if (isColor(area->OutlineColor()))
      area->SetOutlineColor(color);
    if (isSize(area->OutlineWidth()))
      area->SetOutlineWidth(size);
  }
  TGIS_ParamsMarker *marker = section->Marker();
  if (isSize(marker->Size()) || isColor(marker->Color()) || isColor(marker->OutlineColor()) ||
      isSize(marker->OutlineWidth())) {
    save(marker, locked.pMarker, locked.bMarker);
    if (isSize(marker->Size()))
      marker->SetSize(size);
    if (isColor(marker->Color()))
      marker->SetColor(color);
    if (isColor(marker->OutlineColor()))
      marker->SetOutlineColor(color);
    if (isSize(marker->OutlineWidth()))
      marker->SetOutlineWidth(size);
  }
  TGIS_ParamsLabel *label = section->Labels();
  const TFont &font = label->Font();
  if (isColor(label->Color()) || isColor(label->OutlineColor()) || isSize(label->OutlineWidth()) ||
      isSize(font.Size()) || isColor(font.Color())) {
    save(label, locked.pLabel, locked.bLabel);
    if (isColor(label->Color()))
      label->SetColor(color);
    if (isColor(label->OutlineColor()))
      label->SetOutlineColor(color);
    if (isSize(label->OutlineWidth()))
      label->SetOutlineWidth(size);
    if (isSize(label->Font().Size()) || isColor(label->Font().Color())) {
      // Size and colour are changed in a copy of the font and handed back in one SetFont call.
      TFont changed = label->Font();
      if (isSize(changed.Size()))
        changed.SetSize(size);
      if (isColor(changed.Color()))
        changed.SetColor(color);
      label->SetFont(changed);
    }
  }
  TGIS_ParamsChart *chart = section->Chart();
  if (isSize(chart->Size())) {
    save(chart, locked.pChart, locked.bChart);
    chart->SetSize(size);
  }
  // Puts the shape stamp back for the drawing; RestoreRender lifts it again for its own writes.
  section->SetShape(locked.stamp);
  return true;
}

// Undoes the last successful ApplyRender by copying the saved parts back. Clearing the section at
// the end makes a further call do nothing.
void TGIS_LayerVector::RestoreRender()
{
  TLockedRender &locked = rLockedRender;
  TGIS_ParamsSectionVector *section = locked.section;
  if (!section)
    return;
  section->SetShape(nullptr);
  if (locked.bLine)
    section->Line()->Assign(locked.pLine.get());
  if (locked.bArea)
    section->Area()->Assign(locked.pArea.get());
  if (locked.bMarker)
    section->Marker()->Assign(locked.pMarker.get());
  if (locked.bLabel)
    section->Labels()->Assign(locked.pLabel.get());
  if (locked.bChart)
    section->Chart()->Assign(locked.pChart.get());
  locked.bLine = locked.bArea = locked.bMarker = locked.bLabel = locked.bChart = false;
  // Comes after the assignments, so that the section ends with its earlier serial whatever they
  // did to it.
  section->SetSerial(locked.oldSerial);
  section->SetShape(locked.stamp);
  locked.section = nullptr;
}

namespace {

// The legend text of a zone boundary, "#ERR" when it cannot be written.
QString LegendText(double value, double step, std::int32_t roundTo)
{
  // A step of 250 gives precision -1 (tens), 25 gives 0 and 0.5 gives 1. An explicit rounding
  // wins: 2 means two decimals, -1 whole numbers and -2 tens. With no usable step, 8 decimals are
  // taken.
  std::int32_t precision = 0;
  if (roundTo != 0)
    precision = roundTo < 0 ? roundTo + 1 : roundTo;
  else if (!(step > 0))
    precision = 8;
  else
    precision = std::int32_t(-Round(std::log10(step) - 1));
  // Written as a negated comparison so that NaN fails it too.
  if (!(std::fabs(value) <= 8.5e307))
    return QStringLiteral("#ERR");
  // Digits are cut off, not rounded: 1279 at precision -2 becomes 1200.
  if (precision < 0) {
    const double unit = std::pow(10.0, -precision);
    value = std::trunc(value / unit) * unit;
  } else if (precision == 0) {
    value = std::trunc(value);
  } else {
    const double unit = std::pow(10.0, precision);
    value = std::trunc(value * unit) / unit;
  }
  // Large enough for fixed notation of the biggest value let through, about 308 digits before the
  // point.
  char text[400];
  if (precision >= 10)
    std::snprintf(text, sizeof text, "%.*e", 5, value);
  else if (precision <= 0)
    std::snprintf(text, sizeof text, "%.*f", 0, value);
  else
    std::snprintf(text, sizeof text, "%.*f", int(precision), value);
  return QString::fromLatin1(text);
}

} // namespace

// Positive ids are main zone boundaries from 1 to n + 1, negative ids those of the second range
// from -1 to -n. With 4 linear zones over 0 to 100, id 3 stands for 50 and id 5 for 100.
bool TGIS_LayerVector::LegendInfo(std::int32_t id, TGIS_ParamsSectionVector &params)
{
  TGIS_ParamsSectionVector *section = Params();
  if (!section || id == 0)
    return false;
  TGIS_ParamsRender &render = *section->Render();
  const bool mainZones = id > 0;
  const std::int32_t zones = mainZones ? render.Zones() : render.ZonesEx();
  const std::int32_t n = std::abs(zones);
  const std::int32_t index = std::abs(id);
  if (zones == 0 || (mainZones ? n + 1 < index : n < index))
    return false;
  const double lo = mainZones ? render.MinVal() : render.MinValEx();
  const double hi = mainZones ? render.MaxVal() : render.MaxValEx();
  double value = 0;
  double step = 0;
  if (zones > 0) {
    value = lo + (hi - lo) / n * (index - 1);
    step = std::fabs(hi - lo) / n;
  } else {
    const double w = lo > 0 && hi > 0 ? 1 : -1;
    if (!(lo * w > 0 && hi * w > 0))
      return false;
    const double a = std::log10(lo * w);
    const double b = std::log10(hi * w);
    // Boundaries are evenly spaced in the logarithm: 1 to 1000 in 3 zones gives 1, 10, 100 and
    // 1000. The smaller of the two outer gaps, here 9, becomes the step, so the text is fine
    // enough for the narrow end.
    const auto boundary = [&](std::int32_t k) { return w * std::pow(10.0, a + (b - a) / n * k); };
    value = boundary(index - 1);
    if (n > 1)
      step = std::min(std::fabs(boundary(n) - boundary(n - 1)), std::fabs(boundary(1) - boundary(0)));
  }
  // The section is copied while the computed values stand in it, then put back. If nothing can be
  // drawn for the value, params receives only the legend text and the answer is still true.
  if (ApplyRender(nullptr, value, 0)) {
    params.Assign(section);
    RestoreRender();
  }
  QString text;
  try {
    text = LegendText(value, step, render.Round());
  } catch (const Exception &) {
    text = QStringLiteral("#ERR");
  }
  params.SetLegend(text);
  return true;
}
