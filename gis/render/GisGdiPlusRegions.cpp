/*
 * Collects polygon rings into regions and renders selected shapes into a bitmap. Path methods turn
 * graphicsPath into a region and combine it into out_rgn for filling or clip_rgn for selection;
 * the Set methods then clip the canvas to it and the Delete methods end that clip. A selection
 * runs from InitSelection through the drawing methods to FinishSelection, and FillSelection puts
 * the result on the canvas. The selection bitmaps are made by the first SelectionDC call, and
 * selectionState.something records whether there is anything to show.
 */
#include "gis/render/GisGdiPlus.h"

#include "gis/core/GisColors.h"
#include "gis/render/GisCanvasShared.h"
#include "gis/render/GisGdi32Objects.h"
#include "gis/render/GisGdipGraphics.h"
#include "platform/gdi/GdiDeviceContext.h"
#include "platform/gdi/GdiDraw.h"
#include "platform/gdi/GdiRegions.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"

#include <QPainter>

// Clip and out regions as regions of the antialiased layer, and the selection rendered into a
// selection bitmap: white (keyed transparent) where nothing is selected.

namespace {

// A region without width or height counts as empty, which keeps collapsed rings out of the
// accumulated regions.
bool Empty(TGIS_GdipRegion &region)
{
  const TRect box = region.GetBounds(nullptr);
  return box.Right <= box.Left || box.Bottom <= box.Top;
}

// A bitmap of the size filled with the colour and keyed transparent on it.
std::shared_ptr<TBitmap> KeyedBitmap(int width, int height, QColor fill, TColor key)
{
  // At least one pixel each way, so an empty clip rectangle still gives a valid bitmap.
  auto bitmap = std::make_shared<TBitmap>(std::max(width, 1), std::max(height, 1), pfDevice);
  bitmap->ImageForWriting().fill(fill);
  bitmap->SetTransparentColor(key);
  bitmap->SetTransparent(true);
  return bitmap;
}

// Draws on a selection bitmap with a platform pen and brush, then puts the previous ones back.
class SelectionDrawing
{
public:
  // The context must outlive this object, because the destructor still uses it. The winding fill
  // keeps parts where a polygon overlaps itself in the same direction filled.
  SelectionDrawing(HDC dc, TPenStyle style, int width, TColor penColor, TColor brushColor, bool filled) : FDc(dc)
  {
    FPen = Gdi::CreatePen(static_cast<std::uint32_t>(style), width, GisColorRef(penColor));
    FBrush = filled ? Gdi::CreateSolidBrush(GisColorRef(brushColor))
                    : static_cast<HBRUSH>(Gdi::GetStockObject(Gdi::NULL_BRUSH));
    FPreviousPen = Gdi::SelectObject(dc, FPen);
    FPreviousBrush = Gdi::SelectObject(dc, FBrush);
    FPreviousFill = Gdi::SetPolyFillMode(dc, WINDING);
  }
  ~SelectionDrawing()
  {
    // The old pen and brush go back first, since GDI does not delete objects that are still
    // selected.
    Gdi::SetPolyFillMode(FDc, FPreviousFill);
    Gdi::SelectObject(FDc, FPreviousPen);
    Gdi::SelectObject(FDc, FPreviousBrush);
    Gdi::DeleteObject(FPen);
    // When nothing is filled this is the stock null brush, which GDI leaves alone when asked to
    // delete it.
    Gdi::DeleteObject(FBrush);
  }
  // A copy would restore and delete the same GDI objects twice.
  SelectionDrawing(const SelectionDrawing &) = delete;
  SelectionDrawing &operator=(const SelectionDrawing &) = delete;

private:
  HDC FDc;
  HPEN FPen;
  HBRUSH FBrush;
  HPEN FPreviousPen = nullptr;
  HBRUSH FPreviousBrush = nullptr;
  int FPreviousFill = ALTERNATE;
};

} // namespace

HRGN TGIS_GDIPlus::CreateRectRgn(int x1, int y1, int x2, int y2)
{
  return Gdi::CreateRectRgn(x1, y1, x2, y2);
}

// Out and clip regions ----------------------------------------------------------------------------

void TGIS_GDIPlus::CreateRectOutRgn(int x1, int y1, int x2, int y2)
{
  out_rgn = std::make_unique<TGIS_GdipRegion>(TRect{x1, y1, x2, y2});
}

void TGIS_GDIPlus::CreateRectClipRgn(int x1, int y1, int x2, int y2)
{
  clip_rgn = std::make_unique<TGIS_GdipRegion>(TRect{x1, y1, x2, y2});
}

namespace {

// The region within the rectangle grown by one pixel on every side.
std::unique_ptr<TGIS_GdipRegion> Within(const TGIS_GdipRegion &region, const TRect &rect)
{
  // Works on a copy, so the accumulated region stays whole and can be cut to another rectangle
  // later.
  auto clip = std::make_unique<TGIS_GdipRegion>(&region);
  // A region well inside the rectangle is its own answer: cutting a shape of many rings costs a
  // boolean operation over all of them.
  const TRect box = clip->GetBounds(nullptr);
  if (box.Left >= rect.Left && box.Top >= rect.Top && box.Right <= rect.Right && box.Bottom <= rect.Bottom)
    return clip;
  // For the rectangle 0, 0, 100, 50 the region is cut to -1, -1, 101, 51.
  TGIS_GdipRegion grown(TRect{rect.Left - 1, rect.Top - 1, rect.Right + 1, rect.Bottom + 1});
  GdiPlus::GdipCombineRegionRegion(clip->Native(), grown.Native(), GdiPlus::CombineModeIntersect);
  return clip;
}

// The picture as one tile of a texture: its transparent parts, and its pixels of the "no colour"
// key, stay clear.
std::unique_ptr<TBitmap> PlusPictureTile(const TBitmap &picture)
{
  auto tile = std::make_unique<TBitmap>(picture.Width(), picture.Height(), pf32bit);
  QImage &pixels = tile->ImageForWriting();
  pixels.fill(Qt::transparent);
  {
    QPainter painter(&pixels);
    picture.Draw(painter, pixels.rect());
  }
  // qRgb gives full alpha, so just the opaque pixels of exactly this colour match; a
  // half-transparent pixel of the same colour stays.
  const QRgb key = qRgb(GetRValue(GIS_NO_COLOR), GetGValue(GIS_NO_COLOR), GetBValue(GIS_NO_COLOR));
  for (int y = 0; y < pixels.height(); ++y) {
    auto *row = reinterpret_cast<QRgb *>(pixels.scanLine(y));
    for (int x = 0; x < pixels.width(); ++x)
      if (row[x] == key)
        row[x] = 0;
  }
  return tile;
}

} // namespace

void TGIS_GDIPlus::SetOutRgn(const TRect &rect)
{
  // Without a region the current clip is left as it is. ClipToRegion is handed the cut copy, not
  // out_rgn itself.
  if (out_rgn)
    ClipToRegion(Within(*out_rgn, rect));
}

void TGIS_GDIPlus::SetClipRgn(const TRect &rect)
{
  if (clip_rgn)
    ClipToRegion(Within(*clip_rgn, rect));
}

void TGIS_GDIPlus::FillOutRgn()
{
  if (FGraphics) {
    ReleaseHandles();
    // Fills everything visible and leaves the shape to the clip, so SetOutRgn has to come first;
    // without it the whole visible area would be painted.
    FillWithBrush(FGraphics->VisibleClipBounds(), true);
  }
}

void TGIS_GDIPlus::DeleteOutRgn()
{
  // The clip set from the region is ended together with the region, so that later drawing is not
  // cut to the old shape.
  out_rgn.reset();
  EndRegionClip();
}

void TGIS_GDIPlus::ResetClipRgn() {}

bool TGIS_GDIPlus::IsClipRgn()
{
  return clip_rgn != nullptr;
}

void TGIS_GDIPlus::FillClipRgn(const TRect &rect, TBitmap *image)
{
  if (!image || image->Empty())
    return;
  if (!FGraphics || rect.Right < rect.Left || rect.Bottom < rect.Top)
    return;
  // One texture fill of the whole rectangle, its tiles starting at the rectangle's corner: drawing
  // the picture tile by tile clipped each one to the shape's region anew, and a country on a large
  // map took seconds.
  const int width = image->Width();
  const int height = image->Height();
  TGIS_GdipBitmap texture(PlusPictureTile(*image)->Handle(), nullptr);
  TGIS_GdipTextureBrush brush(&texture);
  // A texture starts at the origin by default. With rect.Left at 10 and a picture 30 wide, the
  // move puts the seams at 10, 40, 70 and so on.
  brush.TranslateTransform(static_cast<float>(rect.Left), static_cast<float>(rect.Top));
  // Rounds up to whole tiles: 100 pixels with a tile of 30 give 100 / 30 + 1 = 4 tiles, 120 pixels
  // in all. The surplus beyond rect is cut only by the clip. The Empty test above keeps the
  // divisors from being 0.
  const int across = (rect.Right - rect.Left) / width + 1;
  const int down = (rect.Bottom - rect.Top) / height + 1;
  ReleaseHandles();
  if (clip_rgn)
    FGraphics->SetClip(clip_rgn.get(), gisGdipCombineModeIntersect);
  FGraphics->FillRectangle(&brush, rect.Left, rect.Top, across * width, height * down);
  if (clip_rgn)
    RestoreClip();
}

void TGIS_GDIPlus::DeleteClipRgn()
{
  clip_rgn.reset();
  EndRegionClip();
}

// Regions from paths ------------------------------------------------------------------------------

std::unique_ptr<TGIS_GdipRegion> TGIS_GDIPlus::PathRegion()
{
  // Uses up the path: it is dropped once converted, so a second call returns null until a new path
  // is begun.
  if (!graphicsPath)
    return nullptr;
  auto region = std::make_unique<TGIS_GdipRegion>(graphicsPath.get());
  graphicsPath.reset();
  return region;
}

std::unique_ptr<TGIS_GdipRegion> TGIS_GDIPlus::United(TGIS_GdipRegion *a, TGIS_GdipRegion *b, TGIS_GdipGraphics *g)
{
  // The union is computed on the platform's regions and taken back.
  HRGN first = a->GetHrgn(g);
  // Both operands become GDI regions in device pixels, so the union has whole-pixel edges. The
  // operands themselves are not changed.
  HRGN second = b->GetHrgn(g);
  // If either conversion gives no handle, the result is a plain copy of a. Deleting a null handle
  // does nothing.
  if (!first || !second) {
    Gdi::DeleteObject(first);
    Gdi::DeleteObject(second);
    return std::make_unique<TGIS_GdipRegion>(a);
  }
  // The first region serves as operand and result, which CombineRgn allows.
  Gdi::CombineRgn(first, first, second, RGN_OR);
  Gdi::DeleteObject(second);
  return std::make_unique<TGIS_GdipRegion>(first);
}

void TGIS_GDIPlus::Accumulate(std::unique_ptr<TGIS_GdipRegion> &target, std::unique_ptr<TGIS_GdipRegion> region,
                              int winding)
{
  // The first region simply becomes the target. After that, winding 1 joins the rings, and other
  // values toggle them: a ring from 20 to 40 inside one from 0 to 100 becomes a hole, and a
  // further ring inside that hole is filled again.
  if (!region)
    return;
  if (!target)
    target = std::move(region);
  else if (winding == 1)
    target = United(target.get(), region.get(), FGraphics.get());
  else
    target->XorEx(region.get());
}

void TGIS_GDIPlus::PolygonPathToRegion(int winding)
{
  // Adds the ring to the region that SetOutRgn and FillOutRgn use.
  std::unique_ptr<TGIS_GdipRegion> region = PathRegion();
  if (region && !Empty(*region))
    Accumulate(out_rgn, std::move(region), winding);
}

void TGIS_GDIPlus::SelectionPolygonPathToRegion(int winding)
{
  // Same steps as PolygonPathToRegion, but the ring goes to clip_rgn, which BuildSelectionRegion
  // later reads.
  std::unique_ptr<TGIS_GdipRegion> region = PathRegion();
  if (region && !Empty(*region))
    Accumulate(clip_rgn, std::move(region), winding);
}

std::unique_ptr<TGIS_GdipRegion> TGIS_GDIPlus::MarkRegion(int x, int y)
{
  TGIS_GdipGraphicsPath mark(gisGdipFillModeWinding);
  // A small square about the point: for (10, 10) its sides run from 9 to 11. A pen 4 wide then
  // pushes the outer edge out by 2, to about 7 and 13. With no pen the bare square is used.
  const TPoint square[] = {{x - 1, y - 1}, {x + 1, y - 1}, {x + 1, y + 1}, {x - 1, y + 1}};
  mark.AddPolygon(square);
  if (TGIS_GdipPen *pen = FPen->SelectPenEx())
    mark.Widen(pen);
  return std::make_unique<TGIS_GdipRegion>(&mark);
}

void TGIS_GDIPlus::SelectionPolygonOutlinePathToRegion(int outlineWidth, bool markSelected, int x, int y)
{
  std::unique_ptr<TGIS_GdipRegion> region = PathRegion();
  if (!region)
    return;
  const TRect box = region->GetBounds(FGraphics.get());
  // A shape narrower or lower than two outlines is too small to show one. With an outline of 3, a
  // box of 5 by 20 fails as 5 < 6; it is then dropped, or joined with a mark at (x, y) when
  // markSelected is set.
  if (box.Right - box.Left < 2 * outlineWidth || box.Bottom - box.Top < 2 * outlineWidth) {
    if (!markSelected)
      return;
    region = United(region.get(), MarkRegion(x, y).get(), FGraphics.get());
  }
  // Winding 1 makes this a union, so overlapping outlines do not cancel each other out.
  if (!Empty(*region))
    Accumulate(clip_rgn, std::move(region), 1);
}

void TGIS_GDIPlus::SelectionArcPathToRegion(int, int, int) {}

void TGIS_GDIPlus::SelectionPointPathToRegion(bool /*selectionOutlineOnly*/)
{
  std::unique_ptr<TGIS_GdipRegion> region = PathRegion();
  // Goes into the full selection region; with full set, the outline flag makes no difference. The
  // region is only borrowed and is freed on return.
  if (region)
    BuildSelectionRegion(true, region.get(), true);
}

void TGIS_GDIPlus::BuildSelectionRegion(bool selectionOutlineOnly)
{
  BuildSelectionRegion(selectionOutlineOnly, true);
}

void TGIS_GDIPlus::BuildSelectionRegion(bool selectionOutlineOnly, bool full)
{
  BuildSelectionRegion(selectionOutlineOnly, clip_rgn.get(), full);
}

void TGIS_GDIPlus::BuildSelectionRegion(bool selectionOutlineOnly, TGIS_GdipRegion *region)
{
  BuildSelectionRegion(selectionOutlineOnly, region, true);
}

void TGIS_GDIPlus::BuildSelectionRegion(bool selectionOutlineOnly, TGIS_GdipRegion *region, bool full)
{
  // Full regions are collected in either mode, but the inside region matters just for outlines, so
  // a call with both flags off does nothing.
  if (!full && !selectionOutlineOnly)
    return;
  std::unique_ptr<TGIS_GdipRegion> &target = full ? FRgnSelectionFull : FRgnSelectionInside;
  // Starts from a region without area, so that the first union yields just the added region; a
  // default GDI+ region would be infinite.
  if (!target)
    target = std::make_unique<TGIS_GdipRegion>(TRect{-1, -1, -1, -1});
  if (region)
    target = United(target.get(), region, FGraphics.get());
}

// Selection bitmap --------------------------------------------------------------------------------

TColor TGIS_GDIPlus::SelectionColor(TColor color) const
{
  // White is the transparent key of the selection bitmap, so a shape painted white would vanish.
  // The stored colour is not white after InitSelection.
  return color == clWhite ? selectionState.color : color;
}

HDC TGIS_GDIPlus::SelectionDC()
{
  // The bitmaps are made on first use, so a selection pass that draws nothing costs none. The
  // inside bitmap is black and keyed on black, which lets white shapes on it count as opaque. Null
  // comes back when InitSelection has not prepared a selection, and callers then skip drawing.
  if (selectionState.bmpPending) {
    selectionState.bmpPending = false;
    selectionState.bmp = KeyedBitmap(selectionState.bmpWidth, selectionState.bmpHeight, Qt::white, clWhite);
    selectionState.bmpInside = KeyedBitmap(selectionState.bmpWidth, selectionState.bmpHeight, Qt::black, clBlack);
  }
  return selectionState.bmp ? selectionState.bmp->Canvas()->Handle() : nullptr;
}

void TGIS_GDIPlus::InitSelection(TColor color, TBitmap *pattern, bool selectionOutlineOnly, TGIS_Device)
{
  selectionState.something = false;
  if (color == clWhite) {
    // Yellow, unless the pattern is keyed on yellow: then red.
    const bool keyedOnYellow = pattern && pattern->Transparent() && (pattern->TransparentColor() & 0xFFFFFF) == clYellow;
    // The selection colour must differ from the pattern's key. FillSelection fills its mask with
    // the key and makes the selection colour transparent; if the two were equal, the whole mask
    // would be transparent and the pattern would show outside the selection.
    selectionState.color = keyedOnYellow ? clRed : clYellow;
    selectionState.antiAlias = false;
  } else {
    selectionState.color = color;
    selectionState.antiAlias = true;
  }
  selectionState.outlineOnly = selectionOutlineOnly;
  const TRect clip = ClipRect();
  const int width = clip.Right - clip.Left;
  const int height = clip.Bottom - clip.Top;
  // Just the size is noted here, and bitmaps of an earlier selection are dropped so that
  // SelectionDC makes new ones.
  selectionState.bmp.reset();
  selectionState.bmpInside.reset();
  selectionState.bmpPending = true;
  selectionState.bmpWidth = width;
  selectionState.bmpHeight = height;
}

void TGIS_GDIPlus::FinishSelection()
{
  selectionState.bmpPending = false;
  if (selectionState.something && selectionState.bmp) {
    // For outlines, the white interiors are drawn over the coloured shapes. White is the key of
    // the target, so the insides turn transparent and what stays is the part of the pen line
    // outside the shapes.
    if (selectionState.outlineOnly && selectionState.bmpInside)
      selectionState.bmp->Canvas()->Draw(0, 0, *selectionState.bmpInside);
    // Both pointers now share one bitmap; FBitmapSelection keeps it alive when the next
    // InitSelection resets the other.
    FBitmapSelection = selectionState.bmp;
  } else {
    selectionState.bmp.reset();
  }
  selectionState.bmpInside.reset();
}

void TGIS_GDIPlus::DrawSelectionRectangle(const TRect &rect, TColor color, bool /*selectionOutlineOnly*/)
{
  // The dotted frame goes straight on the canvas, while the filled area goes into the selection
  // bitmap. Pen and brush keep these settings afterwards.
  FPen->SetColor(color == clWhite ? clRed : color);
  FPen->SetWidth(1);
  FPen->SetStyle(psDot);
  FPen->SetEndCap(0);
  FBrush->SetStyle(bsClear);
  RectangleInclusive(rect.Left, rect.Top, rect.Right, rect.Bottom);
  if (HDC dc = SelectionDC()) {
    HBRUSH fill = Gdi::CreateSolidBrush(GisColorRef(SelectionColor(color)));
    // FillRect leaves out the right and bottom edges. For a rectangle from 10 to 20 the fill
    // therefore covers pixels 11 to 20, sparing the left and top frame lines.
    Gdi::FillRect(dc, {rect.Left + 1, rect.Top + 1, rect.Right + 1, rect.Bottom + 1}, fill);
    Gdi::DeleteObject(fill);
    selectionState.something = true;
  }
}

void TGIS_GDIPlus::DrawSelectionPolylineEx(std::span<const TPoint> points, int offset, int count, int /*width*/)
{
  const std::span<const TPoint> slice = GisPointSlice(points, offset, count);
  HDC dc = SelectionDC();
  if (!dc || slice.size() < 2)
    return;
  // Line style and width come from selectionState; the width argument is not used.
  const SelectionDrawing drawing(dc, selectionState.penStyle, selectionState.penWidth, selectionState.color, 0, false);
  Gdi::Polyline(dc, slice.data(), static_cast<int>(slice.size()));
  selectionState.something = true;
}

void TGIS_GDIPlus::DrawSelectionPolylineEx(std::span<const TPoint> points, int offset, int count,
                                           int /*outlineWidth*/, bool /*markSelected*/)
{
  DrawSelectionPolylineEx(points, offset, count, 0);
}

void TGIS_GDIPlus::DrawSelectionPolygonEx(std::span<const TPoint> points, int offset, int count, int winding,
                                          bool filled)
{
  const std::span<const TPoint> slice = GisPointSlice(points, offset, count);
  if (slice.size() < 3)
    return;
  // An unfilled polygon is not drawn but added to clip_rgn by its winding, to be turned into a
  // selection region later. It does not set selectionState.something.
  if (!filled) {
    BeginPath();
    graphicsPath->AddPolygon(slice);
    SelectionPolygonPathToRegion(winding);
    return;
  }
  HDC dc = SelectionDC();
  if (!dc)
    return;
  {
    const SelectionDrawing drawing(dc, selectionState.penStyle, selectionState.penWidth, selectionState.color,
                                   selectionState.color, true);
    Gdi::Polygon(dc, slice.data(), static_cast<int>(slice.size()));
  }
  // The same shape again in white without a border, so that FinishSelection can clear the inside
  // and leave the outline.
  if (selectionState.bmpInside) {
    HDC inside = selectionState.bmpInside->Canvas()->Handle();
    const SelectionDrawing drawing(inside, psClear, 1, clWhite, clWhite, true);
    Gdi::Polygon(inside, slice.data(), static_cast<int>(slice.size()));
  }
  selectionState.something = true;
}

void TGIS_GDIPlus::CreateSelectionRegion()
{
  // CombineRgn needs an existing region as its target, so the collection starts from an empty one.
  // Rings are then added by SelectPolygonWithRegions.
  Gdi::DeleteObject(sel_rgn);
  sel_rgn = Gdi::CreateRectRgn(0, 0, 0, 0);
}

void TGIS_GDIPlus::SelectPolygonWithRegions(std::span<const TPoint> points, int offset, int count, int winding)
{
  const std::span<const TPoint> slice = GisPointSlice(points, offset, count);
  HDC dc = SelectionDC();
  if (!dc || !sel_rgn || slice.size() < 3)
    return;
  const int fill = Gdi::SetPolyFillMode(dc, WINDING);
  // Between BeginPath and EndPath the polygon is recorded and not painted, so the bitmap stays
  // unchanged until DrawSelectionRegion.
  Gdi::BeginPath(dc);
  Gdi::Polygon(dc, slice.data(), static_cast<int>(slice.size()));
  Gdi::EndPath(dc);
  Gdi::SetPolyFillMode(dc, fill);
  // PathToRegion uses up the path and yields a new region that must be freed here. If it fails,
  // sel_rgn stays as it was. Winding 1 adds the ring, other values toggle it, which makes holes.
  if (HRGN region = Gdi::PathToRegion(dc)) {
    Gdi::CombineRgn(sel_rgn, sel_rgn, region, winding == 1 ? RGN_OR : RGN_XOR);
    Gdi::DeleteObject(region);
  }
  selectionState.something = true;
}

void TGIS_GDIPlus::DrawSelectionRegion(const TRect &rect)
{
  HDC dc = SelectionDC();
  if (!dc || !sel_rgn)
    return;
  // The clip cuts the rectangle fill to the collected shape. It stays on the context until
  // DeleteSelectionRegion replaces it.
  Gdi::SelectClipRgn(dc, sel_rgn);
  HBRUSH fill = Gdi::CreateSolidBrush(GisColorRef(selectionState.color));
  Gdi::FillRect(dc, rect, fill);
  Gdi::DeleteObject(fill);
  selectionState.something = true;
}

void TGIS_GDIPlus::DeleteSelectionRegion(const TRect &rect)
{
  // The context clips with its own copy of the region, so the handle can go before the clip is
  // lifted. Afterwards drawing on the selection bitmap is limited to rect.
  Gdi::DeleteObject(sel_rgn);
  sel_rgn = nullptr;
  if (HDC dc = SelectionDC()) {
    Gdi::SelectClipRgn(dc, nullptr);
    Gdi::IntersectClipRect(dc, rect.Left, rect.Top, rect.Right, rect.Bottom);
  }
}

void TGIS_GDIPlus::DrawPolygonWithRegions(std::span<const TPoint> points, int offset, int count, int winding)
{
  const std::span<const TPoint> slice = GisPointSlice(points, offset, count);
  if (slice.size() < 3)
    return;
  // Nothing is painted here: the ring joins out_rgn, and the picture changes once SetOutRgn and
  // FillOutRgn have run.
  BeginPath();
  graphicsPath->AddPolygon(slice);
  PolygonPathToRegion(winding);
}

bool TGIS_GDIPlus::DrawSelection()
{
  return false;
}

bool TGIS_GDIPlus::DrawSelectionEx()
{
  return selectionState.something;
}

void TGIS_GDIPlus::FillSelection(TColor)
{
  // The finished bitmap comes first, then the one still being drawn. It already holds the
  // selection colour, so the colour argument is not used.
  const std::shared_ptr<TBitmap> bmp = FBitmapSelection ? FBitmapSelection : selectionState.bmp;
  if (!bmp)
    return;
  const TRect clip = ClipRect();
  WithPlatformCanvas([&](TCanvas &canvas) { canvas.StretchDraw(clip, *bmp); });
}

void TGIS_GDIPlus::FillSelection(TBitmap *pattern, const TRect &, bool)
{
  const std::shared_ptr<TBitmap> bmp = FBitmapSelection ? FBitmapSelection : selectionState.bmp;
  if (!bmp || !pattern || pattern->Empty())
    return;
  // A pattern without a key of its own gets white. The colour keeps red in its lowest byte, so
  // yellow, 00FFFF, splits into red 255, green 255 and blue 0.
  const TColor key = pattern->Transparent() ? pattern->TransparentColor() : clWhite;
  const QColor keyColor(key & 0xFF, (key >> 8) & 0xFF, (key >> 16) & 0xFF);
  // The pattern tiled over a bitmap of the selection's size...
  TBitmap tiled(bmp->Width(), bmp->Height(), pfDevice);
  tiled.ImageForWriting().fill(keyColor);
  // Starts a copy at every multiple of the pattern size; on a bitmap 100 wide, a pattern of 32 is
  // drawn at 0, 32, 64 and 96, the last one cut at the edge. An empty pattern, refused above,
  // would never advance the loops.
  for (int y = 0; y < tiled.Height(); y += pattern->Height())
    for (int x = 0; x < tiled.Width(); x += pattern->Width())
      tiled.Canvas()->Draw(x, y, *pattern);
  // ...kept only where the selection bitmap carries the selection colour.
  TBitmap mask(bmp->Width(), bmp->Height(), pfDevice);
  // The mask ends up with the key colour outside the selection and the selection colour inside.
  // Made transparent on the selection colour, it covers the pattern outside the selection with the
  // key and lets it show inside.
  mask.ImageForWriting().fill(keyColor);
  mask.Canvas()->Draw(0, 0, *bmp);
  mask.SetTransparentColor(selectionState.color);
  mask.SetTransparent(true);
  tiled.Canvas()->Draw(0, 0, mask);
  // Set last: the pixels the mask painted over and the gaps of the pattern itself now carry the
  // same key, so one setting clears both.
  tiled.SetTransparentColor(key);
  tiled.SetTransparent(true);
  const TRect clip = ClipRect();
  WithPlatformCanvas([&](TCanvas &canvas) { canvas.StretchDraw(clip, tiled); });
}

void TGIS_GDIPlus::ResetSelection()
{
  FRgnSelectionFull.reset();
  FRgnSelectionInside.reset();
  FBitmapSelection.reset();
  selectionState.bmp.reset();
  // With nothing pending and no bitmap, SelectionDC returns null until the next InitSelection.
  selectionState.bmpPending = false;
}

void TGIS_GDIPlus::TakeOverSelection(TGIS_GDIPlus *source)
{
  // Swapping moves the regions and the bitmaps without copying pixels, and source is left with
  // what this canvas held before.
  std::swap(FRgnSelectionFull, source->FRgnSelectionFull);
  std::swap(FRgnSelectionInside, source->FRgnSelectionInside);
  std::swap(selectionState, source->selectionState);
}
