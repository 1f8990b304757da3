// Opening the script-made stores and decoding their tiles against the script's references.

#include "tests/gis/sources/pixelstore/PixelStoreFixture.h"

#include <QtEndian>

#include <cstdlib>
#include <cstring>
#include <tuple>

namespace {

// Checks, for each tile encoding, that a store opens with the right master data and that its tiles
// come out right, whether stored, empty or absent. The tests loop over one table pairing a store's
// name with the type it must report, and that type also decides whether a cell is judged as a grid
// or as a bitmap. SetScope picks the level and the extent, MoveFirst, MoveNext and Eof walk the
// tiles, and CurrentCell gives the tile reached. The record of executed statements lasts from walk
// to walk, so it is cleared before a pass whose tile queries are counted.
struct PixelStoreKind
{
  const char *store;
  TGIS_PixelStoreType2 type;
};

// The name serves as the store's table name and as the prefix of its reference files, so the two
// must stay in step.
const PixelStoreKind kPixelStoreKinds[] = {
    {"ortho_bmp", gisPixelStoreTypeBMP},     {"ortho_jpeg24", gisPixelStoreTypeJPEG24},
    {"ortho_jpeg8", gisPixelStoreTypeJPEG8}, {"ortho_png24", gisPixelStoreTypePNG24},
    {"ortho_png8", gisPixelStoreTypePNG8},   {"ortho_png1", gisPixelStoreTypePNG1},
    {"relief_grid", gisPixelStoreTypeGRID},
};

// The tiles the script stores (level, row, column); the empty and the absent one are blank.
const std::tuple<int, int, int> kStoredTiles[] = {{1, 0, 0}, {1, 0, 1}, {1, 0, 2}, {1, 1, 0},
                                                  {2, 0, 0}, {2, 0, 1}, {4, 0, 0}};

// Largest and mean difference of a tile bitmap's pixels from RGB reference bytes.
struct TPixelDifference
{
  int largest = 0;
  double mean = 0;
};

// Both sides are compared as 8-bit RGB triples, so the tile's own pixel format does not matter.
// The mean is taken over channel bytes, not over pixels.
TPixelDifference CompareTileWithReference(const QImage &tile, const QByteArray &reference)
{
  TPixelDifference result;
  if (reference.size() != qsizetype(tile.width()) * tile.height() * 3) {
    // 256 is one more than two bytes can differ, so a reference of the wrong size fails the limit
    // for exact and JPEG tiles alike.
    result.largest = 256;
    return result;
  }
  const QImage rgb = tile.convertToFormat(QImage::Format_RGB888);
  int64_t sum = 0;
  for (int y = 0; y < rgb.height(); ++y) {
    const uint8_t *row = rgb.constScanLine(y);
    // The reference is packed without gaps while QImage may pad its scan lines, so the start of
    // each row is found separately on both sides.
    const auto *expected = reinterpret_cast<const uint8_t *>(reference.constData()) + qsizetype(y) * rgb.width() * 3;
    for (int i = 0; i < rgb.width() * 3; ++i) {
      const int d = std::abs(int(row[i]) - int(expected[i]));
      result.largest = std::max(result.largest, d);
      sum += d;
    }
  }
  result.mean = double(sum) / double(reference.size());
  return result;
}

// Alpha is masked out on both sides. An image without pixels counts as solid, so a caller has to
// check the size as well.
bool TileIsSolid(const QImage &tile, QRgb colour)
{
  const QImage rgb = tile.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < rgb.height(); ++y)
    for (int x = 0; x < rgb.width(); ++x)
      if ((rgb.pixel(x, y) & 0xFFFFFF) != (colour & 0xFFFFFF))
        return false;
  return true;
}

class PixelStoreReadTest : public PixelStoreFixture
{
};

TEST_F(PixelStoreReadTest, OpenReadsTheMasterRowOfEveryEncoding)
{
  for (const PixelStoreKind &kind : kPixelStoreKinds) {
    SCOPED_TRACE(kind.store);
    auto store = OpenNamed(QLatin1String(kind.store));
    // The extent is 3072 by 2048 map units; at two units a pixel that is 1536 by 1024 pixels, or 3
    // by 2 tiles of 512 at level 1.
    EXPECT_DOUBLE_EQ(store->Extent().XMin, 1000.0);
    EXPECT_DOUBLE_EQ(store->Extent().XMax, 4072.0);
    EXPECT_DOUBLE_EQ(store->Extent().YMin, 952.0);
    EXPECT_DOUBLE_EQ(store->Extent().YMax, 3000.0);
    EXPECT_DOUBLE_EQ(store->PixelSize(), 2.0);
    EXPECT_EQ(store->ImageType(), kind.type);
    EXPECT_EQ(store->IsGrid(), kind.type == gisPixelStoreTypeGRID);
    EXPECT_EQ(store->Compression(), 85);
    // The coarsest level: a tile spans 1024 units at level 1 and 4096 at level 4, where a single
    // tile covers the store.
    EXPECT_EQ(store->Level(), 4);
    EXPECT_TRUE(store->WKT().startsWith(QStringLiteral("PROJCS[\"Test grid\"")));
    EXPECT_EQ(store->Table(), QLatin1String(kind.store));
    EXPECT_EQ(store->TableMaster(), QStringLiteral("zazGISPixelStore2"));
  }
}

TEST_F(PixelStoreReadTest, DetectStorageTellsTheKindOfAConnector)
{
  const QString other = StorePath(QStringLiteral("native.dudiz"));
  {
    // The inner block closes the file, so its text is written out before DetectStorage is given
    // the path.
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[VarovEDE Layer]\r\nStorage=Native\r\nLayer=x\r\nDialect=SQLITE\r\nSqlite=stores.sqlite\r\n");
  }
  const QString database = StorePath(QStringLiteral("stores.sqlite"));
  // A case is the path of a connector file or the connector text itself. Storage matches in either
  // letter case, and the last text parts its lines with a backslash and an n instead of real line
  // breaks.
  const struct
  {
    QString path;
    // 3 stands for SQLite, 2 for DriverName, 4 for ADONET and 1 for ADO64 or a connector file that
    // does not exist. Another Storage value gives 0, whatever connection key follows it.
    int32_t answer;
  } cases[] = {
      {StorePath(QStringLiteral("ortho_bmp.dudiz")), 3},
      {StorePath(QStringLiteral("not_made_yet.dudiz")), 1},
      {other, 0},
      {ConnectorText(database, QStringLiteral("ortho_bmp")), 3},
      {QStringLiteral("Storage=PixelStore2\r\nLayer=a\r\nDriverName=PG"), 2},
      {QStringLiteral("Storage=pixelstore2\r\nLayer=a\r\nADO64=Provider=x"), 1},
      {QStringLiteral("Storage=PixelStore2\r\nLayer=a\r\nADONET=x"), 4},
      {QStringLiteral("Storage=Native\r\nLayer=a\r\nSqlite=x.sqlite"), 0},
      {QStringLiteral("Storage=Native\r\nLayer=a\r\nADO=Provider=x"), 0},
      {QStringLiteral("Storage=PixelStore2\\nLayer=a\\nSqlite=x.sqlite"), 3},
  };
  TGIS_FilePixelStoreSqlite2 store;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    EXPECT_EQ(store.DetectStorage(c.path), c.answer);
    // This class recognizes a path only when the answer is 3.
    EXPECT_EQ(store.Prerecognize(c.path), c.answer == 3);
  }
}

TEST_F(PixelStoreReadTest, DecodedTilesEqualTheScriptsReferences)
{
  for (const PixelStoreKind &kind : kPixelStoreKinds) {
    auto store = OpenNamed(QLatin1String(kind.store));
    for (const auto &[level, row, column] : kStoredTiles) {
      SCOPED_TRACE(QStringLiteral("%1 level %2 row %3 column %4").arg(kind.store).arg(level).arg(row).arg(column).toStdString());
      // Reference names put the row before the column, whereas CellExtent takes the column first.
      const QString name = QStringLiteral("%1_%2_%3_%4").arg(kind.store).arg(level).arg(row).arg(column);
      // The walk over exactly that tile's extent at its level.
      const TGIS_Extent tile = store->CellExtent(level, column, row);
      // One map unit comes off each side so that no neighbouring tile is touched. The negative
      // zoom names the level: -1.0 / 4 = -0.25 asks for level 4.
      store->SetScope(TGIS_Extent{tile.XMin + 1, tile.YMin + 1, tile.XMax - 1, tile.YMax - 1}, -1.0 / level);
      store->MoveFirst();
      ASSERT_FALSE(store->Eof());
      TGIS_PixelStoreCell2 *cell = store->CurrentCell();
      EXPECT_EQ(cell->Extent().XMin, tile.XMin);
      EXPECT_EQ(cell->Extent().YMax, tile.YMax);
      if (kind.type == gisPixelStoreTypeGRID) {
        const QByteArray reference = ReadReference(name + QStringLiteral(".f32"));
        ASSERT_EQ(reference.size(), 512 * 512 * 4);
        ASSERT_EQ(cell->Grid()->Width(), 512);
        // Mismatches are counted and checked once, since an expectation per value could print
        // 262144 failures for one tile.
        int mismatches = 0;
        for (int r = 0; r < 512; ++r)
          for (int c = 0; c < 512; ++c)
            if (cell->Grid()->Grid()[r][c] != qFromLittleEndian<float>(reference.constData() + (r * 512 + c) * 4))
              ++mismatches;
        EXPECT_EQ(mismatches, 0);
        // The corner without data, and values beyond the grid.
        if (row == 0 && column == 0) {
          EXPECT_EQ(cell->Grid()->Grid()[0][0], GIS_GRID_NOVALUE);
        }
        // Column 1 at level 2 starts at x = 3048 with 4 units a pixel, so the store's edge at 4072
        // falls at pixel 256 and pixel 300 lies beyond it.
        if (level == 2 && column == 1) {
          EXPECT_EQ(cell->Grid()->Grid()[10][300], GIS_GRID_NOVALUE);
        }
        // The cell's stream is the uncompressed grid record.
        EXPECT_EQ(cell->Stream().Size(), 8 + 512 * 512 * 4);
      } else {
        const TPixelDifference d = CompareTileWithReference(cell->Bitmap()->Image(), ReadReference(name + QStringLiteral(".rgb")));
        const bool jpeg = kind.type == gisPixelStoreTypeJPEG24 || kind.type == gisPixelStoreTypeJPEG8;
        // JPEG is lossy, so a channel may be off by up to 4; the other encodings must match
        // exactly. The mean is tested with a strict less-than, hence 1e-9 and not 0.
        EXPECT_LE(d.largest, jpeg ? 4 : 0);
        EXPECT_LT(d.mean, jpeg ? 1.0 : 1e-9);
        // The cell's stream is the tile as a 24-bit bitmap file image.
        EXPECT_EQ(cell->Stream().Size(), 54 + 512 * 512 * 3);
      }
      // Reaching the end after one step proves that the scope held this tile alone.
      store->MoveNext();
      EXPECT_TRUE(store->Eof());
    }
  }
}

TEST_F(PixelStoreReadTest, AbsentAndEmptyTilesAreBlankAndAbsentOnesAreNotCached)
{
  for (const PixelStoreKind &kind : kPixelStoreKinds) {
    SCOPED_TRACE(kind.store);
    auto store = OpenNamed(QLatin1String(kind.store));
    // Blank bitmap tiles take this colour, which tells them from a bitmap merely left black or
    // white.
    store->SetColor(clRed);
    // Row 1 at level 1: columns 1 (an empty blob) and 2 (no row).
    for (int pass = 0; pass < 2; ++pass) {
      store->Executed.clear();
      TGIS_Extent both = store->CellExtent(1, 1, 1);
      // The scope joins two neighbouring tiles; its right edge is pulled in by one unit to keep
      // column 3 out.
      both.XMax = store->CellExtent(1, 2, 1).XMax - 1;
      store->SetScope(both, -1.0);
      int tiles = 0;
      for (store->MoveFirst(); !store->Eof(); store->MoveNext(), ++tiles) {
        TGIS_PixelStoreCell2 *cell = store->CurrentCell();
        if (kind.type == gisPixelStoreTypeGRID) {
          EXPECT_EQ(cell->Grid()->Grid()[17][300], GIS_GRID_NOVALUE);
          EXPECT_EQ(cell->Grid()->Grid()[511][511], GIS_GRID_NOVALUE);
        } else {
          EXPECT_TRUE(TileIsSolid(cell->Bitmap()->Image(), qRgb(255, 0, 0)));
          EXPECT_EQ(cell->Bitmap()->Width(), 512);
        }
      }
      EXPECT_EQ(tiles, 2);
      // The absent tile is asked for again; the empty blob came from the cache.
      EXPECT_EQ(store->TileQueries(), pass == 0 ? 2 : 1);
    }
  }
}

} // namespace
