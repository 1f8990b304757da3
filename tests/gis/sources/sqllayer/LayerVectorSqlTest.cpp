/*
 * Exercises an SQL vector layer against a SQLite database file: how connector text becomes
 * parameters and SQL commands, and how metadata rows, styles and projects are written and read
 * back. Tests of parsing alone build layers that never connect, while the others open a layer, let
 * it write, then compare what the layer reads with what a direct query on the file returns.
 * Passwords go through a cache shared by the whole process, so the tests that touch it clear it
 * before and after. Error cases are recognised by the numeric code at the start of the exception
 * message.
 */
#include "tests/gis/sources/sqllayer/SqlLayerFixture.h"

#include "gis/core/GisIniFile.h"
#include "gis/core/GisPasswordList.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsList.h"
#include "gis/viewer/GisIniProject.h"
#include "gis/viewer/GisViewer.h"

namespace {

using A = TGIS_SqlArg;

class LayerVectorSql : public SqlLayerFixture
{
protected:
  // A layer that read its connector without connecting.
  static std::unique_ptr<TTestSqlLayer> ReadOnlyConnector(const QString &connector)
  {
    // The path has to be set before the read, because it carries the connector text that the read
    // parses into parameters.
    auto layer = std::make_unique<TTestSqlLayer>();
    layer->SetPath(connector);
    layer->ReadConnectorOnly();
    return layer;
  }

  // Queries the file directly instead of through a layer, so a fault in the layer's own reading
  // cannot hide one in its writing. Columns come back joined by bars and rows by newlines, as in
  // "b|3003|4326".
  QString Rows(const QString &sql) const { return Sqlite3(Database(), sql); }
};

} // namespace

TEST_F(LayerVectorSql, ConnectorEntriesOverrideTheDialectAndEmptyEntriesExpandToNothing)
{
  const auto mssql = ReadOnlyConnector(Connector(Database(), QStringLiteral("roads"), {}, QStringLiteral("MSSQL")));
  EXPECT_TRUE(mssql->GetCommonSqlCommand(8).contains(QStringLiteral("STYLE_DATA NVARCHAR(MAX)")));
  // The same command is built again with one extra connector line. CLOB=TEXT takes the place of
  // the dialect's NVARCHAR(MAX), so entries of the connector win over those of the dialect.
  const auto clob = ReadOnlyConnector(
      Connector(Database(), QStringLiteral("roads"), {QStringLiteral("CLOB=TEXT")}, QStringLiteral("MSSQL")));
  EXPECT_TRUE(clob->GetCommonSqlCommand(8).contains(QStringLiteral("STYLE_DATA TEXT )")))
      << clob->GetCommonSqlCommand(8).toStdString();

  const auto sqlite = ReadOnlyConnector(Connector(Database(), QStringLiteral("roads")));
  // DESC= expands to nothing, SMALLINT (not in the dialect) to itself.
  EXPECT_EQ(sqlite->GetSqlCommand(5), QStringLiteral("CREATE UNIQUE  INDEX %s_IDX_UID ON %s (UID )"));
  EXPECT_EQ(sqlite->GetSqlCommand(0),
            QStringLiteral("CREATE TABLE zazGISLayerSQL ( NAME VARCHAR(64),XMIN DOUBLE, XMAX DOUBLE,YMIN DOUBLE, "
                           "YMAX DOUBLE,SHAPETYPE SMALLINT, SRTEXT VARCHAR(2048))"));
  EXPECT_EQ(sqlite->MasterTable(), QStringLiteral("ZAZGIS_GEOMETRY_COLUMNS"));
  EXPECT_EQ(sqlite->SQLCommands().Count(), 96 + 21);
  EXPECT_EQ(sqlite->QuoteLeft(), QStringLiteral("\""));
  EXPECT_EQ(sqlite->QuoteRight(), QStringLiteral("\""));
  EXPECT_EQ(mssql->QuoteLeft(), QStringLiteral("["));
  EXPECT_EQ(mssql->QuoteRight(), QStringLiteral("]"));
  // A closing quote inside a name is doubled so that it does not end the name early: a]b becomes
  // [a]]b]. The opening bracket would need no such care.
  EXPECT_EQ(mssql->QuoteName(QStringLiteral("a]b")), QStringLiteral("[a]]b]"));
  EXPECT_EQ(sqlite->QuoteName(QStringLiteral("Mixed\"Case")), QStringLiteral("\"Mixed\"\"Case\""));
}

TEST_F(LayerVectorSql, MetadataTableAndReadOnlySwitches)
{
  // The value Internal is matched with its exact case, so internal and INTERNAL leave the metadata
  // table off. For ReadOnly, of the values tried here just YES blocks export.
  const struct
  {
    const char *line;
    bool master;
    bool exportable;
  } cases[] = {
      {"MetadataTable=Internal", true, true},   {"MetadataTable=internal", false, true},
      {"MetadataTable=INTERNAL", false, true},  {"ReadOnly=YES", false, false},
      {"ReadOnly=nil", false, true},            {"ReadOnly=NO", false, true},
  };
  for (const auto &c : cases) {
    const auto layer =
        ReadOnlyConnector(Connector(Database(), QStringLiteral("roads"), {QString::fromUtf8(c.line)}));
    EXPECT_EQ(layer->UseMasterTable(), c.master) << c.line;
    EXPECT_EQ(layer->IsExportable(), c.exportable) << c.line;
    // Read-only follows at once, although the open steps decide it before reading the connector.
    EXPECT_EQ(layer->IsReadOnly(), !c.exportable) << c.line;
  }
}

TEST_F(LayerVectorSql, MissingOrUnknownDialectStopsBeforeAnyConnection)
{
  // An absent dialect, an unknown one and one written as a relative path must all end in the same
  // error. The last shows that a name cannot climb out to reach a dialect that exists.
  for (const QString &dialect : {QString(), QStringLiteral("NOSUCHSQL"), QStringLiteral("../SQLITE")}) {
    TTestSqlLayer layer;
    QStringList executed;
    layer.SetOnSQLExecute([&](const QString &text) { executed.append(text); });
    layer.SetPath(Connector(Database(), QStringLiteral("roads"), {}, dialect));
    // Reaching the line after the call means nothing was thrown, so it records a failure by
    // itself; otherwise the handler checks the error code.
    try {
      layer.ReadSqlParameters();
      ADD_FAILURE() << "no error for dialect " << dialect.toStdString();
    } catch (const EGIS_Exception &e) {
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("0146"))) << e.Message().toStdString();
    }
    EXPECT_EQ(layer.Connects, 0);
    EXPECT_TRUE(executed.isEmpty());
  }
  // SQLite creates its file when a new database is first written, so a file left here would betray
  // a connection.
  EXPECT_FALSE(QFile::exists(Database()));
}

TEST_F(LayerVectorSql, PasswordTokensComeFromTheCacheThenTheEventThenTheirNames)
{
  // Entries left by an earlier test would answer in place of the event and upset the counts below.
  GisPasswordCache().Clear();
  int asked = 0;
  // Every call builds a new layer, so whatever one call remembers from another can come from the
  // shared cache alone, keyed by the layer name given here.
  const auto readWith = [&](bool withEvent, const QString &name) {
    TTestSqlLayer layer;
    layer.SetName(name);
    if (withEvent)
      layer.OnPassword = [&](TGIS_Object *, const QString &token) {
        ++asked;
        return token == QLatin1String("pw") ? QStringLiteral("s3cret") : QString();
      };
    layer.SetPath(Connector(Database(), QStringLiteral("roads"), {QStringLiteral("Password=<#pw#>")}));
    layer.ReadConnectorOnly();
    return layer.SQLParameters().Values(QStringLiteral("Password"));
  };

  EXPECT_EQ(readWith(true, QStringLiteral("roads")), QStringLiteral("s3cret"));
  EXPECT_EQ(readWith(true, QStringLiteral("roads")), QStringLiteral("s3cret"));
  EXPECT_EQ(asked, 1) << "the answer is cached for the layer name";
  // With neither a cache entry nor an event, <#pw#> falls back to pw. That fallback is stored as
  // well, as the next check shows, so later reads for rivers would get it from the cache.
  EXPECT_EQ(readWith(false, QStringLiteral("rivers")), QStringLiteral("pw")) << "no event: the token's name";
  EXPECT_EQ(GisPasswordCache().Get(QStringLiteral("rivers"), QStringLiteral("pw")), QStringLiteral("pw"));
  // Seeded by hand, this entry must win over the event, which would have answered s3cret; the
  // count therefore stays at 1.
  GisPasswordCache().Add(QStringLiteral("lakes"), QStringLiteral("pw"), QStringLiteral("cached"));
  EXPECT_EQ(readWith(true, QStringLiteral("lakes")), QStringLiteral("cached"));
  EXPECT_EQ(asked, 1);

  {
    // The viewer holds an unrelated layer named member, yet closing it also drops the entry for
    // roads. The cache is emptied as a whole, not layer by layer.
    TGIS_Viewer viewer;
    auto member = std::make_unique<TGIS_LayerVector>();
    member->SetName(QStringLiteral("member"));
    viewer.Add(std::move(member));
    viewer.Close();
  }
  EXPECT_EQ(readWith(true, QStringLiteral("roads")), QStringLiteral("s3cret"));
  EXPECT_EQ(asked, 2) << "asked again once the viewer's Close emptied the cache";
  GisPasswordCache().Clear();
}

// A connector read from a project file has its passwords emptied: the layer asks for its own, the
// session's cache first, and keeps what it learns for the session.
TEST_F(LayerVectorSql, AConnectorThatLostItsPasswordAsksForIt)
{
  GisPasswordCache().Clear();
  QStringList asked;
  // The handler notes each key it is asked for. The key to return is separate from the line
  // because a password may sit inside a longer value: the answer k;1 ends up in the ADO entry as
  // PWD={k;1}, where the braces keep its semicolon from ending the field.
  const auto read = [&](const QString &name, const QString &answer, const QString &line, const QString &key) {
    TTestSqlLayer layer;
    layer.SetName(name);
    layer.OnPassword = [&asked, answer](TGIS_Object *, const QString &wanted) {
      asked << wanted;
      return answer;
    };
    layer.SetPath(Connector(Database(), QStringLiteral("roads"), {line}));
    layer.ReadConnectorOnly();
    return layer.SQLParameters().Values(key);
  };
  const QString password = QStringLiteral("Password");
  EXPECT_EQ(read(QStringLiteral("roads"), QStringLiteral("s3cret"), QStringLiteral("Password="), password),
            QStringLiteral("s3cret"));
  // For an emptied entry the handler receives the name of the entry itself, here Password, as
  // there is no token to name.
  EXPECT_EQ(asked, QStringList{password});
  EXPECT_EQ(read(QStringLiteral("roads"), QStringLiteral("other"), QStringLiteral("Password="), password),
            QStringLiteral("s3cret"));
  EXPECT_EQ(asked.size(), 1) << "the second read takes the cached password";
  // The connection string of a connector line gets it too.
  EXPECT_EQ(read(QStringLiteral("lakes"), QStringLiteral("k;1"), QStringLiteral("ADO=Driver=x;PWD=;UID=u"),
                 QStringLiteral("ADO")),
            QStringLiteral("Driver=x;PWD={k;1};UID=u"));
  // A handler that does not know the key gives it back: no password, and nothing cached.
  asked.clear();
  EXPECT_EQ(read(QStringLiteral("rivers"), password, QStringLiteral("Password="), password), QString());
  EXPECT_EQ(asked, QStringList{password});
  // This differs from an unanswered token, whose name is cached and used as the value.
  EXPECT_EQ(GisPasswordCache().Get(QStringLiteral("rivers"), password), QString());
  // A password the connector keeps is not asked for.
  asked.clear();
  EXPECT_EQ(read(QStringLiteral("canals"), QStringLiteral("new"), QStringLiteral("Password=kept"), password),
            QStringLiteral("kept"));
  EXPECT_TRUE(asked.isEmpty());
  GisPasswordCache().Clear();
}

TEST_F(LayerVectorSql, ResolvedPasswordsNeverReachTheStatements)
{
  GisPasswordCache().Clear();
  QStringList executed;
  TTestSqlLayer layer;
  layer.SetName(QStringLiteral("roads"));
  // The apostrophe would be doubled in an SQL literal. The search below looks just for the part
  // before it, so it would find the word in either form.
  layer.OnPassword = [](TGIS_Object *, const QString &) { return QStringLiteral("Hidden'Word"); };
  layer.SetOnSQLExecute([&](const QString &text) { executed.append(text); });
  // The password sits under an entry of the connector's own making, since such entries can replace
  // words in the SQL commands, as CLOB does above.
  layer.SetPath(Connector(Database(), QStringLiteral("roads"), {QStringLiteral("Token=<#pw#>")}));
  layer.ReadSqlParameters();
  layer.CreateLayerMasterTable();
  layer.CreateLayerTables(TGIS_Extent{0, 0, 1, 1}, gisShapeTypeArc, gisDimensionXY);
  // Without at least one recorded statement the loop below would pass while checking nothing.
  ASSERT_FALSE(executed.isEmpty());
  for (const QString &text : executed)
    EXPECT_FALSE(text.contains(QStringLiteral("Hidden"))) << text.toStdString();
  GisPasswordCache().Clear();
}

TEST_F(LayerVectorSql, GeometryColumnsTableIsOnlyUsedWhenAskedFor)
{
  QStringList executed;
  auto off = OpenLayer(Connector(Database(), QStringLiteral("roads")), &executed);
  QString geometryColumn, indexColumn;
  TGIS_ShapeType type = gisShapeTypeNull;
  int32_t dim = 0, srid = 0;
  TGIS_Extent extent{};
  // With the metadata table off, creating, adding and reading must all do nothing: the read
  // reports false and no statement is recorded.
  off->CreateMasterTable();
  off->AddToMasterTable(QStringLiteral("G"), QStringLiteral("I"), QStringLiteral("Native"), gisShapeTypeArc,
                        gisDimensionXY, 0, extent);
  EXPECT_FALSE(off->ReadMasterTable(QStringLiteral("roads"), QStringLiteral("Native"), geometryColumn, indexColumn,
                                    type, dim, srid, extent));
  EXPECT_TRUE(executed.isEmpty()) << executed.join(QLatin1Char('\n')).toStdString();

  auto on = OpenLayer(Connector(Database(), QStringLiteral("roads"), {QStringLiteral("MetadataTable=Internal")}));
  on->CreateMasterTable();
  on->CreateMasterTable();  // a second time is harmless
  // The first table name holds an apostrophe, to prove that names are escaped in the statements.
  // The decoded dimension is the number of ordinates per point, so XYM gives 3 and XYZM gives 4.
  const struct
  {
    const char *table;
    TGIS_ShapeType type;
    TGIS_DimensionType dim;
    int32_t code;
    TGIS_ShapeType decoded;
    int32_t decodedDim;
  } cases[] = {
      {"a'1", gisShapeTypePolygon, gisDimensionXYM, 2005, gisShapeTypePolygon, 3},
      {"b", gisShapeTypeMultiPoint, gisDimensionXYZM, 3003, gisShapeTypeMultiPoint, 4},
      {"c", gisShapeTypePolygon, gisDimensionXY, 5, gisShapeTypePolygon, 2},
  };
  for (const auto &c : cases) {
    // Adding a row takes no table name; it uses the one set on the layer, so this must come first.
    // Updating and deleting further down work the same way, while reading takes the name as an
    // argument.
    on->SetTable(QString::fromUtf8(c.table));
    on->AddToMasterTable(QStringLiteral("GEOMETRY"), QStringLiteral("UID"), QStringLiteral("Native"), c.type, c.dim,
                         4326, TGIS_Extent{-1.5, 2, 3.25, 4});
  }
  // The stored type joins shape and dimension in one number, with the dimension in the thousands:
  // a polygon is 5 as XY and 2005 as XYM, and a multipoint as XYZM is 3003.
  EXPECT_EQ(Rows(QStringLiteral("SELECT TABLE_NAME, GEOMETRY_TYPE, SRID, XMIN, YMAX FROM ZAZGIS_GEOMETRY_COLUMNS "
                                "ORDER BY TABLE_NAME")),
            QStringLiteral("a'1|2005|4326|-1.5|4.0\nb|3003|4326|-1.5|4.0\nc|5|4326|-1.5|4.0"));
  for (const auto &c : cases) {
    // The output variables are shared by all passes, so a failed read must stop the test here, or
    // values from the previous row would be compared.
    ASSERT_TRUE(on->ReadMasterTable(QString::fromUtf8(c.table), QStringLiteral("Native"), geometryColumn,
                                    indexColumn, type, dim, srid, extent))
        << c.table;
    EXPECT_EQ(type, c.decoded) << c.table;
    EXPECT_EQ(dim, c.decodedDim) << c.table;
    EXPECT_EQ(srid, 4326);
    EXPECT_EQ(geometryColumn, QStringLiteral("GEOMETRY"));
    EXPECT_EQ(indexColumn, QStringLiteral("UID"));
    EXPECT_EQ(extent.XMin, -1.5);
    EXPECT_EQ(extent.XMax, 3.25);
  }
  // Table b has a row, but under Native. Both the name and the storage must match for a row to be
  // found.
  EXPECT_FALSE(on->ReadMasterTable(QStringLiteral("b"), QStringLiteral("Other"), geometryColumn, indexColumn, type,
                                   dim, srid, extent));
  on->SetTable(QStringLiteral("b"));
  // Row b is rewritten in place: an arc as XYZ is stored as 1004, and the new SRID and extent
  // replace the old ones. Row c must come through this and the deletion of a'1 unchanged.
  on->UpdateMasterTable(gisShapeTypeArc, gisDimensionXYZ, 2180, TGIS_Extent{0, 0, 10, 20});
  on->SetTable(QStringLiteral("a'1"));
  on->DeleteFromMasterTable();
  EXPECT_EQ(Rows(QStringLiteral("SELECT TABLE_NAME, GEOMETRY_TYPE, SRID, XMAX, YMAX FROM ZAZGIS_GEOMETRY_COLUMNS "
                                "ORDER BY TABLE_NAME")),
            QStringLiteral("b|1004|2180|10.0|20.0\nc|5|4326|3.25|4.0"));
}

TEST_F(LayerVectorSql, StylesAreInsertedThenUpdatedAndApplied)
{
  auto layer = OpenLayer(Connector(Database(), QStringLiteral("roads")));
  layer->CreateStyleTable();
  // Creating the table again must neither fail nor disturb it.
  layer->CreateStyleTable();
  const QString name = QStringLiteral("O'Brien roads");
  layer->WriteStyle(name, QStringLiteral("first"), QStringLiteral("[VarovEDE Layer]\r\nCaption=One"));
  // Writing under an existing name replaces the text and description, so the query below finds a
  // single row. The apostrophes in both name and description have to survive the trip.
  layer->WriteStyle(name, QStringLiteral("it's second"), QStringLiteral("[VarovEDE Layer]\r\nCaption=Two"));
  EXPECT_EQ(Rows(QStringLiteral("SELECT STYLE_NAME, STYLE_DESC FROM zazGISStyle")),
            QStringLiteral("O'Brien roads|it's second"));
  EXPECT_EQ(layer->ReadStyle(name), QStringLiteral("[VarovEDE Layer]\r\nCaption=Two"));
  // Unknown and empty names yield an empty text, not an error.
  EXPECT_EQ(layer->ReadStyle(QStringLiteral("missing")), QString());
  EXPECT_EQ(layer->ReadStyle(QString()), QString());
  EXPECT_EQ(layer->GetAvailableStyles()->Lines(), QStringList{name});

  // A style of another layer, saved by name and applied here.
  TTestSqlLayer source;
  source.SetName(QStringLiteral("source"));
  source.Params()->Area()->SetColor(clRed);
  // Stores the parameters of the other layer as a style text; its name, source, becomes the
  // description.
  layer->WriteStyleEx(QStringLiteral("red"), &source);
  EXPECT_EQ(Rows(QStringLiteral("SELECT STYLE_DESC FROM zazGISStyle WHERE STYLE_NAME='red'")),
            QStringLiteral("source"));
  // Proves that the colour is not red beforehand, so that finding it red afterwards can be
  // credited to the style.
  ASSERT_NE(layer->Params()->Area()->Color(), clRed);
  layer->ApplyStyle(layer->ReadStyle(QStringLiteral("red")));
  EXPECT_EQ(layer->Params()->Area()->Color(), clRed);
  layer->ApplyStyle(layer->ReadStyle(name));
  EXPECT_EQ(layer->Caption(), QStringLiteral("Two"));

  // The connector's Style is applied with the configuration.
  auto styled = OpenLayer(Connector(Database(), QStringLiteral("roads"), {QStringLiteral("Style=red")}));
  // Opening the layer does not yet apply the style named in the connector; that waits for the
  // configuration step that follows.
  ASSERT_NE(styled->Params()->Area()->Color(), clRed);
  styled->ApplyConfigParams();
  EXPECT_EQ(styled->Params()->Area()->Color(), clRed);
}

TEST_F(LayerVectorSql, StyleTextsThatAreNotIniOrHugeAreReadLeniently)
{
  auto layer = OpenLayer(Connector(Database(), QStringLiteral("roads")));
  layer->CreateStyleTable();
  QString huge = QStringLiteral("[VarovEDE Layer]\r\nCaption=Big\r\n");
  // Appends 10 * 1024 * 1024 = 10485760 characters as one line without an equals sign. It must be
  // stored and read back at full length, and skipped when the style is applied.
  huge += QString(10 * 1024 * 1024, QLatin1Char('x'));
  layer->WriteStyle(QStringLiteral("huge"), QString(), huge);
  EXPECT_EQ(layer->ReadStyle(QStringLiteral("huge")).size(), huge.size());
  layer->ApplyStyle(layer->ReadStyle(QStringLiteral("huge")));
  EXPECT_EQ(layer->Caption(), QStringLiteral("Big"));

  const TColor before = layer->Params()->Area()->Color();
  // Holds control characters, unclosed brackets, an entry with no key and a known key with no
  // value. None of it may raise an error or change what the layer already has.
  layer->ApplyStyle(QStringLiteral("\x01\x02 not ini at all; DROP TABLE zazGISStyle\n[[[\n=\nArea.Color"));
  EXPECT_EQ(layer->Params()->Area()->Color(), before);
  EXPECT_EQ(layer->Caption(), QStringLiteral("Big"));
  // The style table still answers with its one entry, so the SQL inside the text was treated as
  // plain text.
  EXPECT_EQ(layer->GetAvailableStyles()->Count(), 1);
}

TEST_F(LayerVectorSql, ProjectsExpandTheirTokensAndEmptyNamesConnectToNothing)
{
  QStringList executed;
  TTestSqlLayer unconnected;
  unconnected.SetOnSQLExecute([&](const QString &text) { executed.append(text); });
  unconnected.SetPath(Connector(Database(), QStringLiteral("roads")));
  // An empty name still returns a project object, just one without lines, and it does so without
  // connecting or running a statement.
  const auto empty = unconnected.GetProject(QString(), nullptr);
  ASSERT_TRUE(empty);
  EXPECT_EQ(unconnected.Connects, 0);
  EXPECT_TRUE(executed.isEmpty());
  TStringList lines;
  empty->IniObj()->GetStrings(lines);
  EXPECT_EQ(lines.Count(), 0);

  auto layer = OpenLayer(Connector(Database(), QStringLiteral("roads")));
  layer->CreateProjectTable();
  // The tokens are written as they stand and replaced when the project is read, so the same stored
  // text gives different paths below.
  layer->WriteProject(QStringLiteral("world's"), QStringLiteral("d"),
                      QStringLiteral("[VarovEDE]\r\nvoxBasePath=<#folder#>/maps\r\nTitle=<#missing#>"));
  layer->WriteProject(QStringLiteral("nothing"), QString(), QString());
  // Sets a real NULL directly in the file, so that reading covers missing data as well as empty
  // text.
  Sqlite3(Database(), QStringLiteral("UPDATE zazGISProject SET PROJECT_DATA=NULL WHERE PROJECT_NAME='nothing'"));
  EXPECT_EQ(layer->GetAvailableProjects()->Lines(), (QStringList{"nothing", "world's"}));

  TTestSqlLayer reader;
  // This layer is never opened by the test; asking for a named project makes it connect by itself,
  // once.
  reader.SetPath(Connector(Database(), QStringLiteral("roads")));
  const TStringList tokens{QStringLiteral("folder=/data")};
  const auto project = reader.GetProject(QStringLiteral("world's"), &tokens);
  EXPECT_EQ(reader.Connects, 1);
  // The token list turns <#folder#>/maps into /data/maps. A token that the list lacks becomes its
  // own name, hence the title missing.
  EXPECT_EQ(project->IniObj()->ReadString(QStringLiteral("VarovEDE"), QStringLiteral("voxBasePath"), QString()),
            QStringLiteral("/data/maps"));
  EXPECT_EQ(project->IniObj()->ReadString(QStringLiteral("VarovEDE"), QStringLiteral("Title"), QString()),
            QStringLiteral("missing"));
  // Without a list the token vanishes instead of leaving its name: <#folder#>/maps becomes /maps.
  const auto noTokens = reader.GetProject(QStringLiteral("world's"), nullptr);
  EXPECT_EQ(noTokens->IniObj()->ReadString(QStringLiteral("VarovEDE"), QStringLiteral("voxBasePath"), QString()),
            QStringLiteral("/maps"));
  const auto nullData = reader.GetProject(QStringLiteral("nothing"), &tokens);
  nullData->IniObj()->GetStrings(lines);
  EXPECT_EQ(lines.Count(), 0);
  // A name with no row behaves like NULL data: an empty project comes back, not a null pointer or
  // an error.
  const auto missing = reader.GetProject(QStringLiteral("absent"), &tokens);
  missing->IniObj()->GetStrings(lines);
  EXPECT_EQ(lines.Count(), 0);
}

TEST_F(LayerVectorSql, ExecuteSqlRunsOneStatementAndReportsEngineFailures)
{
  auto layer = OpenLayer(Connector(Database(), QStringLiteral("roads")));
  EXPECT_TRUE(layer->ExecuteSQL(QStringLiteral("CREATE TABLE t (a INTEGER)")));
  try {
    // Text with a second statement must be refused with the same code as an engine failure. The
    // DROP must not run, which the table listing further down confirms.
    layer->ExecuteSQL(QStringLiteral("INSERT INTO t VALUES (1); DROP TABLE t"));
    ADD_FAILURE() << "two statements ran";
  } catch (const EGIS_Exception &e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("0020"))) << e.Message().toStdString();
  }
  try {
    layer->ExecuteSQL(QStringLiteral("SELECT * FROM nothing_here"));
    ADD_FAILURE() << "no error";
  } catch (const EGIS_Exception &e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("0020"))) << e.Message().toStdString();
    // Beyond the code, the message must carry the engine's own words, so that the cause is not
    // lost.
    EXPECT_TRUE(e.Message().contains(QStringLiteral("no such table"))) << e.Message().toStdString();
  }
  EXPECT_EQ(Rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'")), QStringLiteral("t"));

  // The batch state is kept by the engine, and the layer's calls switch it on and off.
  layer->BeginBatch();
  EXPECT_TRUE(layer->Engine()->InBatchMode());
  layer->EndBatch();
  EXPECT_FALSE(layer->Engine()->InBatchMode());
}
