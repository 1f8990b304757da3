#include "app/voxImageFunctions.h"

#include "platform/rtl/Exception.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

bool IsImageEmpty(const QLabel *image)
{
  return !image || image->pixmap().isNull();
}

void TileImage(const QLabel *source, QLabel *target)
{
  if (IsImageEmpty(source) || !target || source->width() <= 0 || source->height() <= 0)
    throw Exception(QStringLiteral("Invalid image"));
  const QPixmap tile = source->pixmap();
  QPixmap tiled(target->size());
  tiled.fill(Qt::transparent);
  {
    QPainter painter(&tiled);
    for (int y = 0; y < tiled.height(); y += source->height())
      for (int x = 0; x < tiled.width(); x += source->width())
        painter.drawPixmap(x, y, tile);
  }
  target->setPixmap(tiled);
}

namespace {

const QByteArray PngSignature = QByteArrayLiteral("\x89PNG\r\n\x1a\n");

// The format the reader is told: PNG for a stream that starts with its signature, else none, so
// that the reader recognises the content. Recognising content asks every image plug-in first and
// so loads them all, a good part of the start-up; no plug-in reads PNG, which the built-in codec
// decodes either way.
QByteArray KnownFormatOf(QIODevice &stream)
{
  return stream.peek(PngSignature.size()) == PngSignature ? QByteArrayLiteral("png") : QByteArray();
}

} // namespace

bool TvoxWICImage::LoadFromStream(QIODevice &stream)
{
  QImageReader reader(&stream, KnownFormatOf(stream));
  FImageFormat = reader.format();
  FImage = reader.read();
  if (FImage.isNull())
    FImageFormat.clear();
  return !FImage.isNull();
}

void TvoxWICImage::FixedSaveToStream(QIODevice &stream) const
{
  // Encoded in memory first, so that a failing encoder leaves the stream as it was.
  QBuffer encoded;
  encoded.open(QIODevice::WriteOnly);
  QImageWriter writer(&encoded, FImageFormat);
  if (!writer.write(FImage))
    throw Exception(writer.errorString());
  if (stream.write(encoded.data()) != encoded.data().size())
    throw Exception(stream.errorString());
}
