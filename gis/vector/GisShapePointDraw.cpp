// Drawing of the point kinds: each location as a marker figure or a symbol, with the selection
// frame of a selected shape; single points thinned by the marker's smart size.

#include "gis/render/GisGdi.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "gis/render/GisSymbols.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShapeDrawBuffer.h"
#include "gis/vector/GisShapeMultiPoint.h"
#include "gis/vector/GisShapePoint.h"
#include "gis/viewer/GisViewer.h"
#include "platform/vcl/Bitmap.h"

#include <cstdlib>

namespace {

// Draws markers of one style at device points: the symbol prepared once, or the pen and brush set
// once; the shape adds its selection frame around each.
class TMarkerPainter
{
public:
  // Chooses one of two ways of drawing for the painter's whole life. With a symbol, the symbol is
  // prepared and the pen and brush are left untouched; without one, they are set here for the
  // marker figure. The viewer must have a canvas, as it is dereferenced at once.
  TMarkerPainter(TGIS_Shape &shape, TGIS_Viewer &viewer, const TGIS_DrawTransform &tr, TGIS_ParamsMarker &marker)
      : shape(shape), viewer(viewer), marker(marker), pixels(viewer.TwipsToPixels(marker.Size()))
  {
    TGIS_GDI &canvas = *viewer.Canvas();
    symbol = marker.Symbol();
    if (symbol) {
      const double angle = shape.SymbolRotation(marker.SymbolRotate(), marker.SymbolRotateEx() != nullptr);
      symbol->Prepare(&viewer, marker.Size(), marker.OutlineColor(), marker.Color(), angle, 0,
                      gisLabelPositionMiddleCenter, true);
      return;
    }
    shape.AlignBrushOrigin(tr, marker.Pattern(), marker.Bitmap());
    // The canvas is handed plain pointers to these bitmaps, so the painter keeps them until its
    // last marker is drawn.
    fill = GisCanvasBitmapOf(marker.Bitmap());
    outline = GisCanvasBitmapOf(marker.OutlineBitmap());
    canvas.SetFillBrush(marker.Color(), fill.get(), marker.Pattern());
    canvas.SetOutlinePen(marker.OutlineColor(), marker.OutlineStyle(), outline.get(), marker.OutlinePattern(),
                         viewer.TwipsToPixels(marker.OutlineWidth()));
  }
  // Balances the Prepare of the constructor. Copying is disabled so that one Prepare cannot be
  // followed by two Unprepare calls.
  ~TMarkerPainter()
  {
    if (symbol)
      symbol->Unprepare();
  }
  TMarkerPainter(const TMarkerPainter &) = delete;
  TMarkerPainter &operator=(const TMarkerPainter &) = delete;

  void At(const TPoint &pt)
  {
    if (symbol) {
      symbol->Draw(pt.X, pt.Y);
      if (shape.IsSelected())
        shape.DrawMarkerSelection(pixels, pt, true);
    } else {
      // Called whether or not the shape is selected, because without a symbol this call draws the
      // marker figure too. After a symbol it is needed for the frame alone.
      shape.DrawMarkerSelection(pixels, pt, false);
    }
  }

private:
  TGIS_Shape &shape;
  TGIS_Viewer &viewer;
  TGIS_ParamsMarker &marker;
  std::int32_t pixels;
  TGIS_SymbolAbstract *symbol = nullptr;
  std::unique_ptr<TBitmap> fill;
  std::unique_ptr<TBitmap> outline;
};

} // namespace

// Params is not const, as it stamps the section with this shape, hence the cast. With no field set
// this gives 0, while the multipoint version falls back to the marker's fixed smart size.
std::int32_t TGIS_ShapePoint::GetSmartSize() const
{
  auto &self = const_cast<TGIS_ShapePoint &>(*this);
  const QString field = self.Params()->Marker()->SmartSizeField();
  return field.isEmpty() ? 0 : GisSmartSizeFromField(self, field);
}

std::int32_t TGIS_ShapeMultiPoint::GetSmartSize() const
{
  auto &self = const_cast<TGIS_ShapeMultiPoint &>(*this);
  TGIS_ParamsMarker &marker = *self.Params()->Marker();
  return marker.SmartSizeField().isEmpty() ? marker.SmartSize() : GisSmartSizeFromField(self, marker.SmartSizeField());
}

void TGIS_ShapePoint::Draw()
{
  if (IsHidden() || IsDeleted() || IsEmpty())
    return;
  TGIS_Viewer *viewer = Viewer();
  if (!viewer || !viewer->Canvas())
    return;
  TGIS_CanvasHandlesRelease release{viewer->Canvas()};
  TGIS_ParamsMarker &marker = *Params()->Marker();
  if (marker.Size() == 0)
    return;
  const TGIS_DrawTransform tr = TGIS_DrawTransform::FromViewer(*viewer);
  double x = 0, y = 0;
  if (!DrawPointAt(0, 0, x, y))
    return;
  const TPoint pt = tr.ToDevice(x, y);

  TGIS_LayerVector *layer = Layer();
  const std::int32_t smart = ignoreSmartSize ? 0 : viewer->TwipsToPixels(marker.SmartSize());
  const bool thinned = layer && !IsSelected() && layer->smartSizePointsDrawing;
  // A point is skipped when it lies closer than the smart size to the last drawn marker on both
  // axes. With a size of 10 and the last marker at 100,100, a point at 106,95 is skipped and one
  // at 110,100 is drawn. A size of 0 skips nothing. The 64-bit difference cannot overflow for
  // far-off device coordinates.
  if (thinned && std::abs(std::int64_t(pt.X) - layer->oldMarkerPointX) < smart &&
      std::abs(std::int64_t(pt.Y) - layer->oldMarkerPointY) < smart)
    return;

  {
    TMarkerPainter painter(*this, *viewer, tr, marker);
    painter.At(pt);
  }
  if (layer && layer->smartSizePointsDrawing) {
    // Only a drawn marker becomes the new reference, since a skipped one has returned above.
    // Selected points are never skipped, yet they move the reference as well.
    layer->oldMarkerPointX = pt.X;
    layer->oldMarkerPointY = pt.Y;
  }
}

void TGIS_ShapeMultiPoint::Draw()
{
  // The style comes from this shape and the coordinates from drawable, which need not be the same
  // object. One painter serves all points, so the symbol or pen is set up once, and no point is
  // thinned by smart size.
  WithDrawableShape(*this, gisDrawWindowCanvas, [this](TGIS_Viewer &viewer, TGIS_Shape &drawable) {
    TGIS_ParamsMarker &marker = *Params()->Marker();
    if (marker.Size() == 0)
      return;
    const TGIS_DrawTransform tr = TGIS_DrawTransform::FromViewer(viewer);
    TMarkerPainter painter(*this, viewer, tr, marker);
    const std::int32_t count = drawable.GetNumPoints();
    for (std::int32_t index = 0; index < count; ++index) {
      double x = 0, y = 0;
      if (drawable.DrawPointAt(0, index, x, y))
        painter.At(tr.ToDevice(x, y));
    }
  });
}
