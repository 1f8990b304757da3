// What the ADO and dbExpress bindings of the SQL layer and the pixel store do with connectors
// that cannot work: a clear error naming the cause, passwords never shown, nothing left behind.

#include "tests/gis/sources/sqllayer/SqlTargetsFixture.h"

#include "gis/core/GisLayerConnector.h"
#include "gis/sources/pixelstore/GisFilePixelStoreAdo2.h"
#include "platform/vcl/Bitmap.h"

#include <QDirIterator>

namespace {

using LayerSqlTargetFailures = SqlTargetsFixture;

// The message of what the call raises (any exception of the system); empty when it raises none.
QString SqlTargetFailureOf(const std::function<void()> &call)
{
  // Only the system's own Exception is turned into text; anything else thrown passes through and
  // fails the test that made the call.
  try {
    call();
  } catch (const Exception &failure) {
    // An exception with an empty message would look like no failure at all, so callers that need a
    // failure check that the text is not empty.
    return failure.Message();
  }
  return QString();
}

} // namespace

TEST_F(LayerSqlTargetFailures, ConnectorsThatCannotConnectFailWithTheCauseAndNoPassword)
{
  // The PostgreSQL server has to run before the array below is built, since its last two entries
  // ask PgServer() for the connection text, the socket folder and the port.
  ASSERT_TRUE(Reach(kSqlTargets[3]));
  // The four cases carry this same text as their password, so one search of the message serves
  // them all.
  const QString secret = QStringLiteral("Wrong-Secret-42");
  struct TFailureCase
  {
    const char *What;
    QStringList Entries;
    const char *Cause;
  } cases[] = {
      {"SQL Server through FreeTDS without a server",
       {QStringLiteral("Dialect=MSSQL"),
        QStringLiteral("ADO=Provider=MSDASQL;Driver=FreeTDS;Server=127.0.0.1;Port=9;Database=gis;UID=sa;PWD=") + secret},
       ""},
      {"a Jet database",
       {QStringLiteral("Dialect=MSJET"),
        QStringLiteral("ADO=Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + dir.filePath(QStringLiteral("Layers.mdb")) +
            QStringLiteral(";Jet OLEDB:Database Password=") + secret},
       "Jet"},
      {"PostgreSQL by ADO with a wrong password",
       {QStringLiteral("Dialect=POSTGRESQL"),
        QStringLiteral("ADO=") + PgServer().AdoConnectionText(QLatin1String(kTestPgPasswordUser), secret)},
       "password"},
      {"PostgreSQL by dbExpress with a wrong password",
       {QStringLiteral("Dialect=POSTGRESQL"), QStringLiteral("DriverName=Odbc"),
        QStringLiteral("Driver=PostgreSQL Unicode"), QStringLiteral("HostName=") + PgServer().SocketFolder(),
        QStringLiteral("Port=%1").arg(PgServer().Port()), QStringLiteral("Database=") + QLatin1String(kTestPgDatabase),
        QStringLiteral("User_Name=") + QLatin1String(kTestPgPasswordUser), QStringLiteral("Password=") + secret},
       "password"},
  };
  for (const TFailureCase &c : cases) {
    SCOPED_TRACE(c.What);
    // Taken anew in each pass, before the connector is written, so that the comparison below shows
    // only what this pass added.
    const QStringList files = QDir(dir.path()).entryList(QDir::Files);
    QStringList lines{QStringLiteral("Storage=Native"), QStringLiteral("Layer=roads")};
    lines += c.Entries;
    const QString path = WriteConnectorFile(lines.join(QStringLiteral("\r\n")), QStringLiteral("roads.divez"));
    std::unique_ptr<TGIS_LayerSqlAbstract> layer = TargetLayer(path);
    ASSERT_NE(layer, nullptr);
    // TargetLayer stands outside the catching call: making the layer must not raise, only Open
    // may.
    const QString message = SqlTargetFailureOf([&] { layer->Open(); });
    EXPECT_TRUE(message.contains(QStringLiteral("0085"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QLatin1String(c.Cause), Qt::CaseInsensitive)) << message.toStdString();
    // The whole message is searched, so a connection text quoted as part of the cause would be
    // caught here too.
    EXPECT_FALSE(message.contains(secret)) << message.toStdString();
    // Nothing made beside the connector.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), files + QStringList{} << QStringLiteral("roads.divez"))
        << QDir(dir.path()).entryList(QDir::Files).join(' ').toStdString();
    // Without this the next pass would list roads.divez among the files already there and then
    // expect it twice.
    QFile::remove(path);
  }
}

TEST_F(LayerSqlTargetFailures, PostgreSqlLayerNamesAndTablesThatDoNotWork)
{
  ASSERT_TRUE(Reach(kSqlTargets[3]));
  // Dropped first, so that tables left by an earlier run do not make CREATE TABLE fail. Both
  // tables have a column id where a working layer has uid.
  PgServer().Psql(QStringLiteral("DROP TABLE IF EXISTS nouid_geo, nouid_fea; "
                                 "CREATE TABLE nouid_geo (id integer, geometry bytea); "
                                 "CREATE TABLE nouid_fea (id integer)"));
  for (const TSqlTarget &target : {kSqlTargets[3], kSqlTargets[4]}) {
    SCOPED_TRACE(target.Name);
    // Both numbers have to stand in the one message: 0085 as for the connectors of the test above,
    // and 0110 with it.
    const QString emptyName = SqlTargetFailureOf([&] { OpenTarget(TargetConnector(target, QStringLiteral(";gis"))); });
    EXPECT_TRUE(emptyName.contains(QStringLiteral("0085")) && emptyName.contains(QStringLiteral("0110")))
        << emptyName.toStdString();
    // A layer without its uid column opens without shapes.
    std::unique_ptr<TGIS_LayerSqlAbstract> layer;
    // Either outcome passes. If the open raises, the assignment never happens and layer stays
    // null, so the text must not be empty; if a layer comes back, a search of the whole world must
    // find no uid in it.
    const QString noUid = SqlTargetFailureOf([&] { layer = OpenTarget(TargetConnector(target, QStringLiteral("nouid"))); });
    if (layer)
      EXPECT_TRUE(SqlReadUids(*layer, GisWholeWorldExtent(), QString()).empty());
    else
      EXPECT_FALSE(noUid.isEmpty());
  }
}

TEST_F(LayerSqlTargetFailures, AServerThatStopsDuringASaveKeepsTheEditsInMemory)
{
  for (const TSqlTarget &target : {kSqlTargets[3], kSqlTargets[4]}) {
    SCOPED_TRACE(target.Name);
    // Asked for in each pass, because the pass before has stopped the server and started it again.
    ASSERT_TRUE(Reach(target));
    const QString path = TargetConnector(target, TargetTable(target));
    FillTarget(path);
    std::unique_ptr<TGIS_LayerSqlAbstract> layer = OpenTarget(path);
    ASSERT_NE(layer, nullptr);
    layer->GetShape(12, 0)->MakeEditable()->SetField(QStringLiteral("NAME"), Variant(QStringLiteral("Kept")));
    // Stopped while the layer is open, so the save meets a connection that worked when it was
    // made.
    PgServer().Stop();
    const QString failure = SqlTargetFailureOf([&] { layer->SaveData(); });
    // An EXPECT and not an ASSERT: leaving the test here would skip the Start below and leave the
    // server stopped.
    EXPECT_FALSE(failure.isEmpty());
    ASSERT_TRUE(PgServer().Start().isEmpty());
    // Asked of the same layer object and not of a reopened one: what counts is that the failed
    // save did not throw the edit away.
    TGIS_Shape *kept = layer->GetShape(12, 0);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetField(QStringLiteral("NAME")).AsString(), QStringLiteral("Kept"));
  }
}

TEST_F(LayerSqlTargetFailures, ANewAdoConnectorMakesAnSqliteDatabaseBesideIt)
{
  // A store: the connector and Layers.sqlite are made, the tiles go in and come back.
  const QString storePath = dir.filePath(QStringLiteral("ortho.dudiz"));
  {
    // The block ends the store before the database is read from outside.
    TGIS_FilePixelStoreAdo2 store(storePath, TGIS_Extent{0, 0, 512, 512}, 512, 512, 90, 100, 96, nullptr);
    TBitmap tile(512, 512, pf24bit);
    tile.ImageForWriting().fill(QColor(10, 200, 30));
    store.Write(0, 0, tile);
  }
  ASSERT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("Layers.sqlite"))));
  // One tile of 512 by 512 covers the whole picture of 512 by 512, hence one row. SQLite compares
  // table names without regard to case, so ortho also finds a table named ORTHO.
  EXPECT_EQ(Sqlite3(dir.filePath(QStringLiteral("Layers.sqlite")), QStringLiteral("SELECT COUNT(*) FROM ortho")),
            QStringLiteral("1"));
  TStringList connector;
  // The call returns the kind and also fills the list with the connector's entries, which the next
  // checks read.
  EXPECT_EQ(GisSqlConnectionKind(storePath, connector), int32_t(gisSqlConnectionAdo));
  EXPECT_EQ(connector.Values(QStringLiteral("Storage")), QStringLiteral("PixelStore2"));
  // The safe name of the file's name.
  EXPECT_EQ(connector.Values(QStringLiteral("Layer")), QStringLiteral("ORTHO"));
  // This second object is given only the path, so extent and tiles have to come from the store.
  // The scope is set after Open because it uses the extent that opening reads.
  TGIS_FilePixelStoreAdo2 reader;
  reader.SetPath(storePath);
  reader.Open();
  reader.SetScope(reader.Extent(), -1);
  reader.MoveFirst();
  ASSERT_FALSE(reader.Eof());
  EXPECT_EQ(QColor(reader.CurrentCell()->Bitmap()->Image().pixel(100, 100)), QColor(10, 200, 30));

  // An existing Jet connector: the error names the engine, nothing is made.
  const QString jet = WriteConnectorFile(QStringLiteral("Storage=PixelStore2\r\nLayer=old\r\nDialect=MSJET\r\n"
                                                        "ADO=Provider=Microsoft.Jet.OLEDB.4.0;Data Source=old.mdb"),
                                         QStringLiteral("old.dudiz"));
  // Constructing the store is the whole call: the failure must come from there, before any tile is
  // written.
  const QString failure = SqlTargetFailureOf(
      [&] { TGIS_FilePixelStoreAdo2(jet, TGIS_Extent{0, 0, 512, 512}, 512, 512, 90, 100, 96, nullptr); });
  EXPECT_TRUE(failure.contains(QStringLiteral("Jet"))) << failure.toStdString();
}

TEST_F(LayerSqlTargetFailures, ANewAdoLayerConnectorMakesAnSqliteDatabaseBesideIt)
{
  // A vector layer: Build on a connector still to be made writes the connector, Layers.sqlite and
  // the layer's tables; the connector then opens as the ADO kind and keeps what is saved.
  const QString path = dir.filePath(QStringLiteral("roads.divez"));
  const QString database = dir.filePath(QStringLiteral("Layers.sqlite"));
  {
    TGIS_LayerSqlAdo builder;
    builder.SetName(QStringLiteral("roads"));
    builder.Build(path, TGIS_Extent{0, 0, 10, 10}, gisShapeTypeArc, gisDimensionXY);
  }
  ASSERT_TRUE(QFileInfo::exists(database));
  TStringList connector;
  EXPECT_EQ(GisSqlConnectionKind(path, connector), int32_t(gisSqlConnectionAdo));
  EXPECT_EQ(connector.Values(QStringLiteral("Storage")), QStringLiteral("Native"));
  EXPECT_EQ(connector.Values(QStringLiteral("Layer")), QStringLiteral("ROADS"));
  // The extent {0, 0, 10, 10} is given as XMin, YMin, XMax, YMax, while the query lists both X
  // values first. The 4 is how gisShapeTypeArc is stored, and the row query further down relies on
  // it too.
  EXPECT_EQ(Sqlite3(database, QStringLiteral("SELECT NAME, XMIN, XMAX, YMIN, YMAX, SHAPETYPE FROM zazGISLayerSQL")),
            QStringLiteral("ROADS|0.0|10.0|0.0|10.0|4"));
  // The geometry and attribute tables, and the R-tree of an SQLite database.
  EXPECT_EQ(Sqlite3(database, QStringLiteral("SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master "
                                             "WHERE type = 'table' AND name IN ('ROADS_FEA', 'ROADS_GEO', 'ROADS_IDX') "
                                             "ORDER BY name)")),
            QStringLiteral("ROADS_FEA ROADS_GEO ROADS_IDX"));

  int32_t uid = -1;
  {
    std::unique_ptr<TGIS_LayerSqlAbstract> layer = OpenTarget(path);
    // The cast gives null for a layer of another binding and for a null pointer alike, so this one
    // check covers both.
    ASSERT_NE(dynamic_cast<TGIS_LayerSqlAdo *>(layer.get()), nullptr);
    // Build made the attribute table without this column, so the save has to add it before the
    // label can be stored.
    layer->AddField(QStringLiteral("LABEL"), gisFieldTypeString, 20, 0);
    TGIS_Shape *shape = layer->CreateShape(gisShapeTypeArc);
    shape->AddPart();
    shape->AddPoint(TGIS_Point{1, 2});
    shape->AddPoint(TGIS_Point{7, 5});
    shape->SetField(QStringLiteral("LABEL"), Variant(QStringLiteral("O'Connell St")));
    // Kept for the layer that reads below, since the shape pointer is of no use once this layer is
    // gone.
    uid = shape->Uid();
    layer->SaveData();
  }
  // From the points (1, 2) and (7, 5) the stored extent begins at X 1 and ends at Y 5.
  EXPECT_EQ(Sqlite3(database, QStringLiteral("SELECT COUNT(*), MIN(XMIN), MAX(YMAX) FROM ROADS_GEO WHERE SHAPETYPE = 4")),
            QStringLiteral("1|1.0|5.0"));
  EXPECT_EQ(Sqlite3(database, QStringLiteral("SELECT LABEL FROM ROADS_FEA")), QStringLiteral("O'Connell St"));
  std::unique_ptr<TGIS_LayerSqlAbstract> layer = OpenTarget(path);
  ASSERT_NE(layer, nullptr);
  TGIS_Shape *read = layer->GetShape(uid, 0);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->ShapeType(), gisShapeTypeArc);
  // An ASSERT, since the checks below ask for the second point of the part.
  ASSERT_EQ(read->GetPartSize(0), 2);
  EXPECT_EQ(read->GetPoint(0, 1).X, 7.0);
  EXPECT_EQ(read->GetPoint(0, 1).Y, 5.0);
  EXPECT_EQ(read->GetField(QStringLiteral("LABEL")).AsString(), QStringLiteral("O'Connell St"));

  // An existing Jet connector: the error names the engine, no database is made.
  const QString jet = WriteConnectorFile(QStringLiteral("Storage=Native\r\nLayer=old\r\nDialect=MSJET\r\n"
                                                        "ADO=Provider=Microsoft.Jet.OLEDB.4.0;Data Source=old.mdb"),
                                         QStringLiteral("old.divez"));
  const QString failure = SqlTargetFailureOf([&] {
    TGIS_LayerSqlAdo builder;
    builder.SetName(QStringLiteral("old"));
    // The connector exists already and names Jet, so Build must keep to it and fail, not make
    // another kind of database as it did for the new connector above.
    builder.Build(jet, TGIS_Extent{0, 0, 10, 10}, gisShapeTypeArc, gisDimensionXY);
  });
  EXPECT_TRUE(failure.contains(QStringLiteral("Jet"))) << failure.toStdString();
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("old.mdb"))));
}

TEST_F(LayerSqlTargetFailures, AFilterHoldingASecondStatementRunsNothingOnPostgreSql)
{
  for (const TSqlTarget &target : {kSqlTargets[3], kSqlTargets[4]}) {
    SCOPED_TRACE(target.Name);
    ASSERT_TRUE(Reach(target));
    const QString table = TargetTable(target);
    const QString path = TargetConnector(target, table);
    FillTarget(path);
    std::unique_ptr<TGIS_LayerSqlAbstract> layer = OpenTarget(path);
    ASSERT_NE(layer, nullptr);
    // Placed in a condition, this text would end the query at the semicolon and go on to delete
    // every attribute row.
    const QString filter = QStringLiteral("UID > 0; DELETE FROM %1_fea").arg(table);
    // Refused before it reaches the server, or by the server's one-statement preparing.
    std::set<int32_t> found;
    // The set is assigned only when the search returns. After a refusal it is still empty, so the
    // next check holds for both outcomes.
    const QString refused = SqlTargetFailureOf([&] { found = SqlReadUids(*layer, GisWholeWorldExtent(), filter); });
    EXPECT_TRUE(found.empty());
    EXPECT_TRUE(refused.isEmpty() || refused.contains(QStringLiteral("0020"))) << refused.toStdString();
    // The count is what proves that the DELETE did not run: FillTarget wrote 240 rows and none may
    // be missing.
    EXPECT_EQ(PgServer().Psql(QStringLiteral("SELECT COUNT(*) FROM %1_fea").arg(table)), QStringLiteral("240"));
  }
}
