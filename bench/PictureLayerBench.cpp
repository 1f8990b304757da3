// The JPEG picture layer drawing an 8192 x 4096 picture (the sample picture enlarged and written at
// start by libjpeg-turbo, with a world file) into a 1920 x 1080 off-screen map, against GDAL reading
// the same windows into buffers of the same size (GDALRasterIO, nearest, with its JPEG overviews):
// (a) the whole picture, which the layer decodes at 1/4; (b) a 1:1 window of 1920 x 1080 picture
// pixels from the middle. "First" makes a new layer (and opens the dataset) each time; "Second"
// draws (reads) again with the layer (dataset) kept open.

#include "bench/AgainstReference.h"
#include "bench/BenchApplication.h"
#include "bench/LibjpegEncode.h"
#include "gis/storage/GisLayerJPG.h"
#include "gis/viewer/GisViewerBmp.h"
#include "platform/vcl/Bitmap.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <vector>

#include <gdal.h>

namespace {

constexpr int BigPictureWidth = 8192;
constexpr int BigPictureHeight = 4096;
constexpr int MapWindowWidth = 1920;
constexpr int MapWindowHeight = 1080;
// The picture covers -180..180 and -90..90: one pixel is 360 / 8192 degrees.
constexpr double BigPictureCell = 360.0 / BigPictureWidth;

// The big picture and its world file in a temporary folder, made once.
const QString &BigPicturePath()
{
  static QTemporaryDir folder;
  static const QString path = [] {
    const QString file = folder.filePath(QStringLiteral("earth8k.jpg"));
    const QImage enlarged = QImage(QStringLiteral(CARTEVA_SOURCE_DIR "/data/earth/earth.jpg"))
                              .scaled(BigPictureWidth, BigPictureHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const std::vector<uint8_t> bytes = EncodeWithLibjpeg(enlarged, true, false);
    QFile jpeg(file);
    if (jpeg.open(QIODevice::WriteOnly))
      jpeg.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
    QFile world(folder.filePath(QStringLiteral("earth8k.jgw")));
    if (world.open(QIODevice::WriteOnly))
      world.write(QStringLiteral("%1\n0\n0\n%2\n%3\n%4\n")
                    .arg(BigPictureCell, 0, 'g', 17)
                    .arg(-BigPictureCell, 0, 'g', 17)
                    .arg(-180 + BigPictureCell / 2, 0, 'g', 17)
                    .arg(90 - BigPictureCell / 2, 0, 'g', 17)
                    .toLatin1());
    return file;
  }();
  return path;
}

// The two windows: the map extent the viewer shows, and the picture pixels GDAL reads into the
// buffer of the drawn size.
struct TPictureBenchWindow
{
  TGIS_Extent MapExtent;
  int Left, Top, Width, Height;
  int BufferWidth, BufferHeight;
};

TPictureBenchWindow WholePictureWindow()
{
  // 2:1 into 16:9: the viewer fits the width, 1920 x 960 pixels of map.
  return {TGIS_Extent{-180, -90, 180, 90}, 0, 0, BigPictureWidth, BigPictureHeight, MapWindowWidth, MapWindowWidth / 2};
}

TPictureBenchWindow MiddleWindow()
{
  const int left = (BigPictureWidth - MapWindowWidth) / 2;
  const int top = (BigPictureHeight - MapWindowHeight) / 2;
  const TGIS_Extent extent{-180 + left * BigPictureCell, 90 - (top + MapWindowHeight) * BigPictureCell,
                           -180 + (left + MapWindowWidth) * BigPictureCell, 90 - top * BigPictureCell};
  return {extent, left, top, MapWindowWidth, MapWindowHeight, MapWindowWidth, MapWindowHeight};
}

struct TPictureBenchViewer
{
  std::unique_ptr<TGIS_ViewerBmp> Viewer;

  explicit TPictureBenchViewer(const TPictureBenchWindow &_window)
    : Viewer(std::make_unique<TGIS_ViewerBmp>(MapWindowWidth, MapWindowHeight))
  {
    auto layer = std::make_unique<TGIS_LayerJPG>();
    layer->SetPath(BigPicturePath());
    Viewer->Add(std::move(layer));
    Viewer->SetVisibleExtent(_window.MapExtent);
  }
  int64_t Draw()
  {
    Viewer->Draw();
    return Viewer->Bitmap()->Image().pixel(MapWindowWidth / 2, MapWindowHeight / 2);
  }
};

int64_t ReadWithGdal(GDALDatasetH _dataset, const TPictureBenchWindow &_window, std::vector<uint8_t> &_buffer)
{
  _buffer.resize(std::size_t(3) * _window.BufferWidth * _window.BufferHeight);
  int bands[] = {1, 2, 3};
  const CPLErr error =
    GDALDatasetRasterIO(_dataset, GF_Read, _window.Left, _window.Top, _window.Width, _window.Height, _buffer.data(),
                        _window.BufferWidth, _window.BufferHeight, GDT_Byte, 3, bands, 3, 3 * _window.BufferWidth, 1);
  return error == CE_None ? _buffer[_buffer.size() / 2] : -1;
}

GDALDatasetH OpenWithGdal()
{
  static const bool registered = [] {
    GDALAllRegister();
    return true;
  }();
  (void)registered;
  return GDALOpen(BigPicturePath().toLocal8Bit().constData(), GA_ReadOnly);
}

void PictureDrawFirst(benchmark::State &_state, const TPictureBenchWindow &_window)
{
  EnsureApplication();
  // The picture is written before timing starts.
  BigPicturePath();
  std::vector<uint8_t> buffer;
  AgainstReference(
    _state, int64_t(_window.BufferWidth) * _window.BufferHeight,
    [&] { return TPictureBenchViewer(_window).Draw(); },
    [&] {
      GDALDatasetH dataset = OpenWithGdal();
      const int64_t result = ReadWithGdal(dataset, _window, buffer);
      GDALClose(dataset);
      return result;
    });
}

void PictureDrawSecond(benchmark::State &_state, const TPictureBenchWindow &_window)
{
  EnsureApplication();
  TPictureBenchViewer ours(_window);
  ours.Draw();
  GDALDatasetH dataset = OpenWithGdal();
  std::vector<uint8_t> buffer;
  ReadWithGdal(dataset, _window, buffer);
  AgainstReference(
    _state, int64_t(_window.BufferWidth) * _window.BufferHeight, [&] { return ours.Draw(); },
    [&] { return ReadWithGdal(dataset, _window, buffer); });
  GDALClose(dataset);
}

void PictureLayer_WholeFirst(benchmark::State &_state) { PictureDrawFirst(_state, WholePictureWindow()); }
void PictureLayer_WholeSecond(benchmark::State &_state) { PictureDrawSecond(_state, WholePictureWindow()); }
void PictureLayer_MiddleFirst(benchmark::State &_state) { PictureDrawFirst(_state, MiddleWindow()); }
void PictureLayer_MiddleSecond(benchmark::State &_state) { PictureDrawSecond(_state, MiddleWindow()); }

} // namespace

BENCHMARK(PictureLayer_WholeFirst)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PictureLayer_WholeSecond)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PictureLayer_MiddleFirst)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PictureLayer_MiddleSecond)->UseManualTime()->Unit(benchmark::kMillisecond);
