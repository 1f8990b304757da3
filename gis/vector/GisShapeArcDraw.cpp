// Drawing of the arc kind: parts projected into the viewer's buffer, drawn with the line style
// (outline under the line, pen or symbol) and a selection outline; the label buffer, labels that
// follow the line part by part, and the contour picture.

#include "gis/render/GisArcLabel.h"
#include "gis/render/GisGdi.h"
#include "gis/render/GisGdi32.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisLabelsArea.h"
#include "gis/render/GisParamsSection.h"
#include "gis/render/GisSymbols.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShapeArc.h"
#include "gis/vector/GisShapeDrawBuffer.h"
#include "gis/viewer/GisViewer.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/rtl/Math.h"
#include "platform/vcl/Bitmap.h"

#include <algorithm>
#include <cmath>

namespace {

// Background mode under which the gaps of a dashed pen leave what is already drawn visible.
constexpr int TransparentBackground = 1;
// Fill mode under which areas that overlap in the same direction stay filled instead of cancelling
// out.
constexpr int WindingFill = 2;


} // namespace

// A field name in the line parameters takes precedence over the fixed size, so the size can differ
// from shape to shape. The cast is there because the parameters are reached through a non-const
// object.
std::int32_t TGIS_ShapeArc::GetSmartSize() const
{
  auto &self = const_cast<TGIS_ShapeArc &>(*this);
  TGIS_ParamsLine &line = *self.Params()->Line();
  return line.SmartSizeField().isEmpty() ? line.SmartSize() : GisSmartSizeFromField(self, line.SmartSizeField());
}

// Places the parts one after another in the viewer's draw buffer and their point counts in its
// parts buffer. Both are shared, so the next shape prepared overwrites them.
bool TGIS_ShapeArc::PrepareDrawBuffer(std::int32_t tolerance, std::int32_t &partCount)
{
  partCount = 0;
  TGIS_Viewer *viewer = Viewer();
  if (!viewer)
    return false;
  const TGIS_DrawTransform tr = TGIS_DrawTransform::FromViewer(*viewer);
  partCount = TGIS_PartProjector(*this, tr).PlaceParts(viewer->DrawBuf(), viewer->PartsBuf(), nullptr, tolerance);
  return partCount > 0;
}

// Places a single part at the start of the shared draw buffer, over whatever was there; the caller
// has to use the points before preparing the next part.
bool TGIS_ShapeArc::PreparePartDrawBuffer(std::int32_t tolerance, std::int32_t part, std::int32_t &pointCount)
{
  pointCount = 0;
  TGIS_Viewer *viewer = Viewer();
  if (!viewer || part < 0 || part >= GetNumParts() || GetPartSize(part) == 0)
    return false;
  const TGIS_DrawTransform tr = TGIS_DrawTransform::FromViewer(*viewer);
  pointCount = TGIS_PartProjector(*this, tr).PlaceWithinLimit(viewer->DrawBuf(), 0, part, tolerance);
  return pointCount > 0;
}

void TGIS_ShapeArc::Draw()
{
  // The geometry comes from the drawable shape, which need not be this object, while the style and
  // the selected state are read from this one.
  WithDrawableShape(*this, gisDrawWindowVisibleInch, [this](TGIS_Viewer &viewer, TGIS_Shape &drawable) {
    TGIS_GDI &canvas = *viewer.Canvas();
    SizeDrawBuffers(viewer, drawable);
    const TGIS_DrawTransform tr = TGIS_DrawTransform::FromViewer(viewer);
    TGIS_ParamsLine &line = *Params()->Line();
    const std::int32_t width = viewer.TwipsToPixels(line.Width());
    const std::int32_t outlineWidth = viewer.TwipsToPixels(line.OutlineWidth());
    // These pictures must outlive the loop, since the pens are given bare pointers to them.
    const std::unique_ptr<TBitmap> lineBitmap = GisCanvasBitmapOf(line.Bitmap());
    const std::unique_ptr<TBitmap> outlineBitmap = GisCanvasBitmapOf(line.OutlineBitmap());
    TGIS_SymbolAbstract *symbol = line.Symbol();

    const std::int32_t numParts = drawable.GetNumParts();
    for (std::int32_t part = 0; part < numParts; ++part) {
      std::int32_t count = 0;
      if (!drawable.PreparePartDrawBuffer(0, part, count))
        continue;
      // The buffer may be longer than this part, so the view is cut to the points just placed.
      const std::span<const TPoint> points(viewer.DrawBuf().data(), std::size_t(count));
      if (line.OutlineWidth() != 0) {
        AlignBrushOrigin(tr, line.OutlinePattern(), line.OutlineBitmap());
        // A plain line gets its outline in every paint, a line with a symbol only during an
        // incremental one.
        if (!(symbol && !viewer.InIncrementalPaint())) {
          // The outline is a wider stroke under the line: with a line of 4 pixels and an outline
          // of 2 the pen is 8 wide, leaving 2 pixels showing on each side once the line covers the
          // middle.
          canvas.SetOutlinePen(line.OutlineColor(), line.OutlineStyle(), outlineBitmap.get(), line.OutlinePattern(),
                               width + 2 * outlineWidth);
          canvas.Polyline(points, count);
        }
      }
      if (symbol) {
        symbol->Prepare(&viewer, line.Width(), line.OutlineColor(), line.Color(), line.SymbolRotate(), line.SymbolGap(),
                        gisLabelPositionMiddleCenter, false);
        // Prepare and Unprepare must stay paired, so the symbol is released before an exception
        // travels on.
        try {
          DrawPolylineWithSymbol(&viewer, symbol, count);
        } catch (...) {
          symbol->Unprepare();
          throw;
        }
        symbol->Unprepare();
      } else {
        AlignBrushOrigin(tr, line.Pattern(), line.Bitmap());
        canvas.SetLinePen(line.Color(), line.Style(), lineBitmap.get(), line.Pattern(), width, outlineWidth);
        const int oldMode = canvas.SetBkMode(TransparentBackground);
        canvas.Polyline(points, count);
        canvas.SetBkMode(oldMode);
      }
    }

    // This has to wait until the parts are drawn: it refills the shared draw buffer, and the
    // selection belongs on top of the whole line.
    if (IsSelected())
      GatherSelection(viewer, drawable, tr, width);
  });
}

// Repeats the selection step of Draw with the same line width, so the outline falls in the same
// place without the line being drawn again.
void TGIS_ShapeArc::DrawSelectionOnly()
{
  if (!IsSelected())
    return;
  WithDrawableShape(*this, gisDrawWindowVisibleInch, [this](TGIS_Viewer &viewer, TGIS_Shape &drawable) {
    SizeDrawBuffers(viewer, drawable);
    const TGIS_DrawTransform tr = TGIS_DrawTransform::FromViewer(viewer);
    GatherSelection(viewer, drawable, tr, viewer.TwipsToPixels(Params()->Line()->Width()));
  });
}

void TGIS_ShapeArc::GatherSelection(TGIS_Viewer &viewer, TGIS_Shape &drawable, const TGIS_DrawTransform &tr,
                                    std::int32_t width)
{
  TGIS_GDI &canvas = *viewer.Canvas();
  std::int32_t placed = 0;
  // If nothing can be placed the count stays 0 and the loop below draws nothing, so the result
  // needs no check.
  drawable.PrepareDrawBuffer(SelectionTolerance(drawable, tr), placed);
  const int oldFill = canvas.SetPolyFillMode(WindingFill);
  // The floor of 2 pixels keeps the selection visible on very thin lines: a width of 0 plus 1
  // gives 2.
  const std::int32_t selectionWidth = std::max<std::int32_t>(width + viewer.TwipsToPixels(viewer.SelectionWidth()), 2);
  canvas.SetSelectionPen(selectionWidth, psSolid);
  // Parts lie back to back in the buffer, so each starts where the counts before it end. Counts of
  // 5, 1 and 3 give offsets 0, 5 and 6; the single point is not drawn but still moves the offset.
  std::int32_t offset = 0;
  for (std::int32_t index = 0; index < placed; ++index) {
    const std::int32_t count = viewer.PartsBuf()[std::size_t(index)];
    if (count > 1)
      canvas.DrawSelectionPolylineEx(viewer.DrawBuf(), offset, count, selectionWidth);
    offset += count;
  }
  canvas.ResetBrushAndPen();
  canvas.SetPolyFillMode(oldFill);
}

void TGIS_ShapeArc::PrepareDrawBufLabel(std::int32_t part, std::int32_t &pointCount)
{
  pointCount = 0;
  TGIS_Viewer *viewer = Viewer();
  if (!viewer || part < 0 || part >= GetNumParts())
    return;
  const std::int32_t size = GetPartSize(part);
  if (size == 0)
    return;
  const TGIS_DrawTransform tr = TGIS_DrawTransform::FromViewer(*viewer);
  std::vector<TPoint> &buf = viewer->DrawBuf();
  // The shared buffer is only enlarged here, so pointCount, not the buffer's size, tells how many
  // points are valid.
  if (buf.size() < std::size_t(size))
    buf.resize(std::size_t(size));
  TPoint last{0, 0};
  for (std::int32_t j = 0; j < size; ++j) {
    double x = 0, y = 0;
    TPoint pt;
    if (!DrawPointAt(part, j, x, y) || !tr.TryToDevice(x, y, pt))
      continue;
    if (pointCount > 0) {
      const double dx = double(pt.X) - last.X;
      const double dy = double(pt.Y) - last.Y;
      // The distance is taken from the last point kept, so short steps add up: of pixels 0, 3 and
      // 6 on a row, 3 is dropped and 6 is kept. The part's last vertex has no exception and may be
      // dropped as well.
      if (Round(std::sqrt(dx * dx + dy * dy)) < 5)
        continue;
    }
    buf[std::size_t(pointCount++)] = pt;
    last = pt;
  }
}

bool TGIS_ShapeArc::DrawLabel()
{
  // Labels follow the line only in a full paint (the register is filled anew) and when the
  // application does not place them itself; every other label is placed around a point.
  TGIS_Viewer *viewer = Viewer();
  TGIS_LayerVector *layer = Layer();
  if (IsHidden() || IsDeleted() || IsEmpty() || !viewer || !viewer->FullPaint() ||
      (layer && layer->OnLabelPos))
    return TGIS_Shape::DrawLabel();
  TGIS_ParamsLabel &labels = *Params()->Labels();
  if (labels.Alignment() != gisLabelAlignmentFollow)
    return TGIS_Shape::DrawLabel();
  if (!labels.Visible())
    return false;

  TGIS_DrawableShape prepared = PrepareDrawShape(gisDrawWindowVisibleInch);
  // Placing text along the line needs an arc, so a missing shape or one of another kind ends here
  // with no label.
  auto *preparedArc = prepared ? dynamic_cast<TGIS_ShapeArc *>(prepared.get()) : nullptr;
  if (!preparedArc)
    return false;
  const QString text = GetLabel();
  if (text.isEmpty())
    return false;
  TGIS_LabelsArea &area = viewer->LabelsReg();
  const bool duplicates = labels.Duplicates();
  bool placed = false;
  for (std::int32_t part = 0; part < preparedArc->GetNumParts(); ++part) {
    // The text is registered once a part has been labelled, so with duplicates off the next part
    // stops here and the shape gets one label at most. With duplicates on, each part may get its
    // own.
    if (!duplicates && area.IsDuplicated(text))
      break;
    if (DrawLabelAlongArc(*this, *preparedArc, part, text)) {
      placed = true;
      if (!duplicates)
        area.AddDuplicated(text);
    }
  }
  return placed;
}

namespace {

// The parts fitted into the bitmap (Y not flipped) as one poly-line or poly-polygon in silver.
TGIS_Point DrawContour(const TGIS_Shape &shape, const TGIS_Extent &extent, TBitmap *bmp, std::int32_t margin,
                       bool filled)
{
  // A line that is exactly horizontal or vertical has no height or width to scale by, so nothing
  // is drawn and the scales come back as zero.
  if (!bmp || extent.XMax - extent.XMin == 0 || extent.YMax - extent.YMin == 0)
    return TGIS_Point{0, 0};
  // The two axes are scaled separately, so the shape fills the bitmap and its proportions may
  // change. A width of 100 with margin 10 and an X range of 0 to 40 gives sx = 80 / 40 = 2, and X
  // = 40 lands on pixel 90.
  const double sx = (bmp->Width() - 2.0 * margin) / (extent.XMax - extent.XMin);
  const double sy = (bmp->Height() - 2.0 * margin) / (extent.YMax - extent.YMin);
  std::vector<TPoint> points;
  std::vector<int> parts;
  for (std::int32_t part = 0; part < shape.GetNumParts(); ++part) {
    const std::int32_t size = shape.GetPartSize(part);
    for (std::int32_t j = 0; j < size; ++j) {
      const TGIS_Point p = shape.GetPoint(part, j);
      points.push_back(TPoint{std::int32_t(Round((p.X - extent.XMin) * sx)) + margin,
                              std::int32_t(Round((p.Y - extent.YMin) * sy)) + margin});
    }
    // The points form one flat list, so these counts are what tells the canvas where a part ends.
    parts.push_back(size);
  }
  TGIS_GDI32 canvas(bmp);
  canvas.SetLinePen(clSilver, psSolid, nullptr, bsSolid, 3);
  canvas.SetFillBrush(clBlack, nullptr, bsSolid);
  if (filled)
    canvas.PolyPolygon(points, parts, int(parts.size()));
  else
    canvas.PolyPolyline(points, parts, int(parts.size()));
  // With the scales, the extent and the margin a caller can work out where any coordinate lies in
  // the picture.
  return TGIS_Point{sx, sy};
}

} // namespace

// Gives code outside this unit access to the contour drawing, with a choice between filled areas
// and open lines.
TGIS_Point GisDrawShapeContour(const TGIS_Shape &shape, const TGIS_Extent &extent, TBitmap *bmp,
                               std::int32_t margin, bool filled)
{
  return DrawContour(shape, extent, bmp, margin, filled);
}

TGIS_Point TGIS_ShapeArc::PrepareContour(TBitmap *bmp, std::int32_t margin) const
{
  return DrawContour(*this, ProjectedExtent(), bmp, margin, false);
}
