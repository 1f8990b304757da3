// The layer export of the services against GDAL's translation of the same shapefile.
//
// At its start the benchmark writes with OGR's C API, into a temporary folder, a shapefile of
// 200,000 round polygons of 25 vertices (5,000,000 in all) with one integer field
// (OgrCellsShapefile.h), and reads it once so that both sides find it in the page cache. Ours: the
// shapefile opened as a layer of an off-screen viewer, exported into a new shapefile as the export
// command does once the file is chosen (voxExportLayerIntoFile: the target checked, the layer's
// changes saved, the shapefile layer made by the registry with the layer's coordinate system, the
// shapes exported over the layer's projected extent). The reference: GDALVectorTranslate into an
// ESRI Shapefile, then each of its files forced to disk, as our shapefile writer forces its files
// before it swaps them in. Each run writes into a folder of its own.

#include "bench/AgainstReference.h"
#include "bench/BenchRuns.h"
#include "bench/OgrCellsShapefile.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "gis/viewer/GisViewerBmp.h"
#include "services/voxLayerExportSteps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gdal.h>
#include <gdal_utils.h>

#include <stdexcept>

namespace {

void BM_LayerExportIntoShapefile(benchmark::State &state)
{
  const QString &sourcePath = WarmOgrCellsShapefile();
  RegisterBuiltinLayerKinds();
  TGIS_ViewerBmp viewer(640, 480);
  TGIS_LayerAbstract *source = viewer.Add(CreateLayerForPath(QStringLiteral("cells"), sourcePath));
  GDALAllRegister();
  GDALDatasetH ogrSource = GDALOpenEx(sourcePath.toLocal8Bit().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
  if (!ogrSource)
    throw std::runtime_error("GDAL could not open the sample shapefile");
  std::int32_t run = 0;
  QTemporaryDir dir;
  AgainstReference(
      state, BenchPolygonCount,
      [&] {
        QDir(dir.path()).mkdir(QString::number(++run));
        const QString shp = dir.filePath(QStringLiteral("%1/ours.shp").arg(run));
        voxExportLayerIntoFile(*source, QStringLiteral("ours"), shp);
        return QFileInfo(shp).size();
      },
      [&] { return OgrTranslateToShapefile(ogrSource, dir.filePath(QStringLiteral("%1/ogr.shp").arg(run))); });
  GDALClose(ogrSource);
}
BENCHMARK(BM_LayerExportIntoShapefile)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(IterationsOrOnce<3>);

} // namespace
