/*
 * Draws small vector layers through the test scene and checks which shapes are painted and in
 * which style. A section's query picks the shapes it styles, and a section's render swaps sentinel
 * colours and sizes for computed ones while a shape is being handled. Results are read either from
 * pixels of the image or from handlers and callbacks that look at a shape's parameters during the
 * pass. Label and chart passes rely on a shape pass run before them. The last test feeds
 * degenerate geometry and a layer without a viewer.
 */
#include "gis/core/GisColors.h"
#include "gis/core/GisException.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsList.h"
#include "gis/render/GisParamsRender.h"
#include "gis/render/GisParamsSection.h"
#include "gis/core/GisTypesUI.h"
#include "tests/gis/vector/DrawingTestHost.h"
#include "tests/support/ImageProbes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

// TColor keeps red in its lowest byte and blue in the third, so 0x0000FF is red and 0xFF0000 blue.
constexpr TColor LayerDrawRed = 0x0000FF;
constexpr TColor LayerDrawBlue = 0xFF0000;

// A scene with three squares of VALUE 10, 50 and 90 (uids 3, 4 and 5 after the corner points).
struct TValueSquaresForLayerDrawTests : TDrawSceneForDrawTests
{
  TValueSquaresForLayerDrawTests()
  {
    // The field must exist before the loop stores values in it. The squares are 40 wide and start
    // 60 apart, at x 20, 80 and 140, so pixel probes at x 40, 100 and 160 with y 40 hit their
    // centres.
    layer->AddField(QStringLiteral("VALUE"), gisFieldTypeFloat, 10, 2);
    const double values[] = {10, 50, 90};
    for (int i = 0; i < 3; ++i) {
      TGIS_Shape *shape = AddDeviceRect(20 + 60 * i, 20, 60 + 60 * i, 60);
      shape->SetField(QStringLiteral("VALUE"), Variant(values[i]));
      uids.push_back(shape->Uid());
    }
  }
  // The value of each shape drawn, by uid, as OnPaintShape saw its area colour or marker size.
  std::map<std::int32_t, TColor> ColoursDrawn()
  {
    std::map<std::int32_t, TColor> seen;
    // The colour is read inside the handler because a render colour stands in the section only
    // while the shape is handled. The handler refers to the local map, so it is cleared before the
    // function returns.
    layer->OnPaintShape = [&](TGIS_Object *, TGIS_Shape *shape) { seen[shape->Uid()] = shape->Params()->Area()->Color(); };
    layer->Draw();
    layer->OnPaintShape = nullptr;
    return seen;
  }
  std::vector<std::int32_t> uids;
};

} // namespace

TEST(LayerVectorDrawSections, TheLastSectionWithAQueryTakesItsShapesTheFirstTheRest)
{
  TValueSquaresForLayerDrawTests scene;
  scene.Section().Area()->SetColor(LayerDrawRed);
  scene.layer->ParamsList()->Add();
  TGIS_ParamsSectionVector &second = scene.Section();
  // Section() gives the newly added section here. VALUE 10 fails its query and falls back to the
  // red first section; 50 and 90 pass and turn blue.
  second.SetQuery(QStringLiteral("VALUE > 40"));
  second.Area()->SetColor(LayerDrawBlue);
  EXPECT_TRUE(scene.layer->Draw());
  const QImage image = scene.Image();
  EXPECT_EQ(PixelAt(image, 40, 40), Red);
  EXPECT_EQ(PixelAt(image, 100, 40), Blue);
  EXPECT_EQ(PixelAt(image, 160, 40), Blue);
}

TEST(LayerVectorDrawSections, AnInvisibleOnlySectionWithoutQueryDrawsNothing)
{
  TValueSquaresForLayerDrawTests scene;
  scene.Section().SetVisible(false);
  int painted = 0;
  scene.layer->OnPaintShape = [&](TGIS_Object *, TGIS_Shape *) { ++painted; };
  EXPECT_FALSE(scene.layer->Draw());
  EXPECT_EQ(painted, 0);
  // A visible section with a query that holds for nothing draws nothing either.
  scene.Section().SetVisible(true);
  scene.Section().SetQuery(QStringLiteral("VALUE > 1000"));
  EXPECT_FALSE(scene.layer->Draw());
  EXPECT_EQ(painted, 0);
}

TEST(LayerVectorDrawRender, LinearAndLogarithmicZonesGiveColoursAndSizes)
{
  TValueSquaresForLayerDrawTests scene;
  TGIS_ParamsRender &render = *scene.Section().Render();
  render.SetExpression(QStringLiteral("VALUE"));
  render.SetMinVal(0);
  render.SetMaxVal(100);
  render.SetZones(5);
  render.SetStartColor(0x000000);
  render.SetEndColor(0x0000FF);
  scene.Section().Area()->SetColor(GIS_RENDER_COLOR);
  const std::int32_t serial = scene.Section().Serial();
  auto colours = scene.ColoursDrawn();
  // Black is kept as $010101: green and blue run from 1 to 0, and 0.5 rounds to 0.
  EXPECT_EQ(colours[scene.uids[1]], TColor(0x000080)); // red 127.5 rounds to 128
  // The substitution is undone and does not count as a style change.
  EXPECT_EQ(scene.Section().Area()->Color(), GIS_RENDER_COLOR);
  EXPECT_EQ(scene.Section().Serial(), serial);

  // Below the zones: the defaults.
  render.SetMinVal(20);
  colours = scene.ColoursDrawn();
  EXPECT_EQ(colours[scene.uids[0]], GisNonZeroColor(render.ColorDefault()));

  // Logarithmic zones over 1..1000: 100 lies two thirds along.
  TGIS_ParamsSectionVector &section = scene.Section();
  render.SetMinVal(1);
  render.SetMaxVal(1000);
  // A negative count selects logarithmic zones. In powers of ten, 100 is 2 along a span of 3, so
  // the size becomes 300 * 2 / 3 = 200.
  render.SetZones(-3);
  render.SetStartSize(0);
  render.SetEndSize(300);
  section.Marker()->SetSize(GIS_RENDER_SIZE);
  TGIS_Shape *hundred = scene.layer->GetShape(scene.uids[2]);
  hundred->SetField(QStringLiteral("VALUE"), Variant(100.0));
  // ApplyRender puts the computed size into the section itself and RestoreRender brings the
  // sentinel back, so the two calls belong together and the size has to be read between them.
  ASSERT_TRUE(scene.layer->ApplyRender(hundred, 0, 0));
  EXPECT_EQ(section.Marker()->Size(), 200);
  scene.layer->RestoreRender();
  EXPECT_EQ(section.Marker()->Size(), GIS_RENDER_SIZE);
}

TEST(LayerVectorDrawRender, AnExpressionWithoutValueAndRenderSizesSkipsTheShape)
{
  TValueSquaresForLayerDrawTests scene;
  const std::int32_t noValue = scene.AddDeviceRect(20, 100, 60, 140)->Uid();
  TGIS_ParamsRender &render = *scene.Section().Render();
  render.SetExpression(QStringLiteral("VALUE"));
  render.SetZones(2);
  render.SetMaxVal(100);
  // The default is itself the sentinel, so a shape without a value falls back to something that is
  // no real size. That is the case in which it is skipped.
  render.SetSizeDefault(GIS_RENDER_SIZE);
  scene.Section().Marker()->SetSize(GIS_RENDER_SIZE);
  std::vector<std::int32_t> painted;
  scene.layer->OnPaintShape = [&](TGIS_Object *, TGIS_Shape *shape) { painted.push_back(shape->Uid()); };
  EXPECT_NO_THROW(scene.layer->Draw());
  // The squares with a value are drawn; the one without and the corner points are not.
  EXPECT_EQ(painted, scene.uids);
  EXPECT_EQ(std::count(painted.begin(), painted.end(), noValue), 0);
}

TEST(LayerVectorDrawRender, LegendEntriesOfLinearZones)
{
  TValueSquaresForLayerDrawTests scene;
  TGIS_ParamsRender &render = *scene.Section().Render();
  render.SetExpression(QStringLiteral("VALUE"));
  render.SetMinVal(0);
  render.SetMaxVal(100);
  render.SetZones(4);
  render.SetStartColor(0x000000);
  render.SetEndColor(0x0000FF);
  scene.Section().Area()->SetColor(GIS_RENDER_COLOR);
  scene.layer->PrepareParamsCache(QString());
  struct Case
  {
    std::int32_t id;
    const char *text;
  };
  for (const Case c : {Case{1, "0"}, Case{2, "25"}, Case{5, "100"}}) {
    TGIS_ParamsSectionVector entry;
    ASSERT_TRUE(scene.layer->LegendInfo(c.id, entry)) << c.id;
    EXPECT_EQ(entry.Legend(), QString::fromLatin1(c.text)) << c.id;
  }
  TGIS_ParamsSectionVector entry;
  ASSERT_TRUE(scene.layer->LegendInfo(2, entry));
  // A quarter of the way from $010101 to red: red 64.5 rounds to 64, green and blue 0.75 to 1.
  EXPECT_EQ(entry.Area()->Color(), TColor(0x010140));
  // Four zones over 0..100 have five edges, 25 apart, numbered from 1, so 6 lies past the last
  // entry. The computed colour goes into the entry passed in; the layer's section still holds the
  // sentinel.
  EXPECT_FALSE(scene.layer->LegendInfo(6, entry));
  EXPECT_FALSE(scene.layer->LegendInfo(-1, entry));
  EXPECT_EQ(scene.Section().Area()->Color(), GIS_RENDER_COLOR);
}

TEST(LayerVectorDrawPasses, LabelAndChartPassesDispatchPerShapeAndPrintingForcesLabels)
{
  TValueSquaresForLayerDrawTests scene;
  int labels = 0;
  int charts = 0;
  // The hidden corner points are handed over too; only the squares are counted.
  scene.layer->OnPaintShapeLabel = [&](TGIS_Object *, TGIS_Shape *shape) { labels += !shape->IsHidden(); };
  scene.layer->OnPaintShapeChart = [&](TGIS_Object *, TGIS_Shape *shape) { charts += !shape->IsHidden(); };
  // This shape pass leaves the hint that lets the label and chart passes run on the screen, so it
  // has to come before them.
  scene.layer->Draw();
  EXPECT_TRUE(scene.layer->DrawLabel());
  EXPECT_TRUE(scene.layer->DrawChart());
  EXPECT_EQ(labels, 3);
  EXPECT_EQ(charts, 3);

  // The hint is spent: a second label pass on the screen draws nothing ...
  EXPECT_FALSE(scene.layer->DrawLabel());
  EXPECT_EQ(labels, 3);
  // ... but a printing pass draws the labels although no shape pass met one.
  scene.viewer.SetDeviceOldForTest(gisDeviceDC);
  EXPECT_TRUE(scene.layer->DrawLabel());
  EXPECT_EQ(labels, 6);
}

TEST(LayerVectorDrawPasses, ScopesLimitTheShapesAndPutTheDrawQueryBack)
{
  TValueSquaresForLayerDrawTests scene;
  std::vector<std::int32_t> seen;
  scene.layer->OnPaintShape = [&](TGIS_Object *, TGIS_Shape *shape) {
    if (!shape->IsHidden())
      seen.push_back(shape->Uid());
  };
  // The scope query holds for this one pass. The cursor's draw query must be empty again
  // afterwards, or later draws would stay limited to VALUE 50.
  EXPECT_TRUE(scene.layer->DrawScope(QStringLiteral("VALUE = 50"), QString()));
  EXPECT_EQ(seen, (std::vector<std::int32_t>{scene.uids[1]}));
  EXPECT_TRUE(scene.layer->CursorStates()[0].curDrawQuery.isEmpty());

  // The last square spans x 140 to 180, hence a centre of 160. The second argument is the answer
  // when no shape matches, as for VALUE 7.
  const TGIS_Point centroid = scene.layer->CentroidScope(QStringLiteral("VALUE = 90"), TGIS_Point{-1, -1});
  EXPECT_DOUBLE_EQ(centroid.X, 160);
  const TGIS_Point none = scene.layer->CentroidScope(QStringLiteral("VALUE = 7"), TGIS_Point{-1, -1});
  EXPECT_DOUBLE_EQ(none.X, -1);
}

TEST(LayerVectorDrawPasses, ForEachVisitsStyledShapesAndStopsWhenAsked)
{
  TValueSquaresForLayerDrawTests scene;
  scene.layer->ParamsList()->Add();
  scene.Section().SetQuery(QStringLiteral("VALUE > 40"));
  scene.Section().Area()->SetColor(LayerDrawBlue);
  std::vector<TColor> colours;
  const auto visit = [&](TGIS_Shape *shape, bool &) {
    if (!shape->IsHidden())
      colours.push_back(shape->Params()->Area()->Color());
  };
  EXPECT_TRUE(scene.layer->ForEach(GisWholeWorldExtent(), QString(), nullptr, QString(), true, 0, visit));
  EXPECT_EQ(colours.size(), 3u);
  EXPECT_EQ(std::count(colours.begin(), colours.end(), LayerDrawBlue), 2);

  int calls = 0;
  // ForEach returns false when the callback sets abort. Hidden corner points count as calls here
  // too; abort turns true in the second call and no third may follow.
  EXPECT_FALSE(scene.layer->ForEach(GisWholeWorldExtent(), QString(), nullptr, QString(), true, 0,
                                    [&](TGIS_Shape *, bool &abort) { abort = ++calls == 2; }));
  EXPECT_EQ(calls, 2);

  TGIS_LayerVector loose;
  for (int i = 0; i < 4; ++i) {
    TGIS_Shape *point = loose.CreateShape(gisShapeTypePoint);
    point->AddPart();
    point->AddPoint(TGIS_Point{double(i), 0});
  }
  calls = 0;
  EXPECT_TRUE(loose.ForEach(GisWholeWorldExtent(), QString(), nullptr, QString(), true, 0,
                            [&](TGIS_Shape *, bool &) { ++calls; }));
  EXPECT_EQ(calls, 4);
}

TEST(LayerVectorDrawBadInput, NoZoomShapesWithoutPartsAndManyRingsNeitherFailNorHang)
{
  TDrawSceneForDrawTests scene;
  scene.Section().Area()->SetColor(LayerDrawRed);
  // A polygon without parts and one with a NaN coordinate stay in the layer beside the large
  // shape, so neither may stop the others from being drawn.
  scene.layer->CreateShape(gisShapeTypePolygon);
  TGIS_Shape *nanPolygon = scene.AddPolygon({{{10, 10}, {std::nan(""), 20}, {30, 30}, {10, 30}}});
  (void)nanPolygon;
  // 6000 small rings in one shape: painted as one poly-polygon.
  TGIS_Shape *many = scene.layer->CreateShape(gisShapeTypePolygon);
  // One lock spans the whole build and is released before drawing. Integer division lays the rings
  // out in 60 columns and 100 rows; each is 1.5 by 1 on a pitch of 2 by 1.2, so none overlap.
  many->Lock(gisLockInternal);
  for (int i = 0; i < 6000; ++i) {
    const double x = 40 + (i % 60) * 2;
    const double y = 40 + (i / 60) * 1.2;
    many->AddPart();
    for (const TGIS_Point p : {TGIS_Point{x, y}, TGIS_Point{x + 1.5, y}, TGIS_Point{x + 1.5, y + 1}, TGIS_Point{x, y + 1}})
      many->AddPoint(p);
  }
  many->Unlock();
  EXPECT_NO_THROW(scene.layer->Draw());
  EXPECT_NE(InkBox(scene.Image(), White), QRect());

  scene.ClearImage();
  scene.viewer.SetZoom(0);
  // The viewer may keep a positive zoom when given 0, so the check runs only if 0 was taken. The
  // image was cleared first, so any ink would come from this draw.
  if (scene.viewer.Zoom() <= 0) {
    EXPECT_FALSE(scene.layer->Draw());
    EXPECT_EQ(InkBox(scene.Image(), White), QRect());
  }

  TDrawSceneForDrawTests empty;
  TGIS_LayerVector alone;
  EXPECT_FALSE(alone.Draw());
  EXPECT_FALSE(alone.DrawLabel());
}
