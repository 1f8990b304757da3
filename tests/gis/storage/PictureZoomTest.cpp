// The picture layers' zooms: the JPEG decoder's reduction, the limits of smoothed display, the
// segments of resampled rows, and the file information texts.

#include "tests/gis/storage/PictureLayerTestSupport.h"

#include "gis/storage/GisPictureZoom.h"

TEST(PictureZoom, JpegReductionIsTheLargestPowerOfTwoBelowTheInverseZoom)
{
  // The scale stays strictly below the inverse zoom: 0.2 inverts to 5 and gives 4, but 0.25
  // inverts to exactly 4 and gives only 2. It stops at 8 however small the zoom, and a zero or
  // negative zoom or a zero source gives 1. The last two cases are pixel extents, 614.4 / 2048
  // being 0.3.
  const struct
  {
    double destination, source;
    int32_t scale;
  } cases[] = {{0.3, 1, 2},  {0.25, 1, 2},  {0.2, 1, 4},    {0.5, 1, 1},   {0.49, 1, 2}, {0.125, 1, 4},
               {0.12, 1, 8}, {0.001, 1, 8}, {1, 1, 1},      {3, 1, 1},     {0, 1, 1},    {100, 0, 1},
               {-1, 1, 1},   {614.4, 2048, 2}, {409.6, 2048, 4}};
  for (const auto &c : cases)
    EXPECT_EQ(GisJpegScaleForZoom(c.destination, c.source), c.scale) << c.destination << " / " << c.source;
}

TEST(PictureZoom, JpegLayerServesRowsAtTheDecodersReduction)
{
  auto layer = OpenPictureLayer<TGIS_LayerJPG>(EarthPicturePath());
  const struct
  {
    double zoom;
    int32_t scale;
  } cases[] = {{0.3, 2}, {0.25, 2}, {0.2, 4}, {0.05, 8}, {1, 1}, {2, 1}};
  for (const auto &c : cases) {
    // The call returns the zoom the decoder can deliver, not the one asked for, and leaves that
    // reduction set in the layer for later row reads.
    EXPECT_DOUBLE_EQ(layer->GetZoomFactor(c.zoom * 2048, 2048), 1.0 / c.scale) << c.zoom;
    EXPECT_EQ(layer->DecoderScale(), c.scale) << c.zoom;
  }
  // Rows at 1/4 are every fourth row's samples: 512 pixels of row 10 are row 40's every fourth.
  layer->GetZoomFactor(0.2 * 2048, 2048);
  std::vector<uint8_t> reduced(3 * 512);
  EXPECT_EQ(layer->ReadBitmapLine(reduced.data(), 10, 0, int32_t(reduced.size())), 3 * 512);
  // Back to full size before row 40 is read; otherwise the row would still come at the 1/4 set
  // above.
  layer->GetZoomFactor(2048, 2048);
  std::vector<uint8_t> full(3 * 2048);
  EXPECT_EQ(layer->ReadBitmapLine(full.data(), 40, 0, int32_t(full.size())), 3 * 2048);
  // Reduced samples need not equal the full row's, so a sample counts only when it is more than 40
  // levels off, and fewer than 153 of the 1536 may be.
  int differences = 0;
  for (int x = 0; x < 512; ++x)
    for (int c = 0; c < 3; ++c)
      differences += std::abs(int(reduced[3 * x + c]) - int(full[3 * (4 * x) + c])) > 40;
  EXPECT_LT(differences, 3 * 512 / 10) << "the reduced row follows the full one";
}

TEST(PictureZoom, SmoothedZoomsAreLimited)
{
  auto layer = OpenPictureLayer<TGIS_LayerJPG>(EarthPicturePath());
  layer->SetAntialias(true);
  ASSERT_TRUE(layer->Antialias());
  EXPECT_DOUBLE_EQ(layer->GetZoomFactor(0.01 * 2048, 2048), 0.0125);
  // Sizes are rounded to the nearest pixel: 2048 x 0.0125 = 25.6 gives 26, and 1024 x 0.0125 =
  // 12.8 gives 13.
  EXPECT_EQ(layer->ScaledWidth(), 26);
  EXPECT_EQ(layer->ScaledHeight(), 13);
  EXPECT_DOUBLE_EQ(layer->GetZoomFactor(3 * 2048, 2048), 2);
  EXPECT_DOUBLE_EQ(layer->GetZoomFactor(0.6 * 2048, 2048), 0.6);
  // zx 0.1 and zy 0.02: zy rises to 0.05, zx to (0.1 / 0.02) x 0.5.
  EXPECT_DOUBLE_EQ(layer->SetupExtZoom(0.1 * 2048, 2048, 0.02 * 1024, 1024), 2.5);
  EXPECT_EQ(layer->ScaledWidth(), 5120);
  EXPECT_EQ(layer->ScaledHeight(), 51);

  // The limits keep the ratio of the two zooms where the larger is cut: 4 and 1 become 2 and 2 x
  // 1/4 = 0.5. Swapping the inputs swaps the results.
  const struct
  {
    double zx, zy, limitedX, limitedY;
  } pairs[] = {{0.1, 0.02, 2.5, 0.05}, {0.02, 0.1, 0.05, 2.5}, {4, 1, 2, 0.5},
               {1, 4, 0.5, 2},        {0.5, 0.5, 0.5, 0.5},   {3, 3, 2, 2}};
  for (const auto &p : pairs) {
    // Copies, as the limits are applied to both arguments in place.
    double zx = p.zx, zy = p.zy;
    GisLimitPictureZooms(zx, zy);
    EXPECT_DOUBLE_EQ(zx, p.limitedX) << p.zx << " " << p.zy;
    EXPECT_DOUBLE_EQ(zy, p.limitedY) << p.zx << " " << p.zy;
  }

  // Without smoothing the zoom is the decoder's again.
  layer->SetAntialias(false);
  // 0.1 inverts to 10, so the reduction is 8; 0.02 would stop at 8 too.
  EXPECT_DOUBLE_EQ(layer->SetupExtZoom(0.1 * 2048, 2048, 0.02 * 1024, 1024), 0.125);
}

TEST(PictureZoom, ResampledRowSegmentsAreCutToTheRow)
{
  // Four pixels of three bytes make a row of 12, and byte i of row y holds 10 * y + i, so the
  // first byte copied shows where the read began.
  QImage picture(4, 2, QImage::Format_BGR888);
  for (int y = 0; y < 2; ++y)
    for (int i = 0; i < 12; ++i)
      picture.scanLine(y)[i] = uint8_t(10 * y + i);
  const struct
  {
    // With 9 + 6 = 15 past the row's 12 bytes, the start moves back to 12 - 6 = 6 and the count
    // stays whole. A first of -1 is never compared.
    int32_t row, start, bytes, copied, first;
  } cases[] = {
    {0, 3, 6, 6, 3},   // inside the row
    {1, 0, 15, 12, 10}, // from offset 0: the count is cut
    {0, 9, 6, 6, 6},   // moved left to end at the row's end
    {0, 3, 30, 12, 0},  // longer than the row: the whole row
    {5, 0, 3, 3, 10},   // rows past the last read the last
    {0, 0, 0, 0, -1},   // nothing asked
  };
  for (const auto &c : cases) {
    uint8_t buffer[32] = {};
    EXPECT_EQ(GisReadPictureSegment(picture, buffer, c.row, c.start, c.bytes), c.copied) << c.start << "+" << c.bytes;
    if (c.copied > 0) {
      EXPECT_EQ(buffer[0], c.first) << c.start << "+" << c.bytes;
    }
  }
}

TEST(PictureZoom, PngSmoothingResamplesThePictureOnce)
{
  auto layer = OpenPictureLayer<TGIS_LayerPNG>(PictureFixture(QStringLiteral("picture-palette-clear.png")));
  EXPECT_DOUBLE_EQ(layer->GetZoomFactor(2, 4), 1) << "without smoothing";
  layer->SetAntialias(true);
  EXPECT_DOUBLE_EQ(layer->GetZoomFactor(2, 4), 0.5);
  EXPECT_EQ(layer->ScaledWidth(), 2);
  EXPECT_EQ(layer->ScaledHeight(), 1);
  EXPECT_DOUBLE_EQ(layer->GetZoomFactor(40, 4), 2);
  // The zooms are 0.1 and 0.02 again, limited to 2.5 and 0.05. The height of 2 x 0.05 = 0.1 would
  // round to nothing, yet one row is kept.
  EXPECT_DOUBLE_EQ(layer->SetupExtZoom(0.4, 4, 0.04, 2), 2.5);
  EXPECT_EQ(layer->ScaledWidth(), 10);
  EXPECT_EQ(layer->ScaledHeight(), 1);
}

TEST(PictureFileInfo, EachKindDescribesItsPicture)
{
  EXPECT_EQ(OpenPictureLayer<TGIS_LayerJPG>(EarthPicturePath())->FileInfo(),
            QStringLiteral("JPEG File Interchange Format (JPG)\r\n2048 x 1024; 24 bit"));
  // The alpha channel is not counted in the depth, and this text has a comma where the other two
  // have a semicolon.
  EXPECT_EQ(OpenPictureLayer<TGIS_LayerPNG>(PictureFixture(QStringLiteral("picture-alpha.png")))->FileInfo(),
            QStringLiteral("Portable Network Graphic (PNG)\r\n2 x 2, 24 bit"));
  EXPECT_EQ(OpenPictureLayer<TGIS_LayerGIF>(PictureFixture(QStringLiteral("picture-extensions.gif")))->FileInfo(),
            QStringLiteral("Graphics Interchange Format (GIF)\r\n7 x 5; 8 bit"));
}
