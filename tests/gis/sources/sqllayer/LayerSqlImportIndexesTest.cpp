#include "tests/gis/sources/sqllayer/SqlImportFixture.h"

#include <random>

// The indexes an import leaves in an SQLite store: the same index and trigger definitions as a
// layer built by the schema operations, and an R-tree filled in one pass that holds the rows the
// engine's own inserts give and stays in step through its triggers.

namespace {

constexpr int SqlIndexesShapeCount = 3000;

// Squares of random size at random places, negative coordinates and values no float holds
// exactly among them, each with its number in VALUE.
std::unique_ptr<TGIS_LayerVector> SqlIndexesSquares()
{
  auto source = std::make_unique<TGIS_LayerVector>();
  source->SetName(QStringLiteral("cells"));
  source->AddField(QStringLiteral("VALUE"), gisFieldTypeNumber, 9, 0);
  std::mt19937 random(7);
  std::uniform_real_distribution<double> place(-179.3, 179.3);
  std::uniform_real_distribution<double> size(0.0001, 2.5);
  for (int index = 0; index < SqlIndexesShapeCount; ++index) {
    const double x = place(random);
    const double y = place(random) / 2;
    const double side = size(random);
    TGIS_Shape *shape = source->CreateShape(gisShapeTypePolygon);
    shape->AddPart();
    for (const TGIS_Point &point :
         {TGIS_Point{x, y}, TGIS_Point{x, y + side}, TGIS_Point{x + side, y + side}, TGIS_Point{x + side, y}, TGIS_Point{x, y}})
      shape->AddPoint(point);
    shape->SetField(QStringLiteral("VALUE"), Variant(index));
  }
  source->RecalcExtent();
  return source;
}

// The query of the index and trigger definitions of the layer's tables.
QString SqlIndexesDefinitionsQuery(const QString &table)
{
  return QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE type IN ('index', 'trigger') "
                        "AND tbl_name LIKE '%1\\_%' ESCAPE '\\' ORDER BY name")
      .arg(table);
}

} // namespace

TEST_F(LayerSqlImport, AnImportStoresTheIndexesOfTheFormatAndAnRTreeWithTheEnginesRows)
{
  auto source = SqlIndexesSquares();
  auto layer = TargetLayer(ImportConnector(QStringLiteral("cells")), QStringLiteral("cells"));
  layer->ImportLayer(source.get(), GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false);
  ASSERT_TRUE(layer->IsOpened());

  // The same definitions as the tables the schema operations build and index.
  auto other = OpenLayer(ImportConnector(QStringLiteral("other")));
  other->CreateLayerTables(TGIS_Extent{0, 0, 1, 1}, gisShapeTypePolygon, gisDimensionXY);
  other->BuildIndexTable();
  other->CloseConnection();
  // The layer's name made neutral.
  const auto definitions = [&](const QString &table) {
    return Sqlite3(Database(), SqlIndexesDefinitionsQuery(table)).replace(table, QStringLiteral("<layer>"));
  };
  const QString imported = definitions(QStringLiteral("cells"));
  EXPECT_EQ(imported, definitions(QStringLiteral("other")));
  EXPECT_EQ(imported.count(QStringLiteral("index|")), 6) << imported.toStdString();
  EXPECT_EQ(imported.count(QStringLiteral("trigger|")), 4) << imported.toStdString();

  // The rows the fill statement gives in an R-tree of its own, in a tree of three levels.
  const QString same = QStringLiteral(
      "SELECT (SELECT COUNT(*) FROM cells_IDX), (SELECT COUNT(*) FROM (SELECT * FROM cells_IDX EXCEPT SELECT * FROM %1)), "
      "(SELECT COUNT(*) FROM (SELECT * FROM %1 EXCEPT SELECT * FROM cells_IDX)), rtreecheck('cells_IDX');");
  EXPECT_EQ(Sqlite3(Database(), QStringLiteral("CREATE VIRTUAL TABLE filled USING rtree(UID, XMIN, XMAX, YMIN, YMAX);"
                                               "INSERT OR IGNORE INTO filled SELECT UID, XMIN, XMAX, YMIN, YMAX "
                                               "FROM cells_GEO;") +
                                    same.arg(QStringLiteral("filled"))),
            QStringLiteral("%1|0|0|ok").arg(SqlIndexesShapeCount));
  // Packed in one pass: full leaves of 51 cells (59 for 3000 rows), two nodes above them and the root.
  EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT hex(substr(data, 1, 2)) FROM cells_IDX_node WHERE nodeno=1;"
                                               "SELECT COUNT(*) FROM cells_IDX_node;")),
            QStringLiteral("0002\n62"));
  // Searches of the two trees find the same rows.
  for (const char *window : {"XMAX>=-10 AND XMIN<=10 AND YMAX>=-5 AND YMIN<=5", "XMAX>=100 AND XMIN<=100.5",
                             "YMAX>=-90 AND YMIN<=-80", "XMAX>=-200 AND XMIN<=200"}) {
    SCOPED_TRACE(window);
    const QString uids = QStringLiteral("SELECT group_concat(UID) FROM (SELECT UID FROM %1 WHERE %2 ORDER BY UID);");
    const QString found = Sqlite3(Database(), uids.arg(QStringLiteral("cells_IDX"), QString::fromLatin1(window)));
    EXPECT_FALSE(found.isEmpty());
    EXPECT_EQ(found, Sqlite3(Database(), uids.arg(QStringLiteral("filled"), QString::fromLatin1(window))));
  }
  // And the layer's searches those of its source.
  for (const TGIS_Extent &window : {TGIS_Extent{-10, -5, 10, 5}, TGIS_Extent{100, -90, 100.5, 90}}) {
    const std::set<int32_t> found = SqlReadUids(*layer, window, QString());
    EXPECT_FALSE(found.empty());
    EXPECT_EQ(found, SqlReadUids(*source, window, QString()));
  }
  layer.reset();

  // Its triggers keep the loaded tree in step with the geometry rows.
  EXPECT_EQ(Sqlite3(Database(), QStringLiteral("DELETE FROM cells_GEO WHERE UID % 7 = 0;"
                                               "UPDATE cells_GEO SET XMIN=XMIN+0.5, XMAX=XMAX+0.5 WHERE UID % 5 = 0;"
                                               "INSERT INTO cells_GEO (UID, XMIN, XMAX, YMIN, YMAX, SHAPETYPE) "
                                               "SELECT UID + 10000, XMIN, XMAX, YMIN, YMAX, 5 FROM cells_GEO WHERE UID < 200;"
                                               "CREATE VIRTUAL TABLE refilled USING rtree(UID, XMIN, XMAX, YMIN, YMAX);"
                                               "INSERT OR IGNORE INTO refilled SELECT UID, XMIN, XMAX, YMIN, YMAX "
                                               "FROM cells_GEO;") +
                                    same.arg(QStringLiteral("refilled"))),
            QStringLiteral("%1|0|0|ok").arg(SqlIndexesShapeCount - SqlIndexesShapeCount / 7 + 199 - 199 / 7));
  EXPECT_EQ(Sqlite3(Database(), QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

TEST_F(LayerSqlImport, AStoppedImportKeepsTheOldRowsWithTheirIndexes)
{
  auto layer = TargetLayer(ImportConnector(QStringLiteral("cells")), QStringLiteral("cells"));
  layer->ImportLayer(SqlIndexesSquares().get(), GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false);
  const QString indexed = QStringLiteral("SELECT COUNT(*) FROM cells_GEO; SELECT COUNT(*) FROM cells_IDX;"
                                         "SELECT rtreecheck('cells_IDX');"
                                         "SELECT COUNT(*) FROM sqlite_master WHERE type='index' "
                                         "AND tbl_name='cells_GEO';");
  ASSERT_EQ(Sqlite3(Database(), indexed), QStringLiteral("%1\n%1\nok\n5").arg(SqlIndexesShapeCount));

  // Stopped after about 500 rows, the import leaves the table, its R-tree and its indexes whole.
  auto other = SqlIndexesSquares();
  other->OnBusy = [](TGIS_Object *, int32_t pos, int32_t, bool &abort) { abort = pos > 500; };
  layer->ImportLayer(other.get(), GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false);
  EXPECT_EQ(Sqlite3(Database(), indexed), QStringLiteral("%1\n%1\nok\n5").arg(SqlIndexesShapeCount));
  EXPECT_EQ(Sqlite3(Database(), QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}
