#pragma once

#include "gis/core/GisTypesUI.h"
#include "platform/rtl/Color.h"
#include "platform/rtl/Types.h"

#include <array>
#include <cstdint>
#include <span>

class TGIS_GDI;

// The colours of a chart's values in their order; the ninth is the no-colour value, drawn with
// a clear brush.
inline constexpr std::array<TColor, 9> GisChartColors = {TColor(0x0000FF), TColor(0x00FF00), TColor(0xFF0000),
                                                         TColor(0xFF00FF), TColor(0xFFFF00), TColor(0x008000),
                                                         TColor(0xFFFFFF), TColor(0x000000), TColor(0x10816)};

// A chart value at or above this (in magnitude) marks a missing value.
inline constexpr double GisChartMissingValue = 8.5e307;

// Whether a chart value counts as missing: the missing mark, and every value that is not a
// finite number (NaN from a field or an expression, infinities), so none reaches the scale.
bool GisIsChartValueMissing(double value);

// Draws the pie or bar chart of values at centre, size pixels across. values holds the scale's
// minimum and maximum, then up to nine values (further ones are ignored). Nothing is drawn for
// fewer than three entries, a size that is not positive, or values that sum (pie) or span (bar)
// to nothing; True when something was drawn.
bool DrawChartOnCanvas(TGIS_GDI &canvas, TPoint centre, std::int32_t size, TGIS_ChartStyle style,
                       std::span<const double> values);
