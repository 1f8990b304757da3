// A world raster in degrees resampled into a Web Mercator screen through the transformation grid,
// against GDAL's warper (bilinear, its default approximate transformer) filling the same output grid
// from the same pixels held in a MEM dataset.

#include "bench/AgainstReference.h"
#include "gis/raster/GisPixelTransClass.h"
#include "gis/viewer/GisViewer.h"
#include "tests/support/RasterTestKinds.h"

#include <QImage>
#include <QTemporaryDir>

#include <cpl_conv.h>
#include <gdal.h>
#include <gdalwarper.h>
#include <ogr_srs_api.h>

#include <cstring>
#include <vector>

namespace {

constexpr int TransBenchSourceWidth = 4096;
constexpr int TransBenchSourceHeight = 2048;
constexpr int TransBenchScreenWidth = 1920;
constexpr int TransBenchScreenHeight = 1080;
// The whole width of Web Mercator at the screen's aspect.
constexpr double TransBenchHalfWidth = 20037508.342789244;
// 20037508.34 * 1080 / 1920 is about 11271098 m, so target pixels are square (about 20872 m) and
// the screen ends near 70.6 degrees north and south, inside the source's 90.
constexpr double TransBenchHalfHeight = TransBenchHalfWidth * TransBenchScreenHeight / TransBenchScreenWidth;

// Smooth ramps crossed by dark lines every 114 pixels, about 10 degrees. The divisors keep each
// channel within a byte: red peaks at 40 + 4095 / 24 = 210, green at 40 + 2047 / 12 = 210, blue at
// 60 + 6142 / 48 = 187.
QImage TransBenchWorld()
{
  QImage image(TransBenchSourceWidth, TransBenchSourceHeight, QImage::Format_RGB888);
  for (int y = 0; y < image.height(); ++y) {
    uchar *line = image.scanLine(y);
    for (int x = 0; x < image.width(); ++x) {
      const bool graticule = x % 114 == 0 || y % 114 == 0;
      line[3 * x] = graticule ? 20 : uchar(40 + x / 24);
      line[3 * x + 1] = graticule ? 20 : uchar(40 + y / 12);
      line[3 * x + 2] = graticule ? 20 : uchar(60 + (x + y) / 48);
    }
  }
  return image;
}

// The byte array takes its own copy of the text, so the string OGR allocated can be released with
// CPLFree before returning.
QByteArray TransBenchWkt(int _epsg)
{
  OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
  OSRImportFromEPSG(srs, _epsg);
  char *wkt = nullptr;
  OSRExportToWkt(srs, &wkt);
  QByteArray text(wkt);
  CPLFree(wkt);
  OSRDestroySpatialReference(srs);
  return text;
}

// The world picture as a MEM dataset in degrees.
GDALDatasetH TransBenchSource(const QImage &_world)
{
  GDALDriverH mem = GDALGetDriverByName("MEM");
  GDALDatasetH ds = GDALCreate(mem, "", _world.width(), _world.height(), 3, GDT_Byte, nullptr);
  // The origin is the outer corner of the top left pixel, and the row step is negative because
  // rows run southwards.
  double transform[6] = {-180, 360.0 / _world.width(), 0, 90, 0, -180.0 / _world.height()};
  GDALSetGeoTransform(ds, transform);
  GDALSetProjection(ds, TransBenchWkt(4326).constData());
  // One plane is reused for the three channels: the image interleaves them, while each GDAL band
  // is written whole. Bands count from 1, hence b + 1.
  std::vector<uint8_t> band(std::size_t(_world.width()) * _world.height());
  for (int b = 0; b < 3; ++b) {
    for (int y = 0; y < _world.height(); ++y) {
      const uchar *line = _world.constScanLine(y);
      for (int x = 0; x < _world.width(); ++x)
        band[std::size_t(y) * _world.width() + x] = line[3 * x + b];
    }
    CPLErr ignored = GDALRasterIO(GDALGetRasterBand(ds, b + 1), GF_Write, 0, 0, _world.width(), _world.height(),
                                  band.data(), _world.width(), _world.height(), GDT_Byte, 0, 0);
    (void)ignored;
  }
  return ds;
}

GDALDatasetH TransBenchTarget()
{
  GDALDriverH mem = GDALGetDriverByName("MEM");
  GDALDatasetH ds = GDALCreate(mem, "", TransBenchScreenWidth, TransBenchScreenHeight, 3, GDT_Byte, nullptr);
  double transform[6] = {-TransBenchHalfWidth, 2 * TransBenchHalfWidth / TransBenchScreenWidth, 0,
                         TransBenchHalfHeight, 0, -2 * TransBenchHalfHeight / TransBenchScreenHeight};
  GDALSetGeoTransform(ds, transform);
  GDALSetProjection(ds, TransBenchWkt(3857).constData());
  return ds;
}

// One warp of the whole target, as gdalwarp -r bilinear does it (approximate transformer, 0.125 px).
int TransBenchGdalWarp(GDALDatasetH _source, GDALDatasetH _target)
{
  void *exact = GDALCreateGenImgProjTransformer2(_source, _target, nullptr);
  // The approximate transformer calls the exact one through this pointer, so the exact one has to
  // outlive it; the clean-up below destroys them in that order.
  void *approx = GDALCreateApproxTransformer(GDALGenImgProjTransform, exact, 0.125);
  GDALWarpOptions *options = GDALCreateWarpOptions();
  options->hSrcDS = _source;
  options->hDstDS = _target;
  options->nBandCount = 3;
  // GDALDestroyWarpOptions frees both band arrays with CPLFree, so they have to come from
  // CPLMalloc.
  options->panSrcBands = static_cast<int *>(CPLMalloc(sizeof(int) * 3));
  options->panDstBands = static_cast<int *>(CPLMalloc(sizeof(int) * 3));
  for (int b = 0; b < 3; ++b)
    options->panSrcBands[b] = options->panDstBands[b] = b + 1;
  options->eResampleAlg = GRA_Bilinear;
  options->pfnTransformer = GDALApproxTransform;
  options->pTransformerArg = approx;
  GDALWarpOperationH operation = GDALCreateWarpOperation(options);
  const CPLErr error = GDALChunkAndWarpImage(operation, 0, 0, TransBenchScreenWidth, TransBenchScreenHeight);
  GDALDestroyWarpOperation(operation);
  GDALDestroyWarpOptions(options);
  GDALDestroyApproxTransformer(approx);
  GDALDestroyGenImgProjTransformer(exact);
  return int(error);
}

void Raster_TransformWorldToWebMercator(benchmark::State &state)
{
  // Drivers have to be registered before the MEM driver is looked up by name.
  GDALAllRegister();
  const QImage world = TransBenchWorld();
  QTemporaryDir folder;
  {
    // A world file gives the centre of the top left pixel, not its corner: -180 + 180 / 4096 =
    // -179.956 and 90 - 90 / 2048 = 89.956. This places the picture exactly where the corner-based
    // transform of the GDAL source does. The inner scope closes the file before the layer is made.
    QFile worldFile(folder.filePath(QStringLiteral("world.pgw")));
    worldFile.open(QIODevice::WriteOnly);
    worldFile.write(QByteArray::number(360.0 / TransBenchSourceWidth, 'g', 17) + "\n0\n0\n" +
                    QByteArray::number(-180.0 / TransBenchSourceHeight, 'g', 17) + "\n" +
                    QByteArray::number(-180 + 180.0 / TransBenchSourceWidth, 'g', 17) + "\n" +
                    QByteArray::number(90 - 90.0 / TransBenchSourceHeight, 'g', 17) + "\n");
  }
  TGIS_Viewer viewer;
  viewer.SetCSByEPSG(3857);
  auto layer = TTestRasterLayer::Picture(folder.filePath(QStringLiteral("world.png")), world);
  layer->SetCSByEPSG(4326);
  // The layer is moved into the viewer, so from here on it is reached through the returned
  // pointer.
  auto *raw = static_cast<TTestRasterLayer *>(viewer.Add(std::move(layer)));
  raw->RecalcProjectedExtent();
  const TGIS_Extent extent{-TransBenchHalfWidth, -TransBenchHalfHeight, TransBenchHalfWidth, TransBenchHalfHeight};
  // Rows are rounded up to a multiple of 4 bytes: 3 * 1920 = 5760 already is one, whereas a width
  // of 1921 would need 5764.
  const int pitch = (3 * TransBenchScreenWidth + 3) / 4 * 4;
  std::vector<uint8_t> buffer(std::size_t(pitch) * TransBenchScreenHeight);

  GDALDatasetH source = TransBenchSource(world);
  GDALDatasetH target = TransBenchTarget();
  AgainstReference(
    state, int64_t(TransBenchScreenWidth) * TransBenchScreenHeight,
    [&] {
      // Built anew in every run, so its set-up counts in our time just as creating the
      // transformers counts in GDAL's.
      T_TransClass trans(raw);
      trans.TransformToBuffer(buffer.data(), extent, false, TransBenchScreenHeight, TransBenchScreenWidth);
      // A byte of the middle pixel, at 5760 * 540 + 3 * 960 = 3113280, makes the result depend on
      // the filled buffer.
      return buffer[std::size_t(pitch) * (TransBenchScreenHeight / 2) + 3 * (TransBenchScreenWidth / 2)];
    },
    [&] { return TransBenchGdalWarp(source, target); });
  GDALClose(target);
  GDALClose(source);
}

} // namespace

BENCHMARK(Raster_TransformWorldToWebMercator)->UseManualTime()->Unit(benchmark::kMillisecond);
