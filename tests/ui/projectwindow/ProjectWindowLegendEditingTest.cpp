#include "tests/ui/projectwindow/ProjectWindowTestSupport.h"

#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "ui/legend/voxGISControlLegend.h"
#include "ui/legend/voxLegendNode.h"
#include "ui/mapcontrol/GisViewerWnd.h"


namespace {

QRgb MapPixelOfLegendTest(const TGIS_ViewerWnd &AMap, const TPoint &AAt)
{
  return AMap.Surface().pixel(AAt.X, AAt.Y) & 0xFFFFFF;
}

QRgb RgbOfLegendTest(TColor AColor)
{
  return qRgb(AColor & 0xFF, (AColor >> 8) & 0xFF, (AColor >> 16) & 0xFF) & 0xFFFFFF;
}

// The sample collection's world map: the countries in their colours under the disputed borders.
QString LegendEditingWorldDocument()
{
  const QString folder = QDir::cleanPath(QStringLiteral(CARTEVA_TEST_FIXTURES "/../../data/naturalearth"));
  const QString map =
      QStringLiteral(R"("World":{"Caption":"World","Project":{"VarovEDE":{"voxBasePath":"%1"},)"
                     R"("VarovEDE Layer1":{"Name":"countries","Path":"countries.shp","Area.Color":"238:232:213",)"
                     R"("Area.OutlineColor":"120:120:120","Area.OutlineWidth":"1"},)"
                     R"("VarovEDE Layer2":{"Name":"disputed_borders","Path":"disputed_borders.shp","Line.Color":"200:40:40"}},)"
                     R"("Views":{},"Layers":{},"Settings":{"Editor":{},"Client":{},)"
                     R"("Common":{}}})")
          .arg(folder);
  return ProjectWindowTestDocument(ProjectWindowTestChapter(QStringLiteral("World"), QStringLiteral("World")), map);
}

} // namespace

// The reader un-checks the countries layer in the sample collection's legend: the map shows the
// background there once the legend's map update has run, a second or so later.
TEST_F(ProjectWindowTest, UncheckingTheCountriesRowTakesThemOffTheMapASecondLater)
{
  RegisterBuiltinLayerKinds();
  SetProject(QStringLiteral("World"), QStringLiteral("World"), LegendEditingWorldDocument());
  TvoxProjectSettingsForm *project = nullptr;
  ASSERT_EQ(Open(QStringLiteral("World"), project), 6);
  TvoxGISControlLegend *legend = project->gclControlLegend;
  TGIS_ViewerWnd *map = project->gvwMap;
  TGIS_LayerAbstract *countries = map->Get(QStringLiteral("countries"));
  ASSERT_NE(countries, nullptr);
  TvoxLegendNode *row = legend->FindLayerNode(countries);
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->checkState(0), Qt::Checked);

  // The whole world in view.
  map->FullExtent();
  Settle();
  const QRgb background = RgbOfLegendTest(map->Color());
  const TPoint africa = map->MapToScreen(TGIS_Point{20, 5});
  ASSERT_TRUE(map->Surface().rect().contains(africa.X, africa.Y));
  ASSERT_NE(MapPixelOfLegendTest(*map, africa), background) << "the countries are drawn there";

  int64_t now = 0;
  legend->SetTickSource([&] { return now; });
  int activeChanges = 0;
  const TvoxGISLayerEvent previous = legend->OnLayerActiveChanged;
  legend->OnLayerActiveChanged = [&](QObject *ASender, TGIS_LayerAbstract *ALayer) {
    ++activeChanges;
    if (previous)
      previous(ASender, ALayer);
  };

  row->setCheckState(0, Qt::Unchecked);
  EXPECT_FALSE(countries->Active());
  EXPECT_EQ(activeChanges, 1);
  Settle();
  EXPECT_NE(MapPixelOfLegendTest(*map, africa), background) << "the map waits for the update";

  now = 1500;
  legend->MapUpdateTimerTick();
  Settle();
  EXPECT_EQ(MapPixelOfLegendTest(*map, africa), background);
  EXPECT_EQ(activeChanges, 1);
  // The repaint rebuilt the legend, which copied the new state into the row without reporting it.
  row = legend->FindLayerNode(countries);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->checkState(0), Qt::Unchecked);
}
