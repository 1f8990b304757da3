/*
 * Checks how a grid layer turns cell values into colours: through altitude zones, through the gray
 * ramp used without them, and through hill shading. The grids come from literal values and are
 * opened directly or by adding them to a viewer, which switching shading on needs. Expected
 * results are 0x00RRGGBB numbers, or lightnesses where shading scales a colour. With shading on, a
 * colour depends on the values asked before it, so those calls must keep their order.
 */
#include "tests/gis/raster/PixelTestSupport.h"

#include "gis/core/GisColors.h"
#include "gis/render/GisParamsPixel.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/StringList.h"

namespace {

// The lightness of a 0x00RRGGBB colour.
double GridLightness(uint32_t _color)
{
  double h = 0;
  double s = 0;
  double l = 0;
  // TColor holds red in its low byte, so red and blue trade places here. HSL lightness depends on
  // the largest and smallest channel alone, so the result is the same.
  GisColorToHSL(TColor(_color), h, s, l);
  return l;
}

std::unique_ptr<TTestRasterLayer> ZonedGrid(const PixelFolder &_folder, std::initializer_list<const char *> _zones)
{
  auto layer = TTestRasterLayer::Grid(_folder.Path(QStringLiteral("zones.grd")), {{0, 50, 100}});
  TStringList zones;
  for (const char *zone : _zones)
    zones.Add(QString::fromLatin1(zone));
  layer->PixelParams()->SetZones(TGIS_ParamsPixel::AltitudeMapZone, zones);
  layer->Open();
  // The ramp is asked without any drawing, so the zone texts are prepared by hand once the layer
  // is open.
  layer->PrepareAltitudeZones();
  return layer;
}

} // namespace

TEST(PixelGridValues, AltitudeZonesColourTheirValues)
{
  PixelFolder folder;
  // Style colours: $0000FF is red, $FF0000 blue; the ramp hands them out as 0x00RRGGBB.
  auto layer = ZonedGrid(folder, {"0,10,$0000FF,low", "20,30,$00FF00", "30,40,$FF0000"});
  struct TCase
  {
    double value;
    uint32_t color;
  };
  const TCase cases[] = {
    {10, 0xFF0000},    // on the upper bound: inside
    {0, 0xFF0000},     // on the lower bound
    {15, 0xFF0000},    // between zones: the first zone's colour
    {30, 0x00FF00},    // on two zones: the first that holds it
    {45, 0x0000FF},    // above all: the last zone's colour
    {-5, 0xFF0000},    // below all: the first zone's colour
  };
  for (const TCase &c : cases)
    EXPECT_EQ(layer->GetColorRamp(c.value), c.color) << c.value;
}

TEST(PixelGridValues, ZoneTextsAreTakenAsFarAsTheyRead)
{
  PixelFolder folder;
  auto layer = ZonedGrid(folder, {"5,abc,$0000FF", "1,2,$00FF00"});
  // The first zone keeps its minimum and the default maximum and colour.
  EXPECT_EQ(layer->GetColorRamp(1000), 0u);
  EXPECT_EQ(layer->GetColorRamp(1.5), 0x00FF00u) << "the second zone reads whole";
}

TEST(PixelGridValues, WithoutZonesAGrayRampSpansTheRange)
{
  PixelFolder folder;
  auto layer = TTestRasterLayer::Grid(folder.Path(QStringLiteral("ramp.grd")), {{0, 100}});
  layer->Open();
  EXPECT_EQ(layer->GetColorRamp(0), 0x333333u) << "lightness 0.2: gray 51";
  EXPECT_EQ(layer->GetColorRamp(100), 0xFFFFFFu);
  // Lightness climbs from 0.2 at the minimum to 1 at the maximum, so halfway it is 0.2 + 0.8 x 0.5
  // = 0.6.
  EXPECT_NEAR(GridLightness(layer->GetColorRamp(50)), 0.6, 0.01);

  // Minimum and maximum are both 7 once the no-data cell is left out; a range of zero width gives
  // the ramp's dark end.
  auto flat = TTestRasterLayer::Grid(folder.Path(QStringLiteral("flat.grd")), {{7, 7}, {-9999, 7}}, -9999);
  flat->Open();
  EXPECT_EQ(flat->GetColorRamp(7), 0x333333u);

  auto empty = TTestRasterLayer::Grid(folder.Path(QStringLiteral("none.grd")), {{-9999, -9999}}, -9999);
  empty->Open();
  EXPECT_EQ(empty->GetColorRamp(-9999), empty->colorNoData);
  EXPECT_EQ(empty->GetColorRamp(3), empty->colorNoData);
}

TEST(PixelGridValues, ShadingStartsFlatAtARowAndAfterNoData)
{
  PixelFolder folder;
  TGIS_Viewer viewer;
  auto *layer = static_cast<TTestRasterLayer *>(
    viewer.Add(TTestRasterLayer::Grid(folder.Path(QStringLiteral("shade.grd")), {{0, 100}}, -9999)));
  layer->sizeShadow = 10;
  ASSERT_TRUE(layer->SetShadowEx(true, -1));
  const double base = GridLightness(0x808080);
  // These calls stand for one row read from left to right. The first two values, 50 and 60, give
  // the flat factor 0.8; 90 is the first to show a slope. The no-data value starts the row afresh,
  // so 20 and 25 are flat again and the drop to 0 darkens.
  EXPECT_NEAR(GridLightness(layer->GetColorRamp(50)), base * 0.8, 0.005) << "the row's first cell";
  EXPECT_NEAR(GridLightness(layer->GetColorRamp(60)), base * 0.8, 0.005) << "no slope yet";
  EXPECT_GT(GridLightness(layer->GetColorRamp(90)), base * 0.8 + 0.05) << "rising ground brightens";
  EXPECT_EQ(layer->GetColorRamp(-9999), 0x808080u) << "a no-data cell keeps the colour";
  EXPECT_NEAR(GridLightness(layer->GetColorRamp(20)), base * 0.8, 0.005) << "the cell after no data";
  EXPECT_NEAR(GridLightness(layer->GetColorRamp(25)), base * 0.8, 0.005);
  EXPECT_LT(GridLightness(layer->GetColorRamp(0)), base * 0.8 - 0.05) << "falling ground darkens";
}

TEST(PixelGridValues, ShadingNeedsAViewerThatPaintsFully)
{
  PixelFolder folder;
  auto alone = TTestRasterLayer::Grid(folder.Path(QStringLiteral("alone.grd")), {{0, 1}});
  alone->Open();
  EXPECT_FALSE(alone->SetShadowEx(true, -1));
  TGIS_Viewer viewer;
  auto *layer = static_cast<TTestRasterLayer *>(
    viewer.Add(TTestRasterLayer::Grid(folder.Path(QStringLiteral("viewed.grd")), {{0, 1}})));
  EXPECT_TRUE(layer->SetShadow(true));
  // The same layer accepted shading a moment before, so the refusal that follows comes from the
  // viewer's paint mode.
  viewer.SetFullPaint(false);
  EXPECT_FALSE(layer->SetShadowEx(true, -1));
}

TEST(PixelGridValues, MapGridValueGoesThroughTheStylesCorrections)
{
  PixelFolder folder;
  TGIS_Viewer viewer;
  auto *layer = static_cast<TTestRasterLayer *>(
    viewer.Add(TTestRasterLayer::Grid(folder.Path(QStringLiteral("map.grd")), {{0, 100}})));
  EXPECT_EQ(layer->MapGridValue(layer->Params(), 100), 0xFFFFFFu);
  layer->PixelParams()->SetInversion(true);
  // The settings are prepared again after the parameter changes, so the next mapping sees the
  // inversion: the ramp's white top turns black.
  layer->PrepareDrawSettings();
  EXPECT_EQ(layer->MapGridValue(layer->Params(), 100), 0x000000u);
}

TEST(PixelGridValues, GridRowsComeOutAsRampColoursWithNoDataTransparent)
{
  PixelFolder folder;
  auto layer = TTestRasterLayer::Grid(folder.Path(QStringLiteral("rows.grd")), {{0, -9999, 100}}, -9999);
  layer->Open();
  // Three bytes a cell, so indexes 0, 3 and 6 are the first channel of the cells 0, no data and
  // 100.
  const std::vector<uint8_t> row = layer->ReadRow(0, 0, 3);
  ASSERT_EQ(row.size(), 9u);
  EXPECT_EQ(row[0], 0x33);
  EXPECT_EQ(row[3], 0);
  EXPECT_EQ(row[6], 0xFF);
  EXPECT_TRUE(layer->makeTransparent);
  EXPECT_EQ(layer->ReadRow(1, 0, 3).size(), 0u) << "no row below the grid";
}
