// Importing a layer into a new native SQL layer against OGR writing the same polygons into a
// table of its SQLite driver.
//
// 200,000 polygons of 25 vertices (5,000,000 in all, bench/BenchPolygonRings.h) with one integer
// field, held by an in-memory vector layer. Ours: ImportLayer of that layer into a new SQLite
// file through a connector that writes in one transaction (ENGINEOPTIONS=16): the tables, one
// geometry row and one attribute row per polygon, the R-tree filled at the end. The reference:
// GDALCreate of the SQLite driver, a layer with the integer field, OGR_L_CreateFeature for each
// polygon inside one transaction, GDALClose. Each run writes a new file; both use the SQLite
// library GDAL brings (bench/LoadedSqlite.h).

#include "bench/AgainstReference.h"
#include "bench/BenchPolygonRings.h"
#include "bench/BenchRuns.h"
#include "bench/LoadedSqlite.h"
#include "bench/OgrCellsShapefile.h"
#include "gis/sources/sql/GisDbSqliteLibrary.h"
#include "gis/sources/sqllayer/GisLayerSqlSqlite.h"
#include "gis/vector/GisShape.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gdal.h>
#include <ogr_api.h>

#include <stdexcept>

namespace {

// The polygons in a memory layer, made once.
TGIS_LayerVector &SqlImportBenchSource()
{
  static TGIS_LayerVector *source = [] {
    auto *layer = new TGIS_LayerVector();
    layer->SetName(QStringLiteral("cells"));
    layer->AddField(QStringLiteral("VALUE"), gisFieldTypeNumber, 9, 0);
    const std::vector<TGIS_Point> &rings = BenchPolygonRings();
    for (std::int32_t index = 0; index < BenchPolygonCount; ++index) {
      TGIS_Shape *shape = layer->CreateShape(gisShapeTypePolygon, gisDimensionXY);
      shape->AddPart();
      const TGIS_Point *ring = rings.data() + std::size_t(index) * BenchPolygonVertices;
      for (std::int32_t vertex = 0; vertex < BenchPolygonVertices; ++vertex)
        shape->AddPoint(ring[vertex]);
      shape->SetField(QStringLiteral("VALUE"), Variant(index % 1000));
    }
    layer->RecalcExtent();
    return layer;
  }();
  return *source;
}

std::int64_t SqlImportBenchOurs(const QString &database, const QString &moreLines)
{
  TGIS_LayerSqlSqlite target;
  target.SetName(QStringLiteral("cells"));
  target.SetPath(QStringLiteral("Storage=Native\r\nLayer=cells\r\nDialect=SQLITE\r\nENGINEOPTIONS=16\r\n") + moreLines +
                 QStringLiteral("Sqlite=") + database);
  target.ImportLayer(&SqlImportBenchSource(), GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false);
  return QFileInfo(database).size();
}

std::int64_t SqlImportBenchOgr(const QString &database)
{
  GDALDatasetH dataset = GDALCreate(GDALGetDriverByName("SQLite"), database.toLocal8Bit().constData(), 0, 0, 0,
                                    GDT_Unknown, nullptr);
  if (!dataset)
    throw std::runtime_error("GDAL could not create the database");
  OGRLayerH layer = GDALDatasetCreateLayer(dataset, "cells", nullptr, wkbPolygon, nullptr);
  OGRFieldDefnH field = OGR_Fld_Create("VALUE", OFTInteger);
  OGR_L_CreateField(layer, field, 1);
  OGR_Fld_Destroy(field);
  if (GDALDatasetStartTransaction(dataset, 0) != OGRERR_NONE)
    throw std::runtime_error("GDAL could not start a transaction");
  OgrWriteBenchPolygons(layer);
  if (GDALDatasetCommitTransaction(dataset) != OGRERR_NONE)
    throw std::runtime_error("GDAL could not commit");
  GDALClose(dataset);
  return QFileInfo(database).size();
}

void SqlImportBenchRun(benchmark::State &state, const QString &moreLines)
{
  // GDAL's SQLite library serves both (a second one in the process would crash).
  GDALAllRegister();
  GisSqliteLibraryName() = BenchLoadedSqlite();
  SqlImportBenchSource();
  QTemporaryDir dir;
  std::int32_t run = 0;
  AgainstReference(
      state, BenchPolygonCount,
      [&] {
        QDir(dir.path()).mkdir(QString::number(++run));
        return SqlImportBenchOurs(dir.filePath(QStringLiteral("%1/ours.sqlite").arg(run)), moreLines);
      },
      [&] { return SqlImportBenchOgr(dir.filePath(QStringLiteral("%1/ogr.sqlite").arg(run))); });
}
// The connector as sqlBuild writes it.
void BM_SqlLayerImport(benchmark::State &state) { SqlImportBenchRun(state, QString()); }
BENCHMARK(BM_SqlLayerImport)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(IterationsOrOnce<3>);

// With a page cache of 256 MiB, so that the transaction's index pages stay in memory.
void BM_SqlLayerImportLargeCache(benchmark::State &state)
{
  SqlImportBenchRun(state, QStringLiteral("PRAGMA cache_size=-262144\r\n"));
}
BENCHMARK(BM_SqlLayerImportLargeCache)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(IterationsOrOnce<3>);

} // namespace
