// The native SQL layer against OGR's SQLite driver on the same database file.
//
// At start one temporary SQLite file receives 200,000 polygons of 25 vertices (5,000,000 in all)
// with one integer field twice: GDAL copies the cells (bench/OgrCellsShapefile.h) into a table of
// its SQLite driver, then the same shapes go into our layer's tables (geometry rows in the
// byte-array form, the attribute table, the R-tree), both through the system's SQLite library.
// Each benchmark warms both up once, then
// times, in the same run:
// - a full cursor pass reading every vertex and the integer, against OGR_L_GetNextFeature with
//   the ring points and OGR_F_GetFieldAsInteger;
// - 500 searches of windows of 1% of the extent (a tenth of its width and height), against
//   OGR_L_SetSpatialFilterRect and the features it gives.

#include "bench/AgainstReference.h"
#include "bench/BenchRuns.h"
#include "bench/LoadedSqlite.h"
#include "bench/OgrCellsShapefile.h"
#include "gis/sources/sql/GisDbSqliteLibrary.h"
#include "gis/sources/sqllayer/GisLayerSqlSqlite.h"
#include "gis/sources/sql/GisSqlFormat.h"
#include "gis/storage/GisLayerSHP.h"
#include "gis/vector/GisShape.h"

#include <QFile>
#include <QTemporaryDir>

#include <gdal.h>
#include <ogr_api.h>

#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

const std::int32_t SqlBenchPolygons = BenchWorkload(200000, 2000);
constexpr std::int32_t SqlBenchVertices = 25;
const int SqlBenchWindows = BenchWorkload(500, 5);
const char *const SqlBenchOgrTable = "ogr_cells";

// The connector of our copy in the database.
QString SqlBenchConnector(const QString &database)
{
  return QStringLiteral("Storage=Native\r\nLayer=cells\r\nDialect=SQLITE\r\nSqlite=") + database;
}

// A layer whose schema operations and engine the writing below uses.
class TSqlBenchWriter : public TGIS_LayerSqlSqlite
{
public:
  using TGIS_LayerSqlSqlite::FormatSql;
};

// Our tables of the cells: the schema operations, then one bound insert per row in a transaction.
void WriteOurCells(const QString &shapefile, const QString &database)
{
  TGIS_LayerSHP cells;
  cells.SetPath(shapefile);
  cells.Open();
  TSqlBenchWriter layer;
  layer.SetPath(SqlBenchConnector(database));
  layer.ReadSqlParameters();
  layer.CreateLayerMasterTable();
  layer.CreateLayerTables(cells.Extent(), gisShapeTypePolygon, gisDimensionXY);
  TGIS_DbAbstract *db = layer.Engine();
  db->sqlExec(layer.FormatSql(QStringLiteral("ALTER TABLE %s ADD VALUE INTEGER"),
                              {TGIS_SqlArg::AsName(layer.TableFeatures())}),
              {});
  const QString insertGeo = layer.FormatSql(QStringLiteral("INSERT INTO %s VALUES (?,?,?,?,?,?,?)"),
                                            {TGIS_SqlArg::AsName(layer.TableGeometry())});
  const QString insertFea = layer.FormatSql(QStringLiteral("INSERT INTO %s VALUES (?,?)"),
                                            {TGIS_SqlArg::AsName(layer.TableFeatures())});
  const int32_t code = TGIS_LayerSqlAbstract::ShapeTypeCode(gisShapeTypePolygon, gisDimensionXY);
  db->sqlExec(QStringLiteral("BEGIN"), {});
  QByteArray bytes;
  for (TGIS_Shape *shape : cells.Loop()) {
    shape->ExportToVAR(bytes);
    const TGIS_Extent box = shape->Extent();
    db->sqlExec(insertGeo, {Variant(shape->Uid()), Variant(box.XMin), Variant(box.XMax), Variant(box.YMin),
                            Variant(box.YMax), Variant(code), Variant::FromBytes(bytes)});
    db->sqlExec(insertFea, {Variant(shape->Uid()), Variant(shape->GetField(QStringLiteral("VALUE")).AsInteger())});
  }
  db->sqlExec(QStringLiteral("COMMIT"), {});
  layer.BuildIndexTable();
  layer.CloseConnection();
}

// The database, written on first use.
const QString &SqlBenchDatabase()
{
  static QTemporaryDir dir;
  static const QString path = [] {
    // GDAL brings the system's SQLite library into this process; a second SQLite library (the
    // program's engine) would have its calls bound to the first one's symbols and crash. Our
    // layer uses the same library as OGR here, which also makes the comparison a fair one.
    GDALAllRegister();
    GisSqliteLibraryName() = BenchLoadedSqlite();
    const QString shapefile = dir.filePath(QStringLiteral("cells.shp"));
    WriteOgrCellsShapefile(shapefile, SqlBenchPolygons, SqlBenchVertices, false);
    const QString database = dir.filePath(QStringLiteral("cells.sqlite"));
    GDALDatasetH source =
        GDALOpenEx(shapefile.toLocal8Bit().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
    GDALDatasetH target = GDALCreate(GDALGetDriverByName("SQLite"), database.toLocal8Bit().constData(), 0, 0, 0,
                                     GDT_Unknown, nullptr);
    if (!source || !target)
      throw std::runtime_error("GDAL could not make the sample database");
    if (!GDALDatasetCopyLayer(target, GDALDatasetGetLayer(source, 0), SqlBenchOgrTable, nullptr))
      throw std::runtime_error("GDAL could not copy the cells");
    GDALClose(target);
    GDALClose(source);
    WriteOurCells(shapefile, database);
    return database;
  }();
  return path;
}

// Every vertex of the shape, summed.
double SqlBenchVertexSum(TGIS_Shape *shape)
{
  double sum = 0;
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
  return sum;
}

double SqlBenchOurPass(TGIS_LayerSqlSqlite &layer, const TGIS_Extent &extent)
{
  double sum = 0;
  const std::int32_t cursor = 0;
  layer.CursorFirst(cursor, false, extent, QString(), nullptr, QString(), true);
  const std::int32_t binding = layer.GetFieldBinding(QStringLiteral("VALUE"), cursor);
  for (; !layer.CursorEof(cursor); layer.CursorNext(cursor)) {
    TGIS_Shape *shape = layer.CursorShape(cursor);
    sum += SqlBenchVertexSum(shape) + layer.GetBoundFieldValue(shape, binding, cursor).AsInteger();
  }
  return sum;
}

double SqlBenchOgrPass(OGRLayerH layer)
{
  return OgrPolygonLayerPass(layer, OGR_FD_GetFieldIndex(OGR_L_GetLayerDefn(layer), "VALUE"));
}

// Both sides of a benchmark: our layer and OGR's table of the same file.
struct TSqlBenchPair
{
  TSqlBenchPair()
  {
    const QString database = SqlBenchDatabase();
    ours.SetPath(SqlBenchConnector(database));
    ours.Open();
    dataset = GDALOpenEx(database.toLocal8Bit().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr,
                         nullptr);
    reference = dataset ? GDALDatasetGetLayerByName(dataset, SqlBenchOgrTable) : nullptr;
  }
  ~TSqlBenchPair()
  {
    if (dataset)
      GDALClose(dataset);
  }
  TSqlBenchPair(const TSqlBenchPair &) = delete;
  TSqlBenchPair &operator=(const TSqlBenchPair &) = delete;

  TGIS_LayerSqlSqlite ours;
  GDALDatasetH dataset = nullptr;
  OGRLayerH reference = nullptr;
};

void SqlLayer_FullPass(benchmark::State &state)
{
  TSqlBenchPair pair;
  if (!pair.reference) {
    state.SkipWithError("OGR did not open its table");
    return;
  }
  // Warm-up; both passes must see the same sums.
  const double oursSum = SqlBenchOurPass(pair.ours, GisWholeWorldExtent());
  const double referenceSum = SqlBenchOgrPass(pair.reference);
  if (std::abs(oursSum - referenceSum) > 1e-6 * std::abs(referenceSum))
    state.SkipWithError("the passes disagree");
  AgainstReference(
      state, std::int64_t(SqlBenchPolygons) * SqlBenchVertices,
      [&] { return SqlBenchOurPass(pair.ours, GisWholeWorldExtent()); },
      [&] { return SqlBenchOgrPass(pair.reference); });
}
BENCHMARK(SqlLayer_FullPass)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply(MinTimeOrOnce<2>);

void SqlLayer_WindowSearches(benchmark::State &state)
{
  TSqlBenchPair pair;
  if (!pair.reference) {
    state.SkipWithError("OGR did not open its table");
    return;
  }
  const TGIS_Extent extent = pair.ours.Extent();
  const double width = (extent.XMax - extent.XMin) / 10;
  const double height = (extent.YMax - extent.YMin) / 10;
  std::mt19937 random(5);
  std::uniform_real_distribution<double> left(extent.XMin, extent.XMax - width);
  std::uniform_real_distribution<double> bottom(extent.YMin, extent.YMax - height);
  std::vector<TGIS_Extent> windows;
  for (int index = 0; index < SqlBenchWindows; ++index) {
    const double x = left(random);
    const double y = bottom(random);
    windows.push_back(TGIS_Extent{x, y, x + width, y + height});
  }
  const auto ours = [&] {
    double sum = 0;
    for (const TGIS_Extent &window : windows)
      sum += SqlBenchOurPass(pair.ours, window);
    return sum;
  };
  const auto reference = [&] {
    double sum = 0;
    for (const TGIS_Extent &window : windows) {
      OGR_L_SetSpatialFilterRect(pair.reference, window.XMin, window.YMin, window.XMax, window.YMax);
      sum += SqlBenchOgrPass(pair.reference);
    }
    OGR_L_SetSpatialFilter(pair.reference, nullptr);
    return sum;
  };
  // Warm-up.
  benchmark::DoNotOptimize(ours());
  benchmark::DoNotOptimize(reference());
  AgainstReference(state, SqlBenchWindows, ours, reference);
}
BENCHMARK(SqlLayer_WindowSearches)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply(MinTimeOrOnce<2>);

} // namespace
