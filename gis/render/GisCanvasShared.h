#pragma once

#include "platform/rtl/Color.h"
#include "platform/rtl/Graphics.h"
#include "platform/rtl/Types.h"

#include <QColor>

#include <cstddef>
#include <memory>
#include <span>

class TBitmap;
class TGraphic;

// What the plain and the antialiased canvas both need of their points, colours and pictures.

// A slice of the points that lies within the array; empty when offset or count go beyond it.
inline std::span<const TPoint> GisPointSlice(std::span<const TPoint> points, int offset, int count)
{
  if (offset < 0 || count <= 0 || static_cast<std::size_t>(offset) > points.size() ||
      static_cast<std::size_t>(count) > points.size() - static_cast<std::size_t>(offset))
    return {};
  return points.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(count));
}

// The colour (system colours resolved) as Qt takes it.
QColor GisQtColorOf(TColor color);

// A 24-bit bitmap of the picture's size filled with the key colour, the picture drawn on it (a
// recording stretched over it), keyed transparent.
std::unique_ptr<TBitmap> GisKeyedScratch(const TGraphic &graphic, TColor key);
