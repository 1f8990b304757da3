#include "tests/gis/raster/PixelTestSupport.h"
#include "tests/gis/viewer/ViewerPaintSupport.h"

#include "gis/render/GisParamsPixel.h"
#include "gis/render/GisParamsSection.h"
#include "gis/viewer/GisLayerDrawRules.h"
#include "gis/viewer/GisPaintException.h"
#include "gis/viewer/GisViewerBmp.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Bitmap.h"

#include <QImage>

#include <cmath>
#include <memory>

namespace {

TStringList DrawZoneLines(std::initializer_list<const char *> _lines)
{
  TStringList list;
  for (const char *line : _lines)
    list.Add(QString::fromLatin1(line));
  return list;
}

// An off-screen viewer of the size, with a white background, showing exactly the extent.
std::unique_ptr<TGIS_ViewerBmp> DrawViewer(int _width, int _height, TGIS_GdiType _gdi)
{
  auto viewer = std::make_unique<TGIS_ViewerBmp>(_width, _height);
  viewer->SetGDIType(_gdi);
  viewer->SetColor(TColor(0xFFFFFF));
  viewer->SetRestrictedDrag(false);
  return viewer;
}

TTestRasterLayer *AddLayer(TGIS_Viewer &_viewer, std::unique_ptr<TTestRasterLayer> _layer)
{
  TTestRasterLayer *raw = _layer.get();
  _viewer.Add(std::move(_layer));
  return raw;
}

QImage DrawnImage(const TGIS_ViewerBmp &_viewer) { return _viewer.Bitmap()->Image().convertToFormat(QImage::Format_RGB32); }

// Renders kept for looking at: written to the folder CARTEVA_RENDER_DIR names, when it is set.
void KeepRender(const QImage &_image, const char *_name)
{
  const QByteArray folder = qgetenv("CARTEVA_RENDER_DIR");
  if (!folder.isEmpty())
    _image.save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QString::fromLatin1(_name) + QStringLiteral(".png"));
}

// Pixels of the reference that differ from a neighbour lie on a block edge, where rounding of the
// two renderers may differ by one pixel.
bool OnBlockEdge(const QImage &_reference, int _x, int _y)
{
  const QRgb here = _reference.pixel(_x, _y);
  for (const auto &[dx, dy] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}}) {
    const int x = _x + dx, y = _y + dy;
    if (x >= 0 && y >= 0 && x < _reference.width() && y < _reference.height() && _reference.pixel(x, y) != here)
      return true;
  }
  return false;
}

// The viewer's choice between drawing straight onto a device context and walking bitmap tiles.
class TTileRuleViewer : public TGIS_ViewerBmp
{
public:
  TTileRuleViewer() : TGIS_ViewerBmp(64, 48) {}
  using TGIS_Viewer::DeviceContextNeedsTiles;
};

// An off-screen viewer whose zoom a test may set to what the viewer itself would refuse.
class TZoomableViewer : public TGIS_ViewerBmp
{
public:
  using TGIS_ViewerBmp::TGIS_ViewerBmp;
  void SetZoomDirectly(double _zoom) { FZoom = _zoom; }
};

class PixelDraw : public ::testing::TestWithParam<TGIS_GdiType>
{
};

} // namespace

// The block fixture drawn at 1:1, enlarged 2 times and reduced 3 times equals what
// gdal_translate -r nearest gives for the same extent and size (COMMANDS.txt).
TEST_P(PixelDraw, TheBlockFixtureDrawsAsGdalSamplesIt)
{
  struct TCase
  {
    const char *Reference;
    TGIS_Extent Extent;
  };
  const TCase cases[] = {{"sample-one.png", {1100, 1100, 1420, 1400}},
                         {"draw-enlarged2.png", {1100, 1300, 1260, 1400}},
                         {"sample-reduced3.png", {1000, 1120, 1600, 1480}}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Reference);
    const QImage reference = QImage(PixelFixture(QString::fromLatin1(c.Reference))).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(reference.isNull());
    auto viewer = DrawViewer(reference.width(), reference.height(), GetParam());
    AddLayer(*viewer, TTestRasterLayer::PictureFile(PixelFixture(QStringLiteral("blocks64x48.png"))));
    viewer->SetVisibleExtent(c.Extent);
    viewer->Draw();
    const QImage drawn = DrawnImage(*viewer);
    int compared = 0;
    for (int y = 0; y < reference.height(); ++y)
      for (int x = 0; x < reference.width(); ++x) {
        if (OnBlockEdge(reference, x, y))
          continue;
        ++compared;
        ASSERT_EQ(drawn.pixel(x, y) & 0xFFFFFF, reference.pixel(x, y) & 0xFFFFFF) << "at " << x << "," << y;
      }
    EXPECT_GE(compared, 20);
  }
}

// Where the raster is absent the background stays; both canvases give the same pixels.
TEST(PixelDrawCanvases, BackgroundStaysAndBothCanvasesAgree)
{
  QImage images[2];
  int n = 0;
  for (const TGIS_GdiType gdi : {gisGDI32, gisGDIPLUS}) {
    auto viewer = DrawViewer(84, 68, gdi);
    AddLayer(*viewer, TTestRasterLayer::PictureFile(PixelFixture(QStringLiteral("blocks64x48.png"))));
    viewer->SetVisibleExtent({900, 900, 1740, 1580});
    viewer->Draw();
    images[n++] = DrawnImage(*viewer);
  }
  const QImage &drawn = images[0];
  // The raster covers screen columns 10..73 and rows 10..57.
  for (const auto &[x, y] : {std::pair{2, 2}, std::pair{80, 34}, std::pair{40, 64}, std::pair{9, 30}})
    EXPECT_EQ(drawn.pixel(x, y) & 0xFFFFFF, 0xFFFFFFu) << x << "," << y;
  const QImage blocks = QImage(PixelFixture(QStringLiteral("blocks64x48.png"))).convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(drawn.pixel(14, 14) & 0xFFFFFF, blocks.pixel(4, 4) & 0xFFFFFF);
  EXPECT_EQ(drawn.pixel(70, 54) & 0xFFFFFF, blocks.pixel(60, 44) & 0xFFFFFF);
  EXPECT_EQ(images[0], images[1]);
  KeepRender(drawn.scaled(drawn.size() * 4), "raster-blocks");
}

// A photograph-like picture (a sky over fields with a sun) whose bright sun is a transparency
// zone, and a hill of grid values in three altitude zones with hill shading, drawn large.
TEST(PixelDrawRenders, PhotographWithAZoneAndAShadedHill)
{
  QImage photo(160, 100, QImage::Format_RGB888);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 160; ++x) {
      const bool sky = y < 55 + int(8 * std::sin(x / 12.0));
      QRgb colour = sky ? qRgb(90 + y, 150 + y, 235) : qRgb(60 + (x % 20), 140 - (y - 55), 40);
      if ((x - 120) * (x - 120) + (y - 22) * (y - 22) < 150)
        colour = qRgb(255, 250, 200);
      photo.setPixel(x, y, colour);
    }
  PixelFolder folder;
  WritePixelSideFile(folder.Path(QStringLiteral("photo.pgw")), "1\n0\n0\n-1\n0.5\n99.5\n");
  auto viewer = DrawViewer(320, 200, gisGDI32);
  viewer->SetColor(TColor(0xFF00FF));
  auto layer = TTestRasterLayer::Picture(folder.Path(QStringLiteral("photo.png")), photo);
  layer->PixelParams()->SetZones(TGIS_ParamsPixel::TransparentZone, DrawZoneLines({"$FFF0C0,$FFFFFF"}));
  AddLayer(*viewer, std::move(layer));
  viewer->SetVisibleExtent({0, 0, 160, 100});
  viewer->Draw();
  const QImage drawnPhoto = DrawnImage(*viewer);
  EXPECT_EQ(drawnPhoto.pixel(240, 44) & 0xFFFFFF, 0xFF00FFu) << "the sun shows the background";
  EXPECT_EQ(drawnPhoto.pixel(20, 180) & 0xFFFFFF, photo.pixel(10, 90) & 0xFFFFFF);
  KeepRender(drawnPhoto, "raster-photo-zone");

  TGIS_GridArray hill(60, TGIS_SingleArray(80));
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x)
      hill[std::size_t(y)][std::size_t(x)] = float(900 * std::exp(-((x - 40) * (x - 40) + (y - 30) * (y - 30)) / 300.0));
  WritePixelSideFile(folder.Path(QStringLiteral("hill.gdw")), "10\n0\n0\n-10\n5\n595\n");
  auto gridViewer = DrawViewer(320, 240, gisGDI32);
  gridViewer->SetFullPaint(true);
  auto grid = TTestRasterLayer::Grid(folder.Path(QStringLiteral("hill.grd")), hill);
  grid->PixelParams()->SetZones(TGIS_ParamsPixel::AltitudeMapZone,
                                DrawZoneLines({"-1,200,$30A030", "200,600,$2090D0", "600,1000,$F0F0F0"}));
  grid->PixelParams()->SetGridShadow(true);
  AddLayer(*gridViewer, std::move(grid));
  gridViewer->SetVisibleExtent({0, 0, 800, 600});
  gridViewer->Draw();
  const QImage drawnHill = DrawnImage(*gridViewer);
  // Lit from the north-west: the slope facing it is brighter than the one turned away.
  EXPECT_GT(qGray(drawnHill.pixel(130, 100)), qGray(drawnHill.pixel(190, 140)));
  KeepRender(drawnHill, "raster-shaded-hill");
}

// Transparent zones and switched-off colour bands let the background show; alpha blends only in a
// cached paint and never with AlphaBand -1.
TEST_P(PixelDraw, TransparencyAndAlpha)
{
  // Left half black, right half (red 128, green 40, blue 200).
  QImage picture(8, 4, QImage::Format_RGB888);
  picture.fill(qRgb(128, 40, 200));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      picture.setPixel(x, y, qRgb(0, 0, 0));
  struct TCase
  {
    const char *Name;
    std::function<void(TGIS_ParamsPixel &)> Style;
    bool Cached;
    QRgb Left, Right;
  };
  const auto blend = [](int s) { return (255 * 127 + 128 * s) / 255; };
  const TCase cases[] = {
      {"plain", [](TGIS_ParamsPixel &) {}, false, qRgb(0, 0, 0), qRgb(128, 40, 200)},
      {"zone of black", [](TGIS_ParamsPixel &p) { p.SetZones(TGIS_ParamsPixel::TransparentZone, DrawZoneLines({"black,$101010"})); },
       false, qRgb(255, 255, 255), qRgb(128, 40, 200)},
      {"alpha from the red byte, cached",
       [](TGIS_ParamsPixel &p) {
         p.SetAlphaBand(3);
         p.SetZones(TGIS_ParamsPixel::TransparentZone, DrawZoneLines({"black,$101010"}));
       },
       true, qRgb(255, 255, 255), qRgb(blend(128), blend(40), blend(200))},
      {"alpha band -1, cached", [](TGIS_ParamsPixel &p) { p.SetAlphaBand(-1); }, true, qRgb(0, 0, 0),
       qRgb(128, 40, 200)},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    PixelFolder folder;
    WritePixelSideFile(folder.Path(QStringLiteral("t.pgw")), "1\n0\n0\n-1\n0.5\n3.5\n");
    auto viewer = DrawViewer(8, 4, GetParam());
    viewer->SetCachedPaint(c.Cached);
    auto layer = TTestRasterLayer::Picture(folder.Path(QStringLiteral("t.png")), picture);
    c.Style(*layer->PixelParams());
    AddLayer(*viewer, std::move(layer));
    viewer->SetVisibleExtent({0, 0, 8, 4});
    viewer->Draw();
    const QImage drawn = DrawnImage(*viewer);
    EXPECT_EQ(drawn.pixel(1, 1) & 0xFFFFFF, c.Left & 0xFFFFFF) << std::hex << drawn.pixel(1, 1);
    EXPECT_EQ(drawn.pixel(6, 2) & 0xFFFFFF, c.Right & 0xFFFFFF) << std::hex << drawn.pixel(6, 2);
  }
}

// A grid with altitude zones shades with full painting and with GridShadow; flat without.
TEST(PixelDrawGrid, ShadingFollowsFullPaint)
{
  TGIS_GridArray grid(16, TGIS_SingleArray(16));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      grid[std::size_t(y)][std::size_t(x)] = float(x * 10);
  QImage images[2];
  for (const bool full : {false, true}) {
    PixelFolder folder;
    WritePixelSideFile(folder.Path(QStringLiteral("g.gdw")), "1\n0\n0\n-1\n0.5\n15.5\n");
    auto viewer = DrawViewer(16, 16, gisGDI32);
    viewer->SetFullPaint(full);
    auto layer = TTestRasterLayer::Grid(folder.Path(QStringLiteral("g.grd")), grid);
    layer->PixelParams()->SetZones(TGIS_ParamsPixel::AltitudeMapZone, DrawZoneLines({"-1,1000,$00A000"}));
    layer->PixelParams()->SetGridShadow(true);
    AddLayer(*viewer, std::move(layer));
    viewer->SetVisibleExtent({0, 0, 16, 16});
    viewer->Draw();
    images[full ? 1 : 0] = DrawnImage(*viewer);
  }
  EXPECT_EQ(images[0].pixel(8, 8) & 0xFFFFFF, 0x00A000u) << "flat: the zone's colour";
  EXPECT_NE(images[1].pixel(8, 8) & 0xFFFFFF, 0x00A000u) << "shaded";
  EXPECT_NE(images[1].pixel(8, 8) & 0xFFFFFF, 0xFFFFFFu);
}

// Nothing is drawn while the style section is hidden, nor for extents outside the raster, NaN or
// of no width.
TEST(PixelDrawGate, LayersThatDrawNothing)
{
  PixelFolder folder;
  auto viewer = DrawViewer(64, 48, gisGDI32);
  TTestRasterLayer *layer = AddLayer(*viewer, TTestRasterLayer::PictureFile(PixelFixture(QStringLiteral("blocks64x48.png"))));
  viewer->SetVisibleExtent({1000, 1000, 1640, 1480});
  layer->Params()->SetVisible(false);
  viewer->Draw();
  EXPECT_EQ(DrawnImage(*viewer).pixel(30, 20) & 0xFFFFFF, 0xFFFFFFu);
  // What DrawExtent gives for extents inside a paint of the viewer.
  std::vector<bool> results;
  layer->OnPaintLayer = [&](TGIS_Object *, TGIS_LayerAbstract *) {
    results = {layer->DrawExtent(viewer->VisibleExtent()), layer->DrawExtent({5000, 5000, 6000, 6000}),
               layer->DrawExtent({std::nan(""), 0, 1, 1}), layer->DrawExtent({1000, 1000, 1000, 1480})};
  };
  viewer->Draw();
  EXPECT_EQ(results, (std::vector<bool>{false, false, false, false})) << "hidden section";
  layer->Params()->SetVisible(true);
  viewer->Draw();
  EXPECT_EQ(results, (std::vector<bool>{true, false, false, false})) << "outside, NaN, empty width";

}

// The viewer's rules: a raster outside the device extent is not drawn (and sleeps); a device
// context with an active raster is printed through bitmap tiles.
TEST(PixelDrawViewerRules, RastersFollowTheDeviceExtent)
{
  auto viewer = std::make_unique<TTileRuleViewer>();
  viewer->SetRestrictedDrag(false);
  EXPECT_FALSE(viewer->DeviceContextNeedsTiles());
  TTestRasterLayer *layer = AddLayer(*viewer, TTestRasterLayer::PictureFile(PixelFixture(QStringLiteral("blocks64x48.png"))));
  viewer->SetVisibleExtent({1000, 1000, 1640, 1480});
  EXPECT_TRUE(GisIsRasterLayer(*layer));
  EXPECT_TRUE(GisIsLayerInView(*viewer, *layer));
  EXPECT_TRUE(viewer->DeviceContextNeedsTiles());
  layer->SetActive(false);
  EXPECT_FALSE(viewer->DeviceContextNeedsTiles());
  EXPECT_FALSE(GisIsLayerInView(*viewer, *layer));
}

INSTANTIATE_TEST_SUITE_P(BothCanvases, PixelDraw, ::testing::Values(gisGDI32, gisGDIPLUS),
                         [](const ::testing::TestParamInfo<TGIS_GdiType> &info) {
                           return std::string(info.param == gisGDI32 ? "Gdi" : "GdiPlus");
                         });

// A tile of 600 x 600 pixels drawn at about its size needs (599 + 3) x (599 + 2) x 3 = 1,085,406
// bytes, more than a band may take: it is drawn in 2 bands, and every pixel still lands.
TEST(PixelDrawTiles, ALargeTileIsDrawnInTwoBands)
{
  QImage picture(600, 600, QImage::Format_RGB888);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 600; ++x)
      picture.setPixel(x, y, qRgb(x / 3 + 1, y / 3 + 1, 90));
  PixelFolder folder;
  WritePixelSideFile(folder.Path(QStringLiteral("tile.pgw")), "1\n0\n0\n-1\n0.5\n599.5\n");
  auto viewer = DrawViewer(600, 600, gisGDI32);
  TTestRasterLayer *layer = AddLayer(*viewer, TTestRasterLayer::Picture(folder.Path(QStringLiteral("tile.png")), picture));
  viewer->SetVisibleExtent({0, 0, 600, 600});
  bool drawnTile = false;
  layer->OnPaintLayer = [&](TGIS_Object *, TGIS_LayerAbstract *) { drawnTile = layer->DrawReprojected({0, 0, 600, 600}, false); };
  viewer->Draw();
  EXPECT_TRUE(drawnTile);
  EXPECT_EQ(layer->rowsNr, 2);
  const QImage drawn = DrawnImage(*viewer);
  for (const auto &[x, y] : {std::pair{5, 5}, std::pair{300, 150}, std::pair{450, 450}, std::pair{590, 595}})
    EXPECT_EQ(drawn.pixel(x, y) & 0xFFFFFF, picture.pixel(x, y) & 0xFFFFFF) << x << "," << y;
}

// A tile half outside the screen reads only the rows it shows (rows counted on an 8-bit picture).
TEST(PixelDrawTiles, ATileHalfOutsideReadsOnlyWhatShows)
{
  QList<QRgb> palette;
  for (int i = 0; i < 256; ++i)
    palette << qRgb(i, 255 - i, 60);
  const QImage picture = PixelPaletteImage(100, 100, palette, [](int x, int y) { return (x + y) % 200 + 20; });
  PixelFolder folder;
  WritePixelSideFile(folder.Path(QStringLiteral("half.pgw")), "1\n0\n0\n-1\n0.5\n99.5\n");
  auto viewer = DrawViewer(100, 50, gisGDI32);
  TTestRasterLayer *layer =
      AddLayer(*viewer, TTestRasterLayer::Picture(folder.Path(QStringLiteral("half.png")), picture, 8));
  viewer->SetVisibleExtent({0, 50, 100, 100});
  layer->RawRowReads = 0;
  bool drawnTile = false;
  layer->OnPaintLayer = [&](TGIS_Object *, TGIS_LayerAbstract *) { drawnTile = layer->DrawReprojected({0, 0, 100, 100}, true); };
  viewer->Draw();
  EXPECT_TRUE(drawnTile);
  EXPECT_GT(layer->RawRowReads, 40);
  EXPECT_LE(layer->RawRowReads, 52);
  const QImage drawn = DrawnImage(*viewer);
  EXPECT_EQ(drawn.pixel(40, 20) & 0xFFFFFF, palette[(40 + 20) % 200 + 20] & 0xFFFFFF);
}

// A zoom of 0 draws nothing and leaves the canvas as it was.
TEST(PixelDrawGate, ZoomZeroDrawsNothing)
{
  QImage picture(600, 600, QImage::Format_RGB888);
  picture.fill(qRgb(20, 90, 160));
  PixelFolder folder;
  WritePixelSideFile(folder.Path(QStringLiteral("tile.pgw")), "1\n0\n0\n-1\n0.5\n599.5\n");
  auto zeroZoom = std::make_unique<TZoomableViewer>(60, 60);
  zeroZoom->SetColor(TColor(0xFFFFFF));
  zeroZoom->SetRestrictedDrag(false);
  TTestRasterLayer *unzoomed = AddLayer(*zeroZoom, TTestRasterLayer::Picture(folder.Path(QStringLiteral("tile.png")), picture));
  zeroZoom->SetVisibleExtent({0, 0, 600, 600});
  bool drawnAtZero = true;
  unzoomed->OnPaintLayer = [&](TGIS_Object *, TGIS_LayerAbstract *) {
    const double zoom = zeroZoom->Zoom();
    zeroZoom->SetZoomDirectly(0);
    drawnAtZero = unzoomed->DrawReprojected({0, 0, 600, 600}, false);
    zeroZoom->SetZoomDirectly(zoom);
  };
  zeroZoom->Draw();
  EXPECT_FALSE(drawnAtZero);
  EXPECT_EQ(DrawnImage(*zeroZoom).pixel(30, 30) & 0xFFFFFF, 0xFFFFFFu);
}

// During an export walked tile by tile, a raster outside a tile's device extent is not drawn for
// that tile and goes dormant.
TEST(PixelDrawViewerRules, AnExportTileWithoutTheRasterSkipsItAndPutsItToSleep)
{
  PixelFolder folder;
  // The raster covers the first 64 of 256 pixels; the export's tiles are 128 pixels wide.
  TWindowHostViewer viewer(256, 48);
  viewer.SetColor(TColor(0xFFFFFF));
  viewer.SetRestrictedDrag(false);
  TTestRasterLayer *layer = AddLayer(viewer, TTestRasterLayer::PictureFile(PixelFixture(QStringLiteral("blocks64x48.png"))));
  viewer.SetVisibleExtent({1000, 1000, 3560, 1480});
  int paints = 0;
  layer->OnPaintLayer = [&](TGIS_Object *, TGIS_LayerAbstract *) {
    ++paints;
    EXPECT_TRUE(layer->IsSourceOpen());
  };
  TImageTileTarget exported(256, 48, 128, 48);
  viewer.UseTileTarget(&exported);
  viewer.PaintFull();
  EXPECT_EQ(exported.Written, (std::vector<std::pair<int, int>>{{0, 0}, {128, 0}}));
  EXPECT_EQ(paints, 1) << "only the tile that holds the raster";
  EXPECT_FALSE(layer->IsSourceOpen()) << "dormant after the tile without it";
}

// A picture whose line reader fails from a row on, as a broken file would.
class TBrokenRasterLayer : public TTestRasterLayer
{
public:
  TBrokenRasterLayer(const QString &_path, const QImage &_image, int32_t _failFromRow) : FailFromRow(_failFromRow)
  {
    SetPath(_path);
    setPicture(_image, 24);
  }
  int32_t FailFromRow = 0;
  int32_t ReadBitmapLine(uint8_t *_buffer, int32_t _linenr, int32_t _start, int32_t _bytes) override
  {
    if (_linenr >= FailFromRow)
      throw Exception(QStringLiteral("broken row %1").arg(_linenr));
    return TTestRasterLayer::ReadBitmapLine(_buffer, _linenr, _start, _bytes);
  }
};

// A format that throws mid-band is reported once by the viewer, the other layers are drawn, and
// the alpha buffer does not outlive the drawing.
TEST(PixelDrawFailures, AThrowingFormatIsReportedAndTheOthersDraw)
{
  PixelFolder folder;
  WritePixelSideFile(folder.Path(QStringLiteral("broken.pgw")), "1\n0\n0\n-1\n0.5\n15.5\n");
  WritePixelSideFile(folder.Path(QStringLiteral("fine.pgw")), "1\n0\n0\n-1\n16.5\n15.5\n");
  auto viewer = DrawViewer(32, 16, gisGDI32);
  viewer->SetCachedPaint(true);
  auto broken = std::make_unique<TBrokenRasterLayer>(folder.Path(QStringLiteral("broken.png")), PixelTestImage(16, 16), 5);
  broken->PixelParams()->SetAlphaBand(1);
  TBrokenRasterLayer *brokenLayer = broken.get();
  viewer->Add(std::move(broken));
  AddLayer(*viewer, TTestRasterLayer::Picture(folder.Path(QStringLiteral("fine.png")), PixelTestImage(16, 16)));
  int reports = 0;
  viewer->OnPaintException = [&](TGIS_Object *, const EGIS_PaintException &) { ++reports; };
  viewer->SetVisibleExtent({0, 0, 32, 16});
  viewer->Draw();
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(brokenLayer->alphaBuffer, nullptr);
  const QImage drawn = DrawnImage(*viewer);
  const QImage expected = PixelTestImage(16, 16).convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(drawn.pixel(20, 8) & 0xFFFFFF, expected.pixel(4, 8) & 0xFFFFFF);
}

// Esc pressed while a raster's band is read: the band already read lands on the map, the layers
// above it are not drawn.
TEST(PixelDrawFailures, AnInterruptionDuringTheFirstBandKeepsItAndStopsTheRest)
{
  PixelFolder folder;
  WritePixelSideFile(folder.Path(QStringLiteral("first.pgw")), "1\n0\n0\n-1\n0.5\n15.5\n");
  WritePixelSideFile(folder.Path(QStringLiteral("second.pgw")), "1\n0\n0\n-1\n16.5\n15.5\n");
  auto viewer = DrawViewer(32, 16, gisGDI32);
  TTestRasterLayer *first =
      AddLayer(*viewer, TTestRasterLayer::Picture(folder.Path(QStringLiteral("first.png")), PixelTestImage(16, 16)));
  AddLayer(*viewer, TTestRasterLayer::Picture(folder.Path(QStringLiteral("second.png")), PixelTestImage(16, 16)));
  first->OnReadLine = [&](int32_t) { viewer->Interrupt(); };
  viewer->SetVisibleExtent({0, 0, 32, 16});
  // Busy as the map window's paint is, so that Esc may interrupt it.
  viewer->HourglassPrepare();
  viewer->Draw();
  viewer->HourglassRelease();
  EXPECT_EQ(first->rowsNr, 1);
  const QImage drawn = DrawnImage(*viewer);
  const QImage expected = PixelTestImage(16, 16).convertToFormat(QImage::Format_RGB32);
  for (const auto &[x, y] : {std::pair{1, 1}, std::pair{8, 8}, std::pair{14, 14}})
    EXPECT_EQ(drawn.pixel(x, y) & 0xFFFFFF, expected.pixel(x, y) & 0xFFFFFF) << x << "," << y;
  EXPECT_EQ(drawn.pixel(24, 8) & 0xFFFFFF, 0xFFFFFFu);
}

// A single-pixel raster fills the view; a raster from the network sleeps after drawing.
TEST(PixelDrawFailures, OnePixelAndNetworkRasters)
{
  PixelFolder folder;
  WritePixelSideFile(folder.Path(QStringLiteral("one.pgw")), "4\n0\n0\n-4\n2\n2\n");
  QImage one(1, 1, QImage::Format_RGB888);
  one.fill(qRgb(10, 200, 30));
  // The source file the layer keeps open while it is alive.
  WritePixelSideFile(folder.Path(QStringLiteral("one.png")), "source");
  auto viewer = DrawViewer(8, 8, gisGDI32);
  TTestRasterLayer *layer = AddLayer(*viewer, TTestRasterLayer::Picture(folder.Path(QStringLiteral("one.png")), one));
  viewer->SetVisibleExtent({0, 0, 4, 4});
  viewer->Draw();
  const QImage drawn = DrawnImage(*viewer);
  EXPECT_EQ(drawn.pixel(0, 0) & 0xFFFFFF, 0x0AC81Eu);
  EXPECT_EQ(drawn.pixel(7, 7) & 0xFFFFFF, 0x0AC81Eu);
  EXPECT_TRUE(layer->IsSourceOpen());
  layer->isFromNet = true;
  viewer->Draw();
  EXPECT_FALSE(layer->IsSourceOpen()) << "dormant after drawing";
}
