/*
 * Implements the GDI+ flat calls for graphics objects and shape drawing on top of a QPainter that
 * belongs to the target surface. Setters change clip, transform or rendering hints in the graphics
 * object and raise its serial number; the painter itself is not touched then. A drawing call goes
 * through BeginPaint, which reloads the painter if the surface last served another graphics or an
 * older serial, and then sets its own pen and brush. The clip is held in device coordinates and
 * the shapes arrive in world coordinates. Output parameters are cleared before the other arguments
 * are checked, so a failed call leaves a defined value.
 */
#include "platform/gdiplus/GdiPlus.h"
#include "platform/gdiplus/GdiPlusPainting.h"

#include "platform/gdi/GdiDeviceContext.h"
#include "platform/gdi/GdiSurface.h"

#include <QPainter>

#include <cmath>

namespace GdiPlus {

namespace {

// The bounds of a clip that does not clip: as large as the platform's infinite region.
constexpr GpRectF InfiniteBounds = {-4194304.0f, -4194304.0f, 8388608.0f, 8388608.0f};

bool Antialiased(int smoothingMode)
{
  return smoothingMode == SmoothingModeAntiAlias || smoothingMode == SmoothingModeHighQuality;
}

// Hints are tested by exclusion: a value that is neither of the two single-bit hints, even an
// unknown one, gives antialiased text.
bool TextAntialiased(int hint)
{
  return hint != TextRenderingHintSingleBitPerPixelGridFit && hint != TextRenderingHintSingleBitPerPixel;
}

// Has to follow each change to state that BeginPaint loads. Without the new serial, a surface that
// last served this graphics would go on drawing with the old clip, transform or hints.
void Changed(GpGraphics *graphics)
{
  ++graphics->Serial;
}

GpRectF RectF(const QRectF &rect)
{
  return {static_cast<float>(rect.x()), static_cast<float>(rect.y()), static_cast<float>(rect.width()),
          static_cast<float>(rect.height())};
}

// The clip combined with an area given in the graphics' world coordinates.
void CombineClip(GpGraphics *graphics, const QPainterPath &world, int combineMode)
{
  // Mapping to device coordinates here fixes the clip in place: a later change of the world
  // transform does not move it.
  const QPainterPath area = graphics->World.map(world);
  // An absent clip stands for an unbounded one, so intersecting with it gives the area itself, and
  // replacing takes the area whatever was there before.
  if (combineMode == CombineModeReplace || !graphics->Clip) {
    if (combineMode == CombineModeReplace || combineMode == CombineModeIntersect || combineMode == CombineModeUnion ||
        combineMode == CombineModeXor)
      graphics->Clip = area;
    Changed(graphics);
    return;
  }
  QPainterPath &clip = *graphics->Clip;
  switch (combineMode) {
  case CombineModeIntersect: clip = clip.intersected(area); break;
  case CombineModeUnion: clip = clip.united(area); break;
  // Both operands must be computed from the old clip before the assignment. With a clip over x 0
  // to 10 and an area over 5 to 15, the union 0 to 15 loses the overlap 5 to 10, leaving 0 to 5
  // and 10 to 15.
  case CombineModeXor: clip = clip.united(area).subtracted(clip.intersected(area)); break;
  case CombineModeExclude: clip = clip.subtracted(area); break;
  // The reverse of Exclude: what remains is the part of the new area outside the old clip.
  case CombineModeComplement: clip = area.subtracted(clip); break;
  default: break;
  }
  Changed(graphics);
}

void Transform(GpGraphics *graphics, const QTransform &operation, int order)
{
  // In a Qt product the left matrix acts on a point first. With a world that moves by (10, 0) and
  // a rotation by 90 degrees, appending takes (1, 0) to (11, 0) and then to (0, 11); prepending
  // takes it to (0, 1) and then to (10, 1). An order other than Append counts as prepend.
  graphics->World = order == MatrixOrderAppend ? graphics->World * operation : operation * graphics->World;
  Changed(graphics);
}

} // namespace

// Gives the surface's painter ready for this graphics, or null if there is nothing to paint on.
// The drawing calls treat null as nothing to do and still return Ok. Pen and brush are left to the
// caller, since they are not part of the tracked state.
QPainter *BeginPaint(GpGraphics *graphics)
{
  if (!graphics || !graphics->Surface)
    return nullptr;
  QPainter *painter = graphics->Surface->Painter();
  if (!painter)
    return nullptr;
  Gdi::TSurface &surface = *graphics->Surface;
  // Pens and brushes are set for each drawing here, over whatever a device context left.
  surface.PaintOwner = nullptr;
  // Owner and serial must both match, because serials are counted per graphics and two graphics on
  // one surface can have equal ones. Graphics that take turns on a surface cause a reload at each
  // change of turn.
  if (surface.StateOwner != graphics || surface.StateSerial != graphics->Serial) {
    // Qt reads a clip path in the painter's current coordinates, while this clip is in device
    // coordinates. The transform is therefore reset before the clip is set, and the world
    // transform is loaded after it; the other order would transform the clip twice.
    painter->resetTransform();
    if (graphics->Clip)
      painter->setClipPath(*graphics->Clip);
    else
      painter->setClipping(false);
    painter->setRenderHint(QPainter::Antialiasing, Antialiased(graphics->SmoothingMode));
    painter->setRenderHint(QPainter::TextAntialiasing, TextAntialiased(graphics->TextRenderingHint));
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setBackgroundMode(Qt::TransparentMode);
    painter->setTransform(graphics->World);
    // Recorded once everything is loaded, so that the next drawing with unchanged state skips the
    // reload.
    surface.StateOwner = graphics;
    surface.StateSerial = graphics->Serial;
  }
  return painter;
}

// Half a device pixel, expressed in world coordinates. Added to integer coordinates it puts a
// stroke on pixel centres, so a one-pixel line at x = 3 runs along 3.5 and fills one column
// instead of straddling two.
QPointF StrokeShift(const GpGraphics *graphics)
{
  if (graphics->World.isIdentity())
    return {0.5, 0.5};
  // Subtracting the mapped origin removes the translation and leaves a pure offset. For a world
  // that moves by (10, 0), the points map to (-9.5, 0.5) and (-10, 0), and the difference is (0.5,
  // 0.5) again; a scale of 2 would give (0.25, 0.25).
  const QTransform inverse = graphics->World.inverted();
  return inverse.map(QPointF(0.5, 0.5)) - inverse.map(QPointF(0, 0));
}

// The buffer is kept per thread to avoid an allocation for each shape. The returned reference
// holds good until the next call of this overload on the same thread, so use it at once and do not
// store it. The count must not be negative, as it is cast to an unsigned size; callers check it
// first.
const std::vector<QPoint> &QtPoints(const GpPoint *points, int count)
{
  thread_local std::vector<QPoint> buffer;
  buffer.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    buffer[static_cast<std::size_t>(i)] = QPoint(points[i].X, points[i].Y);
  return buffer;
}

// The variant for strokes, with the shift from StrokeShift added to each point. It has a buffer of
// its own, so it does not overwrite the result of the integer overload.
const std::vector<QPointF> &QtPoints(const GpPoint *points, int count, QPointF shift)
{
  thread_local std::vector<QPointF> buffer;
  buffer.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    buffer[static_cast<std::size_t>(i)] = QPointF(points[i].X + shift.x(), points[i].Y + shift.y());
  return buffer;
}

// The graphics borrows the device context and its surface and owns neither. The surface has to
// outlive the graphics, because GdipDeleteGraphics still writes to it.
GpStatus GdipCreateFromHDC(HDC hdc, GpGraphics **graphics)
{
  if (!graphics)
    return InvalidParameter;
  *graphics = nullptr;
  if (!hdc || !hdc->Surface())
    return InvalidParameter;
  auto *made = new GpGraphics;
  made->Surface = hdc->Surface();
  // Remembering the device context lets GdipGetDC hand back this same one instead of creating
  // another.
  made->Source = hdc;
  made->DpiX = made->DpiY = hdc->Dpi();
  *graphics = made;
  return Ok;
}

GpStatus GdipDeleteGraphics(GpGraphics *graphics)
{
  if (!graphics)
    return InvalidParameter;
  // OwnDC is the one GdipGetDC created. A device context passed to GdipCreateFromHDC is in Source
  // and stays with the caller.
  if (graphics->OwnDC)
    Gdi::DeleteDC(graphics->OwnDC);
  // The surface must not keep the address of a deleted graphics: a new one could be allocated at
  // the same address with the same serial, and BeginPaint would take the painter's stale state for
  // its own.
  if (graphics->Surface && graphics->Surface->StateOwner == graphics)
    graphics->Surface->StateOwner = nullptr;
  // Deleting a graphics that draws into a metafile completes the recording. From then on the
  // metafile can be played by GdipDrawImageI but gives out no further graphics.
  if (graphics->Image && graphics->Image->Kind == GpImage::Metafile)
    graphics->Image->EndRecording();
  delete graphics;
  return Ok;
}

GpStatus GdipSetClipRegion(GpGraphics *graphics, GpRegion *region, int combineMode)
{
  if (!graphics || !region)
    return InvalidParameter;
  if (region->Infinite) {
    // Replacing the clip by everything, or uniting it with everything, leaves nothing clipped,
    // which is stored as no clip. Intersecting with everything leaves the clip as it is.
    if (combineMode == CombineModeReplace || combineMode == CombineModeUnion) {
      graphics->Clip.reset();
      Changed(graphics);
    }
    return Ok;
  }
  CombineClip(graphics, region->Area, combineMode);
  return Ok;
}

GpStatus GdipSetClipRectI(GpGraphics *graphics, int x, int y, int width, int height, int combineMode)
{
  if (!graphics)
    return InvalidParameter;
  QPainterPath rect;
  rect.addRect(QRectF(x, y, width, height));
  CombineClip(graphics, rect, combineMode);
  return Ok;
}

GpStatus GdipResetClip(GpGraphics *graphics)
{
  if (!graphics)
    return InvalidParameter;
  graphics->Clip.reset();
  Changed(graphics);
  return Ok;
}

// The stored clip goes back through the inverse transform, so the answer is in world coordinates.
// If the world moves by (10, 0), a clip over device x 10 to 30 is reported as 0 to 20. Under a
// rotation the result is the box around the turned clip and so can be larger than it.
GpStatus GdipGetClipBounds(GpGraphics *graphics, GpRectF *rect)
{
  if (!rect)
    return InvalidParameter;
  *rect = {};
  if (!graphics)
    return InvalidParameter;
  // No clip yields the fixed infinite bounds, which do not depend on the world transform.
  if (!graphics->Clip) {
    *rect = InfiniteBounds;
    return Ok;
  }
  *rect = RectF(graphics->World.inverted().map(*graphics->Clip).boundingRect());
  return Ok;
}

GpStatus GdipGetVisibleClipBounds(GpGraphics *graphics, GpRectF *rect)
{
  if (!rect)
    return InvalidParameter;
  *rect = {};
  if (!graphics || !graphics->Surface)
    return InvalidParameter;
  // The surface's rectangle and the clip are both in device pixels, so they are intersected before
  // the mapping to world coordinates. On a surface 100 wide, a clip over x 80 to 200 leaves 80 to
  // 100; with a world that moves by (10, 0), that is reported as 70 to 90.
  QPainterPath visible;
  visible.addRect(QRectF(QPointF(0, 0), QSizeF(graphics->Surface->Size())));
  if (graphics->Clip)
    visible = visible.intersected(*graphics->Clip);
  *rect = RectF(graphics->World.inverted().map(visible).boundingRect());
  return Ok;
}

GpStatus GdipGetDpiX(GpGraphics *graphics, float *dpi)
{
  if (!dpi)
    return InvalidParameter;
  *dpi = 0;
  if (!graphics)
    return InvalidParameter;
  *dpi = static_cast<float>(graphics->DpiX);
  return Ok;
}

GpStatus GdipGetDpiY(GpGraphics *graphics, float *dpi)
{
  if (!dpi)
    return InvalidParameter;
  *dpi = 0;
  if (!graphics)
    return InvalidParameter;
  *dpi = static_cast<float>(graphics->DpiY);
  return Ok;
}

GpStatus GdipSetPageUnit(GpGraphics *graphics, int unit)
{
  if (!graphics || unit < UnitWorld || unit > 6)
    return InvalidParameter;
  graphics->PageUnit = unit;
  return Ok;
}

GpStatus GdipGetSmoothingMode(GpGraphics *graphics, int *smoothingMode)
{
  if (!smoothingMode)
    return InvalidParameter;
  *smoothingMode = 0;
  if (!graphics)
    return InvalidParameter;
  *smoothingMode = graphics->SmoothingMode;
  return Ok;
}

// The value is stored unchecked and read back as given. Antialiased turns it into Qt's on or off
// at the next drawing, where an unknown mode means off.
GpStatus GdipSetSmoothingMode(GpGraphics *graphics, int smoothingMode)
{
  if (!graphics)
    return InvalidParameter;
  graphics->SmoothingMode = smoothingMode;
  Changed(graphics);
  return Ok;
}

GpStatus GdipGetTextRenderingHint(GpGraphics *graphics, int *mode)
{
  if (!mode)
    return InvalidParameter;
  *mode = 0;
  if (!graphics)
    return InvalidParameter;
  *mode = graphics->TextRenderingHint;
  return Ok;
}

GpStatus GdipSetTextRenderingHint(GpGraphics *graphics, int mode)
{
  if (!graphics)
    return InvalidParameter;
  graphics->TextRenderingHint = mode;
  Changed(graphics);
  return Ok;
}

// The clip stays where it is on the device, since it was mapped when it was set.
GpStatus GdipResetWorldTransform(GpGraphics *graphics)
{
  if (!graphics)
    return InvalidParameter;
  graphics->World.reset();
  Changed(graphics);
  return Ok;
}

// The angle is in degrees. With y pointing down, Qt's positive rotation is clockwise on the
// screen, so the sign is passed on unchanged, unlike in the pie calls.
GpStatus GdipRotateWorldTransform(GpGraphics *graphics, float angle, int order)
{
  if (!graphics)
    return InvalidParameter;
  Transform(graphics, QTransform().rotate(angle), order);
  return Ok;
}

GpStatus GdipTranslateWorldTransform(GpGraphics *graphics, float dx, float dy, int order)
{
  if (!graphics)
    return InvalidParameter;
  Transform(graphics, QTransform::fromTranslate(dx, dy), order);
  return Ok;
}

// Lends out a device context for the same surface. One loan is allowed at a time: until
// GdipReleaseDC is called, a further request returns ObjectBusy.
GpStatus GdipGetDC(GpGraphics *graphics, HDC *hdc)
{
  if (!hdc)
    return InvalidParameter;
  *hdc = nullptr;
  if (!graphics || !graphics->Surface)
    return InvalidParameter;
  if (graphics->Lent)
    return ObjectBusy;
  // A graphics made from an image has no source device context, so one is created on the first
  // request. It is kept for later requests and deleted with the graphics.
  if (!graphics->Source && !graphics->OwnDC)
    graphics->OwnDC = Gdi::CreateDC(graphics->Surface, static_cast<int>(std::lround(graphics->DpiY)));
  graphics->Lent = true;
  *hdc = graphics->Source ? graphics->Source : graphics->OwnDC;
  return Ok;
}

GpStatus GdipReleaseDC(GpGraphics *graphics, HDC hdc)
{
  // Accepts nothing but the handle that GdipGetDC lent out, and just while it is lent.
  if (!graphics || !hdc || !graphics->Lent || hdc != (graphics->Source ? graphics->Source : graphics->OwnDC))
    return InvalidParameter;
  graphics->Lent = false;
  // The borrower may have altered the shared painter, so the serial is raised to make the next
  // drawing reload its state.
  Changed(graphics);
  return Ok;
}

// Shapes ------------------------------------------------------------------------------------------

namespace {

// Clearing the brush matters for closed shapes, which Qt would otherwise fill with the brush left
// by an earlier drawing.
QPainter *Stroking(GpGraphics *graphics, GpPen *pen)
{
  QPainter *painter = BeginPaint(graphics);
  if (painter) {
    painter->setPen(pen->Qt);
    painter->setBrush(Qt::NoBrush);
  }
  return painter;
}

// Without a pen the shape ends exactly at its geometry. Fills therefore use the coordinates as
// given, with no StrokeShift.
QPainter *Filling(GpGraphics *graphics, GpBrush *brush)
{
  QPainter *painter = BeginPaint(graphics);
  if (painter) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush->Paint);
  }
  return painter;
}

} // namespace

GpStatus GdipDrawLineI(GpGraphics *graphics, GpPen *pen, int x1, int y1, int x2, int y2)
{
  if (!graphics || !pen)
    return InvalidParameter;
  if (QPainter *painter = Stroking(graphics, pen)) {
    const QPointF shift = StrokeShift(graphics);
    painter->drawLine(QPointF(x1, y1) + shift, QPointF(x2, y2) + shift);
  }
  return Ok;
}

GpStatus GdipDrawLinesI(GpGraphics *graphics, GpPen *pen, const GpPoint *points, int count)
{
  if (!graphics || !pen || !points || count < 2)
    return InvalidParameter;
  if (QPainter *painter = Stroking(graphics, pen)) {
    const std::vector<QPointF> &qt = QtPoints(points, count, StrokeShift(graphics));
    painter->drawPolyline(qt.data(), count);
  }
  return Ok;
}

GpStatus GdipDrawPolygonI(GpGraphics *graphics, GpPen *pen, const GpPoint *points, int count)
{
  if (!graphics || !pen || !points || count < 2)
    return InvalidParameter;
  if (QPainter *painter = Stroking(graphics, pen)) {
    const std::vector<QPointF> &qt = QtPoints(points, count, StrokeShift(graphics));
    // Unlike drawPolyline, this joins the last point to the first, so the caller need not repeat
    // the starting point.
    painter->drawPolygon(qt.data(), count);
  }
  return Ok;
}

GpStatus GdipFillPolygonI(GpGraphics *graphics, GpBrush *brush, const GpPoint *points, int count, int fillMode)
{
  if (!graphics || !brush || !points || count < 3)
    return InvalidParameter;
  if (QPainter *painter = Filling(graphics, brush)) {
    const std::vector<QPoint> &qt = QtPoints(points, count);
    // A fill mode other than winding counts as alternate. For a five-pointed star drawn in one
    // line, odd-even leaves the middle empty while winding fills it.
    painter->drawPolygon(qt.data(), count, fillMode == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
  }
  return Ok;
}

GpStatus GdipDrawRectangleI(GpGraphics *graphics, GpPen *pen, int x, int y, int width, int height)
{
  if (!graphics || !pen)
    return InvalidParameter;
  if (width <= 0 || height <= 0)
    return Ok;
  // With no transform and a one-pixel pen, x = 2 and width = 10 stroke from 2.5 to 12.5 and touch
  // columns 2 to 12. The same numbers in GdipFillRectangleI cover columns 2 to 11, so an outline
  // reaches one pixel further right and down than a fill.
  if (QPainter *painter = Stroking(graphics, pen))
    painter->drawRect(QRectF(x, y, width, height).translated(StrokeShift(graphics)));
  return Ok;
}

GpStatus GdipFillRectangleI(GpGraphics *graphics, GpBrush *brush, int x, int y, int width, int height)
{
  if (!graphics || !brush)
    return InvalidParameter;
  if (width <= 0 || height <= 0)
    return Ok;
  if (QPainter *painter = Filling(graphics, brush))
    painter->fillRect(QRectF(x, y, width, height), brush->Paint);
  return Ok;
}

GpStatus GdipDrawEllipseI(GpGraphics *graphics, GpPen *pen, int x, int y, int width, int height)
{
  if (!graphics || !pen)
    return InvalidParameter;
  if (QPainter *painter = Stroking(graphics, pen))
    painter->drawEllipse(QRectF(x, y, width, height).translated(StrokeShift(graphics)));
  return Ok;
}

GpStatus GdipFillEllipseI(GpGraphics *graphics, GpBrush *brush, int x, int y, int width, int height)
{
  if (!graphics || !brush)
    return InvalidParameter;
  if (QPainter *painter = Filling(graphics, brush))
    painter->drawEllipse(QRectF(x, y, width, height));
  return Ok;
}

// Both angles change sign and are scaled by 16: a start of 90 and a sweep of 45 degrees become
// -1440 and -720, which begins at the bottom and runs clockwise to the lower left.
GpStatus GdipDrawPieI(GpGraphics *graphics, GpPen *pen, int x, int y, int width, int height, float startAngle,
                      float sweepAngle)
{
  if (!graphics || !pen)
    return InvalidParameter;
  // Qt turns counter-clockwise in sixteenths of a degree.
  if (QPainter *painter = Stroking(graphics, pen))
    painter->drawPie(QRectF(x, y, width, height).translated(StrokeShift(graphics)),
                     static_cast<int>(std::lround(-startAngle * 16)),
                     static_cast<int>(std::lround(-sweepAngle * 16)));
  return Ok;
}

GpStatus GdipFillPieI(GpGraphics *graphics, GpBrush *brush, int x, int y, int width, int height, float startAngle,
                      float sweepAngle)
{
  if (!graphics || !brush)
    return InvalidParameter;
  if (QPainter *painter = Filling(graphics, brush))
    painter->drawPie(QRectF(x, y, width, height), static_cast<int>(std::lround(-startAngle * 16)),
                     static_cast<int>(std::lround(-sweepAngle * 16)));
  return Ok;
}

GpStatus GdipDrawPath(GpGraphics *graphics, GpPen *pen, GpPath *path)
{
  if (!graphics || !pen || !path)
    return InvalidParameter;
  // The shift is applied to a translated copy, so the caller's path keeps its coordinates.
  if (QPainter *painter = Stroking(graphics, pen))
    painter->drawPath(path->Path.translated(StrokeShift(graphics)));
  return Ok;
}

} // namespace GdiPlus
