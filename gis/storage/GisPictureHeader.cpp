/*
 * Finds a picture's declared pixel size and checks that a PNG's chunks fit, working on bytes
 * already in memory. The size query parses PNG itself, hands other formats to QImageReader, then
 * widens a GIF's answer to its logical screen. The chunk walk is independent of it and follows
 * lengths and types alone, so checksums and chunk contents are not verified.
 */
#include "gis/storage/GisPictureHeader.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

const QByteArray PictureHeaderPngSignature = QByteArray::fromRawData("\x89PNG\r\n\x1a\n", 8);
constexpr qsizetype PictureHeaderPngChunkHead = 8;    // length and type
constexpr qsizetype PictureHeaderPngChunkCrc = 4;
constexpr uint32_t PictureHeaderPngLargestChunk = 0x7FFFFFFFu;
constexpr qsizetype PictureHeaderPngSizeEnd = 24;  // the signature, IHDR's length and type, width, height
constexpr qsizetype PictureHeaderGifScreenEnd = 10;     // "GIF89a", then width and height (little-endian)

// Callers must have checked that _at + 3 is inside the array. The cast through uint8_t prevents
// sign extension: 0x89 in a signed char would otherwise set all the higher bits.
uint32_t PictureHeaderBigEndian32(const QByteArray &_bytes, qsizetype _at)
{
  return (uint32_t(uint8_t(_bytes[_at])) << 24) | (uint32_t(uint8_t(_bytes[_at + 1])) << 16) |
         (uint32_t(uint8_t(_bytes[_at + 2])) << 8) | uint32_t(uint8_t(_bytes[_at + 3]));
}

int PictureHeaderLittleEndian16(const QByteArray &_bytes, qsizetype _at)
{
  return int(uint8_t(_bytes[_at])) | (int(uint8_t(_bytes[_at + 1])) << 8);
}

bool PictureHeaderIsGif(const QByteArray &_bytes)
{
  return _bytes.size() >= PictureHeaderGifScreenEnd && (_bytes.startsWith("GIF87a") || _bytes.startsWith("GIF89a"));
}

} // namespace

QSize GisPictureDeclaredSize(const QByteArray &_bytes)
{
  // A PNG's size is its first chunk's: read here, as the platform's reader reads every chunk
  // before the pixels to tell it, and allocates what each declares.
  if (_bytes.startsWith(PictureHeaderPngSignature)) {
    // The type sits at byte 12, after the 8-byte signature and the 4-byte length.
    if (_bytes.size() < PictureHeaderPngSizeEnd || _bytes.mid(12, 4) != "IHDR")
      return QSize();
    const uint32_t width = PictureHeaderBigEndian32(_bytes, 16);
    const uint32_t height = PictureHeaderBigEndian32(_bytes, 20);
    // Capped because a larger value would turn negative as an int: 0xFFFFFFFF becomes 2147483647.
    return QSize(int(std::min<uint32_t>(width, INT32_MAX)), int(std::min<uint32_t>(height, INT32_MAX)));
  }
  QBuffer buffer;
  buffer.setData(_bytes);
  QSize size;
  if (buffer.open(QIODevice::ReadOnly)) {
    QImageReader reader(&buffer);
    // Only the header is read: no pixel is decoded, nothing of the declared size is allocated.
    size = reader.size();
  }
  if (PictureHeaderIsGif(_bytes)) {
    const QSize screen(PictureHeaderLittleEndian16(_bytes, 6), PictureHeaderLittleEndian16(_bytes, 8));
    // Each axis takes its own maximum: a 100 x 50 screen with a 40 x 80 image gives 100 x 80.
    size = size.isValid() ? size.expandedTo(screen) : screen;
  }
  return size;
}

QString GisPngChunkDamage(const QByteArray &_bytes)
{
  if (!_bytes.startsWith(PictureHeaderPngSignature))
    return QString();
  qsizetype at = PictureHeaderPngSignature.size();
  while (at < _bytes.size()) {
    const qsizetype remaining = _bytes.size() - at;
    // Even an empty chunk takes 12 bytes, so past this test available cannot be negative.
    if (remaining < PictureHeaderPngChunkHead + PictureHeaderPngChunkCrc)
      return QStringLiteral("The PNG ends inside the chunk header at byte %1").arg(at);
    const uint32_t length = PictureHeaderBigEndian32(_bytes, at);
    const QString type = QString::fromLatin1(_bytes.mid(at + 4, 4).toPercentEncoding());
    const qsizetype available = remaining - PictureHeaderPngChunkHead - PictureHeaderPngChunkCrc;
    // Comparing with what is left, instead of adding length to at first, keeps the sum from
    // overflowing.
    if (length > PictureHeaderPngLargestChunk || qsizetype(length) > available)
      return QStringLiteral("The PNG chunk \"%1\" at byte %2 declares %3 bytes, but only %4 remain")
          .arg(type)
          .arg(at)
          .arg(length)
          .arg(std::max<qsizetype>(available, 0));
    // Bytes after IEND are not examined.
    if (type == QLatin1String("IEND"))
      return QString();
    at += PictureHeaderPngChunkHead + qsizetype(length) + PictureHeaderPngChunkCrc;
  }
  return QString();
}
