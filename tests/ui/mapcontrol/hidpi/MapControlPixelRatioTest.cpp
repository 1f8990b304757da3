#include "tests/ui/mapcontrol/MapControlTestSupport.h"

#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <vector>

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


namespace {

// A line of many short segments rising slowly to the right, one vertex per map unit: drawn in
// screen pixels its vertices fall on every second device row, drawn in device pixels on every one.
constexpr double LineRiseForPixelRatioTest = 0.05;
constexpr double LineStartForPixelRatioTest = 150.25;

TGIS_LayerVector *AddSlopedLineForPixelRatioTest(TGIS_ViewerWnd &_wnd)
{
  auto *layer = static_cast<TGIS_LayerVector *>(_wnd.Add(std::make_unique<TGIS_LayerVector>()));
  layer->Params()->Line()->SetColor(clBlack);
  layer->Params()->Line()->SetWidth(-1);
  TGIS_Shape *shape = layer->CreateShape(gisShapeTypeArc);
  shape->Lock(gisLockExtent);
  shape->AddPart();
  for (int x = -10; x <= 410; ++x)
    shape->AddPoint(TGIS_Point{double(x), LineStartForPixelRatioTest + LineRiseForPixelRatioTest * x});
  shape->Unlock();
  layer->RecalcExtent();
  return layer;
}

// How much of a white pixel the black line covers, 0 to 1.
double CoverageForPixelRatioTest(QRgb _pixel)
{
  return (255.0 - qGray(_pixel)) / 255.0;
}

} // namespace

// The antialiased canvas (the project window's) on a screen of ratio 2: the line lies where the
// map puts it to within the rounding of one device pixel, with partly covered pixels along it,
// rather than moving in steps of two device rows.
TEST_F(MapControlPixelRatioTest, ASlopedLineFollowsTheMapInDevicePixels)
{
  Wnd->SetGDIType(gisGDIPLUS);
  AddSlopedLineForPixelRatioTest(*Wnd);
  Wnd->SetVisibleExtent({0, 0, 400, 300});
  Settle();
  ASSERT_DOUBLE_EQ(Wnd->Zoom(), 1.0);
  const QImage &surface = Wnd->Surface();
  ASSERT_EQ(surface.size(), QSize(800, 600));
  // Per device column, the line's centre (coverage-weighted row middle) less the map's straight
  // line through the device pixels; the constant part is how the pen sits on its coordinate.
  std::vector<double> offsets;
  int partlyCoveredOnOddRows = 0;
  for (int x = 20; x < 780; ++x) {
    double weight = 0;
    double moment = 0;
    for (int y = 0; y < surface.height(); ++y) {
      const double coverage = CoverageForPixelRatioTest(surface.pixel(x, y));
      weight += coverage;
      moment += coverage * (y + 0.5);
      if (coverage > 0.1 && coverage < 0.9 && y % 2 == 1)
        ++partlyCoveredOnOddRows;
    }
    ASSERT_GT(weight, 0.5) << "the line crosses device column " << x;
    const double mapX = (x + 0.5) / RatioForPixelRatioTest;
    const double deviceY = (300 - (LineStartForPixelRatioTest + LineRiseForPixelRatioTest * mapX)) * RatioForPixelRatioTest;
    offsets.push_back(moment / weight - deviceY);
  }
  const auto [low, high] = std::minmax_element(offsets.begin(), offsets.end());
  // Vertices rounded to device pixels stray within one device row (0.85 here); rounded to screen
  // pixels, within two (1.85).
  EXPECT_LT(*high - *low, 1.35);
  EXPECT_GT(partlyCoveredOnOddRows, 100) << "the line is antialiased at the device resolution";
}

// Identifying a feature counts in screen pixels after a paint in device pixels, as at ratio 1.
TEST_F(MapControlPixelRatioTest, AClickIdentifiesTheFeatureUnderItsScreenPoint)
{
  Wnd->SetGDIType(gisGDIPLUS);
  auto *layer = static_cast<TGIS_LayerVector *>(Wnd->Add(std::make_unique<TGIS_LayerVector>()));
  const auto addSquare = [layer](double _left, double _right) {
    TGIS_Shape *shape = layer->CreateShape(gisShapeTypePolygon);
    shape->Lock(gisLockExtent);
    shape->AddPart();
    for (const TGIS_Point &corner : {TGIS_Point{_left, 0}, TGIS_Point{_right, 0}, TGIS_Point{_right, 300},
                                     TGIS_Point{_left, 300}})
      shape->AddPoint(corner);
    shape->Unlock();
    return shape->Uid();
  };
  const int32_t left = addSquare(0, 200);
  const int32_t right = addSquare(200, 400);
  layer->RecalcExtent();
  Wnd->SetVisibleExtent({0, 0, 400, 300});
  Settle();
  ASSERT_EQ(Wnd->Surface().size(), QSize(800, 600));
  ASSERT_DOUBLE_EQ(Wnd->Zoom(), 1.0);
  ASSERT_DOUBLE_EQ(Wnd->PixelScale(), 1.0);
  struct Click
  {
    TPoint at;
    int32_t uid;
  };
  for (const Click &click : {Click{{50, 150}, left}, Click{{198, 20}, left}, Click{{202, 280}, right},
                             Click{{390, 150}, right}}) {
    TGIS_Shape *shape = Wnd->Locate(Wnd->ScreenToMap(click.at), 0.5 / Wnd->Zoom());
    ASSERT_NE(shape, nullptr) << click.at.X;
    EXPECT_EQ(shape->Uid(), click.uid) << click.at.X;
  }
}
