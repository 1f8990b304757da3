/*
 * Turns a QImage into the bytes of a 24-bit bitmap file, and turns such bytes, with several header
 * kinds and depths, back into a QImage. The encoder sizes the whole array first and then fills
 * header fields and rows by offset. The decoder brings each header kind into one TBmpInformation
 * record, then checks sides, depth, palette and row range in that order before it allocates the
 * image and converts pixels. Refusals leave through RefuseBitmapFile, and no state is kept between
 * calls.
 */
#include "gis/raster/GisBitmapFile.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <optional>
#include <cstring>

namespace {

constexpr int32_t kBmpFileHeaderSize = 14;
constexpr int32_t kBmpInfoHeaderSize = 40; // the Windows header this writer writes
constexpr int32_t kBmpCoreHeaderSize = 12; // OS/2 1.x
constexpr int32_t kBmpOs2HeaderSize = 16;  // the shortest OS/2 2.x header

// Rounds the row's bits up to whole 32-bit words and gives bytes: 3 pixels of 24 bits are 72 bits,
// so 3 words or 12 bytes, and 10 pixels of 1 bit take 4 bytes.
int64_t BmpRowStride(int64_t width, int32_t bits)
{
  return ((width * bits + 31) / 32) * 4;
}

void PutLe16(QByteArray &bytes, qsizetype at, uint16_t value)
{
  qToLittleEndian(value, bytes.data() + at);
}

void PutLe32(QByteArray &bytes, qsizetype at, uint32_t value)
{
  qToLittleEndian(value, bytes.data() + at);
}

uint16_t BmpLe16(const char *at)
{
  return qFromLittleEndian<uint16_t>(at);
}

uint32_t BmpLe32(const char *at)
{
  return qFromLittleEndian<uint32_t>(at);
}

QImage RefuseBitmapFile(QString *why, const QString &reason)
{
  if (why)
    *why = reason;
  return QImage();
}

} // namespace

QByteArray GisEncodeBitmapFile(const QImage &image)
{
  const QImage rows = image.convertToFormat(QImage::Format_BGR888);
  const int32_t width = rows.width();
  const int32_t height = rows.height();
  const int64_t stride = BmpRowStride(width, 24);
  const int64_t dataSize = stride * height;
  const int32_t offset = kBmpFileHeaderSize + kBmpInfoHeaderSize;
  // The zero fill supplies the fields not set below, such as the compression at offset 30, and the
  // padding after each row. A null image has sides of 0 and gives the 54 header bytes alone.
  QByteArray bytes(qsizetype(offset + dataSize), '\0');
  bytes[0] = 'B';
  bytes[1] = 'M';
  PutLe32(bytes, 2, uint32_t(offset + dataSize));
  PutLe32(bytes, 10, uint32_t(offset));
  PutLe32(bytes, 14, kBmpInfoHeaderSize);
  PutLe32(bytes, 18, uint32_t(width));
  PutLe32(bytes, 22, uint32_t(height));
  PutLe16(bytes, 26, 1);
  PutLe16(bytes, 28, 24);
  PutLe32(bytes, 34, uint32_t(dataSize));
  // The positive height written above means bottom-up rows, so image row 0 goes last: with height
  // 3 it lands 2 strides after the headers. Only the pixel bytes are copied, since Format_BGR888
  // already has the file's byte order.
  for (int32_t y = 0; y < height; ++y)
    std::memcpy(bytes.data() + offset + int64_t(height - 1 - y) * stride, rows.constScanLine(y), size_t(width) * 3);
  return bytes;
}

namespace {

// What the information header says, whichever of its kinds the file has.
struct TBmpInformation
{
  int64_t Width = 0;
  int64_t SignedHeight = 0;
  int32_t Bits = 0;
  uint32_t Compression = 0;
  int64_t ColorsUsed = 0;   // 0: as many as the depth allows
  int32_t EntryBytes = 4;   // a palette entry: blue, green, red and a spare byte, or without it
  bool PaletteMayBeShort = false; // OS/2 writers store only the entries the rows use
};

// The kinds by size: the OS/2 1.x header (12 bytes, 16-bit sides, 3-byte palette entries), the
// OS/2 2.x header (16 to 64 bytes, as long as it says; the fields it leaves out are 0) and the
// Windows headers (40 bytes and longer). Empty when the size is of none of them.
std::optional<TBmpInformation> BmpInformationOf(const char *data, int64_t headerSize)
{
  TBmpInformation info;
  if (headerSize == kBmpCoreHeaderSize) {
    info.Width = BmpLe16(data + 18);
    info.SignedHeight = BmpLe16(data + 20);
    info.Bits = BmpLe16(data + 24);
    info.EntryBytes = 3;
    info.PaletteMayBeShort = true;
    return info;
  }
  if (headerSize < kBmpOs2HeaderSize)
    return std::nullopt;
  // The casts keep the sign, so a height stored as 0xFFFFFFFE becomes -2 and can mark top-down
  // rows.
  info.Width = int32_t(BmpLe32(data + 18));
  info.SignedHeight = int32_t(BmpLe32(data + 22));
  info.Bits = BmpLe16(data + 28);
  // A field is read only when the header is long enough to hold it: the compression ends at header
  // byte 20 and the colour count at byte 36, so a 16-byte header gets 0 for both.
  info.Compression = headerSize >= 20 ? BmpLe32(data + 30) : 0;
  info.ColorsUsed = headerSize >= 36 ? BmpLe32(data + 46) : 0;
  info.PaletteMayBeShort = headerSize < kBmpInfoHeaderSize;
  return info;
}

} // namespace

QImage GisDecodeBitmapFile(const char *data, int64_t size, int32_t maxSide, QString *why)
{
  if (!data || size < kBmpFileHeaderSize + kBmpCoreHeaderSize || data[0] != 'B' || data[1] != 'M')
    return RefuseBitmapFile(why, QStringLiteral("no bitmap file header"));
  const int64_t dataOffset = BmpLe32(data + 10);
  const int64_t headerSize = BmpLe32(data + 14);
  // This test must come before BmpInformationOf, which gets no data length and relies on the whole
  // header being there.
  if (kBmpFileHeaderSize + headerSize > size)
    return RefuseBitmapFile(why, QStringLiteral("information header beyond the data"));
  const std::optional<TBmpInformation> info = BmpInformationOf(data, headerSize);
  if (!info)
    return RefuseBitmapFile(why, QStringLiteral("information header of %1 bytes, of no known kind").arg(headerSize));
  const int64_t width = info->Width;
  const int64_t signedHeight = info->SignedHeight;
  const int32_t bits = info->Bits;
  const uint32_t compression = info->Compression;
  const int64_t colorsUsed = info->ColorsUsed;
  const bool topDown = signedHeight < 0;
  // In 64 bits even -2147483648 can be negated; the range test below then refuses it.
  const int64_t height = topDown ? -signedHeight : signedHeight;
  if (width < 1 || height < 1 || width > maxSide || height > maxSide)
    return RefuseBitmapFile(why, QStringLiteral("size %1 x %2 out of range").arg(width).arg(height));
  if (compression != 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
    return RefuseBitmapFile(why, QStringLiteral("%1 bits with compression %2 not read").arg(bits).arg(compression));

  std::array<QRgb, 256> palette{};
  int64_t paletteCount = 0;
  const int64_t paletteStart = kBmpFileHeaderSize + headerSize;
  if (bits <= 8) {
    paletteCount = colorsUsed == 0 ? (int64_t(1) << bits) : colorsUsed;
    if (paletteCount > (int64_t(1) << bits))
      return RefuseBitmapFile(why, QStringLiteral("palette of %1 colours for %2 bits").arg(paletteCount).arg(bits));
    // The palette must end before the rows as well as before the end of the data. An 8-bit file
    // with a 12-byte header and rows at offset 56 has (56 - 26) / 3 = 10 entries of room, so its
    // count drops from 256 to 10 and a pixel of colour 10 is refused later. Without room the count
    // stays and the next test refuses the file.
    const int64_t room = (std::min(size, dataOffset) - paletteStart) / info->EntryBytes;
    if (info->PaletteMayBeShort && room > 0)
      paletteCount = std::min(paletteCount, room);
    if (paletteCount > room)
      return RefuseBitmapFile(why, QStringLiteral("palette beyond the data"));
    for (int64_t i = 0; i < paletteCount; ++i) {
      const auto *entry = reinterpret_cast<const uint8_t *>(data + paletteStart + i * info->EntryBytes);
      palette[size_t(i)] = qRgb(entry[2], entry[1], entry[0]);
    }
  }
  const int64_t stride = BmpRowStride(width, bits);
  if (dataOffset < paletteStart || dataOffset + stride * height > size)
    return RefuseBitmapFile(why, QStringLiteral("pixel rows beyond the data"));

  QImage image(int(width), int(height), QImage::Format_BGR888);
  for (int64_t y = 0; y < height; ++y) {
    const auto *row = reinterpret_cast<const uint8_t *>(data + dataOffset + (topDown ? y : height - 1 - y) * stride);
    uint8_t *out = image.scanLine(int(y));
    for (int64_t x = 0; x < width; ++x, out += 3) {
      QRgb rgb = 0;
      if (bits <= 8) {
        const int64_t bit = x * bits;
        // The leftmost pixel sits in the highest bits of its byte. At 4 bits, pixel 2 starts at
        // bit 8 and takes byte 1 shifted by 4, while pixel 3 starts at bit 12 and takes the same
        // byte shifted by 0.
        const int32_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
        if (index >= paletteCount)
          return RefuseBitmapFile(why, QStringLiteral("colour %1 beyond a palette of %2").arg(index).arg(paletteCount));
        rgb = palette[size_t(index)];
      } else if (bits == 16) {
        const uint16_t value = BmpLe16(reinterpret_cast<const char *>(row + x * 2));
        // Repeating the top bits at the bottom spreads 0..31 over the full 0..255: 31 gives 248 |
        // 7 = 255 and 16 gives 128 | 4 = 132.
        const auto five = [](int32_t v) { return (v << 3) | (v >> 2); };
        rgb = qRgb(five((value >> 10) & 31), five((value >> 5) & 31), five(value & 31));
      } else {
        const uint8_t *pixel = row + x * (bits / 8);
        rgb = qRgb(pixel[2], pixel[1], pixel[0]);
      }
      out[0] = uint8_t(qBlue(rgb));
      out[1] = uint8_t(qGreen(rgb));
      out[2] = uint8_t(qRed(rgb));
    }
  }
  return image;
}
