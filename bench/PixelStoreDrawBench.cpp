// Drawing a JPEG pixel store against GDAL reading a GeoPackage raster: a 4096 x 4096 picture kept as
// 512 x 512 JPEG tiles at quality 75 with its levels (ours written by the store's writer and
// FinalizeWrite, GDAL's by its GeoPackage driver with AVERAGE overviews at 2, 4 and 8). Each run
// opens the source afresh (no tile cached from the run before) and fills a 2048 x 2048 picture:
// ours by drawing the store layer in an off-screen viewer, GDAL's by GDALRasterIO of the same window
// at the same size (the whole raster through the level of half size, or a 2048 x 2048 window 1:1 from
// the middle).

#include "bench/AgainstReference.h"
#include "bench/BenchApplication.h"
#include "bench/BenchRuns.h"
#include "bench/LoadedSqlite.h"
#include "gis/sources/sql/GisDbSqliteLibrary.h"
#include "gis/sources/pixelstore/GisFilePixelStoreSqlite2.h"
#include "gis/sources/pixelstore/GisLayerPixelStoreSqlite2.h"
#include "gis/viewer/GisViewerBmp.h"
#include "platform/vcl/Bitmap.h"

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

// The sides divide evenly: 4096 / 512 gives 8 tiles a row and 64 in all, so no tile is cut at an
// edge. The view is half the picture's side, so the whole picture shrinks by exactly 2 and the
// middle window needs no scaling.
constexpr int PixelDrawBenchSide = 4096;
constexpr int PixelDrawBenchTile = 512;
constexpr int PixelDrawBenchView = 2048;

// The fixed seed makes the same picture in every run, so times stay comparable. Each channel gets
// its own wave lengths, and the noise keeps the tiles from compressing to almost nothing.
QImage PixelDrawBenchPicture()
{
  std::mt19937 random(2048);
  std::uniform_int_distribution<int> noise(-3, 3);
  QImage picture(PixelDrawBenchSide, PixelDrawBenchSide, QImage::Format_BGR888);
  for (int y = 0; y < picture.height(); ++y) {
    uchar *row = picture.scanLine(y);
    for (int x = 0; x < picture.width(); ++x)
      for (int c = 0; c < 3; ++c) {
        // The wave stays within 128 - 110 = 18 and 128 + 110 = 238; with the noise that is 15 to
        // 241, so the clamp below only guards against changed amplitudes.
        const double wave = 128 + 60 * std::sin(x / (37.0 + 11 * c)) + 50 * std::cos(y / (29.0 + 7 * c));
        row[3 * x + c] = uchar(std::clamp(int(std::lround(wave)) + noise(random), 0, 255));
      }
  }
  return picture;
}

// The two sources, written once for the whole program.
struct TPixelDrawBenchSources
{
  // QTemporaryDir deletes its folder when destroyed, so this object must outlive every use of the
  // two paths below.
  QTemporaryDir Folder;
  QString Store;
  QString GeoPackage;
};

// The first call does all the writing and later calls only return the result. GDAL's drivers must
// be registered and the SQLite library name set before that first call. If the writing throws, the
// static stays unset and the next call starts again.
const TPixelDrawBenchSources &PixelDrawBenchSources()
{
  static const std::unique_ptr<TPixelDrawBenchSources> sources = [] {
    auto made = std::make_unique<TPixelDrawBenchSources>();
    const QImage picture = PixelDrawBenchPicture();
    const QString database = made->Folder.filePath(QStringLiteral("store.sqlite"));
    // The separators here are a backslash and the letter n, not line breaks. The layer name and
    // database must match those of the connector below, or the layer would look for another store
    // than the one written.
    made->Store = QStringLiteral("[VarovEDE Layer]\\nStorage=PixelStore2\\nLayer=bench\\nDialect=SQLITE\\n"
                                 "Sqlite=") +
                  database + QStringLiteral("\\n.dudiz");
    {
      const QString connector = QStringLiteral("Storage=PixelStore2\r\nLayer=bench\r\nDialect=SQLITE\r\n"
                                               "PRAGMA journal_mode=WAL\r\nPRAGMA synchronous=NORMAL\r\nSqlite=") +
                                database;
      // One map unit is one pixel, with Y growing upwards: pixel row 0 has its top edge at Y 4096.
      const TGIS_Extent extent{0, 0, double(PixelDrawBenchSide), double(PixelDrawBenchSide)};
      TGIS_FilePixelStoreSqlite2 store(connector, extent, PixelDrawBenchSide, PixelDrawBenchSide, 75, 0, 96, nullptr);
      for (int y = 0; y < PixelDrawBenchSide; y += PixelDrawBenchTile)
        for (int x = 0; x < PixelDrawBenchSide; x += PixelDrawBenchTile) {
          TBitmap tile(PixelDrawBenchTile, PixelDrawBenchTile, pf24bit);
          tile.Assign(picture.copy(x, y, PixelDrawBenchTile, PixelDrawBenchTile));
          store.Write(x, y, tile);
        }
      // This must follow the last tile, because the coarser levels are made from the tiles already
      // written.
      store.FinalizeWrite();
    }

    made->GeoPackage = made->Folder.filePath(QStringLiteral("gdal.gpkg"));
    const char *options[] = {"TILE_FORMAT=JPEG", "QUALITY=75", "BLOCKSIZE=512", nullptr};
    GDALDatasetH dataset = GDALCreate(GDALGetDriverByName("GPKG"), made->GeoPackage.toLocal8Bit().constData(),
                                      PixelDrawBenchSide, PixelDrawBenchSide, 3, GDT_Byte, const_cast<char **>(options));
    if (!dataset)
      throw std::runtime_error("GDAL could not create the GeoPackage");
    // Origin (0, 4096) with steps of 1 and -1 puts the raster on the same map square as the store.
    double transform[6] = {0, 1, 0, double(PixelDrawBenchSide), 0, -1};
    GDALSetGeoTransform(dataset, transform);
    // BGR888 keeps blue first, so the first byte of a pixel goes to band 3 and the third to band
    // 1. Reading uses the same order.
    int bands[3] = {3, 2, 1};
    if (GDALDatasetRasterIO(dataset, GF_Write, 0, 0, PixelDrawBenchSide, PixelDrawBenchSide,
                            const_cast<uchar *>(picture.constBits()), PixelDrawBenchSide, PixelDrawBenchSide, GDT_Byte,
                            3, bands, 3, picture.bytesPerLine(), 1) != CE_None)
      throw std::runtime_error("GDAL could not write the pixels");
    // The levels measure 2048, 1024 and 512 pixels a side; the last fits one tile.
    int levels[3] = {2, 4, 8};
    if (GDALBuildOverviews(dataset, "AVERAGE", 3, levels, 0, nullptr, nullptr, nullptr) != CE_None)
      throw std::runtime_error("GDAL could not build the overviews");
    // Closing writes out what GDAL still holds, so it has to come before any run opens the file.
    GDALClose(dataset);
    return made;
  }();
  return *sources;
}

// The source window: the whole raster, or 2048 x 2048 pixels from the middle.
QRect PixelDrawBenchWindow(bool whole)
{
  // The middle window starts at (4096 - 2048) / 2 = 1024 and covers pixels 1024 to 3071 on both
  // axes.
  return whole ? QRect(0, 0, PixelDrawBenchSide, PixelDrawBenchSide)
               : QRect((PixelDrawBenchSide - PixelDrawBenchView) / 2, (PixelDrawBenchSide - PixelDrawBenchView) / 2,
                       PixelDrawBenchView, PixelDrawBenchView);
}

int64_t DrawOurStore(TGIS_ViewerBmp &viewer, bool whole)
{
  const QRect window = PixelDrawBenchWindow(whole);
  auto layer = std::make_unique<TGIS_LayerPixelStoreSqlite2>();
  layer->SetPath(PixelDrawBenchSources().Store);
  layer->SetName(QStringLiteral("bench"));
  layer->Open();
  viewer.Add(std::move(layer));
  // QRect's right and bottom are the last pixels inside, hence the added 1; Y is flipped. For the
  // middle window, top 1024 and bottom 3071 give Y from 4096 - 3071 - 1 = 1024 to 4096 - 1024 =
  // 3072.
  viewer.SetVisibleExtent(TGIS_Extent{double(window.left()), double(PixelDrawBenchSide - window.bottom() - 1),
                                      double(window.right() + 1), double(PixelDrawBenchSide - window.top())});
  viewer.Draw();
  const int64_t probe = viewer.Bitmap()->Image().pixel(PixelDrawBenchView / 2, PixelDrawBenchView / 2);
  viewer.Close();
  return probe;
}

// The buffer must already hold 2048 x 2048 x 3 bytes; it is never resized here, so its allocation
// stays out of the timing.
int64_t ReadGdalGeoPackage(std::vector<uchar> &buffer, bool whole)
{
  const QRect window = PixelDrawBenchWindow(whole);
  GDALDatasetH dataset = GDALOpen(PixelDrawBenchSources().GeoPackage.toLocal8Bit().constData(), GA_ReadOnly);
  if (!dataset)
    throw std::runtime_error("GDAL could not open the GeoPackage");
  int bands[3] = {3, 2, 1};
  // For the whole raster 4096 source pixels go into 2048, which lets GDAL read its half-size
  // overview. The spacings 3, 6144 and 1 describe interleaved pixels.
  const CPLErr error = GDALDatasetRasterIO(dataset, GF_Read, window.left(), window.top(), window.width(),
                                           window.height(), buffer.data(), PixelDrawBenchView, PixelDrawBenchView,
                                           GDT_Byte, 3, bands, 3, PixelDrawBenchView * 3, 1);
  GDALClose(dataset);
  // The check waits until the dataset is closed, so a failed read does not leave it open.
  if (error != CE_None)
    throw std::runtime_error("GDAL could not read the window");
  return buffer[buffer.size() / 2];
}

void PixelStore_DrawJpegView(benchmark::State &state, bool whole)
{
  EnsureApplication();
  GDALAllRegister();
  // The library name is a setting shared by the whole program, so it is put back at the end for
  // the benchmarks that follow.
  const QString saved = GisSqliteLibraryName();
  GisSqliteLibraryName() = BenchLoadedSqlite();
  // Writing both sources here keeps that work out of the first timed run.
  PixelDrawBenchSources();
  TGIS_ViewerBmp viewer(PixelDrawBenchView, PixelDrawBenchView);
  viewer.SetColor(TColor(0xFFFFFF));
  viewer.SetRestrictedDrag(false);
  std::vector<uchar> buffer(size_t(PixelDrawBenchView) * PixelDrawBenchView * 3);
  AgainstReference(
      state, int64_t(PixelDrawBenchView) * PixelDrawBenchView, [&] { return DrawOurStore(viewer, whole); },
      [&] { return ReadGdalGeoPackage(buffer, whole); });
  GisSqliteLibraryName() = saved;
}

} // namespace

BENCHMARK_CAPTURE(PixelStore_DrawJpegView, whole_at_half_size, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Apply(MinTimeOrOnce<3>);
BENCHMARK_CAPTURE(PixelStore_DrawJpegView, middle_one_to_one, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Apply(MinTimeOrOnce<3>);
