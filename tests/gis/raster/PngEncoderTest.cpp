// PNG pictures through libpng: the form each image format is written in, read back by Qt's reader.

#include "gis/raster/GisPngEncoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Expected IHDR values for one image format. Colour type 0 is greyscale, 2 is RGB, 3 is palette
// and 6 is RGB with alpha.
struct PngEncoderFormCase
{
  QImage::Format format;
  int bitDepth;
  int colourType;
};

// Pixels that differ everywhere, in the given format (palette images get a small colour table).
QImage PngEncoderSample(QImage::Format format)
{
  QImage rgb(37, 23, QImage::Format_RGB888);
  // At 37 by 23 pixels red peaks at 36 * 7 = 252 and green at 22 * 11 = 242, so both fit a byte; x
  // * y reaches 792 and needs the modulo. A larger sample would need smaller factors.
  for (int y = 0; y < rgb.height(); ++y)
    for (int x = 0; x < rgb.width(); ++x)
      rgb.setPixel(x, y, qRgb(x * 7, y * 11, (x * y) % 256));
  switch (format) {
  case QImage::Format_Indexed8: {
    QImage image(rgb.size(), format);
    image.setColorTable({qRgb(1, 2, 3), qRgb(200, 100, 50), qRgb(255, 255, 255)});
    // On an indexed image setPixel takes a table index, so the modulo has to match the three
    // colours set above.
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        image.setPixel(x, y, uint((x + y) % 3));
    return image;
  }
  case QImage::Format_Mono:
    return rgb.convertToFormat(format, Qt::ThresholdDither);
  case QImage::Format_ARGB32: {
    QImage image = rgb.convertToFormat(format);
    // Only the top row gets alpha, from 0 to 216; the rows below stay opaque. Column 0 is fully
    // transparent yet coloured, so losing colour under zero alpha would show in the comparison.
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, 0, qRgba(10, 20, 30, x * 6));
    return image;
  }
  default:
    return rgb.convertToFormat(format);
  }
}

QImage PngEncoderReadBack(const QByteArray &png)
{
  QBuffer buffer;
  buffer.setData(png);
  buffer.open(QIODevice::ReadOnly);
  // A failed read gives a null image, which the first test asserts against.
  return QImageReader(&buffer, "png").read();
}

} // namespace

TEST(GisPngEncoder, EachFormatIsWrittenInItsFormAndReadsBackUnchanged)
{
  const PngEncoderFormCase cases[] = {
      {QImage::Format_RGB888, 8, 2},    {QImage::Format_BGR888, 8, 2},   {QImage::Format_RGB32, 8, 2},
      {QImage::Format_Indexed8, 8, 3},  {QImage::Format_Mono, 1, 3},     {QImage::Format_MonoLSB, 1, 3},
      {QImage::Format_Grayscale8, 8, 0}, {QImage::Format_ARGB32, 8, 6},
  };
  for (const PngEncoderFormCase &entry : cases) {
    SCOPED_TRACE(int(entry.format));
    const QImage image = PngEncoderSample(entry.format);
    const QByteArray png = GisEncodePng(image, TGIS_PngEncodeOptions{});
    // The signature takes 8 bytes and the IHDR chunk 25, so the fixed offsets below stay in range.
    ASSERT_GT(png.size(), 33);
    EXPECT_EQ(png.left(8), QByteArray("\x89PNG\r\n\x1a\n"));
    // IHDR: width, height, bit depth, colour type.
    EXPECT_EQ(qFromBigEndian<quint32>(png.constData() + 16), quint32(image.width()));
    EXPECT_EQ(qFromBigEndian<quint32>(png.constData() + 20), quint32(image.height()));
    EXPECT_EQ(int(png.at(24)), entry.bitDepth);
    EXPECT_EQ(int(png.at(25)), entry.colourType);
    const QImage back = PngEncoderReadBack(png);
    ASSERT_FALSE(back.isNull());
    // The reader may pick another pixel format than the one encoded, so both sides are converted
    // to a common one, with alpha kept only where the source has it.
    const QImage::Format compare =
        entry.format == QImage::Format_ARGB32 ? QImage::Format_ARGB32 : QImage::Format_RGB888;
    EXPECT_EQ(back.convertToFormat(compare), image.convertToFormat(compare));
  }
}

TEST(GisPngEncoder, LevelAndFilterReachTheStream)
{
  const QImage image = PngEncoderSample(QImage::Format_RGB888);
  // The level is limited to 0..9; the zlib header's level field tells 0-1, 2-5, 6 and 7-9 apart.
  const std::pair<int, int> levels[] = {{-3, 0}, {0, 0}, {4, 1}, {6, 2}, {9, 3}, {12, 3}};
  for (const auto &[level, field] : levels) {
    TGIS_PngEncodeOptions options;
    options.Level = level;
    options.NoFilter = true;
    const QByteArray png = GisEncodePng(image, options);
    const qsizetype idat = png.indexOf("IDAT");
    ASSERT_GT(idat, 0);
    // Four bytes of chunk name and one of zlib header precede the flag byte, whose top two bits
    // hold the level: 0x9C gives 2. The uchar cast prevents sign extension.
    EXPECT_EQ(uchar(png.at(idat + 5)) >> 6, field) << level;
    EXPECT_EQ(PngEncoderReadBack(png).convertToFormat(QImage::Format_RGB888), image) << level;
  }
}

TEST(GisPngEncoder, NothingToWriteIsAnEmptyAnswerWithAReason)
{
  QString why;
  EXPECT_TRUE(GisEncodePng(QImage(), TGIS_PngEncodeOptions{}, &why).isEmpty());
  EXPECT_FALSE(why.isEmpty());
  QImage noColours(4, 4, QImage::Format_Indexed8);
  // Cleared so that the first call's reason can't satisfy the second check.
  why.clear();
  EXPECT_TRUE(GisEncodePng(noColours, TGIS_PngEncodeOptions{}, &why).isEmpty());
  EXPECT_FALSE(why.isEmpty());
}
