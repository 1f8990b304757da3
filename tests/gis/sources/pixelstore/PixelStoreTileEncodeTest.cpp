// The reductions and settings the store's tile encoders use: the fixed palette of 8-bit tiles,
// the black-and-white threshold of 1-bit tiles, the JPEG quality and PNG level of a compression,
// and the 2 x 2 average of the level pyramid.

#include "gis/sources/pixelstore/GisPixelStoreTileEncode.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

QImage TileEncodeOnePixel(QRgb colour)
{
  QImage image(1, 1, QImage::Format_BGR888);
  image.setPixel(0, 0, colour);
  return image;
}

} // namespace

TEST(PixelStoreTileEncode, CompressionGivesQualityAndLevel)
{
  const std::tuple<int32_t, int32_t, int32_t> cases[] = {
      {95, 95, 0}, {5, 10, 9}, {0, 10, 9}, {100, 100, 0}, {10, 10, 9}, {11, 11, 8}, {50, 50, 5}, {91, 91, 0}};
  for (const auto &[compression, quality, level] : cases) {
    EXPECT_EQ(GisPixelStoreJpegQuality(compression), quality) << compression;
    EXPECT_EQ(GisPixelStorePngLevel(compression), level) << compression;
  }
}

TEST(PixelStoreTileEncode, ThePaletteHoldsTheCubeAndFortyGreysAndKeepsItsOwnColours)
{
  const QImage palette = GisPixelStorePaletteImage(TileEncodeOnePixel(qRgb(0, 0, 0)));
  const QList<QRgb> colours = palette.colorTable();
  ASSERT_EQ(colours.size(), 256);
  EXPECT_EQ(QSet<QRgb>(colours.begin(), colours.end()).size(), 256);
  EXPECT_EQ(colours[0], qRgb(0, 0, 0));
  EXPECT_EQ(colours[215], qRgb(255, 255, 255));
  EXPECT_EQ(colours[1], qRgb(0, 0, 51));
  for (int i = 216; i < 256; ++i)
    EXPECT_TRUE(qRed(colours[i]) == qGreen(colours[i]) && qGreen(colours[i]) == qBlue(colours[i])) << i;
  // Every colour of the palette maps to itself.
  QImage all(256, 1, QImage::Format_BGR888);
  for (int i = 0; i < 256; ++i)
    all.setPixel(i, 0, colours[i]);
  const QImage mapped = GisPixelStorePaletteImage(all);
  for (int i = 0; i < 256; ++i)
    EXPECT_EQ(mapped.pixelIndex(i, 0), i);
}

TEST(PixelStoreTileEncode, OtherColoursTakeTheNearestEntry)
{
  // colour, the palette colour it becomes
  const std::pair<QRgb, QRgb> cases[] = {
      {qRgb(26, 26, 26), qRgb(25, 25, 25)},     // a grey nearer a grey level than the cube
      {qRgb(25, 0, 0), qRgb(6, 6, 6)},          // the darkest grey is nearer than black
      {qRgb(25, 0, 51), qRgb(0, 0, 51)},        // 25 is nearer 0 than 51
      {qRgb(26, 0, 51), qRgb(51, 0, 51)},
      {qRgb(250, 10, 100), qRgb(255, 0, 102)},
      {qRgb(128, 128, 128), qRgb(131, 131, 131)},
  };
  for (const auto &[colour, expected] : cases) {
    const QImage mapped = GisPixelStorePaletteImage(TileEncodeOnePixel(colour));
    EXPECT_EQ(mapped.pixel(0, 0), expected) << std::hex << colour;
  }
}

TEST(PixelStoreTileEncode, BlackBelowLuminance128ElseWhite)
{
  const std::pair<QRgb, bool> cases[] = {
      {qRgb(128, 128, 128), true}, {qRgb(127, 127, 127), false}, {qRgb(255, 0, 0), false},
      {qRgb(0, 255, 0), true},     {qRgb(0, 0, 255), false},     {qRgb(255, 255, 255), true},
  };
  for (const auto &[colour, white] : cases) {
    const QImage mono = GisPixelStoreMonoImage(TileEncodeOnePixel(colour));
    ASSERT_EQ(mono.format(), QImage::Format_Mono);
    EXPECT_EQ(mono.pixel(0, 0), white ? qRgb(255, 255, 255) : qRgb(0, 0, 0)) << std::hex << colour;
  }
}

TEST(PixelStoreTileEncode, HalvingAveragesTwoByTwoRoundingHalfUp)
{
  QImage image(4, 2, QImage::Format_BGR888);
  // Block sums per channel: 0+0+0+2 = 2 (0.5 -> 1), 1+0+0+0 = 1 (0.25 -> 0), 255 * 3 + 254 (-> 255).
  image.setPixel(0, 0, qRgb(0, 1, 255));
  image.setPixel(1, 0, qRgb(0, 0, 255));
  image.setPixel(0, 1, qRgb(0, 0, 255));
  image.setPixel(1, 1, qRgb(2, 0, 254));
  image.setPixel(2, 0, qRgb(10, 20, 30));
  image.setPixel(3, 0, qRgb(11, 21, 31));
  image.setPixel(2, 1, qRgb(12, 22, 32));
  image.setPixel(3, 1, qRgb(13, 23, 33));
  const QImage half = GisPixelStoreHalveImage(image);
  ASSERT_EQ(half.size(), QSize(2, 1));
  EXPECT_EQ(half.pixel(0, 0), qRgb(1, 0, 255));
  EXPECT_EQ(half.pixel(1, 0), qRgb(12, 22, 32));
}
