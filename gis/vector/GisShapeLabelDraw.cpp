// Placing and drawing a shape's label: the culls that come before any text is measured (smart
// size, duplicates, the anchor's window, thinning), the canvas set-up, the rotation mode, and the
// trial of the style's box positions against the viewer's label register.
//
// Drawing never raises for data reasons: unreadable smart-size or position fields fall back to 0
// and UpRight, and a label that fits nowhere is simply not drawn.

#include "gis/core/GisColors.h"
#include "gis/core/GisGlobalOptions.h"
#include "gis/render/GisGdi.h"
#include "gis/render/GisGdiState.h"
#include "gis/render/GisLabelsArea.h"
#include "gis/core/GisParamsCodecs.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "gis/vector/GisShapeDrawing.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Bitmap.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace {

// The order in which a label's box positions are tried; Flow is a way of anchoring, no position.
constexpr std::array<TGIS_LabelPosition, 9> LabelTrialOrder = {
    gisLabelPositionMiddleCenter, gisLabelPositionMiddleRight, gisLabelPositionMiddleLeft,
    gisLabelPositionUpCenter,     gisLabelPositionDownCenter,  gisLabelPositionUpRight,
    gisLabelPositionUpLeft,       gisLabelPositionDownRight,   gisLabelPositionDownLeft};

// The box's top-left corner for a position around the base point (w, h: box size; off: offset).
TPoint LabelBoxCorner(TGIS_LabelPosition position, TPoint base, std::int32_t w, std::int32_t h, std::int32_t off)
{
  // Center and middle ignore the offset. With base (100, 50), a 40 by 10 box and offset 3, left,
  // center and right are 57, 80 and 103, and up, middle and down are 37, 45 and 53.
  const std::int32_t left = base.X - w - off, center = base.X - w / 2, right = base.X + off;
  const std::int32_t up = base.Y - h - off, middle = base.Y - h / 2, down = base.Y + off;
  switch (position) {
  case gisLabelPositionUpLeft:
    return {left, up};
  case gisLabelPositionUpCenter:
    return {center, up};
  case gisLabelPositionUpRight:
    return {right, up};
  case gisLabelPositionMiddleLeft:
    return {left, middle};
  case gisLabelPositionMiddleRight:
    return {right, middle};
  case gisLabelPositionDownLeft:
    return {left, down};
  case gisLabelPositionDownCenter:
    return {center, down};
  case gisLabelPositionDownRight:
    return {right, down};
  // MiddleCenter ends up here, so its box lies across the base point whatever the offset is.
  default:
    return {center, middle};
  }
}

// The labeling mode of the global option, read once per layer: "NO" 0, "BYFIELD" 1,
// "WITHANGLE" 2, "ALL" 3; anything else 1.
std::int32_t LabelingModeOf(TGIS_LayerVector *layer)
{
  static const auto read = [] {
    const QString option = GisGlobalOptions().Values(QStringLiteral("TGIS_Viewer.RotationMode.Labels"));
    return option == QLatin1String("NO")          ? 0
           : option == QLatin1String("WITHANGLE") ? 2
           : option == QLatin1String("ALL")       ? 3
                                                  : 1;
  };
  if (!layer)
    return read();
  // A negative mode means not read yet. Once it is stored, a later change of the global option
  // does not reach this layer unless the field is made negative again.
  if (layer->labelingMode < 0)
    layer->labelingMode = read();
  return layer->labelingMode;
}

// Puts the canvas rotation back however the label drawing ends.
struct TLabelTransformationReset
{
  TGIS_GDI &canvas;
  ~TLabelTransformationReset() { canvas.ResetTransformation(); }
};

} // namespace

// Returns true only when a box was drawn. The cheap rejections come first, and the canvas is
// touched only once the anchor is known to be usable.
bool TGIS_Shape::DrawLabel()
{
  if (IsHidden() || IsDeleted() || IsEmpty())
    return false;
  TGIS_Viewer *viewer = Viewer();
  if (!viewer)
    return false;
  TGIS_ParamsSectionVector &params = *Params();
  TGIS_ParamsLabel &labels = *params.Labels();
  // Written as a negated comparison so that a NaN zoom is refused along with zero and negative
  // ones; the zoom is a divisor further down.
  if (!labels.Visible() || !(viewer->Zoom() > 0))
    return false;
  TGIS_GDI *canvas = viewer->Canvas();
  if (!canvas)
    return false;
  TGIS_LayerVector *layer = Layer();
  const double zoom = viewer->Zoom();

  // Smart size: shapes too small on screen to carry a label.
  const std::int32_t threshold =
      labels.SmartSizeField().isEmpty() ? labels.SmartSize() : GisSmartSizeFromField(*this, labels.SmartSizeField());
  // A threshold of 0 switches the test off, and points are exempt because they have no size to
  // compare.
  if (threshold != 0 && ShapeType() != gisShapeTypePoint) {
    const TGIS_Extent projected = ProjectedExtent();
    // A multipoint with a single point, or with points in one row or column, has a zero side and
    // is kept whatever its size.
    const bool flatMultiPoint = ShapeType() == gisShapeTypeMultiPoint &&
                                (projected.XMax - projected.XMin == 0 || projected.YMax - projected.YMin == 0);
    const TGIS_Extent extent = Extent();
    const double factor = layer ? layer->SmartSizeFactor() : 1;
    // Compares width plus height, not the area. An extent of 30 by 10 at zoom 0.5 and factor 1
    // gives 20, so a threshold of 20 pixels already drops the label.
    if (!flatMultiPoint &&
        (extent.XMax - extent.XMin + extent.YMax - extent.YMin) * zoom * factor <= viewer->TwipsToPixels(threshold))
      return false;
  }

  const QString text = GetLabel();
  if (text.isEmpty())
    return false;
  TGIS_LabelsArea &area = viewer->LabelsReg();
  const bool fullPaint = viewer->FullPaint();
  // Only looks the text up. It is registered after a box has been found, so a label that fits
  // nowhere does not suppress the same text on another shape.
  if (fullPaint && !labels.Duplicates() && area.IsDuplicated(text))
    return false;

  TGIS_LabelPositions positions = labels.Position();
  // A position field replaces the style's positions for the box trial only; the Flow test below
  // still reads the style's own setting.
  if (const TGIS_ParamsField *positionEx = labels.PositionEx(); positionEx && !positionEx->Field().isEmpty()) {
    try {
      positions = ParseParamPosition(GetField(positionEx->Field()).AsString(), gisLabelPositionUpRight);
    } catch (const Exception &) {
      positions = gisLabelPositionUpRight;
    }
  }

  const std::int32_t boxWidth = viewer->TwipsToPixels(labels.Width());
  const std::int32_t boxHeight = viewer->TwipsToPixels(labels.Height());
  if (boxWidth <= 0 || boxHeight <= 0)
    return false;

  // The anchor: on the visible part of the shape when the label flows, else on the whole shape.
  TGIS_Point anchorMap{};
  if (fullPaint && labels.Position().testFlag(gisLabelPositionFlow)) {
    TGIS_DrawableShape visible = PrepareDrawShape(gisDrawWindowVisible);
    if (!visible || visible->IsEmpty())
      return false;
    anchorMap = visible->PointOnShape();
    if (IsOutsideDrawWindow(anchorMap, gisDrawWindowVisibleInner))
      return false;
  } else {
    anchorMap = PointOnShape();
    if (IsOutsideDrawWindow(anchorMap, gisDrawWindowCanvas))
      return false;
  }
  const TGIS_DrawTransform tr = TGIS_DrawTransform::FromViewer(*viewer);
  TPoint anchor{};
  if (!tr.TryToDevice(anchorMap.X, anchorMap.Y, anchor))
    return false;

  // Thinning: a label is dropped when its anchor is nearer than the gap on both axes to the last
  // one kept. With gap 20 and the last at (100, 100), (115, 110) is dropped and (115, 130) stays.
  // A gap of 0 drops nothing. The 64-bit difference cannot overflow.
  if (layer && layer->smartSizeLabelsDrawing) {
    const std::int32_t gap = viewer->TwipsToPixels(labels.SmartSize());
    if (std::abs(std::int64_t(anchor.X) - layer->oldLabelPointX) < gap &&
        std::abs(std::int64_t(anchor.Y) - layer->oldLabelPointY) < gap)
      return false;
    layer->oldLabelPointX = anchor.X;
    layer->oldLabelPointY = anchor.Y;
  }

  // Must be declared before the rotation is set, so that the early return for an empty measurement
  // and the case where no position fits also restore the canvas.
  TLabelTransformationReset resetAtEnd{*canvas};
  TFont font = labels.Font();
  font.SetColor(GisNonZeroColor(font.Color()));
  if (layer)
    font.SetCharset(TFontCharset(layer->Charset()));
  canvas->Font()->Assign(font);
  // Both bitmaps are handed to the canvas as raw pointers, so their owners stay in scope until the
  // frame has been drawn.
  std::unique_ptr<TBitmap> fillBitmap = GisCanvasBitmapOf(labels.Bitmap());
  std::unique_ptr<TBitmap> outlineBitmap = GisCanvasBitmapOf(labels.OutlineBitmap());
  canvas->SetFillBrush(labels.Color(), fillBitmap.get(), labels.Pattern());
  canvas->SetOutlinePen(labels.OutlineColor(), labels.OutlineStyle(), outlineBitmap.get(), labels.OutlinePattern(),
                        viewer->TwipsToPixels(labels.OutlineWidth()));

  double angle = labels.Rotate();
  const bool rotateFromField = labels.RotateEx() && !labels.RotateEx()->Field().isEmpty();
  const std::int32_t mode = LabelingModeOf(layer);
  // Mode 0 never adds the view's rotation and mode 3 always does. A style angle of 0.5 without a
  // rotation field stays 0.5 in mode 1, but turns with the view in mode 2.
  if (mode == 3 || (mode == 1 && rotateFromField) || (mode == 2 && (rotateFromField || angle != 0)))
    angle += viewer->RotationAngle();
  if (angle != 0)
    canvas->SetTransformation(angle, anchor.X, anchor.Y);

  const TSize measured = TGIS_LabelsArea::TextExtent(*canvas, text, TSize{boxWidth, boxHeight}, labels.Alignment());
  const std::int32_t w = std::min(measured.cx, boxWidth);
  const std::int32_t h = std::min(measured.cy, boxHeight);
  if (w <= 0 || h <= 0)
    return false;

  // Keeps the box clear of the symbol. A 16 pixel marker with a 1 pixel outline gives 9, a 30
  // pixel chart raises that to 15, and a 2 pixel label outline makes it 17.
  std::int32_t offset = 0;
  if (ShapeType() == gisShapeTypePoint || ShapeType() == gisShapeTypeMultiPoint)
    offset = viewer->TwipsToPixels(params.Marker()->Size()) / 2 + viewer->TwipsToPixels(params.Marker()->OutlineWidth());
  if (params.Chart()->Size() != 0 && !params.Chart()->Values().isEmpty())
    offset = std::max(offset, viewer->TwipsToPixels(params.Chart()->Size()) / 2);
  const std::int32_t labelOutline = viewer->TwipsToPixels(labels.OutlineWidth());
  offset += labelOutline;

  // Under a rotation the canvas origin is the anchor, so boxes are laid out around (0, 0);
  // otherwise they are in device coordinates.
  const TPoint base = angle != 0 ? TPoint{0, 0} : anchor;
  const double cosA = std::cos(angle), sinA = std::sin(angle);
  // Takes a box corner to the map: turn by the angle in radians, shift to the anchor, then invert
  // the view transform, where y runs the other way. At a quarter turn (10, 0) becomes (0, 10) from
  // the anchor.
  const auto toMap = [&](double x, double y) {
    if (angle != 0) {
      const double rx = x * cosA - y * sinA, ry = x * sinA + y * cosA;
      x = rx + anchor.X;
      y = ry + anchor.Y;
    }
    return TGIS_Point{tr.OriginX + (x - tr.OffsetX) / zoom, tr.OriginY - (y - tr.OffsetY) / zoom};
  };
  // Without a fill the label color would not show, so it serves as the shadow's color, provided it
  // differs from the font color in its low 24 bits.
  const bool shadow = labels.Pattern() == bsClear && !labels.Bitmap() && labels.Color() != clNone &&
                      (labels.Color() & 0xFFFFFF) != (font.Color() & 0xFFFFFF);

  // The fixed trial order decides which of the allowed positions wins; the first one that fits
  // ends the search.
  for (const TGIS_LabelPosition position : LabelTrialOrder) {
    if (!positions.testFlag(position))
      continue;
    TPoint corner = LabelBoxCorner(position, base, w, h, offset);
    if (layer && layer->OnLabelPos)
      layer->OnLabelPos(viewer, this, position, corner, TRect{corner.X, corner.Y, corner.X + w, corner.Y + h});
    // Built after the handler has run, so that a corner it changed is the one tested and drawn.
    const TRect box{corner.X, corner.Y, corner.X + w, corner.Y + h};
    // Outside a full paint, or with the allocator off, no space is claimed and the first allowed
    // position is taken. The register gets four map corners, because a rotated box is not an
    // upright rectangle.
    if (fullPaint && labels.Allocator() &&
        !area.AllocateEx(toMap(box.Left, box.Top), toMap(box.Right, box.Top), toMap(box.Right, box.Bottom),
                         toMap(box.Left, box.Bottom), layer ? layer->Serial() : 0, Uid()))
      continue;
    if (fullPaint && !labels.Duplicates())
      area.AddDuplicated(text);

    // The frame leaves room around the text: with an outline of 4, a box from 10 to 50 across is
    // drawn from 5 to 55, and one from 20 to 30 down from 17 to 33.
    const std::int32_t hw = labelOutline / 2;
    canvas->Rectangle(box.Left - hw - 3, box.Top - hw - 1, box.Right + hw + 3, box.Bottom + hw + 1);
    // The frame needed the canvas rotation; the text call receives the angle and anchor itself, so
    // the rotation is taken off first.
    if (angle != 0)
      canvas->ResetTransformation();
    if (shadow)
      canvas->Pen()->SetColor(labels.Color());
    TGIS_LabelsArea::TextOut(*canvas, text, box, shadow, labels.Alignment(), angle, anchor);
    return true;
  }
  return false;
}
