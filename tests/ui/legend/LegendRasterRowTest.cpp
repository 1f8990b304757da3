#include "tests/ui/legend/LegendTestSupport.h"

#include "tests/support/RasterTestKinds.h"
#include "gis/sources/web/GisLayerWebTiles.h"
#include "ui/legend/voxLegendItems.h"

#include <QTemporaryDir>

TEST(LegendRasterRow, ARasterRowShowsTheRasterImage)
{
  LegendFixtureForm form;
  QTemporaryDir folder;
  form.Viewer.AddFixture(QStringLiteral("plain"));
  form.Viewer.Add(TTestRasterLayer::Picture(folder.filePath(QStringLiteral("raster.png")),
                                            QImage(4, 4, QImage::Format_RGB888)));
  form.Viewer.Painted();
  // The legend's layer images, in order: layer, project, vector, raster, web, sub-layer.
  constexpr int RasterImage = 3;
  constexpr int LayerImage = 0;
  ASSERT_NE(form.TopItem(0), nullptr);
  ASSERT_NE(form.TopItem(1), nullptr);
  EXPECT_EQ(form.TopItem(0)->ImageIndex(), RasterImage) << "the raster, added last, is the top row";
  EXPECT_EQ(form.TopItem(1)->ImageIndex(), LayerImage);
}

TEST(LegendRasterRow, AWebTileRowShowsTheWebImage)
{
  LegendFixtureForm form;
  form.Viewer.AddFixture(QStringLiteral("plain"));
  auto tiles = std::make_unique<TGIS_LayerWebTiles>();
  // A connector whose tiles are never asked for: the legend alone is looked at.
  tiles->SetPath(QStringLiteral("Storage=WEBTILES\\nUrl1=http://127.0.0.1:9/{level}/{col}/{row}.png\\nFormat=png"));
  form.Viewer.Add(std::move(tiles));
  form.Viewer.Painted();
  // The legend's layer images, in order: layer, project, vector, raster, web, sub-layer.
  constexpr int WebImage = 4;
  ASSERT_NE(form.TopItem(0), nullptr);
  EXPECT_EQ(form.TopItem(0)->ImageIndex(), WebImage);
}
