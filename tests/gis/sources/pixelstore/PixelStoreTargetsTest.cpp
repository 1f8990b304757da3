// Pixel stores written and read through each engine binding: the SQLite engine on an SQLite file
// (the reference), the SQLite ODBC driver by ADO and by dbExpress, and the test PostgreSQL server
// by ADO and by dbExpress (tiles as BYTEA). Levels, rows and pixels must not depend on the target.

#include "tests/gis/sources/pixelstore/PixelStoreWriterFixture.h"
#include "tests/gis/sources/sqllayer/SqlTargetsFixture.h"

#include "gis/sources/pixelstore/GisFilePixelStoreAdo2.h"
#include "gis/sources/pixelstore/GisFilePixelStoreDbx2.h"
#include "gis/sources/pixelstore/GisLayerPixelStoreAdo2.h"
#include "gis/sources/pixelstore/GisLayerPixelStoreDbx2.h"
#include "gis/sources/pixelstore/GisLayerPixelStoreSqlite2.h"

namespace {

// Writes the same seeded image and grid through each engine binding and checks that rows, levels
// and pixels agree. The helpers turn a target into a connector text, a writer or a reader, and
// count tile rows with the database's own command-line tool rather than through the engine under
// test. Each test writes inside an inner scope, so that the writers are destroyed and their
// sessions ended before a reader or tool looks at the data. The file-based targets share the
// fixture's temporary folder, one database file per engine.
class PixelStoreTargets : public PixelStoreWriterFixture
{
protected:
  QString TargetStoreConnector(const TSqlTarget &target, const QString &layer) const
  {
    QStringList lines{QStringLiteral("Storage=PixelStore2"), QStringLiteral("Layer=") + layer};
    lines += SqlTargetConnection(target, QDir(folder.path()));
    return lines.join(QStringLiteral("\r\n"));
  }

  // A new store of the target's class behind the connector.
  static std::unique_ptr<TGIS_FilePixelStoreAbstract2> NewTargetStore(const TSqlTarget &target, const QString &path,
                                                                      int32_t width, int32_t height, int32_t subformat)
  {
    // The extent follows from the pixel size, so equal sizes give every target the same
    // georeference.
    const TGIS_Extent extent = StoreExtent(width, height);
    // Only the engine picks the class. A PostgreSQL target and an ODBC target of one engine get
    // the same class and differ in the connector alone.
    switch (target.Engine) {
    case TSqlTargetEngine::Ado:
      return std::make_unique<TGIS_FilePixelStoreAdo2>(path, extent, width, height, 90, subformat, 96, nullptr);
    case TSqlTargetEngine::Dbx:
      return std::make_unique<TGIS_FilePixelStoreDbx2>(path, extent, width, height, 90, subformat, 96, nullptr);
    default:
      return std::make_unique<TGIS_FilePixelStoreSqlite2>(path, extent, width, height, 90, subformat, 96, nullptr);
    }
  }

  static std::unique_ptr<TGIS_FilePixelStoreAbstract2> TargetReader(TSqlTargetEngine engine, const QString &path)
  {
    std::unique_ptr<TGIS_FilePixelStoreAbstract2> store;
    if (engine == TSqlTargetEngine::Ado)
      store = std::make_unique<TGIS_FilePixelStoreAdo2>();
    else if (engine == TSqlTargetEngine::Dbx)
      store = std::make_unique<TGIS_FilePixelStoreDbx2>();
    else
      store = std::make_unique<TGIS_FilePixelStoreSqlite2>();
    // The default constructor makes no store; the path must be set before Open, which uses it to
    // find an existing one.
    store->SetPath(path);
    store->Open();
    return store;
  }

  // The tile rows of each level, "level:count" joined with blanks, as the database counts them.
  QString RowsPerLevel(const TSqlTarget &target, const QString &table) const
  {
    // The table name goes in unquoted, so it must be a plain identifier in both databases.
    const QString sql = QStringLiteral("SELECT NLEVEL || ':' || COUNT(*) FROM %1 GROUP BY NLEVEL ORDER BY NLEVEL");
    if (target.Postgres)
      return TPostgresServerEnvironment::Get().Psql(sql.arg(table)).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // A separate process reads the file and sees committed rows only. The file name carries the
    // engine's integer value, as in "target0.sqlite" for the SQLite engine.
    const TPixelStoreToolRun run = RunTool(
        QStringLiteral("sqlite3"), {QDir(folder.path()).filePath(QStringLiteral("target%1.sqlite").arg(int(target.Engine))),
                                    sql.arg(table)});
    // Trimming comes first; otherwise the last line break would turn into a trailing blank and the
    // comparison would fail.
    return QString::fromUtf8(run.Out).trimmed().replace(QLatin1Char('\n'), QLatin1Char(' '));
  }
};

} // namespace

TEST_F(PixelStoreTargets, ImageAndGridStoresHoldTheSameTilesOnEveryTarget)
{
  const QImage image = SeededImage(1536, 1024, 11);
  const TGIS_GridArray grid = SeededGrid(1024, 1024, 5);
  struct TTargetStores
  {
    QString Rows, GridRows;
    QImage Level1, Level2;
    TGIS_GridArray Grid1;
  };
  std::vector<TTargetStores> results;
  for (const TSqlTarget &target : kSqlTargets) {
    SCOPED_TRACE(target.Name);
    // A failed assertion leaves the whole test, so results[t] below always belongs to
    // kSqlTargets[t].
    ASSERT_TRUE(SqlTargetReach(target));
    const QString photo = SqlTargetTable(target, QStringLiteral("photo"));
    const QString heights = SqlTargetTable(target, QStringLiteral("heights"));
    {
      // PNG tiles: lossless, so that the pixels compare exactly.
      auto store = NewTargetStore(target, TargetStoreConnector(target, photo), 1536, 1024, 100);
      WriteImage(*store, image);
      // Finalizing adds the reduced levels above level 1, which the row counts and the level 2
      // read depend on.
      store->FinalizeWrite();
      auto gridStore = NewTargetStore(target, TargetStoreConnector(target, heights), 1024, 1024, 103);
      WriteGridValues(*gridStore, grid);
      gridStore->FinalizeWrite();
    }
    TTargetStores result;
    result.Rows = RowsPerLevel(target, photo);
    result.GridRows = RowsPerLevel(target, heights);
    auto reader = TargetReader(target.Engine, TargetStoreConnector(target, photo));
    result.Level1 = ReadLevelImage(*reader, 1, 3, 2);
    // Level 2 halves 1536 x 1024 to 768 x 512, which takes 2 x 1 tiles of 512.
    result.Level2 = ReadLevelImage(*reader, 2, 2, 1);
    auto gridReader = TargetReader(target.Engine, TargetStoreConnector(target, heights));
    result.Grid1 = ReadLevelGrid(*gridReader, 1, 2, 2);
    results.push_back(std::move(result));
  }
  // Level numbers are reduction factors: 3 x 2 tiles at 1, 2 x 1 at 2, and 384 x 256 pixels in a
  // single tile at 4.
  EXPECT_EQ(results[0].Rows, QStringLiteral("1:6 2:2 4:1"));
  // QImage equality includes the pixel format, so the source is converted to the one the reader
  // delivers.
  EXPECT_EQ(results[0].Level1, image.convertToFormat(QImage::Format_BGR888));
  EXPECT_EQ(results[0].Grid1, grid);
  // The reference was checked against the source above; the other targets need only match it.
  for (std::size_t t = 1; t < results.size(); ++t) {
    SCOPED_TRACE(kSqlTargets[t].Name);
    EXPECT_EQ(results[t].Rows, results[0].Rows);
    EXPECT_EQ(results[t].GridRows, results[0].GridRows);
    EXPECT_TRUE(results[t].Level1 == results[0].Level1);
    EXPECT_TRUE(results[t].Level2 == results[0].Level2);
    EXPECT_TRUE(results[t].Grid1 == results[0].Grid1);
  }
}

TEST_F(PixelStoreTargets, AStoreWrittenThroughOdbcOpensWithTheSqliteKindAndTheOtherWayRound)
{
  const QImage image = SeededImage(1024, 512, 23);
  // The indexes rely on the order of kSqlTargets: the SQLite engine first, then the two ODBC
  // targets.
  const TSqlTarget &native = kSqlTargets[0];
  for (const TSqlTarget &odbc : {kSqlTargets[1], kSqlTargets[2]}) {
    SCOPED_TRACE(odbc.Name);
    // The ODBC target's file, named to the SQLite engine, and the native file to the driver.
    const QString odbcFile = QDir(folder.path()).filePath(QStringLiteral("target%1.sqlite").arg(int(odbc.Engine)));
    const QString nativeFile = QDir(folder.path()).filePath(QStringLiteral("target0.sqlite"));
    const QString odbcPath = TargetStoreConnector(odbc, QStringLiteral("across"));
    const QString odbcAsNative = QStringLiteral("Storage=PixelStore2\r\nLayer=across\r\nDialect=SQLITE\r\nSqlite=") + odbcFile;
    QString nativeAsOdbc = TargetStoreConnector(odbc, QStringLiteral("across"));
    // The replacement works only if the connector spells the path exactly as odbcFile does.
    nativeAsOdbc.replace(odbcFile, nativeFile);
    {
      auto store = NewTargetStore(odbc, odbcPath, 1024, 512, 100);
      WriteImage(*store, image);
      store->FinalizeWrite();
      // The second pass writes "across" to the native file again, replacing the store of the first
      // pass.
      auto nativeStore = NewTargetStore(native, TargetStoreConnector(native, QStringLiteral("across")), 1024, 512, 100);
      WriteImage(*nativeStore, image);
      nativeStore->FinalizeWrite();
    }
    const QImage expected = image.convertToFormat(QImage::Format_BGR888);
    // The temporary reader lives until the end of the full expression, long enough for the read.
    EXPECT_TRUE(ReadLevelImage(*TargetReader(TSqlTargetEngine::Sqlite, odbcAsNative), 1, 2, 1) == expected);
    EXPECT_TRUE(ReadLevelImage(*TargetReader(odbc.Engine, nativeAsOdbc), 1, 2, 1) == expected);
  }
}

TEST_F(PixelStoreTargets, TheRegistryOpensEachTargetsStoreAsItsLayerClass)
{
  // The kinds must be registered before CreateLayerForPath is asked for a layer.
  RegisterBuiltinLayerKinds();
  for (const TSqlTarget &target : kSqlTargets) {
    SCOPED_TRACE(target.Name);
    ASSERT_TRUE(SqlTargetReach(target));
    const QString layerName = SqlTargetTable(target, QStringLiteral("opened"));
    const QString connector = TargetStoreConnector(target, layerName);
    {
      auto store = NewTargetStore(target, connector, 700, 600, 100);
      // 700 x 600 pixels need 2 x 2 tiles, and tiles are written whole, hence a 1024 x 1024 image.
      // Without finalizing, only level 1 exists, which is enough to open the store.
      WriteImage(*store, SeededImage(1024, 1024, 2).copy(0, 0, 1024, 1024));
    }
    QFile file(QDir(folder.path()).filePath(layerName + QStringLiteral(".dudiz")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[VarovEDE Layer]\r\n" + connector.toUtf8());
    // Closing flushes the buffered text, so that the layer is created from the complete file.
    file.close();
    std::unique_ptr<TGIS_LayerAbstract> layer = CreateLayerForPath(layerName, file.fileName());
    // The pointer is borrowed; layer keeps ownership.
    TGIS_LayerPixelStoreAbstract2 *store = dynamic_cast<TGIS_LayerPixelStoreAbstract2 *>(layer.get());
    ASSERT_NE(store, nullptr);
    // The class is settled when the layer is created, so it is checked before Open.
    const bool rightClass = target.Engine == TSqlTargetEngine::Ado   ? dynamic_cast<TGIS_LayerPixelStoreAdo2 *>(store) != nullptr
                            : target.Engine == TSqlTargetEngine::Dbx ? dynamic_cast<TGIS_LayerPixelStoreDbx2 *>(store) != nullptr
                                                                     : dynamic_cast<TGIS_LayerPixelStoreSqlite2 *>(store) != nullptr;
    EXPECT_TRUE(rightClass);
    store->Open();
    // The size is the one given to the writer, not the 1024 x 1024 its tiles cover.
    EXPECT_EQ(store->BitWidth(), 700);
    EXPECT_EQ(store->BitHeight(), 600);
  }
}
