/*
 * Sends paints of a small map to the window, a device context, a bitmap and a tile writer, and
 * checks that each route gives the right picture. Where a route works in tiles, the map is also
 * painted in one pass and the two whole images are compared, so a seam or a shift at a tile border
 * shows up. A chosen target stays in force after the paint until another is chosen or a saved
 * paint state is given back, so the order of these calls matters.
 */
#include "tests/gis/viewer/ViewerPaintSupport.h"

#include "tests/gis/render/CanvasOnBitmap.h"

namespace {

// A window over the map (0, 0)-(width, height) at zoom 1 with one layer over the whole map.
struct TDeviceMap
{
  explicit TDeviceMap(int32_t _width = 200, int32_t _height = 100) : viewer(_width, _height)
  {
    // The base layer takes index 0, so layers that a test adds later start at 1 and lie above it.
    Add(QStringLiteral("base"), GisMakeExtent(0, 0, _width, _height), RedColour);
    viewer.SetRestrictedDrag(false);
    viewer.FullExtent();
    viewer.SetZoom(1);
  }

  TColourTestLayer *Add(const QString &_name, const TGIS_Extent &_area, TColor _colour)
  {
    auto layer = std::make_unique<TColourTestLayer>(_name, _area, _colour);
    return static_cast<TColourTestLayer *>(viewer.Add(std::move(layer)));
  }

  // The index counts from the bottom of the list and must be in range. The cast relies on every
  // layer of this map having come in through Add.
  TColourTestLayer *Layer(int _index) const { return static_cast<TColourTestLayer *>(viewer.Items()[_index].get()); }

  TWindowHostViewer viewer;
};

// A picture of 8 x 8 pixels, white with one black pixel at (1, 2).
QImage MarkedTile()
{
  QImage tile(8, 8, QImage::Format_RGB32);
  // A new QImage has undefined pixels, so it is filled before the mark is set.
  tile.fill(Qt::white);
  // The mark lies off the diagonal, so a tile that was mirrored or had x and y swapped would show
  // it elsewhere.
  tile.setPixel(1, 2, qRgb(0, 0, 0));
  return tile;
}

} // namespace

TEST(GisViewerPaintDevices, ATransparentLayerIsComposedOnTheGhostAndOpaqueOnADeviceContext)
{
  TDeviceMap map;
  // Half red over the white background leaves red at 255 and brings green and blue to about half
  // of 255, that is 128.
  map.Layer(0)->SetTransparency(50);
  map.viewer.PaintFull();
  EXPECT_EQ(PixelAt(map.viewer.Ghost(), 100, 50), (Rgb{255, 128, 128}));
  EXPECT_EQ(PixelAt(map.viewer.WindowImage(), 100, 50), (Rgb{255, 128, 128}));
  EXPECT_EQ(map.viewer.Device(), gisDeviceWindow);

  CanvasOnBitmap printed(200, 100, Qt::black);
  map.viewer.SetCachedPaint(false);
  map.viewer.UseDeviceContext(printed.Canvas.get(), 200, 100);
  map.viewer.PaintFull();
  EXPECT_EQ(PixelAt(printed.Image(), 100, 50), Red) << "no tiles: the layer is drawn opaque";
  EXPECT_EQ(map.viewer.Device(), gisDeviceDC);
}

TEST(GisViewerPaintDevices, AWhiteSelectionWithAOnePixelPatternFillsNothing)
{
  TDeviceMap map;
  map.Layer(0)->Selected = true;
  QImage onePixel(1, 1, QImage::Format_RGB32);
  onePixel.fill(Qt::blue);
  map.viewer.PaintFull();
  EXPECT_EQ(PixelAt(map.viewer.WindowImage(), 10, 20), Yellow) << "the standard pattern shows its dots";

  map.viewer.SetSelectionPattern(onePixel);
  // A paint of an unchanged view copies the cache, so it is dropped here to have the layer drawn
  // with the new pattern.
  map.viewer.InvalidateCache();
  map.viewer.PaintFull();
  EXPECT_EQ(PixelAt(map.viewer.WindowImage(), 10, 20), Red);
  EXPECT_EQ(PixelAt(map.viewer.WindowImage(), 100, 50), Red);
}

TEST(GisViewerPaintDevices, AColouredSelectionBlendsAtItsTransparency)
{
  TDeviceMap map;
  map.Layer(0)->Colour = 0xFFFFFF;
  map.Layer(0)->Selected = true;
  map.viewer.SetSelectionColor(RedColour);
  // At 50 red covers the white layer by half, giving (255, 128, 128). At 100, further down, it
  // covers the layer fully, so the number acts as an opacity.
  map.viewer.SetSelectionTransparency(50);
  map.viewer.PaintFull();
  EXPECT_EQ(PixelAt(map.viewer.WindowImage(), 100, 50), (Rgb{255, 128, 128}));

  map.viewer.SetSelectionTransparency(100);
  map.viewer.InvalidateCache();
  map.viewer.PaintFull();
  EXPECT_EQ(PixelAt(map.viewer.WindowImage(), 100, 50), Red);
}

TEST(GisViewerPaintDevices, TheTileBackgroundStaysFixedToTheMapAcrossAPan)
{
  TWindowHostViewer viewer(64, 48);
  viewer.SetRestrictedDrag(false);
  auto layer = std::make_unique<TColourTestLayer>(QStringLiteral("empty"), GisMakeExtent(0, 0, 64, 48), RedColour);
  layer->Area = GisMakeExtent(-10, -10, -5, -5);  // draws nothing inside the window
  viewer.Add(std::move(layer));
  viewer.FullExtent();
  viewer.SetZoom(1);
  viewer.SetTilePicture(MarkedTile());
  viewer.PaintFull();
  // A deep copy is needed because the next paint writes into the window's image.
  const QImage before = viewer.WindowImage().copy();
  EXPECT_EQ(PixelAt(before, 1, 2), (Rgb{0, 0, 0}));
  // One tile further in both directions: (1 + 8, 2 + 8).
  EXPECT_EQ(PixelAt(before, 9, 10), (Rgb{0, 0, 0}));

  int32_t dx = 3;
  int32_t dy = 5;
  viewer.MoveViewport(dx, dy);
  // The comparison below counts on a shift of exactly this many pixels, and the call can change
  // the variables it is given.
  ASSERT_EQ(dx, 3);
  viewer.PaintFull();
  const QImage &after = viewer.WindowImage();
  // A point at (x, y) after the pan was at (x + 3, y + 5) before it, so the mark once at (9, 10)
  // is now at (6, 5). The bounds leave out the strips that the pan has newly brought into view.
  for (int y = 0; y + dy < 48; ++y)
    for (int x = 0; x + dx < 64; ++x)
      ASSERT_EQ(PixelAt(after, x, y), PixelAt(before, x + dx, y + dy)) << x << "," << y;
}

TEST(GisViewerPaintDevices, TheDeviceContextTileWalkGivesTheImageOfOneDirectPass)
{
  TDeviceMap map(800, 600);
  // In pixels this covers x 200 to 530 and y 170 to 400, so it crosses the tile borders at 256 and
  // 512 across and at 256 down.
  map.Add(QStringLiteral("crossing"), GisMakeExtent(200, 200, 530, 430), BlueColour);
  // A narrow strip over the border at x 256, with 6 pixels on either side.
  map.Add(QStringLiteral("edge"), GisMakeExtent(250, 0, 262, 600), GreenColour);
  // Leaves a frame of 10 pixels without any layer, where the tiles must still paint the
  // background.
  map.Layer(0)->Area = GisMakeExtent(10, 10, 790, 590);
  map.Layer(1)->Selected = true;
  // The lowest byte of a colour is red and the next one green, so this is yellow.
  map.viewer.SetSelectionColor(0x00FFFF);

  CanvasOnBitmap direct(800, 600, Qt::black);
  // This pass runs before the bitmap mode is forced, so it goes straight to the canvas and serves
  // as the reference.
  map.viewer.UseDeviceContext(direct.Canvas.get(), 800, 600);
  map.viewer.PaintFull();

  CanvasOnBitmap tiled(800, 600, Qt::black);
  map.viewer.UseDeviceContext(tiled.Canvas.get(), 800, 600);
  map.viewer.SetPrinterModeForceBitmap(true);
  // Sizes are rounded up to whole tiles: 800 / 256 gives 4 columns and 600 / 256 gives 3 rows, the
  // outer ones only partly filled.
  map.viewer.SetPrinterTileSize(256);
  std::vector<std::pair<int, int>> progress;
  map.viewer.OnBusy = [&](TGIS_Object *, int32_t _pos, int32_t _end, bool &) { progress.emplace_back(_pos, _end); };
  map.viewer.PaintFull();

  EXPECT_EQ(PixelAt(tiled.Image(), 300, 300), Yellow) << "the selected layer, filled with the selection colour";
  EXPECT_EQ(PixelAt(tiled.Image(), 5, 5), White);
  EXPECT_TRUE(tiled.Image() == direct.Image());
  // 4 columns by 3 rows of 256-pixel tiles, framed by the busy state's start and end.
  ASSERT_EQ(progress.size(), 14u);
  EXPECT_EQ(progress[1], std::make_pair(1, 12));
  EXPECT_EQ(progress[12], std::make_pair(12, 12));
  EXPECT_EQ(map.viewer.Device(), gisDeviceDC);
  // The tile walk must leave the viewport where it was, or the next paint would be shifted.
  EXPECT_EQ(map.viewer.Viewport().X, 0);
}

TEST(GisViewerPaintDevices, APaintStateGivesBackDeviceExtentAndGhost)
{
  TDeviceMap map;
  map.Layer(0)->Area = GisMakeExtent(0, 0, 100, 100);
  map.viewer.PaintFull();
  const TGIS_Extent extent = map.viewer.VisibleExtent();
  const QImage ghost = map.viewer.Ghost().copy();
  std::unique_ptr<T_paintState> state = map.viewer.SavePaintState();

  CanvasOnBitmap printed(400, 300, Qt::black);
  map.viewer.UseDeviceContext(printed.Canvas.get(), 400, 300);
  // This extent starts at x 150, right of the layer's area ending at 100, so the print is plain
  // white and differs clearly from the saved picture.
  map.viewer.SetVisibleExtent(GisMakeExtent(150, 20, 170, 40));
  map.viewer.SetPrinterModeForceBitmap(true);
  map.viewer.PaintFull();
  EXPECT_EQ(PixelAt(printed.Image(), 200, 150), White);
  EXPECT_FALSE(map.viewer.Ghost() == ghost) << "the tiles went through the ghost";

  // The state is taken by reference and emptied, so one saved state can be restored only once.
  map.viewer.RestorePaintState(state);
  EXPECT_EQ(state, nullptr);
  EXPECT_EQ(map.viewer.Device(), gisDeviceWindow);
  EXPECT_FALSE(map.viewer.IsLocked());
  EXPECT_TRUE(GisIsSameExtent(map.viewer.VisibleExtent(), extent));
  EXPECT_TRUE(map.viewer.Ghost() == ghost);
}

TEST(GisViewerPaintDevices, TheLabelCacheIsMergedOverTheLayers)
{
  TDeviceMap map;
  TColourTestLayer *layer = map.Layer(0);
  layer->BeforePaint = [&] {
    // As a vector layer keeping labels on top does for each shape: its label goes to the cache.
    ASSERT_NE(map.viewer.ChartLabelCache(), 0);
    // From here the viewer's canvas is that of the label cache. The device returned has to be
    // handed to UnlockCache, or the layer's own drawing would end up among the labels.
    const TGIS_Device previous = map.viewer.LockCacheLabel();
    EXPECT_EQ(map.viewer.Device(), gisDeviceGhostLabel);
    TGIS_GDI *canvas = map.viewer.Canvas();
    // No outline, so that only the brush colours the rectangle.
    canvas->Pen()->SetStyle(psClear);
    canvas->Brush()->SetColor(GreenColour);
    canvas->Rectangle(10, 10, 20, 20);
    map.viewer.UnlockCache(previous);
  };
  map.viewer.PaintFull();
  // The label was drawn before the layer's red, so finding it on top shows that its cache was
  // merged in afterwards.
  EXPECT_EQ(PixelAt(map.viewer.WindowImage(), 15, 15), (Rgb{0, 255, 0})) << "the label lies over the layer";
  EXPECT_EQ(PixelAt(map.viewer.WindowImage(), 50, 50), Red);
}

TEST(GisViewerPaintDevices, AnExportWrittenInTilesGivesTheImageOfOneBitmapPass)
{
  TDeviceMap map(300, 200);
  map.Add(QStringLiteral("crossing"), GisMakeExtent(100, 50, 230, 170), BlueColour);
  map.Layer(0)->Area = GisMakeExtent(10, 10, 290, 190);
  map.Layer(1)->SetTransparency(50);

  TBitmap direct(300, 200, pf24bit);
  map.viewer.UseBitmap(&direct);
  map.viewer.PaintFull();
  // Blue at half strength over red; the two rounded halves add up to 255.
  EXPECT_EQ(PixelAt(direct.Image(), 150, 100), (Rgb{128, 0, 127})) << "composed on the bitmap";

  // 300 x 200 in tiles of 128 gives 3 columns and 2 rows. The last column is 44 pixels wide and
  // the last row 72 high, and the tiles are written row by row.
  TImageTileTarget exported(300, 200, 128, 128);
  map.viewer.UseTileTarget(&exported);
  map.viewer.PaintFull();
  EXPECT_EQ(exported.Written, (std::vector<std::pair<int, int>>{{0, 0}, {128, 0}, {256, 0}, {0, 128}, {128, 128},
                                                                {256, 128}}));
  // QImage counts images of different pixel formats as unequal, so the direct picture is converted
  // first.
  EXPECT_TRUE(exported.Image == direct.Image().convertToFormat(QImage::Format_BGR888));
  EXPECT_EQ(map.viewer.Device(), gisDeviceBigImage);
}

TEST(GisViewerPaintDevices, TheAntialiasedBackEndPaintsThroughTheSameCache)
{
  TDeviceMap map;
  map.Layer(0)->Area = GisMakeExtent(0, 0, 100, 100);
  map.viewer.SetGDIType(gisGDIPLUS);
  EXPECT_EQ(map.viewer.GDIType(), gisGDIPLUS);
  map.viewer.PaintFull();
  map.viewer.ClearWindow();
  map.viewer.PaintFull();
  // Two paints but one drawing: the second was served from the cache, as with the default back
  // end.
  EXPECT_EQ(map.Layer(0)->Painted, 1);
  EXPECT_EQ(PixelAt(map.viewer.WindowImage(), 50, 50), Red);
  EXPECT_EQ(PixelAt(map.viewer.WindowImage(), 150, 50), White);
}

TEST(GisViewerPaintDevices, TheCachedPictureStretchesIntoARectangleOverTheBackground)
{
  TDeviceMap map;
  map.Layer(0)->Area = GisMakeExtent(0, 0, 60, 100);
  map.viewer.PaintFull();
  TBitmap zoomed(200, 100, pf24bit);
  // Black differs from both the layer and the background, so white at (150, 80) proves that the
  // area outside the rectangle was painted too.
  zoomed.ImageForWriting().fill(Qt::black);
  map.viewer.UseBitmap(&zoomed);
  // The 200 x 100 picture shrinks by half: pixel (20, 20) comes from (40, 40) in the red area, and
  // (40, 20) from (80, 40), beyond its edge at 60.
  map.viewer.StretchCacheOnCanvas({0, 0, 100, 50});
  EXPECT_EQ(PixelAt(zoomed.Image(), 20, 20), Red) << "the picture at half its size";
  EXPECT_EQ(PixelAt(zoomed.Image(), 40, 20), White);
  EXPECT_EQ(PixelAt(zoomed.Image(), 150, 80), White) << "the rest in the background colour";
}
