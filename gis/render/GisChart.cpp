// Pie and bar charts of a shape's chart values at a device point: pies start straight up and
// turn clockwise, each value taking its share of the whole turn; bars stand on a base line
// placed by the scale, negative values hanging below it.

#include "gis/render/GisChart.h"

#include "gis/render/GisGdi.h"
#include "platform/rtl/Math.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Entries 2 to this index are values; a tenth value and later ones are ignored.
constexpr std::size_t ChartLastValueIndex = 10;
constexpr TColor ChartPenColor = TColor(0x010101);
constexpr TColor ChartNoColor = TColor(0x10816);

// The brush of the value at position slot: its table colour, clear for the no-colour entry.
void SetChartBrush(TGIS_GDI &canvas, std::size_t slot)
{
  const TColor color = GisChartColors[slot];
  canvas.Brush()->SetColor(color);
  canvas.Brush()->SetStyle(color == ChartNoColor ? bsClear : bsSolid);
}

void SetChartPen(TGIS_GDI &canvas)
{
  canvas.Pen()->SetColor(ChartPenColor);
  canvas.Pen()->SetWidth(1);
  canvas.Pen()->SetStyle(psSolid);
}

// A scale entry that is missing counts as 0.
double ChartScaleEntry(double value) { return GisIsChartValueMissing(value) ? 0 : value; }

bool DrawPieChart(TGIS_GDI &canvas, TPoint centre, std::int32_t size, std::span<const double> values,
                  std::size_t last)
{
  SetChartPen(canvas);
  double total = 0;
  for (std::size_t k = 2; k <= last; ++k)
    if (!GisIsChartValueMissing(values[k]) && values[k] > 0)
      total += values[k];
  if (!(total > 0) || !std::isfinite(total))
    return false;

  constexpr double turn = 2 * std::numbers::pi;
  constexpr double quarter = std::numbers::pi / 2;
  double angle = -quarter;
  const TPoint first{centre.X, centre.Y - size};
  TPoint previous = first;
  bool drawn = false;
  for (std::size_t k = 2; k <= last; ++k) {
    SetChartBrush(canvas, k - 2);
    const double value = values[k];
    if (GisIsChartValueMissing(value) || !(value > 0))
      continue;
    const double next = angle + value / total * turn;
    const TPoint end = k == last ? first
                                 : TPoint{centre.X + std::int32_t(Round(std::cos(next) * size)),
                                          centre.Y + std::int32_t(Round(std::sin(next) * size))};
    // A sliver that does not reach the next pixel is left out.
    if (end.X == previous.X && end.Y == previous.Y && value < total / 2)
      continue;
    canvas.Pie(centre.X, centre.Y, size, angle + quarter, next + quarter);
    drawn = true;
    angle = next;
    previous = end;
  }
  return drawn;
}

bool DrawBarChart(TGIS_GDI &canvas, TPoint centre, std::int32_t size, std::span<const double> values,
                  std::size_t last)
{
  SetChartPen(canvas);
  double low = ChartScaleEntry(values[0]);
  double high = ChartScaleEntry(values[1]);
  std::int32_t count = 0;
  for (std::size_t k = 2; k <= last; ++k) {
    const double value = values[k];
    if (GisIsChartValueMissing(value))
      continue;
    ++count;
    if (value <= 0)
      low = std::min(low, value);
    else
      high = std::max(high, value);
  }
  const double range = std::abs(low) + high;
  if (range == 0 || count == 0 || !std::isfinite(range))
    return false;

  const double slot = double(size) / count;
  const auto gap = std::int32_t(Round(slot / 5));
  const auto barWidth = std::int32_t(Round(slot - gap));
  const std::int32_t half = size / 2;
  const std::int32_t left = centre.X - half;
  const auto base = std::int32_t(centre.Y + half + Round(low / range * size));
  canvas.DrawLineEx(centre.X - half - gap, base, centre.X + half + gap, base);
  canvas.Pen()->SetStyle(barWidth <= 3 ? psClear : psSolid);
  std::int32_t j = 0;
  for (std::size_t k = 2; k <= last; ++k) {
    SetChartBrush(canvas, k - 2);
    const double value = values[k];
    if (GisIsChartValueMissing(value))
      continue;
    const std::int32_t x = left + j * (barWidth + gap);
    const auto top = std::int32_t(base - Round(value / range * size));
    const TPoint bar[4] = {{x, top}, {x + barWidth, top}, {x + barWidth, base}, {x, base}};
    canvas.Polygon(std::span<const TPoint>(bar));
    ++j;
  }
  return true;
}

} // namespace

bool GisIsChartValueMissing(double value) { return !std::isfinite(value) || std::abs(value) >= GisChartMissingValue; }

bool DrawChartOnCanvas(TGIS_GDI &canvas, TPoint centre, std::int32_t size, TGIS_ChartStyle style,
                       std::span<const double> values)
{
  if (values.size() < 3 || size <= 0)
    return false;
  const std::size_t last = std::min(values.size() - 1, ChartLastValueIndex);
  return style == gisChartStyleBar ? DrawBarChart(canvas, centre, size, values, last)
                                   : DrawPieChart(canvas, centre, size, values, last);
}
