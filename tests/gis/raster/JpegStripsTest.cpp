// Strip slots, checkpoints, random access, dormancy and the line options of the decoder.

#include "tests/gis/raster/JpegTestSupport.h"

#include <QBuffer>

#include <algorithm>
#include <numeric>
#include <random>

#include <gtest/gtest.h>

namespace {

// A picture written by Qt's JPEG writer, as bytes.
QByteArray QtWrittenJpeg(int width, int height, int seed, int quality = 80)
{
  // The seed shifts the three channels by different amounts, so two calls with the same size and
  // quality but other seeds give other pixels. Masking with 255 keeps each channel in the byte
  // range after the sums grow past it.
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
    for (int x = 0; x < width; ++x)
      row[x] = qRgb((x * 7 + seed) & 255, (y * 3 + x / 5 + seed * 13) & 255, ((x ^ y) + seed * 29) & 255);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", quality);
  return bytes;
}

// Returns just the bytes DecodeLine reports as written, so comparing two results compares their
// lengths as well as their contents. A negative count asks for the full width; a result of zero or
// less gives an empty vector.
std::vector<uint8_t> JpegLine(TGIS_JPEGDecoder &decoder, int line, int skip = 0, int count = -1)
{
  if (count < 0)
    count = decoder.Width();
  // Room for three bytes a pixel plus 16 spare ones. The 0xEE filler makes bytes that were
  // reported as written but left untouched stand out from black. For 70 pixels the buffer has 226
  // bytes, of which 210 remain after the resize.
  std::vector<uint8_t> bytes(size_t(std::max(count, 1)) * 3 + 16, 0xEE);
  const int written = decoder.DecodeLine(bytes.data(), line, skip, count);
  bytes.resize(size_t(std::max(written, 0)));
  return bytes;
}

// How many strip decodes reading line 0, the last line, then line 0 again costs.
int64_t DecodesForFirstLastFirst(const QByteArray &bytes, TGIS_LayerDormantMode mode)
{
  auto decoder = JpegDecoderOver(bytes);
  EXPECT_EQ(decoder->Initialize(mode), 0);
  JpegLine(*decoder, 0);
  JpegLine(*decoder, decoder->Height() - 1);
  JpegLine(*decoder, 0);
  return decoder->StripDecodes();
}

} // namespace

TEST(JpegStrips, LargeImagesKeepOneStripAndOthersAll)
{
  // 4000 x 3000 is exactly 12,000,000 pixels and still keeps all strips; one more line gives
  // 12,004,000 and falls to a single slot.
  const QByteArray twelve = QtWrittenJpeg(4000, 3000, 1, 30);
  const QByteArray above = QtWrittenJpeg(4000, 3001, 1, 30);
  EXPECT_EQ(DecodesForFirstLastFirst(twelve, gisLayerDormantOff), 2);
  EXPECT_EQ(DecodesForFirstLastFirst(above, gisLayerDormantOff), 3);
  // The aggressive mode gives one slot even at the size that otherwise keeps every strip.
  EXPECT_EQ(DecodesForFirstLastFirst(twelve, gisLayerDormantAgressive), 3);

  // Passing to the last line leaves a checkpoint at every strip: going back costs one strip.
  auto decoder = JpegDecoderOver(above);
  ASSERT_EQ(decoder->Initialize(gisLayerDormantOff), 0);
  const std::vector<uint8_t> first = JpegLine(*decoder, 0);
  JpegLine(*decoder, 2999);
  const int64_t reads = decoder->StripReads();
  EXPECT_EQ(reads, (3001 + 15) / 16);
  auto fresh = JpegDecoderOver(above);
  ASSERT_EQ(fresh->Initialize(gisLayerDormantOff), 0);
  EXPECT_EQ(JpegLine(*decoder, 1500), JpegLine(*fresh, 1500));
  EXPECT_EQ(decoder->StripReads(), reads + 1);
}

TEST(JpegStrips, RandomLineOrderEqualsSequentialWithOneSlotAndWithAll)
{
  for (const QString &path : {JpegSamplePicturePath(), JpegFixturePath(QStringLiteral("rose_restart_mcu.jpg")),
                              JpegFixturePath(QStringLiteral("earth_coast.jpg"))}) {
    SCOPED_TRACE(path.toStdString());
    const QByteArray bytes = ReadJpegBytes(path);
    const QImage sequential = JpegDecodeBytes(bytes);
    ASSERT_FALSE(sequential.isNull());
    // With all slots a shuffled read mostly finds strips already decoded; with one slot it keeps
    // returning to checkpoints. Both must give the same picture.
    for (TGIS_LayerDormantMode mode : {gisLayerDormantOff, gisLayerDormantAgressive}) {
      auto decoder = JpegDecoderOver(bytes);
      ASSERT_EQ(decoder->Initialize(mode), 0);
      std::vector<int> lines(size_t(decoder->Height()));
      std::iota(lines.begin(), lines.end(), 0);
      // The generator is seeded anew for each mode, so both modes meet the lines in the same order
      // and a failure can be repeated.
      std::shuffle(lines.begin(), lines.end(), std::mt19937(88));
      // The image starts uninitialised; the shuffled list holds each line exactly once, so every
      // row is filled before the comparison.
      QImage random(sequential.size(), QImage::Format_BGR888);
      for (int line : lines)
        decoder->DecodeLine(random.scanLine(line), line, 0, random.width());
      EXPECT_EQ(random, sequential) << "mode " << int(mode);
    }
  }
}

TEST(JpegStrips, LinesPastTheLastStripGiveItsLastRow)
{
  // rose_420: 46 lines in strips of 16, the last strip's row 15 is line 47; the progressive
  // frame is one strip of 46 lines.
  auto baseline = JpegDecoderOver(JpegFixture(QStringLiteral("rose_420.jpg")));
  ASSERT_EQ(baseline->Initialize(gisLayerDormantOff), 0);
  EXPECT_EQ(JpegLine(*baseline, 1000), JpegLine(*baseline, 47));
  EXPECT_EQ(JpegLine(*baseline, 48), JpegLine(*baseline, 47));
  auto progressive = JpegDecoderOver(JpegFixture(QStringLiteral("rose_progressive.jpg")));
  ASSERT_EQ(progressive->Initialize(gisLayerDormantOff), 0);
  EXPECT_EQ(JpegLine(*progressive, 46), JpegLine(*progressive, 45));
  EXPECT_EQ(JpegLine(*progressive, 100000), JpegLine(*progressive, 45));
  EXPECT_EQ(JpegLine(*progressive, -5), JpegLine(*progressive, 0));
}

TEST(JpegStrips, DormantDecodesProgressiveImagesWholeAndBaselineOnesFromTheirCheckpoint)
{
  auto progressive = JpegDecoderOver(JpegFixture(QStringLiteral("earth_desert.jpg")));
  ASSERT_EQ(progressive->Initialize(gisLayerDormantOff), 0);
  const std::vector<uint8_t> before = JpegLine(*progressive, 40);
  EXPECT_EQ(progressive->StripDecodes(), 1);
  JpegLine(*progressive, 70);
  EXPECT_EQ(progressive->StripDecodes(), 1);
  // Dormant drops the decoded picture, so the next line costs a complete second decode.
  progressive->Dormant();
  EXPECT_EQ(JpegLine(*progressive, 40), before);
  EXPECT_EQ(progressive->StripDecodes(), 2);

  auto baseline = JpegDecoderOver(ReadJpegBytes(JpegSamplePicturePath()));
  ASSERT_EQ(baseline->Initialize(gisLayerDormantOff), 0);
  const std::vector<uint8_t> middle = JpegLine(*baseline, 517);
  JpegLine(*baseline, 1023);
  const int64_t reads = baseline->StripReads();
  const int64_t decodes = baseline->StripDecodes();
  baseline->Dormant();
  EXPECT_EQ(JpegLine(*baseline, 517), middle);
  EXPECT_EQ(baseline->StripReads(), reads + 1);
  EXPECT_EQ(baseline->StripDecodes(), decodes + 1);
  // Down to one slot for good: another strip replaces it.
  JpegLine(*baseline, 0);
  EXPECT_EQ(JpegLine(*baseline, 517), middle);
  EXPECT_EQ(baseline->StripDecodes(), decodes + 3);
}

TEST(JpegStrips, ReinitializeReadsASecondFileWithTheSameHeaders)
{
  const QByteArray first = QtWrittenJpeg(64, 48, 3);
  const QByteArray second = QtWrittenJpeg(64, 48, 9);
  // If the two files were equal, leftovers of the first could not be told from a proper read of
  // the second.
  ASSERT_NE(first, second);
  TGIS_JPEGDecoder decoder;
  TGIS_MemoryStream one;
  one.Write(first.constData(), int32_t(first.size()));
  one.Seek(0, soBeginning);
  decoder.LoadFromStream(one);
  ASSERT_EQ(decoder.Initialize(gisLayerDormantOff), 0);
  // Initialize leaves this flag unset; it is true only once lines have been read, so the decoding
  // setup waits for the first line.
  EXPECT_FALSE(decoder.JpegInitialized());
  EXPECT_EQ(JpegReadAllLines(decoder), JpegDecodeBytes(first));
  EXPECT_TRUE(decoder.JpegInitialized());

  TGIS_MemoryStream two;
  two.Write(second.constData(), int32_t(second.size()));
  two.Seek(0, soBeginning);
  decoder.LoadFromStream(two);
  // The same decoder still carries the state of the first file. The expected picture comes from a
  // new decoder, so any strip or checkpoint kept from before would show as a difference.
  ASSERT_EQ(decoder.Reinitialize(gisLayerDormantOff), 0);
  EXPECT_EQ(JpegReadAllLines(decoder), JpegDecodeBytes(second));
}

TEST(JpegStrips, ComponentsAreCopiedAsStoredOrReversed)
{
  const QByteArray bytes = JpegFixture(QStringLiteral("rose_444.jpg"));
  const QImage converted = JpegDecodeBytes(bytes);
  for (int line : {0, 17, 45}) {
    auto asStored = JpegDecoderOver(bytes);
    auto reversed = JpegDecoderOver(bytes);
    ASSERT_EQ(asStored->Initialize(gisLayerDormantOff), 0);
    ASSERT_EQ(reversed->Initialize(gisLayerDormantOff), 0);
    // Mode 1 hands out the components in file order without colour conversion, mode 2 the same
    // with the outer two swapped. Both are set after Initialize and before the first line is read.
    asStored->SetComponentsJpeg(1);
    reversed->SetComponentsJpeg(2);
    const std::vector<uint8_t> stored = JpegLine(*asStored, line);
    const std::vector<uint8_t> back = JpegLine(*reversed, line);
    ASSERT_EQ(stored.size(), size_t(70 * 3));
    ASSERT_EQ(back.size(), stored.size());
    const uchar *bgr = converted.constScanLine(line);
    for (int x = 0; x < 70; ++x) {
      EXPECT_EQ(back[3 * x], stored[3 * x + 2]);
      EXPECT_EQ(back[3 * x + 1], stored[3 * x + 1]);
      EXPECT_EQ(back[3 * x + 2], stored[3 * x]);
      // The first stored component is the luminance of the converted pixel (where no channel
      // was clamped).
      if (std::min({bgr[3 * x], bgr[3 * x + 1], bgr[3 * x + 2]}) < 3 ||
          std::max({bgr[3 * x], bgr[3 * x + 1], bgr[3 * x + 2]}) > 252)
        continue;
      // The converted row is BGR, so red is at offset 2. For blue 100, green 150 and red 200 this
      // gives 59.8 + 88.05 + 11.4 = 159.25. A clamped channel has lost part of its value, which is
      // why such pixels are skipped above.
      const double luminance = 0.299 * bgr[3 * x + 2] + 0.587 * bgr[3 * x + 1] + 0.114 * bgr[3 * x];
      EXPECT_NEAR(stored[3 * x], luminance, 3.0);
    }
  }
}

TEST(JpegStrips, DecodeModeThreeGivesTheLuminanceAlone)
{
  const QByteArray bytes = JpegFixture(QStringLiteral("rose_grey.jpg"));
  auto three = JpegDecoderOver(bytes);
  auto one = JpegDecoderOver(bytes);
  ASSERT_EQ(three->Initialize(gisLayerDormantOff), 0);
  ASSERT_EQ(one->Initialize(gisLayerDormantOff), 0);
  three->SetDecodeMode(3);
  const QImage reference(JpegFixturePath(QStringLiteral("rose_grey.png")));
  for (int line = 0; line < 46; ++line) {
    std::vector<uint8_t> grey(70 + 16);
    // In this mode a pixel takes one byte, so 70 pixels return 70 and not 210.
    ASSERT_EQ(three->DecodeLine(grey.data(), line, 0, 70), 70);
    const std::vector<uint8_t> bgr = JpegLine(*one, line);
    for (int x = 0; x < 70; ++x) {
      EXPECT_EQ(bgr[3 * x], grey[x]);
      EXPECT_EQ(bgr[3 * x + 1], grey[x]);
      EXPECT_EQ(bgr[3 * x + 2], grey[x]);
      // qGray weighs the channels 11, 16 and 5 out of 32, so for a grey pixel it returns the grey
      // value itself.
      EXPECT_NEAR(grey[x], qGray(reference.pixel(x, line)), 4);
    }
  }
}

TEST(JpegStrips, SkipAndCountAreCutToTheRow)
{
  for (const char *name : {"rose_420.jpg", "rose_422.jpg", "rose_444.jpg", "rose_grey.jpg"}) {
    SCOPED_TRACE(name);
    auto decoder = JpegDecoderOver(JpegFixture(QString::fromLatin1(name)));
    ASSERT_EQ(decoder->Initialize(gisLayerDormantOff), 0);
    const std::vector<uint8_t> full = JpegLine(*decoder, 20);
    ASSERT_EQ(full.size(), size_t(70 * 3));
    // Odd skips start in the middle of a pair of pixels that shares its chroma in the subsampled
    // files. Skips 68 and 69 leave fewer than the ten pixels asked for: 70 - 68 gives 2 pixels, or
    // 6 bytes.
    for (int skip : {1, 2, 3, 68, 69}) {
      const std::vector<uint8_t> part = JpegLine(*decoder, 20, skip, 10);
      const int expected = std::min(10, 70 - skip);
      ASSERT_EQ(part.size(), size_t(expected * 3)) << skip;
      EXPECT_TRUE(std::equal(part.begin(), part.end(), full.begin() + skip * 3)) << skip;
    }
    EXPECT_EQ(JpegLine(*decoder, 20, 0, 500), full);
    // A skip equal to the width is already past the last pixel, so nothing is written.
    EXPECT_TRUE(JpegLine(*decoder, 20, 70, 5).empty());
    EXPECT_TRUE(JpegLine(*decoder, 20, 1000, 5).empty());
    EXPECT_EQ(JpegLine(*decoder, -3), JpegLine(*decoder, 0));
  }
}

// Four-component lines read bottom up (each strip decoded from its checkpoint) give libjpeg-turbo's
// colours: the inverted CMYK with the black applied.
TEST(JpegStrips, FourComponentLinesReadInAnyOrderGiveTheReferenceColours)
{
  auto decoder = JpegDecoderOver(JpegFixture(QStringLiteral("rose_cmyk.jpg")));
  ASSERT_EQ(decoder->Initialize(gisLayerDormantOff), 0);
  const QImage reference =
      QImage(JpegFixturePath(QStringLiteral("rose_cmyk.png"))).convertToFormat(QImage::Format_BGR888);
  ASSERT_EQ(reference.height(), decoder->Height());
  for (int line = decoder->Height() - 1; line >= 0; line -= 3) {
    const std::vector<uint8_t> out = JpegLine(*decoder, line);
    // Checked before the loop because the reference row is indexed by the size of the decoded
    // line.
    ASSERT_EQ(out.size(), size_t(reference.width() * 3));
    const uchar *expected = reference.constScanLine(line);
    for (size_t i = 0; i < out.size(); ++i)
      ASSERT_LE(std::abs(int(out[i]) - int(expected[i])), 4) << "line " << line << " byte " << i;
  }
}
