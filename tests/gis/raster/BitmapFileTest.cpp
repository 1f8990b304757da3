// The bitmap file images of stored tiles: written as 24-bit bottom-up files, read with every
// header field checked against the data.

#include "gis/raster/GisBitmapFile.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Gives red, green and blue different formulas, so swapped channels, mirrored columns or flipped
// rows would change the picture. A row takes 5 * 3 = 15 bytes, which makes the file's padding
// visible. The bottom-left pixel (0, 2) has red 0, green 200 and blue 9, the values the round trip
// looks for from offset 54 on.
QImage BitmapFileSample()
{
  QImage image(5, 3, QImage::Format_RGB32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      image.setPixel(x, y, qRgb(40 * x, 100 * y, 7 + x + y));
  return image;
}

// Writes through data(), which detaches a shared QByteArray first, so patching a copy leaves its
// source as it was. The four bytes starting at the offset must already lie inside the array, which
// is not grown here.
void PatchBitmapFile32(QByteArray &bytes, int at, uint32_t value)
{
  qToLittleEndian<uint32_t>(value, bytes.data() + at);
}

TEST(BitmapFileTest, TwentyFourBitFilesRoundTrip)
{
  const QImage sample = BitmapFileSample();
  const QByteArray bytes = GisEncodeBitmapFile(sample);
  // Rows of 5 pixels padded to 16 bytes, bottom-up.
  ASSERT_EQ(bytes.size(), 54 + 3 * 16);
  EXPECT_EQ(bytes.left(2), QByteArray("BM"));
  EXPECT_EQ(qFromLittleEndian<uint32_t>(bytes.constData() + 2), 54u + 48u);
  EXPECT_EQ(qFromLittleEndian<int32_t>(bytes.constData() + 22), 3);
  // The first stored pixel is the bottom-left one, blue first.
  EXPECT_EQ(uint8_t(bytes[54]), 7 + 2);
  EXPECT_EQ(uint8_t(bytes[56]), 0);
  EXPECT_EQ(uint8_t(bytes[55]), 200);
  const QImage read = GisDecodeBitmapFile(bytes.constData(), bytes.size(), 4096);
  ASSERT_FALSE(read.isNull());
  EXPECT_EQ(read.format(), QImage::Format_BGR888);
  // QImage compares formats as well as pixels, so the BGR888 result is converted to the sample's
  // RGB32 before the two can be equal.
  EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), sample);
}

TEST(BitmapFileTest, PalettesTopDownRowsAndOtherDepthsAreRead)
{
  // A 4-bit top-down file of 3 x 2 pixels with a palette of 2 colours.
  QByteArray bytes(54 + 8 + 2 * 4, '\0');
  bytes[0] = 'B';
  bytes[1] = 'M';
  // The pixels start at 62: 14 bytes of file header, 40 of information header and 2 palette
  // entries of 4 bytes. Three pixels of 4 bits need 2 bytes, padded to 4, so the second row starts
  // at 66.
  PatchBitmapFile32(bytes, 10, 62);
  PatchBitmapFile32(bytes, 14, 40);
  PatchBitmapFile32(bytes, 18, 3);
  // A negative height marks rows stored from the top down, so the row at 62 is y = 0 and the one
  // at 66 is y = 1.
  PatchBitmapFile32(bytes, 22, uint32_t(-2));
  qToLittleEndian<uint16_t>(1, bytes.data() + 26);
  qToLittleEndian<uint16_t>(4, bytes.data() + 28);
  // With 2 colours declared, only the indices 0 and 1 are valid although 4 bits could name 16. The
  // refusal at the end of the test depends on this count.
  PatchBitmapFile32(bytes, 46, 2);
  // An entry is stored as blue, green, red and a spare byte, so the little-endian 0x00FF0000 puts
  // 255 into the third byte, the red one.
  PatchBitmapFile32(bytes, 54, 0x00FF0000);  // red
  PatchBitmapFile32(bytes, 58, 0x000000FF);  // blue
  // The high half of a byte is the left pixel: 0x01 is index 0, then index 1.
  bytes[62] = char(0x01);                     // red, blue
  bytes[63] = char(0x00);                     // red
  bytes[66] = char(0x10);                     // blue, red
  const QImage read = GisDecodeBitmapFile(bytes.constData(), bytes.size(), 4096);
  ASSERT_FALSE(read.isNull());
  EXPECT_EQ(read.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(read.pixel(1, 0), qRgb(0, 0, 255));
  EXPECT_EQ(read.pixel(0, 1), qRgb(0, 0, 255));
  EXPECT_EQ(read.pixel(1, 1), qRgb(255, 0, 0));
  // The same pixel index beyond the palette: refused, not read past it.
  bytes[63] = char(0x20);
  QString why;
  EXPECT_TRUE(GisDecodeBitmapFile(bytes.constData(), bytes.size(), 4096, &why).isNull());
  EXPECT_TRUE(why.contains(QStringLiteral("beyond a palette")));
}

// A 4-bit file of 3 x 2 pixels (rows bottom-up: red blue red, then blue red green) with an OS/2
// information header of the size and a palette of the colours given, entries of entryBytes.
QByteArray Os2BitmapFile(int headerSize, int entryBytes, int colours)
{
  // No count of colours is written into the header, so a short palette shows only in the distance
  // to the data. A 12-byte header with 3 entries of 3 bytes has its palette at 26 and its pixels
  // at 26 + 9 = 35.
  const int paletteStart = 14 + headerSize;
  const int dataOffset = paletteStart + colours * entryBytes;
  QByteArray bytes(dataOffset + 2 * 4, '\0');
  bytes[0] = 'B';
  bytes[1] = 'M';
  PatchBitmapFile32(bytes, 10, uint32_t(dataOffset));
  PatchBitmapFile32(bytes, 14, uint32_t(headerSize));
  // The 12-byte header holds width and height as 16-bit numbers, which puts the depth at 24. The
  // longer ones use 32-bit sizes with the depth at 28, the last two bytes of a 16-byte header, as
  // 14 + 16 = 30.
  if (headerSize == 12) {
    qToLittleEndian<uint16_t>(3, bytes.data() + 18);
    qToLittleEndian<uint16_t>(2, bytes.data() + 20);
    qToLittleEndian<uint16_t>(1, bytes.data() + 22);
    qToLittleEndian<uint16_t>(4, bytes.data() + 24);
  } else {
    PatchBitmapFile32(bytes, 18, 3);
    PatchBitmapFile32(bytes, 22, 2);
    qToLittleEndian<uint16_t>(1, bytes.data() + 26);
    qToLittleEndian<uint16_t>(4, bytes.data() + 28);
  }
  const uint8_t palette[3][3] = {{0, 0, 255}, {255, 0, 0}, {0, 255, 0}}; // blue, green, red: red, blue, green
  // Only the colours the pixels use are filled in; with 16 entries the other 13 stay black.
  for (int i = 0; i < std::min(colours, 3); ++i)
    for (int k = 0; k < 3; ++k)
      bytes[paletteStart + i * entryBytes + k] = char(palette[i][k]);
  bytes[dataOffset] = char(0x01);     // bottom row: red, blue
  bytes[dataOffset + 1] = char(0x00); // red
  bytes[dataOffset + 4] = char(0x10); // top row: blue, red
  bytes[dataOffset + 5] = char(0x20);
  return bytes;
}

TEST(BitmapFileTest, Os2HeadersAreRead)
{
  const struct
  {
    const char *what;
    int headerSize, entryBytes, colours;
  } cases[] = {
      {"OS/2 1.x, 12 bytes, 3-byte entries", 12, 3, 16},
      {"OS/2 1.x with the three colours it uses", 12, 3, 3},
      {"OS/2 2.x, 16 bytes", 16, 4, 16},
      {"OS/2 2.x, 16 bytes, the three colours it uses", 16, 4, 3},
      {"OS/2 2.x, 64 bytes", 64, 4, 16},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray bytes = Os2BitmapFile(c.headerSize, c.entryBytes, c.colours);
    QString why;
    const QImage read = GisDecodeBitmapFile(bytes.constData(), bytes.size(), 4096, &why);
    ASSERT_FALSE(read.isNull()) << why.toStdString();
    ASSERT_EQ(read.size(), QSize(3, 2));
    // Rows are stored bottom-up, so y = 0 comes from the second stored row, bytes 0x10 and 0x20:
    // indices 1, 0 and 2, which are blue, red and green.
    EXPECT_EQ(read.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(read.pixel(1, 0), qRgb(255, 0, 0));
    EXPECT_EQ(read.pixel(2, 0), qRgb(0, 255, 0));
    EXPECT_EQ(read.pixel(0, 1), qRgb(255, 0, 0));
    EXPECT_EQ(read.pixel(1, 1), qRgb(0, 0, 255));
    EXPECT_EQ(read.pixel(2, 1), qRgb(255, 0, 0));
  }
}

TEST(BitmapFileTest, HeadersOfNoKnownSizeAreRefusedNamingTheHeader)
{
  // Apart from the size field the file is one that is read. Comparing the whole message shows that
  // the header size caused the refusal and not some later check.
  for (int size : {0, 8, 13, 15}) {
    QByteArray bytes = Os2BitmapFile(16, 4, 16);
    PatchBitmapFile32(bytes, 14, uint32_t(size));
    QString why;
    EXPECT_TRUE(GisDecodeBitmapFile(bytes.constData(), bytes.size(), 4096, &why).isNull()) << size;
    EXPECT_EQ(why, QStringLiteral("information header of %1 bytes, of no known kind").arg(size));
  }
}

TEST(BitmapFileTest, HeadersThatReachBeyondTheDataAreRefused)
{
  // The undamaged file has 54 + 48 = 102 bytes. A header size of 12 is a kind that is read, so
  // that case fails by its other fields: taken as 16-bit numbers at 20 and 24, height and depth
  // are the upper halves of 5 and 3, both 0.
  const QByteArray whole = GisEncodeBitmapFile(BitmapFileSample());
  const struct
  {
    const char *what;
    std::function<void(QByteArray &)> damage;
  } cases[] = {
      {"empty", [](QByteArray &b) { b.clear(); }},
      {"header only", [](QByteArray &b) { b.truncate(53); }},
      {"no signature", [](QByteArray &b) { b[0] = 'X'; }},
      {"rows cut short", [](QByteArray &b) { b.chop(1); }},
      {"data offset beyond the data", [](QByteArray &b) { PatchBitmapFile32(b, 10, 0x7FFFFFF0); }},
      {"data offset inside the header", [](QByteArray &b) { PatchBitmapFile32(b, 10, 20); }},
      {"information header beyond the data", [](QByteArray &b) { PatchBitmapFile32(b, 14, 0xFFFFFF00); }},
      {"information header too small", [](QByteArray &b) { PatchBitmapFile32(b, 14, 12); }},
      {"width 0", [](QByteArray &b) { PatchBitmapFile32(b, 18, 0); }},
      {"negative width", [](QByteArray &b) { PatchBitmapFile32(b, 18, uint32_t(-5)); }},
      {"height 65535", [](QByteArray &b) { PatchBitmapFile32(b, 22, 65535); }},
      {"width above the limit", [](QByteArray &b) { PatchBitmapFile32(b, 18, 4097); }},
      {"height of the smallest integer", [](QByteArray &b) { PatchBitmapFile32(b, 22, 0x80000000u); }},
      {"compressed", [](QByteArray &b) { PatchBitmapFile32(b, 30, 1); }},
      {"7 bits", [](QByteArray &b) { qToLittleEndian<uint16_t>(7, b.data() + 28); }},
      {"8 bits without room for a palette", [](QByteArray &b) { qToLittleEndian<uint16_t>(8, b.data() + 28); }},
      {"palette larger than the depth", [](QByteArray &b) {
         // One bit can name 2 colours, so a palette of 3 contradicts the depth.
         qToLittleEndian<uint16_t>(1, b.data() + 28);
         PatchBitmapFile32(b, 46, 3);
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    QByteArray bytes = whole;
    c.damage(bytes);
    QString why;
    EXPECT_TRUE(GisDecodeBitmapFile(bytes.constData(), bytes.size(), 4096, &why).isNull());
    EXPECT_FALSE(why.isEmpty());
  }
  // The size of 100 claims data that a null pointer cannot hold, so the pointer itself has to be
  // checked.
  EXPECT_TRUE(GisDecodeBitmapFile(nullptr, 100, 4096).isNull());
}

} // namespace
