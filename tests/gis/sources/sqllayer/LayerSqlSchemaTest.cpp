/*
 * Checks the SQL layer's tables, indexes, triggers and bookkeeping rows by building them in real
 * SQLite files and reading them back outside the layer. A build runs in a fixed order: the shared
 * master table, the shared log switch table, then the layer's own tables. BuildIndexTable follows
 * as a separate call and adds the spatial index with its triggers. For other dialects a recording
 * engine takes the place of a database, and the statement callback supplies the text that is
 * compared with stored fixtures. Layers within a test that name the same database file see each
 * other's tables, so the order of builds and drops matters.
 */
#include "tests/gis/sources/sqllayer/SqlLayerFixture.h"

#include "tests/support/CapturedMessages.h"
#include "gis/cs/GisCsCoordinateSystem.h"

namespace {

using A = TGIS_SqlArg;

class LayerSqlSchema : public SqlLayerFixture
{
protected:
  // Output has one line per row with columns joined by '|', as in "roads|1", and no rows give an
  // empty string. The query does not pass through the layer's own engine, so it sees only what the
  // layer has committed.
  QString Rows(const QString &sql) const { return Sqlite3(Database(), sql); }
  // ".schema" is a command of the sqlite3 shell, not SQL, so this works only while Sqlite3 hands
  // its text to that shell.
  QString Schema() const { return Rows(QStringLiteral(".schema")); }

  // Builds the layer's tables the way a build does: master table, log switch table, tables.
  static void BuildTables(TTestSqlLayer &layer, const TGIS_Extent &extent = TGIS_Extent{0, 0, 10, 10},
                          TGIS_ShapeType type = gisShapeTypeArc)
  {
    // This is the only step allowed to fail quietly. An exception from the two steps below reaches
    // the test.
    try {
      layer.CreateLayerMasterTable();
    } catch (const EGIS_Exception &) {
      // Made by an earlier layer of the database, as a build finds it.
    }
    // Called with or without logging: a layer that does not log ends up without zazGISLayerLOG,
    // and a second build in the same database has to get past the table that is already there.
    layer.CreateLogMasterTable();
    layer.CreateLayerTables(extent, type, gisDimensionXY);
  }

  // The statements CreateLayerTables makes in a dialect, recorded without running them.
  static QString RecordedStatements(const QString &dialect)
  {
    TTestSqlLayer layer(std::make_unique<TRecordingSqliteEngine>());
    QStringList executed;
    // Set before the connector is read and the tables are made, so the recorded list starts with
    // the first statement.
    layer.SetOnSQLExecute([&](const QString &text) { executed.append(text); });
    layer.SetPath(Connector(QStringLiteral("unused.sqlite"), QStringLiteral("roads"), {}, dialect));
    layer.ReadConnectorOnly();
    layer.CreateLayerTables(TGIS_Extent{-10.5, -20, 30, 40.25}, gisShapeTypePolygon, gisDimensionXYZ);
    // The closing line break belongs to the comparison, because the create fixtures are compared
    // untrimmed, unlike the schema fixtures.
    return executed.join(QLatin1Char('\n')) + QLatin1Char('\n');
  }
};

// A coordinate system given by its WKT alone.
class TSqlTestTextSystem final : public TGIS_CSCoordinateSystem
{
public:
  explicit TSqlTestTextSystem(QString text)
      : TGIS_CSCoordinateSystem(-1, QStringLiteral("Text")), FText(std::move(text))
  {
  }

protected:
  // Hands back the text unchanged, so a test can compare the stored SRTEXT with it character by
  // character.
  QString GetFullWKT() const override { return FText; }

private:
  QString FText;
};

// Splits output into whole lines, so contains() on the result matches a complete name and not a
// part of one. Empty output gives an empty list, not a list with one empty name.
QStringList NativeTableNames(const QString &rows)
{
  return rows.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

TEST_F(LayerSqlSchema, TemplatesAreTheStorageFormat)
{
  TTestSqlLayer layer;
  layer.SetPath(Connector(Database(), QStringLiteral("roads")));
  layer.ReadConnectorOnly();
  // The list holds two groups, 96 entries reached by GetSqlCommand and 21 common ones. The same
  // total of 117 returns in the dialect event below.
  ASSERT_EQ(layer.SQLCommands().Count(), 96 + 21);
  // These indexes must exist and give an empty string. Removing one instead would shift the number
  // of every later template.
  const QList<int32_t> reserved{17, 19, 32, 51, 55, 64, 72, 73};
  for (int32_t index : reserved)
    EXPECT_EQ(layer.GetSqlCommand(index), QString()) << index;
  // Every other entry holds text; MAX_TEXTLENGTH (53) is empty in this dialect.
  for (int32_t index = 0; index <= 95; ++index) {
    if (!reserved.contains(index) && index != 53) {
      EXPECT_FALSE(layer.GetSqlCommand(index).isEmpty()) << index;
    }
  }
  EXPECT_EQ(layer.GetSqlCommand(67),
            QStringLiteral("UID=\r\nXMIN=\r\nXMAX=\r\nYMIN=\r\nYMAX=\r\nSHAPETYPE=\r\nGEOMETRY="));
  // The texts are compared exactly, including the capital %S here and the runs of blanks in the
  // templates below, so tidying a template breaks the test.
  EXPECT_EQ(layer.GetSqlCommand(27), QStringLiteral("DELETE FROM %S WHERE UID=%d"));
  EXPECT_EQ(layer.GetSqlCommand(21), QStringLiteral("SELECT * FROM %s FEA, %s GEO WHERE   XMAX>%s AND XMIN<%s AND  "
                                                    "YMAX>%s AND YMIN<%s %s AND (GEO.UID=FEA.UID)"));
  EXPECT_EQ(layer.GetSqlCommand(25), QStringLiteral("SELECT MAX(UID)   MAX_UID FROM %s"));
  EXPECT_EQ(layer.GetSqlCommand(52), QStringLiteral("32"));
  EXPECT_EQ(layer.GetCommonSqlCommand(1),
            QStringLiteral("CREATE TABLE ZAZGIS_GEOMETRY_COLUMNS (TABLE_NAME       VARCHAR(64),GEOMETRY_COLUMN  "
                           "VARCHAR(64),INDEX_COLUMN     VARCHAR(64),STORAGE          VARCHAR(64),GEOMETRY_TYPE    "
                           "INTEGER,SRID             INTEGER,XMIN             DOUBLE,XMAX             DOUBLE,YMIN    "
                           "         DOUBLE,YMAX             DOUBLE ) "));
  EXPECT_EQ(layer.TableMaster(), QStringLiteral("zazGISLayerSQL"));
  EXPECT_EQ(layer.TableGeometry(), QStringLiteral("roads_GEO"));
  EXPECT_EQ(layer.TableFeatures(), QStringLiteral("roads_FEA"));
  EXPECT_EQ(layer.TableIndex(), QStringLiteral("roads_IDX"));
  EXPECT_EQ(layer.TableLog(), QStringLiteral("roads_LOG"));
  // Until a view is set, the features table stands in for it.
  EXPECT_EQ(layer.ViewFeatures(), QStringLiteral("roads_FEA"));
  layer.SetViewFeatures(QStringLiteral("roads_view"));
  EXPECT_EQ(layer.ViewFeatures(), QStringLiteral("roads_view"));
  EXPECT_TRUE(layer.IsPersistent());
  EXPECT_TRUE(layer.IsExportable());

  // Rebuilding the list brackets it with the events and duplicates nothing.
  QStringList events;
  // The handlers are attached after the connector was read, so only the explicit rebuild below is
  // recorded. The count is taken inside the second handler: 117 shows that the list is complete by
  // then and that the old entries were removed, since appending would give 234.
  layer.OnBeforeDialectChange = [&](TGIS_LayerVectorSqlAbstract *) { events.append(QStringLiteral("before")); };
  layer.OnAfterDialectChange = [&](TGIS_LayerVectorSqlAbstract *sender) {
    events.append(QStringLiteral("after ") + QString::number(sender->SQLCommands().Count()));
  };
  layer.PrepareSqlTemplates();
  EXPECT_EQ(events, (QStringList{"before", "after 117"}));
}

TEST_F(LayerSqlSchema, ShapeTypeCodesBothWays)
{
  // The code is the shape type plus 1000 for XYZ, 2000 for XYM or 3000 for XYZM. A polygon (5) in
  // XYZ gives 1005 and a point (2) in XYZM gives 3002. Null and deleted shapes both give 0, and an
  // unset dimension adds nothing.
  const struct
  {
    TGIS_ShapeType type;
    TGIS_DimensionType dim;
    int32_t code;
  } codes[] = {
      {gisShapeTypeArc, gisDimensionXY, 4},          {gisShapeTypePolygon, gisDimensionXYZ, 1005},
      {gisShapeTypeMultiPoint, gisDimensionXYM, 2003}, {gisShapeTypePoint, gisDimensionXYZM, 3002},
      {gisShapeTypeMultiPatch, gisDimensionXY, 7},    {gisShapeTypeUnknown, gisDimensionXYZ, 1000},
      {gisShapeTypeNull, gisDimensionXY, 0},          {gisShapeTypeDeleted, gisDimensionUnset, 0},
      {gisShapeTypeComplex, gisDimensionXYM, 2006},
  };
  for (const auto &c : codes)
    EXPECT_EQ(TGIS_LayerSqlAbstract::ShapeTypeCode(c.type, c.dim), c.code) << c.code;

  // Decoding accepts codes that encoding does not produce here. An unlisted type becomes unknown
  // but keeps its dimension, as 1001 gives unknown in XYZ. An unlisted thousand falls back to XY
  // but keeps the type, as 4007 gives a multipatch. A negative code gives unknown in XY.
  const struct
  {
    int32_t code;
    TGIS_ShapeType type;
    TGIS_DimensionType dim;
  } decoded[] = {
      {2005, gisShapeTypePolygon, gisDimensionXYM}, {4, gisShapeTypeArc, gisDimensionXY},
      {9, gisShapeTypeUnknown, gisDimensionXY},     {3002, gisShapeTypePoint, gisDimensionXYZM},
      {1001, gisShapeTypeUnknown, gisDimensionXYZ}, {4007, gisShapeTypeMultiPatch, gisDimensionXY},
      {-5, gisShapeTypeUnknown, gisDimensionXY},
  };
  for (const auto &c : decoded) {
    // Neither starting value is expected by a case, so a match shows that the call wrote both
    // outputs.
    TGIS_ShapeType type = gisShapeTypeNull;
    TGIS_DimensionType dim = gisDimensionUnset;
    TGIS_LayerSqlAbstract::DecodeShapeTypeCode(c.code, type, dim);
    EXPECT_EQ(type, c.type) << c.code;
    EXPECT_EQ(dim, c.dim) << c.code;
  }
}

TEST_F(LayerSqlSchema, SqliteLayerHasExactlyItsTablesIndexesAndTriggers)
{
  QStringList executed;
  auto layer = OpenLayer(Connector(Database(), QStringLiteral("roads")), &executed);
  BuildTables(*layer);
  // Compared once before and once after BuildIndexTable, which separates what the table build
  // makes from what the index build adds.
  EXPECT_EQ(Schema(), ReadFixture(QStringLiteral("roads_sqlite_tables.schema")).trimmed());
  layer->BuildIndexTable();
  EXPECT_EQ(Schema(), ReadFixture(QStringLiteral("roads_sqlite.schema")).trimmed());
  EXPECT_EQ(Rows(QStringLiteral("SELECT NAME, XMIN, XMAX, YMIN, YMAX, SHAPETYPE FROM zazGISLayerSQL")),
            QStringLiteral("roads|0.0|10.0|0.0|10.0|4"));
  // A plain name stays unquoted; only the trigger texts quote every name they write.
  for (const QString &text : executed)
    if (!text.startsWith(QStringLiteral("CREATE TRIGGER"))) {
      EXPECT_FALSE(text.contains(QStringLiteral("\"roads"))) << text.toStdString();
    }
  // The first recorded statement is template 0 with nothing filled in, so opening the layer sent
  // no statement through the callback before the build.
  EXPECT_EQ(executed.first(), layer->GetSqlCommand(0));

  // A second build of the same table stops at its first step with the engine's error.
  try {
    layer->CreateLayerTables(TGIS_Extent{0, 0, 1, 1}, gisShapeTypeArc, gisDimensionXY);
    // Reached only if the second build did not throw. EXPECT_THROW would not give access to the
    // message that is checked below.
    ADD_FAILURE() << "the geometry table was made twice";
  } catch (const EGIS_Exception &e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("already exists"))) << e.Message().toStdString();
  }
  EXPECT_EQ(Rows(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

TEST_F(LayerSqlSchema, LoggingAddsTheLogTablesTheirRowAndTriggers)
{
  // The value is in lower case here and in upper case in other tests, and both switch logging on.
  auto layer = OpenLayer(Connector(Database(), QStringLiteral("roads"), {QStringLiteral("Logging=true")}));
  ASSERT_TRUE(layer->HasLogging());
  BuildTables(*layer);
  layer->BuildIndexTable();
  EXPECT_EQ(Schema(), ReadFixture(QStringLiteral("roads_sqlite_logging.schema")).trimmed());
  EXPECT_EQ(Rows(QStringLiteral("SELECT NAME, ENABLED FROM zazGISLayerLOG")), QStringLiteral("roads|1"));

  // Sorted by action letter, so the result reads D, I, U whatever the order in which the actions
  // happened.
  const auto log = [&] {
    return Rows(QStringLiteral("SELECT ACTION_TYPE, SHAPE_UID FROM roads_LOG ORDER BY ACTION_TYPE, SHAPE_UID"));
  };
  // The update writes the same uid back. SQLite fires an update trigger even when the value does
  // not change, so the log still gets its U entry.
  Rows(QStringLiteral("INSERT INTO roads_FEA (UID) VALUES (5); UPDATE roads_FEA SET UID=5 WHERE UID=5;"
                      "DELETE FROM roads_FEA WHERE UID=5;"));
  EXPECT_EQ(log(), QStringLiteral("D|5\nI|5\nU|5"));
  // A uid given out again and deleted again refreshes its entry instead of failing.
  Rows(QStringLiteral("UPDATE roads_LOG SET ACTION_DATE='2000-01-01' WHERE ACTION_TYPE='D'"));
  Rows(QStringLiteral("INSERT INTO roads_FEA (UID) VALUES (5)"));
  // changes() leaves out rows written by triggers, so the 1 is the deleted feature row and not the
  // refreshed log entry.
  EXPECT_EQ(Rows(QStringLiteral("DELETE FROM roads_FEA WHERE UID=5; SELECT changes()")), QStringLiteral("1"));
  // One D entry remains for uid 5, and its date is later than the one set back to 2000, so the
  // second deletion renewed the entry and did not add another.
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*), MIN(ACTION_DATE) > '2000-01-01' FROM roads_LOG "
                                "WHERE ACTION_TYPE='D'")),
            QStringLiteral("1|1"));

  // The switch is a stored value: the row stays and ENABLED becomes 0. The insert of uid 6 comes
  // from outside the layer, so the switch has to take effect in the database itself. Switching
  // back on does not log what happened in between.
  layer->DisableLogging();
  EXPECT_EQ(Rows(QStringLiteral("SELECT ENABLED FROM zazGISLayerLOG")), QStringLiteral("0"));
  Rows(QStringLiteral("INSERT INTO roads_FEA (UID) VALUES (6)"));
  layer->EnableLogging();
  EXPECT_EQ(Rows(QStringLiteral("SELECT ENABLED FROM zazGISLayerLOG")), QStringLiteral("1"));
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM roads_LOG WHERE SHAPE_UID=6")), QStringLiteral("0"));

  // Both shared tables survive, but the layer's row in the log switch table goes. sqlite_sequence
  // is SQLite's own table for AUTOINCREMENT and cannot be dropped.
  layer->DropLayerTables();
  EXPECT_EQ(Rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name")),
            QStringLiteral("sqlite_sequence\nzazGISLayerLOG\nzazGISLayerSQL"));
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM zazGISLayerLOG")), QStringLiteral("0"));
}

TEST_F(LayerSqlSchema, LoggingIsForSqliteOnlyAndMobileVersionHasNoRTree)
{
  auto mobile = OpenLayer(Connector(Database(), QStringLiteral("roads"), {QStringLiteral("MobileVersion=TRUE")}));
  BuildTables(*mobile);
  mobile->BuildIndexTable();
  // BuildIndexTable was called, yet there is neither roads_IDX nor a trigger: the mobile setting
  // turns the whole spatial index off.
  EXPECT_EQ(Rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table','trigger') ORDER BY name")),
            QStringLiteral("roads_FEA\nroads_GEO\nzazGISLayerSQL"));
  QStringList executed;
  mobile->SetOnSQLExecute([&](const QString &text) { executed.append(text); });
  mobile->DropLayerTables();
  // Dropping must leave the index table out, not try it and ignore the error. Both the quoted and
  // the plain form of the name are looked for.
  for (const QString &text : executed)
    EXPECT_FALSE(text.contains(QStringLiteral("IDX\"")) || text.endsWith(QStringLiteral("roads_IDX")))
        << text.toStdString();

  // The connector asks for logging in each case, so the dialect alone decides the answer.
  const auto other = [&](const QString &dialect) {
    TTestSqlLayer layer(std::make_unique<TRecordingSqliteEngine>());
    layer.SetPath(Connector(Database(), QStringLiteral("roads"), {QStringLiteral("Logging=TRUE")}, dialect));
    layer.ReadConnectorOnly();
    return layer.HasLogging();
  };
  EXPECT_TRUE(other(QStringLiteral("SQLITE")));
  EXPECT_FALSE(other(QStringLiteral("MSSQL")));
  EXPECT_FALSE(other(QStringLiteral("POSTGRESQL")));
}

TEST_F(LayerSqlSchema, DropLayerTablesRunsEveryStepAfterAFailingOne)
{
  auto layer = OpenLayer(Connector(Database(), QStringLiteral("roads"), {QStringLiteral("Logging=TRUE")}));
  BuildTables(*layer);
  layer->BuildIndexTable();
  // Removed without the layer's knowledge, so the first step of the drop below has to fail.
  Rows(QStringLiteral("DROP TABLE roads_GEO"));
  QStringList executed;
  layer->SetOnSQLExecute([&](const QString &text) { executed.append(text); });
  layer->DropLayerTables();
  // The failing statement is reported like the others, and no exception leaves DropLayerTables.
  // The layer's name appears as ? in the two DELETE statements because it is bound as a value,
  // while table names have to be part of the text.
  EXPECT_EQ(executed, (QStringList{"DROP TABLE roads_GEO", "DROP TABLE roads_FEA", "DROP TABLE roads_IDX",
                                   "DELETE FROM zazGISLayerSQL WHERE NAME=?", "DELETE FROM zazGISLayerLOG WHERE NAME=?",
                                   "DROP TABLE roads_LOG"}));
  EXPECT_EQ(Rows(QStringLiteral("SELECT name FROM sqlite_master WHERE name LIKE 'roads%'")), QString());
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM zazGISLayerSQL")), QStringLiteral("0"));

  // A read-only layer changes nothing.
  BuildTables(*layer);
  layer->SetReadOnly(true);
  // The callback also recorded the rebuild just above, so the list must be emptied before the
  // read-only calls are judged.
  executed.clear();
  layer->DropLayerTables();
  layer->BuildIndexTable();
  layer->CreateLayerTables(TGIS_Extent{0, 0, 1, 1}, gisShapeTypeArc, gisDimensionXY);
  layer->UpdateLayerInfo(TGIS_Extent{0, 0, 1, 1}, gisShapeTypeArc, gisDimensionXY);
  layer->DisableLogging();
  EXPECT_TRUE(executed.isEmpty()) << executed.join(QLatin1Char('\n')).toStdString();
  // The row made by the rebuild is still there, so the read-only drop did not reach the master
  // table either.
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM zazGISLayerSQL")), QStringLiteral("1"));
}

TEST_F(LayerSqlSchema, StepsBeforeAFailureStayCommitted)
{
  // Index names are unique within a SQLite database, so this index on another table makes the
  // layer's own CREATE INDEX fail midway. The roads_GEO_IDX_XMAX in the list below is this one.
  // The layer itself made roads_GEO and the indexes on UID and XMIN.
  Rows(QStringLiteral("CREATE TABLE other (a INTEGER); CREATE INDEX roads_GEO_IDX_XMAX ON other (a);"));
  // Restructuring in a transaction (engine option 4).
  auto layer = OpenLayer(Connector(Database(), QStringLiteral("roads"), {QStringLiteral("ENGINEOPTIONS=4")}));
  ASSERT_TRUE(layer->Engine()->EngineOptions().RestructTransact);
  layer->CreateLayerMasterTable();
  EXPECT_THROW(layer->CreateLayerTables(TGIS_Extent{0, 0, 1, 1}, gisShapeTypeArc, gisDimensionXY), EGIS_Exception);
  // The geometry table and its first indexes stay, and no transaction is left open: another
  // program writes at once.
  EXPECT_EQ(Rows(QStringLiteral("SELECT name FROM sqlite_master WHERE name LIKE 'roads%' ORDER BY name")),
            QStringLiteral("roads_GEO\nroads_GEO_IDX_UID\nroads_GEO_IDX_XMAX\nroads_GEO_IDX_XMIN"));
  EXPECT_EQ(Rows(QStringLiteral("PRAGMA busy_timeout = 0; INSERT INTO other VALUES (1); SELECT COUNT(*) FROM other")),
            QStringLiteral("0\n1"));
}

TEST_F(LayerSqlSchema, BuildingANameWithAMasterRowLeavesOneRowWithTheNewValues)
{
  auto layer = OpenLayer(Connector(Database(), QStringLiteral("roads")));
  BuildTables(*layer, TGIS_Extent{0, 0, 10, 10}, gisShapeTypeArc);
  // Dropped one by one because DropLayerTables would delete the master row too, and that row has
  // to be left over for this test.
  for (const char *table : {"roads_GEO", "roads_FEA", "roads_IDX"})
    layer->ExecuteSQL(QStringLiteral("DROP TABLE ") + QLatin1String(table));
  // Set before the build, because CreateLayerTables writes the coordinate system into the master
  // row.
  layer->SetCSByEPSG(4326);
  layer->CreateLayerTables(TGIS_Extent{-1.5, 2, 3, 4.75}, gisShapeTypePolygon, gisDimensionXYZ);
  // The extent is given as XMin, YMin, XMax, YMax but read back as XMIN, XMAX, YMIN, YMAX, so
  // {-1.5, 2, 3, 4.75} shows as -1.5, 3, 2, 4.75. The type is stored as 5, not as the 1005 that
  // ShapeTypeCode gives for a polygon in XYZ.
  EXPECT_EQ(Rows(QStringLiteral("SELECT NAME, XMIN, XMAX, YMIN, YMAX, SHAPETYPE, SRTEXT LIKE 'GEOGCS[%' "
                                "FROM zazGISLayerSQL")),
            QStringLiteral("roads|-1.5|3.0|2.0|4.75|5|1"));
}

TEST_F(LayerSqlSchema, RTreeFollowsTheGeometryRows)
{
  auto layer = OpenLayer(Connector(Database(), QStringLiteral("roads")));
  BuildTables(*layer);
  // A row before the triggers exist enters with the index build.
  Rows(QStringLiteral("INSERT INTO roads_GEO (UID, XMIN, XMAX, YMIN, YMAX, SHAPETYPE) VALUES (1, 5, 6, 7, 8, 4)"));
  layer->BuildIndexTable();
  layer->BuildIndexTable();  // again: nothing doubles
  // A placeholder row (its box inverted) and a real one.
  Rows(QStringLiteral("INSERT INTO roads_GEO (UID, XMIN, XMAX, YMIN, YMAX, SHAPETYPE) VALUES (2, 1, -1, 1, -1, 0);"
                      "INSERT INTO roads_GEO (UID, XMIN, XMAX, YMIN, YMAX, SHAPETYPE) "
                      "VALUES (3, -2.5, 4, 0.5, 9, 5);"));
  // An R-tree refuses a box whose minimum exceeds its maximum, so the placeholder's 1 to -1 enters
  // as 1 to 1 and its insert does not fail. R-tree coordinates are 32-bit floats, and the values
  // used here are exact in that format.
  EXPECT_EQ(Rows(QStringLiteral("SELECT * FROM roads_IDX ORDER BY UID")),
            QStringLiteral("1|5.0|6.0|7.0|8.0\n2|1.0|1.0|1.0|1.0\n3|-2.5|4.0|0.5|9.0"));
  // The placeholder's entry moves to its real box under the same uid, and the deleted row takes
  // its entry along.
  Rows(QStringLiteral("UPDATE roads_GEO SET XMIN=10, XMAX=20, YMIN=30, YMAX=40 WHERE UID=2; "
                      "DELETE FROM roads_GEO WHERE UID=1;"));
  EXPECT_EQ(Rows(QStringLiteral("SELECT * FROM roads_IDX ORDER BY UID")),
            QStringLiteral("2|10.0|20.0|30.0|40.0\n3|-2.5|4.0|0.5|9.0"));
  EXPECT_EQ(Rows(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

TEST_F(LayerSqlSchema, StatementsOfOtherDialectsAreTheReviewedTexts)
{
  // The lower-case dialect name picks the fixture, so "DB2" is compared with roads_create_db2.sql.
  for (const char *dialect : {"MSSQL", "DB2", "POSTGRESQL", "SQLITE"}) {
    const QString name = QString::fromUtf8(dialect);
    EXPECT_EQ(RecordedStatements(name), ReadFixture(QStringLiteral("roads_create_") + name.toLower() + ".sql"))
        << dialect;
  }
  // DB2 index names lack the _IDX_ part that SQLite's have, where the same index is
  // roads_GEO_IDX_UID.
  EXPECT_TRUE(RecordedStatements(QStringLiteral("DB2")).contains(QStringLiteral("INDEX roads_GEO_UID ON")));
}

TEST_F(LayerSqlSchema, LayerNamesAreQuotedNeverSpliced)
{
  for (const QString &dialect : {QStringLiteral("SQLITE"), QStringLiteral("POSTGRESQL")}) {
    // A file for each dialect keeps the second round from meeting the tables of the first.
    const QString database = Database(dialect + QStringLiteral(".sqlite"));
    // Table x and its row show whether part of the layer name ran as a statement. Both are checked
    // again at the end of the round.
    Sqlite3(database, QStringLiteral("CREATE TABLE x (a INTEGER); INSERT INTO x VALUES (1);"));
    // The apostrophe would end a string literal and the semicolon a statement, so the name tests
    // its use as a value as well as its use as an identifier.
    const QString name = QStringLiteral("road's; DROP TABLE x");
    auto layer = OpenLayer(Connector(database, name, {}, dialect));
    BuildTables(*layer);
    layer->BuildIndexTable();
    EXPECT_EQ(Sqlite3(database, QStringLiteral("SELECT NAME FROM zazGISLayerSQL")), name);
    EXPECT_TRUE(NativeTableNames(Sqlite3(database, QStringLiteral("SELECT name FROM sqlite_master")))
                    .contains(name + QStringLiteral("_GEO_IDX_") + layer->GetSqlCommand(56)))
        << dialect.toStdString();

    // Written, read back through the layer's own templates, dropped.
    layer->Exec(37, {A::AsName(layer->TableGeometry()), A::AsText(layer->GetSqlCommand(35)),
                     A::AsText(QStringLiteral("7, 0, 2, 0, 2, 4, NULL"))});
    layer->Exec(37, {A::AsName(layer->TableFeatures()), A::AsText(layer->GetSqlCommand(33)),
                     A::AsText(QStringLiteral("7"))});
    layer->Open(20, {A::AsName(layer->TableFeatures()), A::AsName(layer->TableGeometry()), A::AsNumber(7)});
    // Stops here if no row came back, because the field read below needs a current one.
    ASSERT_FALSE(layer->Engine()->sqlQueryEof(0)) << dialect.toStdString();
    EXPECT_EQ(layer->Engine()->sqlQueryGetField(QStringLiteral("SHAPETYPE"), 0).AsInteger(), 4);
    // Closed before the drop, since SQLite can refuse to drop a table that an open query is still
    // reading.
    layer->Engine()->sqlQueryClose(0);
    // Only the SQLite dialect builds the R-tree. The test wrote nothing to it directly, so uid 7
    // arrived through the trigger on the geometry table.
    if (dialect == QLatin1String("SQLITE")) {
      EXPECT_EQ(Sqlite3(database, QStringLiteral("SELECT UID FROM \"road's; DROP TABLE x_IDX\"")),
                QStringLiteral("7"));
    }

    layer->DropLayerTables();
    EXPECT_EQ(Sqlite3(database, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name")),
              QStringLiteral("x\nzazGISLayerSQL"))
        << dialect.toStdString();
    EXPECT_EQ(Sqlite3(database, QStringLiteral("SELECT a FROM x")), QStringLiteral("1"));
  }
}

TEST_F(LayerSqlSchema, OddLayerNamesGetTablesOfTheirOwn)
{
  // The last name has 300 characters, far beyond the 64 declared for name columns, a length SQLite
  // does not enforce.
  const QString names[] = {QStringLiteral("it's"), QStringLiteral("a;b"), QStringLiteral("two words"),
                           QStringLiteral("line\nbreak"), QStringLiteral("q\"uote"), QString(300, QLatin1Char('n'))};
  for (const QString &name : names) {
    auto layer = OpenLayer(Connector(Database(), QStringLiteral("placeholder")));
    // The name is set on the layer and not in the connector, so the connector's own syntax plays
    // no part in the result.
    layer->SetTable(name);
    BuildTables(*layer);
    layer->BuildIndexTable();
    // A count is asked for instead of the name, because the name with a line break would come back
    // as two lines.
    EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name=") +
                                      GisSqlStringLiteral(name + QStringLiteral("_GEO"))),
              QStringLiteral("1"))
        << name.toStdString();
    // Each round removes its own tables but leaves the master table, so from the second name on
    // BuildTables finds it already made.
    layer->DropLayerTables();
  }
  EXPECT_EQ(Rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'")),
            QStringLiteral("zazGISLayerSQL"));
  EXPECT_EQ(Rows(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));

  // No name, no tables: "_GEO" would belong to nobody.
  auto unnamed = OpenLayer(Connector(Database(), QString()));
  try {
    unnamed->CreateLayerTables(TGIS_Extent{0, 0, 1, 1}, gisShapeTypeArc, gisDimensionXY);
    ADD_FAILURE() << "tables made for an empty name";
  } catch (const EGIS_Exception &e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("0110"))) << e.Message().toStdString();
  }
  // An underscore matches any character in LIKE. Without the escape the pattern would count every
  // named object and not just names that begin with an underscore.
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE '\\_%' ESCAPE '\\'")),
            QStringLiteral("0"));
}

TEST_F(LayerSqlSchema, ConnectorNamesAreQuotedToo)
{
  Rows(QStringLiteral("CREATE TABLE y (a INTEGER)"));
  auto layer = OpenLayer(
      Connector(Database(), QStringLiteral("roads"), {QStringLiteral("zazGISLayerSQL=x; DROP TABLE y")}));
  // The connector can rename the master table. TableMaster returns such a name already quoted,
  // ready for use in a statement, while a plain name comes back bare.
  EXPECT_EQ(layer->TableMaster(), QStringLiteral("\"x; DROP TABLE y\""));
  BuildTables(*layer);
  // The index name is built from the table name, so it needs the same quoting. The pattern finds
  // both by their common start.
  EXPECT_EQ(Rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'index') AND name LIKE 'x%' "
                                "ORDER BY name")),
            QStringLiteral("x; DROP TABLE y\nx; DROP TABLE y_IDX_NAME"));
  EXPECT_EQ(Rows(QStringLiteral("SELECT NAME FROM \"x; DROP TABLE y\"")), QStringLiteral("roads"));
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM y")), QStringLiteral("0"));

  // Type words may not carry statements.
  TTestSqlLayer typed;
  // A column type stands in a statement as bare words and cannot be quoted like a name, so an
  // unfit one has to be rejected.
  typed.SetPath(Connector(Database(), QStringLiteral("roads"), {QStringLiteral("BLOB=BLOB); DROP TABLE y; --")}));
  EXPECT_THROW(typed.ReadSqlParameters(), EGIS_Exception);
  // The rejection comes while the parameters are read, before a connection is made.
  EXPECT_EQ(typed.Connects, 0);
}

TEST_F(LayerSqlSchema, TheCoordinateSystemIsBoundWholeOrTheLayerWarns)
{
  // A system whose WKT names its datum with an apostrophe.
  const QString wkt = QStringLiteral("GEOGCS[\"Bob's GCS\",DATUM[\"D_O'Brien\",SPHEROID[\"WGS_1984\",6378137,"
                                     "298.257223563]],PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433]]");
  TSqlTestTextSystem system(wkt);
  auto layer = OpenLayer(Connector(Database(), QStringLiteral("roads")));
  layer->SetCSField(&system);
  BuildTables(*layer);
  // The apostrophes in the WKT return unchanged and nothing is cut off.
  EXPECT_EQ(Rows(QStringLiteral("SELECT SRTEXT FROM zazGISLayerSQL")), wkt);
  // Updating writes the coordinate system again along with the extent, so the same text has to
  // survive this second path as well.
  layer->UpdateLayerInfo(TGIS_Extent{1, 2, 3, 4}, gisShapeTypePolygon, gisDimensionXY);
  EXPECT_EQ(Rows(QStringLiteral("SELECT XMIN, SRTEXT FROM zazGISLayerSQL")), QStringLiteral("1.0|") + wkt);

  // A master table without room for the WKT keeps the rest and says so.
  const QString other = Database(QStringLiteral("narrow.sqlite"));
  // Made before the layer opens and without an SRTEXT column. The test calls CreateLayerTables
  // directly, so this narrow table is the one the layer has to write to.
  Sqlite3(other, QStringLiteral("CREATE TABLE zazGISLayerSQL (NAME VARCHAR(64), XMIN DOUBLE, XMAX DOUBLE, "
                                "YMIN DOUBLE, YMAX DOUBLE, SHAPETYPE SMALLINT)"));
  auto narrow = OpenLayer(Connector(other, QStringLiteral("rivers")));
  narrow->SetCSField(&system);
  // Capturing starts after the layer is open, so the two messages expected below come from the
  // create and the update.
  CapturedMessages log("carteva.gis");
  narrow->CreateLayerTables(TGIS_Extent{0, 0, 1, 1}, gisShapeTypeArc, gisDimensionXY);
  narrow->UpdateLayerInfo(TGIS_Extent{5, 6, 7, 8}, gisShapeTypeArc, gisDimensionXY);
  // The row holds the update's extent {5, 6, 7, 8} in column order, so the missing column stopped
  // neither the insert nor the later update.
  EXPECT_EQ(Sqlite3(other, QStringLiteral("SELECT * FROM zazGISLayerSQL")), QStringLiteral("rivers|5.0|7.0|6.0|8.0|4"));
  ASSERT_EQ(log.Messages().size(), 2);
  for (const QString &message : log.Messages())
    EXPECT_TRUE(message.contains(QStringLiteral("rivers"))) << message.toStdString();
}
