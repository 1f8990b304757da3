#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cstdint>

// Small pictures whose headers lie: a declared size far beyond their bytes, or a PNG chunk longer
// than the file. Decoders that trust them allocate what they declare; the readers must refuse them
// before that.

// The PNG chunk checksum (CRC-32 of ISO 3309) of a chunk's type and data.
inline uint32_t HostilePngCrc(const QByteArray &_typeAndData)
{
  uint32_t crc = 0xFFFFFFFFu;
  for (const char ch : _typeAndData) {
    crc ^= uint8_t(ch);
    for (int k = 0; k < 8; ++k)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

inline QByteArray HostileBigEndian32(uint32_t _value)
{
  QByteArray bytes(4, '\0');
  for (int i = 0; i < 4; ++i)
    bytes[i] = char((_value >> (24 - 8 * i)) & 0xFF);
  return bytes;
}

inline QByteArray HostileEncoded(const QImage &_image, const char *_format)
{
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  _image.save(&buffer, _format);
  return bytes;
}

// A small real PNG (8 x 8, one colour).
inline QByteArray HostileSmallPng()
{
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(qRgb(200, 30, 30));
  return HostileEncoded(image, "PNG");
}

// The PNG with its header declaring _width x _height (checksum fitted): its few compressed rows
// stay, so only the header tells the size.
inline QByteArray PngDeclaringSize(QByteArray _png, uint32_t _width, uint32_t _height)
{
  _png.replace(16, 8, HostileBigEndian32(_width) + HostileBigEndian32(_height));
  _png.replace(29, 4, HostileBigEndian32(HostilePngCrc(_png.mid(12, 17))));
  return _png;
}

// The PNG with a "tEXt" chunk after its header whose length field claims _length bytes while only
// a few follow: 66 bytes of PNG header and chunk start.
inline QByteArray PngWithLongTextChunk(const QByteArray &_png, uint32_t _length)
{
  const qsizetype afterHeader = 8 + 25;  // the signature, then IHDR with its length, type and CRC
  return _png.left(afterHeader) + HostileBigEndian32(_length) + QByteArray("tEXtComment\0x", 13) +
         QByteArray(8, 'x');
}

// A small real JPEG (8 x 8) whose frame header declares _width x _height.
inline QByteArray JpegDeclaringSize(uint16_t _width, uint16_t _height)
{
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(qRgb(30, 200, 30));
  QByteArray jpeg = HostileEncoded(image, "JPG");
  for (qsizetype at = 2; at + 9 < jpeg.size();) {
    const uint8_t marker = uint8_t(jpeg[at + 1]);
    const int length = (uint8_t(jpeg[at + 2]) << 8) | uint8_t(jpeg[at + 3]);
    if (marker == 0xC0 || marker == 0xC2) {
      jpeg[at + 5] = char(_height >> 8);
      jpeg[at + 6] = char(_height & 0xFF);
      jpeg[at + 7] = char(_width >> 8);
      jpeg[at + 8] = char(_width & 0xFF);
      break;
    }
    at += 2 + length;
  }
  return jpeg;
}

inline QByteArray HostileLittle16(uint16_t _value) { return QByteArray(1, char(_value & 0xFF)) + char(_value >> 8); }

// A one-pixel GIF whose logical screen and image both declare _width x _height: its few bytes
// of pixel data stay, so only the header tells the size.
inline QByteArray GifDeclaringSize(uint16_t _width, uint16_t _height)
{
  QByteArray gif("GIF89a");
  gif += HostileLittle16(_width) + HostileLittle16(_height);
  gif += QByteArray("\x80\x00\x00", 3);                 // a global table of two colours
  gif += QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6);     // black, white
  gif += QByteArray("\x2C\x00\x00\x00\x00", 5) + HostileLittle16(_width) + HostileLittle16(_height) + '\0';
  gif += QByteArray("\x02\x02\x44\x01\x00", 5);         // LZW minimum code size, one block, its end
  gif += ';';
  return gif;
}

// A GIF of one pixel of _colour (red, 200, 30, 40, unless given) at (_left, _top) on a logical
// screen of _width x _height whose background is green (40, 180, 60); a graphic control extension
// makes green's index transparent when _clear (the picture then takes 43 bytes).
inline QByteArray GifPixelOnScreen(uint16_t _width, uint16_t _height, uint16_t _left, uint16_t _top, bool _clear,
                                   QRgb _colour = qRgb(200, 30, 40))
{
  QByteArray gif("GIF89a");
  gif += HostileLittle16(_width) + HostileLittle16(_height);
  gif += QByteArray("\x80\x01\x00", 3);  // a global table of two colours, background 1
  for (const int channel : {qRed(_colour), qGreen(_colour), qBlue(_colour)})
    gif += char(channel);
  gif += QByteArray("\x28\xB4\x3C", 3);  // green
  if (_clear)
    gif += QByteArray("\x21\xF9\x04\x01\x00\x00\x01\x00", 8);  // index 1 transparent
  gif += '\x2C' + HostileLittle16(_left) + HostileLittle16(_top) + HostileLittle16(1) + HostileLittle16(1) + '\0';
  gif += QByteArray("\x02\x02\x44\x01\x00", 5);  // LZW minimum code size, codes clear, 0, end
  gif += ';';
  return gif;
}
