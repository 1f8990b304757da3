/*
 * Checks what a layer derives from its style when it joins a viewer: transparency flags, band
 * order, grid range and histogram. Most tests go through a helper that styles the layer, adds it
 * to the viewer and returns it, so the derived fields can be read at once. The last test opens a
 * layer without a viewer and expects these settings to stay untouched.
 */
#include "tests/gis/raster/PixelTestSupport.h"

#include "gis/render/GisParamsPixel.h"
#include "gis/viewer/GisViewer.h"

#include <functional>

namespace {

// A picture whose style the case sets before it opens in a viewer.
TTestRasterLayer *DrawSettingsLayer(TGIS_Viewer &_viewer, const PixelFolder &_folder,
                                    const std::function<void(TGIS_ParamsPixel &)> &_style)
{
  auto layer = TTestRasterLayer::Picture(_folder.Path(QStringLiteral("settings.png")), PixelTestImage(4, 4));
  _style(*layer->PixelParams());
  // The count of layers already present gives each one its own name in a shared viewer: settings
  // 0, settings 1 and so on.
  layer->SetName(QStringLiteral("settings %1").arg(_viewer.Items().size()));
  // The viewer takes ownership, so the returned pointer must not be used after the viewer is gone.
  return static_cast<TTestRasterLayer *>(_viewer.Add(std::move(layer)));
}

} // namespace

TEST(PixelDrawSettings, AlphaBandsAndSwitchedOffColours)
{
  PixelFolder folder;
  TGIS_Viewer viewer;
  struct TCase
  {
    const char *name;
    std::function<void(TGIS_ParamsPixel &)> style;
    bool partial, defaultAlpha, transparent;
  };
  // The viewer still paints through its cache here, which is why alpha band 4 counts as partial
  // transparency in this table.
  const TCase cases[] = {
    {"alpha -1 never partial", [](TGIS_ParamsPixel &p) { p.SetAlphaBand(-1); }, false, false, false},
    {"alpha 0: the imported alpha", [](TGIS_ParamsPixel &p) { p.SetAlphaBand(0); }, false, true, false},
    {"alpha band 4, blended by the cache", [](TGIS_ParamsPixel &p) { p.SetAlphaBand(4); }, true, false, false},
    {"every colour band off",
     [](TGIS_ParamsPixel &p) {
       p.SetRedBand(-1);
       p.SetGreenBand(-1);
       p.SetBlueBand(-1);
     },
     false, true, true},
  };
  for (const TCase &c : cases) {
    TTestRasterLayer *layer = DrawSettingsLayer(viewer, folder, c.style);
    EXPECT_EQ(layer->isPartialTransparent, c.partial) << c.name;
    EXPECT_EQ(layer->defaultPartialTransparent, c.defaultAlpha) << c.name;
    EXPECT_EQ(layer->makeTransparent, c.transparent) << c.name;
    EXPECT_EQ(layer->IsTransparentPixel(0, 0, 0), c.transparent) << c.name << ": black stands for nothing";
    // Zero channels of a picture are raised to 1, so (1, 1, 1) is its real black and must stay
    // visible; (0, 0, 0) is left for switched-off bands.
    EXPECT_FALSE(layer->IsTransparentPixel(1, 1, 1)) << c.name;
  }
  // Painting without the cache cannot blend: the alpha band masks instead.
  viewer.SetCachedPaint(false);
  // A new layer is needed, as the flags are derived when it is added. The same alpha band left
  // makeTransparent false in the table above.
  TTestRasterLayer *masked = DrawSettingsLayer(viewer, folder, [](TGIS_ParamsPixel &p) { p.SetAlphaBand(4); });
  EXPECT_TRUE(masked->makeTransparent);
}

TEST(PixelDrawSettings, ColourBandsAreReorderedAfterReadingBelowFourBands)
{
  PixelFolder folder;
  TGIS_Viewer viewer;
  TTestRasterLayer *layer = DrawSettingsLayer(viewer, folder, [](TGIS_ParamsPixel &p) {
    p.SetRedBand(3);
    p.SetGreenBand(2);
    p.SetBlueBand(1);
  });
  EXPECT_EQ(layer->iRedBand, 3);
  EXPECT_EQ(layer->iGreenBand, 2);
  EXPECT_EQ(layer->iBlueBand, 1);
  EXPECT_EQ(layer->iAlphaBand, 4);
  // Each entry is a band number less one: red 3 gives 2, green 2 gives 1, blue 1 gives 0, alpha 4
  // gives 3. The map used for reading stays in plain order.
  EXPECT_EQ(layer->bandsIdxReMapArray, (std::array<int32_t, 4>{2, 1, 0, 3}));
  EXPECT_EQ(layer->bandsIdxMapArray, (std::array<int32_t, 4>{0, 1, 2, 3}));
}

TEST(PixelDrawSettings, AGridBandBeyondTheBandsIsTheFirstAndAFlatPictureGridSpansTheBytes)
{
  PixelFolder folder;
  TGIS_Viewer viewer;
  TTestRasterLayer *layer = DrawSettingsLayer(viewer, folder, [](TGIS_ParamsPixel &p) { p.SetGridBand(5); });
  EXPECT_TRUE(layer->IsGridImage());
  EXPECT_EQ(layer->GridBand(), 1);
  EXPECT_EQ(layer->View3D.Mode, gis3DLayerTypeDem);
  EXPECT_FLOAT_EQ(layer->MinHeight(), 0);
  EXPECT_FLOAT_EQ(layer->MaxHeight(), 255);
  // A grid of its own values keeps its range.
  auto native = TTestRasterLayer::Grid(folder.Path(QStringLiteral("native.grd")), {{4, 4}});
  // Both cells are 4, so this range has no width either, yet it is not widened to 0..255 as the
  // picture's is.
  auto *grid = static_cast<TTestRasterLayer *>(viewer.Add(std::move(native)));
  EXPECT_FLOAT_EQ(grid->MinHeight(), 4);
  EXPECT_FLOAT_EQ(grid->MaxHeight(), 4);
}

TEST(PixelDrawSettings, TheBasicHistogramIsComputedOnce)
{
  PixelFolder folder;
  TGIS_Viewer viewer;
  const QList<QRgb> palette = {qRgb(10, 10, 10), qRgb(200, 200, 200)};
  auto raster = TTestRasterLayer::Picture(folder.Path(QStringLiteral("his.png")),
                                          PixelPaletteImage(4, 4, palette, [](int x, int) { return x % 2; }), 8);
  raster->PixelParams()->SetHistogram(true);
  auto *layer = static_cast<TTestRasterLayer *>(viewer.Add(std::move(raster)));
  EXPECT_TRUE(layer->isBasicHistogram);
  // Reads made while the layer was added; the two further calls must add none.
  const int32_t reads = layer->RawRowReads;
  EXPECT_GT(reads, 0);
  layer->PrepareDrawSettings();
  layer->PrepareDrawSettings();
  EXPECT_EQ(layer->RawRowReads, reads);
  // Every second column is 200, so 2 pixels in each of 4 rows make 8. A repeated count would give
  // more.
  EXPECT_EQ(layer->hisGray[200], 8);
}

TEST(PixelDrawSettings, NothingWithoutAViewer)
{
  PixelFolder folder;
  auto layer = TTestRasterLayer::Picture(folder.Path(QStringLiteral("alone.png")), PixelTestImage(2, 2));
  // The same switches make a layer transparent once it is in a viewer; opening it alone must leave
  // the flag and the transparent colour unset.
  layer->PixelParams()->SetRedBand(-1);
  layer->PixelParams()->SetGreenBand(-1);
  layer->PixelParams()->SetBlueBand(-1);
  layer->Open();
  EXPECT_FALSE(layer->makeTransparent);
  EXPECT_EQ(layer->internalTransparentColor.rgbReserved, 0);
}
