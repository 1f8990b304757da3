/*
 * Checks at which lock levels a shape answers in map coordinates and at which in layer
 * coordinates. The shape keeps layer coordinates; below the projection lock the layer's transform
 * is applied on reading, and from that level up the stored values come back. ShiftTransform adds a
 * fixed offset, so an expected value shows at once which side it belongs to.
 */
#include "gis/core/GisPointsAndExtents.h"
#include "gis/viewer/GisTransform.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/viewer/GisViewer.h"
#include "tests/support/ShapeTestKinds.h"

#include <gtest/gtest.h>

namespace {

// Moves layer coordinates by (100, 200) on their way to the map.
class ShiftTransform : public TGIS_Transform
{
public:
  void Transform3D_Ref(TGIS_Point3D &ptg) override
  {
    ptg.X += 100;
    ptg.Y += 200;
  }
  // Exact inverse of the shift above. Both work in place and leave Z and M alone.
  void Untransform3D_Ref(TGIS_Point3D &ptg) override
  {
    ptg.X -= 100;
    ptg.Y -= 200;
  }
  void SaveToFile(const QString &) override {}
};

} // namespace

TEST(ShapeProjection, PointsReachTheMapBelowTheProjectionLock)
{
  TGIS_Viewer viewer;
  TGIS_LayerVector layer;
  layer.SetViewer(&viewer);
  layer.SetTransform(std::make_unique<ShiftTransform>());
  TestArc arc(nullptr, TGIS_GeometryBlock{}, false, 1, &layer, gisDimensionXYZ);
  // Layer coordinates go in from the projection level up.
  arc.Lock(gisLockProjection);
  arc.AddPoint3D(TGIS_Point3D{1, 2, 3, 0});
  arc.AddPoint3D(TGIS_Point3D{5, 6, 7, 0});
  arc.Unlock();

  EXPECT_TRUE(GisIsSamePoint(arc.GetPoint(0, 0), TGIS_Point{101, 202}));
  EXPECT_TRUE(GisIsSamePoint3D(arc.GetPoint3D(0, 1), TGIS_Point3D{105, 206, 7, 0}));
  double x = 0;
  double y = 0;
  arc.GetPointEx(0, 1, x, y);
  EXPECT_EQ(x, 105);
  EXPECT_EQ(y, 206);
  // Extent stays in layer coordinates even with no lock held, so it does not match what GetPoint
  // returns here; ProjectedExtent does.
  EXPECT_TRUE(GisIsSameExtent(arc.Extent(), TGIS_Extent{1, 2, 5, 6}));
  EXPECT_TRUE(GisIsSameExtent(arc.ProjectedExtent(), TGIS_Extent{101, 202, 105, 206}));

  for (TGIS_Lock level : {gisLockProjection, gisLockInternal, gisLockInternal2}) {
    arc.Lock(level);
    EXPECT_TRUE(GisIsSamePoint(arc.GetPoint(0, 0), TGIS_Point{1, 2})) << int(level);
    arc.Unlock();
    // Unlock does not end gisLockInternal2, so the level is set back to none explicitly before the
    // next round.
    arc.Lock(gisLockNone);
  }
}

TEST(ShapeProjection, WithoutAViewerTheProjectedExtentIsTheExtent)
{
  TGIS_LayerVector layer;
  layer.SetTransform(std::make_unique<ShiftTransform>());
  TestArc arc(nullptr, TGIS_GeometryBlock{}, false, 1, &layer, gisDimensionXY);
  arc.Lock(gisLockProjection);
  arc.AddPoint(TGIS_Point{1, 2});
  arc.Unlock();
  // The layer's transform applies with or without a viewer; the projected extent needs a viewer.
  EXPECT_TRUE(GisIsSamePoint(arc.GetPoint(0, 0), TGIS_Point{101, 202}));
  EXPECT_TRUE(GisIsSameExtent(arc.ProjectedExtent(), TGIS_Extent{1, 2, 1, 2}));
  // An unknown system has no metric measures.
  EXPECT_EQ(arc.AreaCS(), -1);
}
