#include "tests/gis/viewer/ViewerTestSupport.h"

#include "gis/viewer/GisTransform.h"

#include <cmath>

namespace {

// A geographic layer over Poland in a viewer in the Polish grid (EPSG:2180).
struct TPolishMap
{
  TPolishMap()
  {
    EnsureProjectedTestRows();
    viewer.SetCSByEPSG(2180);
    layer = viewer.Add(std::make_unique<TTestLayer>(QStringLiteral("poland"), GisMakeExtent(14, 49, 24, 55), 4326));
  }
  TTestViewer viewer;
  TGIS_LayerAbstract *layer = nullptr;
};

// Shifts by (100, 200) forward.
class TShift : public TGIS_Transform
{
public:
  void Transform3D_Ref(TGIS_Point3D &_ptg) override
  {
    _ptg.X += 100;
    _ptg.Y += 200;
  }
  void Untransform3D_Ref(TGIS_Point3D &_ptg) override
  {
    _ptg.X -= 100;
    _ptg.Y -= 200;
  }
  void SaveToFile(const QString &) override {}
};

} // namespace

TEST(GisLayerProjection, GeographicPointIntoThePolishGrid)
{
  const std::vector<double> reference = ReferenceValues(QStringLiteral("cs92_lat52_lon21_northing_easting"));
  ASSERT_EQ(reference.size(), 2u);
  TPolishMap map;
  ASSERT_EQ(map.viewer.CS()->EPSG(), 2180);
  // Our X is the easting, Y the northing. The way from WGS 84 to ETRS89 passes through
  // geocentric coordinates, whose closed-form return to latitudes is good to a centimetre: that,
  // not the projection, decides the tolerance.
  constexpr double Tolerance = 0.01;
  const TGIS_Point projected = map.layer->Project({21, 52});
  EXPECT_NEAR(projected.X, reference[1], Tolerance);
  EXPECT_NEAR(projected.Y, reference[0], Tolerance);
  const TGIS_Point back = map.layer->Unproject(projected);
  EXPECT_NEAR(back.X, 21, 1e-7);
  EXPECT_NEAR(back.Y, 52, 1e-7);

  const TGIS_Point3D projected3D = map.layer->Project3D({21, 52, 7, 3});
  EXPECT_NEAR(projected3D.X, reference[1], Tolerance);
  EXPECT_EQ(projected3D.M, 3);
}

TEST(GisLayerProjection, FailedConversionLeavesNoHalfConvertedPoint)
{
  TPolishMap map;
  const TGIS_Point projected = map.layer->Project({std::nan(""), 52});
  EXPECT_GT(projected.X, 1e30);
  EXPECT_GT(projected.Y, 1e30);
  const TGIS_Point unprojected = map.layer->Unproject({std::nan(""), 0});
  EXPECT_GT(unprojected.X, 1e30);
  EXPECT_GT(unprojected.Y, 1e30);

}

TEST(GisLayerProjection, TransformAndRotationApplyInOrder)
{
  TTestViewer viewer;
  TGIS_LayerAbstract *layer = viewer.Add(std::make_unique<TTestLayer>(QStringLiteral("plain"), GisMakeExtent(0, 0, 10, 10)));
  layer->SetTransform(std::make_unique<TShift>());
  EXPECT_TRUE(GisIsSameExtent(layer->ProjectedExtent(), GisMakeExtent(100, 200, 110, 210)));
  viewer.SetRotationPoint({0, 0});
  viewer.SetRotationAngle(M_PI / 2);
  // Shifted to (101, 202), then turned a quarter clockwise about the origin: (202, -101).
  const TGIS_Point p = layer->Project({1, 2});
  EXPECT_NEAR(p.X, 202, 1e-9);
  EXPECT_NEAR(p.Y, -101, 1e-9);
  const TGIS_Point back = layer->Unproject(p);
  EXPECT_NEAR(back.X, 1, 1e-9);
  EXPECT_NEAR(back.Y, 2, 1e-9);
}

TEST(GisLayerProjection, ProjectedExtentIsRecomputedOnlyWhenAKeyChanged)
{
  TPolishMap map;
  const TGIS_Extent projected = map.layer->ProjectedExtent();
  EXPECT_GT(projected.XMin, 100000);  // metres of the grid, not degrees
  EXPECT_LT(projected.XMax, 1000000);

  // Nothing changed: the cached value stays, even when someone overwrote it.
  const TGIS_Extent marker = GisMakeExtent(-7, -7, 7, 7);
  map.layer->SetProjectedExtent(marker);
  map.layer->RecalcProjectedExtent();
  EXPECT_TRUE(GisIsSameExtent(map.layer->ProjectedExtent(), marker));

  // A key changed: the viewer's rotation.
  map.viewer.SetRotationAngle(0.1);
  EXPECT_FALSE(GisIsSameExtent(map.layer->ProjectedExtent(), marker));
  map.viewer.SetRotationAngle(0);
  EXPECT_NEAR(map.layer->ProjectedExtent().XMin, projected.XMin, 1e-6);

  // Without a viewer the extent is taken as it is.
  TTestLayer alone(QStringLiteral("alone"), GisMakeExtent(14, 49, 24, 55), 4326);
  alone.Open();
  EXPECT_TRUE(GisIsSameExtent(alone.ProjectedExtent(), GisMakeExtent(14, 49, 24, 55)));
}

TEST(GisLayerProjection, ExtentConversionsBetweenLayerAndViewer)
{
  TPolishMap map;
  const TGIS_Extent inViewer = map.layer->LayerToViewerExtent(GisMakeExtent(20, 51, 22, 53));
  EXPECT_GT(inViewer.XMin, 100000);
  const TGIS_Extent back = map.layer->ViewerToLayerExtent(inViewer);
  EXPECT_LE(back.XMin, 20 + 1e-6);
  EXPECT_GE(back.XMax, 22 - 1e-6);
  // The whole world and the no extent pass unchanged.
  EXPECT_TRUE(GisIsSameExtent(map.layer->LayerToViewerExtent(GisWholeWorldExtent()), GisWholeWorldExtent()));
  EXPECT_TRUE(GisIsSameExtent(map.layer->ViewerToLayerExtent(GisNoExtent()), GisNoExtent()));
}
