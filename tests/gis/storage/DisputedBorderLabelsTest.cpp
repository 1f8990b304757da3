// The sample's disputed borders named along their lines over the countries with their names
// (both layers' labels on top), at the world view and at a closer view of South Asia: by the
// off-screen viewer for the register, and on a recording canvas for the text angles.

#include "gis/render/GisLabelsArea.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsList.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "gis/viewer/GisViewerBmp.h"
#include "platform/rtl/StringList.h"
#include "tests/support/RecordingCanvas.h"
#include "tests/support/SampleLabelKeys.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>

namespace {

const TGIS_Extent BorderLabelsWorldView{-180, -90, 180, 84};
const TGIS_Extent BorderLabelsSouthAsiaView{60, 5, 100, 40};

// A viewer drawing on a recording canvas, as a window would.
class TBorderLabelsRecordingViewer : public TGIS_Viewer
{
public:
  TBorderLabelsRecordingViewer() : canvas(1000, 700) {}
  int32_t ControlClientWidth() const override { return 1000; }
  int32_t ControlClientHeight() const override { return 700; }
  TGIS_GDI *GetCanvas() const override { return &canvas; }
  mutable TRecordingCanvas canvas;
};

// Adds the countries with the sample's names and the disputed borders named from "name" along
// their lines, labels of both on top; the borders layer.
TGIS_LayerVector *AddCountriesAndBorders(TGIS_Viewer &viewer, const TGIS_Extent &view)
{
  RegisterBuiltinLayerKinds();
  const QString folder = QStringLiteral(CARTEVA_TEST_FIXTURES "/../../data/naturalearth/");
  std::unique_ptr<TGIS_LayerAbstract> countries =
      CreateLayerForPath(QStringLiteral("countries"), folder + QStringLiteral("countries.shp"));
  std::unique_ptr<TGIS_LayerAbstract> borders =
      CreateLayerForPath(QStringLiteral("borders"), folder + QStringLiteral("disputed_borders.shp"));
  auto *countryLayer = dynamic_cast<TGIS_LayerVector *>(countries.get());
  auto *borderLayer = dynamic_cast<TGIS_LayerVector *>(borders.get());
  if (!countryLayer || !borderLayer)
    return nullptr;
  countryLayer->ParamsList()->LoadFromStrings(SampleCountryLabelKeys());
  countryLayer->SetLabelsOnTop(true);
  TGIS_ParamsLabel &labels = *borderLayer->Params()->Labels();
  labels.SetField(QStringLiteral("name"));
  labels.SetAlignment(gisLabelAlignmentFollow);
  // The borders come in many short parts: the needed chord may shrink below the text.
  labels.SetPosition(TGIS_LabelPositions(gisLabelPositionUpCenter) | gisLabelPositionFlow);
  labels.SetDuplicates(false);
  labels.SetPattern(bsClear);
  labels.SetColor(TColor(0xFFFFFF));
  borderLayer->SetLabelsOnTop(true);
  viewer.Add(std::move(countries));
  viewer.Add(std::move(borders));
  viewer.RecalcExtent();
  viewer.SetRestrictedDrag(false);
  viewer.SetVisibleExtent(view);
  return borderLayer;
}

} // namespace

TEST(DisputedBorderLabels, BorderNamesStayInTheViewApartAndUnrepeated)
{
  for (const TGIS_Extent &view : {BorderLabelsWorldView, BorderLabelsSouthAsiaView}) {
    TGIS_ViewerBmp viewer(1000, 700);
    TGIS_LayerVector *borders = AddCountriesAndBorders(viewer, view);
    ASSERT_NE(borders, nullptr);
    viewer.Draw();
    const TGIS_Extent visible = viewer.VisibleExtent();
    const std::vector<TGIS_ExtentUid> &items = viewer.LabelsReg().Items();
    int borderLabels = 0, chineseClaims = 0;
    for (std::size_t a = 0; a < items.size(); ++a) {
      const TGIS_ExtentUid &r = items[a];
      EXPECT_TRUE(r.XMin >= visible.XMin && r.XMax <= visible.XMax && r.YMin >= visible.YMin &&
                  r.YMax <= visible.YMax);
      for (std::size_t b = a + 1; b < items.size(); ++b) {
        const TGIS_ExtentUid &s = items[b];
        EXPECT_FALSE(r.XMax >= s.XMin && r.XMin <= s.XMax && r.YMax >= s.YMin && r.YMin <= s.YMax) << a << " " << b;
      }
      if (r.Layer != borders->Serial())
        continue;
      ++borderLabels;
      if (borders->GetShape(r.Uid)->GetField(QStringLiteral("name")).AsString() == QLatin1String("Chinese claim"))
        ++chineseClaims;
    }
    // At the world view the borders' parts shrink to a few pixels each and rarely take a name.
    if (view.XMin == BorderLabelsSouthAsiaView.XMin) {
      EXPECT_GT(borderLabels, 2);
    }
    EXPECT_LE(chineseClaims, 1) << view.XMin;
    EXPECT_GT(int(items.size()) - borderLabels, 10) << view.XMin; // the country names are there too
  }
}

TEST(DisputedBorderLabels, BorderNamesReadFromLeftToRight)
{
  for (const TGIS_Extent &view : {BorderLabelsWorldView, BorderLabelsSouthAsiaView}) {
    TBorderLabelsRecordingViewer viewer;
    TGIS_LayerVector *borders = AddCountriesAndBorders(viewer, view);
    ASSERT_NE(borders, nullptr);
    viewer.LabelsReg().Reset();
    // The viewer's order: the layers, then the labels kept on top in list order.
    for (const std::unique_ptr<TGIS_LayerAbstract> &layer : viewer.Items())
      layer->Draw();
    viewer.Items()[0]->DrawLabel();
    viewer.canvas.Clear();
    borders->DrawLabel();
    int turned = 0, texts = 0;
    for (const TRecordedCall &call : viewer.canvas.CallsNamed(QStringLiteral("DrawText"), true)) {
      if (call.Ints[8] != 1)
        continue;
      ++texts;
      const double angle = call.Reals[0];
      EXPECT_GE(angle, -std::numbers::pi / 2) << call.Text.toStdString();
      EXPECT_LE(angle, std::numbers::pi / 2) << call.Text.toStdString();
      turned += angle != 0;
    }
    if (view.XMin == BorderLabelsSouthAsiaView.XMin) {
      EXPECT_GT(texts, 2);
      EXPECT_GT(turned, 0);
    }
  }
}
