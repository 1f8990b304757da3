/*
 * Turns paths recorded on the device context into regions, and uses these to clip, to fill and to
 * highlight. A shape is recorded between BeginPath and EndPath, widened if it is a line, and
 * converted by PathToRegion, which uses the path up. The results gather in out_rgn, in clip_rgn
 * or, through BuildSelectionRegion, in the two selection regions. All of these outlive the call
 * that made them, so they have to be deleted or reset before an unrelated drawing starts.
 */
#include "gis/render/GisGdi32.h"

#include "gis/render/GisCanvasShared.h"
#include "platform/gdi/GdiDeviceContext.h"
#include "platform/gdi/GdiDraw.h"
#include "platform/gdi/GdiRegions.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"

// Out and clip regions, paths, and the region-based selection: selected shapes are accumulated as
// regions while they are drawn and painted at once by FillSelection.

namespace {

// A region of nothing (its box has equal sides) is of no use.
bool EmptyRegion(HRGN region)
{
  TRect box;
  Gdi::GetRgnBox(region, box);
  return box.Left == box.Right || box.Top == box.Bottom;
}

} // namespace

HRGN TGIS_GDI32::CreateRectRgn(int x1, int y1, int x2, int y2)
{
  return Gdi::CreateRectRgn(x1, y1, x2, y2);
}

// Takes over the region passed in: it either becomes the target or is combined into it and freed.
// The caller must not use or delete it afterwards. A null region leaves the target as it was.
void TGIS_GDI32::AccumulateRegion(HRGN &target, HRGN region, int mode)
{
  if (!region)
    return;
  if (!target) {
    target = region;
    return;
  }
  // The target is both source and destination, so its handle stays valid for whoever holds it.
  Gdi::CombineRgn(target, target, region, mode);
  Gdi::DeleteObject(region);
}

// Out and clip regions ----------------------------------------------------------------------------

void TGIS_GDI32::CreateRectOutRgn(int x1, int y1, int x2, int y2)
{
  // The handle is about to be overwritten, and the old region would leak if it were not deleted
  // first.
  Gdi::DeleteObject(out_rgn);
  out_rgn = Gdi::CreateRectRgn(x1, y1, x2, y2);
}

void TGIS_GDI32::SetOutRgn(const TRect &rect)
{
  if (!out_rgn)
    return;
  // SelectClipRgn works on a copy, so out_rgn remains owned here. It also replaces the current
  // clip, which is why the rectangle is intersected after it and not before.
  Gdi::SelectClipRgn(Handle(), out_rgn);
  Gdi::IntersectClipRect(Handle(), rect.Left, rect.Top, rect.Right, rect.Bottom);
}

void TGIS_GDI32::FillOutRgn()
{
  // Only a rectangle is filled; the region's shape comes from the clip that SetOutRgn selected
  // earlier.
  FillWithBrush(ClipRect());
}

void TGIS_GDI32::DeleteOutRgn()
{
  Gdi::DeleteObject(out_rgn);
  // Null means that nothing is gathered, and AccumulateRegion then takes the next region as a
  // fresh start.
  out_rgn = nullptr;
}

void TGIS_GDI32::ResetClipRgn()
{
  // Nothing else holds the accumulated region: forgetting it frees it.
  Gdi::DeleteObject(clip_rgn);
  clip_rgn = nullptr;
}

void TGIS_GDI32::SetClipRgn(const TRect &rect)
{
  // Without a region the device's clip is left alone, not narrowed to the rectangle.
  if (!clip_rgn)
    return;
  Gdi::SelectClipRgn(Handle(), clip_rgn);
  Gdi::IntersectClipRect(Handle(), rect.Left, rect.Top, rect.Right, rect.Bottom);
}

bool TGIS_GDI32::IsClipRgn()
{
  // Tells that a region exists, not that it covers anything: CreateRectClipRgn with equal corners
  // still creates one.
  return clip_rgn != nullptr;
}

void TGIS_GDI32::CreateRectClipRgn(int x1, int y1, int x2, int y2)
{
  Gdi::DeleteObject(clip_rgn);
  clip_rgn = Gdi::CreateRectRgn(x1, y1, x2, y2);
}

void TGIS_GDI32::FillClipRgn(const TRect &rect, TBitmap *image)
{
  if (!image || image->Empty() || !FCanvas)
    return;
  // Tiles start at the rectangle's corner and are drawn whole, so the last ones may pass its right
  // and bottom edges. An image 16 wide on 0 to 40 is drawn at 0, 16 and 32 and reaches 47; keeping
  // it inside is up to the clip.
  for (int y = rect.Top; y <= rect.Bottom; y += image->Height())
    for (int x = rect.Left; x <= rect.Right; x += image->Width())
      FCanvas->Draw(x, y, *image);
}

void TGIS_GDI32::DeleteClipRgn()
{
  Gdi::DeleteObject(clip_rgn);
  clip_rgn = nullptr;
}

// Paths -------------------------------------------------------------------------------------------

void TGIS_GDI32::BeginPath()
{
  Gdi::BeginPath(Handle());
}

void TGIS_GDI32::EndPath()
{
  Gdi::EndPath(Handle());
}

bool TGIS_GDI32::StrokePath()
{
  // The path is stroked with whatever pen the device context holds, so ours has to be selected
  // first.
  FPen->SelectPen(Handle());
  return Gdi::StrokePath(Handle());
}

void TGIS_GDI32::WidenPath()
{
  // WidenPath replaces the path by the area that a stroke with the selected pen would cover, so
  // the pen decides how wide the resulting region becomes.
  FPen->SelectPenEx(Handle());
  Gdi::WidenPath(Handle());
}

void TGIS_GDI32::PolygonPathToRegion(int winding)
{
  HRGN region = Gdi::PathToRegion(Handle());
  if (!region)
    return;
  // A shape without area is dropped here, so that it cannot turn a null out_rgn into an existing
  // but empty region.
  if (EmptyRegion(region)) {
    Gdi::DeleteObject(region);
    return;
  }
  // A winding of 1 unites the polygons. Other values keep what is covered an odd number of times:
  // a ring from 40 to 60 inside one from 0 to 100 becomes a hole.
  AccumulateRegion(out_rgn, region, winding == 1 ? RGN_OR : RGN_XOR);
}

void TGIS_GDI32::SelectionPolygonPathToRegion(int winding)
{
  HRGN region = Gdi::PathToRegion(Handle());
  if (!region)
    return;
  if (EmptyRegion(region)) {
    Gdi::DeleteObject(region);
    return;
  }
  // Same rule as for out_rgn, but gathered in clip_rgn, from which the selection is later built.
  AccumulateRegion(clip_rgn, region, winding == 1 ? RGN_OR : RGN_XOR);
}

// Gives the region of a small square around the point, thickened by the pen; for (10, 10) its
// corners lie at 9 and 11. It records a path of its own, so a path still wanted must be converted
// before this call. The caller owns the result.
HRGN TGIS_GDI32::MarkRegion(int x, int y)
{
  HDC dc = Handle();
  Gdi::BeginPath(dc);
  const TPoint square[] = {{x - 1, y - 1}, {x + 1, y - 1}, {x + 1, y + 1}, {x - 1, y + 1}};
  Gdi::Polygon(dc, square, 4);
  Gdi::EndPath(dc);
  FPen->SelectPenEx(dc);
  Gdi::WidenPath(dc);
  return Gdi::PathToRegion(dc);
}

namespace {

// The shape is narrower or lower than twice the width: too small to show as a selected outline.
bool SmallerThanTwice(HRGN region, int width)
{
  TRect box;
  Gdi::GetRgnBox(region, box);
  // With a width of 3 the limit is 6, so a box 5 wide counts as small however high it is.
  return box.Right - box.Left < 2 * width || box.Bottom - box.Top < 2 * width;
}

} // namespace

void TGIS_GDI32::SelectionPolygonOutlinePathToRegion(int outlineWidth, bool markSelected, int x, int y)
{
  HRGN region = Gdi::PathToRegion(Handle());
  if (!region)
    return;
  // A small shape is left out altogether unless it is to be marked; then the square at (x, y) is
  // added to keep it visible.
  if (SmallerThanTwice(region, outlineWidth)) {
    if (!markSelected) {
      Gdi::DeleteObject(region);
      return;
    }
    // The local region is the target here, and the mark's own region is freed by the call.
    AccumulateRegion(region, MarkRegion(x, y), RGN_OR);
  }
  if (EmptyRegion(region)) {
    Gdi::DeleteObject(region);
    return;
  }
  AccumulateRegion(clip_rgn, region, RGN_OR);
}

void TGIS_GDI32::SelectionArcPathToRegion(int width, int x, int y)
{
  HRGN region = Gdi::PathToRegion(Handle());
  if (!region)
    return;
  if (SmallerThanTwice(region, width))
    AccumulateRegion(region, MarkRegion(x, y), RGN_OR);
  // The region is passed explicitly because the path has already been used up.
  // BuildSelectionRegion only adds its area to the selection, so it is still ours to delete.
  BuildSelectionRegion(true, region, true);
  Gdi::DeleteObject(region);
}

void TGIS_GDI32::SelectionPointPathToRegion(bool selectionOutlineOnly)
{
  // A null clip_rgn is allowed: BuildSelectionRegion then converts the current path instead.
  BuildSelectionRegion(selectionOutlineOnly, clip_rgn, true);
}

// Selection ---------------------------------------------------------------------------------------

void TGIS_GDI32::InitSelection(TColor, TBitmap *, bool, TGIS_Device) {}

// Nothing is left to do at this point, as FillSelection paints the gathered region and
// ResetSelection frees it.
void TGIS_GDI32::FinishSelection() {}

void TGIS_GDI32::DrawSelectionRectangle(const TRect &rect, TColor color, bool selectionOutlineOnly)
{
  // A white frame would be lost on a white background.
  FPen->SetColor(color == clWhite ? clRed : color);
  // GDI's simple pens show dots only at a width of 1; wider ones come out solid.
  FPen->SetWidth(1);
  FPen->SetStyle(psDot);
  FPen->SetEndCap(0);
  FBrush->SetStyle(bsClear);
  RectangleInclusive(rect.Left, rect.Top, rect.Right, rect.Bottom);
  HDC dc = Handle();
  Gdi::SetPolyFillMode(dc, WINDING);
  Gdi::BeginPath(dc);
  // The path starts one pixel inside the frame: for a rectangle at (10, 10) it begins at (11, 11),
  // which keeps the frame's left and top lines out of the selection.
  Gdi::Rectangle(dc, rect.Left + 1, rect.Top + 1, rect.Right, rect.Bottom);
  Gdi::EndPath(dc);
  SelectionPointPathToRegion(selectionOutlineOnly);
}

void TGIS_GDI32::DrawSelectionPolylineEx(std::span<const TPoint> points, int offset, int count, int width)
{
  const std::span<const TPoint> slice = GisPointSlice(points, offset, count);
  if (slice.size() < 2)
    return;
  HDC dc = Handle();
  Gdi::BeginPath(dc);
  Gdi::Polyline(dc, slice.data(), static_cast<int>(slice.size()));
  Gdi::EndPath(dc);
  // An open line has no area of its own. Without widening, PathToRegion would close it and take
  // the surface it encloses.
  WidenPath();
  SelectionArcPathToRegion(width, slice[0].X, slice[0].Y);
}

void TGIS_GDI32::DrawSelectionPolylineEx(std::span<const TPoint> points, int offset, int count, int outlineWidth,
                                         bool markSelected)
{
  const std::span<const TPoint> slice = GisPointSlice(points, offset, count);
  if (slice.size() < 2)
    return;
  HDC dc = Handle();
  Gdi::BeginPath(dc);
  Gdi::Polyline(dc, slice.data(), static_cast<int>(slice.size()));
  Gdi::EndPath(dc);
  WidenPath();
  // Unlike the overload above, this one gathers in clip_rgn and may leave a small line out. The
  // first point is where a mark would go.
  SelectionPolygonOutlinePathToRegion(outlineWidth, markSelected, slice[0].X, slice[0].Y);
}

namespace {

// Records the polygon of the slice as the device context's path.
bool RecordPolygon(HDC dc, std::span<const TPoint> slice)
{
  // False means that no path was recorded, and the callers then skip the conversion.
  if (slice.size() < 3)
    return false;
  Gdi::BeginPath(dc);
  Gdi::Polygon(dc, slice.data(), static_cast<int>(slice.size()));
  Gdi::EndPath(dc);
  return true;
}

} // namespace

void TGIS_GDI32::DrawSelectionPolygonEx(std::span<const TPoint> points, int offset, int count, int winding,
                                        bool /*filled*/)
{
  if (RecordPolygon(Handle(), GisPointSlice(points, offset, count)))
    SelectionPolygonPathToRegion(winding);
}

void TGIS_GDI32::SelectPolygonWithRegions(std::span<const TPoint> points, int offset, int count, int winding)
{
  if (RecordPolygon(Handle(), GisPointSlice(points, offset, count)))
    SelectionPolygonPathToRegion(winding);
}

void TGIS_GDI32::DrawPolygonWithRegions(std::span<const TPoint> points, int offset, int count, int winding)
{
  if (RecordPolygon(Handle(), GisPointSlice(points, offset, count)))
    PolygonPathToRegion(winding);
}

void TGIS_GDI32::CreateSelectionRegion() {}

void TGIS_GDI32::DrawSelectionRegion(const TRect &) {}

void TGIS_GDI32::DeleteSelectionRegion(const TRect &) {}

bool TGIS_GDI32::DrawSelection()
{
  // Paints nothing; it reports whether a selection has been gathered since the last
  // ResetSelection.
  return FRgnSelectionFull != nullptr;
}

bool TGIS_GDI32::DrawSelectionEx()
{
  return false;
}

void TGIS_GDI32::BuildSelectionRegion(bool selectionOutlineOnly)
{
  // The type of the second argument picks the overload: a bool chooses between the full and the
  // inside region, a region handle is the area to add.
  BuildSelectionRegion(selectionOutlineOnly, true);
}

void TGIS_GDI32::BuildSelectionRegion(bool selectionOutlineOnly, bool full)
{
  BuildSelectionRegion(selectionOutlineOnly, clip_rgn, full);
}

void TGIS_GDI32::BuildSelectionRegion(bool selectionOutlineOnly, HRGN region)
{
  BuildSelectionRegion(selectionOutlineOnly, region, true);
}

void TGIS_GDI32::BuildSelectionRegion(bool selectionOutlineOnly, HRGN region, bool full)
{
  // The inside region serves only to cut the middle out of an outline, so a filled selection does
  // not gather it.
  if (!full && !selectionOutlineOnly)
    return;
  // A reference, so that a region created below is stored in the member itself.
  HRGN &target = full ? FRgnSelectionFull : FRgnSelectionInside;
  if (!target)
    target = Gdi::CreateRectRgn(0, 0, 0, 0);
  // Every selected shape adds to the region; uniting is left until the selection is painted.
  if (region) {
    Gdi::UniteRgnLater(target, region);
    return;
  }
  // With no region given, the path on the device context is the shape. It yields null if no closed
  // path is there, and then nothing is added.
  if (HRGN path = Gdi::PathToRegion(Handle())) {
    Gdi::UniteRgnLater(target, path);
    Gdi::DeleteObject(path);
  }
}

namespace {

// The selection's area within the clip rectangle becomes the device's clip: the full region, or,
// with an inside region, the band between them.
bool ClipToSelection(HDC dc, HRGN full, HRGN inside, const TRect &clip)
{
  if (!full)
    return false;
  // As the inside lies within the full region, XOR leaves the ring: 0 to 100 against 5 to 95 gives
  // a band 5 wide. The result is written back into the full region.
  if (inside)
    Gdi::CombineRgn(full, full, inside, RGN_XOR);
  Gdi::SelectClipRgn(dc, full);
  Gdi::IntersectClipRect(dc, clip.Left, clip.Top, clip.Right, clip.Bottom);
  return true;
}

// Where within a tile of the size an offset from the tiles' corner falls (0 .. size - 1).
int SelectionTilePhase(int offset, int size)
{
  // The remainder takes the sign of the offset: -3 with a size of 16 gives -3, which is raised to
  // 13.
  const int remainder = offset % size;
  return remainder < 0 ? remainder + size : remainder;
}

} // namespace

void TGIS_GDI32::FillSelection(TColor color)
{
  HDC dc = Handle();
  const TRect clip = ClipRect();
  if (!ClipToSelection(dc, FRgnSelectionFull, FRgnSelectionInside, clip))
    return;
  HBRUSH brush = Gdi::CreateSolidBrush(GisColorRef(color));
  Gdi::FillRect(dc, clip, brush);
  Gdi::DeleteObject(brush);
  // Lifts the clip, as later drawing would otherwise stay confined to the selection.
  Gdi::SelectClipRgn(dc, nullptr);
}

void TGIS_GDI32::FillSelection(TBitmap *pattern, const TRect &area, bool)
{
  HDC dc = Handle();
  const TRect clip = ClipRect();
  if (!ClipToSelection(dc, FRgnSelectionFull, FRgnSelectionInside, clip))
    return;
  if (pattern && !pattern->Empty() && FCanvas) {
    // The tiles are laid from the area's corner, which follows the map, so that strips of the map
    // painted at different times continue one pattern without seams.
    const int w = pattern->Width();
    const int h = pattern->Height();
    // Steps back to the tile edge at or before the clip. With a clip from 100, an area from -10
    // and tiles 16 wide, the phase is 110 % 16 = 14, so tiling starts at 86, six whole tiles from
    // the area's corner.
    const int left = clip.Left - SelectionTilePhase(clip.Left - area.Left, w);
    const int top = clip.Top - SelectionTilePhase(clip.Top - area.Top, h);
    Lock();
    for (int y = top; y < clip.Bottom; y += h)
      for (int x = left; x < clip.Right; x += w)
        FCanvas->Draw(x, y, *pattern);
    Unlock();
  }
  Gdi::SelectClipRgn(dc, nullptr);
}

void TGIS_GDI32::ResetSelection()
{
  Gdi::DeleteObject(FRgnSelectionFull);
  Gdi::DeleteObject(FRgnSelectionInside);
  // Cleared so that DrawSelection reports nothing selected and the next BuildSelectionRegion
  // starts from a new region.
  FRgnSelectionFull = nullptr;
  FRgnSelectionInside = nullptr;
}
