#pragma once

#include "platform/gdi/GdiTypes.h"

#include <cstdint>

// Lines and areas of the drawing interface. Rectangles exclude their right and bottom edges, as the
// platform's do; while a path is being recorded the shapes are added to it instead of drawn.

namespace Gdi {

bool LineTo(HDC dc, int x, int y);
bool Polyline(HDC dc, const TPoint *points, int count);
bool PolyPolyline(HDC dc, const TPoint *points, const std::uint32_t *counts, int parts);
bool Polygon(HDC dc, const TPoint *points, int count);
bool PolyPolygon(HDC dc, const TPoint *points, const std::int32_t *counts, int parts);
bool Rectangle(HDC dc, int left, int top, int right, int bottom);
bool Ellipse(HDC dc, int left, int top, int right, int bottom);
// Fill with the given brush (not the selected one), always copying.
int FillRect(HDC dc, const TRect &rect, HBRUSH brush);
// One-pixel frame in the given brush.
int FrameRect(HDC dc, const TRect &rect, HBRUSH brush);

} // namespace Gdi
