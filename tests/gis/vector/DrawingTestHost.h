#pragma once

#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "gis/viewer/GisViewer.h"
#include "tests/support/RecordingCanvas.h"

#include <memory>
#include <vector>

// A recording canvas that also keeps the selection rectangles drawn on it.
class TSelectionRecordingCanvasForDrawTests : public TRecordingCanvas
{
public:
  using TRecordingCanvas::TRecordingCanvas;
  void DrawSelectionRectangle(const TRect &rect, TColor color, bool selectionOutlineOnly) override
  {
    SelectionRects.push_back(rect);
    TRecordingCanvas::DrawSelectionRectangle(rect, color, selectionOutlineOnly);
  }
  std::vector<TRect> SelectionRects;
};

// The window a viewer draws into, as a test sees it: a client size and the canvas of a surface
// image; the previous device can be set to play a printing pass.
class TDrawHostViewerForDrawTests : public TGIS_Viewer
{
public:
  explicit TDrawHostViewerForDrawTests(TGIS_GDI &canvas, int width, int height)
      : surface(canvas), width(width), height(height)
  {
  }
  int32_t ControlClientWidth() const override { return width; }
  int32_t ControlClientHeight() const override { return height; }
  TGIS_GDI *GetCanvas() const override { return &surface; }
  void SetDeviceOldForTest(TGIS_Device device) { FDeviceOld = device; }
  void SetDeviceForTest(TGIS_Device device) { FDevice = device; }
  // A zoom the viewer's own setter would refuse (0: nothing may be drawn).
  void SetZoomForTest(double zoom) { FZoom = zoom; }

private:
  TGIS_GDI &surface;
  int width;
  int height;
};

// A 200 by 200 pixel scene whose map units are pixels: device (x, y) is map (x, 200 - y). The
// layer's extent is held at 0..200 by two hidden corner points.
struct TDrawSceneForDrawTests
{
  static constexpr int Size = 200;

  // The viewer draws on the recording canvas, or on the given one (an antialiased canvas).
  explicit TDrawSceneForDrawTests(TGIS_GDI *drawOn = nullptr)
      : canvas(Size, Size), viewer(drawOn ? *drawOn : canvas, Size, Size)
  {
    layer = static_cast<TGIS_LayerVector *>(viewer.Add(std::make_unique<TGIS_LayerVector>()));
    for (const TGIS_Point corner : {TGIS_Point{0, 0}, TGIS_Point{Size, Size}}) {
      TGIS_Shape *point = layer->CreateShape(gisShapeTypePoint);
      point->AddPart();
      point->AddPoint(corner);
      point->SetIsHidden(true);
    }
    Place();
  }
  // Zoom 1 with the map's top-left corner at the window's top-left.
  void Place()
  {
    viewer.RecalcExtent();
    viewer.SetRestrictedDrag(false);
    viewer.SetZoom(1);
    viewer.SetViewport(0, 0);
  }
  // The layer's selected section itself: without the stamp of the shape that read it last, so
  // that what a test sets goes into the layer's section and not into that shape's own.
  TGIS_ParamsSectionVector &Section()
  {
    TGIS_ParamsSectionVector *section = layer->Params();
    section->SetShape(nullptr);
    return *section;
  }
  TGIS_Shape *AddPolygon(const std::vector<std::vector<TGIS_Point>> &rings)
  {
    TGIS_Shape *shape = layer->CreateShape(gisShapeTypePolygon);
    for (const auto &ring : rings) {
      shape->AddPart();
      for (const TGIS_Point &p : ring)
        shape->AddPoint(p);
    }
    return shape;
  }
  // A rectangle given in device pixels (left, top, right, bottom).
  TGIS_Shape *AddDeviceRect(double left, double top, double right, double bottom)
  {
    return AddPolygon({{{left, Size - top}, {right, Size - top}, {right, Size - bottom}, {left, Size - bottom}}});
  }
  TGIS_Shape *AddPointAt(double deviceX, double deviceY)
  {
    TGIS_Shape *shape = layer->CreateShape(gisShapeTypePoint);
    shape->AddPart();
    shape->AddPoint(TGIS_Point{deviceX, Size - deviceY});
    return shape;
  }
  QImage Image() const { return canvas.Image(); }
  void ClearImage()
  {
    canvas.GetBitmap()->ImageForWriting().fill(Qt::white);
    canvas.Clear();
    canvas.SelectionRects.clear();
  }

  TSelectionRecordingCanvasForDrawTests canvas;
  TDrawHostViewerForDrawTests viewer;
  TGIS_LayerVector *layer = nullptr;
};
