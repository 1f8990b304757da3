// Choosing the level and the tiles of an extent, and the tile cache.

#include "tests/gis/sources/pixelstore/PixelStoreFixture.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/raster/GisBitmapFile.h"
#include "gis/sources/sql/GisSqlFormat.h"

namespace {

// Checks how a zoom and an extent turn into a level and a run of tiles, and which of those tiles
// still cost a query. SetScope makes the choice, the walk visits the tiles in order, and
// TileQueries counts the lookups recorded in Executed, which must therefore be cleared before each
// counted walk. Cached tiles outlive a change of scope, so the order of earlier walks decides what
// a later one costs.
class PixelStoreScopeTest : public PixelStoreFixture
{
};

// The tiles of a walk as (column, row) pairs.
QList<QPoint> WalkedPixelStoreTiles(TGIS_FilePixelStoreAbstract2 &store)
{
  // ScopePos has the column in x and the row in y.
  QList<QPoint> tiles;
  for (store.MoveFirst(); !store.Eof(); store.MoveNext())
    tiles.append(store.ScopePos());
  return tiles;
}

TEST_F(PixelStoreScopeTest, APositiveZoomPicksTheCoarsestLevelNotCoarserThanAScreenPixel)
{
  // A screen pixel covers 1 / zoom map units and a level's pixel 2 * factor. Zoom 0.4 gives 2.5
  // units, less than the 4 of level 2, so level 1 stays; 0.25 gives exactly 4 and takes level 2.
  // Past either end of the range the finest or the coarsest level is used.
  auto store = OpenNamed(QStringLiteral("ortho_png24"));
  // Pixel size 2, levels 1 to 4: screen pixels per map unit and the level chosen.
  const struct
  {
    double zoom;
    int32_t factor;
  } cases[] = {
      {100.0, 1}, {0.5, 1}, {0.4, 1}, {0.25, 2}, {0.2, 2}, {0.125, 4}, {0.01, 4}, {1e-9, 4},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.zoom);
    store->SetScope(store->Extent(), c.zoom);
    ASSERT_FALSE(store->Eof());
    EXPECT_EQ(store->ScopeFactor(), c.factor);
  }
  // The store's whole extent at each level.
  const struct
  {
    // Partly filled tiles count in full: the 3 columns of level 1 need 2 at level 2.
    int32_t factor;
    int32_t columns;
    int32_t rows;
  } sizes[] = {{1, 3, 2}, {2, 2, 1}, {4, 1, 1}};
  for (const auto &s : sizes) {
    ScopeLevel(*store, s.factor);
    EXPECT_EQ(store->ScopeFactor(), s.factor);
    EXPECT_EQ(WalkedPixelStoreTiles(*store).size(), s.columns * s.rows);
  }
}

TEST_F(PixelStoreScopeTest, EmptyExtentsGiveAnEmptyWalk)
{
  auto store = OpenNamed(QStringLiteral("ortho_bmp"));
  // In order: no extent, zero width, zero height, and XMin greater than XMax.
  const TGIS_Extent empties[] = {GisNoExtent(), TGIS_Extent{2000, 1500, 2000, 2500}, TGIS_Extent{2000, 1500, 2500, 1500},
                                 TGIS_Extent{3000, 1500, 2000, 2500}};
  for (const TGIS_Extent &extent : empties) {
    store->Executed.clear();
    store->SetScope(extent, 1.0);
    // The walk is at its end even before MoveFirst, which must not revive it.
    EXPECT_TRUE(store->Eof());
    store->MoveFirst();
    EXPECT_TRUE(store->Eof());
    EXPECT_EQ(store->TileQueries(), 0);
  }
}

TEST_F(PixelStoreScopeTest, AnExtentWithinATenMillionthOfATileOfABoundaryKeepsToItsTiles)
{
  auto store = OpenNamed(QStringLiteral("ortho_bmp"));
  const struct
  {
    double grow;  // tiles added on every side of tile (1, 0)
    int tiles;
  } cases[] = {{0.0, 1}, {5e-8, 1}, {-5e-8, 1}, {-0.25, 1}, {5e-7, 9}, {0.01, 9}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.grow);
    // Growing by 5e-8 of a tile stays within the tolerance; 5e-7 goes past it and adds a neighbour
    // on every side, 3 x 3 = 9, row -1 above the store included.
    store->SetScope(TileExtent(*store, 1, 0, c.grow), -1.0);
    const QList<QPoint> tiles = WalkedPixelStoreTiles(*store);
    EXPECT_EQ(tiles.size(), c.tiles);
    if (c.tiles == 1) {
      EXPECT_EQ(tiles.value(0), QPoint(1, 0));
    }
  }
  // The walk goes row by row, left to right; tiles beyond the store are part of it.
  store->SetScope(TGIS_Extent{0, 0, 3000, 3000}, -1.0);
  // Tiles of 1024 units count from the corner (1000, 3000). In x the extent runs from -0.98 to
  // 1.95 tiles, giving columns -1 to 1; downwards it runs from 0 to 2.93, giving rows 0 to 2.
  // Index 3 therefore starts the second row.
  const QList<QPoint> tiles = WalkedPixelStoreTiles(*store);
  ASSERT_EQ(tiles.size(), 3 * 3);
  EXPECT_EQ(tiles.first(), QPoint(-1, 0));
  EXPECT_EQ(tiles[1], QPoint(0, 0));
  EXPECT_EQ(tiles[3], QPoint(-1, 1));
}

TEST_F(PixelStoreScopeTest, TileEdgesRoundWithATolerance)
{
  // A value within about 1e-7 of a whole number counts as that number: 2.0 + 5e-8 rounds up to 2,
  // but 2.0 + 2e-7 to 3. Negative values go down to the true floor, -0.5 to -1, not toward zero.
  const struct
  {
    double value;
    int64_t down;
    int64_t up;
  } cases[] = {{2.0, 2, 2}, {2.0 + 5e-8, 2, 2}, {2.0 - 5e-8, 2, 2}, {2.0 + 2e-7, 2, 3},
               {2.0 - 2e-7, 1, 2}, {2.5, 2, 3},       {-0.5, -1, 0},      {0.0, 0, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(GisPixelStoreFloorTile(c.value), c.down);
    EXPECT_EQ(GisPixelStoreCeilTile(c.value), c.up);
  }
}

TEST_F(PixelStoreScopeTest, ASecondWalkOverTheSameScopeRunsNoTileQuery)
{
  auto store = OpenNamed(QStringLiteral("ortho_jpeg24"));
  ScopeLevel(*store, 1);
  store->Executed.clear();
  const QList<QPoint> first = WalkedPixelStoreTiles(*store);
  EXPECT_EQ(store->TileQueries(), 6);
  ScopeLevel(*store, 1);
  store->Executed.clear();
  EXPECT_EQ(WalkedPixelStoreTiles(*store), first);
  // Only the absent tile is asked for again.
  EXPECT_EQ(store->TileQueries(), 1);
  // The four stored tiles and the empty blob have entries; the absent tile leaves none.
  EXPECT_EQ(store->Cache().Count(), 5);
}

TEST_F(PixelStoreScopeTest, TheLeastRecentlyUsedTileLeavesAFullCache)
{
  // A store of 5 x 4 tiles, each a small bitmap of its own colour.
  QTemporaryDir dir;
  const QString connector = ConnectorText(dir.filePath(QStringLiteral("cache.sqlite")), QStringLiteral("cache_tiles"));
  {
    TTestPixelStore maker;
    maker.SetPath(connector);
    maker.Connect();
    maker.CreateMasterTable();
    // 2560 by 2048 units at pixel size 1 make 5 by 4 tiles of 512.
    maker.CreateStoreTables(TGIS_Extent{0, 0, 2560, 2048}, gisPixelStoreTypeBMP, 50, 1.0, QString());
    for (int row = 0; row < 4; ++row)
      for (int column = 0; column < 5; ++column) {
        QImage tile(4, 4, QImage::Format_RGB32);
        // Red carries the column and green the row, so walkRow notices a tile handed out for the
        // wrong position.
        tile.fill(qRgb(10 * column, 10 * row, 200));
        maker.Engine()->sqlExec(QStringLiteral("INSERT INTO cache_tiles VALUES (?,?,?,?)"),
                                {Variant(1), Variant(row), Variant(column),
                                 Variant::FromBytes(GisEncodeBitmapFile(tile))});
      }
    maker.Disconnect();
  }
  auto store = OpenStore(connector);
  // 15 places hold three of the four rows of five tiles.
  store->Cache().SetMaxSize(15);
  const auto walkRow = [&](int row) {
    store->Executed.clear();
    // Rows count down from y = 2048: row 1 spans 1024 to 1536, drawn in here by one unit to leave
    // its neighbours out.
    store->SetScope(TGIS_Extent{1, 2048 - 512.0 * (row + 1) + 1, 2559, 2048 - 512.0 * row - 1}, -1.0);
    for (store->MoveFirst(); !store->Eof(); store->MoveNext())
      EXPECT_EQ(store->CurrentCell()->Bitmap()->Image().pixel(1, 1) & 0xFFFFFF,
                qRgb(10 * store->ScopePos().x(), 10 * row, 200) & 0xFFFFFF);
    return store->TileQueries();
  };
  ScopeLevel(*store, 1);
  store->Executed.clear();
  EXPECT_EQ(WalkedPixelStoreTiles(*store).size(), 20);
  EXPECT_EQ(store->TileQueries(), 20);
  EXPECT_EQ(store->Cache().Count(), 15);
  // The last three rows are cached; the first row was evicted.
  EXPECT_EQ(walkRow(3), 0);
  // Walking rows 3 and 1 renews them without a query, which leaves row 2 the oldest when row 0
  // needs five places.
  EXPECT_EQ(walkRow(1), 0);
  EXPECT_EQ(walkRow(0), 5);
  // Row 0 took the places of the least recently used: row 2.
  EXPECT_EQ(walkRow(3), 0);
  EXPECT_EQ(walkRow(2), 5);
}

TEST_F(PixelStoreScopeTest, TheCacheIsSizedForTwoScreensOfTiles)
{
  // 1920 by 1080 pixels can touch 5 by 4 tiles of 512, and two such screens make 40; 800 by 600
  // gives 2 * 3 * 3 = 18. A screen of no size still gets 15.
  EXPECT_EQ(T_lruList::MaxSizeForScreen(1920, 1080), 40);
  EXPECT_EQ(T_lruList::MaxSizeForScreen(800, 600), 18);
  EXPECT_EQ(T_lruList::MaxSizeForScreen(0, 0), 15);
  TTestPixelStore store;
  EXPECT_GE(store.Cache().MaxSize(), 15);
  // The minimum of 15 does not bind SetMaxSize, which turns a negative size into 0.
  store.Cache().SetMaxSize(-3);
  EXPECT_EQ(store.Cache().MaxSize(), 0);
}

} // namespace
