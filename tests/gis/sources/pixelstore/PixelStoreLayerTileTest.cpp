// The bitmap file image of a tile is checked before the layer presents it: a damaged header makes
// the tile blank with one log line, never a read outside the stream or the palette.

#include "tests/gis/sources/pixelstore/PixelStoreLayerFixture.h"

#include "tests/support/CapturedMessages.h"

#include <QtEndian>

namespace {

using PixelStoreLayerTile = PixelStoreLayerFixture;

// A bitmap file image: headers with the values given, then the bytes up to the size.
QByteArray TileStreamBytes(uint32_t offset, int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                           int64_t size)
{
  QByteArray bytes(qsizetype(std::max<int64_t>(size, 54)), '\x5A');
  bytes[0] = 'B';
  bytes[1] = 'M';
  auto put32 = [&](int at, uint32_t value) { qToLittleEndian(value, bytes.data() + at); };
  auto put16 = [&](int at, uint16_t value) { qToLittleEndian(value, bytes.data() + at); };
  put32(2, uint32_t(size));
  put32(10, offset);
  put32(14, 40);
  put32(18, uint32_t(width));
  put32(22, uint32_t(height));
  put16(26, 1);
  put16(28, bits);
  put32(30, compression);
  put32(46, 0);
  bytes.resize(qsizetype(size));
  return bytes;
}

} // namespace

TEST_F(PixelStoreLayerTile, DamagedTileHeadersGiveBlankTilesAndOneLogLineEach)
{
  {
    auto store = NewStore(QStringLiteral("photo"), 1300, 900, 100);
    WriteImage(*store, SeededImage(1536, 1024, 5));
  }
  auto layer = OpenStoreLayer(QStringLiteral("photo"));
  TGIS_FilePixelStoreAbstract2 *store = layer->Store();
  const int64_t whole = 54 + int64_t(512) * 512 * 3;
  struct TTileCase
  {
    const char *What;
    QByteArray Stream;
    bool Blank;
  } cases[] = {
      {"offset inside the headers", TileStreamBytes(20, 512, 512, 24, 0, whole), true},
      {"palette beyond 1,024 bytes", TileStreamBytes(54 + 1024 + 4, 512, 512, 24, 0, whole + 2000), true},
      {"offset beyond the stream", TileStreamBytes(1000, 512, 512, 24, 0, 900), true},
      {"16 bits a pixel", TileStreamBytes(54, 512, 512, 16, 0, whole), true},
      {"compressed rows", TileStreamBytes(54 + 1024, 512, 512, 8, 1, 54 + 1024 + 512 * 512), true},
      {"rows beyond the stream", TileStreamBytes(54, 512, 512, 24, 0, whole - 3000), true},
  };
  store->SetScope(store->Extent(), -1);
  store->MoveFirst();
  CapturedMessages log("carteva.gis");
  int position = 0;
  for (const TTileCase &c : cases) {
    SCOPED_TRACE(c.What);
    ASSERT_FALSE(store->Eof());
    TGIS_MemoryStream &stream = store->CurrentCell()->Stream();
    stream.Clear();
    stream.WriteBuffer(c.Stream.constData(), c.Stream.size());
    layer->PrepareCell();
    uint8_t row[30];
    std::memset(row, 0x77, sizeof row);
    ASSERT_EQ(layer->ReadBitmapLine(row, 3, 0, 30), 30);
    if (c.Blank) {
      for (const uint8_t byte : row)
        EXPECT_EQ(byte, 0);
    }
    EXPECT_EQ(int(log.Messages().size()), ++position);
    EXPECT_TRUE(log.Messages().back().contains(QStringLiteral("damaged")));
    // The same tile again: blank, and no second line.
    layer->PrepareCell();
    EXPECT_EQ(int(log.Messages().size()), position);
    store->MoveNext();
  }

  // A sound 8-bit header with a full palette presents the tile's own pixels.
  store->SetScope(store->Extent(), -1);
  store->MoveFirst();
  const QImage tile = store->CurrentCell()->Bitmap()->Image().convertToFormat(QImage::Format_BGR888);
  const QByteArray sound = TileStreamBytes(54 + 1024, 512, 512, 8, 0, 54 + 1024 + 512 * 512);
  store->CurrentCell()->Stream().Clear();
  store->CurrentCell()->Stream().WriteBuffer(sound.constData(), sound.size());
  layer->PrepareCell();
  uint8_t row[30];
  ASSERT_EQ(layer->ReadBitmapLine(row, 3, 0, 30), 30);
  EXPECT_EQ(std::memcmp(row, tile.constScanLine(3), 30), 0);
}
