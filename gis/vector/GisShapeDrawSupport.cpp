// What every shape kind's drawing shares: the transform, the drawable (clipped) shape, the marker
// figures and their selection frame, the brush origin, the selection tolerance, the symbol
// rotation mode and invalidation.

#include "gis/core/GisGlobalOptions.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/render/GisGdi.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisLayerVectorRoutines.h"
#include "gis/vector/GisShape.h"
#include "gis/vector/GisShapeDrawing.h"
#include "gis/vector/GisShapeValidityCut.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Bitmap.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// Atomic so that drawing threads can read it while it is set; relaxed order is enough, as the
// number guards no other data.
std::atomic<std::int32_t> drawBufferPointLimit{GIS_DRAW_BUFFER_POINT_LIMIT};

// Shapes smaller than this on screen are drawn whole; larger ones are clipped to the canvas grown
// by as much, which keeps device coordinates well inside what the canvas can take.
constexpr double LargeShapePixels = 16000;
constexpr std::int32_t TwipsPerInch = 1440;

} // namespace

std::int32_t GisDrawBufferPointLimit() { return drawBufferPointLimit.load(std::memory_order_relaxed); }

void GisSetDrawBufferPointLimit(std::int32_t value)
{
  drawBufferPointLimit.store(std::max<std::int32_t>(value, 2), std::memory_order_relaxed);
}

// The origin is the map point at the viewport's corner, in map units, and the offsets are pixels
// added after scaling. With XMin 100, viewport X 10 and zoom 2 the origin is 110, and X 115 lands
// 10 pixels right of the offset.
TGIS_DrawTransform TGIS_DrawTransform::FromViewer(const TGIS_Viewer &viewer)
{
  TGIS_DrawTransform tr;
  tr.Zoom = viewer.Zoom();
  // The negated test stops a NaN zoom as well as zero and negative ones.
  if (!(tr.Zoom > 0))
    throw EAbort();
  tr.OriginX = viewer.Extent().XMin + viewer.Viewport().X;
  tr.OriginY = viewer.Extent().YMax - viewer.Viewport().Y;
  tr.OffsetX = double(viewer.ViewportOffset().X) + viewer.PrintShiftPt().X;
  tr.OffsetY = double(viewer.ViewportOffset().Y) + viewer.PrintShiftPt().Y;
  return tr;
}

std::int32_t GisSmartSizeFromField(TGIS_Shape &shape, const QString &field)
{
  try {
    bool ok = false;
    // Only a whole integer text counts: " 12 " gives 12, while "12.5" gives 0.
    const std::int32_t value = shape.GetField(field).AsString().trimmed().toInt(&ok);
    return ok ? value : 0;
  } catch (const Exception &) {
    return 0;
  }
}

std::unique_ptr<TBitmap> GisCanvasBitmapOf(const TGIS_Bitmap *bitmap)
{
  if (!bitmap || bitmap->isNull() || bitmap->width() <= 0 || bitmap->height() <= 0)
    return nullptr;
  auto result = std::make_unique<TBitmap>();
  result->Assign(static_cast<const QImage &>(*bitmap));
  return result;
}

// --- drawable shape ----------------------------------------------------------------------------

TGIS_DrawableShape::TGIS_DrawableShape(TGIS_Shape *self, std::unique_ptr<TGIS_Shape> copy)
    : shape(copy ? copy.get() : self), owned(std::move(copy))
{
}
// Defaulted here rather than in the header, where TGIS_Shape is only declared and the owned
// pointer could not be destroyed. A move leaves the heap copy where it is, so the plain pointer
// stays right in the new object; the old one keeps that pointer without owning the copy and must
// not be used again.
TGIS_DrawableShape::TGIS_DrawableShape(TGIS_DrawableShape &&) noexcept = default;
TGIS_DrawableShape &TGIS_DrawableShape::operator=(TGIS_DrawableShape &&) noexcept = default;
TGIS_DrawableShape::~TGIS_DrawableShape() = default;

namespace {

// Without a canvas the whole client area stands in for the clip rectangle.
TRect CanvasClipRect(const TGIS_Viewer &viewer)
{
  if (TGIS_GDI *canvas = viewer.Canvas())
    return canvas->ClipRect();
  return TRect{0, 0, viewer.ClientWidth(), viewer.ClientHeight()};
}

// Negative amounts shrink the extent.
TGIS_Extent GrownExtent(const TGIS_Extent &e, double dx, double dy)
{
  return {e.XMin - dx, e.YMin - dy, e.XMax + dx, e.YMax + dy};
}

// The result is in map units for each window kind, so it can be compared directly with projected
// coordinates.
TGIS_Extent DrawWindowExtent(const TGIS_Viewer &viewer, TGIS_DrawWindow window)
{
  switch (window) {
  case gisDrawWindowCanvas: {
    // The margin is in pixels, so it is added on the screen side before the rectangle is converted
    // to map units.
    const TRect clip = CanvasClipRect(viewer);
    const auto grow = std::int32_t(LargeShapePixels);
    return viewer.ScreenToMapRect(
        TRect{clip.Left - grow, clip.Top - grow, clip.Right + grow, clip.Bottom + grow});
  }
  case gisDrawWindowVisibleInch: {
    // Pixels divided by zoom give map units: with 96 pixels to the inch and a zoom of 2 the margin
    // is 48. A zoom that is not positive gives no margin instead of a division by zero.
    const double inch = viewer.Zoom() > 0 ? viewer.TwipsToPixels(TwipsPerInch) / viewer.Zoom() : 0;
    return GrownExtent(viewer.VisibleExtent(), inch, inch);
  }
  case gisDrawWindowVisible:
    return viewer.VisibleExtent();
  case gisDrawWindowVisibleInner: {
    const TGIS_Extent visible = viewer.VisibleExtent();
    // A visible range from 0 to 200 becomes 2 to 198.
    return GrownExtent(visible, -(visible.XMax - visible.XMin) / 100, -(visible.YMax - visible.YMin) / 100);
  }
  }
  // Reached only by a value outside the four named kinds, which the enum's fixed integer type can
  // hold.
  return viewer.VisibleExtent();
}

} // namespace

// Gives back one of three things: an empty drawable when nothing is left to draw, this shape
// itself when no cut was needed, or a cut copy that the result owns. Callers must test the result
// before using it.
TGIS_DrawableShape TGIS_Shape::PrepareDrawShape(TGIS_DrawWindow window)
{
  TGIS_Viewer *viewer = Viewer();
  if (!viewer)
    return TGIS_DrawableShape(this, nullptr);
  // First what lies where the map's projection is valid, then what the window shows of it.
  std::unique_ptr<TGIS_Shape> valid;
  // False means that nothing of the shape remains; when it is true with no copy made, the shape is
  // used as it stands.
  if (!GisCutShapeToProjectionValidity(*this, *viewer, valid))
    return TGIS_DrawableShape();
  const TGIS_Shape &source = valid ? *valid : *this;
  if (window == gisDrawWindowCanvas) {
    const TGIS_Extent box = source.ProjectedExtent();
    const double zoom = viewer->Zoom();
    // A shape 1000 map units wide at zoom 10 measures 10000 pixels and is returned whole, without
    // any test against the canvas. Both sides must be under the limit.
    if ((box.XMax - box.XMin) * zoom < LargeShapePixels && (box.YMax - box.YMin) * zoom < LargeShapePixels)
      return TGIS_DrawableShape(this, std::move(valid));
  }
  const TGIS_Extent extent = DrawWindowExtent(*viewer, window);
  // A shape wholly inside the window needs no clipping, which saves making a copy.
  if (source.IsInsideExtent(extent, gisInsideTypeFull))
    return TGIS_DrawableShape(this, std::move(valid));
  // The source may be the validity cut, which is freed on return, so what is handed on from here
  // is the clipped copy alone.
  std::unique_ptr<TGIS_Shape> copy = source.ClipToExtent(extent, true);
  if (!copy)
    return TGIS_DrawableShape();
  return TGIS_DrawableShape(this, std::move(copy));
}

bool TGIS_Shape::IsOutsideDrawWindow(const TGIS_Point &ptg, TGIS_DrawWindow window) const
{
  TGIS_Viewer *viewer = Viewer();
  // With no viewer there is no window, and the point counts as outside; PrepareDrawShape in the
  // same case returns the shape unclipped.
  if (!viewer)
    return true;
  return !GisPointInExtent(ptg, DrawWindowExtent(*viewer, window));
}

// --- markers -----------------------------------------------------------------------------------

void TGIS_Shape::DrawMarkerSelection(std::int32_t size, const TPoint &pt, bool selectionOnly)
{
  TGIS_Viewer *viewer = Viewer();
  if (size == 0 || !viewer || !viewer->Canvas())
    return;
  TGIS_GDI &canvas = *viewer->Canvas();
  const std::int32_t s = size;
  const std::int32_t x = pt.X;
  const std::int32_t y = pt.Y;
  if (!selectionOnly) {
    const int oldMode = canvas.SetBkMode(1);
    // Builds a polygon from offsets around the marker's centre, with Y growing downwards. The
    // array holds 12 points, just enough for the two crosses; a figure with more corners needs a
    // larger one.
    const auto figure = [&](std::initializer_list<std::pair<int, int>> offsets) {
      TPoint points[12];
      int count = 0;
      for (const auto &[dx, dy] : offsets)
        points[count++] = TPoint{x + dx, y + dy};
      canvas.Polygon(std::span<const TPoint>(points, std::size_t(count)));
    };
    // Integer division drops fractions: size 10 gives 5, 2 and 1.
    const int s2 = s / 2, s4 = s / 4, s8 = s / 8;
    switch (Params()->Marker()->Style()) {
    case gisMarkerStyleBox:
      canvas.Rectangle(x - s2, y - s2, x + s2, y + s2);
      break;
    case gisMarkerStyleCircle:
      canvas.Ellipse(x - s2, y - s2, x + s2, y + s2);
      break;
    // The arms are twice s8 wide and reach s2 from the centre, so size 16 gives arms 4 pixels wide
    // across a span of 16. Below size 8 s8 is 0 and they shrink to lines.
    case gisMarkerStyleCross:
      figure({{-s8, s2}, {-s8, s8}, {-s2, s8}, {-s2, -s8}, {-s8, -s8}, {-s8, -s2}, {s8, -s2}, {s8, -s8},
              {s2, -s8}, {s2, s8}, {s8, s8}, {s8, s2}});
      break;
    case gisMarkerStyleDiagCross:
      figure({{-s4, s2}, {-s2, s4}, {-s4, 0}, {-s2, -s4}, {-s4, -s2}, {0, -s4}, {s4, -s2}, {s2, -s4}, {s4, 0},
              {s2, s4}, {s4, s2}, {0, s4}});
      break;
    case gisMarkerStyleTriangleUp:
      figure({{-s2, s2}, {0, -s2}, {s2, s2}});
      break;
    case gisMarkerStyleTriangleDown:
      figure({{0, s2}, {-s2, -s2}, {s2, -s2}});
      break;
    case gisMarkerStyleTriangleLeft:
      figure({{-s2, 0}, {s2, -s2}, {s2, s2}});
      break;
    case gisMarkerStyleTriangleRight:
      figure({{-s2, -s2}, {s2, 0}, {-s2, s2}});
      break;
    }
    canvas.SetBkMode(oldMode);
  }
  if (selectionOnly || IsSelected()) {
    // The frame stands half the selection width outside the marker: size 10 with a width of 4
    // pixels reaches 7 pixels each way from the centre.
    const std::int32_t h = s / 2;
    const std::int32_t w = viewer->TwipsToPixels(viewer->SelectionWidth()) / 2;
    canvas.DrawSelectionRectangle(TRect{x - h - w, y - h - w, x + h + w, y + h + w}, viewer->SelectionColor(),
                                  viewer->SelectionOutlineOnly());
  }
}

// --- shared drawing helpers --------------------------------------------------------------------

void TGIS_Shape::AlignBrushOrigin(const TGIS_DrawTransform &tr, TBrushStyle pattern, const TGIS_Bitmap *bitmap) const
{
  TGIS_Viewer *viewer = Viewer();
  if (!viewer || !viewer->Canvas())
    return;
  const bool hasBitmap = bitmap && !bitmap->isNull() && bitmap->width() > 0 && bitmap->height() > 0;
  // Solid and clear brushes have no pattern to line up.
  if (!hasBitmap && (pattern == bsSolid || pattern == bsClear))
    return;
  const TGIS_Extent box = ProjectedExtent();
  // The box's upper left corner in pixels, by the same formula as the draw transform but without
  // truncation. Tying the brush to it makes the pattern move with the shape when the map is
  // panned.
  const double fx = (box.XMin - tr.OriginX) * tr.Zoom + tr.OffsetX;
  const double fy = tr.Zoom * (tr.OriginY - box.YMax) + tr.OffsetY;
  const double periodX = hasBitmap ? bitmap->width() : 8;
  const double periodY = hasBitmap ? bitmap->height() : 8;
  // Reduces a pixel position to a brush origin lying a whole number of periods away from it, apart
  // from rounding. With period 8, 21 becomes 5; -21 leaves -5 and, after the extra period for
  // negatives, -13.
  const auto phase = [](double f, double period) {
    if (!std::isfinite(f))
      return 0;
    // Whole periods are taken off while still in double, so that a corner far off the screen does
    // not overflow the integer.
    double r = f - std::trunc(f / period) * period;
    int v = int(Round(r));
    if (f < 0)
      v -= int(period);
    return v;
  };
  viewer->Canvas()->SetBrushOrgEx(phase(fx, periodX), phase(fy, periodY));
}

// The thinning distance in pixels is a tenth of the longer visible side, at most a quarter of the
// selection width and never below 2. With a width of 20 pixels, a visible side of 30 gives 3 and
// one of 200 is held to 5. Outline-only selection gets 0.
std::int32_t TGIS_Shape::SelectionTolerance(const TGIS_Shape &drawable, const TGIS_DrawTransform &tr) const
{
  TGIS_Viewer *viewer = Viewer();
  if (!viewer || viewer->SelectionOutlineOnly())
    return 0;
  const std::int32_t w = viewer->TwipsToPixels(viewer->SelectionWidth());
  const TGIS_Extent common = GisExtentIntersection(viewer->VisibleExtent(), drawable.ProjectedExtent());
  const double d = std::max(common.XMax - common.XMin, common.YMax - common.YMin);
  double q = d * tr.Zoom / 10;
  // The negation also replaces a NaN by the cap; w / 4 is an integer division, so a width of 10
  // caps at 2.
  if (!(q <= w / 4))
    q = w / 4;
  return std::max<std::int32_t>(std::int32_t(std::trunc(q)), 2);
}

double TGIS_Shape::SymbolRotation(double rotate, bool fromField) const
{
  TGIS_Viewer *viewer = Viewer();
  if (!viewer || !FLayer)
    return rotate;
  std::int32_t &mode = FLayer->symbolingMode;
  // The option is read once per layer and kept there while the mode is not negative, so a later
  // change of the option has no effect on a layer that has already drawn symbols.
  if (mode < 0) {
    const QString option = GisGlobalOptions().Values(QStringLiteral("TGIS_Viewer.RotationMode.Symbols")).trimmed().toUpper();
    mode = option == QLatin1String("NO")          ? 0
           : option == QLatin1String("WITHANGLE") ? 2
           : option == QLatin1String("ALL")       ? 3
                                                  : 1;
  }
  // Mode 0 never adds the map's rotation, 1 adds it only to angles from a field, 2 also to fixed
  // angles other than zero, and 3 always. In mode 2 a fixed angle of 0.5 on a map turned by 1
  // gives 1.5, while a fixed 0 stays 0.
  const bool add = mode == 3 || (mode == 1 && fromField) || (mode == 2 && (fromField || rotate != 0));
  return add ? rotate + viewer->RotationAngle() : rotate;
}

// The buffers belong to the viewer and only grow here, so their size says nothing about how many
// entries the current shape uses.
void TGIS_Shape::SizeDrawBuffers(TGIS_Viewer &viewer, const TGIS_Shape &drawable)
{
  // Clamped at zero first, as a negative count would turn into a huge unsigned size.
  const auto points = std::size_t(std::max(drawable.GetNumPoints(), 0));
  const auto parts = std::size_t(std::max(drawable.GetNumParts(), 0));
  if (viewer.DrawBuf().size() < points)
    viewer.DrawBuf().resize(points);
  if (viewer.PartsBuf().size() < parts)
    viewer.PartsBuf().resize(parts);
  if (viewer.HolesBuf().size() < parts)
    viewer.HolesBuf().resize(parts);
}

bool TGIS_Shape::DrawPointAt(std::int32_t part, std::int32_t index, double &x, double &y) const
{
  if (FShape3D) {
    double z = 0, m = 0;
    GetPoint3DEx(part, index, x, y, z, m);
  } else {
    GetPointEx(part, index, x, y);
  }
  // The coordinates are written even when the result is false, so callers must check it before
  // using them.
  return !GisIsUndrawableCoordinate(x) && !GisIsUndrawableCoordinate(y);
}

// --- invalidation and dispatch points ----------------------------------------------------------

void TGIS_Shape::Invalidate(bool full)
{
  TGIS_Viewer *viewer = Viewer();
  // An empty shape covers no area that would need redrawing.
  if (FIsEmpty || !viewer)
    return;
  viewer->InvalidateExtent(ProjectedExtent(), full);
}
