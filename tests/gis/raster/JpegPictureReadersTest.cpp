// The kernel's whole-picture readers send JPEG data to our decoder and other formats to Qt.

#include "gis/core/GisBitmap.h"
#include "gis/core/GisJpegPicture.h"
#include "gis/render/GisSymbolPicture.h"
#include "platform/vcl/Graphic.h"
#include "tests/gis/raster/JpegTestSupport.h"

#include <gtest/gtest.h>

namespace {

// QImage's == also compares the pixel format, so both sides are brought to RGB888 and only size
// and pixels can differ.
QImage AsRgb(const QImage &image)
{
  return image.convertToFormat(QImage::Format_RGB888);
}

} // namespace

TEST(JpegPictureReaders, BitmapsAndSymbolsGiveTheDecodersPixels)
{
  for (const char *name : {"rose_420.jpg", "rose_progressive.jpg", "rose_grey.jpg", "earth_coast.jpg"}) {
    SCOPED_TRACE(name);
    const QString path = JpegFixturePath(QString::fromLatin1(name));
    const QImage expected = AsRgb(JpegDecodeBytes(JpegFixture(QString::fromLatin1(name))));
    // Two null images would compare equal, so a failed decode has to end the test before the
    // comparisons below.
    ASSERT_FALSE(expected.isNull());

    TGIS_Bitmap bitmap;
    bitmap.LoadFromFile(path);
    EXPECT_EQ(AsRgb(bitmap), expected);

    // The same picture again, now from bytes in memory, where the other two readers take a path.
    EXPECT_EQ(AsRgb(GisDecodeJpegPicture(JpegFixture(QString::fromLatin1(name)))), expected);

    TGIS_SymbolPicture symbol(path);
    ASSERT_NE(symbol.Picture(), nullptr);
    EXPECT_EQ(AsRgb(symbol.Picture()->Image()), expected);
  }
}

TEST(JpegPictureReaders, OtherFormatsStayWithQt)
{
  const QString png = JpegFixturePath(QStringLiteral("rose_420.png"));
  TGIS_Bitmap bitmap;
  bitmap.LoadFromFile(png);
  EXPECT_EQ(AsRgb(bitmap), AsRgb(QImage(png)));
  EXPECT_FALSE(GisIsJpegData(ReadJpegBytes(png)));
  // A JPEG signature with nothing the decoder can read is the bitmap's wrong-format error.
  QByteArray broken("\xFF\xD8\xFF\xC3\x00\x02", 6);
  // The six bytes are SOI, then an SOF3 marker with length 2, a segment with no contents: the
  // signature check accepts them, and the decoder answers with 27, its code for lossless JPEG.
  EXPECT_TRUE(GisIsJpegData(broken));
  uint16_t code = 0;
  EXPECT_TRUE(GisDecodeJpegPicture(broken, &code).isNull());
  EXPECT_EQ(code, 27);
}
