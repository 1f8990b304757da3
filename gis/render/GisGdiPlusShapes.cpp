/*
 * Draws lines, areas, pies and paths on a GDI+ graphics object. The pen and brush settings sit in
 * FPen and FBrush; a shape method selects native objects from them, calls ReleaseHandles and then
 * draws, and a null pen or brush just leaves that part out. Lists with several parts are cut into
 * slices by Parts before they are drawn or joined. While BeginPath holds a path open, Polyline
 * collects points in it instead of drawing, until StrokePath draws and drops it.
 */
#include "gis/render/GisGdiPlus.h"

#include "gis/core/GisColors.h"
#include "gis/render/GisCanvasShared.h"
#include "gis/render/GisGdipGraphics.h"
#include "platform/gdi/GdiDeviceContext.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/rtl/Math.h"

#include <cmath>
#include <numbers>

namespace {

// The parts of a part list that the points hold, as slices; empty when they do not fit.
std::vector<std::span<const TPoint>> Parts(std::span<const TPoint> points, std::span<const int> parts, int partCount)
{
  std::vector<std::span<const TPoint>> slices;
  // A count larger than the list of lengths is refused here, so the loop can index parts without a
  // further check.
  if (partCount <= 0 || static_cast<std::size_t>(partCount) > parts.size())
    return slices;
  std::size_t start = 0;
  for (int part = 0; part < partCount; ++part) {
    // The sign is tested before the cast, since a negative length would turn into a huge unsigned
    // one. One part that does not fit empties the whole result: lengths 3 and 4 with 7 points give
    // the slices 0..2 and 3..6, but with 6 points nothing is returned, not even the first slice.
    // Points left over after the last part are ignored.
    if (parts[part] < 0 || start + static_cast<std::size_t>(parts[part]) > points.size())
      return {};
    slices.push_back(points.subspan(start, static_cast<std::size_t>(parts[part])));
    start += static_cast<std::size_t>(parts[part]);
  }
  return slices;
}

double Degrees(double radians)
{
  return radians * 180.0 / std::numbers::pi;
}

} // namespace

// Pens and brushes --------------------------------------------------------------------------------

void TGIS_GDIPlus::SetLinePen(TColor color, TPenStyle style, TBitmap *bitmap, TBrushStyle pattern, int width)
{
  ApplyLinePen(color, style, bitmap, pattern, width, 0);
}

// The outline width has no influence; both overloads set up the same pen.
void TGIS_GDIPlus::SetLinePen(TColor color, TPenStyle style, TBitmap *bitmap, TBrushStyle pattern, int width,
                              int /*outlineWidth*/)
{
  ApplyLinePen(color, style, bitmap, pattern, width, 0);
}

// Outlines ask for flat caps, which stop at the end point, where the line pens above pass 0, the
// value of PS_ENDCAP_ROUND.
void TGIS_GDIPlus::SetOutlinePen(TColor outlineColor, TPenStyle outlineStyle, TBitmap *outlineBitmap,
                                 TBrushStyle outlinePattern, int width)
{
  ApplyLinePen(outlineColor, outlineStyle, outlineBitmap, outlinePattern, width, static_cast<int>(PS_ENDCAP_FLAT));
}

void TGIS_GDIPlus::SetSelectionPen(int width, TPenStyle style)
{
  // Only the stored selection state changes here; FPen keeps its settings.
  selectionState.penWidth = width;
  selectionState.penStyle = style;
  selectionState.penCap = 0;
  selectionState.penJoin = 0;
}

void TGIS_GDIPlus::SetSymbolLinePen(TColor color, int width, int size)
{
  ApplySymbolLinePen(color, width, size);
}

void TGIS_GDIPlus::SetFillBrush(TColor color, TBitmap *bitmap, TBrushStyle pattern)
{
  ApplyFillBrush(color, bitmap, pattern);
}

TGIS_GdipPen *TGIS_GDIPlus::CreateFontPen()
{
  return FPen->SelectPen();
}

// The style, width and colour stay in FPen after the call, so later drawing with FPen uses them
// too. They must be set before the pen is selected.
TGIS_GdipPen *TGIS_GDIPlus::CreateFontPen(TColor color, TPenStyle style, int width)
{
  FPen->SetStyle(style);
  FPen->SetWidth(width);
  FPen->SetColor(color);
  return CreateFontPen();
}

// Transformation ----------------------------------------------------------------------------------

bool TGIS_GDIPlus::SetTransformation(double angle, int dx, int dy)
{
  // Both steps are prepended, so a point is first rotated about the origin and then moved by dx
  // and dy: the drawing turns around (dx, dy). The angle comes in radians, so pi / 2 becomes 90
  // degrees. The steps add to a transformation already in place rather than replace it.
  if (FGraphics) {
    ReleaseHandles();
    FGraphics->TranslateTransform(static_cast<float>(dx), static_cast<float>(dy), gisGdipMatrixOrderPrepend);
    FGraphics->RotateTransform(static_cast<float>(Degrees(angle)), gisGdipMatrixOrderPrepend);
  }
  // The flag is set even without a graphics object; GetSpace4Underline reads it.
  setTransform = true;
  return true;
}

void TGIS_GDIPlus::ResetTransformation()
{
  if (FGraphics) {
    ReleaseHandles();
    // Goes back to the identity, which also drops transformations that were set before the last
    // one.
    FGraphics->ResetTransform();
  }
  setTransform = false;
}

// Lines -------------------------------------------------------------------------------------------

void TGIS_GDIPlus::DrawLinesWith(TGIS_GdipPen *pen, std::span<const TPoint> points)
{
  if (!FGraphics || !pen || points.size() < 2)
    return;
  // GDI+ refuses to draw on a graphics object while its device context is lent out, so the handles
  // are given back before each drawing call.
  ReleaseHandles();
  FGraphics->DrawLines(pen, points);
}

void TGIS_GDIPlus::DrawLine(int x1, int y1, int x2, int y2)
{
  if (!FGraphics)
    return;
  if (TGIS_GdipPen *pen = FPen->SelectPen()) {
    ReleaseHandles();
    FGraphics->DrawLine(pen, x1, y1, x2, y2);
  }
}

void TGIS_GDIPlus::DrawLineEx(int x1, int y1, int x2, int y2)
{
  if (!FGraphics)
    return;
  if (TGIS_GdipPen *pen = FPen->SelectPenEx()) {
    ReleaseHandles();
    FGraphics->DrawLine(pen, x1, y1, x2, y2);
  }
}

void TGIS_GDIPlus::MoveTo(int x, int y)
{
  // The current position is kept by the device context, not by this class; LineTo and LineToEx
  // read it back from there.
  Gdi::MoveToEx(Handle(), x, y, nullptr);
}

namespace {

TPoint CurrentPosition(HDC dc)
{
  TPoint position = {0, 0};
  Gdi::GetCurrentPositionEx(dc, position);
  return position;
}

} // namespace

void TGIS_GDIPlus::LineTo(int x, int y)
{
  const TPoint from = CurrentPosition(Handle());
  DrawLine(from.X, from.Y, x, y);
  // The handle is asked for again because DrawLine may have released it. The position moves on
  // even when no pen was available, so a chain of LineTo calls keeps its corners.
  Gdi::MoveToEx(Handle(), x, y, nullptr);
}

void TGIS_GDIPlus::LineToEx(int x, int y)
{
  const TPoint from = CurrentPosition(Handle());
  DrawLineEx(from.X, from.Y, x, y);
  Gdi::MoveToEx(Handle(), x, y, nullptr);
}

void TGIS_GDIPlus::Polyline(std::span<const TPoint> points, int count)
{
  const std::span<const TPoint> slice = GisPointSlice(points, 0, count);
  if (slice.size() < 2)
    return;
  // An open path takes the points even when there is no graphics object, and the pen plays no part
  // until the path is widened or stroked.
  if (graphicsPath) {
    graphicsPath->AddLines(slice);
    return;
  }
  DrawLinesWith(FPen->SelectPenEx(), slice);
}

void TGIS_GDIPlus::PolylineEx(std::span<const TPoint> points, int offset, int count)
{
  PolylineSlice(GisPointSlice(points, offset, count));
}

// Draws at once even while a path is open, unlike Polyline. Only a slice of exactly two equal
// points gets the single pixel; longer slices go to DrawLines whatever their points are.
void TGIS_GDIPlus::PolylineSlice(std::span<const TPoint> slice)
{
  if (slice.size() < 2 || !FGraphics)
    return;
  if (slice.size() == 2 && slice[0].X == slice[1].X && slice[0].Y == slice[1].Y) {
    // A line of no length is one pixel in the pen colour.
    if (FPen->Style() == psClear)
      return;
    // The pixel is filled through FBrush, which keeps the pen's colour and the solid style after
    // the call.
    FBrush->SetColor(FPen->Color());
    FBrush->SetStyle(bsSolid);
    if (TGIS_GdipBrush *brush = FBrush->SelectBrush()) {
      ReleaseHandles();
      FGraphics->FillRectangle(brush, slice[0].X, slice[0].Y, 1, 1);
    }
    return;
  }
  DrawLinesWith(FPen->SelectPenEx(), slice);
}

void TGIS_GDIPlus::PolyPolyline(std::span<const TPoint> points, std::span<const int> parts, int partCount)
{
  // The pen is selected once for all the parts; if it is null, DrawLinesWith skips each of them.
  TGIS_GdipPen *pen = FPen->SelectPen();
  for (const std::span<const TPoint> &part : Parts(points, parts, partCount))
    DrawLinesWith(pen, part);
}

void TGIS_GDIPlus::PolyPolylineEx(std::span<const TPoint> points, std::span<const int> parts, int partCount)
{
  TGIS_GdipPen *pen = FPen->SelectPenEx();
  for (const std::span<const TPoint> &part : Parts(points, parts, partCount))
    DrawLinesWith(pen, part);
}

// A dotted pen is drawn in two passes over the same points: first solid in the brush colour, then
// dotted in the pen's own colour, so the gaps between the dots show the brush colour. Other pen
// styles need one pass.
void TGIS_GDIPlus::DrawEditingLines(std::span<const TPoint> points, std::span<const int> parts, int partCount)
{
  if (FPen->Style() != static_cast<int>(PS_DOT)) {
    PolyPolyline(points, parts, partCount);
    return;
  }
  const TColor color = FPen->Color();
  FPen->SetStyle(psSolid);
  FPen->SetColor(FBrush->Color());
  PolyPolyline(points, parts, partCount);
  // The dotted style and the saved colour serve the second pass and also bring the pen back to
  // what it was on entry.
  FPen->SetStyle(psDot);
  FPen->SetColor(color);
  PolyPolyline(points, parts, partCount);
}

// Areas -------------------------------------------------------------------------------------------

void TGIS_GDIPlus::FillAndOutline(TGIS_GdipBrush *brush, TGIS_GdipPen *pen, std::span<const TPoint> points)
{
  if (!FGraphics)
    return;
  // The fill goes first, because the outline is centred on the edge and the fill would otherwise
  // cover its inner half.
  ReleaseHandles();
  if (brush)
    FGraphics->FillPolygon(brush, points);
  if (pen)
    FGraphics->DrawPolygon(pen, points);
}

void TGIS_GDIPlus::FillWithBrush(const TRect &rect, bool smooth)
{
  if (!FGraphics)
    return;
  // The one-pixel border takes the brush colour so that it merges with the fill. The pen keeps
  // this colour and width afterwards.
  FPen->SetColor(FBrush->Color());
  if (FBrush->Style() == bsSolid)
    FPen->SetStyle(psSolid);
  FPen->SetWidth(1);
  // A GDI+ outline also covers the pixels at its right and bottom coordinates. With Left 0 and
  // Right 10 the border therefore runs from column 0 to column 9, and column 10 stays free, as is
  // usual for a rectangle whose right edge is exclusive.
  const TRect inner = {rect.Left, rect.Top, rect.Right - 1, rect.Bottom - 1};
  TGIS_GdipBrush *brush = FBrush->SelectBrush();
  TGIS_GdipPen *pen = FPen->SelectPen();
  ReleaseHandles();
  const int smoothing = FGraphics->SmoothingMode();
  // Without antialiasing, edge pixels are not blended with what lies below them. The former mode
  // is read first and put back at the end, so that later shapes are drawn as before.
  if (!smooth)
    FGraphics->SetSmoothingMode(GdiPlus::SmoothingModeNone);
  if (brush)
    FGraphics->FillRectangle(brush, inner);
  if (pen)
    FGraphics->DrawRectangle(pen, inner);
  if (!smooth)
    FGraphics->SetSmoothingMode(smoothing);
}

void TGIS_GDIPlus::FillRect(const TRect &rect)
{
  FillWithBrush(rect, true);
}

void TGIS_GDIPlus::FillBackground(const TRect &rect)
{
  FillWithBrush(rect, false);
}

void TGIS_GDIPlus::FrameRect(const TRect &rect)
{
  if (!FGraphics)
    return;
  // The frame is drawn with the pen but in the brush's colour, and the pen keeps that colour.
  FPen->SetColor(FBrush->Color());
  if (TGIS_GdipPen *pen = FPen->SelectPen()) {
    ReleaseHandles();
    FGraphics->DrawRectangle(pen, {rect.Left, rect.Top, rect.Right - 1, rect.Bottom - 1});
  }
}

void TGIS_GDIPlus::Rectangle(const TRect &rect)
{
  RectangleInclusive(rect.Left, rect.Top, rect.Right, rect.Bottom);
}

void TGIS_GDIPlus::Rectangle(int x1, int y1, int x2, int y2)
{
  RectangleInclusive(x1, y1, x2, y2);
}

// The right and bottom coordinates belong to the rectangle. For x from 2 to 8 the width is 6: the
// fill covers columns 2 to 7 and a one-pixel outline reaches column 8. Equal coordinates still
// give a size of 1, while reversed ones draw nothing.
void TGIS_GDIPlus::RectangleInclusive(int x1, int y1, int x2, int y2)
{
  if (!FGraphics || x2 < x1 || y2 < y1)
    return;
  const int width = std::max(x2 - x1, 1);
  const int height = std::max(y2 - y1, 1);
  TGIS_GdipPen *pen = FPen->SelectPen();
  TGIS_GdipBrush *brush = FBrush->SelectBrush();
  ReleaseHandles();
  if (brush)
    FGraphics->FillRectangle(brush, x1, y1, width, height);
  if (pen)
    FGraphics->DrawRectangle(pen, {x1, y1, x1 + width, y1 + height});
}

void TGIS_GDIPlus::Ellipse(int x1, int y1, int x2, int y2)
{
  if (!FGraphics || x2 < x1 || y2 < y1)
    return;
  TGIS_GdipPen *pen = FPen->SelectPen();
  TGIS_GdipBrush *brush = FBrush->SelectBrush();
  ReleaseHandles();
  if (brush)
    FGraphics->FillEllipse(brush, x1, y1, x2 - x1, y2 - y1);
  if (pen)
    FGraphics->DrawEllipse(pen, x1, y1, x2 - x1, y2 - y1);
}

void TGIS_GDIPlus::Polygon(std::span<const TPoint> points)
{
  PolygonPlain(points);
}

void TGIS_GDIPlus::Polygon(std::span<const TPoint> points, int count)
{
  PolygonPlain(GisPointSlice(points, 0, count));
}

void TGIS_GDIPlus::PolygonPlain(std::span<const TPoint> slice)
{
  if (slice.size() < 3)
    return;
  // The cap has to be set before the pen is selected, and it stays in FPen after the call.
  FPen->SetEndCap(0);
  FillAndOutline(FBrush->SelectBrush(), FPen->SelectPen(), slice);
}

// This overload with an offset may outline in the brush colour, which PolygonEx does not do; the
// overloads without an offset use the plain way.
void TGIS_GDIPlus::Polygon(std::span<const TPoint> points, int offset, int count)
{
  PolygonExtended(GisPointSlice(points, offset, count), true);
}

void TGIS_GDIPlus::PolygonEx(std::span<const TPoint> points, int offset, int count)
{
  PolygonExtended(GisPointSlice(points, offset, count), false);
}

void TGIS_GDIPlus::PolygonExtended(std::span<const TPoint> slice, bool outlineInBrushColour)
{
  if (slice.size() < 3)
    return;
  FPen->SetEndCap(0);
  TGIS_GdipPen *pen = FPen->SelectPenEx();
  TGIS_GdipBrush *brush = FBrush->SelectBrush();
  // The substitute edge is only for a pen that is clear or has no width. If the pen is missing for
  // another reason, the polygon is filled without an edge.
  if (!pen && brush && outlineInBrushColour && (FPen->Style() == psClear || FPen->Width() == 0)) {
    // Without an outline a polygon keeps its antialiased edge in its own colour.
    TGIS_GdipPen edge(FBrush->Color(), 1);
    FillAndOutline(brush, &edge, slice);
    return;
  }
  FillAndOutline(brush, pen, slice);
}

std::vector<TPoint> TGIS_GDIPlus::JoinedRings(std::span<const TPoint> points, std::span<const int> parts,
                                               int partCount)
{
  // The rings one after another, each further ring followed by the first point again: one
  // polygon that fills as the rings do under the alternate rule.
  std::vector<TPoint> joined;
  const std::vector<std::span<const TPoint>> rings = Parts(points, parts, partCount);
  // Without a first point there is nothing to lead the further rings back to, so an empty first
  // ring gives an empty result.
  if (rings.empty() || rings.front().empty())
    return joined;
  const TPoint first = rings.front().front();
  for (std::size_t ring = 0; ring < rings.size(); ++ring) {
    joined.insert(joined.end(), rings[ring].begin(), rings[ring].end());
    // For closed rings A B C A and D E F D the result is A B C A D E F D A. The bridge from A to D
    // is followed back from D to A, so it encloses no area and the second ring becomes a hole if
    // it lies inside the first.
    if (ring > 0)
      joined.push_back(first);
  }
  return joined;
}

void TGIS_GDIPlus::PolyPolygon(std::span<const TPoint> points, std::span<const int> parts, int partCount)
{
  const std::vector<TPoint> joined = JoinedRings(points, parts, partCount);
  if (joined.size() < 3)
    return;
  const int width = FPen->Width();
  // The width is 0 during the fill so that the bridges between the rings are not outlined. The
  // real width is put back before PolyPolyline draws each ring by itself; a ring's outline closes
  // only if its last point repeats its first.
  FPen->SetWidth(0);
  PolygonExtended(joined, false);
  FPen->SetWidth(width);
  PolyPolyline(points, parts, partCount);
}

void TGIS_GDIPlus::PolygonNew(std::span<const TPoint> points, std::span<const int> parts, int partCount)
{
  const std::vector<TPoint> joined = JoinedRings(points, parts, partCount);
  if (joined.size() < 3)
    return;
  // Fills only: the null pen leaves out the outline, and the bridges with it.
  FillAndOutline(FBrush->SelectBrush(), nullptr, joined);
}

void TGIS_GDIPlus::Pie(int centerX, int centerY, int size, double start, double stop)
{
  if (!FGraphics)
    return;
  const int radius = size / 2;
  // GDI+ measures angles clockwise from the positive x axis, so taking off 90 puts angle 0 at the
  // top. A start of 0 and a stop of pi / 2 give a start angle of -90 and a sweep of 90, the upper
  // right quarter. The start and the sweep are rounded to whole degrees.
  const int startAngle = static_cast<int>(Round(Degrees(start))) - 90;
  const int sweep = static_cast<int>(Round(Degrees(stop - start)));
  TGIS_GdipPen *pen = FPen->SelectPen();
  TGIS_GdipBrush *brush = FBrush->SelectBrush();
  ReleaseHandles();
  if (brush)
    FGraphics->FillPie(brush, centerX - radius, centerY - radius, 2 * radius, 2 * radius, startAngle, sweep);
  if (pen)
    FGraphics->DrawPie(pen, centerX - radius, centerY - radius, 2 * radius, 2 * radius, startAngle, sweep);
}

// Paths -------------------------------------------------------------------------------------------

void TGIS_GDIPlus::BeginPath()
{
  // A path that is already open is kept, and further points are added to it.
  if (!graphicsPath)
    graphicsPath = std::make_unique<TGIS_GdipGraphicsPath>(gisGdipFillModeWinding);
}

// The path stays open after this call; StrokePath is what ends it.
void TGIS_GDIPlus::EndPath() {}

bool TGIS_GDIPlus::StrokePath()
{
  if (graphicsPath && FGraphics) {
    if (TGIS_GdipPen *pen = FPen->SelectPen()) {
      ReleaseHandles();
      FGraphics->DrawPath(pen, graphicsPath.get());
    }
  }
  // The path is dropped even when nothing could be drawn, so the next Polyline draws directly
  // again. The result is true in either case.
  graphicsPath.reset();
  return true;
}

void TGIS_GDIPlus::WidenPath()
{
  // Replaces the path by the outline of the area that the pen would cover, so it belongs between
  // the last Polyline and StrokePath. Without a path or a pen nothing changes.
  if (graphicsPath)
    if (TGIS_GdipPen *pen = FPen->SelectPenEx())
      graphicsPath->Widen(pen);
}
