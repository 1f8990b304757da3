// Image stores drawn on the map beside the picture layer drawing the PNG they were written from:
// the levels the zoom picks, smoothed edge tiles, the walk over the visible tiles only, Esc between
// tiles and a store whose tiles cannot be read.

#include "tests/gis/sources/pixelstore/PixelStoreLayerFixture.h"

#include <cmath>

#include "gis/cs/GisCsFactory.h"
#include "gis/storage/GisLayerPNG.h"
#include "gis/viewer/GisPaintException.h"

namespace {

// The source picture: 1300 x 900 pixels, three columns and two rows of tiles with partial edge
// tiles, divisible by 4 for the reduced references.
constexpr int32_t kSourceWidth = 1300;
constexpr int32_t kSourceHeight = 900;

class PixelStoreLayerDraw : public PixelStoreLayerFixture
{
protected:
  void SetUp() override
  {
    PixelStoreLayerFixture::SetUp();
    source = SeededImage(kSourceWidth, kSourceHeight, 11);
    source.save(folder.filePath(QStringLiteral("source.png")));
    WriteFile(QStringLiteral("source.pgw"), WorldFile(kPixel, kSourceHeight));
  }

  // A store of the sub-format written from the source picture, with its level pyramid.
  void WriteSourceStore(const QString &layer, int32_t subformat, int32_t compression = 90) const
  {
    auto store = NewStore(layer, kSourceWidth, kSourceHeight, subformat, compression);
    WriteImage(*store, source);
    store->FinalizeWrite();
  }

  // The source picture reduced by ImageMagick's box filter to the percentage, placed at the
  // matching pixel size; its path.
  QString ReducedSource(int percent) const
  {
    const QString name = QStringLiteral("source-%1.png").arg(percent);
    const TPixelStoreToolRun run = RunTool(QStringLiteral("convert"),
                                           {folder.filePath(QStringLiteral("source.png")),
                                            QStringLiteral("-scale"), QStringLiteral("%1%").arg(percent),
                                            QStringLiteral("PNG24:") + folder.filePath(name)});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    const int32_t factor = 100 / percent;
    WriteFile(QStringLiteral("source-%1.pgw").arg(percent), WorldFile(kPixel * factor, kSourceHeight / factor));
    return folder.filePath(name);
  }

  // What a viewer of the size shows of the extent with the layer alone.
  static QImage DrawLayer(std::unique_ptr<TGIS_LayerAbstract> layer, int width, int height, const TGIS_Extent &extent)
  {
    auto viewer = StoreViewer(width, height);
    viewer->Add(std::move(layer));
    viewer->SetVisibleExtent(extent);
    viewer->Draw();
    return Drawn(*viewer);
  }

  static std::unique_ptr<TGIS_LayerAbstract> PictureLayer(const QString &path)
  {
    auto layer = std::make_unique<TGIS_LayerPNG>();
    layer->SetPath(path);
    layer->SetName(QStringLiteral("picture"));
    layer->Open();
    return layer;
  }

  // The map extent of source pixels (x, y) to (x + width, y + height).
  static TGIS_Extent SourceWindow(int32_t x, int32_t y, int32_t width, int32_t height)
  {
    const double top = kBottom + kSourceHeight * kPixel;
    return TGIS_Extent{kLeft + x * kPixel, top - (y + height) * kPixel, kLeft + (x + width) * kPixel, top - y * kPixel};
  }

  QImage source;
};

} // namespace

TEST_F(PixelStoreLayerDraw, LevelsTheZoomPicksDrawAsThePictureLayerDrawsTheSource)
{
  WriteSourceStore(QStringLiteral("png24"), 100);
  WriteSourceStore(QStringLiteral("jpeg"), 0, 90);
  const QString picture = folder.filePath(QStringLiteral("source.png"));
  struct TLevelCase
  {
    const char *What;
    QString Store;
    QString Reference;
    int Width, Height;
    TGIS_Extent Extent;
    int Largest;
    double Mean;
  } cases[] = {
      // Level 1 across the tile borders, and the whole raster with its edge tiles.
      {"png24 window", QStringLiteral("png24"), picture, 650, 450, SourceWindow(256, 200, 650, 450), 0, 0},
      {"png24 whole", QStringLiteral("png24"), picture, kSourceWidth, kSourceHeight,
       SourceWindow(0, 0, kSourceWidth, kSourceHeight), 0, 0},
      {"png24 level 2", QStringLiteral("png24"), ReducedSource(50), kSourceWidth / 2, kSourceHeight / 2,
       SourceWindow(0, 0, kSourceWidth, kSourceHeight), 1, 1.0},
      {"png24 level 4", QStringLiteral("png24"), ReducedSource(25), kSourceWidth / 4, kSourceHeight / 4,
       SourceWindow(0, 0, kSourceWidth, kSourceHeight), 1, 1.0},
      {"jpeg window", QStringLiteral("jpeg"), picture, 650, 450, SourceWindow(256, 200, 650, 450), 40, 2.5},
      {"jpeg level 2", QStringLiteral("jpeg"), ReducedSource(50), kSourceWidth / 2, kSourceHeight / 2,
       SourceWindow(0, 0, kSourceWidth, kSourceHeight), 40, 2.5},
  };
  for (const TLevelCase &c : cases) {
    SCOPED_TRACE(c.What);
    const QImage expected = DrawLayer(PictureLayer(c.Reference), c.Width, c.Height, c.Extent);
    const QImage drawn = DrawLayer(OpenStoreLayer(c.Store), c.Width, c.Height, c.Extent);
    KeepRender(drawn, c.What);
    const TStoreImageDifference d = Compare(drawn, expected);
    EXPECT_LE(d.Largest, c.Largest);
    EXPECT_LE(d.Mean, c.Mean);
    // A shifted or colour-swapped drawing lies far beyond the bounds.
    EXPECT_GT(Compare(drawn, expected.rgbSwapped()).Mean, 4 * c.Mean + 4);
  }
}

TEST_F(PixelStoreLayerDraw, AVisibleExtentOutsideTheLayerReadsNoTile)
{
  WriteSourceStore(QStringLiteral("png24"), 100);
  auto viewer = StoreViewer(200, 200);
  auto *layer = static_cast<TTestPixelStoreLayer *>(viewer->Add(OpenStoreLayer(QStringLiteral("png24"))));
  viewer->SetVisibleExtent(TGIS_Extent{-5000, -5000, -4000, -4000});
  int statements = 0;
  layer->SetOnSQLExecute([&](const QString &) { ++statements; });
  EXPECT_TRUE(layer->Draw());
  EXPECT_EQ(statements, 0);
}

TEST_F(PixelStoreLayerDraw, ReducedTilesAreMadeOncePerTilePositionAndRemadeForANewSize)
{
  WriteSourceStore(QStringLiteral("png24"), 100);
  auto viewer = StoreViewer(975, 675);
  auto *layer = static_cast<TTestPixelStoreLayer *>(viewer->Add(OpenStoreLayer(QStringLiteral("png24"))));
  // Three quarters of a pixel a source pixel: level 1, every tile reduced.
  viewer->SetVisibleExtent(SourceWindow(0, 0, kSourceWidth, kSourceHeight));
  viewer->Draw();
  EXPECT_EQ(layer->ScaledTilesMade(), 6);
  const QImage first = Drawn(*viewer);
  viewer->Draw();
  EXPECT_EQ(layer->ScaledTilesMade(), 6);
  EXPECT_EQ(Drawn(*viewer), first);
  // Against the source reduced with a smooth filter the drawing stays close, edge columns included.
  const QImage expected = source.scaled(975, 675, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  EXPECT_LT(Compare(first, expected).Mean, 6.0);

  viewer->SetVisibleExtent(SourceWindow(0, 0, kSourceWidth * 10 / 9, kSourceHeight * 10 / 9));
  viewer->Draw();
  EXPECT_EQ(layer->ScaledTilesMade(), 12);
}

TEST_F(PixelStoreLayerDraw, AnEdgeTilesPaddingLeavesNoFillInItsLastValidColumnAndRow)
{
  WriteSourceStore(QStringLiteral("png24"), 100);
  auto viewer = StoreViewer(975, 675);
  viewer->Add(OpenStoreLayer(QStringLiteral("png24")));
  viewer->SetVisibleExtent(SourceWindow(0, 0, kSourceWidth, kSourceHeight));
  viewer->Draw();
  const QImage drawn = Drawn(*viewer);
  // The written tiles are black beyond the raster: unpadded, the reduction darkens the last column
  // and the last row by about a third.
  double lastColumn = 0, lastRow = 0, sourceColumn = 0, sourceRow = 0;
  for (int y = 0; y < 670; ++y) {
    lastColumn += qGray(drawn.pixel(974, y));
    sourceColumn += qGray(source.pixel(kSourceWidth - 1, y * kSourceHeight / 675));
  }
  for (int x = 0; x < 970; ++x) {
    lastRow += qGray(drawn.pixel(x, 674));
    sourceRow += qGray(source.pixel(x * kSourceWidth / 975, kSourceHeight - 1));
  }
  EXPECT_NEAR(lastColumn / 670, sourceColumn / 670, 8);
  EXPECT_NEAR(lastRow / 970, sourceRow / 970, 8);
}

TEST_F(PixelStoreLayerDraw, EscBetweenTilesEndsTheDrawing)
{
  WriteSourceStore(QStringLiteral("png24"), 100);
  auto viewer = StoreViewer(kSourceWidth, kSourceHeight);
  auto *layer = static_cast<TTestPixelStoreLayer *>(viewer->Add(OpenStoreLayer(QStringLiteral("png24"))));
  viewer->SetVisibleExtent(SourceWindow(0, 0, kSourceWidth, kSourceHeight));
  int tiles = 0;
  layer->SetOnSQLExecute([&](const QString &text) {
    if (text.startsWith(QStringLiteral("SELECT")) && ++tiles == 2)
      viewer->Interrupt();
  });
  // The map window's busy state, in which Esc interrupts.
  viewer->HourglassPrepare();
  viewer->Draw();
  viewer->HourglassRelease();
  EXPECT_EQ(tiles, 2);
  const QImage drawn = Drawn(*viewer);
  // The first tile is drawn, the third never.
  EXPECT_EQ(drawn.pixel(10, 10), source.pixel(10, 10) | 0xFF000000);
  EXPECT_EQ(drawn.pixel(1200, 100), QColor(Qt::white).rgb());
}

TEST_F(PixelStoreLayerDraw, DamagedAndMissingTilesDrawBlankAndALostTableIsTheLayersPaintError)
{
  WriteSourceStore(QStringLiteral("png24"), 100);
  // Tile (level 1, row 0, column 1) garbled, tile (row 1, column 0) gone.
  Sql(QStringLiteral("UPDATE png24 SET CELL=X'89504E470D0A1A0A0000' WHERE NLEVEL=1 AND NROW=0 AND NCOL=1"));
  Sql(QStringLiteral("DELETE FROM png24 WHERE NLEVEL=1 AND NROW=1 AND NCOL=0"));
  auto viewer = StoreViewer(kSourceWidth, kSourceHeight);
  viewer->Add(OpenStoreLayer(QStringLiteral("png24")));
  viewer->SetVisibleExtent(SourceWindow(0, 0, kSourceWidth, kSourceHeight));
  QStringList failures;
  viewer->OnPaintException = [&](TGIS_Object *, const EGIS_PaintException &e) { failures << e.ExceptionMessage; };
  viewer->Draw();
  const QImage drawn = Drawn(*viewer);
  EXPECT_TRUE(failures.isEmpty());
  // Blank tiles take the store's colour (black, drawn as 1, 1, 1); the others their pixels.
  EXPECT_LE(qGray(drawn.pixel(700, 100)), 1);
  EXPECT_LE(qGray(drawn.pixel(100, 700)), 1);
  EXPECT_EQ(drawn.pixel(100, 100), source.pixel(100, 100) | 0xFF000000);
  EXPECT_EQ(drawn.pixel(1200, 700), source.pixel(1200, 700) | 0xFF000000);

  // The tile table goes away while the layer is open: the engine's error reaches the viewer.
  auto other = StoreViewer(200, 200);
  other->Add(OpenStoreLayer(QStringLiteral("png24")));
  other->SetVisibleExtent(SourceWindow(0, 0, 400, 400));
  other->OnPaintException = [&](TGIS_Object *, const EGIS_PaintException &e) { failures << e.ExceptionMessage; };
  Sql(QStringLiteral("DROP TABLE png24"));
  other->Draw();
  ASSERT_EQ(failures.size(), 1);
  EXPECT_TRUE(failures.front().contains(QStringLiteral("png24"))) << failures.front().toStdString();
}

TEST_F(PixelStoreLayerDraw, AGeographicStoreDrawnInWebMercatorMatchesGdalwarp)
{
  // The source in degrees: 0.01 degree a pixel from 10 E, 49 N.
  WriteFile(QStringLiteral("source.pgw"), QByteArray("0.01\n0\n0\n-0.01\n10.005\n48.995\n"));
  TGIS_CSCoordinateSystem *wgs84 = TGIS_CSFactory::ByEPSG(4326);
  ASSERT_NE(wgs84, nullptr);
  {
    TTestPixelStoreWriter store(Connector(QStringLiteral("degrees")), TGIS_Extent{10, 40, 23, 49}, kSourceWidth,
                                kSourceHeight, 90, 100, 96, wgs84);
    WriteImage(store, source);
    store.FinalizeWrite();
  }
  const double radius = 6378137.0;
  const auto mercatorY = [&](double latitude) {
    return radius * std::log(std::tan(M_PI / 4 + latitude * M_PI / 360));
  };
  const TGIS_Extent target{radius * 10 * M_PI / 180, mercatorY(40), radius * 23 * M_PI / 180, mercatorY(49)};
  const int width = 650;
  const int height = int(std::lround(width * (target.YMax - target.YMin) / (target.XMax - target.XMin)));
  const QString warped = folder.filePath(QStringLiteral("warped.tif"));
  TPixelStoreToolRun run = RunTool(
      QStringLiteral("gdalwarp"),
      {QStringLiteral("-q"), QStringLiteral("-overwrite"), QStringLiteral("-s_srs"), QStringLiteral("EPSG:4326"),
       QStringLiteral("-t_srs"), QStringLiteral("EPSG:3857"), QStringLiteral("-r"), QStringLiteral("bilinear"),
       QStringLiteral("-te"), QString::number(target.XMin, 'f', 6), QString::number(target.YMin, 'f', 6),
       QString::number(target.XMax, 'f', 6), QString::number(target.YMax, 'f', 6), QStringLiteral("-ts"),
       QString::number(width), QString::number(height), folder.filePath(QStringLiteral("source.png")), warped});
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  const QString warpedPng = folder.filePath(QStringLiteral("warped.png"));
  run = RunTool(QStringLiteral("gdal_translate"),
                {QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("PNG"), warped, warpedPng});
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  const QImage reference(warpedPng);
  ASSERT_EQ(reference.size(), QSize(width, height));

  auto viewer = StoreViewer(width, height);
  viewer->SetCSByEPSG(3857);
  viewer->Add(OpenStoreLayer(QStringLiteral("degrees")));
  viewer->SetVisibleExtent(target);
  viewer->Draw();
  const QImage drawn = Drawn(*viewer);
  KeepRender(drawn, "mercator-store");
  KeepRender(reference, "mercator-gdalwarp");
  // Away from the raster's outline (two pixels), as the transformation grid is checked.
  const QRect inner(2, 2, width - 4, height - 4);
  const TStoreImageDifference d = Compare(drawn.copy(inner), reference.copy(inner));
  EXPECT_LT(d.Mean, 4.0);
  EXPECT_GT(Compare(drawn.copy(inner), reference.mirrored(false, true).copy(inner)).Mean, 2 * d.Mean + 4);
}
