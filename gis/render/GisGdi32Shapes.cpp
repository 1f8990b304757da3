/*
 * Draws lines, rectangles, polygons and pies with the settings held in FPen and FBrush, and keeps
 * a stack of world transformations for turned drawing. A drawing method selects the pen and brush
 * it needs just before it draws, so a changed setting counts from the next call on. Methods come
 * in pairs that differ in whether the pen is selected by SelectPen or SelectPenEx. Point lists are
 * first cut to a slice or checked against their part sizes, and a list that is too short draws
 * nothing.
 */
#include "gis/render/GisGdi32.h"

#include "gis/core/GisColors.h"
#include "gis/render/GisCanvasShared.h"
#include "platform/gdi/GdiDeviceContext.h"
#include "platform/gdi/GdiDraw.h"
#include "platform/rtl/Math.h"
#include "platform/vcl/Bitmap.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Part sizes that the points can hold, as the drawing interface takes them; empty when they cannot.
template <typename Count>
std::vector<Count> PartCounts(std::span<const TPoint> points, std::span<const int> parts, int partCount)
{
  std::vector<Count> counts;
  // An empty result is the refusal that callers test for, so a bad part count and no parts at all
  // both draw nothing.
  if (partCount <= 0 || static_cast<std::size_t>(partCount) > parts.size())
    return counts;
  std::size_t total = 0;
  for (int part = 0; part < partCount; ++part) {
    // Tested before the cast below, where a negative size would turn into a huge unsigned one. One
    // bad part rejects the whole shape.
    if (parts[part] < 0)
      return {};
    total += static_cast<std::size_t>(parts[part]);
    counts.push_back(static_cast<Count>(parts[part]));
  }
  // Parts of 4 and 3 need seven points; with six, the drawing call would read past the end of the
  // list. Points left over do no harm.
  if (total > points.size())
    return {};
  return counts;
}


} // namespace

// Pens and brushes --------------------------------------------------------------------------------

void TGIS_GDI32::SetLinePen(TColor color, TPenStyle style, TBitmap *bitmap, TBrushStyle pattern, int width)
{
  ApplyLinePen(color, style, bitmap, pattern, width, 0);
}

void TGIS_GDI32::SetLinePen(TColor color, TPenStyle style, TBitmap *bitmap, TBrushStyle pattern, int width,
                            int /*outlineWidth*/)
{
  ApplyLinePen(color, style, bitmap, pattern, width, 0);
}

void TGIS_GDI32::SetOutlinePen(TColor outlineColor, TPenStyle outlineStyle, TBitmap *outlineBitmap,
                               TBrushStyle outlinePattern, int width)
{
  // Outlines end flat, whereas the line pens above pass 0, which is the value of PS_ENDCAP_ROUND.
  ApplyLinePen(outlineColor, outlineStyle, outlineBitmap, outlinePattern, width, static_cast<int>(PS_ENDCAP_FLAT));
}

void TGIS_GDI32::SetSelectionPen(int width, TPenStyle style)
{
  // The colour is not touched and stays as the last pen setting left it.
  FPen->SetWidth(width);
  FPen->SetStyle(style);
}

void TGIS_GDI32::SetSymbolLinePen(TColor color, int width, int size)
{
  ApplySymbolLinePen(color, width, size);
}

void TGIS_GDI32::SetFillBrush(TColor color, TBitmap *bitmap, TBrushStyle pattern)
{
  ApplyFillBrush(color, bitmap, pattern);
}

HPEN TGIS_GDI32::CreateFontPen()
{
  return FPen->SelectPen(Handle());
}

HPEN TGIS_GDI32::CreateFontPen(TColor color, TPenStyle style, int width)
{
  // These settings stay in FPen and so affect the lines drawn afterwards as well.
  FPen->SetStyle(style);
  FPen->SetWidth(width);
  FPen->SetColor(color);
  return CreateFontPen();
}

void TGIS_GDI32::RoundEndCap()
{
  FPen->SetEndCap(0);
}

// Transformation ----------------------------------------------------------------------------------

bool TGIS_GDI32::SetTransformation(double angle, int dx, int dy)
{
  HDC dc = Handle();
  // World transformations work only in the advanced mode, so it is switched on first. The call
  // returns the previous mode, which is saved with the previous matrix for ResetTransformation.
  TSavedTransform saved = {Gdi::SetGraphicsMode(dc, GM_ADVANCED), {1, 0, 0, 1, 0, 0}};
  Gdi::GetWorldTransform(dc, saved.Transform);
  old_xforms.push_back(saved);
  const float c = static_cast<float>(std::cos(angle));
  const float s = static_cast<float>(std::sin(angle));
  // Replaces the current matrix instead of adding to it, so nested calls do not combine. The angle
  // is in radians and turns clockwise on a screen whose y grows downwards: with a quarter turn, dx
  // = 100 and dy = 50, the point (10, 0) lands on (100, 60).
  Gdi::SetWorldTransform(dc, {c, s, -s, c, static_cast<float>(dx), static_cast<float>(dy)});
  setTransform = true;
  return true;
}

void TGIS_GDI32::ResetTransformation()
{
  // A reset without a matching SetTransformation changes nothing.
  if (old_xforms.empty())
    return;
  const TSavedTransform saved = old_xforms.back();
  old_xforms.pop_back();
  HDC dc = Handle();
  // The matrix goes back before the mode, because GDI refuses to leave the advanced mode while a
  // matrix other than the identity is set.
  Gdi::SetWorldTransform(dc, saved.Transform);
  // Zero is what SetGraphicsMode returns on failure, so there is no earlier mode to restore.
  if (saved.GraphicsMode != 0)
    Gdi::SetGraphicsMode(dc, saved.GraphicsMode);
  // Remains true while an outer transformation is still in force.
  setTransform = !old_xforms.empty();
}

// Lines -------------------------------------------------------------------------------------------

void TGIS_GDI32::DrawLine(int x1, int y1, int x2, int y2)
{
  HDC dc = Handle();
  FPen->SelectPen(dc);
  Gdi::MoveToEx(dc, x1, y1, nullptr);
  // GDI leaves out the end point: a thin line from (0, 0) to (10, 0) covers x from 0 to 9.
  Gdi::LineTo(dc, x2, y2);
}

void TGIS_GDI32::DrawLineEx(int x1, int y1, int x2, int y2)
{
  HDC dc = Handle();
  FPen->SelectPenEx(dc);
  Gdi::MoveToEx(dc, x1, y1, nullptr);
  Gdi::LineTo(dc, x2, y2);
}

void TGIS_GDI32::MoveTo(int x, int y)
{
  Gdi::MoveToEx(Handle(), x, y, nullptr);
}

void TGIS_GDI32::LineTo(int x, int y)
{
  // The line starts at the device's current position, set by MoveTo or by the end of the previous
  // line, so consecutive calls form a chain.
  FPen->SelectPen(Handle());
  Gdi::LineTo(Handle(), x, y);
}

void TGIS_GDI32::LineToEx(int x, int y)
{
  FPen->SelectPenEx(Handle());
  Gdi::LineTo(Handle(), x, y);
}

void TGIS_GDI32::Polyline(std::span<const TPoint> points, int count)
{
  PolylineSlice(GisPointSlice(points, 0, count));
}

void TGIS_GDI32::PolylineEx(std::span<const TPoint> points, int offset, int count)
{
  PolylineSlice(GisPointSlice(points, offset, count));
}

void TGIS_GDI32::PolylineSlice(std::span<const TPoint> slice)
{
  if (slice.size() < 2)
    return;
  FPen->SelectPenEx(Handle());
  Gdi::Polyline(Handle(), slice.data(), static_cast<int>(slice.size()));
}

void TGIS_GDI32::PolyPolyline(std::span<const TPoint> points, std::span<const int> parts, int partCount)
{
  const std::vector<std::uint32_t> counts = PartCounts<std::uint32_t>(points, parts, partCount);
  if (counts.empty())
    return;
  HDC dc = Handle();
  FPen->SelectPen(dc);
  FBrush->SelectBrush(dc);
  // The gaps of dashed lines are painted in the brush colour.
  const int previousMode = Gdi::SetBkMode(dc, OPAQUE);
  const COLORREF previousColor = Gdi::SetBkColor(dc, GisColorRef(FBrush->Color()));
  Gdi::PolyPolyline(dc, points.data(), counts.data(), static_cast<int>(counts.size()));
  // Background colour and mode are shared with text and hatched brushes, so both are put back.
  Gdi::SetBkColor(dc, previousColor);
  Gdi::SetBkMode(dc, previousMode);
}

void TGIS_GDI32::PolyPolylineEx(std::span<const TPoint> points, std::span<const int> parts, int partCount)
{
  const std::vector<std::uint32_t> counts = PartCounts<std::uint32_t>(points, parts, partCount);
  if (counts.empty())
    return;
  FPen->SelectPenEx(Handle());
  Gdi::PolyPolyline(Handle(), points.data(), counts.data(), static_cast<int>(counts.size()));
}

void TGIS_GDI32::DrawEditingLines(std::span<const TPoint> points, std::span<const int> parts, int partCount)
{
  // A thin line needs one pass, since PolyPolyline already paints the gaps in the brush colour.
  // Wider lines get the same look from two passes: a solid line in the brush colour, then the
  // styled line over it.
  if (FPen->Width() < 2) {
    PolyPolyline(points, parts, partCount);
    return;
  }
  const TColor color = FPen->Color();
  const TPenStyle style = static_cast<TPenStyle>(FPen->Style());
  FPen->SetStyle(psSolid);
  FPen->SetColor(FBrush->Color());
  PolyPolylineEx(points, parts, partCount);
  // Brings back the caller's style and colour for the second pass, which also leaves the pen as it
  // was found.
  FPen->SetStyle(style);
  FPen->SetColor(color);
  PolyPolylineEx(points, parts, partCount);
}

// Areas -------------------------------------------------------------------------------------------

void TGIS_GDI32::FillRect(const TRect &rect)
{
  FillWithBrush(rect);
}

void TGIS_GDI32::FillBackground(const TRect &rect)
{
  FillWithBrush(rect);
}

void TGIS_GDI32::FillWithBrush(const TRect &rect)
{
  HDC dc = Handle();
  HBRUSH brush = FBrush->SelectBrush(dc);
  const bool solid = FBrush->Style() == bsSolid;
  // A hatched brush is painted transparently, so what lies beneath shows between its lines.
  const int previousMode = Gdi::SetBkMode(dc, solid ? OPAQUE : TRANSPARENT);
  // The other branch only reads the colour, so that the restore below is right in both cases.
  const COLORREF previousColor = solid ? Gdi::SetBkColor(dc, GisColorRef(FBrush->Color())) : Gdi::GetBkColor(dc);
  Gdi::FillRect(dc, rect, brush);
  Gdi::SetBkColor(dc, previousColor);
  Gdi::SetBkMode(dc, previousMode);
}

void TGIS_GDI32::FrameRect(const TRect &rect)
{
  HDC dc = Handle();
  HBRUSH brush = FBrush->SelectBrush(dc);
  const int previousMode = Gdi::SetBkMode(dc, OPAQUE);
  Gdi::FrameRect(dc, rect, brush);
  Gdi::SetBkMode(dc, previousMode);
}

void TGIS_GDI32::Rectangle(const TRect &rect)
{
  RectangleInclusive(rect.Left, rect.Top, rect.Right, rect.Bottom);
}

void TGIS_GDI32::Rectangle(int x1, int y1, int x2, int y2)
{
  RectangleInclusive(x1, y1, x2, y2);
}

void TGIS_GDI32::RectangleInclusive(int x1, int y1, int x2, int y2)
{
  // Equal corners pass and give a rectangle of a single pixel.
  if (x2 < x1 || y2 < y1)
    return;
  HDC dc = Handle();
  FPen->SelectPen(dc);
  FBrush->SelectBrush(dc);
  // The platform leaves out the right and bottom edges, and without a pen one pixel more: the
  // filled area always covers the corner pixels.
  const int grow = FPen->Style() == psClear ? 2 : 1;
  // For corners 10 and 20 the call gets 21, and pixels 10 to 20 are covered; without a pen it gets
  // 22 for the same area.
  Gdi::Rectangle(dc, x1, y1, x2 + grow, y2 + grow);
}

void TGIS_GDI32::Ellipse(int x1, int y1, int x2, int y2)
{
  if (x2 < x1 || y2 < y1)
    return;
  HDC dc = Handle();
  FPen->SelectPen(dc);
  FBrush->SelectBrush(dc);
  // The corners go through unchanged, so a box from 0 to 10 is filled up to pixel 9, unlike in
  // RectangleInclusive.
  Gdi::Ellipse(dc, x1, y1, x2, y2);
}

void TGIS_GDI32::Polygon(std::span<const TPoint> points)
{
  PolygonPlain(points);
}

void TGIS_GDI32::Polygon(std::span<const TPoint> points, int count)
{
  PolygonPlain(GisPointSlice(points, 0, count));
}

void TGIS_GDI32::PolygonPlain(std::span<const TPoint> slice)
{
  if (slice.size() < 3)
    return;
  HDC dc = Handle();
  // Has to precede SelectPen to count for this outline. The round end stays set in FPen
  // afterwards.
  RoundEndCap();
  FPen->SelectPen(dc);
  FBrush->SelectBrush(dc);
  Gdi::Polygon(dc, slice.data(), static_cast<int>(slice.size()));
}

void TGIS_GDI32::Polygon(std::span<const TPoint> points, int offset, int count)
{
  PolygonExtended(GisPointSlice(points, offset, count));
}

void TGIS_GDI32::PolygonEx(std::span<const TPoint> points, int offset, int count)
{
  PolygonExtended(GisPointSlice(points, offset, count));
}

void TGIS_GDI32::PolygonExtended(std::span<const TPoint> slice)
{
  if (slice.size() < 3)
    return;
  HDC dc = Handle();
  RoundEndCap();
  FPen->SelectPenEx(dc);
  FBrush->SelectBrush(dc);
  Gdi::Polygon(dc, slice.data(), static_cast<int>(slice.size()));
}

void TGIS_GDI32::PolyPolygon(std::span<const TPoint> points, std::span<const int> parts, int partCount)
{
  // The sizes are signed here and unsigned for PolyPolyline, because the two GDI calls take
  // different types.
  const std::vector<std::int32_t> counts = PartCounts<std::int32_t>(points, parts, partCount);
  if (counts.empty())
    return;
  HDC dc = Handle();
  RoundEndCap();
  FPen->SelectPenEx(dc);
  FBrush->SelectBrush(dc);
  Gdi::PolyPolygon(dc, points.data(), counts.data(), static_cast<int>(counts.size()));
}

void TGIS_GDI32::PolygonNew(std::span<const TPoint> points, std::span<const int> parts, int partCount)
{
  const std::vector<std::int32_t> counts = PartCounts<std::int32_t>(points, parts, partCount);
  if (counts.empty())
    return;
  HDC dc = Handle();
  const TPenStyle style = static_cast<TPenStyle>(FPen->Style());
  // Only the areas are to be painted, so the outline is switched off for this call and the style
  // is restored after it.
  FPen->SetStyle(psClear);
  FPen->SelectPenEx(dc);
  FBrush->SelectBrush(dc);
  Gdi::PolyPolygon(dc, points.data(), counts.data(), static_cast<int>(counts.size()));
  FPen->SetStyle(style);
}

void TGIS_GDI32::Pie(int centerX, int centerY, int size, double start, double stop)
{
  constexpr double turn = 2 * std::numbers::pi;
  const int radius = size / 2;
  // Two added turns keep the value positive when the sector passes the top: from 1.5 pi to 0.5 pi
  // gives 3 pi, which fmod reduces to a sweep of pi.
  double sweep = std::fmod(stop - start + 2 * turn, turn);
  // Angles a whole turn apart also come out as 0 but mean the full circle; equal angles keep a
  // sweep of 0.
  if (sweep == 0 && start != stop)
    sweep = turn;
  // A full circle gets 30 segments and a half one 15. A tenth would get 3 and is raised to 4.
  const int steps = std::max<int>(4, static_cast<int>(Round(sweep / turn * 30)));
  std::vector<TPoint> points;
  points.reserve(static_cast<std::size_t>(steps) + 2);
  for (int k = 0; k <= steps; ++k) {
    // Angles count clockwise from the top: 0 is straight above the centre, a quarter turn lies to
    // its right.
    const double t = start + k * sweep / steps;
    points.push_back({static_cast<std::int32_t>(Round(centerX + radius * std::sin(t))),
                      static_cast<std::int32_t>(Round(centerY - radius * std::cos(t)))});
  }
  // The centre comes last, and closing the polygon joins it to the first point of the arc, which
  // gives both straight sides.
  points.push_back({centerX, centerY});
  Polygon(points);
}
