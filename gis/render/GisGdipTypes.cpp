/*
 * Turns the platform's colours, rectangles and points into the values the drawing interface takes,
 * and a floating rectangle back into sides.
 */
#include "gis/render/GisGdipTypes.h"

#include "platform/rtl/Math.h"

#include <vector>

GdiPlus::ARGB GisGdipColor(TColor color)
{
  // A negative colour names a system colour by its low byte. Red and blue then change places:
  // 0x0000FF comes out as 0xFFFF0000.
  const TColor rgb = color < 0 ? GetSysColor(color & 0xFF) : color;
  const GdiPlus::ARGB red = static_cast<GdiPlus::ARGB>(rgb & 0xFF);
  const GdiPlus::ARGB green = static_cast<GdiPlus::ARGB>((rgb >> 8) & 0xFF);
  const GdiPlus::ARGB blue = static_cast<GdiPlus::ARGB>((rgb >> 16) & 0xFF);
  return 0xFF000000u | (red << 16) | (green << 8) | blue;
}

GdiPlus::GpRect GisGdipRect(const TRect &rect)
{
  return {rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top};
}

GdiPlus::GpRectF GisGdipRectF(const TRect &rect)
{
  return {static_cast<float>(rect.Left), static_cast<float>(rect.Top), static_cast<float>(rect.Right - rect.Left),
          static_cast<float>(rect.Bottom - rect.Top)};
}

TRect GisGdipRectFToRect(const GdiPlus::GpRectF &rect)
{
  // Right and bottom are rounded as sums, not from a rounded width: X 0.5 with width 1 gives 0 and
  // 2.
  return {static_cast<std::int32_t>(Round(rect.X)), static_cast<std::int32_t>(Round(rect.Y)),
          static_cast<std::int32_t>(Round(static_cast<double>(rect.X) + rect.Width)),
          static_cast<std::int32_t>(Round(static_cast<double>(rect.Y) + rect.Height))};
}

const GdiPlus::GpPoint *GisGdipPoints(std::span<const TPoint> points)
{
  // The result holds until the thread's next call here.
  thread_local std::vector<GdiPlus::GpPoint> buffer;
  buffer.resize(points.size());
  for (std::size_t i = 0; i < points.size(); ++i)
    buffer[i] = {points[i].X, points[i].Y};
  return buffer.data();
}
