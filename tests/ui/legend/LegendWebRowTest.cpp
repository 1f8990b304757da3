#include "tests/ui/legend/LegendTestSupport.h"

#include "gis/sources/web/GisLayerWMS.h"
#include "ui/legend/voxLegendItems.h"
#include "ui/legend/voxLegendWebLayers.h"

// A web map service layer's row shows the web image, with a row of its own for each of the
// service's layers it offers. The layer opens from a GetMap address, which asks the server nothing.
TEST(LegendWebRow, AWmsLayerShowsTheWebImageAndItsSubLayerRows)
{
  LegendFixtureForm form;
  form.Viewer.AddFixture(QStringLiteral("plain"));
  auto wms = std::make_unique<TGIS_LayerWMS>();
  wms->SetPath(QStringLiteral("http://127.0.0.1:9/wms?SERVICE=WMS&VERSION=1.1.1&REQUEST=GetMap"
                              "&LAYERS=countries,disputed_borders&SRS=EPSG:4326&BBOX=-10,40,10,55&FORMAT=image/png"
                              "&WIDTH=10&HEIGHT=10"));
  wms->SetName(QStringLiteral("world"));
  const TGIS_LayerWMS *layer = static_cast<TGIS_LayerWMS *>(form.Viewer.Add(std::move(wms)));
  EXPECT_TRUE(LegendIsWebLayer(*layer));
  EXPECT_FALSE(LegendIsWebLayer(*form.Viewer.Items().front()));
  form.Viewer.Painted();
  // The legend's layer images, in order: layer, project, vector, raster, web, sub-layer.
  constexpr int WebImage = 4;
  constexpr int SubLayerImage = 5;
  ASSERT_NE(form.TopItem(0), nullptr);
  EXPECT_EQ(form.TopItem(0)->ImageIndex(), WebImage);
  // The sub-layers stand under the layer's "Sub layers:" node.
  TvoxLegendNode *layerNode = form.TopNode(0);
  TvoxLegendNode *group = nullptr;
  for (int i = 0; i < layerNode->childCount() && !group; ++i)
    if (dynamic_cast<TSubLayerGroupItem *>(layerNode->ChildNode(i)->Data()))
      group = layerNode->ChildNode(i);
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->childCount(), 2);
  QStringList captions;
  for (int i = 0; i < 2; ++i) {
    captions << group->child(i)->text(form.Legend->DisplayIndexOfBuiltInColumn(bicCaption));
    auto *item = dynamic_cast<TNormalSubLayerItem *>(group->ChildNode(i)->Data());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->ImageIndex(), SubLayerImage);
  }
  EXPECT_EQ(captions, QStringList({"countries", "disputed_borders"}));
}
