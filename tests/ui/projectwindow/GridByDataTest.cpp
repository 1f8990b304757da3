#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "ui/mapcontrol/GisViewerWnd.h"
#include "ui/projectwindow/voxGridByData.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

// What a change of the attribute grid's rows does to the map in each by-data mode, and the flash
// loop over the rows' shapes, on a viewer of 800 x 400 pixels.

namespace {

// Counts the viewer's updates that reach the window (those asked for while it is locked wait for the
// unlock): one selection change must repaint the map once.
class UpdateCountingViewerForByData : public TGIS_ViewerWnd
{
public:
  void Update() override
  {
    if (!IsLocked())
      ++Updates;
    TGIS_ViewerWnd::Update();
  }
  int Updates = 0;
};

// Points 1 .. 6 of a layer 10,000 wide and 5,000 high: two corners, the middle, a point on the left
// edge and two more inside.
const TGIS_Point ByDataFixturePoints[] = {{0, 0},        {10000, 5000}, {5000, 2500},
                                          {0, 2500},     {2000, 1000},  {7000, 4000}};

std::unique_ptr<TGIS_LayerVector> PointLayerForByData(std::initializer_list<TGIS_Point> APoints)
{
  auto layer = std::make_unique<TGIS_LayerVector>();
  layer->SetName(QStringLiteral("points"));
  for (const TGIS_Point &point : APoints) {
    TGIS_Shape *shape = layer->CreateShape(gisShapeTypePoint);
    shape->AddPart();
    shape->AddPoint(point);
  }
  layer->RecalcExtent();
  return layer;
}

class GridByDataTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    Viewer.SetBorderStyle(gisBorderNone);
    Viewer.resize(800, 400);
    Viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Viewer));
    Layer = static_cast<TGIS_LayerVector *>(Viewer.Add(PointLayerForByData(
        {ByDataFixturePoints[0], ByDataFixturePoints[1], ByDataFixturePoints[2], ByDataFixturePoints[3],
         ByDataFixturePoints[4], ByDataFixturePoints[5]})));
    Viewer.FullExtent();
    QCoreApplication::processEvents();
  }

  std::vector<std::int32_t> SelectedUids() const
  {
    std::vector<std::int32_t> uids;
    for (std::int32_t uid = 1; uid <= 6; ++uid)
      if (Layer->GetShape(uid)->IsSelected())
        uids.push_back(uid);
    return uids;
  }

  // Applies the mode and checks that the map was asked to repaint exactly once.
  void Apply(const std::vector<std::int32_t> &AUids, TvoxByDataMode AMode)
  {
    const int before = Viewer.Updates;
    ApplyByDataSelection(Viewer, *Layer, AUids, AMode);
    EXPECT_EQ(Viewer.Updates - before, 1) << "one repaint per selection change";
  }

  UpdateCountingViewerForByData Viewer;
  TGIS_LayerVector *Layer = nullptr;
};

void ExpectExtentNear(const TGIS_Extent &AActual, const TGIS_Extent &AExpected, double ATolerance)
{
  EXPECT_NEAR(AActual.XMin, AExpected.XMin, ATolerance);
  EXPECT_NEAR(AActual.YMin, AExpected.YMin, ATolerance);
  EXPECT_NEAR(AActual.XMax, AExpected.XMax, ATolerance);
  EXPECT_NEAR(AActual.YMax, AExpected.YMax, ATolerance);
}

} // namespace

// An empty union is widened by a five-hundredth of the layer's smaller side, but not beyond the layer's
// extent, and never by a negative margin (a stale extent that the union reaches past).
TEST(GridByDataWidening, AnEmptyUnionIsWidenedWithinTheLayerAndNeverInverted)
{
  const TGIS_Extent layer{0, 0, 10000, 5000};
  const struct
  {
    const char *Case;
    TGIS_Extent Union;
    TGIS_Extent Expected;
  } cases[] = {
      {"a point in the middle", {5000, 2500, 5000, 2500}, {4990, 2490, 5010, 2510}},
      {"a point on the left edge", {0, 2500, 0, 2500}, {0, 2500, 0, 2500}},
      {"a point 4 units below the top", {5000, 4996, 5000, 4996}, {4996, 4992, 5004, 5000}},
      {"a horizontal row of points", {1000, 2000, 3000, 2000}, {990, 1990, 3010, 2010}},
      {"a point beyond a stale extent", {10500, 2500, 10500, 2500}, {10500, 2500, 10500, 2500}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Case);
    ExpectExtentNear(WidenEmptyUnion(c.Union, layer), c.Expected, 1e-9);
  }
}

TEST_F(GridByDataTest, ZoomToOnePointInTheMiddleWidensItByTenUnitsAndShowsAFifthMore)
{
  Apply({3}, TvoxByDataMode::ZoomTo);
  EXPECT_EQ(SelectedUids(), std::vector<std::int32_t>({3}));
  // The 20 x 20 box fits the 400 pixels' height: 20 pixels a unit, times 0.8 gives 16; so 50 x 25 units.
  ExpectExtentNear(Viewer.VisibleExtent(), TGIS_Extent{4975, 2487.5, 5025, 2512.5}, 1e-9);
}

TEST_F(GridByDataTest, ZoomToAPointOnTheLayersEdgeOnlyCentresTheMap)
{
  const double zoom = Viewer.Zoom();
  Apply({4}, TvoxByDataMode::ZoomTo);
  EXPECT_DOUBLE_EQ(Viewer.Zoom(), zoom);
  EXPECT_NEAR(Viewer.Center().X, 0, 1e-9);
  EXPECT_NEAR(Viewer.Center().Y, 2500, 1e-9);
}

TEST_F(GridByDataTest, ZoomToSeveralShapesShowsTheirUnionWithAFifthMore)
{
  Apply({5, 6}, TvoxByDataMode::ZoomTo);
  // The union 5000 x 3000 fits the height (400 / 3000 pixels a unit), 0.8 of it after the zoom out:
  // 7500 x 3750 units about the union's middle.
  ExpectExtentNear(Viewer.VisibleExtent(), TGIS_Extent{750, 625, 8250, 4375}, 1e-6);
}

TEST_F(GridByDataTest, SelectNothingAndCentreModesSetTheLayersSelection)
{
  Apply({1, 999, 3, 5}, TvoxByDataMode::Select);
  EXPECT_EQ(SelectedUids(), std::vector<std::int32_t>({1, 3, 5})) << "a uid without a shape is skipped";
  const TGIS_Extent shown = Viewer.VisibleExtent();

  Apply({2}, TvoxByDataMode::Select);
  EXPECT_EQ(SelectedUids(), std::vector<std::int32_t>({2})) << "the earlier rows' shapes are deselected";

  Apply({2, 6}, TvoxByDataMode::Nothing);
  EXPECT_TRUE(SelectedUids().empty()) << "nothing mode deselects all";

  Apply({1, 2}, TvoxByDataMode::Select);
  Apply({}, TvoxByDataMode::Center);
  EXPECT_TRUE(SelectedUids().empty()) << "centre mode without rows clears the selection";
  ExpectExtentNear(Viewer.VisibleExtent(), shown, 1e-9);

  const double zoom = Viewer.Zoom();
  Apply({5, 6}, TvoxByDataMode::Center);
  EXPECT_EQ(SelectedUids(), std::vector<std::int32_t>({5, 6}));
  EXPECT_DOUBLE_EQ(Viewer.Zoom(), zoom) << "centring keeps the scale";
  EXPECT_NEAR(Viewer.Center().X, 4500, 1e-9);
  EXPECT_NEAR(Viewer.Center().Y, 2500, 1e-9);
}

// A layer in UTM zone 33 North on a WGS 84 map: the union is brought into the map's system first.
TEST_F(GridByDataTest, AUnionInAnotherSystemIsCentredInTheMapsSystem)
{
  QFile expected(QStringLiteral(CARTEVA_TEST_FIXTURES "/projectwindow/utm33n_centre.txt"));
  ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
  const QStringList lonLat = QString::fromLatin1(expected.readAll()).simplified().split(QLatin1Char(' '));
  ASSERT_GE(lonLat.size(), 2);

  Viewer.SetCSByEPSG(4326);
  auto utm = PointLayerForByData({{500000, 5000000}, {400000, 4900000}, {600000, 5100000}});
  utm->SetName(QStringLiteral("utm"));
  utm->SetCSByEPSG(32633);
  auto *layer = static_cast<TGIS_LayerVector *>(Viewer.Add(std::move(utm)));
  Viewer.FullExtent();
  ApplyByDataSelection(Viewer, *layer, {1}, TvoxByDataMode::Center);
  EXPECT_NEAR(Viewer.Center().X, lonLat[0].toDouble(), 1e-7);
  EXPECT_NEAR(Viewer.Center().Y, lonLat[1].toDouble(), 1e-7);
}

// The rows flash in selection order; one that raises is skipped; an abort during a flash, or the layer
// no longer shown, ends the loop.
TEST_F(GridByDataTest, FlashGoesThroughTheRowsInOrderSkippingFailuresAndStopsOnAbort)
{
  std::vector<std::int32_t> flashed;
  const auto recorder = [&](TGIS_Shape &AShape) {
    flashed.push_back(AShape.Uid());
    if (AShape.Uid() == 2)
      throw std::runtime_error("the shape cannot be drawn");
  };
  FlashShapesByUid(Viewer, *Layer, {5, 2, 999, 4, 1}, recorder, [] { return true; });
  EXPECT_EQ(flashed, std::vector<std::int32_t>({5, 2, 4, 1}));

  flashed.clear();
  const auto interrupting = [&](TGIS_Shape &AShape) {
    flashed.push_back(AShape.Uid());
    if (AShape.Uid() == 4)
      Viewer.Interrupt(); // as Esc during one shape's flash
  };
  FlashShapesByUid(Viewer, *Layer, {5, 4, 1, 3}, interrupting, [] { return true; });
  EXPECT_EQ(flashed, std::vector<std::int32_t>({5, 4})) << "an abort ends the whole loop";

  flashed.clear();
  FlashShapesByUid(Viewer, *Layer, {1, 2, 3}, [&](TGIS_Shape &AShape) { flashed.push_back(AShape.Uid()); },
                   [&] { return flashed.size() < 1; });
  EXPECT_EQ(flashed, std::vector<std::int32_t>({1})) << "the layer gone ends the loop before the next row";

  flashed.clear();
  FlashShapesByUid(Viewer, *Layer, {6, 3}, [&](TGIS_Shape &AShape) { flashed.push_back(AShape.Uid()); },
                   [] { return true; });
  EXPECT_EQ(flashed, std::vector<std::int32_t>({6, 3})) << "an earlier abort does not outlive its loop";
}

// The select mode changes nothing but the selection: the map lays its kept picture of the layers back
// and gathers the rows' selection over it, with the pixels of a repaint that draws every layer.
TEST(GridByDataKeptPicture, TheSelectModeRepaintsOverTheKeptLayersWithAFullRepaintsPixels)
{
  TGIS_ViewerWnd viewer;
  viewer.SetBorderStyle(gisBorderNone);
  viewer.resize(400, 200);
  viewer.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
  auto owned = std::make_unique<TGIS_LayerVector>();
  owned->SetName(QStringLiteral("cells"));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      TGIS_Shape *cell = owned->CreateShape(gisShapeTypePolygon);
      cell->AddPart();
      for (const TGIS_Point corner : {TGIS_Point{x + 0.1, y + 0.1}, TGIS_Point{x + 0.9, y + 0.1},
                                      TGIS_Point{x + 0.9, y + 0.9}, TGIS_Point{x + 0.1, y + 0.9}})
        cell->AddPoint(corner);
    }
  owned->RecalcExtent();
  auto *layer = static_cast<TGIS_LayerVector *>(viewer.Add(std::move(owned)));
  viewer.FullExtent();
  QCoreApplication::processEvents();

  const std::int32_t before = viewer.SelectionRepaintsOverKeptLayers();
  for (const std::vector<std::int32_t> &rows : {std::vector<std::int32_t>{2, 5, 70, 150}, {5, 71}}) {
    const QImage previous = viewer.Surface().copy();
    ApplyByDataSelection(viewer, *layer, rows, TvoxByDataMode::Select);
    QCoreApplication::processEvents();
    EXPECT_FALSE(viewer.Surface() == previous) << "the new selection shows";
  }
  EXPECT_EQ(viewer.SelectionRepaintsOverKeptLayers() - before, 2);
  const QImage overKept = viewer.Surface().copy();

  viewer.Update();
  QCoreApplication::processEvents();
  EXPECT_EQ(viewer.SelectionRepaintsOverKeptLayers() - before, 2) << "an update draws every layer";
  EXPECT_TRUE(viewer.Surface() == overKept);
}
