#include "gis/core/GisPictureHeader.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <limits>

namespace {

const QByteArray PictureHeaderPngSignature = QByteArray::fromRawData("\x89PNG\r\n\x1a\n", 8);
constexpr qsizetype PictureHeaderPngChunkHead = 8;    // length and type
constexpr qsizetype PictureHeaderPngChunkCrc = 4;
constexpr uint32_t PictureHeaderPngLargestChunk = 0x7FFFFFFFu;
constexpr qsizetype PictureHeaderPngSizeEnd = 24;  // the signature, IHDR's length and type, width, height
constexpr qsizetype PictureHeaderGifScreenEnd = 10;     // "GIF89a", then width and height (little-endian)
constexpr qint64 PictureHeaderBytesPerPixel = 4;
// Deflate writes at most 258 bytes for a 2-bit code at best: no stream inflates to more than
// about 1032 times its size.
constexpr qint64 PictureHeaderDeflateMostRatio = 1032;
constexpr qint64 PictureHeaderMegabyte = 1024 * 1024;

uint32_t PictureHeaderBigEndian32(const QByteArray &_bytes, qsizetype _at)
{
  return (uint32_t(uint8_t(_bytes[_at])) << 24) | (uint32_t(uint8_t(_bytes[_at + 1])) << 16) |
         (uint32_t(uint8_t(_bytes[_at + 2])) << 8) | uint32_t(uint8_t(_bytes[_at + 3]));
}

int PictureHeaderLittleEndian16(const QByteArray &_bytes, qsizetype _at)
{
  return int(uint8_t(_bytes[_at])) | (int(uint8_t(_bytes[_at + 1])) << 8);
}

int PictureHeaderBigEndian16(const QByteArray &_bytes, qsizetype _at)
{
  return (int(uint8_t(_bytes[_at])) << 8) | int(uint8_t(_bytes[_at + 1]));
}

// Start-of-frame markers (baseline, extended, progressive, lossless, arithmetic); C4, C8 and CC
// share the range but are tables and a reserved code.
bool PictureHeaderIsJpegFrame(uint8_t _marker)
{
  return _marker >= 0xC0 && _marker <= 0xCF && _marker != 0xC4 && _marker != 0xC8 && _marker != 0xCC;
}

// A JPEG's size from its frame header, walking the segments before it by their lengths; invalid
// when the bytes end, or the scan begins, before a frame header.
QSize PictureHeaderJpegSize(const QByteArray &_bytes)
{
  qsizetype at = 2;  // after the start-of-image marker
  while (at + 4 <= _bytes.size()) {
    if (uint8_t(_bytes[at]) != 0xFF)
      return QSize();
    const uint8_t marker = uint8_t(_bytes[at + 1]);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // markers without a segment
      at += 2;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9)
      return QSize();
    const int length = PictureHeaderBigEndian16(_bytes, at + 2);
    if (PictureHeaderIsJpegFrame(marker)) {
      // Length, precision, then height and width.
      if (length < 7 || at + 9 > _bytes.size())
        return QSize();
      return QSize(PictureHeaderBigEndian16(_bytes, at + 7), PictureHeaderBigEndian16(_bytes, at + 5));
    }
    if (length < 2)
      return QSize();
    at += 2 + length;
  }
  return QSize();
}

bool PictureHeaderIsJpeg(const QByteArray &_bytes)
{
  return _bytes.size() >= 3 && uint8_t(_bytes[0]) == 0xFF && uint8_t(_bytes[1]) == 0xD8 && uint8_t(_bytes[2]) == 0xFF;
}

bool PictureHeaderIsGif(const QByteArray &_bytes)
{
  return _bytes.size() >= PictureHeaderGifScreenEnd && GisIsGifData(_bytes);
}

// Why a PNG's image data cannot hold the rows its header declares (every row's filter byte and
// samples, inflated from every IDAT chunk at deflate's highest ratio); empty when it can. Read
// after GisPngChunkDamage found the chunks whole.
QString PictureHeaderPngDataShortfall(const QByteArray &_bytes)
{
  if (_bytes.size() < PictureHeaderPngSizeEnd + 5 || _bytes.mid(12, 4) != "IHDR")
    return QString();
  const qint64 width = PictureHeaderBigEndian32(_bytes, 16);
  const qint64 height = PictureHeaderBigEndian32(_bytes, 20);
  const int depth = uint8_t(_bytes[24]);
  // Samples a pixel by colour type: grey, -, RGB, palette, grey and alpha, -, RGBA.
  static constexpr int ChannelsByColourType[] = {1, 1, 3, 1, 2, 1, 4};
  const int channels = ChannelsByColourType[std::min(6, int(uint8_t(_bytes[25])))];
  const qint64 rowBytes = (width * channels * depth + 7) / 8 + 1;
  qint64 data = 0;
  for (qsizetype at = PictureHeaderPngSignature.size(); at + PictureHeaderPngChunkHead <= _bytes.size();) {
    const qint64 length = PictureHeaderBigEndian32(_bytes, at);
    if (_bytes.mid(at + 4, 4) == "IDAT")
      data += length;
    at += PictureHeaderPngChunkHead + qsizetype(length) + PictureHeaderPngChunkCrc;
  }
  // Compared as a quotient: the declared rows may be more than 64 bits can count.
  if (height == 0 || rowBytes / PictureHeaderDeflateMostRatio <= data / height)
    return QString();
  return QStringLiteral("The PNG declares %1 x %2 pixels, more than its %3 bytes of image data can hold")
      .arg(width)
      .arg(height)
      .arg(data);
}

} // namespace

bool GisIsPngData(const QByteArray &_bytes) { return _bytes.startsWith(PictureHeaderPngSignature); }

bool GisIsGifData(const QByteArray &_bytes) { return _bytes.startsWith("GIF87a") || _bytes.startsWith("GIF89a"); }

QSize GisPictureDeclaredSize(const QByteArray &_bytes)
{
  // A PNG's size is its first chunk's: read here, as the platform's reader reads every chunk
  // before the pixels to tell it, and allocates what each declares.
  if (_bytes.startsWith(PictureHeaderPngSignature)) {
    if (_bytes.size() < PictureHeaderPngSizeEnd || _bytes.mid(12, 4) != "IHDR")
      return QSize();
    const uint32_t width = PictureHeaderBigEndian32(_bytes, 16);
    const uint32_t height = PictureHeaderBigEndian32(_bytes, 20);
    return QSize(int(std::min<uint32_t>(width, INT32_MAX)), int(std::min<uint32_t>(height, INT32_MAX)));
  }
  if (PictureHeaderIsJpeg(_bytes))
    return PictureHeaderJpegSize(_bytes);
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
    if (remaining < PictureHeaderPngChunkHead + PictureHeaderPngChunkCrc)
      return QStringLiteral("The PNG ends inside the chunk header at byte %1").arg(at);
    const uint32_t length = PictureHeaderBigEndian32(_bytes, at);
    const QString type = QString::fromLatin1(_bytes.mid(at + 4, 4).toPercentEncoding());
    const qsizetype available = remaining - PictureHeaderPngChunkHead - PictureHeaderPngChunkCrc;
    if (length > PictureHeaderPngLargestChunk || qsizetype(length) > available)
      return QStringLiteral("The PNG chunk \"%1\" at byte %2 declares %3 bytes, but only %4 remain")
          .arg(type)
          .arg(at)
          .arg(length)
          .arg(std::max<qsizetype>(available, 0));
    if (type == QLatin1String("IEND"))
      return QString();
    at += PictureHeaderPngChunkHead + qsizetype(length) + PictureHeaderPngChunkCrc;
  }
  return QString();
}

qint64 GisPictureDecodedBytes(const QSize &_size)
{
  // Headers may declare up to 2^31 - 1 both ways: the pixels fit in 64 bits, their bytes may not.
  const qint64 pixels = qint64(std::max(_size.width(), 0)) * qint64(std::max(_size.height(), 0));
  if (pixels > std::numeric_limits<qint64>::max() / PictureHeaderBytesPerPixel)
    return std::numeric_limits<qint64>::max();
  return pixels * PictureHeaderBytesPerPixel;
}

QString GisPictureRefusal(const QByteArray &_bytes, qint64 _maxDecodedBytes)
{
  QString damage = GisPngChunkDamage(_bytes);
  if (damage.isEmpty() && GisIsPngData(_bytes))
    damage = PictureHeaderPngDataShortfall(_bytes);
  if (!damage.isEmpty())
    return damage;
  return GisPictureSizeRefusal(GisPictureDeclaredSize(_bytes), _maxDecodedBytes);
}

QString GisPictureSizeRefusal(const QSize &_declared, qint64 _maxDecodedBytes)
{
  if (!_declared.isValid() || GisPictureDecodedBytes(_declared) <= _maxDecodedBytes)
    return QString();
  return QStringLiteral("The picture declares %1 x %2 pixels, more than the %3 MB it may take decoded here")
      .arg(_declared.width())
      .arg(_declared.height())
      .arg(_maxDecodedBytes / PictureHeaderMegabyte);
}
