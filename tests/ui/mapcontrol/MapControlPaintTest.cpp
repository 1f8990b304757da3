#include "tests/ui/mapcontrol/MapControlTestSupport.h"

#include "ui/mapcontrol/GisViewerWndCursors.h"

#include <QKeyEvent>
#include <QScrollBar>

#include <functional>

namespace {

QRgb SurfacePixelForPaintTest(const TGIS_ViewerWnd &_wnd, int _x, int _y)
{
  return _wnd.Surface().pixel(_x, _y) & 0xFFFFFF;
}

QRgb RgbOfForPaintTest(TColor _color)
{
  return qRgb(_color & 0xFF, (_color >> 8) & 0xFF, (_color >> 16) & 0xFF) & 0xFFFFFF;
}

} // namespace

TEST_F(MapControlTest, PaintDrawsTheLayersIntoTheSurfaceTheWindowShows)
{
  AddMapLayer("left", {0, 0, 200, 300}, clRed);
  AddMapLayer("right", {200, 0, 400, 300}, clBlue);
  Wnd->FullExtent();
  Wnd->Update();
  Settle();
  EXPECT_EQ(SurfacePixelForPaintTest(*Wnd, 50, 150), RgbOfForPaintTest(clRed));
  EXPECT_EQ(SurfacePixelForPaintTest(*Wnd, 350, 150), RgbOfForPaintTest(clBlue));
  const QImage shown = Wnd->grab().toImage();
  EXPECT_EQ(shown.pixel(50, 150) & 0xFFFFFF, RgbOfForPaintTest(clRed));
  EXPECT_EQ(shown.pixel(350, 150) & 0xFFFFFF, RgbOfForPaintTest(clBlue));
}

TEST_F(MapControlTest, ResizeKeepsTheVisibleMapExtentAndChangesTheZoom)
{
  AddWorldAndZoomIn();
  const TGIS_Extent extent = Wnd->VisibleExtent();
  const double zoom = Wnd->Zoom();
  Wnd->resize(800, 450);
  Settle();
  EXPECT_NE(Wnd->Zoom(), zoom);
  const TGIS_Extent now = Wnd->VisibleExtent();
  // The same map fits the new size: it is all visible, and fills the height.
  EXPECT_LE(now.XMin, extent.XMin + 1e-9);
  EXPECT_GE(now.XMax, extent.XMax - 1e-9);
  EXPECT_NEAR(now.YMin, extent.YMin, 1e-9);
  EXPECT_NEAR(now.YMax, extent.YMax, 1e-9);
}

// A map opened before the control takes its final size (or while it has no width yet) fills the
// control at the extent asked for once it has that size, and the same holds for the full extent.
TEST_F(MapControlTest, TheExtentAskedForIsFittedAgainWhenTheControlTakesItsSize)
{
  AddMapLayer("world", {0, 0, 4000, 3000}, clGreen);
  struct TCase
  {
    const char *what;
    QSize before;
    std::function<void()> apply;
    TGIS_Extent expected;
  };
  const TCase cases[] = {
      {"visible extent, no width", {0, 300}, [this] { Wnd->SetVisibleExtent({1000, 1000, 2000, 1500}); },
       {1000, 1000, 2000, 1500}},
      {"visible extent, narrow", {100, 300}, [this] { Wnd->SetVisibleExtent({1000, 1000, 2000, 1500}); },
       {1000, 1000, 2000, 1500}},
      {"full extent, no width", {0, 300}, [this] { Wnd->FullExtent(); }, {0, 0, 4000, 3000}},
  };
  for (const TCase &c : cases) {
    Wnd->resize(400, 300);
    Wnd->SetVisibleExtent({100, 100, 200, 200});
    Settle();
    Wnd->resize(c.before);
    Settle();
    c.apply();
    Wnd->resize(400, 300);
    Settle();
    // The wider side fits exactly, the other shows at least what was asked.
    const TGIS_Extent now = Wnd->VisibleExtent();
    EXPECT_NEAR(now.XMin, c.expected.XMin, 1e-6) << c.what;
    EXPECT_NEAR(now.XMax, c.expected.XMax, 1e-6) << c.what;
    EXPECT_LE(now.YMin, c.expected.YMin + 1e-6) << c.what;
    EXPECT_GE(now.YMax, c.expected.YMax - 1e-6) << c.what;
  }
}

TEST_F(MapControlTest, AControlThreePixelsWideOrLessDoesNotPaint)
{
  TMapControlTestLayer *layer = AddWorldAndZoomIn();
  for (QSize size : {QSize(3, 200), QSize(200, 3), QSize(0, 0)}) {
    Wnd->resize(size);
    Settle();
    const int painted = layer->FullPaints + layer->QuickPaints;
    Wnd->Update();
    Wnd->SetMode(gisZoomEx);
    Press({1, 1});
    MoveTo({2, 2});
    Release({2, 2});
    Settle();
    EXPECT_EQ(layer->FullPaints + layer->QuickPaints, painted);
  }
  const int painted = layer->FullPaints + layer->QuickPaints;
  Wnd->resize(400, 300);
  Settle();
  EXPECT_GT(layer->FullPaints + layer->QuickPaints, painted);
}

TEST_F(MapControlTest, EachModeShowsItsCursorAndAPropertyAppliesAtOnce)
{
  struct TCase
  {
    TGIS_ViewerMode Mode;
    int32_t Cursor;
    QPoint HotSpot;
  };
  const TCase cases[] = {
      {gisSelect, crGisHandPoint, {1, 0}}, {gisDrag, crGisHandGrab, {7, 17}},      {gisZoom, crGisHandZoom, {14, 14}},
      {gisEdit, crGisHandEdit, {4, 12}},   {gisZoomEx, crGisHandZoom, {14, 14}}, {gisUserDefined, crGisHandZoom, {14, 14}},
  };
  for (const TCase &c : cases) {
    Wnd->SetMode(c.Mode);
    EXPECT_EQ(Wnd->ActiveCursor(), c.Cursor);
    EXPECT_EQ(Wnd->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(Wnd->cursor().hotSpot(), c.HotSpot);
  }
  Wnd->SetMode(gisDrag);
  Wnd->SetCursorForDrag(crCross);
  EXPECT_EQ(Wnd->cursor().shape(), Qt::CrossCursor);
  Wnd->SetCursorForZoom(crIBeam);
  EXPECT_EQ(Wnd->cursor().shape(), Qt::CrossCursor);
  Wnd->SetMode(gisZoom);
  EXPECT_EQ(Wnd->cursor().shape(), Qt::IBeamCursor);
}

TEST_F(MapControlTest, EscDuringAPaintEndsItAfterTheCurrentLayerAndShowsWhatWasDrawn)
{
  TMapControlTestLayer *first = AddMapLayer("first", {0, 0, 200, 300}, clRed);
  TMapControlTestLayer *second = AddMapLayer("second", {200, 0, 400, 300}, clBlue);
  Wnd->FullExtent();
  Settle();
  const int secondBefore = second->FullPaints;
  first->BeforePaint = [this] {
    // A slow layer: the clock passes the progress interval, and the reader presses Esc.
    Now += 3000;
    QCoreApplication::postEvent(Wnd.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  };
  Wnd->Update();
  Settle();
  EXPECT_EQ(second->FullPaints, secondBefore);
  EXPECT_EQ(SurfacePixelForPaintTest(*Wnd, 50, 150), RgbOfForPaintTest(clRed));
  EXPECT_NE(SurfacePixelForPaintTest(*Wnd, 350, 150), RgbOfForPaintTest(clBlue));

  first->BeforePaint = nullptr;
  Wnd->Update();
  Settle();
  EXPECT_EQ(SurfacePixelForPaintTest(*Wnd, 350, 150), RgbOfForPaintTest(clBlue));
}

TEST_F(MapControlTest, APaintExceptionIsReportedOnceAndTheWindowKeepsWorking)
{
  TMapControlTestLayer *broken = AddMapLayer("broken", {0, 0, 200, 300}, clRed);
  AddMapLayer("fine", {200, 0, 400, 300}, clBlue);
  Wnd->FullExtent();
  Settle();
  std::vector<QString> reported;
  Wnd->OnPaintException = [&](TGIS_Object *, const EGIS_PaintException &_exception) {
    reported.push_back(_exception.Message());
  };
  bool fail = true;
  broken->BeforePaint = [&] {
    if (fail)
      throw EGIS_Exception(QStringLiteral("broken layer"), QString(), 0);
  };
  Wnd->Update();
  Settle();
  EXPECT_EQ(reported.size(), 1u);
  EXPECT_EQ(SurfacePixelForPaintTest(*Wnd, 350, 150), RgbOfForPaintTest(clBlue));
  fail = false;
  Wnd->Update();
  Settle();
  EXPECT_EQ(reported.size(), 1u);
  EXPECT_EQ(SurfacePixelForPaintTest(*Wnd, 50, 150), RgbOfForPaintTest(clRed));
}

TEST_F(MapControlTest, KeysAndMouseDuringAPaintAreSwallowed)
{
  TMapControlTestLayer *layer = AddWorldAndZoomIn();
  Wnd->SetMode(gisDrag);
  const TGIS_Extent extent = Wnd->VisibleExtent();
  layer->BeforePaint = [this] {
    Now += 3000;
    QTest::mousePress(Wnd.get(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    QMouseEvent move(QEvent::MouseMove, QPointF(100, 100), Wnd->mapToGlobal(QPointF(100, 100)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Wnd.get(), &move);
    QTest::mouseRelease(Wnd.get(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  };
  Wnd->Update();
  Settle();
  layer->BeforePaint = nullptr;
  EXPECT_NEAR(Wnd->VisibleExtent().XMin, extent.XMin, 1e-9);
  EXPECT_NEAR(Wnd->VisibleExtent().YMin, extent.YMin, 1e-9);
}

TEST_F(MapControlTest, ScrollBarsSpan15000WithPage600AndSnapNearTheEnds)
{
  AddWorldAndZoomIn();
  Wnd->SetScrollBars(gisScrollBoth);
  Settle();
  QScrollBar *bar = Wnd->HorizontalScrollBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isEnabled());
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_EQ(bar->maximum(), 15000);
  EXPECT_EQ(bar->pageStep(), 600);

  const double width = Wnd->Extent().XMax - Wnd->Extent().XMin;
  const double scrollable = Wnd->Zoom() * width - Wnd->ClientWidth();
  bar->setSliderPosition(14500);
  bar->triggerAction(QAbstractSlider::SliderMove);
  Settle();
  EXPECT_NEAR(Wnd->Viewport().X * Wnd->Zoom(), int(scrollable), 1.0);
  bar->setSliderPosition(500);
  bar->triggerAction(QAbstractSlider::SliderMove);
  Settle();
  EXPECT_NEAR(Wnd->Viewport().X * Wnd->Zoom(), 0, 1.0);
}

TEST_F(MapControlTest, AResizeDuringAPaintIsIgnoredAndTheViewStaysUsable)
{
  TMapControlTestLayer *layer = AddWorldAndZoomIn();
  const double zoom = Wnd->Zoom();
  layer->BeforePaint = [this] {
    if (Wnd->width() == 400)
      Wnd->resize(500, 350);
  };
  Wnd->Update();
  Settle();
  layer->BeforePaint = nullptr;
  // The map extent was not fitted to the new size (the zoom stays); the next render takes the size.
  EXPECT_EQ(Wnd->Zoom(), zoom);
  Wnd->Update();
  Settle();
  EXPECT_EQ(Wnd->Surface().size(), QSize(500, 350));
  EXPECT_EQ(Wnd->ClientWidth(), 500);
  EXPECT_EQ(SurfacePixelForPaintTest(*Wnd, 450, 300), RgbOfForPaintTest(clGreen));
}

// A quick paint keeps what the surface shows and draws over it, so it is only for a surface that
// shows the open map already: the first paint of a map is a full one even when a resize before it
// made the change look like a pan, and so is the first paint after the project closed.
TEST_F(MapControlTest, TheFirstPaintOfAnOpenedMapIsAFullOneEvenAfterAResize)
{
  // Opened at 400 x 300, then widened: the height still fits the map, the zoom stays.
  const auto openAndWiden = [this] {
    Wnd->resize(400, 300);
    Settle();
    Wnd->Lock();
    TMapControlTestLayer *layer = AddMapLayer("world", {0, 0, 4000, 3000}, clGreen);
    Wnd->FullExtent();
    Wnd->resize(500, 300);
    Wnd->Unlock();
    Settle();
    return layer;
  };
  TMapControlTestLayer *layer = openAndWiden();
  EXPECT_EQ(layer->FullPaints, 1);
  EXPECT_EQ(layer->QuickPaints, 0);
  EXPECT_EQ(SurfacePixelForPaintTest(*Wnd, 250, 150), RgbOfForPaintTest(clGreen));

  // Once the map is shown, the same widening is a pan's quick paint.
  Wnd->resize(600, 300);
  Settle();
  EXPECT_EQ(layer->QuickPaints, 1);

  Wnd->Close();
  Settle();
  layer = openAndWiden();
  EXPECT_EQ(layer->FullPaints, 1);
  EXPECT_EQ(layer->QuickPaints, 0);
}
