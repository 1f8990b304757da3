#include "ViewerHelperTestSupport.h"

#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsFactory.h"
#include "services/voxSet2DExtentDialogUnit.h"
#include "tests/support/CsDialogTestSupport.h"

#include <QPushButton>

using namespace viewer_helper_test;

namespace {

class ViewerHelperAddWithExtent : public ViewerHelperFixture
{
protected:
  // Adds a fresh empty vector layer (in the system, when given) while _act plays the reader in the
  // extent dialog, when one opens; whether it was added, with Asked telling whether the dialog opened.
  bool AddEmptyLayer(TGIS_CSCoordinateSystem *_cs, bool _ask,
                     const std::function<void(TvoxSet2DExtentDialog &)> &_act)
  {
    Layer = std::make_unique<TGIS_LayerVector>();
    Layer->SetName(QStringLiteral("empty"));
    if (_cs)
      Layer->SetCS(_cs);
    Asked = false;
    CsWhenModal([this, _act](QDialog &_dialog) {
      Asked = true;
      auto *dialog = dynamic_cast<TvoxSet2DExtentDialog *>(&_dialog);
      ASSERT_NE(dialog, nullptr);
      _act(*dialog);
    });
    const bool added = TGIS_ViewerHelper::voxAddLayerWithExtent(*Viewer, Layer, {-10, -20, 30, 40},
                                                                {-50, -50, 50, 50}, false, true, _ask);
    // The player waits for a dialog that may not have come; it must not play the next test's.
    QApplication::processEvents();
    return added;
  }

  std::unique_ptr<TGIS_LayerAbstract> Layer;
  bool Asked = false;
};

void ExpectAddedExtent(const TGIS_Extent &_held, const TGIS_Extent &_expected)
{
  EXPECT_DOUBLE_EQ(_held.XMin, _expected.XMin);
  EXPECT_DOUBLE_EQ(_held.YMin, _expected.YMin);
  EXPECT_DOUBLE_EQ(_held.XMax, _expected.XMax);
  EXPECT_DOUBLE_EQ(_held.YMax, _expected.YMax);
}

} // namespace

TEST_F(ViewerHelperAddWithExtent, WithoutAnyExtentTheReaderIsAskedAndCancelLeavesTheLayerOut)
{
  EXPECT_FALSE(AddEmptyLayer(nullptr, false, [](TvoxSet2DExtentDialog &d) {
    // The dialog starts at the caller's default within the caller's limit.
    ExpectAddedExtent(d.voxGisExtent(), {-10, -20, 30, 40});
    ExpectAddedExtent(d.voxGisMaxExtent(), {-50, -50, 50, 50});
    d.btnCancel->click();
  }));
  EXPECT_TRUE(Asked);
  ASSERT_NE(Layer, nullptr);
  EXPECT_TRUE(Viewer->Items().empty());
}

TEST_F(ViewerHelperAddWithExtent, TheExtentSetInTheDialogBecomesTheLayers)
{
  EXPECT_TRUE(AddEmptyLayer(nullptr, false, [](TvoxSet2DExtentDialog &d) {
    d.setVoxGisExtent({1, 2, 3, 4});
    d.btnSet->click();
  }));
  EXPECT_TRUE(Asked);
  EXPECT_EQ(Layer, nullptr);
  ASSERT_EQ(Viewer->Items().size(), 1u);
  ExpectAddedExtent(Viewer->Items().front()->Extent(), {1, 2, 3, 4});
}

TEST_F(ViewerHelperAddWithExtent, ASystemGivesItsValidityExtentWithoutAsking)
{
  TGIS_CSCoordinateSystem *wgs84 = TGIS_CSFactory::ByEPSG(4326);
  ASSERT_NE(wgs84, nullptr);
  const TGIS_Extent validity = wgs84->ValidityExtent();
  ASSERT_FALSE(GisIsNoExtent(validity));

  // The layer's own system first.
  EXPECT_TRUE(AddEmptyLayer(wgs84, false, [](TvoxSet2DExtentDialog &) {}));
  EXPECT_FALSE(Asked);
  ASSERT_EQ(Viewer->Items().size(), 1u);
  ExpectAddedExtent(Viewer->Items().front()->Extent(), validity);
}

TEST_F(ViewerHelperAddWithExtent, TheMapsSystemServesALayerWithoutOne)
{
  Viewer->SetCSByEPSG(4326);
  const TGIS_Extent validity = Viewer->CS()->ValidityExtent();
  EXPECT_TRUE(AddEmptyLayer(nullptr, false, [](TvoxSet2DExtentDialog &) {}));
  EXPECT_FALSE(Asked);
  ASSERT_EQ(Viewer->Items().size(), 1u);
  ExpectAddedExtent(Viewer->Items().front()->Extent(), validity);
}

TEST_F(ViewerHelperAddWithExtent, AskingShowsTheDialogEvenWhenAnExtentIsKnown)
{
  Viewer->SetCSByEPSG(4326);
  EXPECT_FALSE(AddEmptyLayer(nullptr, true, [](TvoxSet2DExtentDialog &d) { d.btnCancel->click(); }));
  EXPECT_TRUE(Asked);
  EXPECT_TRUE(Viewer->Items().empty());
}

TEST_F(ViewerHelperAddWithExtent, NoLayerIsNotAdded)
{
  std::unique_ptr<TGIS_LayerAbstract> none;
  EXPECT_FALSE(TGIS_ViewerHelper::voxAddLayerWithExtent(*Viewer, none, GisWholeWorldExtent(), GisWholeWorldExtent(),
                                                        false, false, false));
}
