// The label switch of a layer's "Legend:" row, end to end: the sample countries drawn by the
// off-screen viewer lose their names when the switch goes off and get them back when it goes on.

#include "tests/support/SampleLabelKeys.h"
#include "tests/ui/legend/LegendTestSupport.h"

#include "gis/render/GisLabelsArea.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsList.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "gis/viewer/GisViewerBmp.h"
#include "ui/legend/voxLegendGroupItem.h"

#include <memory>

namespace {

// A legend over the off-screen viewer drawing the sample countries at the Europe view.
struct CountryLabelSwitchScene
{
  CountryLabelSwitchScene() : Viewer(1000, 700)
  {
    RegisterBuiltinLayerKinds();
    std::unique_ptr<TGIS_LayerAbstract> made = CreateLayerForPath(
        QStringLiteral("countries"), QStringLiteral(CARTEVA_TEST_FIXTURES "/../../data/naturalearth/countries.shp"));
    Layer = dynamic_cast<TGIS_LayerVector *>(made.get());
    EXPECT_NE(Layer, nullptr);
    Layer->ParamsList()->LoadFromStrings(SampleCountryLabelKeys());
    Viewer.Add(std::move(made));
    Viewer.RecalcExtent();
    Viewer.SetRestrictedDrag(false);
    Viewer.SetVisibleExtent(TGIS_Extent{-25, 34, 45, 72});
    Legend = new TvoxGISControlLegend(&Owner);
    Legend->CreateWnd();
    Legend->SetTickSource([this] { return Now; });
    Legend->SetGIS_Viewer(&Viewer);
  }
  ~CountryLabelSwitchScene() { delete Legend; }

  // Flips the "Legend:" row's label switch, lets the legend's map update come due and draws.
  void SwitchLabels(Qt::CheckState AState)
  {
    TvoxLegendNode *legendRow = TopItem()->LegendNode();
    ASSERT_NE(legendRow, nullptr);
    ASSERT_NE(dynamic_cast<TLegendGroupItem *>(legendRow->Data()), nullptr);
    legendRow->setCheckState(Legend->DisplayIndexOfBuiltInColumn(bicLabelVisible), AState);
    ASSERT_TRUE(Legend->MapUpdateScheduled());
    Now += 2000;
    Legend->MapUpdateTimerTick();
    ASSERT_FALSE(Legend->MapUpdateScheduled());
    Viewer.Draw();
  }
  TLayerItem *TopItem() const
  {
    return dynamic_cast<TLayerItem *>(static_cast<TvoxLegendNode *>(Legend->topLevelItem(0))->Data());
  }
  std::size_t PlacedLabels() { return Viewer.LabelsReg().Items().size(); }
  Qt::CheckState LabelSwitch() const
  {
    return TopItem()->LegendNode()->checkState(Legend->DisplayIndexOfBuiltInColumn(bicLabelVisible));
  }

  QObject Owner;
  TGIS_ViewerBmp Viewer;
  TGIS_LayerVector *Layer = nullptr;
  TvoxGISControlLegend *Legend = nullptr;
  int64_t Now = 0;
};

} // namespace

TEST(LegendLabelSwitch, TheCountriesNamesGoOffAndComeBackWithTheLegendsLabelSwitch)
{
  CountryLabelSwitchScene scene;
  scene.Viewer.Draw();
  RunLegendQueuedSteps();
  ASSERT_EQ(scene.Legend->topLevelItemCount(), 1);
  const std::size_t named = scene.PlacedLabels();
  ASSERT_GE(named, 9u) << "the Europe view names its countries";
  EXPECT_EQ(scene.LabelSwitch(), Qt::Checked);

  scene.SwitchLabels(Qt::Unchecked);
  EXPECT_FALSE(scene.Layer->Params()->Labels()->Visible());
  EXPECT_EQ(scene.PlacedLabels(), 0u) << "no name is drawn with the switch off";

  scene.SwitchLabels(Qt::Checked);
  EXPECT_TRUE(scene.Layer->Params()->Labels()->Visible());
  EXPECT_EQ(scene.PlacedLabels(), named) << "the same names come back";
}
