/*
 * Checks the tables a raster layer keeps for changing pixel bytes: bit masks that decide
 * transparency, the per-level correction table, colour and gray maps, and the gray histogram. Mask
 * and histogram tests open a layer alone and call the build steps themselves, while the map and
 * style tests set the style first, hand the layer to a viewer and then read the tables or pass a
 * line of bytes through them. Lines hold three bytes a pixel in the order blue, green, red, and
 * the arguments of IsTransparentPixel follow that order too.
 */
#include "tests/gis/raster/PixelTestSupport.h"

#include "gis/render/GisParamsPixel.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/StringList.h"

#include <numeric>

namespace {

// Keeps the order of the literals, because a transparency zone gets its bit from its position in
// the list.
TStringList ColorZoneLines(std::initializer_list<const char *> _lines)
{
  TStringList list;
  for (const char *line : _lines)
    list.Add(QString::fromLatin1(line));
  return list;
}

// An opened 4 x 4 picture for the table checks.
std::unique_ptr<TTestRasterLayer> ColorTablesLayer(const PixelFolder &_folder)
{
  auto layer = TTestRasterLayer::Picture(_folder.Path(QStringLiteral("colors.png")), PixelTestImage(4, 4));
  layer->Open();
  return layer;
}

// The rules whose bits a channel level carries.
uint64_t LevelBits(const TGIS_PixelTransparencyMask &_mask, int _level) { return _mask[std::size_t(_level)]; }

} // namespace

// The first zone owns bit 1, so a covered level holds 1 << 1 = 2. A pixel is transparent when its
// three levels share a bit: (16, 3, 9) has bit 1 in each channel, while (16, 3, 17) fails because
// one level lies outside.
TEST(PixelColorTables, AZoneFromBlackMasksLevelZeroAndItsBox)
{
  PixelFolder folder;
  auto layer = ColorTablesLayer(folder);
  layer->PixelParams()->SetZones(TGIS_ParamsPixel::TransparentZone, ColorZoneLines({"black,$101010"}));
  layer->BuildTransparencyMasks();
  for (const TGIS_PixelTransparencyMask *mask : {&layer->redTransp, &layer->greenTransp, &layer->blueTransp}) {
    EXPECT_EQ(LevelBits(*mask, 0), 2u);
    EXPECT_EQ(LevelBits(*mask, 1), 2u);
    // $10 is 16, so the far end of the zone is included and 17 is the first level outside.
    EXPECT_EQ(LevelBits(*mask, 16), 2u);
    EXPECT_EQ(LevelBits(*mask, 17), 0u);
  }
  EXPECT_TRUE(layer->IsTransparentPixel(0, 0, 0));
  EXPECT_TRUE(layer->IsTransparentPixel(16, 3, 9));
  EXPECT_FALSE(layer->IsTransparentPixel(16, 3, 17));
}

TEST(PixelColorTables, EqualZonesSetTwoBitsAndRemovingOneKeepsTheOther)
{
  PixelFolder folder;
  auto layer = ColorTablesLayer(folder);
  layer->PixelParams()->SetZones(TGIS_ParamsPixel::TransparentZone, ColorZoneLines({"$202020,$303030", "$202020,$303030"}));
  layer->BuildTransparencyMasks();
  // $25 lies between $20 and $30, so both rules mark it: bits 1 and 2 together give 0b110.
  EXPECT_EQ(LevelBits(layer->redTransp, 0x25), 0b110u);
  layer->PixelParams()->SetZones(TGIS_ParamsPixel::TransparentZone, ColorZoneLines({"$202020,$303030"}));
  // The second build has to start from cleared masks; bit 2 of the removed rule would otherwise
  // stay set and the level would still read 0b110.
  layer->BuildTransparencyMasks();
  EXPECT_EQ(LevelBits(layer->redTransp, 0x25), 0b10u);
  EXPECT_TRUE(layer->IsTransparentPixel(0x25, 0x25, 0x25));
  EXPECT_EQ(LevelBits(layer->redTransp, 0), 0u) << "no black end: level 0 stays";
}

TEST(PixelColorTables, RulesPastTheLastBitAreDropped)
{
  PixelFolder folder;
  auto layer = ColorTablesLayer(folder);
  TStringList zones;
  // Seventy rules are more than the 63 bits after bit 0 can hold. The format's own colour, set to
  // level 5 as well, then finds no bit left, and a rule that wrapped round to bit 0 would show in
  // the check on level 5.
  for (int i = 0; i < 70; ++i)
    zones.Add(QStringLiteral("$050505,$060606"));
  layer->PixelParams()->SetZones(TGIS_ParamsPixel::TransparentZone, zones);
  layer->internalTransparentColor = {5, 5, 5, 255};
  layer->BuildTransparencyMasks();
  EXPECT_EQ(LevelBits(layer->redTransp, 5), ~uint64_t(1)) << "bits 1 to 63, no more";
  EXPECT_EQ(LevelBits(layer->blueTransp, 6), ~uint64_t(1));
}

TEST(PixelColorTables, TheFormatsTransparentColourTakesTheBitAfterTheZones)
{
  PixelFolder folder;
  auto layer = ColorTablesLayer(folder);
  // This single zone takes bit 1, which leaves bit 2, or 0b100, for the format's colour.
  layer->PixelParams()->SetZones(TGIS_ParamsPixel::TransparentZone, ColorZoneLines({"$101010,$121212"}));
  layer->internalTransparentColor = {30, 20, 10, 255};  // blue, green, red
  layer->BuildTransparencyMasks();
  EXPECT_EQ(LevelBits(layer->redTransp, 10), 0b100u);
  EXPECT_EQ(LevelBits(layer->greenTransp, 20), 0b100u);
  EXPECT_EQ(LevelBits(layer->blueTransp, 30), 0b100u);
  EXPECT_TRUE(layer->IsTransparentPixel(30, 20, 10));
  // The same levels with blue and red exchanged must not match, which pins down the channel order.
  EXPECT_FALSE(layer->IsTransparentPixel(10, 20, 30));
}

TEST(PixelColorTables, ContrastAndBrightnessTable)
{
  struct TCase
  {
    int32_t shift, contrast, level, expected;
  };
  const TCase cases[] = {
    {0, 100, 0, 1},      // pushed below 0: the floor is 1
    {0, 100, 200, 255},  // pushed above 255
    {0, 0, 77, 77},      // nothing asked
    {50, 0, 10, 137},    // 10 + 127
    {-100, 0, 100, 1},   // 100 - 255 < 0
    {0, -100, 0, 128},   // pulled to the middle
    {0, 50, 64, 32},     // 64 - 32
  };
  for (const TCase &c : cases) {
    // The table starts zeroed, yet level 77 with nothing asked must give 77, so entries are
    // computed from their index and not from what the table held.
    TGIS_PixelBGRTable table{};
    GisAdjustRGBTable(table, c.shift, c.shift, c.shift, c.contrast);
    EXPECT_EQ(table[std::size_t(c.level)].Red, c.expected) << c.shift << " " << c.contrast << " " << c.level;
    EXPECT_EQ(table[std::size_t(c.level)].Blue, c.expected);
  }
}

TEST(PixelColorTables, ContrastThroughTheStyleReachesTheCorrection)
{
  PixelFolder folder;
  TGIS_Viewer viewer;
  auto raster = TTestRasterLayer::Picture(folder.Path(QStringLiteral("contrast.png")), PixelTestImage(4, 4));
  // Set before Add, because the checks read the result straight after it with no further call to
  // prepare the layer.
  raster->PixelParams()->SetContrast(100);
  auto *layer = static_cast<TTestRasterLayer *>(viewer.Add(std::move(raster)));
  EXPECT_TRUE(layer->makeSomeCorrection);
  // 128 is the middle that contrast turns around, so it stays put while 0 and 200 are pushed to
  // the ends.
  uint8_t line[] = {0, 200, 128};
  layer->ApplyColorCorrection(line, 3);
  EXPECT_EQ(line[0], 1);
  EXPECT_EQ(line[1], 255);
  EXPECT_EQ(line[2], 128);
}

TEST(PixelColorTables, ChannelMapZonesRampTheirLevels)
{
  PixelFolder folder;
  TGIS_Viewer viewer;
  auto raster = TTestRasterLayer::Picture(folder.Path(QStringLiteral("ramp.png")), PixelTestImage(4, 4));
  // Red levels 10..20 become 100..110; green levels 0..255 are reversed; blue 5..6 become 50.
  raster->PixelParams()->SetZones(TGIS_ParamsPixel::RedMapZone, ColorZoneLines({"10,20,100,110"}));
  raster->PixelParams()->SetZones(TGIS_ParamsPixel::GreenMapZone, ColorZoneLines({"0,255,255,0"}));
  // With only three numbers the third serves as both ends of the ramp, so levels 5 and 6 both
  // become 50.
  raster->PixelParams()->SetZones(TGIS_ParamsPixel::BlueMapZone, ColorZoneLines({"5,6,50"}));
  auto *layer = static_cast<TTestRasterLayer *>(viewer.Add(std::move(raster)));
  EXPECT_EQ(layer->corRGB[10].Red, 100);
  // Halfway through the zone: 100 + (15 - 10) x 10 / 10 = 105. Level 21 is just past it and keeps
  // its value.
  EXPECT_EQ(layer->corRGB[15].Red, 105);
  EXPECT_EQ(layer->corRGB[20].Red, 110);
  EXPECT_EQ(layer->corRGB[21].Red, 21);
  EXPECT_EQ(layer->corRGB[255].Green, 1) << "level 0 of the zone is stored black, level 1";
  EXPECT_EQ(layer->corRGB[5].Blue, 50);
  EXPECT_EQ(layer->corRGB[6].Blue, 50);
  EXPECT_EQ(layer->corRGB[7].Blue, 7);
}

TEST(PixelColorTables, AFullColourZoneMapsPureRedToPureBlue)
{
  PixelFolder folder;
  TGIS_Viewer viewer;
  auto raster = TTestRasterLayer::Picture(folder.Path(QStringLiteral("full.png")), PixelTestImage(4, 4));
  raster->PixelParams()->SetZones(TGIS_ParamsPixel::FullRGBMapZone, ColorZoneLines({"red,red,blue"}));
  auto *layer = static_cast<TTestRasterLayer *>(viewer.Add(std::move(raster)));
  EXPECT_TRUE(layer->makeFullRGBMap);
  // The zone runs from red to red, so it holds a single colour. The second pixel has green 1,
  // outside the zone's 0..0, and one channel outside is enough to leave the whole pixel alone.
  uint8_t line[] = {0, 0, 255, 0, 1, 255};  // pure red, then red with a touch of green
  layer->ApplyColorMapping(line, 6);
  EXPECT_EQ(line[0], 255);
  EXPECT_EQ(line[1], 0);
  EXPECT_EQ(line[2], 0);
  EXPECT_EQ(line[4], 1) << "not every level in the zone: unchanged";
  EXPECT_EQ(line[5], 255);
  // The "BGR" word takes numbers as style colours: $0000FF is red there.
  auto bgr = TTestRasterLayer::Picture(folder.Path(QStringLiteral("bgr.png")), PixelTestImage(4, 4));
  // Read without the last word, $0000FF would be blue, the red pixel would match nothing and its
  // red byte would stay 255.
  bgr->PixelParams()->SetZones(TGIS_ParamsPixel::FullRGBMapZone, ColorZoneLines({"$0000FF,$0000FF,$FF0000,BGR"}));
  auto *layer2 = static_cast<TTestRasterLayer *>(viewer.Add(std::move(bgr)));
  uint8_t red[] = {0, 0, 255};
  layer2->ApplyColorMapping(red, 3);
  EXPECT_EQ(red[0], 255);
  EXPECT_EQ(red[2], 0);
}

// Each product is truncated before the sum, so a gray pixel can lose a level: 50 gives 17 + 22 +
// 10 = 49. A result of 0 is stored as 1.
TEST(PixelColorTables, GrayScaleWeightsTheChannelsAndKeepsBlackApart)
{
  PixelFolder folder;
  TGIS_Viewer viewer;
  auto raster = TTestRasterLayer::Picture(folder.Path(QStringLiteral("gray.png")), PixelTestImage(4, 4));
  raster->PixelParams()->SetGrayScale(true);
  auto *layer = static_cast<TTestRasterLayer *>(viewer.Add(std::move(raster)));
  uint8_t line[] = {100, 100, 100, 0, 0, 0, 0, 0, 200};
  layer->ConvertLineToGray(line, 9);
  // trunc(0.2 x 100) + trunc(0.45 x 100) + trunc(0.35 x 100) = 20 + 45 + 35
  EXPECT_EQ(line[0], 100);
  EXPECT_EQ(line[2], 100);
  EXPECT_EQ(line[3], 1) << "black is raised";
  EXPECT_EQ(line[6], 70) << "trunc(0.35 x 200)";
}

TEST(PixelColorTables, EqualisingAFewPixelsLeavesTheCorrection)
{
  PixelFolder folder;
  auto layer = ColorTablesLayer(folder);
  // A copy, so the comparison after the call is against the old values.
  const TGIS_PixelBGRTable before = layer->corRGB;
  layer->hisGray.fill(0);
  // 254 counted pixels are too few to equalise, so the table must come out as it went in.
  layer->hisGray[10] = 254;
  layer->EqualizeHistogram();
  for (int i = 0; i < 256; ++i)
    EXPECT_EQ(layer->corRGB[std::size_t(i)].Red, before[std::size_t(i)].Red);
  // Enough pixels spread the levels.
  layer->hisGray.fill(0);
  // The running count is 2,550 at level 100 and 5,100 at 101, so the two neighbours must end on
  // different levels. Nothing is counted at level 0, which becomes 0 here and is not raised to 1.
  layer->hisGray[100] = 255 * 10;
  layer->hisGray[101] = 255 * 10;
  layer->EqualizeHistogram();
  EXPECT_LT(layer->corRGB[100].Red, layer->corRGB[101].Red);
  EXPECT_EQ(layer->corRGB[0].Red, 0);
}

TEST(PixelColorTables, TheBasicHistogramIsCopiedTowardTheLayerWithoutOne)
{
  PixelFolder folder;
  // Both argument orders are tried, since the copy goes to whichever layer lacks a histogram. The
  // layers are made anew in each pass because afterwards both have one.
  for (bool firstHasIt : {true, false}) {
    auto with = ColorTablesLayer(folder);
    auto without = ColorTablesLayer(folder);
    with->CalcBasicHistogram();
    ASSERT_TRUE(with->isBasicHistogram);
    EXPECT_GT(std::accumulate(with->hisGray.begin(), with->hisGray.end(), 0), 0);
    if (firstHasIt)
      CopyPixelBasicHistogram(with.get(), without.get());
    else
      CopyPixelBasicHistogram(without.get(), with.get());
    EXPECT_TRUE(without->isBasicHistogram);
    EXPECT_EQ(without->hisGray, with->hisGray);
  }
  auto none1 = ColorTablesLayer(folder);
  auto none2 = ColorTablesLayer(folder);
  // With no histogram on either side there is nothing to copy, and neither layer may be marked as
  // having one.
  CopyPixelBasicHistogram(none1.get(), none2.get());
  EXPECT_FALSE(none1->isBasicHistogram);
  EXPECT_FALSE(none2->isBasicHistogram);
}

TEST(PixelColorTables, TheHistogramCountsTheSampledRowsButNotTransparentPixels)
{
  PixelFolder folder;
  QImage image(3, 2, QImage::Format_RGB888);
  image.fill(qRgb(10, 20, 30));
  image.setPixel(0, 0, qRgb(200, 200, 200));
  auto layer = TTestRasterLayer::Picture(folder.Path(QStringLiteral("his.png")), image);
  layer->Open();
  layer->CalcBasicHistogram();
  EXPECT_EQ(layer->hisGray[200], 1);
  // $C8 is 200, the level of the one odd pixel. The masks must be rebuilt before counting, and the
  // count must restart from zero, or the 1 from the first run would remain.
  layer->PixelParams()->SetZones(TGIS_ParamsPixel::TransparentZone, ColorZoneLines({"$C8C8C8,$C8C8C8"}));
  layer->BuildTransparencyMasks();
  layer->CalcBasicHistogram();
  EXPECT_EQ(layer->hisGray[200], 0);
}

TEST(PixelColorTables, GrayMapZonesColourGrayLevels)
{
  PixelFolder folder;
  TGIS_Viewer viewer;
  auto raster = TTestRasterLayer::Picture(folder.Path(QStringLiteral("graymap.png")), PixelTestImage(4, 4));
  raster->PixelParams()->SetGrayScale(true);
  // Gray levels 100..110 run from red to blue (0x00RRGGBB as written).
  raster->PixelParams()->SetZones(TGIS_ParamsPixel::GrayMapZone, ColorZoneLines({"100,110,$FF0000,$0000FF"}));
  auto *layer = static_cast<TTestRasterLayer *>(viewer.Add(std::move(raster)));
  // The gray level is worked out first, 20 + 45 + 35 = 100, and then looked up: 100 is the start
  // of the zone, so the pixel takes the from colour exactly.
  uint8_t line[] = {100, 100, 100, 50, 50, 50};
  layer->ConvertLineToGray(line, 6);
  EXPECT_EQ(line[0], 0) << "blue of the from colour";
  EXPECT_EQ(line[2], 255) << "red of the from colour";
  EXPECT_EQ(line[3], 49) << "outside the zone: gray, 17 + 22 + 10";
  EXPECT_EQ(line[5], 49);
}
