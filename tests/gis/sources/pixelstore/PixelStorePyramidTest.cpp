// The level pyramid FinalizeWrite builds: which tiles each level holds, their pixels and values,
// the progress it reports and what an abort leaves.

#include "tests/gis/sources/pixelstore/PixelStoreWriterFixture.h"

#include <tuple>

namespace {

struct PyramidBusyCall
{
  int32_t pos;
  int32_t end;
  bool abort;
  bool operator==(const PyramidBusyCall &) const = default;
};

// The source padded with black to whole tiles and halved level by level with the 2 x 2 average
// (channel sums of four, rounded half up), computed pixel by pixel from the source alone.
QImage PyramidExpectedLevel(const QImage &source, int32_t columns, int32_t rows, int32_t factor)
{
  QImage level(columns * 512, rows * 512, QImage::Format_RGB888);
  level.fill(Qt::black);
  const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
  for (int y = 0; y < rgb.height(); ++y)
    std::memcpy(level.scanLine(y), rgb.constScanLine(y), size_t(rgb.width()) * 3);
  for (int32_t f = 2; f <= factor; f *= 2) {
    // Each level covers whole tiles of its own: the halved image padded with black again.
    const int32_t width = (level.width() / 2 + 511) / 512 * 512;
    const int32_t height = (level.height() / 2 + 511) / 512 * 512;
    QImage next(width, height, QImage::Format_RGB888);
    next.fill(Qt::black);
    for (int y = 0; y < level.height() / 2; ++y)
      for (int x = 0; x < level.width() / 2; ++x) {
        const QRgb a = level.pixel(2 * x, 2 * y), b = level.pixel(2 * x + 1, 2 * y);
        const QRgb c = level.pixel(2 * x, 2 * y + 1), d = level.pixel(2 * x + 1, 2 * y + 1);
        next.setPixel(x, y, qRgb((qRed(a) + qRed(b) + qRed(c) + qRed(d) + 2) / 4,
                                 (qGreen(a) + qGreen(b) + qGreen(c) + qGreen(d) + 2) / 4,
                                 (qBlue(a) + qBlue(b) + qBlue(c) + qBlue(d) + 2) / 4));
      }
    level = next;
  }
  return level;
}

class PixelStorePyramid : public PixelStoreWriterFixture
{
protected:
  // A 3 x 2 tile store of the image in the sub-format (BMP when the sub-format is negative: the
  // master row is switched to it, so that the pixels stay exact).
  std::unique_ptr<TGIS_FilePixelStoreAbstract2> ThreeByTwo(const QString &layer, int32_t subformat,
                                                           const QImage &image)
  {
    auto store = NewStore(layer, 1536, 1024, subformat < 0 ? 100 : subformat);
    if (subformat >= 0) {
      WriteImage(*store, image);
      return store;
    }
    Sql(QStringLiteral("UPDATE zazGISPixelStore2 SET IMAGETYPE=0 WHERE NAME='%1'").arg(layer));
    store.reset();
    auto bmp = std::make_unique<TGIS_FilePixelStoreSqlite2>();
    bmp->SetPath(Connector(layer));
    bmp->Open();
    WriteImage(*bmp, image);
    return bmp;
  }
};

} // namespace

TEST(PixelStorePyramidCount, CountsTheParentsOfEveryLevel)
{
  // Inclusive rectangles of level-1 tiles and the parents the levels above hold.
  const std::tuple<TGIS_PixelStoreCellRect, int32_t> cases[] = {
      {{0, 0, 0, 0}, 1},           // one tile: its parent covers the store
      {{0, 0, 2, 1}, 3},           // 3 x 2 tiles: 2 at level 2, 1 at level 4
      {{0, 0, 7, 7}, 16 + 4 + 1},  // 8 x 8 tiles
      {{0, 0, 8, 0}, 5 + 3 + 2 + 1},
      {{3, 5, 4, 6}, 4 + 2 + 1},   // an offset rectangle straddles parents
  };
  for (const auto &[rect, count] : cases)
    EXPECT_EQ(TGIS_FilePixelStoreAbstract2::CountPyramidCells(rect), count)
        << rect.Left << "," << rect.Top << "," << rect.Right << "," << rect.Bottom;
}

TEST_F(PixelStorePyramid, ThreeByTwoTilesGiveTwoParentsThenOne)
{
  auto store = ThreeByTwo(QStringLiteral("ortho"), 0, SeededImage(1536, 1024, 31));
  std::vector<PyramidBusyCall> calls;
  store->OnBusy = [&](TGIS_Object *sender, int32_t pos, int32_t end, bool &abort) {
    EXPECT_EQ(sender, store.get());
    calls.push_back({pos, end, abort});
  };
  store->FinalizeWrite();

  EXPECT_EQ(Sql(QStringLiteral("SELECT NLEVEL, count(*) FROM ortho GROUP BY NLEVEL")),
            QStringLiteral("1|6\n2|2\n4|1"));
  EXPECT_EQ(Sql(QStringLiteral("SELECT NLEVEL, NROW, NCOL FROM ortho WHERE NLEVEL>1 ORDER BY NLEVEL, NROW, NCOL")),
            QStringLiteral("2|0|0\n2|0|1\n4|0|0"));
  EXPECT_EQ(Sql(QStringLiteral("SELECT NLEVEL FROM zazGISPixelStore2 WHERE NAME='ortho'")), QStringLiteral("4"));
  EXPECT_EQ(store->Level(), 4);

  // (0, total), then each parent's four children at the count of parents done, then the end.
  std::vector<PyramidBusyCall> expected{{0, 3, false}};
  for (int32_t parent = 0; parent < 3; ++parent)
    expected.insert(expected.end(), 4, PyramidBusyCall{parent, 3, false});
  expected.push_back({-1, -1, true});
  EXPECT_EQ(calls, expected);

  // A second run rebuilds the same tiles and adds none.
  store->OnBusy = nullptr;
  store->FinalizeWrite();
  EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM ortho")), QStringLiteral("9"));
}

TEST_F(PixelStorePyramid, ParentsAreTheBoxAverageOfTheirChildren)
{
  const QImage source = SeededImage(1536, 1024, 32);
  auto store = ThreeByTwo(QStringLiteral("exact"), -1, source);
  store->FinalizeWrite();

  auto reader = OpenReader(QStringLiteral("exact"));
  ASSERT_EQ(reader->Level(), 4);
  const QImage level2 = ReadLevelImage(*reader, 2, 2, 1).convertToFormat(QImage::Format_RGB888);
  EXPECT_EQ(level2, PyramidExpectedLevel(source, 3, 2, 2));
  const QImage level4 = ReadLevelImage(*reader, 4, 1, 1).convertToFormat(QImage::Format_RGB888);
  EXPECT_EQ(level4, PyramidExpectedLevel(source, 3, 2, 4));
  // The right half of the second level-2 tile lies outside the store: black.
  EXPECT_EQ(level2.pixel(1023, 0), qRgb(0, 0, 0));
  EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM exact WHERE NLEVEL=2 AND (NROW>0 OR NCOL>1)")),
            QStringLiteral("0"));
}

TEST_F(PixelStorePyramid, GridParentsTakeEverySecondValue)
{
  const TGIS_GridArray values = SeededGrid(1536, 1024, 33);
  auto store = NewStore(QStringLiteral("relief"), 1536, 1024, 103);
  WriteGridValues(*store, values);
  store->FinalizeWrite();
  store.reset();

  auto reader = OpenReader(QStringLiteral("relief"));
  const TGIS_GridArray level2 = ReadLevelGrid(*reader, 2, 2, 1);
  for (size_t r = 0; r < 512; ++r)
    for (size_t c = 0; c < 1024; ++c) {
      // Values beyond the store's 1536 columns come from the absent children: no value.
      const float expected = 2 * c < 1536 ? values[2 * r][2 * c] : GIS_GRID_NOVALUE;
      ASSERT_EQ(level2[r][c], expected) << r << "," << c;
    }
  const TGIS_GridArray level4 = ReadLevelGrid(*reader, 4, 1, 1);
  EXPECT_EQ(level4[100][200], values[400][800]);
  EXPECT_EQ(level4[255][383], values[1020][1532]);
  EXPECT_EQ(level4[256][0], GIS_GRID_NOVALUE);
  EXPECT_EQ(level4[0][384], GIS_GRID_NOVALUE);
}

TEST_F(PixelStorePyramid, AnAbortKeepsTheLevelsBuiltSoFar)
{
  // The busy call that sets abort: the first child of the first parent, then of the second.
  const std::tuple<int, const char *, const char *> cases[] = {
      {2, "1|6", "1"},
      {6, "1|6\n2|1", "2"},
  };
  for (const auto &[stopAt, levels, masterLevel] : cases) {
    SCOPED_TRACE(stopAt);
    auto store = ThreeByTwo(QStringLiteral("halted"), 100, SeededImage(1536, 1024, 34));
    std::vector<PyramidBusyCall> calls;
    store->OnBusy = [&](TGIS_Object *, int32_t pos, int32_t end, bool &abort) {
      calls.push_back({pos, end, abort});
      if (int(calls.size()) == stopAt)
        abort = true;
    };
    store->FinalizeWrite();
    EXPECT_EQ(Sql(QStringLiteral("SELECT NLEVEL, count(*) FROM halted GROUP BY NLEVEL")), QLatin1String(levels));
    EXPECT_EQ(Sql(QStringLiteral("SELECT NLEVEL FROM zazGISPixelStore2")), QLatin1String(masterLevel));
    ASSERT_EQ(int(calls.size()), stopAt + 1);
    EXPECT_EQ(calls.back(), (PyramidBusyCall{-1, -1, true}));
  }
}

TEST_F(PixelStorePyramid, StoresWithoutPixelSizeBuildNothing)
{
  auto store = NewStore(QStringLiteral("gone"), 1024, 1024, 100);
  WriteImage(*store, SeededImage(1024, 1024, 35));
  store.reset();
  // The master row is lost: a store opened on it has no pixel size.
  Sql(QStringLiteral("DELETE FROM zazGISPixelStore2"));
  auto reader = OpenReader(QStringLiteral("gone"));
  ASSERT_EQ(reader->PixelSize(), 0);
  bool busy = false;
  reader->OnBusy = [&](TGIS_Object *, int32_t, int32_t, bool &) { busy = true; };
  reader->FinalizeWrite();
  EXPECT_FALSE(busy);
  EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM gone WHERE NLEVEL>1")), QStringLiteral("0"));
}
