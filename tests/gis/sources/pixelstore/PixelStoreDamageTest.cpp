// Damaged tiles and master rows: blank tiles with one log line, a zero-size store or a clear
// error, never a read outside a buffer.

#include "tests/gis/sources/pixelstore/PixelStoreFixture.h"

#include "tests/support/CapturedMessages.h"
#include "gis/core/GisException.h"
#include "gis/sources/pixelstore/GisPixelStoreTiles.h"
#include "platform/rtl/Stream.h"
#include "platform/system/FaultInjection.h"

#include <QBuffer>
#include <QtEndian>

#include <zlib.h>

namespace {

class PixelStoreDamageTest : public PixelStoreFixture
{
};

// compressBound gives the most room zlib can need, and compress writes the real length back into
// size. Without the final resize the tile would carry zero bytes behind its stream.
QByteArray CompressedPixelStoreRecord(const QByteArray &record)
{
  uLongf size = compressBound(uLong(record.size()));
  QByteArray out(qsizetype(size), '\0');
  compress(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(record.constData()),
           uLong(record.size()));
  out.resize(qsizetype(size));
  return out;
}

// Builds an uncompressed grid record, little-endian: the int32 1, then rows and values per row as
// uint16 at bytes 4 and 6, then the floats from byte 8, float i holding i. The number of floats is
// separate from rows * values so that a record can contradict its own counts: (3, 2, 5) makes 28
// bytes where the counts call for 32.
QByteArray PixelStoreGridRecord(int rows, int values, int floats)
{
  QByteArray record(8 + 4 * floats, '\0');
  qToLittleEndian<int32_t>(1, record.data());
  qToLittleEndian<uint16_t>(uint16_t(rows), record.data() + 4);
  qToLittleEndian<uint16_t>(uint16_t(values), record.data() + 6);
  for (int i = 0; i < floats; ++i)
    qToLittleEndian<float>(float(i), record.data() + 8 + 4 * i);
  return record;
}

TEST_F(PixelStoreDamageTest, DamagedTilesOfEveryEncodingReadBlankAndAreLoggedOnce)
{
  const char *stores[] = {"broken_bmp",  "broken_jpeg24", "broken_jpeg8", "broken_png24",
                          "broken_png8", "broken_png1",   "broken_grid"};
  for (const char *name : stores) {
    SCOPED_TRACE(name);
    auto store = OpenNamed(QLatin1String(name));
    store->SetName(QStringLiteral("Layer ") + QLatin1String(name));
    // The second pass walks the same open store, to show what the first left behind: a cached
    // whole tile and damaged tiles that have already been logged. The message capture is made anew
    // in each pass, so its count belongs to that pass alone.
    for (int pass = 0; pass < 2; ++pass) {
      CapturedMessages log("carteva.gis");
      ScopeLevel(*store, 1);
      // Cleared so that the tile queries counted below are those of this pass only.
      store->Executed.clear();
      int tiles = 0;
      for (store->MoveFirst(); !store->Eof(); store->MoveNext(), ++tiles) {
        TGIS_PixelStoreCell2 *cell = store->CurrentCell();
        // Of the six tiles only the one at the scope's origin is whole; the other five are
        // damaged.
        const bool whole = store->ScopePos() == QPoint(0, 0);
        if (store->IsGrid()) {
          EXPECT_EQ(cell->Grid()->Width(), 512);
          const float value = cell->Grid()->Grid()[300][400];
          // Compares two truth values, so it checks both directions: a damaged tile has no value
          // here, and the whole tile must have one.
          EXPECT_EQ(value == GIS_GRID_NOVALUE, !whole);
        } else {
          EXPECT_EQ(cell->Bitmap()->Width(), 512);
          const QImage image = cell->Bitmap()->Image();
          // Looks at every seventh pixel in both directions and stops at the first that is not
          // black. The mask drops alpha, so transparent black counts as black too.
          bool black = true;
          for (int y = 0; y < 512 && black; y += 7)
            for (int x = 0; x < 512 && black; x += 7)
              black = (image.pixel(x, y) & 0xFFFFFF) == 0;
          EXPECT_EQ(black, !whole) << store->ScopePos().x() << "," << store->ScopePos().y();
        }
      }
      EXPECT_EQ(tiles, 6);
      // Damaged tiles are read again (not cached); only the first pass logs them, once each,
      // naming the store.
      EXPECT_EQ(store->TileQueries(), pass == 0 ? 6 : 5);
      const QStringList messages = log.Messages();
      EXPECT_EQ(messages.size(), pass == 0 ? 5 : 0) << messages.join(QLatin1Char('\n')).toStdString();
      for (const QString &message : messages)
        EXPECT_TRUE(message.contains(QStringLiteral("\"Layer ") + QLatin1String(name) + QLatin1Char('"')));
    }
  }
}

TEST_F(PixelStoreDamageTest, BadMasterRowsGiveAZeroSizeStoreOrSafeLevels)
{
  // An unusable pixel size or a missing master row ends as pixel size 0 and no tiles. A bad level
  // alone leaves the store readable: zero becomes 1, and a huge one is held at 524288, which is 2
  // to the power 19.
  const struct
  {
    const char *store;
    double pixelSize;
    int32_t level;
    int tilesAtLevelOne;
  } cases[] = {
      {"bad_pixel_zero", 0, 1, 0},     {"bad_pixel_negative", 0, 1, 0},       {"bad_pixel_nan", 0, 1, 0},
      {"bad_level_zero", 2.0, 1, 6},   {"bad_level_huge", 2.0, 524288, 6},    {"missing", 0, 1, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.store);
    auto store = OpenNamed(QLatin1String(c.store));
    EXPECT_EQ(store->PixelSize(), c.pixelSize);
    EXPECT_EQ(store->Level(), c.level);
    ScopeLevel(*store, 1);
    int tiles = 0;
    for (store->MoveFirst(); !store->Eof(); store->MoveNext())
      ++tiles;
    EXPECT_EQ(tiles, c.tilesAtLevelOne);
    // Any zoom keeps the walk within the store's tiles and levels.
    store->SetScope(TGIS_Extent{1000, 952, 4072, 3000}, 1e-12);
    // Even at this extreme zoom the scope factor ends at the store's own level, 1 or 524288, while
    // a store of zero size has nothing to walk.
    if (c.pixelSize > 0) {
      EXPECT_FALSE(store->Eof());
      EXPECT_EQ(store->ScopeFactor(), c.level);
    } else {
      EXPECT_TRUE(store->Eof());
    }
  }
  auto missing = OpenNamed(QStringLiteral("missing"));
  EXPECT_EQ(missing->Extent().XMin, 0.0);
  EXPECT_EQ(missing->Extent().XMax, 0.0);
}

TEST_F(PixelStoreDamageTest, AMissingReadOnlyDatabaseIsAClearError)
{
  QTemporaryDir dir;
  const QString database = dir.filePath(QStringLiteral("absent.sqlite"));
  TTestPixelStore store;
  // SQLite creates an absent file when it opens a database for writing, so the last check of this
  // test shows that ReadOnly=True prevented that.
  store.SetPath(ConnectorText(database, QStringLiteral("tiles"), {QStringLiteral("ReadOnly=True")}));
  try {
    store.Open();
    ADD_FAILURE() << "no error";
  } catch (const EGIS_Exception &e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("0085 "))) << e.Message().toStdString();
  }
  // The read-only setting is known from the path even though the open failed.
  EXPECT_TRUE(store.IsReadOnly());
  EXPECT_FALSE(QFile::exists(database));
}

TEST(PixelStoreTileCodecTest, GridTilesInflateToExactlyTheirDeclaredRecord)
{
  // A record is read only if its length fits its counts exactly: 3 rows of 2 values need 8 + 4 * 6
  // = 32 bytes, so 28 and 36 are both refused. The record with 4097 rows agrees with its own
  // counts, so only a limit on the counts can refuse it. With 65535 for both counts the floats
  // alone would take about 17 GB, although only 16 follow.
  const struct
  {
    const char *what;
    QByteArray blob;
    bool read;
  } cases[] = {
      {"whole", CompressedPixelStoreRecord(PixelStoreGridRecord(3, 2, 6)), true},
      {"counts 0", CompressedPixelStoreRecord(PixelStoreGridRecord(0, 512, 0)), false},
      {"values 0", CompressedPixelStoreRecord(PixelStoreGridRecord(512, 0, 0)), false},
      {"counts 65535", CompressedPixelStoreRecord(PixelStoreGridRecord(65535, 65535, 16)), false},
      {"counts 4097", CompressedPixelStoreRecord(PixelStoreGridRecord(4097, 1, 4097)), false},
      {"one value short", CompressedPixelStoreRecord(PixelStoreGridRecord(3, 2, 5)), false},
      {"one value more", CompressedPixelStoreRecord(PixelStoreGridRecord(3, 2, 7)), false},
      {"truncated stream", CompressedPixelStoreRecord(PixelStoreGridRecord(3, 2, 6)).chopped(5), false},
      {"no zlib stream", PixelStoreGridRecord(3, 2, 6), false},
      {"empty", QByteArray(), false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    TGIS_GridClass grid(512, 512);
    // A mark that shows whether a refused tile had already resized or overwritten the caller's
    // grid.
    grid.Grid()[0][0] = 42;
    QString why;
    EXPECT_EQ(GisPixelStoreInflateGridTile(c.blob, grid, why), c.read);
    if (c.read) {
      ASSERT_EQ(grid.Width(), 3);
      ASSERT_EQ(grid.Height(), 2);
      // Row 2, value 1 is float 2 * 2 + 1 = 5, which proves that values are stored row by row.
      EXPECT_EQ(grid.Grid()[2][1], 5.0f);
    } else {
      EXPECT_FALSE(why.isEmpty());
      // Unchanged.
      EXPECT_EQ(grid.Width(), 512);
      EXPECT_EQ(grid.Grid()[0][0], 42.0f);
    }
  }
}

TEST(PixelStoreTileCodecTest, GridRecordsRoundTripThroughStreamsAndFiles)
{
  TGIS_GridClass grid(4, 4);
  grid.Clear();
  grid.Grid()[1][2] = 7.5f;
  TMemoryStream stream;
  grid.SaveToStream(stream);
  EXPECT_EQ(stream.Size(), TGIS_GridClass::RecordSize(4, 4));
  // Saving leaves the position at the end of the stream, so it must go back to the start before
  // the record can be loaded.
  stream.SetPosition(0);
  // Starts at another size, so the grids can be equal only if loading also takes over the 4 by 4
  // size.
  TGIS_GridClass read(1, 1);
  ASSERT_TRUE(read.LoadFromStream(stream));
  EXPECT_EQ(read.Grid(), grid.Grid());
  // A record cut short is refused.
  stream.SetSize(stream.Size() - 1);
  stream.SetPosition(0);
  EXPECT_FALSE(read.LoadFromStream(stream));

  QTemporaryDir dir;
  grid.SaveToFile(dir.filePath(QStringLiteral("grid.bin")));
  QFile file(dir.filePath(QStringLiteral("grid.bin")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.size(), TGIS_GridClass::RecordSize(4, 4));
  file.close();
  // A save whose close loses the bytes says so.
  const TArmedFault lostAtClose(TFaultKind::Close, 1);
  EXPECT_THROW(grid.SaveToFile(dir.filePath(QStringLiteral("grid.bin"))), EWriteError);
  // Confirms that the armed close was reached, so the exception did not come from some other
  // failure to write.
  EXPECT_TRUE(FaultStruck());
}

TEST(PixelStoreTileCodecTest, ImageTilesDeclaringHugePicturesAreNotDecoded)
{
  // Valid pictures of 4097 x 1 pixels: over the limit by one.
  QImage wide(4097, 1, QImage::Format_RGB32);
  wide.fill(Qt::white);
  QByteArray png;
  {
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    wide.save(&buffer, "PNG");
  }
  QString why;
  EXPECT_TRUE(GisPixelStoreDecodeImageTile(gisPixelStoreTypePNG24, png, why).isNull());
  EXPECT_TRUE(why.contains(QStringLiteral("4097")));
  why.clear();
  QImage small(16, 8, QImage::Format_RGB32);
  small.fill(Qt::white);
  QByteArray jpeg;
  {
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "JPEG");
  }
  // The untouched picture has to decode first; otherwise the refusal after the change to its
  // header would prove nothing.
  EXPECT_FALSE(GisPixelStoreDecodeImageTile(gisPixelStoreTypeJPEG24, jpeg, why).isNull());
  // The frame header's height set to 60000.
  const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
  ASSERT_GT(sof, 0);
  // After the two marker bytes come two of length and one of precision, which puts the height at
  // offset 5, high byte first. Only the declared height changes; the picture data stays that of 8
  // rows.
  qToBigEndian<uint16_t>(60000, jpeg.data() + sof + 5);
  EXPECT_TRUE(GisPixelStoreDecodeImageTile(gisPixelStoreTypeJPEG24, jpeg, why).isNull());
  EXPECT_TRUE(why.contains(QStringLiteral("60000")));
  // A grid tile is not a picture, so this type gives a null image.
  EXPECT_TRUE(GisPixelStoreDecodeImageTile(gisPixelStoreTypeGRID, jpeg, why).isNull());
}

} // namespace
