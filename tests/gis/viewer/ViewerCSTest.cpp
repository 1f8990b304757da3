#include "tests/gis/viewer/ViewerTestSupport.h"

#include "gis/core/GisException.h"
#include "gis/cs/GisCsUnknown.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

// Poland in geographic degrees, shown whole.
struct TGeographicMap
{
  TGeographicMap()
  {
    EnsureProjectedTestRows();
    viewer.Add(std::make_unique<TTestLayer>(QStringLiteral("poland"), GisMakeExtent(14, 49, 24, 55), 4326));
    viewer.FullExtent();
    viewer.SetIsModified(false);
  }
  TTestViewer viewer;
};

} // namespace

TEST(GisViewerCS, SameCodeChangesNothing)
{
  TGeographicMap map;
  const TGIS_Extent visible = map.viewer.VisibleExtent();
  map.viewer.SetCSByEPSG(4326);
  EXPECT_FALSE(map.viewer.IsModified());
  EXPECT_TRUE(GisIsSameExtent(map.viewer.VisibleExtent(), visible));
}

TEST(GisViewerCS, NewSystemCarriesTheVisibleExtentOver)
{
  TGeographicMap map;
  map.viewer.SetRestrictedDrag(false);  // the carried extent is shown as it is, not moved onto the map
  const TGIS_Extent before = map.viewer.VisibleExtent();
  map.viewer.SetCSByEPSG(3857);
  EXPECT_EQ(map.viewer.CS()->EPSG(), 3857);
  EXPECT_TRUE(map.viewer.IsModified());

  // The layer's extent is now in web-Mercator metres, and the view shows the same part of the map.
  const TGIS_Extent extent = map.viewer.Extent();
  EXPECT_NEAR(extent.XMin, 14 * 6378137 * M_PI / 180, 1);
  EXPECT_NEAR(extent.XMax, 24 * 6378137 * M_PI / 180, 1);
  const TGIS_Extent expected = map.viewer.CS()->ExtentFromCS(TGIS_CSFactory::ByEPSG(4326), before);
  const TGIS_Extent after = map.viewer.VisibleExtent();
  EXPECT_NEAR((after.XMin + after.XMax) / 2, (expected.XMin + expected.XMax) / 2, 1);
  EXPECT_NEAR((after.YMin + after.YMax) / 2, (expected.YMin + expected.YMax) / 2, 1);
  // It fits the window: the side that decides the zoom fills it, the other one is inside.
  const double widthRatio = (after.XMax - after.XMin) / (expected.XMax - expected.XMin);
  const double heightRatio = (after.YMax - after.YMin) / (expected.YMax - expected.YMin);
  EXPECT_NEAR(std::min(widthRatio, heightRatio), 1, 1e-9);
}

TEST(GisViewerCS, UnknownSystemResetsToTheWholeMap)
{
  TGeographicMap map;
  map.viewer.SetZoom(map.viewer.Zoom() * 4);
  map.viewer.SetCS(nullptr);
  EXPECT_TRUE(dynamic_cast<TGIS_CSUnknownCoordinateSystem *>(map.viewer.CS()));
  EXPECT_TRUE(map.viewer.IsModified());
  EXPECT_NEAR(map.viewer.Zoom(), map.viewer.FullExtentZoom(), 1e-12);
  map.viewer.SetIsModified(false);
  map.viewer.SetCS(nullptr);
  EXPECT_FALSE(map.viewer.IsModified());
}

TEST(GisViewerCS, SystemFromTextsAndFiles)
{
  TGeographicMap map;
  map.viewer.SetCSByWKT(QStringLiteral("  EPSG:3857 "));
  EXPECT_EQ(map.viewer.CS()->EPSG(), 3857);
  map.viewer.SetCSByWKTFile(QStringLiteral(CARTEVA_TEST_FIXTURES "/cs/32633_esri.prj"));
  EXPECT_EQ(map.viewer.CS()->EPSG(), 32633);
  map.viewer.SetCSByWKTFile(QStringLiteral("/no/such/file.prj"));
  EXPECT_EQ(map.viewer.CS()->EPSG(), 0);
  map.viewer.SetCSByEPSG(4326);
  map.viewer.SetCSByWKT(QStringLiteral("   "));
  EXPECT_EQ(map.viewer.CS()->EPSG(), 0);
}
