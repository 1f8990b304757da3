// The sample map exported into a new SQLite store, tile by tile as the view export paints it, and
// opened again as a layer: it draws the image of the map it came from.

#include "tests/gis/sources/PixelStoreLayerFixture.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/sources/GisPixelStoreWriters.h"
#include "gis/storage/GisLayerSHP.h"

namespace {

using PixelStoreExport = PixelStoreLayerFixture;

QString SampleCountries() { return QStringLiteral(CARTEVA_SOURCE_DIR "/data/naturalearth/countries.shp"); }

// The sample's countries on white in an off-screen viewer of the size showing the extent.
std::unique_ptr<TGIS_ViewerBmp> SampleMapViewer(int width, int height, const TGIS_Extent &extent)
{
  auto viewer = std::make_unique<TGIS_ViewerBmp>(width, height);
  viewer->SetColor(TColor(0xFFFFFF));
  viewer->SetRestrictedDrag(false);
  auto countries = std::make_unique<TGIS_LayerSHP>();
  countries->SetPath(SampleCountries());
  countries->SetName(QStringLiteral("countries"));
  viewer->Add(std::move(countries));
  viewer->SetVisibleExtent(extent);
  return viewer;
}

} // namespace

TEST_F(PixelStoreExport, TheSampleMapExportedIntoANewStoreDrawsAsTheMap)
{
  const TGIS_Extent world{-180, -90, 180, 90};
  const int width = 1024, height = 512;
  const QString target = Connector(QStringLiteral("world_map"));
  ASSERT_TRUE(GisIsPixelStoreTarget(target));
  EXPECT_FALSE(GisIsPixelStoreTarget(folder.filePath(QStringLiteral("map.png"))));
  {
    std::unique_ptr<TGIS_FilePixelStoreAbstract2> writer =
        GisCreatePixelStoreWriter(target, world, width, height, 90, 0, 96, nullptr);
    ASSERT_NE(writer, nullptr);
    ASSERT_EQ(writer->TileWidth(), 512);
    // The export's tiles: each painted by the viewer for its part of the extent.
    const double unit = (world.XMax - world.XMin) / width;
    for (int top = 0; top < height; top += writer->TileHeight())
      for (int left = 0; left < width; left += writer->TileWidth()) {
        const TGIS_Extent part{world.XMin + left * unit, world.YMax - (top + 512) * unit,
                               world.XMin + (left + 512) * unit, world.YMax - top * unit};
        auto tileViewer = SampleMapViewer(512, 512, part);
        tileViewer->Draw();
        writer->Write(left, top, *tileViewer->Bitmap());
      }
    writer->FinalizeWrite();
  }

  auto map = SampleMapViewer(width, height, world);
  map->Draw();
  const QImage expected = Drawn(*map);
  std::unique_ptr<TGIS_LayerAbstract> layer = RegistryLayer(EmbeddedStoreConnector(target));
  ASSERT_NE(dynamic_cast<TGIS_LayerPixelStoreSqlite2 *>(layer.get()), nullptr);
  EXPECT_TRUE(GisIsSameExtent(layer->Extent(), world));
  auto viewer = StoreViewer(width, height);
  viewer->Add(std::move(layer));
  viewer->SetVisibleExtent(world);
  viewer->Draw();
  const QImage drawn = Drawn(*viewer);
  KeepRender(drawn, "export-store");
  KeepRender(expected, "export-map");
  const TStoreImageDifference d = Compare(drawn, expected);
  EXPECT_LT(d.Mean, 2.5);
  EXPECT_GT(Compare(drawn, expected.mirrored(false, true)).Mean, 4 * d.Mean);

  // Half the size: the pyramid's level 2.
  auto half = SampleMapViewer(width / 2, height / 2, world);
  half->Draw();
  auto reduced = StoreViewer(width / 2, height / 2);
  reduced->Add(RegistryLayer(EmbeddedStoreConnector(target)));
  reduced->SetVisibleExtent(world);
  reduced->Draw();
  EXPECT_LT(Compare(Drawn(*reduced), Drawn(*half)).Mean, 12.0);
}

// The viewer's own export writes a store where the path names one.
TEST_F(PixelStoreExport, TheViewersExportWritesAStoreWhereThePathNamesOne)
{
  const TGIS_Extent world{-180, -90, 180, 90};
  const QString target = Connector(QStringLiteral("exported"));
  auto map = SampleMapViewer(1024, 512, world);
  ASSERT_TRUE(map->ExportToImage(target, world, 1024, 512, 90, 0, 96));
  map->Draw();
  const QImage expected = Drawn(*map);

  std::unique_ptr<TGIS_LayerAbstract> layer = RegistryLayer(EmbeddedStoreConnector(target));
  ASSERT_NE(dynamic_cast<TGIS_LayerPixelStoreSqlite2 *>(layer.get()), nullptr);
  auto viewer = StoreViewer(1024, 512);
  viewer->Add(std::move(layer));
  viewer->SetVisibleExtent(world);
  viewer->Draw();
  EXPECT_LT(Compare(Drawn(*viewer), expected).Mean, 2.5);
}
