// Drawing of the polygon kind: rings projected into the viewer's buffer, filled (solid, hatch,
// tiled bitmap or tiled symbol) so that every ring toggles coverage, outlined (with a back colour
// under a dashed outline, or an outline symbol) and selected.

#include "gis/core/GisColors.h"
#include "gis/render/GisGdi.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "gis/render/GisSymbols.h"
#include "gis/vector/GisShapeDrawBuffer.h"
#include "gis/vector/GisShapePolygon.h"
#include "gis/viewer/GisViewer.h"
#include "platform/vcl/Bitmap.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int TransparentBackground = 1;
constexpr int WindingFill = 2;
constexpr int AlternateRegions = 0;
// The filled flag of DrawSelectionPolygonEx: clear adds the ring to the clip region being built.
constexpr bool IntoClipRegion = false;
// Above this many rings the out-region is too slow: the rings go to one poly-polygon call.
constexpr std::int32_t MaxRegionRings = 5000;

// The pen of an outline pass.
struct TOutlinePen
{
  TColor Color;
  TPenStyle Style;
  TBitmap *Bitmap;
  TBrushStyle Pattern;
};

// The device rectangle of the shape's projected extent with its left and top moved back to the
// tile phase (period), so that tiles start at the shape and not at the window.
TRect TileRect(const TGIS_Shape &shape, const TGIS_DrawTransform &tr, const TRect &clip, int periodX, int periodY,
               bool inclusive)
{
  const TGIS_Extent box = shape.ProjectedExtent();
  // Device Y grows downwards, so the top left corner takes YMax and the bottom right one YMin.
  const TPoint topLeft = tr.ToDevice(box.XMin, box.YMax);
  const TPoint bottomRight = tr.ToDevice(box.XMax, box.YMin);
  // An edge at or right of zero is kept. A negative one is cut to its remainder, which C++ keeps
  // negative: with period 8, -13 becomes -5, a whole period further on, so the tiles keep their
  // phase without starting far outside the window.
  const auto phase = [](std::int32_t edge, int period) { return edge >= 0 ? edge : edge % period; };
  const int extra = inclusive ? 1 : 0;
  return TRect{phase(topLeft.X, periodX), phase(topLeft.Y, periodY), std::min(clip.Right, bottomRight.X) + extra,
               std::min(clip.Bottom, bottomRight.Y) + extra};
}

// Draws one polygon on the viewer's canvas. Style and selection state come from shape, the
// vertices from drawable. The placed rings live in the viewer's shared draw, part and hole
// buffers, so PlaceRings has to run before any step that walks them, and a step that places points
// again replaces what the earlier steps used.
class TPolygonPainter
{
public:
  TPolygonPainter(TGIS_ShapePolygon &shape, TGIS_Shape &drawable, TGIS_Viewer &viewer, const TGIS_DrawTransform &tr)
      : shape(shape), drawable(drawable), viewer(viewer), canvas(*viewer.Canvas()), tr(tr),
        area(*shape.Params()->Area())
  {
  }

  // Sets up pens and bitmaps, then picks one fill: a symbol wins over a bitmap, a bitmap over a
  // hatch, and a solid or clear pattern goes to FillPlain. The outline symbol and the selection
  // come after the fill, because both write new points into the draw buffer that the fill and the
  // plain outlines still read.
  void Run()
  {
    PlaceRings();
    outlineBitmap = GisCanvasBitmapOf(area.OutlineBitmap());
    firstPass = {area.OutlineColor(), area.OutlineStyle(), outlineBitmap.get(), area.OutlinePattern()};
    // A broken outline with a back colour is drawn in two passes: first a solid line in the back
    // colour, then FillAndOutline lays the styled line over it, so that the gaps show the back
    // colour.
    if (area.OutlineStyle() != psSolid && area.OutlineBackcolor() != GIS_NO_COLOR)
      firstPass = {area.OutlineBackcolor(), psSolid, nullptr, bsSolid};
    outlineWidth = viewer.TwipsToPixels(area.OutlineWidth());
    fillBitmap = GisCanvasBitmapOf(area.Bitmap());

    if (!area.Symbol() && fillBitmap)
      FillWithBitmap();
    else if (!area.Symbol() && area.Pattern() != bsSolid && area.Pattern() != bsClear)
      FillWithHatch();
    else if (area.Symbol())
      FillWithSymbol();
    else
      FillPlain();

    if (area.OutlineSymbol())
      DrawOutlineSymbol();
    if (shape.IsSelected())
      DrawSelection();
  }

  // The selection exactly as Run gathers it, with the fill and outlines left out.
  void RunSelectionOnly()
  {
    PlaceRings();
    // DrawSelection reads only the width of the outline settings, so the pens and bitmaps can stay
    // unset here.
    outlineWidth = viewer.TwipsToPixels(area.OutlineWidth());
    DrawSelection();
  }

  // The canvas outlives the painter, so a clip region still set when a step is left by an
  // exception must not remain for the next shape.
  ~TPolygonPainter() { canvas.DeleteClipRgn(); }

private:
  std::span<const TPoint> Buffer() const { return viewer.DrawBuf(); }

  void PlaceRings()
  {
    canvas.ResetClipRgn();
    // Read after the reset, so that it holds the clip rectangle without a shape's region; the
    // fills return to it when their own region is done.
    savedClip = canvas.ClipRect();
    TGIS_Shape::SizeDrawBuffers(viewer, drawable);
    placedAny = drawable.PrepareDrawBuffer(0, placed);
  }

  // Hands on the offset and point count of each ring whose flag in the holes buffer is not zero.
  // The offset moves past the skipped rings as well, since their points are in the buffer too:
  // counts 5, 4, 6 with flags 1, 0, 1 give the calls (0, 5) and (9, 6).
  template <class Fn>
  void ForEachRing(Fn fn) const
  {
    std::int32_t offset = 0;
    for (std::int32_t index = 0; index < placed; ++index) {
      const std::int32_t count = viewer.PartsBuf()[std::size_t(index)];
      if (viewer.HolesBuf()[std::size_t(index)] != 0)
        fn(offset, count);
      offset += count;
    }
  }

  void SetPen(const TOutlinePen &pen, std::int32_t width)
  {
    canvas.SetOutlinePen(pen.Color, pen.Style, pen.Bitmap, pen.Pattern, width);
  }
  void ClearBrush() { canvas.SetFillBrush(area.Color(), nullptr, bsClear); }
  // Has to run before the outline is drawn: a line is centred on the ring, and a region left in
  // place would cut off its outer half.
  void RestoreClip()
  {
    canvas.DeleteClipRgn();
    canvas.SetClipRect(savedClip);
  }

  // The rings, each toggling coverage, as the canvas clip region. The rings go in unfilled: filled,
  // an antialiased canvas paints them into its selection bitmap instead of the region.
  void PolygonToClipRegion()
  {
    canvas.DeleteClipRgn();
    canvas.SetSelectionPen(0, psClear);
    ForEachRing([&](std::int32_t offset, std::int32_t count) {
      canvas.DrawSelectionPolygonEx(Buffer(), offset, count, AlternateRegions, IntoClipRegion);
    });
    canvas.SetClipRgn(savedClip);
  }

  // Draws the outline over a tiled fill. The brush is clear and the argument false, so the tiles
  // are not painted over. With an outline symbol nothing is done, as Run draws the symbols later.
  void OutlineAfterTiling()
  {
    if (area.OutlineSymbol())
      return;
    SetPen(firstPass, outlineWidth);
    ClearBrush();
    shape.AlignBrushOrigin(tr, area.OutlinePattern(), area.OutlineBitmap());
    FillAndOutline(false);
  }

  void FillWithBitmap()
  {
    PolygonToClipRegion();
    if (canvas.IsClipRgn()) {
      const TRect rect = TileRect(shape, tr, savedClip, fillBitmap->Width(), fillBitmap->Height(), true);
      canvas.Lock();
      canvas.FillClipRgn(rect, fillBitmap.get());
      canvas.Unlock();
    }
    RestoreClip();
    OutlineAfterTiling();
  }

  void FillWithHatch()
  {
    canvas.SetFillBrush(area.Color(), nullptr, area.Pattern());
    PolygonToClipRegion();
    // The hatch is painted as one plain rectangle that takes its form from the region alone, so
    // without a region it must not be drawn.
    if (canvas.IsClipRgn()) {
      shape.AlignBrushOrigin(tr, area.Pattern(), nullptr);
      const TRect rect = TileRect(shape, tr, savedClip, 8, 8, true);
      // A clear pen keeps the border of the rectangle out of the fill.
      canvas.SetOutlinePen(area.Color(), psClear, nullptr, bsSolid, 0);
      // Transparent mode leaves what lies under the gaps of the hatch visible.
      const int oldMode = canvas.SetBkMode(TransparentBackground);
      canvas.Rectangle(rect);
      canvas.SetBkMode(oldMode);
    }
    RestoreClip();
    OutlineAfterTiling();
  }

  void FillWithSymbol()
  {
    TGIS_SymbolAbstract &symbol = *area.Symbol();
    symbol.Prepare(&viewer, area.SymbolSize(), area.Color(), area.Color(), area.SymbolRotate(), 0,
                   gisLabelPositionMiddleCenter, false);
    PolygonToClipRegion();
    if (canvas.IsClipRgn()) {
      const std::int32_t gap = viewer.TwipsToPixels(area.SymbolGap());
      const std::int32_t tx = gap + symbol.MeasureWidth();
      const std::int32_t ty = gap + symbol.MeasureHeight();
      // Both steps must be positive, or the loops below would never end; a negative gap can bring
      // them to zero or less.
      if (area.SymbolSize() != 0 && tx > 0 && ty > 0) {
        const TRect rect = TileRect(shape, tr, savedClip, tx, ty, false);
        // Symbols are placed by their middle, so the loops run half a step past the right and
        // bottom edges: with tx 20 and Right 100, columns up to x = 110 are drawn. The 64-bit
        // counters cannot overflow when an edge lies near the int limit.
        for (std::int64_t y = rect.Top; y <= rect.Bottom + ty / 2; y += ty)
          for (std::int64_t x = rect.Left; x <= rect.Right + tx / 2; x += tx)
            symbol.Draw(int(x), int(y));
      }
    }
    RestoreClip();
    symbol.Unprepare();
    OutlineAfterTiling();
  }

  void FillPlain()
  {
    canvas.SetFillBrush(area.Color(), fillBitmap.get(), area.Pattern());
    SetPen(firstPass, area.OutlineSymbol() ? 0 : outlineWidth);
    shape.AlignBrushOrigin(tr, area.OutlinePattern(), area.OutlineBitmap());
    const int oldFill = canvas.SetPolyFillMode(WindingFill);
    const int oldMode = canvas.SetBkMode(TransparentBackground);
    FillAndOutline(area.Pattern() != bsClear);
    canvas.SetBkMode(oldMode);
    canvas.SetPolyFillMode(oldFill);
  }

  void DrawRings()
  {
    ForEachRing([&](std::int32_t offset, std::int32_t count) { canvas.Polygon(Buffer(), offset, count); });
  }

  // With one ring, or without a visible brush, a single polygon call per ring does both fill and
  // outline. Several filled rings cannot go that way, since a hole drawn by itself would be filled
  // as well; they are filled together first and then outlined one by one with a clear brush.
  void FillAndOutline(bool brushVisible)
  {
    if (placedAny && placed > 1 && brushVisible) {
      if (placed <= MaxRegionRings) {
        canvas.SetOutlinePen(area.Color(), psClear, nullptr, bsSolid, 0);
        // The rings are gathered into an empty region rather than none: when every ring is too
        // small to leave an area at this scale, the fill below must cover nothing, where a missing
        // region would leave the whole clip rectangle to it.
        canvas.CreateRectOutRgn(0, 0, 0, 0);
        ForEachRing([&](std::int32_t offset, std::int32_t count) {
          canvas.DrawPolygonWithRegions(Buffer(), offset, count, AlternateRegions);
        });
        canvas.SetOutRgn(savedClip);
        canvas.FillOutRgn();
        canvas.DeleteOutRgn();
        canvas.SetClipRect(savedClip);
      } else {
        canvas.PolygonNew(Buffer(), std::span<const int>(viewer.PartsBuf().data(), std::size_t(placed)), placed);
      }
      // The region fill needed a clear pen, so the outline pen is set again here. With an outline
      // symbol it stays clear, and the ring gets no plain line beneath the symbols.
      SetPen(area.OutlineSymbol() ? TOutlinePen{firstPass.Color, psClear, nullptr, bsSolid} : firstPass,
             area.OutlineSymbol() ? 0 : outlineWidth);
      shape.AlignBrushOrigin(tr, area.OutlinePattern(), area.OutlineBitmap());
      ClearBrush();
      DrawRings();
    } else {
      DrawRings();
    }
    // The second pass of a broken outline. Without a back colour firstPass already holds the
    // outline's own colour, so the comparison skips it and the line is not drawn twice.
    if (area.OutlineColor() != firstPass.Color && !area.OutlineSymbol()) {
      SetPen({area.OutlineColor(), area.OutlineStyle(), outlineBitmap.get(), area.OutlinePattern()}, outlineWidth);
      ClearBrush();
      const int oldMode = canvas.SetBkMode(TransparentBackground);
      DrawRings();
      canvas.SetBkMode(oldMode);
    }
  }

  void DrawOutlineSymbol()
  {
    TGIS_SymbolAbstract &symbol = *area.OutlineSymbol();
    symbol.Prepare(&viewer, area.OutlineWidth(), area.OutlineColor(), area.OutlineColor(),
                   area.OutlineSymbolRotate(), area.OutlineSymbolGap(), gisLabelPositionMiddleRight, false);
    const std::int32_t parts = drawable.GetNumParts();
    for (std::int32_t part = 0; part < parts; ++part) {
      std::int32_t count = 0;
      // Each part is placed alone at the start of the draw buffer, over the rings placed before.
      // An empty or unplaced part leaves count at 0 and is passed over.
      drawable.PreparePartDrawBuffer(1, part, count);
      if (count > 0)
        DrawPolylineWithSymbol(&viewer, &symbol, count);
    }
    symbol.Unprepare();
  }

  // Places the rings once more, with the tolerance for selections, then gathers the fill and a
  // widened outline before BuildSelectionRegion finishes them. At the end the clip region is
  // removed and the brush, pen and fill mode are reset.
  void DrawSelection()
  {
    const bool firstPlaced = placedAny;
    placedAny = drawable.PrepareDrawBuffer(shape.SelectionTolerance(drawable, tr), placed);
    const int oldFill = canvas.SetPolyFillMode(WindingFill);
    const std::int32_t w = viewer.TwipsToPixels(viewer.SelectionWidth());
    // The selection line covers the outline as well: a selection width of 2 pixels around an
    // outline of 3 gives a pen of 5.
    const std::int32_t p = w + outlineWidth;
    if (!viewer.SelectionOutlineOnly()) {
      // Several rings go through one region in which each toggles coverage, so holes stay
      // unselected; otherwise the ring is filled directly.
      if (firstPlaced && placed > 1) {
        canvas.CreateSelectionRegion();
        ForEachRing([&](std::int32_t offset, std::int32_t count) {
          canvas.SelectPolygonWithRegions(Buffer(), offset, count, AlternateRegions);
        });
        canvas.DrawSelectionRegion(savedClip);
        canvas.DeleteSelectionRegion(savedClip);
      } else {
        ForEachRing([&](std::int32_t offset, std::int32_t count) {
          canvas.DrawSelectionPolygonEx(Buffer(), offset, count, AlternateRegions, true);
        });
      }
    }
    if (p != 0) {
      canvas.SetSelectionPen(p, psSolid);
      ForEachRing([&](std::int32_t offset, std::int32_t count) {
        canvas.DrawSelectionPolylineEx(Buffer(), offset, count, p);
      });
    }
    canvas.BuildSelectionRegion(viewer.SelectionOutlineOnly(), true);
    canvas.DeleteClipRgn();
    canvas.ResetBrushAndPen();
    canvas.SetPolyFillMode(oldFill);
  }

  TGIS_ShapePolygon &shape;
  TGIS_Shape &drawable;
  TGIS_Viewer &viewer;
  TGIS_GDI &canvas;
  const TGIS_DrawTransform &tr;
  TGIS_ParamsArea &area;
  TRect savedClip{0, 0, 0, 0};
  bool placedAny = false;
  std::int32_t placed = 0;
  TOutlinePen firstPass{};
  std::int32_t outlineWidth = 0;
  std::unique_ptr<TBitmap> fillBitmap;
  std::unique_ptr<TBitmap> outlineBitmap;
};

} // namespace

std::int32_t TGIS_ShapePolygon::GetSmartSize() const
{
  auto &self = const_cast<TGIS_ShapePolygon &>(*this);
  TGIS_ParamsArea &area = *self.Params()->Area();
  return area.SmartSizeField().isEmpty() ? area.SmartSize() : GisSmartSizeFromField(self, area.SmartSizeField());
}

// Places the parts in the viewer's buffers and returns their number in partCount, which is set to
// 0 first so that a shape without a viewer reports none.
bool TGIS_ShapePolygon::PrepareDrawBuffer(std::int32_t tolerance, std::int32_t &partCount)
{
  partCount = 0;
  TGIS_Viewer *viewer = Viewer();
  if (!viewer)
    return false;
  const TGIS_DrawTransform tr = TGIS_DrawTransform::FromViewer(*viewer);
  partCount =
      TGIS_PartProjector(*this, tr).PlaceParts(viewer->DrawBuf(), viewer->PartsBuf(), &viewer->HolesBuf(), tolerance);
  return partCount > 0;
}

// Places a single part from index 0 of the draw buffer, whatever its position in the shape. A part
// index out of range, an empty part or a missing viewer gives False and a count of 0.
bool TGIS_ShapePolygon::PreparePartDrawBuffer(std::int32_t tolerance, std::int32_t part, std::int32_t &pointCount)
{
  pointCount = 0;
  TGIS_Viewer *viewer = Viewer();
  if (!viewer || part < 0 || part >= GetNumParts() || GetPartSize(part) == 0)
    return false;
  const TGIS_DrawTransform tr = TGIS_DrawTransform::FromViewer(*viewer);
  pointCount = TGIS_PartProjector(*this, tr).Place(viewer->DrawBuf(), 0, part, tolerance);
  return pointCount > 0;
}

void TGIS_ShapePolygon::Draw()
{
  WithPainter([](TPolygonPainter &painter) { painter.Run(); });
}

void TGIS_ShapePolygon::DrawSelectionOnly()
{
  if (IsSelected())
    WithPainter([](TPolygonPainter &painter) { painter.RunSelectionOnly(); });
}

// The painter keeps a reference to the transform, so tr is declared before it and is destroyed
// after it. Style and selection are taken from this shape even when the drawable handed in is
// another one.
template <class Run>
void TGIS_ShapePolygon::WithPainter(Run run)
{
  WithDrawableShape(*this, gisDrawWindowVisibleInch, [this, &run](TGIS_Viewer &viewer, TGIS_Shape &drawable) {
    const TGIS_DrawTransform tr = TGIS_DrawTransform::FromViewer(viewer);
    TPolygonPainter painter(*this, drawable, viewer, tr);
    run(painter);
  });
}

TGIS_Point TGIS_ShapePolygon::PrepareContour(TBitmap *bmp, std::int32_t margin) const
{
  // Below the projection lock level points are read in the viewer's system, so the extent has to
  // be the projected one to match them.
  const TGIS_Extent extent = LockLevel() < gisLockProjection ? ProjectedExtent() : Extent();
  return GisDrawShapeContour(*this, extent, bmp, margin, true);
}
