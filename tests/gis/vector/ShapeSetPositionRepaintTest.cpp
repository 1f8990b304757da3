// Moving a shape on a drawn layer repaints the place it left and the place it went to.

#include "tests/gis/vector/DrawingTestHost.h"

#include "platform/rtl/Types.h"

#include <gtest/gtest.h>

namespace {

// The drawing host that also keeps the window rectangles it is asked to repaint.
class TRepaintRecordingViewerForSetPosition : public TDrawHostViewerForDrawTests
{
public:
  using TDrawHostViewerForDrawTests::TDrawHostViewerForDrawTests;
  void ControlInvalidate(bool) override { ++WholeWindow; }
  void ControlInvalidateRect(const TRect &rect, bool) override { Rects.push_back(rect); }
  int WholeWindow = 0;
  std::vector<TRect> Rects;
};

bool RectCoversForSetPosition(const TRect &rect, int left, int top, int right, int bottom)
{
  return rect.Left <= left && rect.Top <= top && rect.Right >= right && rect.Bottom >= bottom;
}

} // namespace

TEST(ShapeSetPositionRepaint, TheOldAndTheNewPlaceAreRepaintedOnADirectLayer)
{
  constexpr int size = 200;
  TSelectionRecordingCanvasForDrawTests canvas(size, size);
  TRepaintRecordingViewerForSetPosition viewer(canvas, size, size);
  auto *layer = static_cast<TGIS_LayerVector *>(viewer.Add(std::make_unique<TGIS_LayerVector>()));
  TGIS_Shape *square = layer->CreateShape(gisShapeTypePolygon);
  square->AddPart();
  for (const TGIS_Point p : {TGIS_Point{20, 20}, TGIS_Point{40, 20}, TGIS_Point{40, 40}, TGIS_Point{20, 40}})
    square->AddPoint(p);
  TGIS_Shape *corner = layer->CreateShape(gisShapeTypePoint);
  corner->AddPart();
  corner->AddPoint(TGIS_Point{size, size});
  viewer.RecalcExtent();
  viewer.SetRestrictedDrag(false);
  viewer.SetZoom(1);
  viewer.SetViewport(0, 0);
  // An uncached top layer over a cached viewer draws straight onto the window, so only the
  // rectangles concerned are asked for.
  viewer.SetCachedPaint(true);
  viewer.SetFullPaint(false);
  layer->SetCachedPaint(false);
  ASSERT_TRUE(layer->DirectMode());

  square->SetPosition(TGIS_Point{130, 130}, nullptr, 0);

  EXPECT_NEAR(square->Centroid().X, 130, 1e-9);
  ASSERT_EQ(viewer.Rects.size(), 2u) << "whole-window repaints: " << viewer.WholeWindow;
  // Device (x, y) is map (x, 200 - y): the old square spans device 20..40 x 160..180, the new one
  // 120..140 x 60..80.
  EXPECT_TRUE(RectCoversForSetPosition(viewer.Rects[0], 20, 160, 40, 180));
  EXPECT_TRUE(RectCoversForSetPosition(viewer.Rects[1], 120, 60, 140, 80));
}
