/*
 * Follows a paint pass from layer to layer: which ones are drawn, in what order, and in what state
 * the viewer is left when the pass is cut short. The map keeps two records, a log that the layers
 * write their drawing steps to and a list of the failures the viewer reports. A failure inside a
 * layer ends up in that list and the pass goes on, while one thrown by a paint handler ends the
 * pass and reaches the caller.
 */
#include "tests/gis/viewer/ViewerPaintSupport.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace {

// A 200 x 100 window over the map (0, 0)-(200, 100) at zoom 1, with layers added side by side.
struct TPassMap
{
  TPassMap()
  {
    for (int i = 0; i < 3; ++i) {
      const QString name = QStringLiteral("layer%1").arg(i);
      // The areas are 0 to 60, 70 to 130 and 140 to 200, so pixels 30, 100 and 170 each belong to
      // one layer.
      const TGIS_Extent area = GisMakeExtent(i * 70, 0, i * 70 + 60, 100);
      auto layer = std::make_unique<TColourTestLayer>(name, area, RedColour);
      // The layers hold the address of the log and the handler below holds this object's, so the
      // map must stay where it was built and not be copied or moved.
      layer->Log = &log;
      layers.push_back(static_cast<TColourTestLayer *>(viewer.Add(std::move(layer))));
    }
    viewer.FullExtent();
    viewer.SetZoom(1);
    viewer.OnPaintException = [this](TGIS_Object *, const EGIS_PaintException &_e) {
      reports.push_back(_e.Layer + QStringLiteral(": ") + _e.ExceptionMessage);
    };
  }

  TWindowHostViewer viewer;
  std::vector<TColourTestLayer *> layers;
  std::vector<QString> log;
  std::vector<QString> reports;
};

} // namespace

TEST(GisViewerPaintPass, AFailingLayerIsReportedOnceAndTheOthersAreDrawn)
{
  // One exception of the library's own type and one from the standard library; both must be caught
  // and reported with their text.
  const std::vector<std::function<void()>> failures = {
      [] { throw EGIS_Exception(QStringLiteral("broken file"), QString(), 0); },
      [] { throw std::runtime_error("out of range"); },
  };
  const QStringList messages = {QStringLiteral("broken file"), QStringLiteral("out of range")};
  for (std::size_t i = 0; i < failures.size(); ++i) {
    // A fresh map for each failure, so that the list of reports starts empty.
    TPassMap map;
    map.layers[1]->Failure = failures[i];
    map.viewer.PaintFull();
    ASSERT_EQ(map.reports.size(), 1u);
    EXPECT_EQ(map.reports[0], QStringLiteral("layer1: ") + messages[int(i)]);
    EXPECT_EQ(PixelAt(map.viewer.WindowImage(), 30, 50), Red);
    EXPECT_EQ(PixelAt(map.viewer.WindowImage(), 170, 50), Red) << "the layer above was drawn";
    EXPECT_FALSE(map.viewer.InPaint());
  }
}

TEST(GisViewerPaintPass, TheSilentAbortOfALayerIsNotReported)
{
  TPassMap map;
  // Abort unwinds the layer's drawing as an exception does, but it stands for a deliberate stop:
  // no report is made and the layers above are still drawn.
  map.layers[0]->Failure = [] { Abort(); };
  map.viewer.PaintFull();
  EXPECT_TRUE(map.reports.empty());
  EXPECT_EQ(map.layers[2]->Painted, 1);
}

TEST(GisViewerPaintPass, ZeroZoomOrAnEmptyViewerDrawsNoLayerAndReportsNothing)
{
  TPassMap map;
  for (TColourTestLayer *layer : map.layers)
    layer->Failure = [] { throw std::runtime_error("must not be drawn"); };
  // Zero and a negative zoom are both tried. Every layer would throw if drawn, so the empty list
  // of reports confirms that none was asked.
  map.viewer.SetZoomDirectly(0);
  map.viewer.PaintFull();
  map.viewer.SetZoomDirectly(-1);
  map.viewer.PaintFull();
  EXPECT_TRUE(map.reports.empty());
  EXPECT_EQ(map.layers[0]->Painted, 0);

  TWindowHostViewer empty;
  int exceptions = 0;
  empty.OnPaintException = [&](TGIS_Object *, const EGIS_PaintException &) { ++exceptions; };
  empty.PaintFull();
  EXPECT_EQ(exceptions, 0);
  EXPECT_EQ(PixelAt(empty.WindowImage(), 10, 10), White) << "only the background";
}

TEST(GisViewerPaintPass, EscDuringAPaintStopsAfterTheCurrentLayer)
{
  TPassMap map;
  QObject window;
  map.viewer.Window = &window;
  int64_t now = 0;
  // The viewer reads its time from this variable, so the clock stands still until the first layer
  // moves it on and the test does not depend on real time.
  map.viewer.SetTickSource([&] { return now; });
  map.layers[0]->Selected = true;
  // The event queue takes ownership of a posted event, which is why it is created with new. The
  // key is only queued here and takes effect when the viewer next looks at its events.
  map.layers[0]->BeforePaint = [&] {
    // The reader presses Esc while the first layer draws, and the progress check comes due.
    QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    now += 3000;
  };
  // The extra bit sets blue to 1, so the overlay (255, 0, 1) can be told from the layer's own red
  // (255, 0, 0).
  map.viewer.SetSelectionColor(RedColour | 0x010000);  // not white: filled with the colour
  map.viewer.HourglassPrepare();
  map.viewer.PaintFull();
  map.viewer.HourglassRelease();
  EXPECT_EQ(map.layers[0]->Painted, 1);
  EXPECT_EQ(map.layers[1]->Painted, 0);
  EXPECT_EQ(map.layers[2]->Painted, 0);
  EXPECT_EQ(PixelAt(map.viewer.WindowImage(), 30, 50), (Rgb{255, 0, 1})) << "the selection overlay was finished";
  EXPECT_EQ(map.viewer.SurfaceShown, 1) << "the partly painted cache was shown";
}

TEST(GisViewerPaintPass, PaintFullInsideAPaintDoesNothing)
{
  TPassMap map;
  int onPaint = 0;
  // The nested PaintFull must return at once: if it ran, it would raise OnPaint again without end.
  // Draw, in contrast, is meant to be called here and does the drawing of the layers.
  map.viewer.OnPaint = [&](TGIS_Object *) {
    ++onPaint;
    map.viewer.PaintFull();
    map.viewer.Draw();
  };
  int afterPaint = 0;
  map.viewer.OnAfterPaint = [&](TGIS_Object *) {
    ++afterPaint;
    map.viewer.PaintFull();
  };
  map.viewer.PaintFull();
  EXPECT_EQ(onPaint, 1);
  EXPECT_EQ(afterPaint, 1);
  EXPECT_EQ(map.layers[0]->Painted, 1) << "OnPaint drew the layers itself, once";
  EXPECT_EQ(PixelAt(map.viewer.WindowImage(), 30, 50), Red);
}

TEST(GisViewerPaintPass, LabelsAndChartsFollowTheirLayerOrComeAfterAllLayers)
{
  TPassMap map;
  // Without the cache there are no label and chart caches either, so the charts and labels show up
  // in the log as steps of their own.
  map.viewer.SetCachedPaint(false);
  map.layers[0]->SetLabelsOnTop(false);
  map.viewer.PaintFull();
  // The first layer finishes its chart and label before the next layer starts. For the other two
  // all charts come before any label, so no chart can cover a label.
  const std::vector<QString> expected = {
      "layer0.Paint",      "layer0.PaintChart", "layer0.PaintLabel", "layer1.Paint",      "layer2.Paint",
      "layer1.PaintChart", "layer2.PaintChart", "layer1.PaintLabel", "layer2.PaintLabel",
  };
  EXPECT_EQ(map.log, expected);

  // With the label and chart caches the layers keeping labels on top draw them into the caches.
  map.log.clear();
  map.viewer.SetCachedPaint(true);
  map.viewer.PaintFull();
  const std::vector<QString> cached = {"layer0.Paint", "layer0.PaintChart", "layer0.PaintLabel", "layer1.Paint",
                                       "layer2.Paint"};
  EXPECT_EQ(map.log, cached);
}

TEST(GisViewerPaintPass, LayersOutsideTheViewAreNotDrawnAndMayGoDormant)
{
  TPassMap map;
  auto far = std::make_unique<TColourTestLayer>(QStringLiteral("far"), GisMakeExtent(5000, 5000, 5100, 5100),
                                                RedColour);
  TColourTestLayer *outside = static_cast<TColourTestLayer *>(map.viewer.Add(std::move(far)));
  map.viewer.SetZoom(1);
  // The window now covers x 0 to 200 and y 0 to 100, far from the added layer at 5000.
  map.viewer.SetCenter({100, 50});
  map.layers[2]->SetActive(false);
  // Cleared because the set-up may already have put layers to sleep; only the paint below is to
  // count.
  for (TColourTestLayer *layer : map.layers)
    layer->MadeDormant = 0;
  map.viewer.PaintFull();
  EXPECT_EQ(outside->Painted, 0);
  EXPECT_EQ(map.layers[2]->Painted, 0);
  EXPECT_GE(outside->MadeDormant, 1);
  // Drawing a layer puts the other layers of its kind to sleep, the drawn one stays awake.
  EXPECT_EQ(map.layers[0]->Painted, 1);
  EXPECT_GE(map.layers[1]->MadeDormant, 1);

  // A first layer that never sleeps ends the walk at once.
  for (TColourTestLayer *layer : map.layers)
    layer->MadeDormant = 0;
  map.layers[0]->SetDormantMode(gisLayerDormantOff);
  map.viewer.InvalidateCache();
  map.viewer.PaintFull();
  EXPECT_EQ(map.layers[1]->MadeDormant, 0);
}

TEST(GisViewerPaintPass, AFailureOutsideTheLayersRestoresTheViewerAndGoesToTheCaller)
{
  TPassMap map;
  // Splits the paint in two: the lower layers fill the cache, then this one is drawn over the copy
  // in a second phase with the draw mode gisDrawTop.
  map.layers[2]->SetCachedPaint(false);
  map.viewer.OnPaint = [&](TGIS_Object *) {
    map.viewer.Draw();
    // The throw comes after Draw, so the top layer is already in the image when the pass breaks
    // off and has to be removed again.
    if (map.viewer.DrawMode() == gisDrawTop)
      throw std::runtime_error("handler failed");
  };
  const TGIS_Point viewport = map.viewer.Viewport();
  EXPECT_THROW(map.viewer.PaintFull(), std::runtime_error);
  EXPECT_FALSE(map.viewer.InPaint());
  EXPECT_EQ(map.viewer.Device(), gisDeviceWindow);
  EXPECT_EQ(map.viewer.DeviceOld(), gisDeviceUnknown);
  EXPECT_EQ(map.viewer.DrawMode(), gisDrawAll);
  EXPECT_EQ(map.viewer.Viewport().X, viewport.X);
  EXPECT_EQ(PixelAt(map.viewer.Ghost(), 170, 50), White) << "the top layer drawn over the copy was taken off";

  map.viewer.OnPaint = nullptr;
  map.viewer.PaintFull();
  EXPECT_EQ(map.layers[0]->Painted, 2) << "the half-made cache is not reused";
  // The handler's failure went to the caller, so it is not reported as a failure of a layer as
  // well.
  EXPECT_TRUE(map.reports.empty());
}
