/*
 * Checks how raster layers are classified, when their 3D mode is written to the formatting text,
 * and how their extent is given in a viewer with another coordinate system. The rasters are small
 * pictures and grids made in a temporary folder, and they are opened or added to a viewer before
 * the helper functions are asked about them.
 */
#include "services/GisLayerAbstractHelper.h"
#include "services/voxLayerKinds.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsFactory.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/MemIniFile.h"
#include "platform/rtl/StringList.h"
#include "tests/support/RasterTestKinds.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The Layer3D key of a layer's formatting text ("" when not written).
QString RasterLayer3DKey(TGIS_LayerAbstract &_layer)
{
  // The formatting text is parsed as an INI, so the key is looked up in its section and not merely
  // searched for in the text.
  TStringList lines;
  lines.SetText(TGIS_LayerAbstractHelper::voxSaveFormattingToString(_layer, false));
  TMemIniFile ini;
  ini.SetStrings(lines);
  return ini.ReadString(QStringLiteral("VarovEDE Layer"), QStringLiteral("Layer3D"), QString());
}

} // namespace

TEST(RasterLayerKinds, ARasterIsAPixelLayerAndAGridWhenShownAsOne)
{
  QTemporaryDir folder;
  auto picture = TTestRasterLayer::Picture(folder.filePath(QStringLiteral("p.png")), QImage(2, 2, QImage::Format_RGB888));
  picture->Open();
  auto grid = TTestRasterLayer::Grid(folder.filePath(QStringLiteral("g.grd")), {{1, 2}});
  grid->Open();
  using namespace TGIS_LayerAbstractHelper;
  EXPECT_TRUE(voxIsPixelLayer(*picture));
  EXPECT_FALSE(voxIsGridLayer(*picture));
  EXPECT_TRUE(voxIsPixelButNotGridLayer(*picture));
  EXPECT_FALSE(voxIsVectorLayer(*picture));
  EXPECT_TRUE(voxIsPixelLayer(*grid));
  EXPECT_TRUE(voxIsGridLayer(*grid));
  EXPECT_FALSE(voxIsPixelButNotGridLayer(*grid));
  // The grid answer follows this flag and not the kind of file: a picture becomes a grid when it
  // is set, and a grid stops being one when it is cleared.
  picture->SetIsGridImage(true);
  EXPECT_TRUE(voxIsGridLayer(*picture));
  grid->SetIsGridImage(false);
  EXPECT_FALSE(voxIsGridLayer(*grid));
}

TEST(RasterLayerKinds, TheLayer3DKeyIsLeftOutAtTheRastersDefault)
{
  QTemporaryDir folder;
  auto grid = TTestRasterLayer::Grid(folder.filePath(QStringLiteral("g.grd")), {{1, 2}});
  grid->Open();
  // The default differs by kind, Dem for a grid and Off for a picture, so the same mode is left
  // out for one and written for the other.
  EXPECT_EQ(grid->View3D.Mode, gis3DLayerTypeDem);
  EXPECT_EQ(RasterLayer3DKey(*grid), QString()) << "a grid at Dem";
  grid->View3D.Mode = gis3DLayerTypeOff;
  EXPECT_EQ(RasterLayer3DKey(*grid), QStringLiteral("Off"));

  auto picture = TTestRasterLayer::Picture(folder.filePath(QStringLiteral("p.png")), QImage(2, 2, QImage::Format_RGB888));
  picture->Open();
  EXPECT_EQ(RasterLayer3DKey(*picture), QString()) << "an image at Off";
  picture->View3D.Mode = gis3DLayerTypeDem;
  EXPECT_EQ(RasterLayer3DKey(*picture), QStringLiteral("Dem"));
}

TEST(RasterLayerKinds, TheExtentOfARasterInAReprojectedViewerIsItsProjectedExtentTakenBack)
{
  QTemporaryDir folder;
  QFile world(folder.filePath(QStringLiteral("geo.pgw")));
  ASSERT_TRUE(world.open(QIODevice::WriteOnly));
  // A world file gives the centre of the top left pixel. With pixels of size 1, a centre at 10.5,
  // 44.5 puts the left edge at 10 and the top edge at 45, the values checked at the end.
  world.write("1\n0\n0\n-1\n10.5\n44.5\n");
  world.close();
  TGIS_Viewer viewer;
  viewer.SetCSByEPSG(3857);
  auto raster = TTestRasterLayer::Picture(folder.filePath(QStringLiteral("geo.png")), QImage(10, 5, QImage::Format_RGB888));
  raster->SetCSByEPSG(4326);
  // The viewer takes ownership, so the returned pointer is used from here on.
  TGIS_LayerAbstract *layer = viewer.Add(std::move(raster));
  layer->RecalcProjectedExtent();
  const TGIS_Extent projected = layer->ProjectedExtent();
  EXPECT_GT(projected.XMax, 1e6) << "metres on the map";
  const TGIS_Extent expected = layer->CS()->ExtentFromCS(viewer.CS(), projected);
  const TGIS_Extent own = TGIS_LayerAbstractHelper::voxExtent(*layer);
  EXPECT_NEAR(own.XMin, expected.XMin, 1e-9);
  EXPECT_NEAR(own.YMin, expected.YMin, 1e-9);
  EXPECT_NEAR(own.XMax, expected.XMax, 1e-9);
  EXPECT_NEAR(own.YMax, expected.YMax, 1e-9);
  EXPECT_NEAR(own.XMin, 10, 1e-6);
  EXPECT_NEAR(own.YMax, 45, 1e-6);
}
