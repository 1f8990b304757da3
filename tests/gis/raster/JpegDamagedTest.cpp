// Damaged, cut, random and mutated data: Initialize returns a code, and reading the lines ends
// without a crash, a hang or an access outside a buffer (the sanitizer build checks the last).

#include "tests/gis/raster/JpegTestSupport.h"

#include <QDir>

#include <random>

#include <gtest/gtest.h>

namespace {

// Reads the lines of the data as the picture layer would (every line of small images, a spread
// of lines of large ones); the code of Initialize.
uint16_t ReadDamagedJpeg(const QByteArray &bytes, TGIS_LayerDormantMode mode = gisLayerDormantOff)
{
  auto decoder = JpegDecoderOver(bytes);
  const uint16_t code = decoder->Initialize(mode);
  if (code != 0)
    return code;
  const int width = decoder->Width();
  const int height = decoder->Height();
  if (width <= 0 || height <= 0)
    return code;
  const int shown = std::min(width, 4096);
  std::vector<uint8_t> line(size_t(shown) * 3);
  const int step = int64_t(width) * height > 4'000'000 ? std::max(1, height / 40) : 1;
  for (int y = 0; y < height; y += step)
    EXPECT_LE(decoder->DecodeLine(line.data(), y, 0, shown), shown * 3);
  decoder->DecodeLine(line.data(), height + 5, 0, shown);
  return code;
}

// The small fixtures, whole; the megapixel transcodes are swept more sparsely in the test below.
QStringList SweptJpegFixtures(bool large)
{
  const QStringList all = QDir(JpegFixturePath(QString())).entryList({QStringLiteral("*.jpg")}, QDir::Files);
  QStringList chosen;
  for (const QString &name : all)
    if (name.startsWith(QLatin1String("plasma")) == large)
      chosen << name;
  return chosen;
}

QList<qsizetype> SegmentBoundaries(const QByteArray &bytes)
{
  QList<qsizetype> boundaries{2};
  qsizetype at = 2;
  while (at + 4 <= bytes.size()) {
    const uchar marker = uchar(bytes[at + 1]);
    at += 2 + ((uchar(bytes[at + 2]) << 8) | uchar(bytes[at + 3]));
    boundaries << at;
    if (marker == 0xDA)
      break;
  }
  return boundaries;
}

void SweepJpeg(const QByteArray &bytes, int cutStride, int mutations, uint32_t seed)
{
  for (qsizetype cut = 0; cut < bytes.size(); cut += cutStride)
    ReadDamagedJpeg(bytes.left(cut));
  for (qsizetype boundary : SegmentBoundaries(bytes)) {
    ReadDamagedJpeg(bytes.left(boundary));
    ReadDamagedJpeg(bytes.left(boundary + 1));
  }
  std::mt19937 random(seed);
  for (int i = 0; i < mutations; ++i) {
    QByteArray mutated = bytes;
    const int changes = 1 + int(random() % 4);
    for (int c = 0; c < changes; ++c)
      mutated[qsizetype(random() % uint32_t(mutated.size()))] = char(random() & 0xFF);
    ReadDamagedJpeg(mutated, i % 3 == 0 ? gisLayerDormantAgressive : gisLayerDormantOff);
  }
}

} // namespace

TEST(JpegDamaged, CutAndMutatedFixturesEndWithoutFault)
{
  const QStringList fixtures = SweptJpegFixtures(false);
  ASSERT_GE(fixtures.size(), 20);
  uint32_t seed = 88;
  for (const QString &name : fixtures) {
    SCOPED_TRACE(name.toStdString());
    SweepJpeg(JpegFixture(name), 97, 300, seed++);
  }
}

TEST(JpegDamaged, CutAndMutatedMegapixelTranscodesEndWithoutFault)
{
  uint32_t seed = 188;
  for (const QString &name : SweptJpegFixtures(true)) {
    SCOPED_TRACE(name.toStdString());
    const QByteArray bytes = JpegFixture(name);
    SweepJpeg(bytes, int(bytes.size() / 12), 12, seed++);
  }
}

TEST(JpegDamaged, RandomFilesEndWithoutFault)
{
  std::mt19937 random(8888);
  for (int i = 0; i < 400; ++i) {
    QByteArray bytes(qsizetype(random() % 3000), '\0');
    for (char &byte : bytes)
      byte = char(random() & 0xFF);
    // Most begin as a JPEG does, so that the parse gets past the signature.
    if (i % 4 != 0 && bytes.size() >= 2) {
      bytes[0] = char(0xFF);
      bytes[1] = char(0xD8);
    }
    ReadDamagedJpeg(bytes);
  }
}

TEST(JpegDamaged, HugeFramesAreSizedInSixtyFourBits)
{
  auto huge = [](const char *fixture, uchar marker) {
    QByteArray bytes = JpegFixture(QString::fromLatin1(fixture));
    const qsizetype at = bytes.indexOf(QByteArray("\xFF", 1) + char(marker));
    for (int i = 5; i < 9; ++i)
      bytes[at + i] = char(0xFF);
    return bytes;
  };
  // Progressive: the coefficient buffer would pass 1 GiB.
  EXPECT_EQ(JpegDecoderOver(huge("rose_progressive.jpg", 0xC2))->Initialize(gisLayerDormantOff), 88);
  EXPECT_EQ(JpegDecoderOver(huge("earth_desert.jpg", 0xC2))->Initialize(gisLayerDormantOff), 88);
  // Baseline: one slot of 16 lines, lines read from what data there is.
  for (const char *fixture : {"rose_420.jpg", "rose_444.jpg"}) {
    auto decoder = JpegDecoderOver(huge(fixture, 0xC0));
    decoder->SetMemoryThreshold(1000000);
    ASSERT_EQ(decoder->Initialize(gisLayerDormantOff), 0) << fixture;
    EXPECT_EQ(decoder->Width(), 65535);
    EXPECT_EQ(decoder->Height(), 65535);
    std::vector<uint8_t> line(65535 * 3);
    EXPECT_EQ(decoder->DecodeLine(line.data(), 0, 0, 65535), 65535 * 3);
    EXPECT_EQ(decoder->DecodeLine(line.data(), 40000, 0, 65535), 65535 * 3);
    // Past the data the strips are mid grey.
    EXPECT_EQ(line[3 * 30000], 128);
    EXPECT_EQ(decoder->DecodeLine(line.data(), 65534, 65530, 100), 5 * 3);
  }
}

TEST(JpegDamaged, ADamagedStripIsGreyNotAnotherStrip)
{
  // The sample picture cut in its middle, read with one slot after a strip of the intact part:
  // the cut strips show mid grey, never the pixels of the strip held before.
  const QByteArray bytes = ReadJpegBytes(JpegSamplePicturePath());
  const QByteArray cut = bytes.left(bytes.size() / 2);
  auto decoder = JpegDecoderOver(cut);
  ASSERT_EQ(decoder->Initialize(gisLayerDormantAgressive), 0);
  std::vector<uint8_t> line(2048 * 3);
  decoder->DecodeLine(line.data(), 0, 0, 2048);
  decoder->DecodeLine(line.data(), 1020, 0, 2048);
  EXPECT_EQ(std::count(line.begin(), line.end(), uint8_t(128)), int64_t(line.size()));
}
