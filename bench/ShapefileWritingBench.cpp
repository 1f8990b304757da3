// Writing shapefiles against GDAL's writing of the same shapes.
//
// Direct write: 200,000 polygons of 25 vertices (5,000,000 in all) with one integer field, the
// coordinates computed once beforehand. Ours: a shapefile layer's direct write (one reused shape of
// a memory layer carries each polygon and its value), which ends with the files flushed to disk and
// swapped in. The reference: GDALCreate, OGR_L_CreateFeature for each polygon, GDALClose, then each
// of its files flushed to disk. Each run writes into a new temporary folder.
//
// Export: the shapefile GDAL wrote for the shapefile benchmarks (OgrCellsShapefile.h) opened as our
// layer and exported with ImportLayer into a new shapefile layer; the reference GDALVectorTranslate
// into an ESRI Shapefile, then each file flushed to disk. The source is read once beforehand so
// that both find it in the page cache.

#include "bench/AgainstReference.h"
#include "bench/BenchPolygonRings.h"
#include "bench/BenchRuns.h"
#include "bench/OgrCellsShapefile.h"
#include "gis/storage/GisLayerSHP.h"
#include "gis/vector/GisShape.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gdal.h>
#include <gdal_utils.h>
#include <ogr_api.h>

#include <stdexcept>
#include <vector>

namespace {

constexpr std::int32_t WrittenPolygonCount = BenchPolygonCount;
constexpr std::int32_t WrittenPolygonVertices = BenchPolygonVertices;

const std::vector<TGIS_Point> &WrittenRings() { return BenchPolygonRings(); }

std::int64_t OurDirectWrite(const QString &shp)
{
  TGIS_LayerVector carrier;
  carrier.AddField(QStringLiteral("VALUE"), gisFieldTypeNumber, 9, 0);
  carrier.Open();
  TGIS_Shape *shape = carrier.CreateShape(gisShapeTypePolygon, gisDimensionXY);

  TGIS_LayerSHP target;
  target.AddField(QStringLiteral("VALUE"), gisFieldTypeNumber, 9, 0);
  target.InitializeDirectWrite(shp, {-180, -90, 180, 90}, gisShapeTypePolygon, gisDimensionXY);
  const std::vector<TGIS_Point> &rings = WrittenRings();
  for (std::int32_t index = 0; index < WrittenPolygonCount; ++index) {
    shape->Reset();
    shape->AddPart();
    const TGIS_Point *ring = rings.data() + std::size_t(index) * WrittenPolygonVertices;
    for (std::int32_t vertex = 0; vertex < WrittenPolygonVertices; ++vertex)
      shape->AddPoint(ring[vertex]);
    shape->SetField(QStringLiteral("VALUE"), Variant(index % 1000));
    target.WriteShapeDirect(shape);
  }
  target.FinalizeDirectWrite();
  return QFileInfo(shp).size();
}

std::int64_t OgrDirectWrite(const QString &shp)
{
  GDALAllRegister();
  GDALDriverH driver = GDALGetDriverByName("ESRI Shapefile");
  GDALDatasetH dataset = GDALCreate(driver, shp.toLocal8Bit().constData(), 0, 0, 0, GDT_Unknown, nullptr);
  if (!dataset)
    throw std::runtime_error("GDAL could not create the shapefile");
  OGRLayerH layer = GDALDatasetCreateLayer(dataset, "cells", nullptr, wkbPolygon, nullptr);
  OGRFieldDefnH field = OGR_Fld_Create("VALUE", OFTInteger);
  OGR_Fld_SetWidth(field, 9);
  OGR_L_CreateField(layer, field, 1);
  OGR_Fld_Destroy(field);
  OgrWriteBenchPolygons(layer);
  GDALClose(dataset);
  FlushShapefileToDisk(shp);
  return QFileInfo(shp).size();
}

std::int64_t OurExport(TGIS_LayerSHP &source, const QString &shp)
{
  TGIS_LayerSHP target;
  target.SetPath(shp);
  target.ImportLayer(&source, GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false);
  return QFileInfo(shp).size();
}

void BM_ShapefileDirectWrite(benchmark::State &state)
{
  WrittenRings();
  std::int32_t run = 0;
  QTemporaryDir dir;
  AgainstReference(
      state, WrittenPolygonCount,
      [&] {
        QDir(dir.path()).mkdir(QString::number(++run));
        return OurDirectWrite(dir.filePath(QStringLiteral("%1/ours.shp").arg(run)));
      },
      [&] { return OgrDirectWrite(dir.filePath(QStringLiteral("%1/ogr.shp").arg(run))); });
}
BENCHMARK(BM_ShapefileDirectWrite)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(IterationsOrOnce<3>);

void BM_ShapefileExport(benchmark::State &state)
{
  const QString &sourcePath = WarmOgrCellsShapefile();
  TGIS_LayerSHP source;
  source.SetPath(sourcePath);
  source.Open();
  GDALAllRegister();
  GDALDatasetH ogrSource = GDALOpenEx(sourcePath.toLocal8Bit().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
  if (!ogrSource)
    throw std::runtime_error("GDAL could not open the sample shapefile");
  std::int32_t run = 0;
  QTemporaryDir dir;
  AgainstReference(
      state, WrittenPolygonCount,
      [&] {
        QDir(dir.path()).mkdir(QString::number(++run));
        return OurExport(source, dir.filePath(QStringLiteral("%1/ours.shp").arg(run)));
      },
      [&] { return OgrTranslateToShapefile(ogrSource, dir.filePath(QStringLiteral("%1/ogr.shp").arg(run))); });
  GDALClose(ogrSource);
}
BENCHMARK(BM_ShapefileExport)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(IterationsOrOnce<3>);

} // namespace
