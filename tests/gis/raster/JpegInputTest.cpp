// The decoder's three inputs give the same lines: a file read a chunk at a time, a copy of a
// stream, and the caller's bytes read where they lie (in a buffer of their exact size, so that the
// sanitizer build sees any read past their end).

#include "tests/gis/raster/JpegTestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <random>
#include <string>

#include <gtest/gtest.h>

namespace {

// The decoder's answer to the bytes at the scale: the code of Initialize, then every output line
// read in a seeded random order with one strip slot (strips decoded again from their checkpoints,
// each up to the next one's start) and then top to bottom.
QByteArray LinesOf(TGIS_JPEGDecoder &decoder, int scale, uint32_t seed)
{
  decoder.SetMemoryThreshold(0);
  const uint16_t code = decoder.Initialize(gisLayerDormantOff);
  QByteArray lines = QByteArray::number(code) + ':';
  if (code != 0 || decoder.Width() <= 0 || decoder.Height() <= 0)
    return lines;
  decoder.SetScale(scale);
  const int step = std::max(decoder.Scale(), 1);
  const int width = (decoder.Width() + step - 1) / step;
  const int height = (decoder.Height() + step - 1) / step;
  std::vector<uint8_t> line(size_t(width) * 3);
  auto read = [&](int output) {
    const int written = decoder.DecodeLine(line.data(), output * step, 0, width);
    lines.append(reinterpret_cast<const char *>(line.data()), written);
  };
  std::mt19937 random(seed);
  for (int i = 0; i < std::min(height, 24); ++i)
    read(int(random() % uint32_t(height)));
  for (int output = 0; output < height; ++output)
    read(output);
  return lines;
}

QByteArray LinesFromFile(const QString &path, int scale, uint32_t seed)
{
  TGIS_JPEGDecoder decoder;
  decoder.LoadFromFile(path);
  return LinesOf(decoder, scale, seed);
}

QByteArray LinesFromCopy(const QByteArray &bytes, int scale, uint32_t seed)
{
  return LinesOf(*JpegDecoderOver(bytes), scale, seed);
}

QByteArray LinesFromCallersBytes(const QByteArray &bytes, int scale, uint32_t seed)
{
  const std::vector<uint8_t> held(bytes.begin(), bytes.end());
  TGIS_JPEGDecoder decoder;
  decoder.LoadFromMemory(held.data(), int64_t(held.size()));
  return LinesOf(decoder, scale, seed);
}

// The fixture whole and cut: inside its headers, in the middle of its data, right after an FF
// byte of its data and two bytes before its end (the end marker gone).
QList<QByteArray> WholeAndCut(const QByteArray &bytes)
{
  QList<QByteArray> versions{bytes, bytes.left(bytes.size() / 8), bytes.left(bytes.size() / 2),
                             bytes.left(bytes.size() - 2)};
  const qsizetype scan = bytes.indexOf(QByteArray("\xFF\xDA", 2));
  const qsizetype ff = scan < 0 ? -1 : bytes.indexOf('\xFF', (scan + bytes.size()) / 2);
  if (ff > 0)
    versions << bytes.left(ff + 1);
  return versions;
}

} // namespace

TEST(JpegInput, AFileACopyAndTheCallersBytesGiveTheSameLinesAtEveryScale)
{
  const QStringList fixtures = QDir(JpegFixturePath(QString())).entryList({QStringLiteral("*.jpg")}, QDir::Files);
  ASSERT_GE(fixtures.size(), 20);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  uint32_t seed = 156;
  for (const QString &name : fixtures) {
    const QList<QByteArray> versions = WholeAndCut(JpegFixture(name));
    for (qsizetype v = 0; v < versions.size(); ++v) {
      const QString path = folder.filePath(QStringLiteral("%1.%2.jpg").arg(name).arg(v));
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(versions[v]) == versions[v].size());
      file.close();
      for (int scale : {1, 2, 4, 8}) {
        SCOPED_TRACE(name.toStdString() + " version " + std::to_string(v) + " at 1/" + std::to_string(scale));
        const QByteArray fromFile = LinesFromFile(path, scale, seed);
        EXPECT_GT(fromFile.size(), 2);
        EXPECT_EQ(LinesFromCopy(versions[v], scale, seed), fromFile);
        EXPECT_EQ(LinesFromCallersBytes(versions[v], scale, seed), fromFile);
        ++seed;
      }
    }
  }
}

TEST(JpegInput, TheCallersBytesAreReadWhereTheyLieNotCopied)
{
  // Scan data the caller changes after the load is what the lines show.
  const QByteArray bytes = JpegFixture(QStringLiteral("rose_444.jpg"));
  std::vector<uint8_t> held(bytes.begin(), bytes.end());
  TGIS_JPEGDecoder decoder;
  decoder.LoadFromMemory(held.data(), int64_t(held.size()));
  ASSERT_EQ(decoder.Initialize(gisLayerDormantOff), 0);
  const size_t scan = size_t(bytes.indexOf(QByteArray("\xFF\xDA", 2)));
  const size_t data = scan + 2 + ((size_t(held[scan + 2]) << 8) | held[scan + 3]);
  std::fill(held.begin() + qsizetype(data), held.begin() + qsizetype(data + 64), uint8_t(0x55));
  const QByteArray changed(reinterpret_cast<const char *>(held.data()), qsizetype(held.size()));
  ASSERT_NE(JpegDecodeBytes(changed), JpegDecodeBytes(bytes));
  EXPECT_EQ(JpegReadAllLines(decoder), JpegDecodeBytes(changed));
}
