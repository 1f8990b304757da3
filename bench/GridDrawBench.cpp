// A 4000 x 4000 elevation grid (sums of sine hills, fixed parameters) written as a Surfer 6 binary
// grid, drawn at 1:1 into an off-screen viewer of the same size with altitude zones and hill shading,
// against GDAL's gdaldem "hillshade" and "color-relief" of the same file into MEM datasets. The two
// shadings differ by design (ours a slope along each row, gdaldem's a 3 x 3 slope and aspect), so
// only the times compare.

#include "bench/AgainstReference.h"
#include "bench/BenchRuns.h"
#include "gis/raster/GisLayerGRD.h"
#include "gis/render/GisParamsPixel.h"
#include "gis/viewer/GisViewerBmp.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Bitmap.h"

#include <QFile>
#include <QTemporaryDir>

#include <gdal.h>
#include <gdal_utils.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int GridBenchSize = 4000;
constexpr double GridBenchCell = 25.0;

// Heights in metres: a few sine hills of fixed wavelengths and phases, 0 .. about 1900 m.
float GridBenchHeight(int _column, int _row)
{
  const double x = _column * GridBenchCell;
  const double y = _row * GridBenchCell;
  return float(900 + 400 * std::sin(x / 9000.0) * std::cos(y / 7000.0) + 250 * std::sin((x + 2 * y) / 3100.0 + 0.7) +
               120 * std::sin((3 * x - y) / 1300.0 + 1.9) + 60 * std::cos(y / 450.0 + x / 800.0));
}

// The grid as a Surfer 6 binary file: header, then the rows from the south.
void WriteGridBenchFile(const QString &_path)
{
  QFile file(_path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return;
  const uint16_t size = GridBenchSize;
  const double span = (GridBenchSize - 1) * GridBenchCell;
  const double header[6] = {0, span, 0, span, 0, 2000};
  file.write("DSBB", 4);
  file.write(reinterpret_cast<const char *>(&size), 2);
  file.write(reinterpret_cast<const char *>(&size), 2);
  file.write(reinterpret_cast<const char *>(header), sizeof header);
  std::vector<float> row(GridBenchSize);
  for (int r = 0; r < GridBenchSize; ++r) {
    for (int c = 0; c < GridBenchSize; ++c)
      row[std::size_t(c)] = GridBenchHeight(c, r);
    file.write(reinterpret_cast<const char *>(row.data()), qint64(row.size() * sizeof(float)));
  }
}

// Ten zones of 200 m from green lowlands to white peaks, as style lines and as gdaldem's colour
// file (two entries a zone, the same colour at both ends).
struct TGridBenchZones
{
  TStringList Lines;
  QByteArray ColorFile;
};

TGridBenchZones GridBenchZones()
{
  TGridBenchZones zones;
  for (int k = 0; k < 10; ++k) {
    const int red = 40 + 21 * k, green = 140 + 11 * k, blue = 60 + 19 * k;
    const int low = 200 * k, high = low + 200;
    zones.Lines.Add(QStringLiteral("%1,%2,%3:%4:%5").arg(low).arg(high).arg(red).arg(green).arg(blue));
    zones.ColorFile += QByteArray::number(low) + ' ' + QByteArray::number(red) + ' ' + QByteArray::number(green) +
                       ' ' + QByteArray::number(blue) + '\n';
    zones.ColorFile += QByteArray::number(high - 0.001, 'f', 3) + ' ' + QByteArray::number(red) + ' ' +
                       QByteArray::number(green) + ' ' + QByteArray::number(blue) + '\n';
  }
  return zones;
}

int GridBenchGdaldem(GDALDatasetH _source, const char *_processing, const char *_colorFile)
{
  char *argv[] = {const_cast<char *>("-of"), const_cast<char *>("MEM"), nullptr};
  GDALDEMProcessingOptions *options = GDALDEMProcessingOptionsNew(argv, nullptr);
  int usageError = 0;
  GDALDatasetH result = GDALDEMProcessing("", _source, _processing, _colorFile, options, &usageError);
  GDALDEMProcessingOptionsFree(options);
  const int ok = result != nullptr && usageError == 0;
  if (result)
    GDALClose(result);
  return ok;
}

void Raster_GridZonesAndShadingAtOneToOne(benchmark::State &state)
{
  GDALAllRegister();
  QTemporaryDir folder;
  const QString gridPath = folder.filePath(QStringLiteral("hills.grd"));
  WriteGridBenchFile(gridPath);
  const TGridBenchZones zones = GridBenchZones();
  const QString colorPath = folder.filePath(QStringLiteral("zones.txt"));
  {
    QFile colors(colorPath);
    if (colors.open(QIODevice::WriteOnly))
      colors.write(zones.ColorFile);
  }

  TGIS_ViewerBmp viewer(GridBenchSize, GridBenchSize);
  viewer.SetFullPaint(true);
  auto owned = std::make_unique<TGIS_LayerGRD>();
  owned->SetPath(gridPath);
  owned->PixelParams()->SetZones(TGIS_ParamsPixel::AltitudeMapZone, zones.Lines);
  owned->PixelParams()->SetGridShadow(true);
  auto *layer = static_cast<TGIS_LayerGRD *>(viewer.Add(std::move(owned)));
  viewer.SetVisibleExtent(layer->Extent());

  GDALDatasetH source = GDALOpen(gridPath.toLocal8Bit().constData(), GA_ReadOnly);
  const QByteArray colorFile = colorPath.toLocal8Bit();
  AgainstReference(
    state, int64_t(GridBenchSize) * GridBenchSize,
    [&] {
      viewer.Draw();
      return viewer.Bitmap()->Image().pixel(GridBenchSize / 2, GridBenchSize / 2);
    },
    [&] {
      return GridBenchGdaldem(source, "hillshade", nullptr) +
             GridBenchGdaldem(source, "color-relief", colorFile.constData());
    });
  GDALClose(source);
}

} // namespace

BENCHMARK(Raster_GridZonesAndShadingAtOneToOne)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(IterationsOrOnce<3>);
