/*
 * Paints three coloured layers into a window image and checks when the viewer copies its cached
 * picture and when it draws the layers again. Each test builds its own map, changes a setting or
 * the view, paints, and then reads two kinds of evidence: how often each layer has drawn, and the
 * colour of single pixels in the window or in the cache image. The counts are never reset within a
 * test, so an expected number is the total over the paints so far.
 */
#include "tests/gis/viewer/ViewerPaintSupport.h"

namespace {

// A 200 x 100 window showing the map (0, 0)-(200, 100) at zoom 1: map x is pixel x, map y is
// 100 - pixel y. Three layers side by side from the bottom of the list: red, green, blue.
struct TCachedWindowMap
{
  TCachedWindowMap()
  {
    bottom = Add(QStringLiteral("bottom"), GisMakeExtent(0, 0, 60, 100), RedColour);
    middle = Add(QStringLiteral("middle"), GisMakeExtent(70, 0, 130, 100), GreenColour);
    top = Add(QStringLiteral("top"), GisMakeExtent(140, 0, 200, 100), BlueColour);
    viewer.SetRestrictedDrag(false);
    viewer.FullExtent();
    // The pixel positions in the tests hold only at one pixel per map unit, so the scale is pinned
    // after the full extent has placed the view.
    viewer.SetZoom(1);
  }

  TColourTestLayer *Add(const QString &_name, const TGIS_Extent &_area, TColor _colour)
  {
    auto layer = std::make_unique<TColourTestLayer>(_name, _area, _colour);
    // The viewer takes the layer over, so the pointer is good only while the viewer lives; the
    // cast holds because the object was made as this type just above.
    return static_cast<TColourTestLayer *>(viewer.Add(std::move(layer)));
  }

  std::vector<int> PaintCounts() const { return {bottom->Painted, middle->Painted, top->Painted}; }

  TWindowHostViewer viewer;
  TColourTestLayer *bottom;
  TColourTestLayer *middle;
  TColourTestLayer *top;
};

} // namespace

TEST(GisViewerPaintCache, ASecondPaintOfAnUnchangedViewOnlyCopiesTheCache)
{
  TCachedWindowMap map;
  map.viewer.PaintFull();
  EXPECT_EQ(map.PaintCounts(), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(PixelAt(map.viewer.WindowImage(), 30, 50), Red);
  EXPECT_EQ(PixelAt(map.viewer.WindowImage(), 65, 50), White) << "background between the layers";
  EXPECT_EQ(PixelAt(map.viewer.WindowImage(), 170, 50), Blue);

  // With the window wiped, the colours found below can only have been put there by the second
  // paint.
  map.viewer.ClearWindow();
  map.viewer.PaintFull();
  EXPECT_EQ(map.PaintCounts(), (std::vector<int>{1, 1, 1})) << "no layer is drawn again";
  EXPECT_EQ(PixelAt(map.viewer.WindowImage(), 30, 50), Red) << "the window got the cached picture";
  EXPECT_EQ(PixelAt(map.viewer.WindowImage(), 100, 50), (Rgb{0, 255, 0}));
  EXPECT_EQ(PixelAt(map.viewer.WindowImage(), 170, 50), Blue);
}

TEST(GisViewerPaintCache, AChangeOfTheViewDrawsEveryLayerAgain)
{
  TCachedWindowMap map;
  map.viewer.PaintFull();
  int32_t dx = 10;
  int32_t dy = 0;
  // Before the move pixel 55 showed map x 55, which is red. After it the pixel shows x 65, in the
  // gap between 60 and 70, and pixel 45 shows x 55.
  map.viewer.MoveViewport(dx, dy);
  map.viewer.PaintFull();
  EXPECT_EQ(map.PaintCounts(), (std::vector<int>{2, 2, 2}));
  EXPECT_EQ(PixelAt(map.viewer.WindowImage(), 55, 50), White) << "the map moved 10 pixels left";
  EXPECT_EQ(PixelAt(map.viewer.WindowImage(), 45, 50), Red);

  map.viewer.InvalidateCache();
  map.viewer.PaintFull();
  EXPECT_EQ(map.PaintCounts(), (std::vector<int>{3, 3, 3}));

  // Resizing the window makes the cache the wrong size.
  map.viewer.SetClientSize(180, 100);
  map.viewer.PaintFull();
  EXPECT_EQ(map.PaintCounts(), (std::vector<int>{4, 4, 4}));
}

TEST(GisViewerPaintCache, AnUncachedTopLayerIsDrawnOnEveryPaintOverACopyOfTheCache)
{
  TCachedWindowMap map;
  // The two lower layers go to the cache and this one is drawn on the window after the copy. The
  // second paint therefore raises only the last count, from 1 to 2.
  map.top->SetCachedPaint(false);
  map.viewer.PaintFull();
  EXPECT_EQ(map.PaintCounts(), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(PixelAt(map.viewer.WindowImage(), 170, 50), Blue);
  EXPECT_EQ(PixelAt(map.viewer.Ghost(), 170, 50), White) << "the cache keeps only the cached layers";
  EXPECT_EQ(PixelAt(map.viewer.Ghost(), 30, 50), Red);

  map.viewer.ClearWindow();
  map.viewer.PaintFull();
  EXPECT_EQ(map.PaintCounts(), (std::vector<int>{1, 1, 2}));
  EXPECT_EQ(PixelAt(map.viewer.WindowImage(), 170, 50), Blue);
  EXPECT_EQ(PixelAt(map.viewer.WindowImage(), 30, 50), Red);
  EXPECT_EQ(PixelAt(map.viewer.Ghost(), 170, 50), White);
}

// A layer drawn after the copy would lie over all cached ones, so leaving the cache is possible
// only from the top of the list. With a cached layer above it, this one goes into the cache in its
// place and two paints draw it once.
TEST(GisViewerPaintCache, AnUncachedMiddleLayerIsDrawnWithTheCachedOnes)
{
  TCachedWindowMap map;
  map.middle->SetCachedPaint(false);
  map.viewer.PaintFull();
  map.viewer.PaintFull();
  EXPECT_EQ(map.PaintCounts(), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(PixelAt(map.viewer.Ghost(), 100, 50), (Rgb{0, 255, 0})) << "it is part of the cache";
}

TEST(GisViewerPaintCache, WithoutCachedPaintEveryPaintDrawsEveryLayerOnTheWindow)
{
  TCachedWindowMap map;
  map.viewer.SetCachedPaint(false);
  map.viewer.PaintFull();
  map.viewer.PaintFull();
  EXPECT_EQ(map.PaintCounts(), (std::vector<int>{2, 2, 2}));
  EXPECT_EQ(PixelAt(map.viewer.WindowImage(), 30, 50), Red);
}

TEST(GisViewerPaintCache, AnIncrementalPassDrawsOnlyIncrementalLayersAndLeavesTheCacheStale)
{
  TCachedWindowMap map;
  map.middle->SetIncrementalPaint(true);
  map.viewer.PaintFull();
  int32_t dx = 5;
  int32_t dy = 0;
  map.viewer.MoveViewport(dx, dy);
  // Only the middle layer takes part in this pass. Pixel 30 now shows map x 35, still inside the
  // bottom layer's area, so white there means the layer was skipped and not that it moved away.
  map.viewer.PaintMinimum();
  EXPECT_EQ(map.PaintCounts(), (std::vector<int>{1, 2, 1}));
  EXPECT_FALSE(map.viewer.InIncrementalPaint());
  EXPECT_EQ(PixelAt(map.viewer.WindowImage(), 30, 50), White) << "skipped layers are not shown while panning";

  // The view has not changed since the pan, yet all three layers draw: a cache filled by an
  // incremental pass lacks the skipped layers and must not be copied.
  map.viewer.PaintFull();
  EXPECT_EQ(map.PaintCounts(), (std::vector<int>{2, 3, 2})) << "the pan's cache is not kept";
}

TEST(GisViewerPaintCache, AWindowWithoutSizeIsNotPainted)
{
  TCachedWindowMap map;
  int subscribersTold = 0;
  map.viewer.OnAfterPaint = [&](TGIS_Object *) { ++subscribersTold; };
  // A width of 0 is enough to drop the paint, whatever the height, and the after-paint event stays
  // silent too.
  map.viewer.SetClientSize(0, 100);
  map.viewer.PaintMinimum();
  EXPECT_EQ(map.PaintCounts(), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(subscribersTold, 0);
  EXPECT_FALSE(map.viewer.InIncrementalPaint()) << "the next paint is a full one";
}

TEST(GisViewerPaintCache, ViewEventsFireWhenZoomOrExtentChanged)
{
  TCachedWindowMap map;
  int zoomChanges = 0;
  int extentChanges = 0;
  map.viewer.OnZoomChange = [&](TGIS_Object *) { ++zoomChanges; };
  map.viewer.OnVisibleExtentChange = [&](TGIS_Object *) { ++extentChanges; };
  // The first paint reports both values, the second finds them unchanged and reports neither. The
  // pan further down alters the extent but not the zoom, so just one counter moves.
  map.viewer.PaintFull();
  map.viewer.PaintFull();
  EXPECT_EQ(zoomChanges, 1);
  EXPECT_EQ(extentChanges, 1);
  int32_t dx = 3;
  int32_t dy = 0;
  map.viewer.MoveViewport(dx, dy);
  map.viewer.PaintFull();
  EXPECT_EQ(zoomChanges, 1);
  EXPECT_EQ(extentChanges, 2);
}

TEST(GisViewerPaintCache, InvalidationMarksTheWindowByDevice)
{
  TCachedWindowMap map;
  map.viewer.PaintFull();
  map.viewer.Invalidated = 0;
  // With false as the second argument the window is marked but the cache is kept, so the next
  // paint draws no layer. Without that argument, as further down, the cache is dropped as well.
  map.viewer.InvalidateExtent(GisMakeExtent(10, 10, 20, 20), false);
  EXPECT_EQ(map.viewer.Invalidated, 1);
  map.viewer.PaintFull();
  EXPECT_EQ(map.PaintCounts(), (std::vector<int>{1, 1, 1})) << "a partial invalidation keeps the cache";
  map.viewer.InvalidateExtent(GisMakeExtent(10, 10, 20, 20));
  map.viewer.PaintFull();
  EXPECT_EQ(map.PaintCounts(), (std::vector<int>{2, 2, 2})) << "a full one drops it";

  // While painting, invalidations of the window are ignored.
  map.viewer.Invalidated = 0;
  // The handler runs while the paint is still in progress, so its call must leave the counter at
  // 0; otherwise each paint would ask for the next one.
  map.viewer.OnAfterPaint = [&](TGIS_Object *) { map.viewer.Invalidate(); };
  map.viewer.PaintFull();
  EXPECT_EQ(map.viewer.Invalidated, 0);
}
