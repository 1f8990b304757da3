#include "gis/render/GisLabelsArea.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "tests/gis/vector/DrawingTestHost.h"

#include <gtest/gtest.h>

// A point whose label stands to its right: a point on that label, farther from the point than the
// precision, still finds the point when visible shapes are asked for.
TEST(LayerVectorLocateLabel, APointOnAPlacedLabelFindsItsShape)
{
  TDrawSceneForDrawTests scene;
  TGIS_ParamsLabel &labels = *scene.Section().Labels();
  labels.SetValue(QStringLiteral("Bergen harbour"));
  labels.SetPosition(gisLabelPositionMiddleRight);
  labels.SetSmartSize(0);
  scene.Section().Marker()->SetSize(-6);
  scene.layer->smartSizeLabelsDrawing = false;
  TGIS_Shape *point = scene.AddPointAt(60, 100);
  scene.viewer.LabelsReg().Reset();
  ASSERT_TRUE(point->DrawLabel());
  ASSERT_EQ(scene.viewer.LabelsReg().Items().size(), 1u);
  const TGIS_ExtentUid &box = scene.viewer.LabelsReg().Items()[0];
  ASSERT_GT(box.XMax - box.XMin, 30);
  // Well inside the label, some 30 map units right of the point.
  const TGIS_Point onLabel{box.XMin + 27, (box.YMin + box.YMax) / 2};

  double dist = 0;
  std::int32_t part = -1;
  TGIS_Point proj{};
  TGIS_Shape *found = scene.layer->LocateEx(onLabel, 2, -1, dist, part, proj, true);
  ASSERT_EQ(found, point);
  EXPECT_EQ(part, 0);
  EXPECT_DOUBLE_EQ(proj.X, 60);
  EXPECT_DOUBLE_EQ(proj.Y, 100);
  // The distance of the point step: the true distance less the 3-pixel allowance at zoom 1.
  EXPECT_NEAR(dist, std::hypot(onLabel.X - 60, onLabel.Y - 100) - 3, 1e-9);

  // Without visible shapes the label step is not taken, and outside the label nothing is near.
  EXPECT_EQ(scene.layer->LocateEx(onLabel, 2, -1, dist, part, proj, false), nullptr);
  EXPECT_EQ(scene.layer->LocateEx(TGIS_Point{box.XMin + 27, box.YMax + 5}, 2, -1, dist, part, proj, true), nullptr);

  // Another layer's label under the point gives nothing.
  auto *other = static_cast<TGIS_LayerVector *>(scene.viewer.Add(std::make_unique<TGIS_LayerVector>()));
  TGIS_Shape *far = other->CreateShape(gisShapeTypePoint);
  far->AddPart();
  far->AddPoint(TGIS_Point{150, 20});
  EXPECT_EQ(other->LocateEx(onLabel, 2, -1, dist, part, proj, true), nullptr);
}
