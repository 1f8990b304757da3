// Baseline JPEG pictures through libjpeg: the same bytes as Qt's writer makes of the same pixels,
// with three components or one, and a failure that reports libjpeg's reason.

#include "gis/raster/GisJpegEncoder.h"

#include <QBuffer>
#include <QImageWriter>

#include <gtest/gtest.h>

namespace {

// Gradients, an edge and fine detail, 600 x 300: at quality 100 the picture outgrows the
// encoder's first output buffer.
QImage JpegEncoderSample(QImage::Format format)
{
  QImage image(600, 300, QImage::Format_RGB888);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y, x < 300 ? qRgb(x % 256, y % 256, (x * y) % 256) : qRgb((x ^ y) % 256, 40, 220));
  return image.convertToFormat(format);
}

QByteArray JpegEncoderQtBytes(const QImage &image, int quality)
{
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(quality);
  EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
  return out;
}

} // namespace

TEST(JpegEncoder, WritesTheBytesOfQtsWriter)
{
  struct Case
  {
    QImage::Format format;
    int quality;
    bool grey;
  };
  const Case cases[] = {
      {QImage::Format_BGR888, 75, false},  {QImage::Format_RGB888, 10, false},
      {QImage::Format_RGB32, 95, false},   {QImage::Format_ARGB32, 50, false},
      {QImage::Format_BGR888, 100, false}, {QImage::Format_Grayscale8, 75, false},
      {QImage::Format_BGR888, 75, true},   {QImage::Format_RGB16, 80, false},
  };
  for (const Case &c : cases) {
    const QImage image = JpegEncoderSample(c.format);
    QString why;
    const QByteArray ours = GisEncodeJpeg(image, {c.quality, c.grey}, &why);
    ASSERT_FALSE(ours.isEmpty()) << why.toStdString();
    const QImage qtInput = c.grey ? image.convertToFormat(QImage::Format_Grayscale8) : image;
    EXPECT_EQ(ours, JpegEncoderQtBytes(qtInput, c.quality)) << "format " << c.format << ", quality " << c.quality;
  }
}

TEST(JpegEncoder, FailsWithLibjpegsReason)
{
  QString why;
  // Wider than a JPEG picture can be.
  EXPECT_TRUE(GisEncodeJpeg(QImage(70000, 1, QImage::Format_BGR888), {}, &why).isEmpty());
  EXPECT_TRUE(why.contains(QStringLiteral("65500"))) << why.toStdString();
  why.clear();
  EXPECT_TRUE(GisEncodeJpeg(QImage(), {}, &why).isEmpty());
  EXPECT_FALSE(why.isEmpty());
}
