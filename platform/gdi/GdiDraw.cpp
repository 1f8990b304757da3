/*
 * Draws lines, polygons, rectangles and ellipses on a device context through the QPainter it hands
 * out. The shape functions share one path: bad arguments are refused, then, while dc->Recording is
 * set, the shape is mapped through dc->World and appended to dc->RecordedPath; otherwise
 * dc->Prepare yields a painter for the shape. A missing painter still counts as success for these
 * shapes. FillRect and FrameRect stand apart: they take their brush as an argument, never record,
 * and set up a bare painter themselves.
 */
#include "platform/gdi/GdiDraw.h"

#include "platform/gdi/GdiDeviceContext.h"
#include "platform/gdi/GdiPainting.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace Gdi {

namespace {

QPolygon ToPolygon(const TPoint *points, int count)
{
  QPolygon polygon(count);
  for (int i = 0; i < count; ++i)
    polygon.setPoint(i, points[i].X, points[i].Y);
  return polygon;
}

// The points for one drawing call, in a buffer kept for the thread: a map draws its shapes one
// ring at a time, and a polygon made for each would be allocated and freed again every time.
std::span<const QPoint> PointsToDraw(const TPoint *points, int count)
{
  // Grows as needed and keeps its size, so the returned span carries the count of this call, not
  // the vector's. The span views this shared buffer: the next call on the same thread overwrites
  // it, so use it before converting another ring.
  thread_local std::vector<QPoint> scratch;
  // Given back after an unusually large ring, as the ring scratch of the readers.
  constexpr std::size_t LargeDrawnRing = 1 << 16;
  // An oversized buffer is dropped only when the current ring does not need it, so a run of large
  // rings does not reallocate each time. Swapping with an empty vector frees the memory, which
  // clear() would not.
  if (scratch.capacity() > LargeDrawnRing && std::size_t(count) <= LargeDrawnRing)
    std::vector<QPoint>().swap(scratch);
  if (scratch.size() < std::size_t(count))
    scratch.resize(std::size_t(count));
  QPoint *into = scratch.data();
  for (int i = 0; i < count; ++i)
    into[i] = QPoint(points[i].X, points[i].Y);
  return {into, std::size_t(count)};
}

// The box the platform's rectangle and ellipse cover: the right and bottom edges are outside.
QRect InclusiveBox(int left, int top, int right, int bottom)
{
  // Corners may come in either order. The 1 is taken off because a one-pixel outline drawn by
  // drawRect reaches one pixel past the width: left 10 and right 20 give a width of 9, and the
  // outline covers columns 10 to 19.
  if (right < left)
    std::swap(left, right);
  if (bottom < top)
    std::swap(top, bottom);
  return QRect(left, top, right - left - 1, bottom - top - 1);
}

// The platform keeps device coordinates within 27 bits and a sign. A rectangle reaching beyond
// them (a map zoomed far in fills its background in map pixels) is cut there, so that its width
// and height stay whole numbers and no surface loses any of it.
constexpr std::int32_t DeviceCoordinateReach = 1 << 27;

TRect WithinDeviceReach(const TRect &rect)
{
  // With both edges within 2^27 of zero, a width is at most 2^28, which a 32-bit integer holds;
  // uncut edges near the integer limits would overflow in the subtraction.
  const auto cut = [](std::int32_t value) {
    return std::clamp(value, -DeviceCoordinateReach, DeviceCoordinateReach);
  };
  return {cut(rect.Left), cut(rect.Top), cut(rect.Right), cut(rect.Bottom)};
}

Qt::FillRule FillRule(HDC dc)
{
  return dc->PolyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
}

// Mapped in floating point, so a scaling or rotating transform does not round the corners. The
// points are stored already transformed, so a later change of dc->World does not move them. The
// polygon must not be empty, since first() is read unchecked; callers pass two points or more.
void RecordOpen(HDC dc, const QPolygon &polygon)
{
  const QPolygonF mapped = dc->World.map(QPolygonF(polygon));
  dc->RecordedPath.moveTo(mapped.first());
  for (qsizetype i = 1; i < mapped.size(); ++i)
    dc->RecordedPath.lineTo(mapped[i]);
}

void RecordClosed(HDC dc, const QPolygon &polygon)
{
  RecordOpen(dc, polygon);
  dc->RecordedPath.closeSubpath();
}

} // namespace

bool LineTo(HDC dc, int x, int y)
{
  if (!dc)
    return false;
  // The old position is the start of the line and must be saved before it is overwritten. The
  // position moves even when no painter is available.
  const QPoint from = dc->Position;
  dc->Position = QPoint(x, y);
  if (dc->Recording) {
    // An empty Qt path would start its first line at the origin, so the old position is set as the
    // start first. Later lines continue from the path's end.
    if (dc->RecordedPath.elementCount() == 0)
      dc->RecordedPath.moveTo(dc->World.map(QPointF(from)));
    dc->RecordedPath.lineTo(dc->World.map(QPointF(x, y)));
    return true;
  }
  if (QPainter *painter = dc->Prepare(TPaintUse::Outline, TPaintShape::Straight))
    painter->drawLine(from, QPoint(x, y));
  return true;
}

bool Polyline(HDC dc, const TPoint *points, int count)
{
  if (!dc || !points || count < 2)
    return false;
  if (dc->Recording) {
    RecordOpen(dc, ToPolygon(points, count));
    return true;
  }
  if (QPainter *painter = dc->Prepare(TPaintUse::Outline, TPaintShape::Straight)) {
    const std::span<const QPoint> drawn = PointsToDraw(points, count);
    painter->drawPolyline(drawn.data(), count);
  }
  return true;
}

bool PolyPolyline(HDC dc, const TPoint *points, const std::uint32_t *counts, int parts)
{
  if (!dc || !points || !counts || parts <= 0)
    return false;
  // All parts lie one after another in points, so start moves on by a part's count even when the
  // part is too short to draw. Counts of 3, 1 and 4 start at 0, 3 and 4, and the middle part is
  // skipped.
  for (int part = 0, start = 0; part < parts; start += static_cast<int>(counts[part]), ++part)
    if (counts[part] >= 2)
      Polyline(dc, points + start, static_cast<int>(counts[part]));
  return true;
}

bool Polygon(HDC dc, const TPoint *points, int count)
{
  if (!dc || !points || count < 2)
    return false;
  if (dc->Recording) {
    RecordClosed(dc, ToPolygon(points, count));
    return true;
  }
  if (QPainter *painter = dc->Prepare(TPaintUse::OutlineAndFill, TPaintShape::Straight)) {
    const std::span<const QPoint> drawn = PointsToDraw(points, count);
    painter->drawPolygon(drawn.data(), count, FillRule(dc));
  }
  return true;
}

bool PolyPolygon(HDC dc, const TPoint *points, const std::int32_t *counts, int parts)
{
  if (!dc || !points || !counts || parts <= 0)
    return false;
  // All rings go into one path so that the fill rule sees them together: under the odd-even rule a
  // ring inside another cuts a hole, because a point within it is enclosed twice. Drawn one by
  // one, the inner ring would be filled over.
  QPainterPath path;
  path.setFillRule(FillRule(dc));
  for (int part = 0, start = 0; part < parts; start += counts[part], ++part) {
    if (counts[part] < 2)
      continue;
    path.addPolygon(QPolygonF(ToPolygon(points + start, counts[part])));
    path.closeSubpath();
  }
  if (dc->Recording) {
    dc->RecordedPath.addPath(dc->World.map(path));
    return true;
  }
  if (QPainter *painter = dc->Prepare(TPaintUse::OutlineAndFill))
    painter->drawPath(path);
  return true;
}

bool Rectangle(HDC dc, int left, int top, int right, int bottom)
{
  if (!dc)
    return false;
  // Tested before the empty case, so a rectangle of no width is still added to the path though it
  // would not be drawn.
  if (dc->Recording) {
    RecordClosed(dc, QPolygon({QPoint(left, top), QPoint(right, top), QPoint(right, bottom), QPoint(left, bottom)}));
    return true;
  }
  if (left == right || top == bottom)
    return true;
  if (QPainter *painter = dc->Prepare(TPaintUse::OutlineAndFill, TPaintShape::Straight))
    painter->drawRect(InclusiveBox(left, top, right, bottom));
  return true;
}

bool Ellipse(HDC dc, int left, int top, int right, int bottom)
{
  if (!dc)
    return false;
  const QRect box = InclusiveBox(left, top, right, bottom);
  if (dc->Recording) {
    QPainterPath ellipse;
    ellipse.addEllipse(QRectF(box));
    dc->RecordedPath.addPath(dc->World.map(ellipse));
    return true;
  }
  // With equal edges InclusiveBox gives a width or height of -1, so there is nothing to draw.
  if (left == right || top == bottom)
    return true;
  if (QPainter *painter = dc->Prepare(TPaintUse::OutlineAndFill))
    painter->drawEllipse(box);
  return true;
}

int FillRect(HDC dc, const TRect &wanted, HBRUSH brush)
{
  if (!dc || !brush)
    return 0;
  const TRect rect = WithinDeviceReach(wanted);
  // Edges in the wrong order count as empty here and are not swapped as Rectangle does. An empty
  // area or a null brush is success with nothing painted, and no painter is asked for.
  if (rect.Right <= rect.Left || rect.Bottom <= rect.Top || brush->Brush.lbStyle == BS_NULL)
    return 1;
  QPainter *painter = dc->PrepareBare();
  if (!painter)
    return 0;
  // Everything the fill depends on is set here, since the brush is not the selected one. The
  // background colour shows between the lines of a hatched brush when the mode is opaque, and the
  // brush origin fixes where a pattern starts.
  painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter->setBackgroundMode(dc->BkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
  painter->setBackground(QtColor(dc->BkColor));
  painter->setBrushOrigin(dc->BrushOrigin);
  painter->fillRect(QRect(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top), brush->Painting);
  return 1;
}

int FrameRect(HDC dc, const TRect &wanted, HBRUSH brush)
{
  if (!dc || !brush)
    return 0;
  // Cut before the sides are worked out, so that adding or taking off 1 cannot overflow.
  const TRect rect = WithinDeviceReach(wanted);
  if (rect.Right <= rect.Left || rect.Bottom <= rect.Top)
    return 1;
  const int width = rect.Right - rect.Left;
  const int height = rect.Bottom - rect.Top;
  // Four strips one pixel thick, inside the excluded right and bottom edges: for 0, 0, 10, 5 they
  // are rows 0 and 4 and columns 0 and 9.
  const TRect sides[] = {
      {rect.Left, rect.Top, rect.Right, rect.Top + 1},
      {rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom},
      {rect.Left, rect.Top, rect.Left + 1, rect.Bottom},
      {rect.Right - 1, rect.Top, rect.Right, rect.Bottom},
  };
  for (const TRect &side : sides)
    if (width > 0 && height > 0)
      FillRect(dc, side, brush);
  return 1;
}

} // namespace Gdi
