/*
 * Checks the zone lists that ramp generation writes into a layer's parameters, and the colours
 * that grid rows take from values and slopes. The ramp tests read the zones back as text, in the
 * form minimum, maximum, colour and an optional label. The row tests show an image as a grid and
 * compare lightness, because the byte result is rounded. Layers are opened first, since an
 * automatic range and the pixel rows both come from opening.
 */
#include "tests/gis/raster/PixelTestSupport.h"

#include "gis/core/GisColors.h"
#include "gis/core/GisException.h"
#include "gis/core/GisParamsCodecs.h"
#include "gis/render/GisParamsPixel.h"
#include "gis/render/GisParamsSection.h"
#include "platform/rtl/StringList.h"

namespace {

std::unique_ptr<TTestRasterLayer> RampGrid(const PixelFolder &_folder, TGIS_GridArray _grid)
{
  auto layer = TTestRasterLayer::Grid(_folder.Path(QStringLiteral("ramp.grd")), std::move(_grid), -9999);
  layer->Open();
  return layer;
}

QStringList RampZones(TGIS_LayerPixel &_layer) { return _layer.PixelParams()->AltitudeMapZones().Lines(); }

double RampLightness(const uint8_t *_bgr)
{
  double h = 0;
  double s = 0;
  double l = 0;
  // The bytes arrive as blue, green, red. Which end TColor takes for red does not matter for
  // lightness.
  GisColorToHSL(TColor(_bgr[0] | (_bgr[1] << 8) | (_bgr[2] << 16)), h, s, l);
  return l;
}

} // namespace

TEST(PixelRamps, ARampOverARangeWritesSteppedLabelledZones)
{
  PixelFolder folder;
  auto layer = RampGrid(folder, {{0, 100}});
  const TColor start = 0x0000FF; // red
  const TColor end = 0xFF0000;   // blue
  // The false leaves the middle colour and value unused, so the ramp runs straight from red to
  // blue. Then come the zone step of 10, the label step of 50, and a final true that clears
  // earlier zones.
  layer->GenerateRamp(start, 0, end, 0, 50, 100, false, 10, 50, nullptr, true);
  QStringList expected;
  for (int from = 0; from <= 100; from += 10) {
    QString zone = QStringLiteral("%1,%2,%3").arg(from).arg(from + 10).arg(
        FormatParamColor(GisColorRampHSL(start, end, 0, 100, from)));
    // The first zone is labelled, then those whose upper end reaches a multiple of the label step:
    // 40 + 10 = 50 and 90 + 10 = 100.
    if (from == 0 || from == 40 || from == 90)
      zone += QStringLiteral(",%1").arg(from);
    expected << zone;
  }
  // The stepped zones include one starting at 100, so the closing zone, of no width and in the end
  // colour, sits at 110.
  expected << QStringLiteral("110,110,BLUE,110");
  EXPECT_EQ(RampZones(*layer), expected);
  EXPECT_TRUE(RampZones(*layer).front().startsWith(QStringLiteral("0,10,RED,")));
}

TEST(PixelRamps, TheMiddleColourJoinsTwoHalves)
{
  PixelFolder folder;
  auto layer = RampGrid(folder, {{0, 100}});
  // A label step of 1000 is never reached in this range, which leaves labels on the first and last
  // zones alone.
  layer->GenerateRamp(0x0000FF, 0x00FF00, 0xFF0000, 0, 40, 100, true, 20, 1000, nullptr, true);
  const QStringList zones = RampZones(*layer);
  // First half 0..40 from red toward green; the second starts at the middle value in green.
  ASSERT_GE(zones.size(), 5);
  EXPECT_EQ(zones[0], QStringLiteral("0,20,RED,0"));
  EXPECT_EQ(zones[1], QStringLiteral("20,40,") + FormatParamColor(GisColorRampHSL(0x0000FF, 0x00FF00, 0, 40, 20)));
  EXPECT_EQ(zones[2], QStringLiteral("40,60,") + FormatParamColor(GisColorRampHSL(0x0000FF, 0x00FF00, 0, 40, 40)));
  // The range 40 to 60 appears twice: once as the last step of the first half, once as the start
  // of the second half.
  EXPECT_EQ(zones[3], QStringLiteral("40,60,LIME"));
  EXPECT_EQ(zones.back(), QStringLiteral("100,100,BLUE,100"));
}

TEST(PixelRamps, AFlatGridWritesOneZoneAndZonesAppendUnlessCleared)
{
  PixelFolder folder;
  auto flat = RampGrid(folder, {{7, 7}});
  flat->GenerateRamp(0x0000FF, 0, 0xFF0000, 0, 50, 100, false, 10, 50, nullptr, true);
  // With minimum and maximum both 7 there is nothing to step through, so one labelled zone in the
  // end colour is written.
  EXPECT_EQ(RampZones(*flat), QStringList{QStringLiteral("7,7,BLUE,7")});
  flat->GenerateRamp(0x0000FF, 0, 0x00FF00, 0, 50, 100, false, 10, 50, nullptr, false);
  EXPECT_EQ(RampZones(*flat), (QStringList{QStringLiteral("7,7,BLUE,7"), QStringLiteral("7,7,LIME,7")}));
}

TEST(PixelRamps, AnIntervalThatCannotAdvanceIsRefusedBeforeWriting)
{
  PixelFolder folder;
  auto layer = RampGrid(folder, {{0, 100}});
  TStringList kept;
  kept.Add(QStringLiteral("1,2,RED"));
  layer->PixelParams()->SetZones(TGIS_ParamsPixel::AltitudeMapZone, kept);
  // 0, negative, and 0.4 rounded away on a range rounded to whole numbers.
  for (double interval : {0.0, -5.0, 0.4}) {
    try {
      layer->GenerateRamp(0x0000FF, 0, 0xFF0000, 0, 50, 100, false, interval, 50, nullptr, true);
      ADD_FAILURE() << interval;
    } catch (const EGIS_Exception &e) {
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("0110"))) << e.Message().toStdString();
    }
    EXPECT_EQ(RampZones(*layer), QStringList{QStringLiteral("1,2,RED")}) << interval;
  }
}

TEST(PixelRamps, ColourStopsWriteTenZonesASegment)
{
  PixelFolder folder;
  auto layer = RampGrid(folder, {{0, 100}});
  layer->GenerateRampEx({{0, 0x0000FF}}, -110, 90, nullptr);
  EXPECT_EQ(RampZones(*layer), QStringList{QStringLiteral("0,0,BLACK,0")}) << "fewer than two stops";

  // The stops 0, 50 and 100 are stretched over -110 to 90, so 50 lands on -10. Each of the two
  // segments is 100 wide and split into ten zones of 10, and a closing zone makes 21.
  layer->GenerateRampEx({{0, 0x0000FF}, {50, 0x00FF00}, {100, 0xFF0000}}, -110, 90, nullptr);
  const QStringList zones = RampZones(*layer);
  ASSERT_EQ(zones.size(), 21);
  EXPECT_EQ(zones[0], QStringLiteral("-110,-100,RED,-110"));
  EXPECT_EQ(zones[1].count(QLatin1Char(',')), 2) << "only a segment's first zone is labelled";
  EXPECT_EQ(zones[10], QStringLiteral("-10,0,LIME,-10"));
  EXPECT_EQ(zones[20], QStringLiteral("90,90,BLUE,90"));
}

TEST(PixelRamps, AnImageBandShownAsAGridIsColouredByItsValues)
{
  PixelFolder folder;
  QImage image(3, 1, QImage::Format_RGB888);
  image.setPixel(0, 0, qRgb(30, 200, 10));
  image.setPixel(1, 0, qRgb(40, 250, 20));
  image.setPixel(2, 0, qRgb(0, 0, 0));
  auto layer = TTestRasterLayer::Picture(folder.Path(QStringLiteral("band.png")), image);
  layer->Open();
  layer->SetIsGridImage(true);
  layer->SetGridBand(2);
  layer->SetMinHeight(0);
  layer->SetMaxHeight(255);
  layer->PrepareColorTables();
  // Shading would scale the lightness compared below, so it is off.
  layer->SetShadow(false);
  // Pixel 1 (and black) made transparent by the masks; black still counts as a value.
  layer->redTransp[40] |= 1;
  layer->greenTransp[250] |= 1;
  layer->blueTransp[20] |= 1;
  layer->redTransp[0] |= 2;
  layer->greenTransp[0] |= 2;
  layer->blueTransp[0] |= 2;
  layer->colorNoData = 0x123456;
  uint8_t line[] = {10, 200, 30, 20, 250, 40, 0, 0, 0};
  layer->GridLineToColors(line, 9);
  // 200 of 255 gives 0.2 + 0.8 x 200 / 255, about 0.83.
  EXPECT_NEAR(RampLightness(line), 0.2 + 0.8 * 200 / 255, 0.01) << "band 2 reads the green byte";
  // The transparent pixel takes the no-data colour 0x123456, stored blue first.
  EXPECT_EQ(std::vector<uint8_t>(line + 3, line + 6), (std::vector<uint8_t>{0x56, 0x34, 0x12}));
  EXPECT_NEAR(RampLightness(line + 6), 0.2, 0.01) << "black is the value 0";
}

TEST(PixelRamps, HillShadingFollowsTheSlopeAlongARow)
{
  PixelFolder folder;
  struct TCase
  {
    const char *what;
    std::array<int, 3> values;
    double size;
    double factor; // of the third cell's lightness
  };
  const TCase cases[] = {
    {"rising", {10, 13, 16}, 1, 1.3},        // slope 1 of 1: 45 degrees, 0.8 + 0.5
    {"flat", {10, 10, 10}, 1, 0.8},
    {"falling", {16, 13, 10}, 1, 0.05},      // 0.8 - 0.5 x 3 / 2
    {"steep rise", {0, 0, 255}, 1e-6, 1.8},
    {"steep fall", {255, 255, 0}, 1e-6, 0},  // dark, kept off black
  };
  // The lightness of the gray 0x808080 that shading works on; the factors in the table multiply
  // it. Rising ground gives 1.3 x 0.502, about 0.65.
  const double mid = 128.0 / 255;
  for (const TCase &c : cases) {
    QImage image(3, 1, QImage::Format_RGB888);
    // The three channels are equal, so the cell value is the same whichever band is read.
    for (int x = 0; x < 3; ++x)
      image.setPixel(x, 0, qRgb(c.values[std::size_t(x)], c.values[std::size_t(x)], c.values[std::size_t(x)]));
    auto layer = TTestRasterLayer::Picture(folder.Path(QStringLiteral("shade.png")), image);
    layer->Open();
    layer->SetIsGridImage(true);
    layer->PrepareColorTables();
    // Set through the parameters because this layer has no viewer, without which the layer's own
    // shading switch refuses.
    layer->PixelParams()->SetGridShadow(true);
    layer->sizeShadow = c.size;
    std::vector<uint8_t> row(9, 0);
    EXPECT_EQ(layer->ReadGridShadowLine(row.data(), 0, 0, 9), 9);
    EXPECT_NEAR(RampLightness(row.data()), 0.8 * mid, 0.01) << c.what << ": the first cell has no slope";
    EXPECT_NEAR(RampLightness(row.data() + 3), 0.8 * mid, 0.01) << c.what << ": the second starts the gradient";
    EXPECT_NEAR(RampLightness(row.data() + 6), std::min(1.0, c.factor * mid), 0.01) << c.what;
  }
}
