#pragma once

// Pixel stores written by the program into an SQLite database of a temporary folder, read back
// through a reading store, and inspected with sqlite3 and the standard picture tools.

#include "gis/core/GisException.h"
#include "gis/core/GisMemoryStream.h"
#include "gis/sources/sql/GisDbSqliteLibrary.h"
#include "gis/sources/pixelstore/GisFilePixelStoreSqlite2.h"
#include "gis/sources/pixelstore/GisPixelStoreGrid.h"
#include "platform/vcl/Bitmap.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>

// A store with its protected state open to the tests.
class TTestPixelStoreWriter : public TGIS_FilePixelStoreSqlite2
{
public:
  using TGIS_FilePixelStoreSqlite2::TGIS_FilePixelStoreSqlite2;
  using TGIS_FilePixelStoreAbstract2::objBmp;
  using TGIS_FilePixelStoreAbstract2::objGrid;
};

// What a program printed and how it ended.
struct TPixelStoreToolRun
{
  bool Started = false;
  int ExitCode = -1;
  QByteArray Out;
  QByteArray Err;
};

class PixelStoreWriterFixture : public ::testing::Test
{
protected:
  // Tiles of the test stores are this many map units a pixel, from this corner.
  static constexpr double kPixel = 0.5;
  static constexpr double kLeft = 1000;
  static constexpr double kBottom = 2000;

  void SetUp() override
  {
    savedLibrary = GisSqliteLibraryName();
    GisSqliteLibraryName() = QStringLiteral(CARTEVA_BIN_DIR "/voxDB.so");
    ASSERT_TRUE(folder.isValid());
  }
  void TearDown() override { GisSqliteLibraryName() = savedLibrary; }

  QString Database() const { return folder.filePath(QStringLiteral("stores.sqlite")); }

  // Connector text of a store of the test database, one entry a line.
  QString Connector(const QString &layer, const QStringList &more = {}) const
  {
    QStringList lines{QStringLiteral("Storage=PixelStore2"), QStringLiteral("Layer=") + layer,
                      QStringLiteral("Dialect=SQLITE"), QStringLiteral("Sqlite=") + Database()};
    lines += more;
    return lines.join(QStringLiteral("\r\n"));
  }

  static TGIS_Extent StoreExtent(int32_t width, int32_t height)
  {
    return TGIS_Extent{kLeft, kBottom, kLeft + width * kPixel, kBottom + height * kPixel};
  }

  // A new store of width x height pixels in the sub-format.
  std::unique_ptr<TTestPixelStoreWriter> NewStore(const QString &layer, int32_t width, int32_t height,
                                                  int32_t subformat, int32_t compression = 75,
                                                  const QStringList &more = {}) const
  {
    return std::make_unique<TTestPixelStoreWriter>(Connector(layer, more), StoreExtent(width, height), width, height,
                                                   compression, subformat, 96, nullptr);
  }

  // A reading store on the layer, opened.
  std::unique_ptr<TGIS_FilePixelStoreSqlite2> OpenReader(const QString &layer) const
  {
    auto store = std::make_unique<TGIS_FilePixelStoreSqlite2>();
    store->SetPath(Connector(layer));
    store->Open();
    return store;
  }

  // An image whose pixels follow from the seed: smooth waves of each channel with a little noise,
  // so that lossy tiles stay close and every pixel still differs from its neighbours.
  static QImage SeededImage(int32_t width, int32_t height, uint32_t seed)
  {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> phase(0, 6.283);
    std::uniform_int_distribution<int> noise(-2, 2);
    double phases[6];
    for (double &value : phases)
      value = phase(random);
    QImage image(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y) {
      uchar *row = image.scanLine(y);
      for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c) {
          const double wave = 120 + 60 * std::sin(x / (37.0 + 11 * c) + phases[c]) +
                              50 * std::cos(y / (29.0 + 7 * c) + phases[c + 3]);
          row[3 * x + c] = uchar(std::clamp(int(std::lround(wave)) + noise(random), 0, 255));
        }
    }
    return image;
  }

  // Grid values from the seed, with a cell without a value now and then.
  static TGIS_GridArray SeededGrid(int32_t width, int32_t height, uint32_t seed)
  {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-500.0f, 3000.0f);
    TGIS_GridArray grid(size_t(height), TGIS_SingleArray(size_t(width), 0.0f));
    for (TGIS_SingleArray &row : grid)
      for (float &cell : row)
        cell = random() % 97 == 0 ? GIS_GRID_NOVALUE : value(random);
    return grid;
  }

  static std::unique_ptr<TBitmap> TileBitmap(const QImage &image, int32_t x, int32_t y, int32_t width = 512,
                                             int32_t height = 512)
  {
    auto bitmap = std::make_unique<TBitmap>(width, height, pf24bit);
    bitmap->Assign(image.copy(x, y, width, height));
    return bitmap;
  }

  // Every 512 x 512 tile of the image, row by row.
  static void WriteImage(TGIS_FilePixelStoreAbstract2 &store, const QImage &image)
  {
    for (int32_t y = 0; y < image.height(); y += 512)
      for (int32_t x = 0; x < image.width(); x += 512)
        store.Write(x, y, *TileBitmap(image, x, y));
  }

  static TGIS_GridArray GridPart(const TGIS_GridArray &grid, int32_t x, int32_t y)
  {
    TGIS_GridArray part(512, TGIS_SingleArray(512));
    for (int32_t r = 0; r < 512; ++r)
      std::copy_n(grid[size_t(y + r)].begin() + x, 512, part[size_t(r)].begin());
    return part;
  }

  static void WriteGridValues(TGIS_FilePixelStoreAbstract2 &store, const TGIS_GridArray &grid)
  {
    const int32_t width = int32_t(grid.front().size());
    for (int32_t y = 0; y < int32_t(grid.size()); y += 512)
      for (int32_t x = 0; x < width; x += 512)
        store.WriteGrid(x, y, GridPart(grid, x, y));
  }

  // The whole level of a store as one image (columns x rows tiles) through the reading walk.
  static QImage ReadLevelImage(TGIS_FilePixelStoreAbstract2 &store, int32_t factor, int32_t columns, int32_t rows)
  {
    QImage image(columns * 512, rows * 512, QImage::Format_BGR888);
    image.fill(Qt::magenta);
    store.SetScope(store.Extent(), -1.0 / factor);
    for (store.MoveFirst(); !store.Eof(); store.MoveNext()) {
      const QImage tile = store.CurrentCell()->Bitmap()->Image().convertToFormat(QImage::Format_BGR888);
      const QPoint at = store.ScopePos();
      for (int r = 0; r < tile.height() && at.y() * 512 + r < image.height(); ++r)
        std::memcpy(image.scanLine(at.y() * 512 + r) + size_t(at.x()) * 512 * 3, tile.constScanLine(r),
                    size_t(std::min(tile.width(), 512)) * 3);
    }
    return image;
  }

  static TGIS_GridArray ReadLevelGrid(TGIS_FilePixelStoreAbstract2 &store, int32_t factor, int32_t columns,
                                      int32_t rows)
  {
    TGIS_GridArray grid(size_t(rows) * 512, TGIS_SingleArray(size_t(columns) * 512, 12345.0f));
    store.SetScope(store.Extent(), -1.0 / factor);
    for (store.MoveFirst(); !store.Eof(); store.MoveNext()) {
      const TGIS_GridArray &tile = store.CurrentCell()->Grid()->Grid();
      const QPoint at = store.ScopePos();
      for (size_t r = 0; r < 512; ++r)
        std::copy_n(tile[r].begin(), 512, grid[size_t(at.y()) * 512 + r].begin() + at.x() * 512);
    }
    return grid;
  }

  // Runs a program with the arguments and the bytes on its standard input; a missing program
  // is a failure of the test (scripts/deps.sh installs them).
  static TPixelStoreToolRun RunTool(const QString &program, const QStringList &arguments,
                                    const QByteArray &input = QByteArray())
  {
    TPixelStoreToolRun run;
    const QString path = QStandardPaths::findExecutable(program);
    EXPECT_FALSE(path.isEmpty()) << program.toStdString() << " is missing (scripts/deps.sh installs it)";
    if (path.isEmpty())
      return run;
    QProcess process;
    process.start(path, arguments);
    run.Started = process.waitForStarted(30000);
    if (!run.Started)
      return run;
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(120000);
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = process.readAllStandardOutput();
    run.Err = process.readAllStandardError();
    return run;
  }

  // sqlite3's answer to the statement on the test database, trimmed.
  QString Sql(const QString &statement) const
  {
    const TPixelStoreToolRun run = RunTool(QStringLiteral("sqlite3"), {Database(), statement});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    return QString::fromUtf8(run.Out).trimmed();
  }

  // The stored blob of a tile (empty when there is no row).
  QByteArray TileBlob(const QString &layer, int32_t level, int32_t row, int32_t column) const
  {
    return QByteArray::fromHex(
        Sql(QStringLiteral("SELECT hex(CELL) FROM %1 WHERE NLEVEL=%2 AND NROW=%3 AND NCOL=%4")
                .arg(layer)
                .arg(level)
                .arg(row)
                .arg(column))
            .toLatin1());
  }

  // The message of the EGIS_Exception the call raises; empty when it raises none.
  static QString FailureOf(const std::function<void()> &call)
  {
    try {
      call();
    } catch (const EGIS_Exception &failure) {
      return failure.Message();
    }
    return QString();
  }

  QTemporaryDir folder;
  QString savedLibrary;
};
