// Writing a pixel store against GDAL writing a GeoPackage raster: a 4096 x 4096 picture as 64
// JPEG tiles of 512 x 512 at quality 75 into a new SQLite database, then the coarser levels
// (ours: FinalizeWrite's 2 x 2 averages up to the level one tile covers; GDAL's: GDALBuildOverviews
// with AVERAGE at 2, 4 and 8, the same 21 tiles). Both start from the same pixels in memory and end
// with the database closed. Our store runs twice: on a plain connector (every tile its own
// transaction, synced to disk, where GDAL syncs once at the end) and on a connector that asks for
// SQLite's write-ahead log with normal syncing, as a bulk export may.

#include "bench/AgainstReference.h"
#include "bench/BenchApplication.h"
#include "bench/BenchRuns.h"
#include "bench/LoadedSqlite.h"
#include "gis/sources/sql/GisDbSqliteLibrary.h"
#include "gis/sources/pixelstore/GisFilePixelStoreSqlite2.h"
#include "platform/vcl/Bitmap.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gdal.h>

#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

constexpr int PixelStoreBenchSide = 4096;
constexpr int PixelStoreBenchTile = 512;

// Smooth waves with a little noise, as a rendered map or an aerial photograph compresses.
const QImage &PixelStoreBenchImage()
{
  static const QImage image = [] {
    std::mt19937 random(4096);
    std::uniform_int_distribution<int> noise(-3, 3);
    QImage picture(PixelStoreBenchSide, PixelStoreBenchSide, QImage::Format_BGR888);
    for (int y = 0; y < picture.height(); ++y) {
      uchar *row = picture.scanLine(y);
      for (int x = 0; x < picture.width(); ++x)
        for (int c = 0; c < 3; ++c) {
          const double wave = 128 + 60 * std::sin(x / (41.0 + 13 * c)) + 50 * std::cos(y / (23.0 + 9 * c));
          row[3 * x + c] = uchar(std::clamp(int(std::lround(wave)) + noise(random), 0, 255));
        }
    }
    return picture;
  }();
  return image;
}

// The tiles as the exporter hands them over, cut once.
const std::vector<std::unique_ptr<TBitmap>> &PixelStoreBenchTiles()
{
  static const std::vector<std::unique_ptr<TBitmap>> tiles = [] {
    std::vector<std::unique_ptr<TBitmap>> cut;
    for (int y = 0; y < PixelStoreBenchSide; y += PixelStoreBenchTile)
      for (int x = 0; x < PixelStoreBenchSide; x += PixelStoreBenchTile) {
        auto tile = std::make_unique<TBitmap>(PixelStoreBenchTile, PixelStoreBenchTile, pf24bit);
        tile->Assign(PixelStoreBenchImage().copy(x, y, PixelStoreBenchTile, PixelStoreBenchTile));
        cut.push_back(std::move(tile));
      }
    return cut;
  }();
  return tiles;
}

int64_t WriteOurPixelStore(const QString &database, const char *pragmas)
{
  QFile::remove(database);
  QFile::remove(database + QStringLiteral("-wal"));
  QFile::remove(database + QStringLiteral("-shm"));
  const QString connector = QStringLiteral("Storage=PixelStore2\r\nLayer=bench\r\nDialect=SQLITE\r\n") +
                            QLatin1String(pragmas) + QStringLiteral("Sqlite=") + database;
  const TGIS_Extent extent{0, 0, double(PixelStoreBenchSide), double(PixelStoreBenchSide)};
  TGIS_FilePixelStoreSqlite2 store(connector, extent, PixelStoreBenchSide, PixelStoreBenchSide, 75, 0, 96, nullptr);
  const auto &tiles = PixelStoreBenchTiles();
  const int perRow = PixelStoreBenchSide / PixelStoreBenchTile;
  for (size_t i = 0; i < tiles.size(); ++i)
    store.Write(int(i % perRow) * PixelStoreBenchTile, int(i / perRow) * PixelStoreBenchTile, *tiles[i]);
  store.FinalizeWrite();
  return store.Level();
}

int64_t WriteGdalGeoPackage(const QString &database)
{
  QFile::remove(database);
  GDALDriverH driver = GDALGetDriverByName("GPKG");
  const char *options[] = {"TILE_FORMAT=JPEG", "QUALITY=75", "BLOCKSIZE=512", nullptr};
  GDALDatasetH dataset = GDALCreate(driver, database.toLocal8Bit().constData(), PixelStoreBenchSide,
                                    PixelStoreBenchSide, 3, GDT_Byte, const_cast<char **>(options));
  if (!dataset)
    throw std::runtime_error("GDAL could not create the GeoPackage");
  double transform[6] = {0, 1, 0, double(PixelStoreBenchSide), 0, -1};
  GDALSetGeoTransform(dataset, transform);
  const QImage &image = PixelStoreBenchImage();
  // Blue, green and red bytes of each pixel as bands 3, 2 and 1.
  int bands[3] = {3, 2, 1};
  if (GDALDatasetRasterIO(dataset, GF_Write, 0, 0, PixelStoreBenchSide, PixelStoreBenchSide,
                          const_cast<uchar *>(image.constBits()), PixelStoreBenchSide, PixelStoreBenchSide, GDT_Byte,
                          3, bands, 3, image.bytesPerLine(), 1) != CE_None)
    throw std::runtime_error("GDAL could not write the pixels");
  int levels[3] = {2, 4, 8};
  if (GDALBuildOverviews(dataset, "AVERAGE", 3, levels, 0, nullptr, nullptr, nullptr) != CE_None)
    throw std::runtime_error("GDAL could not build the overviews");
  GDALClose(dataset);
  return 4;
}

void PixelStore_WriteJpegPyramid(benchmark::State &state, const char *pragmas)
{
  EnsureApplication();
  GDALAllRegister();
  const QString saved = GisSqliteLibraryName();
  GisSqliteLibraryName() = BenchLoadedSqlite();
  QTemporaryDir dir;
  const QString ours = dir.filePath(QStringLiteral("ours.sqlite"));
  const QString reference = dir.filePath(QStringLiteral("gdal.gpkg"));
  PixelStoreBenchTiles();
  AgainstReference(
      state, int64_t(PixelStoreBenchSide) * PixelStoreBenchSide, [&] { return WriteOurPixelStore(ours, pragmas); },
      [&] { return WriteGdalGeoPackage(reference); });
  state.counters["ours_kB"] = double(QFile(ours).size()) / 1024;
  state.counters["gdal_kB"] = double(QFile(reference).size()) / 1024;
  GisSqliteLibraryName() = saved;
}

} // namespace

BENCHMARK_CAPTURE(PixelStore_WriteJpegPyramid, plain, "")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Apply(MinTimeOrOnce<3>);
BENCHMARK_CAPTURE(PixelStore_WriteJpegPyramid, wal, "PRAGMA journal_mode=WAL\r\nPRAGMA synchronous=NORMAL\r\n")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Apply(MinTimeOrOnce<3>);
