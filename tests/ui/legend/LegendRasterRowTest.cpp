#include "tests/ui/legend/LegendTestSupport.h"

#include "tests/support/RasterTestKinds.h"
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
