#include "tests/ui/mapcontrol/MapControlTestSupport.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

// The map control on a screen of device-pixel ratio 2: the viewer and the mouse count in logical
// pixels, the surface holds the physical ones, and what the window shows lines up with both.

namespace {

constexpr int RatioForPixelRatioTest = 2;

QRgb RgbForPixelRatioTest(TColor _color)
{
  return qRgb(_color & 0xFF, (_color >> 8) & 0xFF, (_color >> 16) & 0xFF) & 0xFFFFFF;
}

// The first physical column on the middle row whose colour is not the one at the left edge.
int FirstColumnOfOtherColourForPixelRatioTest(const QImage &_image)
{
  const int row = _image.height() / 2;
  const QRgb left = _image.pixel(0, row) & 0xFFFFFF;
  for (int x = 1; x < _image.width(); ++x)
    if ((_image.pixel(x, row) & 0xFFFFFF) != left)
      return x;
  return -1;
}

// The bounding box of the physical pixels that differ between two images of one size.
QRect ChangedPixelsForPixelRatioTest(const QImage &_before, const QImage &_after)
{
  QRect box;
  for (int y = 0; y < _before.height(); ++y)
    for (int x = 0; x < _before.width(); ++x)
      if ((_before.pixel(x, y) & 0xFFFFFF) != (_after.pixel(x, y) & 0xFFFFFF))
        box |= QRect(x, y, 1, 1);
  return box;
}

class MapControlPixelRatioTest : public MapControlTest
{
protected:
  void SetUp() override
  {
    MapControlTest::SetUp();
    ASSERT_DOUBLE_EQ(Wnd->devicePixelRatioF(), RatioForPixelRatioTest);
  }
  // Red left of map x = 200, blue right of it, map (0, 0)-(400, 300) shown at zoom 1 (room to pan).
  void AddRedAndBlueHalves()
  {
    AddMapLayer("left", {-1000, -1000, 200, 1300}, clRed);
    AddMapLayer("right", {200, -1000, 1400, 1300}, clBlue);
    Wnd->FullExtent();
    Wnd->SetVisibleExtent({0, 0, 400, 300});
    Settle();
  }
};

} // namespace

TEST_F(MapControlPixelRatioTest, TheSurfaceHoldsThePhysicalPixelsOfTheLogicalClient)
{
  AddRedAndBlueHalves();
  EXPECT_EQ(Wnd->ControlClientWidth(), 400);
  EXPECT_EQ(Wnd->ControlClientHeight(), 300);
  EXPECT_DOUBLE_EQ(Wnd->Zoom(), 1.0);
  const QImage &surface = Wnd->Surface();
  EXPECT_EQ(surface.size(), QSize(400, 300) * RatioForPixelRatioTest);
  EXPECT_DOUBLE_EQ(surface.devicePixelRatio(), RatioForPixelRatioTest);
  // Map x = 200 is logical column 200, physical column 400, on the surface and on the screen.
  EXPECT_EQ(surface.pixel(10, 300) & 0xFFFFFF, RgbForPixelRatioTest(clRed));
  EXPECT_EQ(FirstColumnOfOtherColourForPixelRatioTest(surface), 400);
  EXPECT_EQ(surface.pixel(790, 300) & 0xFFFFFF, RgbForPixelRatioTest(clBlue));
  const QImage shown = Wnd->grab().toImage();
  EXPECT_EQ(shown.size(), surface.size());
  EXPECT_EQ(FirstColumnOfOtherColourForPixelRatioTest(shown), 400);
  // The map point under a logical window point is the same as at a ratio of 1.
  const TGIS_Point point = Wnd->ScreenToMapEx({100, 150});
  EXPECT_NEAR(point.X, 100, 1e-9);
}

TEST_F(MapControlPixelRatioTest, ADragMovesTheSurfaceByTheLogicalDistance)
{
  AddRedAndBlueHalves();
  Wnd->SetMode(gisDrag);
  Press({200, 150});
  MoveTo({150, 150});
  // While dragging (the drawn picture moved on the window) and after the full paint at the end.
  EXPECT_EQ(FirstColumnOfOtherColourForPixelRatioTest(Wnd->grab().toImage()), 300);
  Release({150, 150});
  EXPECT_EQ(FirstColumnOfOtherColourForPixelRatioTest(Wnd->Surface()), 300);
  EXPECT_EQ(FirstColumnOfOtherColourForPixelRatioTest(Wnd->grab().toImage()), 300);
}

TEST_F(MapControlPixelRatioTest, TheZoomFrameIsDrawnAroundTheLogicalRectangle)
{
  AddRedAndBlueHalves();
  Wnd->SetMode(gisZoom);
  const QImage before = Wnd->Surface().copy();
  Press({100, 50});
  MoveTo({300, 200});
  const QRect frame = ChangedPixelsForPixelRatioTest(before, Wnd->Surface());
  ASSERT_FALSE(frame.isEmpty());
  // Physical (200, 100)-(600, 400), give or take the frame's line width.
  EXPECT_NEAR(frame.left(), 200, 2);
  EXPECT_NEAR(frame.top(), 100, 2);
  EXPECT_NEAR(frame.right(), 600, 2);
  EXPECT_NEAR(frame.bottom(), 400, 2);
  Release({300, 200});
  EXPECT_DOUBLE_EQ(Wnd->Zoom(), 2.0);
}

TEST_F(MapControlPixelRatioTest, AResizeMakesTheSurfaceAnewAtTheRatio)
{
  AddRedAndBlueHalves();
  Wnd->resize(200, 150);
  Settle();
  EXPECT_EQ(Wnd->Surface().size(), QSize(200, 150) * RatioForPixelRatioTest);
  EXPECT_DOUBLE_EQ(Wnd->Surface().devicePixelRatio(), RatioForPixelRatioTest);
  // The same map in half the window: the boundary in the middle again.
  EXPECT_EQ(FirstColumnOfOtherColourForPixelRatioTest(Wnd->Surface()), 200);
}

namespace {

// A layer of one triangle whose long edge runs diagonally across the window.
class TDiagonalLayerForPixelRatioTest : public TMapControlTestLayer
{
public:
  TDiagonalLayerForPixelRatioTest() : TMapControlTestLayer("diagonal", {0, 0, 400, 300}, clRed) {}
  void Paint() override
  {
    TGIS_GDI *canvas = Viewer()->Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(FillColor);
    canvas->Pen()->SetStyle(psClear);
    const TGIS_Extent &e = SourceExtent;
    const TPoint triangle[] = {Viewer()->MapToScreen({e.XMin, e.YMax}), Viewer()->MapToScreen({e.XMax, e.YMin}),
                               Viewer()->MapToScreen({e.XMin, e.YMin})};
    canvas->Polygon(triangle);
  }
};

} // namespace

TEST_F(MapControlPixelRatioTest, ACachedMapIsDrawnAtThePhysicalResolution)
{
  ASSERT_TRUE(Wnd->CachedPaint());
  Wnd->Add(std::make_unique<TDiagonalLayerForPixelRatioTest>());
  Wnd->FullExtent();
  Wnd->SetVisibleExtent({0, 0, 400, 300});
  Settle();
  const QImage &surface = Wnd->Surface();
  ASSERT_EQ(surface.size(), QSize(800, 600));
  // Across the diagonal edge, each physical row ends the triangle at its own column: a map drawn
  // in logical pixels and stretched would repeat every row twice.
  int pairsAlike = 0;
  for (int y = 100; y < 500; y += 2)
    if (std::memcmp(surface.constScanLine(y), surface.constScanLine(y + 1), std::size_t(surface.bytesPerLine())) == 0)
      ++pairsAlike;
  EXPECT_EQ(pairsAlike, 0);
  EXPECT_EQ(surface.pixel(20, 580) & 0xFFFFFF, RgbForPixelRatioTest(clRed)) << "the triangle is drawn";
}

// The same on the antialiased canvas with the layer half transparent: the layer is drawn into a
// bitmap of its own and composited, and that bitmap holds the physical pixels too.
TEST_F(MapControlPixelRatioTest, ASemiTransparentLayerOnTheAntialiasedCanvasIsDrawnAtThePhysicalResolution)
{
  Wnd->SetGDIType(gisGDIPLUS);
  auto layer = std::make_unique<TDiagonalLayerForPixelRatioTest>();
  layer->SetTransparency(50);
  Wnd->Add(std::move(layer));
  Wnd->FullExtent();
  Wnd->SetVisibleExtent({0, 0, 400, 300});
  Settle();
  const QImage &surface = Wnd->Surface();
  ASSERT_EQ(surface.size(), QSize(800, 600));
  // A stretched half-resolution picture blurs the edge over six or more physical pixels of a row;
  // drawn at the physical resolution its antialiasing takes at most three.
  int widestEdge = 0;
  for (int y = 100; y < 500; ++y) {
    int blended = 0;
    for (int x = 0; x < surface.width(); ++x)
      if (const int green = qGreen(surface.pixel(x, y)); green > 140 && green < 242)
        ++blended;
    widestEdge = std::max(widestEdge, blended);
  }
  EXPECT_LE(widestEdge, 3);
  const QRgb inside = surface.pixel(20, 580);
  EXPECT_GT(qRed(inside), 200) << "the triangle is drawn";
  EXPECT_GT(qGreen(inside), 64) << "half transparent over the white paper";
}

