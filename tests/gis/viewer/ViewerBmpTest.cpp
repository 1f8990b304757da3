// The off-screen viewer: its bitmap, background, border, scroll and zoom steps and the change
// notifications around each drawing.

#include "ViewerTestSupport.h"

#include "gis/core/GisSubscribe.h"
#include "gis/render/GisGdi.h"
#include "gis/viewer/GisTiledBackground.h"
#include "gis/viewer/GisViewerBmp.h"
#include "platform/vcl/Bitmap.h"

#include <QImage>

namespace {

// A layer that fills its whole extent with one colour on the viewer's canvas.
class TBmpTestBoxLayer : public TTestLayer
{
public:
  // TColor keeps red in its lowest byte, so TColor(0x0000FF) is red and BmpTestPixel reads it back
  // as 0xFF0000.
  TBmpTestBoxLayer(const QString &_name, const TGIS_Extent &_extent, TColor _color)
      : TTestLayer(_name, _extent), FillColor(_color)
  {
  }
  // Works only once the layer belongs to a viewer, because canvas and scale come from there. The
  // count lets a test tell how often a drawing reached the layer.
  void Paint() override
  {
    ++Painted;
    TGIS_GDI *canvas = Viewer()->Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(FillColor);
    canvas->FillRect(Viewer()->MapToScreenRect(ProjectedExtent()));
  }
  TColor FillColor;
  int Painted = 0;
};

// Drops the alpha byte, so results compare directly with 0xRRGGBB whatever the bitmap stores
// there.
QRgb BmpTestPixel(const TGIS_ViewerBmp &_viewer, int _x, int _y)
{
  return _viewer.Bitmap()->Image().pixel(_x, _y) & 0xFFFFFF;
}

// Keeps just the event numbers in the order they arrive; sender and data are ignored.
class TBmpTestSubscriber : public IGIS_Subscribe
{
public:
  void SubscribedEvent(TGIS_Object *, int32_t _event, void *) override { Events.push_back(_event); }
  std::vector<int32_t> Events;
};

} // namespace

TEST(GisViewerBmp, CreateGivesAWhiteSingleBorderedBitmap)
{
  TGIS_ViewerBmp viewer;
  ASSERT_NE(viewer.Bitmap(), nullptr);
  EXPECT_EQ(viewer.Bitmap()->Width(), 320);
  EXPECT_EQ(viewer.Bitmap()->Height(), 240);
  EXPECT_EQ(viewer.Bitmap()->PixelFormat(), pf24bit);
  EXPECT_EQ(viewer.Color(), TColor(0xFFFFFF));
  EXPECT_EQ(viewer.BorderStyle(), bsSingle);
  EXPECT_EQ(viewer.Device(), gisDeviceBitmap);
  EXPECT_FALSE(viewer.IncrementalPaint());
  EXPECT_TRUE(viewer.FullPaint());
  EXPECT_EQ(viewer.ClientWidth(), 320);
  EXPECT_EQ(viewer.ClientHeight(), 240);

  viewer.SetColor(TColor(0x00FF00));
  viewer.Clear();
  EXPECT_EQ(BmpTestPixel(viewer, 0, 0), 0x00FF00u);
  // The last column and row, to show that Clear fills the bitmap right up to its edges.
  EXPECT_EQ(BmpTestPixel(viewer, 319, 239), 0x00FF00u);
}

TEST(GisViewerBmp, DrawBorderFramesTheBitmapInBlackUnlessSwitchedOff)
{
  TGIS_ViewerBmp viewer(40, 30);
  viewer.Clear();
  viewer.SetBorderStyle(bsNone);
  viewer.DrawBorder();
  EXPECT_EQ(BmpTestPixel(viewer, 0, 0), 0xFFFFFFu);

  viewer.SetBorderStyle(bsSingle);
  viewer.DrawBorder();
  for (const auto &[x, y] : std::vector<std::pair<int, int>>{{0, 0}, {39, 0}, {0, 29}, {39, 29}, {20, 0}, {0, 15}})
    EXPECT_EQ(BmpTestPixel(viewer, x, y), 0x000000u) << x << "," << y;
  // The frame is one pixel wide: the pixel diagonally inside the corner keeps the background.
  EXPECT_EQ(BmpTestPixel(viewer, 1, 1), 0xFFFFFFu);
  EXPECT_EQ(BmpTestPixel(viewer, 20, 15), 0xFFFFFFu);
}

// A page step is nine tenths of the window and a line step one fifth. For 400 x 300 pixels that is
// 360 and 270, or 80 and 60. At zoom 1 a pixel equals a map unit, so the centre moves by the same
// numbers. Map Y grows upwards, hence the positive values for up.
TEST(GisViewerBmp, ScrollingMovesByPageAndLineSteps)
{
  TGIS_ViewerBmp viewer(400, 300);
  viewer.SetRestrictedDrag(false);
  viewer.Add(std::make_unique<TTestLayer>(QStringLiteral("box"), TGIS_Extent{0, 0, 4000, 3000}));
  viewer.SetZoom(1.0);
  const TGIS_Point centre = viewer.Center();

  viewer.ScrollPgRight();
  EXPECT_NEAR(viewer.Center().X - centre.X, 360.0, 1e-6);
  EXPECT_NEAR(viewer.Center().Y - centre.Y, 0.0, 1e-6);
  viewer.ScrollUp();
  EXPECT_NEAR(viewer.Center().Y - centre.Y, 60.0, 1e-6);

  struct TStep
  {
    void (TGIS_ViewerBmp::*Scroll)();
    double Dx, Dy;
  };
  const TStep steps[] = {
      {&TGIS_ViewerBmp::ScrollPgUp, 0, 270},    {&TGIS_ViewerBmp::ScrollPgDn, 0, -270},
      {&TGIS_ViewerBmp::ScrollPgLeft, -360, 0}, {&TGIS_ViewerBmp::ScrollDn, 0, -60},
      {&TGIS_ViewerBmp::ScrollRight, 80, 0},    {&TGIS_ViewerBmp::ScrollLeft, -80, 0},
  };
  for (const TStep &step : steps) {
    // The centre is read again before each step, so the order of the steps does not affect the
    // expected differences.
    const TGIS_Point before = viewer.Center();
    (viewer.*step.Scroll)();
    EXPECT_NEAR(viewer.Center().X - before.X, step.Dx, 1e-6);
    EXPECT_NEAR(viewer.Center().Y - before.Y, step.Dy, 1e-6);
  }
}

// With no layer added, scrolling must leave both the centre and the viewport exactly as they were.
TEST(GisViewerBmp, ScrollingAnEmptyViewerChangesNothing)
{
  TGIS_ViewerBmp viewer(400, 300);
  const TGIS_Point centre = viewer.Center();
  const TGIS_Point viewport = viewer.Viewport();
  viewer.ScrollPgRight();
  viewer.ScrollUp();
  viewer.ScrollLeft();
  EXPECT_EQ(viewer.Center().X, centre.X);
  EXPECT_EQ(viewer.Center().Y, centre.Y);
  EXPECT_EQ(viewer.Viewport().X, viewport.X);
  EXPECT_EQ(viewer.Viewport().Y, viewport.Y);
}

TEST(GisViewerBmp, ZoomStepsMultiplyAndDivideByOnePointEight)
{
  TGIS_ViewerBmp viewer(400, 300);
  viewer.Add(std::make_unique<TTestLayer>(QStringLiteral("box"), TGIS_Extent{0, 0, 4000, 3000}));
  // One step in gives 0.5 * 1.8 = 0.9. The first step out undoes it, and the second goes on to 0.5
  // / 1.8, about 0.278.
  viewer.SetZoom(0.5);
  viewer.ZoomIn();
  EXPECT_NEAR(viewer.Zoom(), 0.9, 1e-12);
  viewer.ZoomOut();
  viewer.ZoomOut();
  EXPECT_NEAR(viewer.Zoom(), 0.5 / 1.8, 1e-12);
}

TEST(GisViewerBmp, TilesStartAtTheViewportOffsetModuloTheTileSize)
{
  struct TCase
  {
    int32_t ClipStart, Size;
    int64_t Offset;
    int32_t Start;
  };
  // The start is the clip start rounded down to a whole tile, minus the remainder of the offset.
  // For 130 and 10 that is 128 - 10 = 118; for 0 and 100 it is 0 - 36 = -36. The remainder keeps
  // its sign, so -100 gives 36.
  const TCase cases[] = {{0, 64, 100, -36}, {0, 64, 0, 0}, {0, 64, -100, 36}, {130, 64, 10, 118}, {0, 64, 128, 0}};
  for (const TCase &c : cases)
    EXPECT_EQ(GisTileStart(c.ClipStart, c.Size, c.Offset), c.Start) << c.ClipStart << " " << c.Offset;
  // The product of position and zoom is cut towards zero, also for negative values. A product too
  // large for a double gives 0 instead of an undefined integer conversion.
  EXPECT_EQ(GisTileOffset(100.9, 1.0), 100);
  EXPECT_EQ(GisTileOffset(-100.9, 1.0), -100);
  EXPECT_EQ(GisTileOffset(1e300, 1e300), 0);
}

TEST(GisViewerBmp, ClearLaysTheTilePictureFollowingTheViewport)
{
  // A 64 x 64 blue tile whose first column is red: the red columns show where tiles start.
  QImage tile(64, 64, QImage::Format_RGB32);
  tile.fill(QColor(0, 0, 255));
  for (int y = 0; y < 64; ++y)
    tile.setPixel(0, y, qRgb(255, 0, 0));

  TGIS_ViewerBmp viewer(200, 100);
  viewer.Add(std::make_unique<TTestLayer>(QStringLiteral("box"), TGIS_Extent{0, 0, 1000, 1000}));
  viewer.SetZoom(1.0);
  // At zoom 1 this is a tile offset of 100 pixels, and 100 modulo 64 is 36.
  viewer.SetViewport(100, 0);
  viewer.SetTilePicture(tile);
  viewer.Clear();
  // First column at -36: red at 28, 92 and 156.
  for (int x : {28, 92, 156})
    EXPECT_EQ(BmpTestPixel(viewer, x, 50), 0xFF0000u) << x;
  // Columns 27 and 29 are the direct neighbours of a red one, so a shift by a single pixel would
  // be noticed.
  for (int x : {0, 27, 29, 91, 199})
    EXPECT_EQ(BmpTestPixel(viewer, x, 50), 0x0000FFu) << x;

  // An empty picture means the plain colour.
  viewer.SetTilePicture(QImage());
  viewer.Clear();
  EXPECT_EQ(BmpTestPixel(viewer, 28, 50), 0xFFFFFFu);
}

TEST(GisViewerBmp, DrawShowsTheLayerAtItsExtentOnAFreshBackgroundEachTime)
{
  TGIS_ViewerBmp viewer(100, 100);
  auto owned = std::make_unique<TBmpTestBoxLayer>(QStringLiteral("box"), TGIS_Extent{0, 0, 20, 20}, TColor(0x0000FF));
  // Taken before the move, since the viewer owns the layer afterwards.
  TBmpTestBoxLayer *box = owned.get();
  viewer.Add(std::move(owned));
  // Widens the extent of the viewer's contents to 100 x 100 without painting over the box.
  viewer.Add(std::make_unique<TTestLayer>(QStringLiteral("frame"), TGIS_Extent{0, 0, 100, 100}));
  viewer.SetZoom(1.0);
  viewer.SetViewport(0, 0);
  viewer.Draw();
  EXPECT_EQ(box->Painted, 1);
  // Map (0..20, 0..20) with Y up lies at the bottom-left corner of the bitmap.
  EXPECT_EQ(BmpTestPixel(viewer, 5, 95), 0xFF0000u);
  EXPECT_EQ(BmpTestPixel(viewer, 30, 95), 0xFFFFFFu);
  EXPECT_EQ(BmpTestPixel(viewer, 5, 50), 0xFFFFFFu);

  // Panned away: the old picture must not stay.
  viewer.SetViewport(50, 0);
  viewer.Draw();
  EXPECT_EQ(BmpTestPixel(viewer, 5, 95), 0xFFFFFFu);
}

TEST(GisViewerBmp, ChangeEventsReportOnlyWhatChangedSinceTheLastDrawing)
{
  TGIS_ViewerBmp viewer(100, 100);
  viewer.Add(std::make_unique<TTestLayer>(QStringLiteral("box"), TGIS_Extent{0, 0, 1000, 1000}));
  int zoomChanges = 0;
  int extentChanges = 0;
  std::vector<QString> order;
  viewer.OnZoomChange = [&](TGIS_Object *) { ++zoomChanges; };
  viewer.OnVisibleExtentChange = [&](TGIS_Object *) { ++extentChanges; };
  viewer.OnBeforePaint = [&](TGIS_Object *) { order.push_back(QStringLiteral("before")); };
  viewer.OnAfterPaint = [&](TGIS_Object *) { order.push_back(QStringLiteral("after")); };
  TBmpTestSubscriber subscriber;
  viewer.Subscribe(&subscriber);

  viewer.Draw();
  EXPECT_EQ(zoomChanges, 1);
  EXPECT_EQ(extentChanges, 0);  // the zoom changed: reported alone
  // Nothing has changed since the last drawing, so neither change event fires, yet the paint
  // events and the subscriber are still called.
  viewer.Draw();
  EXPECT_EQ(zoomChanges, 1);
  EXPECT_EQ(extentChanges, 0);

  viewer.SetViewport(10, 10);
  viewer.Draw();
  EXPECT_EQ(zoomChanges, 1);
  EXPECT_EQ(extentChanges, 1);

  viewer.ZoomIn();
  viewer.Draw();
  EXPECT_EQ(zoomChanges, 2);
  EXPECT_EQ(extentChanges, 1);

  // Four drawings with one "before" and one "after" each.
  EXPECT_EQ(order.size(), 8u);
  EXPECT_EQ(order.front(), QStringLiteral("before"));
  EXPECT_EQ(order.back(), QStringLiteral("after"));
  // Four entries of value 1, one notification for each drawing.
  EXPECT_EQ(subscriber.Events, std::vector<int32_t>(4, 1));
  // The subscriber is declared after the viewer and destroyed before it, so it has to be taken off
  // the list while both exist.
  viewer.UnSubscribe(&subscriber);
}

// A layer is present, so the calls do not end early for lack of contents; each must cope with a
// width and height of 0.
TEST(GisViewerBmp, AZeroSizedBitmapDrawsNothingAndDoesNotFail)
{
  TGIS_ViewerBmp viewer(0, 0);
  viewer.Add(std::make_unique<TTestLayer>(QStringLiteral("box"), TGIS_Extent{0, 0, 10, 10}));
  EXPECT_NO_THROW(viewer.Draw());
  EXPECT_NO_THROW(viewer.Clear());
  EXPECT_NO_THROW(viewer.DrawBorder());
  EXPECT_NO_THROW(viewer.ScrollPgDn());
}
