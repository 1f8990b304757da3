// Reading at 1/2, 1/4 and 1/8: the mapping of Scale, exact point samples of the full-size
// decoding for every layout, the last sampled row, the reuse of strips across scales, and the
// distance to libjpeg-turbo's scaled output (which averages where ours samples).

#include "tests/gis/raster/JpegReferenceTools.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Output pixels of the line read at full-size number line; count -1 means the whole scaled row.
std::vector<uint8_t> ScaledJpegLine(TGIS_JPEGDecoder &decoder, int line, int skip = 0, int count = -1)
{
  const int scale = std::max(decoder.Scale(), 1);
  if (count < 0)
    count = (decoder.Width() + scale - 1) / scale;
  std::vector<uint8_t> bytes(size_t(std::max(count, 1)) * 3 + 16, 0xEE);
  const int written = decoder.DecodeLine(bytes.data(), line, skip, count);
  bytes.resize(size_t(std::max(written, 0)));
  return bytes;
}

// Every output line at the scale, as a picture.
QImage ScaledJpegPicture(TGIS_JPEGDecoder &decoder, int scale)
{
  decoder.SetScale(scale);
  const int width = (decoder.Width() + scale - 1) / scale;
  const int height = (decoder.Height() + scale - 1) / scale;
  QImage image(width, height, QImage::Format_BGR888);
  for (int line = 0; line < height; ++line)
    decoder.DecodeLine(image.scanLine(line), line * scale, 0, width);
  return image;
}

const char *const ScaledLayoutFixtures[] = {"rose_444.jpg", "rose_422.jpg", "rose_420.jpg",   "rose_440.jpg",
                                            "rose_grey.jpg", "rose_cmyk.jpg", "earth_ocean.jpg", "earth_coast.jpg",
                                            "rose_restart_mcu.jpg"};

} // namespace

TEST(JpegScale, ValuesAreMappedToOneTwoFourOrEight)
{
  auto baseline = JpegDecoderOver(JpegFixture(QStringLiteral("rose_420.jpg")));
  EXPECT_EQ(baseline->Scale(), 0);
  // Set before the frame is known: only kept.
  baseline->SetScale(4);
  EXPECT_EQ(baseline->Scale(), 4);
  ASSERT_EQ(baseline->Initialize(gisLayerDormantOff), 0);
  EXPECT_EQ(baseline->Scale(), 4);
  const struct
  {
    int Value, Scale;
  } cases[] = {{6, 1}, {16, 8}, {3, 2}, {5, 4}, {0, 1}, {-1, 1}, {-4, 1}, {-100000, 1}, {1, 1}, {2, 2},
               {4, 4}, {7, 1}, {8, 8}, {9, 8}, {1 << 30, 8}, {INT32_MIN, 1}, {INT32_MAX, 8}};
  for (const auto &c : cases) {
    baseline->SetScale(c.Value);
    EXPECT_EQ(baseline->Scale(), c.Scale) << c.Value;
  }
  // Frames decoded whole are read at full size whatever is asked, even when asked before.
  for (const char *name : {"rose_progressive.jpg", "rose_scans.jpg", "earth_desert.jpg"}) {
    auto whole = JpegDecoderOver(JpegFixture(QString::fromLatin1(name)));
    whole->SetScale(8);
    ASSERT_EQ(whole->Initialize(gisLayerDormantOff), 0) << name;
    EXPECT_EQ(whole->Scale(), 1) << name;
    for (int value : {2, 4, 8, 16}) {
      whole->SetScale(value);
      EXPECT_EQ(whole->Scale(), 1) << name;
    }
    EXPECT_EQ(ScaledJpegLine(*whole, 10).size(), size_t(whole->Width()) * 3) << name;
  }
  // SOF1: the same frame marked extended sequential.
  QByteArray extended = JpegFixture(QStringLiteral("rose_444.jpg"));
  extended[extended.indexOf(QByteArray("\xFF\xC0", 2)) + 1] = char(0xC1);
  auto sof1 = JpegDecoderOver(extended);
  ASSERT_EQ(sof1->Initialize(gisLayerDormantOff), 0);
  sof1->SetScale(2);
  EXPECT_EQ(sof1->Scale(), 1);
}

namespace {

// Every scale's pixels of the bytes are the full-size pixels at their places, and skip and count
// cut the scaled row.
void ExpectScaledPixelsArePointSamples(const std::string &name, const QByteArray &bytes)
{
  const QImage full = JpegDecodeBytes(bytes);
  ASSERT_FALSE(full.isNull()) << name;
  for (int components : {0, 1}) {
    for (int scale : {2, 4, 8}) {
      SCOPED_TRACE(name + " at 1/" + std::to_string(scale) + " components " +
                   std::to_string(components));
      auto decoder = JpegDecoderOver(bytes);
      ASSERT_EQ(decoder->Initialize(gisLayerDormantOff), 0);
      auto reference = JpegDecoderOver(bytes);
      ASSERT_EQ(reference->Initialize(gisLayerDormantOff), 0);
      decoder->SetComponentsJpeg(components);
      reference->SetComponentsJpeg(components);
      const QImage scaled = ScaledJpegPicture(*decoder, scale);
      ASSERT_EQ(scaled.width(), (full.width() + scale - 1) / scale);
      ASSERT_EQ(scaled.height(), (full.height() + scale - 1) / scale);
      for (int line = 0; line < scaled.height(); ++line) {
        const std::vector<uint8_t> wide = ScaledJpegLine(*reference, line * scale);
        const uchar *narrow = scaled.constScanLine(line);
        for (int k = 0; k < scaled.width(); ++k)
          ASSERT_TRUE(std::equal(narrow + 3 * k, narrow + 3 * k + 3, wide.begin() + 3 * k * scale))
              << "line " << line << " pixel " << k;
      }
      // Skip and count are output pixels.
      const int line = scaled.height() / 2;
      const std::vector<uint8_t> part = ScaledJpegLine(*decoder, line * scale, 3, 4);
      ASSERT_EQ(part.size(), size_t(std::min(4, scaled.width() - 3)) * 3);
      EXPECT_TRUE(std::equal(part.begin(), part.end(), scaled.constScanLine(line) + 9));
      // Cut to the row: skip x scale + count x scale past the samples.
      const std::vector<uint8_t> rest = ScaledJpegLine(*decoder, line * scale, 2, scaled.width() + 50);
      ASSERT_EQ(rest.size(), size_t(scaled.width() - 2) * 3);
      EXPECT_TRUE(std::equal(rest.begin(), rest.end(), scaled.constScanLine(line) + 6));
      EXPECT_TRUE(ScaledJpegLine(*decoder, line * scale, scaled.width(), 5).empty());
    }
  }
}

} // namespace

TEST(JpegScale, ScaledPixelsAreExactlyTheFullSizePixelsAtTheirPlaces)
{
  for (const char *name : ScaledLayoutFixtures)
    ExpectScaledPixelsArePointSamples(name, JpegFixture(QString::fromLatin1(name)));
}

TEST(JpegScale, SpreadSamplingsScaleAsTheOthersDo)
{
  // Ratios of 3 divide no scale: their chroma is transformed whole.
  const JpegReferenceTools tools;
  for (const char *sampling : {"4x1", "3x1", "3x2", "2x4", "1x4", "2x2,1x2,1x1"})
    ExpectScaledPixelsArePointSamples(sampling, tools.Cjpeg({QStringLiteral("-sample"), QString::fromLatin1(sampling)}));
}

TEST(JpegScale, DecodeModeThreeAtAScaleGivesTheSampledLuminance)
{
  const QByteArray bytes = JpegFixture(QStringLiteral("rose_grey.jpg"));
  const QImage full = JpegDecodeBytes(bytes);
  for (int scale : {2, 4, 8}) {
    auto decoder = JpegDecoderOver(bytes);
    ASSERT_EQ(decoder->Initialize(gisLayerDormantOff), 0);
    decoder->SetDecodeMode(3);
    decoder->SetScale(scale);
    const int width = (70 + scale - 1) / scale;
    for (int line = 0; line * scale < 46; ++line) {
      std::vector<uint8_t> grey(size_t(width) + 16);
      ASSERT_EQ(decoder->DecodeLine(grey.data(), line * scale, 0, width), width);
      for (int k = 0; k < width; ++k)
        ASSERT_EQ(grey[size_t(k)], full.constScanLine(line * scale)[3 * k * scale]) << scale << " " << line;
    }
  }
}

TEST(JpegScale, LinesPastTheLastStripGiveItsLastSampledRow)
{
  // rose_444 has strips of 8 lines (46 lines: the last strip starts at line 40), rose_420 of 16
  // (the last starts at line 32); rows past the image's end are decoded from the padding.
  const struct
  {
    const char *Name;
    int LastStrip;
    int Rows[4];
  } cases[] = {{"rose_444.jpg", 40, {7, 6, 4, 0}}, {"rose_420.jpg", 32, {15, 14, 12, 8}}};
  for (const auto &c : cases) {
    const QByteArray bytes = JpegFixture(QString::fromLatin1(c.Name));
    for (int i = 0; i < 4; ++i) {
      const int scale = 1 << i;
      SCOPED_TRACE(std::string(c.Name) + " at 1/" + std::to_string(scale));
      auto decoder = JpegDecoderOver(bytes);
      ASSERT_EQ(decoder->Initialize(gisLayerDormantOff), 0);
      decoder->SetScale(scale);
      auto full = JpegDecoderOver(bytes);
      ASSERT_EQ(full->Initialize(gisLayerDormantOff), 0);
      full->SetScale(1);
      const std::vector<uint8_t> expected = ScaledJpegLine(*full, c.LastStrip + c.Rows[i]);
      std::vector<uint8_t> sampled;
      for (size_t k = 0; k < expected.size() / 3; k += size_t(scale))
        sampled.insert(sampled.end(), expected.begin() + 3 * k, expected.begin() + 3 * k + 3);
      EXPECT_EQ(ScaledJpegLine(*decoder, 1000), sampled);
      EXPECT_EQ(ScaledJpegLine(*decoder, c.LastStrip + 100 * scale), sampled);
    }
  }
}

TEST(JpegScale, StripsDecodedFinerServeCoarserScalesAndNotTheReverse)
{
  const QByteArray bytes = ReadJpegBytes(JpegSamplePicturePath());
  const QImage full = JpegDecodeBytes(bytes);
  ASSERT_FALSE(full.isNull());
  auto pixelsAt = [&](int line, int scale) {
    std::vector<uint8_t> row;
    for (int k = 0; k * scale < full.width(); ++k)
      row.insert(row.end(), full.constScanLine(line) + 3 * k * scale, full.constScanLine(line) + 3 * k * scale + 3);
    return row;
  };
  for (TGIS_LayerDormantMode mode : {gisLayerDormantOff, gisLayerDormantAgressive}) {
    SCOPED_TRACE(mode == gisLayerDormantOff ? "all slots" : "one slot");
    auto decoder = JpegDecoderOver(bytes);
    ASSERT_EQ(decoder->Initialize(mode), 0);
    // Full size first: the strip serves 1/4 without decoding.
    decoder->SetScale(1);
    EXPECT_EQ(ScaledJpegLine(*decoder, 512), pixelsAt(512, 1));
    const int64_t decodes = decoder->StripDecodes();
    decoder->SetScale(4);
    EXPECT_EQ(ScaledJpegLine(*decoder, 512), pixelsAt(512, 4));
    EXPECT_EQ(ScaledJpegLine(*decoder, 516), pixelsAt(516, 4));
    EXPECT_EQ(decoder->StripDecodes(), decodes);
    // Another strip at 1/4, then back at full size: decoded again, and the line is whole.
    EXPECT_EQ(ScaledJpegLine(*decoder, 96), pixelsAt(96, 4));
    EXPECT_EQ(decoder->StripDecodes(), decodes + 1);
    decoder->SetScale(1);
    EXPECT_EQ(ScaledJpegLine(*decoder, 97), pixelsAt(97, 1));
    EXPECT_EQ(decoder->StripDecodes(), decodes + 2);
    // A strip at 1/8 serves 1/8 again, but not 1/2.
    decoder->SetScale(8);
    EXPECT_EQ(ScaledJpegLine(*decoder, 200), pixelsAt(200, 8));
    EXPECT_EQ(decoder->StripDecodes(), decodes + 3);
    EXPECT_EQ(ScaledJpegLine(*decoder, 200), pixelsAt(200, 8));
    EXPECT_EQ(decoder->StripDecodes(), decodes + 3);
    decoder->SetScale(2);
    EXPECT_EQ(ScaledJpegLine(*decoder, 202), pixelsAt(202, 2));
    EXPECT_EQ(decoder->StripDecodes(), decodes + 4);
  }
}

TEST(JpegScale, ScaleAndLinesAfterDormantMakeTheBuffersFirst)
{
  const QByteArray bytes = JpegFixture(QStringLiteral("earth_ocean.jpg"));
  const QImage full = JpegDecodeBytes(bytes);
  auto decoder = JpegDecoderOver(bytes);
  ASSERT_EQ(decoder->Initialize(gisLayerDormantOff), 0);
  decoder->SetScale(2);
  const std::vector<uint8_t> before = ScaledJpegLine(*decoder, 40);
  decoder->Dormant();
  decoder->SetScale(4);
  decoder->Dormant();
  const std::vector<uint8_t> after = ScaledJpegLine(*decoder, 40);
  ASSERT_EQ(after.size(), size_t((full.width() + 3) / 4) * 3);
  for (size_t k = 0; k < after.size() / 3; ++k) {
    EXPECT_TRUE(std::equal(after.begin() + 3 * k, after.begin() + 3 * k + 3, full.constScanLine(40) + 12 * k));
    EXPECT_TRUE(std::equal(after.begin() + 3 * k, after.begin() + 3 * k + 3, before.begin() + 6 * k));
  }
}

TEST(JpegScale, SmoothPicturesStayCloseToLibjpegsScaledOutput)
{
  // libjpeg-turbo scales in the DCT domain (an average over each 2 x 2, 4 x 4 or 8 x 8 area);
  // ours takes the area's first sample. On smooth pictures the two stay close; a misplaced
  // block or swapped chroma would not. Seen: the ocean 0.16, 0.30, 0.24 at 1/2, 1/4, 1/8 (largest
  // 4, 7, 6); the desert, whose sand has texture at this size, 4.1, 8.1, 12.9 (largest 41, 59, 68).
  const struct
  {
    const char *Name;
    int Scale;
    double Mean;
  } cases[] = {{"earth_ocean", 2, 1}, {"earth_ocean", 4, 1}, {"earth_ocean", 8, 1},
               {"earth_desert_baseline", 2, 6}, {"earth_desert_baseline", 4, 11}, {"earth_desert_baseline", 8, 17}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.Name) + " at 1/" + std::to_string(c.Scale));
    const QString name = QString::fromLatin1(c.Name);
    auto decoder = JpegDecoderOver(JpegFixture(name + QStringLiteral(".jpg")));
    ASSERT_EQ(decoder->Initialize(gisLayerDormantOff), 0);
    const QImage ours = ScaledJpegPicture(*decoder, c.Scale);
    const QImage reference(JpegFixturePath(name + QStringLiteral("_scale%1.png").arg(c.Scale)));
    const JpegDifference difference = JpegCompare(ours, reference);
    ASSERT_TRUE(difference.SameSize);
    EXPECT_LT(difference.Mean, c.Mean);
  }
}
