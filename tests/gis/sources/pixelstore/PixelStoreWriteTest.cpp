// Writing pixel stores: the new store's tables and master row, the seven tile encodings as the
// standard tools read them, the round trip through the reading walk, and the refusals.

#include "tests/gis/sources/pixelstore/PixelStoreWriterFixture.h"

#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsFactory.h"
#include "gis/sources/pixelstore/GisPixelStoreTileEncode.h"

#include <QRegularExpression>
#include <QtEndian>

#include <sys/stat.h>

#include <zlib.h>

namespace {

struct PixelStoreSubformatCase
{
  int32_t subformat;
  TPixelFormat format;
  TGIS_PixelStoreType2 type;
};

const PixelStoreSubformatCase kWriterSubformats[] = {
    {0, pf24bit, gisPixelStoreTypeJPEG24}, {1, pf8bit, gisPixelStoreTypeJPEG8},
    {100, pf24bit, gisPixelStoreTypePNG24}, {101, pf8bit, gisPixelStoreTypePNG8},
    {102, pf1bit, gisPixelStoreTypePNG1},  {103, pfCustom, gisPixelStoreTypeGRID},
};

// The zlib stream of a PNG's IDAT chunks, joined.
QByteArray PngIdatStream(const QByteArray &png)
{
  QByteArray data;
  qsizetype at = 8;
  while (at + 12 <= png.size()) {
    const qsizetype length = qFromBigEndian<quint32>(png.constData() + at);
    if (png.mid(at + 4, 4) == "IDAT")
      data += png.mid(at + 8, length);
    at += 12 + length;
  }
  return data;
}

// The filter type byte of every row of an inflated PNG of the row size.
QList<int> PngRowFilters(const QByteArray &idat, qsizetype rowBytes, int rows)
{
  QByteArray raw(rows * (rowBytes + 1), '\0');
  uLongf size = uLongf(raw.size());
  QList<int> filters;
  if (uncompress(reinterpret_cast<Bytef *>(raw.data()), &size, reinterpret_cast<const Bytef *>(idat.constData()),
                 uLong(idat.size())) != Z_OK)
    return filters;
  for (int r = 0; r < rows; ++r)
    filters.append(uchar(raw.at(r * (rowBytes + 1))));
  return filters;
}

double ImagePsnr(const QImage &a, const QImage &b)
{
  const QImage left = a.convertToFormat(QImage::Format_RGB888);
  const QImage right = b.convertToFormat(QImage::Format_RGB888);
  double sum = 0;
  for (int y = 0; y < left.height(); ++y)
    for (int i = 0; i < left.width() * 3; ++i) {
      const double d = double(left.constScanLine(y)[i]) - double(right.constScanLine(y)[i]);
      sum += d * d;
    }
  const double mse = sum / (double(left.width()) * left.height() * 3);
  return mse == 0 ? 999 : 10 * std::log10(255.0 * 255.0 / mse);
}

class PixelStoreWrite : public PixelStoreWriterFixture
{
protected:
  // One tile of the seeded image written into a new store of the sub-format; its blob.
  QByteArray OneTileBlob(const QString &layer, int32_t subformat, int32_t compression)
  {
    auto store = NewStore(layer, 512, 512, subformat, compression);
    if (subformat == 103)
      store->WriteGrid(0, 0, SeededGrid(512, 512, 5));
    else
      store->Write(0, 0, *TileBitmap(SeededImage(512, 512, 5), 0, 0));
    store.reset();
    return TileBlob(layer, 1, 0, 0);
  }

  QString SaveBlob(const QByteArray &blob, const QString &name) const
  {
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(blob);
    return path;
  }
};

} // namespace

TEST_F(PixelStoreWrite, SubformatsChooseThePixelFormatAndTheStoredType)
{
  for (const PixelStoreSubformatCase &entry : kWriterSubformats) {
    SCOPED_TRACE(entry.subformat);
    const QString layer = QStringLiteral("kind%1").arg(entry.subformat);
    auto store = NewStore(layer, 1024, 512, entry.subformat, 40);
    EXPECT_EQ(store->PixelFormat(), entry.format);
    EXPECT_EQ(store->ImageType(), entry.type);
    EXPECT_EQ(store->IsGrid(), entry.type == gisPixelStoreTypeGRID);
    EXPECT_EQ(store->WriteTileWidth(), 512);
    EXPECT_EQ(store->WriteTileHeight(), 512);
    EXPECT_EQ(store->Level(), 1);
    EXPECT_DOUBLE_EQ(store->PixelSize(), kPixel);
    EXPECT_EQ(Sql(QStringLiteral("SELECT XMIN, XMAX, YMIN, YMAX, PIXELSIZE, IMAGETYPE, NCOMPRESS, NLEVEL FROM "
                                 "zazGISPixelStore2 WHERE NAME='%1'")
                      .arg(layer)),
              QStringLiteral("1000.0|1512.0|2000.0|2256.0|0.5|%1|40|1").arg(int(entry.type)));
  }
  // Sub-formats a store has not: the writer base refuses them before anything is made.
  for (const int32_t subformat : {2, 99, 104, -1})
    EXPECT_TRUE(FailureOf([&] { NewStore(QStringLiteral("other"), 512, 512, subformat); }).startsWith("0120"))
        << subformat;
  EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM zazGISPixelStore2 WHERE NAME='other'")), QStringLiteral("0"));
}

TEST_F(PixelStoreWrite, CompressionIsLimitedAndAtLeastOneBehindAConnector)
{
  const std::pair<int32_t, int32_t> cases[] = {{150, 100}, {100, 100}, {0, 1}, {-20, 1}, {5, 5}};
  for (const auto &[given, stored] : cases) {
    SCOPED_TRACE(given);
    auto store = NewStore(QStringLiteral("squeeze"), 512, 512, 0, given);
    EXPECT_EQ(store->Compression(), stored);
    // A store replacing one of its name is seen by others once it is complete.
    store->FinalizeWrite();
    EXPECT_EQ(Sql(QStringLiteral("SELECT NCOMPRESS FROM zazGISPixelStore2")), QString::number(stored));
  }
}

TEST_F(PixelStoreWrite, EncodingsDecodeWithTheStandardTools)
{
  // JPEG tiles: djpeg decodes both, the grey one is a one-component picture.
  for (const auto &[subformat, colourspace] : {std::pair{0, "sRGB"}, std::pair{1, "Gray"}}) {
    const QString path = SaveBlob(OneTileBlob(QStringLiteral("jpeg%1").arg(subformat), subformat, 75),
                                  QStringLiteral("tile%1.jpg").arg(subformat));
    const TPixelStoreToolRun djpeg = RunTool(QStringLiteral("djpeg"), {QStringLiteral("-outfile"),
                                                                       QStringLiteral("/dev/null"), path});
    EXPECT_EQ(djpeg.ExitCode, 0) << djpeg.Err.toStdString();
    EXPECT_TRUE(djpeg.Err.isEmpty()) << djpeg.Err.toStdString();
    const TPixelStoreToolRun identify =
        RunTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%[colorspace] %wx%h"), path});
    EXPECT_EQ(QString::fromUtf8(identify.Out), QStringLiteral("%1 512x512").arg(QLatin1String(colourspace)));
  }

  // PNG tiles: pngcheck passes them with the bit depth and colour type of their type.
  const std::pair<int32_t, const char *> pngs[] = {
      {100, "512 x 512 image, 24-bit RGB, non-interlaced"},
      {101, "512 x 512 image, 8-bit palette, non-interlaced"},
      {102, "512 x 512 image, 1-bit palette, non-interlaced"},
  };
  for (const auto &[subformat, header] : pngs) {
    SCOPED_TRACE(subformat);
    const QString path = SaveBlob(OneTileBlob(QStringLiteral("png%1").arg(subformat), subformat, 75),
                                  QStringLiteral("tile%1.png").arg(subformat));
    const TPixelStoreToolRun check = RunTool(QStringLiteral("pngcheck"), {QStringLiteral("-v"), path});
    EXPECT_EQ(check.ExitCode, 0) << check.Out.toStdString();
    EXPECT_TRUE(check.Out.contains(header)) << check.Out.toStdString();
    EXPECT_TRUE(check.Out.contains("No errors detected")) << check.Out.toStdString();
  }

  // A grid tile: a zlib stream of the grid record, 1, 512, 512 and 512 x 512 floats.
  const QString grid = SaveBlob(OneTileBlob(QStringLiteral("grid"), 103, 75), QStringLiteral("tile.grid"));
  const TPixelStoreToolRun python = RunTool(
      QStringLiteral("python3"),
      {QStringLiteral("-c"),
       QStringLiteral("import struct, sys, zlib\n"
                      "record = zlib.decompress(open(sys.argv[1], 'rb').read())\n"
                      "print(struct.unpack('<iHH', record[:8]), len(record))"),
       grid});
  EXPECT_EQ(QString::fromUtf8(python.Out).trimmed(), QStringLiteral("(1, 512, 512) 1048584"))
      << python.Err.toStdString();
}

TEST_F(PixelStoreWrite, CompressionDrivesJpegQualityAndPngLevel)
{
  // compression, JPEG quality, the zlib header's level field (0 fastest ... 3 best)
  const std::tuple<int32_t, int, int> cases[] = {{95, 95, 0}, {5, 10, 3}, {40, 40, 2}, {75, 75, 1}};
  for (const auto &[compression, quality, zlibLevel] : cases) {
    SCOPED_TRACE(compression);
    const QString jpeg = SaveBlob(OneTileBlob(QStringLiteral("q%1").arg(compression), 0, compression),
                                  QStringLiteral("q%1.jpg").arg(compression));
    const TPixelStoreToolRun identify =
        RunTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%Q"), jpeg});
    EXPECT_EQ(QString::fromUtf8(identify.Out).trimmed(), QString::number(quality));

    const QByteArray png = OneTileBlob(QStringLiteral("l%1").arg(compression), 100, compression);
    const QByteArray idat = PngIdatStream(png);
    ASSERT_GE(idat.size(), 3);
    EXPECT_EQ(uchar(idat.at(1)) >> 6, zlibLevel);
    // Level 0 stores the rows: the first deflate block is a stored one.
    EXPECT_EQ((uchar(idat.at(2)) >> 1 & 3) == 0, GisPixelStorePngLevel(compression) == 0);
    // Rows are never filtered.
    const QList<int> filters = PngRowFilters(idat, 512 * 3, 512);
    ASSERT_EQ(filters.size(), 512);
    EXPECT_EQ(filters.count(0), 512);
  }
}

TEST_F(PixelStoreWrite, TilesReadBackAsTheyWereWritten)
{
  const QImage source = SeededImage(1536, 1024, 20261215);
  for (const auto &[subformat, layer] : {std::pair{-1, "exact_bmp"}, std::pair{100, "exact_png"}}) {
    SCOPED_TRACE(layer);
    // The BMP encoding is not a sub-format of the writer; a store made by the PNG writer is
    // switched to it in its master row, which the writer then follows on opening.
    auto store = NewStore(QLatin1String(layer), 1536, 1024, 100);
    if (subformat < 0) {
      Sql(QStringLiteral("UPDATE zazGISPixelStore2 SET IMAGETYPE=0 WHERE NAME='%1'").arg(QLatin1String(layer)));
      store.reset();
      auto reopened = std::make_unique<TGIS_FilePixelStoreSqlite2>();
      reopened->SetPath(Connector(QLatin1String(layer)));
      reopened->Open();
      ASSERT_EQ(reopened->ImageType(), gisPixelStoreTypeBMP);
      WriteImage(*reopened, source);
      // Other connections see the tiles once the writer's session has ended.
      reopened.reset();
      EXPECT_TRUE(TileBlob(QLatin1String(layer), 1, 0, 0).startsWith("BM"));
    } else {
      WriteImage(*store, source);
      store.reset();
    }
    EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM %1 WHERE NLEVEL=1").arg(QLatin1String(layer))),
              QStringLiteral("6"));
    auto reader = OpenReader(QLatin1String(layer));
    EXPECT_EQ(ReadLevelImage(*reader, 1, 3, 2), source);
  }

  auto jpeg = NewStore(QStringLiteral("near_jpeg"), 1536, 1024, 0, 95);
  WriteImage(*jpeg, source);
  jpeg.reset();
  auto reader = OpenReader(QStringLiteral("near_jpeg"));
  EXPECT_GT(ImagePsnr(ReadLevelImage(*reader, 1, 3, 2), source), 40.0);

  const TGIS_GridArray values = SeededGrid(1536, 1024, 77);
  auto grid = NewStore(QStringLiteral("heights"), 1536, 1024, 103);
  WriteGridValues(*grid, values);
  grid.reset();
  auto gridReader = OpenReader(QStringLiteral("heights"));
  EXPECT_EQ(ReadLevelGrid(*gridReader, 1, 3, 2), values);
}

TEST_F(PixelStoreWrite, RewritingACachedTileReadsTheNewContent)
{
  auto store = NewStore(QStringLiteral("again"), 1024, 512, 100);
  const QImage first = SeededImage(512, 512, 1);
  const QImage second = SeededImage(512, 512, 2);
  store->Write(512, 0, *TileBitmap(first, 0, 0));
  EXPECT_EQ(ReadLevelImage(*store, 1, 2, 1).copy(512, 0, 512, 512), first);
  store->Write(512, 0, *TileBitmap(second, 0, 0));
  EXPECT_EQ(ReadLevelImage(*store, 1, 2, 1).copy(512, 0, 512, 512), second);
  store.reset();
  EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM again")), QStringLiteral("1"));
}

TEST_F(PixelStoreWrite, WrongSizedSourcesRaiseAndStoreNothing)
{
  auto store = NewStore(QStringLiteral("sizes"), 1024, 1024, 100);
  const QString failure = FailureOf([&] { store->Write(0, 0, *TileBitmap(SeededImage(512, 400, 3), 0, 0, 512, 400)); });
  EXPECT_EQ(failure, QStringLiteral("0160 Source bitmap must be the same size as CellSize of the PixelStore"));

  auto grid = NewStore(QStringLiteral("gridsizes"), 1024, 1024, 103);
  for (const auto &[rows, columns] : {std::pair{512, 400}, std::pair{400, 512}, std::pair{0, 0}}) {
    const TGIS_GridArray values(size_t(rows), TGIS_SingleArray(size_t(columns), 1.0f));
    EXPECT_TRUE(FailureOf([&] { grid->WriteGrid(512, 512, values); }).startsWith("0160")) << rows << "x" << columns;
  }
  EXPECT_EQ(Sql(QStringLiteral("SELECT (SELECT count(*) FROM sizes) + (SELECT count(*) FROM gridsizes)")),
            QStringLiteral("0"));
}

TEST_F(PixelStoreWrite, ATileThatCannotBeEncodedLeavesTheStoredOneAndRaises)
{
  // The first tile is stored by a writer whose end commits it; the store is then opened again.
  NewStore(QStringLiteral("keep"), 1024, 512, 0)->Write(0, 0, *TileBitmap(SeededImage(512, 512, 4), 0, 0));
  auto store = std::make_unique<TTestPixelStoreWriter>();
  store->SetPath(Connector(QStringLiteral("keep")));
  store->Open();
  const QByteArray stored = TileBlob(QStringLiteral("keep"), 1, 0, 0);
  ASSERT_FALSE(stored.isEmpty());

  // The current tile loses its pixels: no JPEG can be made of it.
  for (const int column : {0, 1}) {
    SCOPED_TRACE(column);
    store->SetScope(store->CellExtent(1, column, 0), -1);
    store->MoveFirst();
    store->objBmp->SetSize(0, 0);
    EXPECT_TRUE(FailureOf([&] { store->WriteCell(); }).startsWith("0032")) << column;
  }
  EXPECT_EQ(TileBlob(QStringLiteral("keep"), 1, 0, 0), stored);
  EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM keep")), QStringLiteral("1"));
  // The store goes on working.
  store->objBmp->SetSize(512, 512);
  store->Write(512, 0, *TileBitmap(SeededImage(512, 512, 4), 0, 0));
  store.reset();
  EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM keep")), QStringLiteral("2"));
}

TEST_F(PixelStoreWrite, AStoreOfAnExistingNameReplacesIt)
{
  auto first = NewStore(QStringLiteral("ortho"), 1024, 1024, 100);
  WriteImage(*first, SeededImage(1024, 1024, 6));
  first->FinalizeWrite();
  first.reset();
  auto other = NewStore(QStringLiteral("other"), 512, 512, 100);
  other->Write(0, 0, *TileBitmap(SeededImage(512, 512, 6), 0, 0));
  other.reset();
  ASSERT_EQ(Sql(QStringLiteral("SELECT count(*) FROM ortho")), QStringLiteral("5"));

  // The old store gives way when the writer of the new one ends its session (here: is freed).
  auto second = NewStore(QStringLiteral("ortho"), 512, 512, 0, 60);
  second.reset();
  EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM ortho")), QStringLiteral("0"));
  EXPECT_EQ(Sql(QStringLiteral("SELECT NAME, XMAX, IMAGETYPE, NCOMPRESS, NLEVEL FROM zazGISPixelStore2 ORDER BY NAME")),
            QStringLiteral("ortho|1256.0|1|60|1\nother|1256.0|3|75|1"));
  EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM other")), QStringLiteral("1"));
}

TEST_F(PixelStoreWrite, NamesAndWktAreValuesNotSqlText)
{
  // A layer name with a quote and the coordinate system's WKT reach the master row unchanged.
  const QString layer = QStringLiteral("it's");
  TGIS_CSCoordinateSystem *wgs = TGIS_CSFactory::ByEPSG(4326);
  ASSERT_NE(wgs, nullptr);
  auto store = std::make_unique<TTestPixelStoreWriter>(Connector(layer), StoreExtent(512, 512), 512, 512, 75, 100,
                                                       96, wgs);
  EXPECT_EQ(Sql(QStringLiteral("SELECT NAME FROM zazGISPixelStore2")), layer);
  EXPECT_EQ(Sql(QStringLiteral("SELECT SRTEXT FROM zazGISPixelStore2")), wgs->FullWKT());
  EXPECT_EQ(store->WKT(), wgs->FullWKT());
  store->Write(0, 0, *TileBitmap(SeededImage(512, 512, 9), 0, 0));
  // One tile: its one parent covers the store, and the pyramid ends there.
  store->FinalizeWrite();
  EXPECT_EQ(Sql(QStringLiteral("SELECT NLEVEL FROM zazGISPixelStore2 WHERE NAME='it''s'")), QStringLiteral("2"));
  EXPECT_EQ(Sql(QStringLiteral("SELECT NLEVEL, NROW, NCOL FROM \"it's\" ORDER BY NLEVEL")),
            QStringLiteral("1|0|0\n2|0|0"));
  // A connector path is no file path: no ".prj" beside it.
  EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral("*.prj")}).isEmpty());
}

// Names SQLite reads as statement words are stores like any other.
TEST_F(PixelStoreWrite, StoresNamedLikeStatementWordsAreWrittenAndPyramided)
{
  for (const QString &layer : {QStringLiteral("values"), QStringLiteral("index")}) {
    auto store = NewStore(layer, 1024, 1024, 100);
    store->Write(0, 0, *TileBitmap(SeededImage(512, 512, 3), 0, 0));
    store->FinalizeWrite();
    EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM \"") + layer + QStringLiteral("\" WHERE NLEVEL = 1")),
              QStringLiteral("1"))
        << layer.toStdString();
    EXPECT_EQ(Sql(QStringLiteral("SELECT NLEVEL FROM zazGISPixelStore2 WHERE NAME = '") + layer + QStringLiteral("'")),
              QStringLiteral("2"))
        << layer.toStdString();
  }
}

TEST_F(PixelStoreWrite, ReadOnlyStoresWriteNothing)
{
  auto existing = NewStore(QStringLiteral("locked"), 1024, 1024, 100);
  existing->Write(0, 0, *TileBitmap(SeededImage(512, 512, 8), 0, 0));
  existing.reset();

  // A writer behind a read-only connector neither replaces the store nor writes to it.
  auto store = NewStore(QStringLiteral("locked"), 2048, 2048, 103, 75, {QStringLiteral("ReadOnly=True")});
  EXPECT_TRUE(store->IsReadOnly());
  EXPECT_EQ(store->ImageType(), gisPixelStoreTypePNG24);
  store->Write(512, 0, *TileBitmap(SeededImage(512, 512, 8), 0, 0));
  store->WriteGrid(0, 512, SeededGrid(512, 512, 8));
  store->SetScope(store->CellExtent(1, 0, 0), -1);
  store->MoveFirst();
  store->WriteCell();
  bool busy = false;
  store->OnBusy = [&](TGIS_Object *, int32_t, int32_t, bool &) { busy = true; };
  store->FinalizeWrite();
  EXPECT_FALSE(busy);
  EXPECT_EQ(Sql(QStringLiteral("SELECT NLEVEL, NROW, NCOL FROM locked")), QStringLiteral("1|0|0"));
  EXPECT_EQ(Sql(QStringLiteral("SELECT XMAX, IMAGETYPE, NLEVEL FROM zazGISPixelStore2")), QStringLiteral("1512.0|3|1"));
}

TEST_F(PixelStoreWrite, ADatabaseReadOnlyOnDiskRaisesAndKeepsTheTilesWritten)
{
  auto store = NewStore(QStringLiteral("disk"), 1024, 512, 100);
  store->Write(0, 0, *TileBitmap(SeededImage(512, 512, 10), 0, 0));
  store.reset();

  // The file is made unwritable for everyone (root included) until the end of the test.
  const QByteArray database = QFile::encodeName(Database());
  ASSERT_EQ(::chmod(database.constData(), 0444), 0);
  const bool immutable = ::geteuid() == 0;
  if (immutable) {
    ASSERT_EQ(RunTool(QStringLiteral("chattr"), {QStringLiteral("+i"), Database()}).ExitCode, 0);
  }
  struct TWritableAgain
  {
    QString path;
    bool immutable;
    ~TWritableAgain()
    {
      if (immutable)
        RunTool(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
      ::chmod(QFile::encodeName(path).constData(), 0644);
    }
  } writableAgain{Database(), immutable};

  auto reader = OpenReader(QStringLiteral("disk"));
  EXPECT_TRUE(FailureOf([&] { reader->Write(512, 0, *TileBitmap(SeededImage(512, 512, 11), 0, 0)); })
                  .startsWith("0171"));
  // The refused tile reads as what the database holds: nothing (black), not from the cache.
  const QImage level = ReadLevelImage(*reader, 1, 2, 1);
  QImage black(512, 512, QImage::Format_BGR888);
  black.fill(Qt::black);
  EXPECT_EQ(level.copy(512, 0, 512, 512), black);
  EXPECT_EQ(level.copy(0, 0, 512, 512), SeededImage(512, 512, 10));
  EXPECT_TRUE(FailureOf([&] { NewStore(QStringLiteral("disk"), 512, 512, 100); }).startsWith("0171"));
  reader.reset();
  EXPECT_EQ(Sql(QStringLiteral("SELECT NLEVEL, NROW, NCOL FROM disk")), QStringLiteral("1|0|0"));
}

TEST_F(PixelStoreWrite, SizesAndExtentsNoStoreCanHaveAreRefused)
{
  const double nan = std::nan("");
  const std::tuple<int32_t, int32_t, TGIS_Extent, const char *> cases[] = {
      {0, 512, StoreExtent(512, 512), "width"},
      {512, 0, StoreExtent(512, 512), "height"},
      {512, 512, TGIS_Extent{0, 0, nan, 10}, "extent"},
      {512, 512, TGIS_Extent{10, 0, 0, 10}, "extent"},
      {512, 512, TGIS_Extent{0, 10, 10, 10}, "extent"},
  };
  for (const auto &[width, height, extent, what] : cases) {
    const QString failure = FailureOf([&] {
      TTestPixelStoreWriter(Connector(QStringLiteral("bad")), extent, width, height, 75, 0, 96, nullptr);
    });
    EXPECT_EQ(failure, QStringLiteral("0110 Invalid parameter \"%1\"").arg(QLatin1String(what)));
  }
  EXPECT_FALSE(QFile::exists(Database()) && Sql(QStringLiteral("SELECT count(*) FROM sqlite_master")) != "0");
}

TEST(PixelStoreGridResampling, CopyRectTakesTheNearestValues)
{
  // A 4 x 4 source with value 10 * row + column.
  TGIS_GridArray source(4, TGIS_SingleArray(4));
  for (size_t r = 0; r < 4; ++r)
    for (size_t c = 0; c < 4; ++c)
      source[r][c] = float(10 * r + c);

  TGIS_GridClass one(4, 4);
  one.Clear();
  one.CopyRect(TRect{2, 2, 4, 4}, source, TRect{0, 0, 2, 2});
  EXPECT_EQ(one.Grid()[2], (TGIS_SingleArray{GIS_GRID_NOVALUE, GIS_GRID_NOVALUE, 0, 1}));
  EXPECT_EQ(one.Grid()[3], (TGIS_SingleArray{GIS_GRID_NOVALUE, GIS_GRID_NOVALUE, 10, 11}));
  EXPECT_EQ(one.Grid()[0][0], GIS_GRID_NOVALUE);

  TGIS_GridClass half(2, 2);
  half.CopyRect(TRect{0, 0, 2, 2}, source, TRect{0, 0, 4, 4});
  EXPECT_EQ(half.Grid(), (TGIS_GridArray{{0, 2}, {20, 22}}));

  // Positions outside the source array keep what the grid held; the destination is clipped.
  TGIS_GridClass clipped(3, 3);
  clipped.CopyRect(TRect{-1, 1, 5, 3}, source, TRect{2, 2, 8, 4});
  EXPECT_EQ(clipped.Grid()[0], (TGIS_SingleArray{0, 0, 0}));
  EXPECT_EQ(clipped.Grid()[1], (TGIS_SingleArray{23, 0, 0}));
  EXPECT_EQ(clipped.Grid()[2], (TGIS_SingleArray{33, 0, 0}));
}
