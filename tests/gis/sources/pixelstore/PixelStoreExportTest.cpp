// The sample map exported into a new SQLite store, tile by tile as the view export paints it, and
// opened again as a layer: it draws the image of the map it came from. A grid exported into a
// store keeps its values as grid tiles.

#include "tests/gis/sources/pixelstore/PixelStoreLayerFixture.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/raster/GisLayerGRD.h"
#include "gis/sources/pixelstore/GisPixelStoreWriters.h"
#include "gis/storage/GisLayerSHP.h"

#include <cmath>
#include <limits>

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

// A grid two tiles wide and one high, at the test stores' placement, with cells without value: a
// disc inside the first tile and a run across the boundary between the tiles.
constexpr int32_t kExportedGridWidth = 600;
constexpr int32_t kExportedGridHeight = 300;

bool ExportedGridHole(int32_t column, int32_t row)
{
  return (column - 100) * (column - 100) + (row - 150) * (row - 150) < 30 * 30 ||
         (row == 77 && column >= 500 && column < 530);
}

// The value of a cell that has one, to three decimals as the grid's text keeps it.
float ExportedGridValue(int32_t column, int32_t row)
{
  return float(std::round((250 + 80 * std::sin(column / 40.0) - 60 * std::cos(row / 25.0)) * 1000) / 1000);
}

QByteArray ExportedGridText(double left, double bottom, double cell)
{
  QByteArray text = QStringLiteral("ncols %1\nnrows %2\nxllcorner %3\nyllcorner %4\ncellsize %5\nNODATA_value -9999\n")
                        .arg(kExportedGridWidth)
                        .arg(kExportedGridHeight)
                        .arg(left)
                        .arg(bottom)
                        .arg(cell)
                        .toLatin1();
  for (int32_t row = 0; row < kExportedGridHeight; ++row) {
    for (int32_t column = 0; column < kExportedGridWidth; ++column) {
      text += ExportedGridHole(column, row) ? QByteArrayLiteral("-9999")
                                            : QByteArray::number(ExportedGridValue(column, row), 'f', 3);
      text += ' ';
    }
    text += '\n';
  }
  return text;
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

// The viewer's grid export into a store keeps the grid layer's values as grid tiles, whatever
// sub-format it is given; cells without value stay without value. The store offers its grid type
// to grid exports and its picture types to image exports, and refuses a picture as grid values.
TEST_F(PixelStoreExport, AGridExportedIntoAStoreKeepsItsValues)
{
  const TGIS_Extent extent = StoreExtent(kExportedGridWidth, kExportedGridHeight);
  const QString target = Connector(QStringLiteral("heights"));
  auto map = StoreViewer(kExportedGridWidth / 2, kExportedGridHeight / 2);
  auto grid = std::make_unique<TGIS_LayerGRD>();
  grid->SetPath(WriteFile(QStringLiteral("heights.asc"), ExportedGridText(kLeft, kBottom, kPixel)));
  grid->SetName(QStringLiteral("heights"));
  map->Add(std::move(grid));
  map->SetVisibleExtent(extent);

  const TGIS_PixelCapabilitiesList gridFormats = map->ExportToGridCapabilities(target);
  ASSERT_EQ(gridFormats.size(), 1u);
  EXPECT_EQ(gridFormats.front()->PixelFormat(), pfCustom);
  const TGIS_PixelCapabilitiesList imageFormats = map->ExportToImageCapabilities(target);
  EXPECT_EQ(imageFormats.size(), 5u);
  for (const auto &format : imageFormats)
    EXPECT_NE(format->PixelFormat(), pfCustom);
  EXPECT_FALSE(map->ExportToImage(Connector(QStringLiteral("pictured")), extent, kExportedGridWidth,
                                  kExportedGridHeight, 100, gridFormats.front()->Subformat(), 96));

  ASSERT_TRUE(map->ExportToGrid(target, extent, kExportedGridWidth, kExportedGridHeight, 100, 0));
  std::unique_ptr<TGIS_LayerAbstract> layer = RegistryLayer(EmbeddedStoreConnector(target));
  auto *stored = dynamic_cast<TGIS_LayerPixel *>(layer.get());
  ASSERT_NE(stored, nullptr);
  EXPECT_TRUE(stored->IsGridImage());
  EXPECT_TRUE(GisIsSameExtent(stored->Extent(), extent));
  TGIS_GridArray read(kExportedGridHeight, TGIS_SingleArray(kExportedGridWidth, 0));
  ASSERT_TRUE(stored->GetGrid(extent, read));
  int32_t differing = 0;
  for (int32_t row = 0; row < kExportedGridHeight; ++row)
    for (int32_t column = 0; column < kExportedGridWidth; ++column) {
      const float value = read[size_t(row)][size_t(column)];
      // Single precision, as the grid's cells and the store's tiles keep their values.
      const float expected = ExportedGridValue(column, row);
      const bool same = ExportedGridHole(column, row)
                            ? value == GIS_GRID_NOVALUE
                            : std::abs(value - expected) <= 2 * std::numeric_limits<float>::epsilon() * expected;
      if (!same && ++differing <= 5)
        ADD_FAILURE() << "cell " << column << ", " << row << ": " << value;
    }
  EXPECT_EQ(differing, 0);
  EXPECT_NEAR(stored->MinHeight(), 250 - 80 - 60, 1.0);
  EXPECT_NEAR(stored->MaxHeight(), 250 + 80 + 60, 1.0);
}

// An export into a store that the user stops part-way answers false and leaves the store's
// earlier content whole: every tile of every level draws as before.
TEST_F(PixelStoreExport, ACancelledExportLeavesTheStoresOldContent)
{
  const TGIS_Extent world{-180, -90, 180, 90};
  const QString target = Connector(QStringLiteral("exported"));
  auto map = SampleMapViewer(1024, 512, world);
  ASSERT_TRUE(map->ExportToImage(target, world, 1024, 512, 90, 0, 96));
  const auto drawStore = [&] {
    auto viewer = StoreViewer(1024, 512);
    viewer->Add(RegistryLayer(EmbeddedStoreConnector(target)));
    viewer->SetVisibleExtent(world);
    viewer->Draw();
    return Drawn(*viewer);
  };
  const QImage before = drawStore();

  int tilesPainted = 0;
  map->OnBusy = [&](TGIS_Object *, int32_t _pos, int32_t _end, bool &_abort) {
    if (_pos > 0 && _end == 2) {
      ++tilesPainted;
      _abort = true;
    }
  };
  EXPECT_FALSE(map->ExportToImage(target, TGIS_Extent{0, 0, 40, 20}, 1024, 512, 90, 0, 96));
  map->OnBusy = nullptr;
  EXPECT_EQ(tilesPainted, 1);
  EXPECT_EQ(drawStore(), before);
}
