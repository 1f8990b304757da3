// A full pass over a shapefile layer against GDAL's reading of the same files.
//
// At start GDAL writes, into a temporary folder, a shapefile of 200,000 polygons of 25 vertices
// (5,000,000 in all) with one integer field. Ours: the shapefile layer opened once, then a cursor
// pass over the whole extent reading every vertex of every ring (the stored coordinates, as OGR
// reads them) and the integer of every shape.
// The reference: the OGR layer opened once, then OGR_L_GetNextFeature over every feature, the ring
// points and OGR_F_GetFieldAsInteger. A first pass of each (the warm-up) brings the files into the
// page cache before anything is timed.

#include "bench/AgainstReference.h"
#include "bench/BenchRuns.h"
#include "bench/OgrCellsShapefile.h"
#include "gis/storage/GisLayerSHP.h"
#include "gis/vector/GisShape.h"

#include <QTemporaryDir>

#include <gdal.h>
#include <ogr_api.h>

#include <cmath>
#include <vector>

namespace {

constexpr std::int32_t PolygonCount = 200000;
constexpr std::int32_t VerticesPerPolygon = 25;
const char *const ValueField = "VALUE";

// The sample's .shp path, written by GDAL on first use.
const QString &BenchShapefile()
{
  static QTemporaryDir dir;
  static const QString path = [] {
    const QString shp = dir.filePath(QStringLiteral("cells.shp"));
    WriteOgrCellsShapefile(shp, PolygonCount, VerticesPerPolygon, false);
    return shp;
  }();
  return path;
}

// Every vertex and the integer of every shape, on a cursor pass of the layer.
double PassOverOurLayer(TGIS_LayerSHP &layer)
{
  double sum = 0;
  const std::int32_t cursor = 0;
  layer.CursorFirst(cursor, false, GisWholeWorldExtent(), QString(), nullptr, QString(), true);
  const std::int32_t binding = layer.GetFieldBinding(QString::fromLatin1(ValueField), cursor);
  for (; !layer.CursorEof(cursor); layer.CursorNext(cursor)) {
    TGIS_Shape *shape = layer.CursorShape(cursor);
    // The file's own coordinates, as OGR gives them: no trip through the layer's projection.
    const TGIS_ShapeLockLevel stored(*shape, gisLockProjection);
    const std::int32_t parts = shape->GetNumParts();
    for (std::int32_t part = 0; part < parts; ++part) {
      const std::int32_t size = shape->GetPartSize(part);
      for (std::int32_t pos = 0; pos < size; ++pos) {
        double x = 0;
        double y = 0;
        shape->GetPointEx(part, pos, x, y);
        sum += x + y;
      }
    }
    sum += layer.GetBoundFieldValue(shape, binding, cursor).AsInteger();
  }
  return sum;
}

// The same through OGR: features, the points of every ring, the integer.
double PassOverOgrLayer(OGRLayerH layer)
{
  return OgrPolygonLayerPass(layer, 0);
}

void ShapefileLayer_FullPass(benchmark::State &state)
{
  const QString path = BenchShapefile();
  TGIS_LayerSHP ours;
  ours.SetPath(path);
  ours.Open();
  GDALDatasetH dataset = GDALOpenEx(path.toLocal8Bit().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr,
                                    nullptr, nullptr);
  OGRLayerH reference = GDALDatasetGetLayer(dataset, 0);

  // Warm-up; both passes must see the same sums.
  const double oursSum = PassOverOurLayer(ours);
  const double referenceSum = PassOverOgrLayer(reference);
  if (std::abs(oursSum - referenceSum) > 1e-6 * std::abs(referenceSum))
    state.SkipWithError("the passes disagree");

  AgainstReference(
      state, std::int64_t(PolygonCount) * VerticesPerPolygon, [&] { return PassOverOurLayer(ours); },
      [&] { return PassOverOgrLayer(reference); });
  GDALClose(dataset);
}
BENCHMARK(ShapefileLayer_FullPass)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply(MinTimeOrOnce<2>);

} // namespace
