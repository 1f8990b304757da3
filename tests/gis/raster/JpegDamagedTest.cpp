// Damaged, cut, random and mutated data: Initialize returns a code, and reading the lines ends
// without a crash, a hang or an access outside a buffer (the sanitizer build checks the last).

#include "tests/gis/raster/JpegTestSupport.h"

#include "gis/raster/GisJpegResultCodes.h"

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

// Reads the lines at the scale in a seeded random order, as a zoomed-out picture is drawn, with
// Dormant and Alive between some reads and skip and count that run past the row.
void ReadDamagedJpegAtScale(const QByteArray &bytes, int scale, uint32_t seed)
{
  auto decoder = JpegDecoderOver(bytes);
  std::mt19937 random(seed);
  decoder->SetScale(scale);
  if (decoder->Initialize(random() % 2 ? gisLayerDormantAgressive : gisLayerDormantOff) != 0)
    return;
  decoder->SetScale(scale);
  scale = std::max(decoder->Scale(), 1); // 1 for frames decoded whole
  const int width = decoder->Width();
  const int height = decoder->Height();
  if (width <= 0 || height <= 0)
    return;
  const int outputs = (width + scale - 1) / scale;
  std::vector<uint8_t> line(size_t(outputs) * 3 + 3);
  const int reads = std::min(2 * (height / scale + 1), 40);
  for (int i = 0; i < reads; ++i) {
    const int at = int(random() % uint32_t(height / scale + 2)) * scale;
    const int skip = i % 7 == 0 ? outputs - 1 : 0;
    const int count = i % 5 == 0 ? outputs + 9 : outputs - skip;
    EXPECT_LE(decoder->DecodeLine(line.data(), at, skip, count), (outputs - skip) * 3);
    if (i % 11 == 3)
      decoder->Dormant();
    if (i % 11 == 7)
      decoder->Alive();
  }
}

void SweepJpeg(const QByteArray &bytes, int cutStride, int mutations, uint32_t seed, int scale = 1)
{
  auto read = [&](const QByteArray &damaged, TGIS_LayerDormantMode mode, uint32_t readSeed) {
    if (scale == 1)
      ReadDamagedJpeg(damaged, mode);
    else
      ReadDamagedJpegAtScale(damaged, scale, readSeed);
  };
  for (qsizetype cut = 0; cut < bytes.size(); cut += cutStride)
    read(bytes.left(cut), gisLayerDormantOff, seed + uint32_t(cut));
  for (qsizetype boundary : SegmentBoundaries(bytes)) {
    read(bytes.left(boundary), gisLayerDormantOff, seed);
    read(bytes.left(boundary + 1), gisLayerDormantOff, seed + 1);
  }
  std::mt19937 random(seed);
  for (int i = 0; i < mutations; ++i) {
    QByteArray mutated = bytes;
    const int changes = 1 + int(random() % 4);
    for (int c = 0; c < changes; ++c)
      mutated[qsizetype(random() % uint32_t(mutated.size()))] = char(random() & 0xFF);
    read(mutated, i % 3 == 0 ? gisLayerDormantAgressive : gisLayerDormantOff, seed + uint32_t(i));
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

TEST(JpegDamaged, CutAndMutatedFixturesEndWithoutFaultAtEveryScale)
{
  const QStringList fixtures = SweptJpegFixtures(false);
  for (int scale : {2, 4, 8}) {
    uint32_t seed = 89 * uint32_t(scale);
    for (const QString &name : fixtures) {
      SCOPED_TRACE(name.toStdString() + " at 1/" + std::to_string(scale));
      SweepJpeg(JpegFixture(name), 97, 300, seed++, scale);
    }
  }
}

TEST(JpegDamaged, CutAndMutatedMegapixelTranscodesEndWithoutFaultAtEveryScale)
{
  for (int scale : {2, 4, 8}) {
    uint32_t seed = 289 * uint32_t(scale);
    for (const QString &name : SweptJpegFixtures(true)) {
      SCOPED_TRACE(name.toStdString() + " at 1/" + std::to_string(scale));
      const QByteArray bytes = JpegFixture(name);
      SweepJpeg(bytes, int(bytes.size() / 6), 6, seed++, scale);
    }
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
    ReadDamagedJpegAtScale(bytes, 2 << (i % 3), uint32_t(i));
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
  // Progressive: the coefficient buffer would pass 1 GiB, far more than the file can fill.
  EXPECT_EQ(JpegDecoderOver(huge("rose_progressive.jpg", 0xC2))->Initialize(gisLayerDormantOff),
            jpegResultBeyondTheFile);
  EXPECT_EQ(JpegDecoderOver(huge("earth_desert.jpg", 0xC2))->Initialize(gisLayerDormantOff), jpegResultBeyondTheFile);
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

TEST(JpegDamaged, ProgressiveFilesCutShowTheScansTheyHoldAndGreyWhereNoneReached)
{
  for (const char *name : {"rose_progressive.jpg", "earth_desert.jpg", "plasma_t_progressive.jpg"}) {
    SCOPED_TRACE(name);
    const QByteArray bytes = JpegFixture(QString::fromLatin1(name));
    QList<qsizetype> scans;
    for (qsizetype at = bytes.indexOf(QByteArray("\xFF\xDA", 2)); at >= 0;
         at = bytes.indexOf(QByteArray("\xFF\xDA", 2), at + 2))
      scans << at;
    ASSERT_GE(scans.size(), 3);
    // Cut where a scan begins: the image of the scans before it, as if the file ended there.
    for (qsizetype at : scans) {
      const QImage cut = JpegDecodeBytes(bytes.left(at));
      EXPECT_EQ(cut, JpegDecodeBytes(bytes.left(at) + QByteArray("\xFF\xD9", 2))) << at;
      EXPECT_FALSE(cut.isNull());
    }
    // Cut a few bytes into the first scan (the DC values of all components, top to bottom): the
    // last line was never reached and is mid grey, the first is not.
    const QImage half = JpegDecodeBytes(bytes.left(scans[0] + 24));
    ASSERT_FALSE(half.isNull());
    const uchar *last = half.constScanLine(half.height() - 1);
    EXPECT_EQ(std::count(last, last + 3 * half.width(), uchar(128)), 3 * half.width());
    const uchar *first = half.constScanLine(0);
    EXPECT_LT(std::count(first, first + 3 * half.width(), uchar(128)), 3 * half.width());
    // Dormant and another read decode the cut data again to the same picture.
    auto decoder = JpegDecoderOver(bytes.left((scans[1] + scans[2]) / 2));
    ASSERT_EQ(decoder->Initialize(gisLayerDormantOff), 0);
    const QImage once = JpegReadAllLines(*decoder);
    decoder->Dormant();
    EXPECT_EQ(JpegReadAllLines(*decoder), once);
  }
}
