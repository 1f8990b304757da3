// The store's templates and names: a renamed master table, quoted tile tables, PostgreSQL's
// qualified names, the statements that write tiles, and the list of stores.

#include "tests/gis/sources/pixelstore/PixelStoreFixture.h"

#include "gis/core/GisException.h"
#include "gis/core/GisPasswordList.h"
#include "gis/sources/sql/GisDbSqlite.h"

#include <QFile>

namespace {

// An engine that answers the catalog query of PostgreSQL with one row and records the rest.
class TCatalogAnsweringEngine : public TGIS_DbSqlite
{
public:
  using TGIS_DbSqlite::sqlQueryOpen;
  // The query text is only recorded, with nothing sent to a database, and the slot and the bound
  // values are ignored. Raising the flag makes the next sqlQueryEof report a row.
  void sqlQueryOpen(const QString &query, int32_t, const TGIS_DbValues &) override
  {
    Queries.append(query);
    open = true;
  }
  // The single row stays current until sqlQueryClose, since the flag changes only there and in
  // sqlQueryOpen.
  bool sqlQueryEof(int32_t) override { return !open; }
  // Field 0 answers in lower case and every other index gives a schema that no case expects. The
  // test can so tell an upper-cased catalog, GISDB, and a schema that did not come from this row.
  Variant sqlQueryGetFieldById(int32_t id, int32_t) override
  {
    return id == 0 ? Variant(QStringLiteral("gisdb")) : Variant(QStringLiteral("someschema"));
  }
  void sqlQueryClose(int32_t) override { open = false; }

  QStringList Queries;

private:
  bool open = false;
};

class PixelStoreNamesTest : public PixelStoreFixture
{
};

// The connector's zazGISPixelStore2=MyStores entry maps the default master table name to another
// one. The test follows that mapping through opening, listing, creating and deleting a store.
TEST_F(PixelStoreNamesTest, ARenamedMasterTableIsUsedByEveryMasterTableStatement)
{
  QTemporaryDir dir;
  const QString database = dir.filePath(QStringLiteral("renamed.sqlite"));
  // The rename below alters the database, so it runs on a copy and leaves the stores the other
  // tests read as they were.
  ASSERT_TRUE(QFile::copy(StorePath(QStringLiteral("stores.sqlite")), database));
  auto store = std::make_unique<TTestPixelStore>();
  store->SetPath(ConnectorText(database, QStringLiteral("ortho_png8"), {QStringLiteral("zazGISPixelStore2=MyStores")}));
  store->Engine()->SetOnSQLExecute([&](const QString &text) { store->Executed.append(text); });
  // Only a connection is made here. Open would look for MyStores, which does not exist until the
  // next statement has renamed the table.
  store->Connect();
  store->Engine()->sqlExec(QStringLiteral("ALTER TABLE zazGISPixelStore2 RENAME TO MyStores"));
  store->Disconnect();

  // Dropping the ALTER statement makes the first entry recorded from here on the one that Open
  // issues.
  store->Executed.clear();
  store->Open();
  EXPECT_EQ(store->Level(), 4);
  EXPECT_EQ(store->ImageType(), gisPixelStoreTypePNG8);
  EXPECT_EQ(store->TableMaster(), QStringLiteral("MyStores"));
  // These are the templates that name the master table. Index 11, for one, is the SELECT NAME
  // statement that lists the stores.
  for (const int index : {0, 3, 8, 9, 10, 11, 12}) {
    SCOPED_TRACE(index);
    EXPECT_TRUE(store->GetSqlTemplate(index).contains(QStringLiteral("MyStores")));
    EXPECT_FALSE(store->GetSqlTemplate(index).contains(QStringLiteral("zazGISPixelStore2")));
  }
  // The first 38 characters end with the blank after the index name, so this shows that the index
  // name follows the renamed table as well.
  EXPECT_EQ(store->GetSqlTemplate(3).left(38), QStringLiteral("CREATE UNIQUE INDEX MyStores_IDX_NAME "));
  // The store's name is bound, never spliced.
  ASSERT_FALSE(store->Executed.isEmpty());
  EXPECT_EQ(store->Executed.first(), QStringLiteral("SELECT * FROM MyStores WHERE NAME=?"));

  const std::unique_ptr<TStringList> names = store->GetAvailableLayers();
  EXPECT_EQ(names->Count(), 7);
  EXPECT_GE(names->IndexOf(QStringLiteral("relief_grid")), 0);

  // A new store under the renamed master table, and its removal.
  TTestPixelStore maker;
  // The layer name holds a blank, so each statement that uses it as an identifier has to quote it.
  maker.SetPath(ConnectorText(dir.filePath(QStringLiteral("new.sqlite")), QStringLiteral("new tiles"),
                              {QStringLiteral("zazGISPixelStore2=MyStores")}));
  maker.Engine()->SetOnSQLExecute([&](const QString &text) { maker.Executed.append(text); });
  maker.Connect();
  // The master table has to come first, because CreateStoreTables ends with an INSERT into it.
  maker.CreateMasterTable();
  // The pixel size is 1024.5 / 512 = 2.0009765625, a value a double holds exactly, so it can be
  // compared both as SQL text and after reading it back. The apostrophe in the WKT would end a
  // quoted SQL literal early if the text were spliced in.
  maker.CreateStoreTables(TGIS_Extent{0, 0, 1024.5, 512}, gisPixelStoreTypePNG24, 40, 2.0009765625, QStringLiteral("it's WKT"));
  maker.Disconnect();
  // The extent is given as 0, 0, 1024.5, 512 but stored as XMIN, XMAX, YMIN, YMAX, hence
  // 0,1024.5,0,512. Then come the pixel size, image type 3 for PNG24, compression 40 and level 1.
  // The two question marks are the bound name and WKT. In index names the suffix goes inside the
  // quotes.
  const QStringList expected{
      QStringLiteral("CREATE TABLE MyStores ( NAME VARCHAR(64),XMIN DOUBLE, XMAX DOUBLE,YMIN DOUBLE, YMAX DOUBLE,"
                     "PIXELSIZE DOUBLE, IMAGETYPE SMALLINT,NCOMPRESS SMALLINT, NLEVEL SMALLINT,SRTEXT VARCHAR(2048))"),
      QStringLiteral("CREATE UNIQUE INDEX MyStores_IDX_NAME ON MyStores (NAME)"),
      QStringLiteral("CREATE TABLE \"new tiles\" (NLEVEL INTEGER, NROW INTEGER, NCOL INTEGER,CELL BLOB )"),
      QStringLiteral("CREATE UNIQUE INDEX \"new tiles_IDX_PK\" ON \"new tiles\" (NLEVEL,NROW,NCOL)"),
      QStringLiteral("CREATE INDEX \"new tiles_IDX_NLEVEL\" ON \"new tiles\" (NLEVEL)"),
      QStringLiteral("CREATE INDEX \"new tiles_IDX_NROW\" ON \"new tiles\" (NROW)"),
      QStringLiteral("CREATE INDEX \"new tiles_IDX_NCOL\" ON \"new tiles\" (NCOL)"),
      QStringLiteral("INSERT INTO MyStores VALUES(?,0,1024.5,0,512,2.0009765625,3,40,1,?)"),
  };
  // The filter keeps the comparison to statements that create or insert, in their order, whatever
  // else the engine records.
  EXPECT_EQ(maker.Executed.filter(QRegularExpression(QStringLiteral("^(CREATE|INSERT)"))), expected);

  auto made = OpenStore(ConnectorText(dir.filePath(QStringLiteral("new.sqlite")), QStringLiteral("new tiles"),
                                      {QStringLiteral("zazGISPixelStore2=MyStores")}));
  EXPECT_EQ(made->WKT(), QStringLiteral("it's WKT"));
  EXPECT_DOUBLE_EQ(made->PixelSize(), 2.0009765625);
  made->Executed.clear();
  // The tile table goes first and its master row second. The master table itself stays, so the
  // listing below still succeeds and finds no names.
  made->DeleteStoreTables();
  EXPECT_EQ(made->Executed.filter(QRegularExpression(QStringLiteral("^(DROP|DELETE)"))),
            (QStringList{QStringLiteral("DROP TABLE \"new tiles\""), QStringLiteral("DELETE FROM MyStores WHERE NAME=?")}));
  EXPECT_EQ(made->GetAvailableLayers()->Count(), 0);
}

TEST_F(PixelStoreNamesTest, TileStatementsNameTheDialectsColumns)
{
  auto store = OpenNamed(QStringLiteral("ortho_bmp"));
  // The arguments are level, column, row, while the text names the row before the column: (2, 5,
  // 7) gives NROW=7 and NCOL=5.
  EXPECT_EQ(store->BuildSqlTextForLevel(2, 5, 7), QStringLiteral("(NLEVEL=2) AND (NROW=7) AND (NCOL=5)"));
  // An empty filter leaves out the WHERE clause altogether.
  EXPECT_EQ(store->BuildSqlText(store->Table(), QString()), QStringLiteral("SELECT * FROM ortho_bmp"));
  // The key columns appear twice: as named parameters that take the new values, and as literals in
  // the filter that finds the row.
  EXPECT_EQ(store->BuildTileUpdateSql(QStringLiteral("ortho_bmp"), store->BuildSqlTextForLevel(1, 2, 3)),
            QStringLiteral("UPDATE ortho_bmp SET NLEVEL=:NLEVEL,NROW=:NROW,NCOL=:NCOL,CELL=:CELL "
                           "WHERE (NLEVEL=1) AND (NROW=3) AND (NCOL=2)"));
  EXPECT_EQ(store->BuildTileInsertSql(QStringLiteral("ortho_bmp")),
            QStringLiteral("INSERT INTO ortho_bmp ( NLEVEL,NROW,NCOL,CELL ) VALUES ( :NLEVEL,:NROW,:NCOL,:CELL ) "));
  // The template comes back unformatted, with its %s still in place and the default master table
  // name.
  EXPECT_EQ(store->GetSqlTemplate(11), QStringLiteral("SELECT NAME FROM %szazGISPixelStore2 "));
  EXPECT_EQ(store->SQLCommands().Count(), 40);
}

TEST_F(PixelStoreNamesTest, TileRowsAreWrittenThroughTheWriteSlot)
{
  QTemporaryDir dir;
  const QString database = dir.filePath(QStringLiteral("rows.sqlite"));
  ASSERT_TRUE(QFile::copy(StorePath(QStringLiteral("stores.sqlite")), database));
  // QFile::copy carries the permissions over, so a copy of a read-only file has to be made
  // writable before rows can be posted.
  QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
  auto store = OpenStore(ConnectorText(database, QStringLiteral("ortho_bmp")));
  // Writes one tile row at level 1, row 1, column 2, either as a new row or over the one the
  // filter finds. The fields set below repeat the filter's key, so an update leaves the row at the
  // same place in the grid. Nothing is posted until the key and the blob are both set.
  const auto writeRow = [&](const QByteArray &bytes, bool append) {
    const QString filter = store->BuildSqlTextForLevel(1, 2, 1);
    if (append)
      store->TableAppend(store->Table());
    else
      store->TableOpenWrite(store->Table(), filter);
    store->Engine()->sqlTableSetField(0, QStringLiteral("NLEVEL"), Variant(1), 0);
    store->Engine()->sqlTableSetField(0, QStringLiteral("NROW"), Variant(1), 0);
    store->Engine()->sqlTableSetField(0, QStringLiteral("NCOL"), Variant(2), 0);
    TGIS_MemoryStream stream;
    stream.WriteBuffer(bytes.constData(), bytes.size());
    store->TableSetBlob(QStringLiteral("CELL"), stream);
    store->Engine()->sqlTablePost(0);
  };
  // Gives the length of the stored blob, or -1 when the tile has no row. The size is taken before
  // the query is closed, and closing it each time frees slot 0 for the next call.
  const auto blobLength = [&] {
    store->Engine()->sqlQueryOpen(store->BuildSqlText(store->Table(), store->BuildSqlTextForLevel(1, 2, 1)), 0, {});
    const qsizetype length = store->Engine()->sqlQueryEof(0) ? -1 : store->QueryGetBlob(QStringLiteral("CELL"))->Size();
    store->Engine()->sqlQueryClose(0);
    return length;
  };
  // The tile must be absent at the start, or the append below would not be what creates it.
  EXPECT_EQ(blobLength(), -1);
  writeRow(QByteArray(100, 'a'), true);
  EXPECT_EQ(blobLength(), 100);
  // The second blob is shorter on purpose: a length of 7 shows that the old 100 bytes were
  // replaced, not partly overwritten or extended.
  writeRow(QByteArray(7, 'b'), false);
  EXPECT_EQ(blobLength(), 7);
}

TEST_F(PixelStoreNamesTest, ALayerWithQuotesAndBlanksIsQuoted)
{
  auto store = OpenNamed(QStringLiteral("quoted"));
  EXPECT_EQ(store->Table(), QStringLiteral("it's a \"store\""));
  EXPECT_DOUBLE_EQ(store->PixelSize(), 2.0);
  store->SetScope(TileExtent(*store, 0, 0, -0.1), -1.0);
  // Clearing after SetScope leaves the first tile query of MoveFirst as entry 0.
  store->Executed.clear();
  store->MoveFirst();
  ASSERT_FALSE(store->Eof());
  // The name is wrapped in double quotes and each double quote inside it is doubled, while the
  // apostrophe stays as it is because it has no meaning inside a quoted identifier.
  EXPECT_EQ(store->Executed.value(0),
            QStringLiteral("SELECT * FROM \"it's a \"\"store\"\"\" WHERE (NLEVEL=1) AND (NROW=0) AND (NCOL=0)"));
  // The mask removes the alpha byte, which would make even an opaque black pixel differ from zero.
  // A coloured pixel shows that the tile was really read from the quoted table.
  EXPECT_NE(store->CurrentCell()->Bitmap()->Image().pixel(100, 100) & 0xFFFFFF, 0u);
}

TEST_F(PixelStoreNamesTest, GetAvailableLayersListsTheStoresAndEndsSilentlyOnAFailure)
{
  TTestPixelStore store;
  store.SetPath(StorePath(QStringLiteral("ortho_bmp.dudiz")));
  const std::unique_ptr<TStringList> names = store.GetAvailableLayers();
  // The names are sorted because the query sets no order. The order is that of text, so
  // ortho_jpeg24 comes before ortho_jpeg8.
  QStringList sorted = names->Lines();
  sorted.sort();
  EXPECT_EQ(sorted, (QStringList{QStringLiteral("ortho_bmp"), QStringLiteral("ortho_jpeg24"),
                                         QStringLiteral("ortho_jpeg8"), QStringLiteral("ortho_png1"),
                                         QStringLiteral("ortho_png24"), QStringLiteral("ortho_png8"),
                                         QStringLiteral("relief_grid")}));

  QTemporaryDir dir;
  const QString failures[] = {
      // A database without a master table.
      ConnectorText(dir.filePath(QStringLiteral("empty.sqlite")), QStringLiteral("x")),
      // A file that is no database.
      ConnectorText(StorePath(QStringLiteral("ortho_bmp.dudiz")), QStringLiteral("x")),
      // An unknown dialect.
      QStringLiteral("Storage=PixelStore2\r\nLayer=x\r\nDialect=NOSUCH\r\nSqlite=") + StorePath(QStringLiteral("stores.sqlite")),
  };
  for (const QString &connector : failures) {
    TTestPixelStore failing;
    failing.SetPath(connector);
    // The pointer starts out null, so the check after the call proves that a failure still hands
    // back a list, an empty one, which callers can use without a null test.
    std::unique_ptr<TStringList> none;
    EXPECT_NO_THROW(none = failing.GetAvailableLayers());
    ASSERT_TRUE(none);
    EXPECT_EQ(none->Count(), 0);
  }
}

TEST_F(PixelStoreNamesTest, PostgreSqlTableNamesSplitIntoNameSchemaAndCatalog)
{
  // A layer is written as name;schema;catalog. A missing or empty schema becomes public, and the
  // catalog query runs only when the third part is missing, as the last column says.
  const struct
  {
    const char *layer;
    const char *name;
    const char *schema;
    const char *catalog;
    bool queried;
  } cases[] = {
      {"tiles", "tiles", "public", "GISDB", true},
      {"tiles;geo", "tiles", "geo", "GISDB", true},
      {"tiles;geo;maps", "tiles", "geo", "maps", false},
      {"tiles;;maps", "tiles", "public", "maps", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.layer);
    TTestPixelStore store;
    auto engine = std::make_unique<TCatalogAnsweringEngine>();
    // The store takes ownership of the engine on the next line, so a plain pointer is kept to read
    // the recorded queries while the store lives.
    TCatalogAnsweringEngine *answering = engine.get();
    store.oGisDB = std::move(engine);
    // The dialect is set on the engine and in the parameters before ApplyDialect. No connection is
    // opened, so the split depends only on the table name and the canned answer.
    store.oGisDB->SetCurrentSQLDialect(QStringLiteral("POSTGRESQL"));
    store.SQLParameters().SetValues(QStringLiteral("Dialect"), QStringLiteral("POSTGRESQL"));
    store.ApplyDialect();
    store.FTable = QLatin1String(c.layer);
    store.SplitTableName();
    EXPECT_EQ(store.strName, QLatin1String(c.name));
    EXPECT_EQ(store.strSchema, QLatin1String(c.schema));
    EXPECT_EQ(store.strCatalog, QLatin1String(c.catalog));
    // The split also rewrites FTable to the bare name. For "tiles;geo;maps" it ends as "tiles",
    // and GetTable puts the schema back in front to give "geo.tiles".
    EXPECT_EQ(store.FTable, QLatin1String(c.name));
    EXPECT_EQ(store.GetTable(), QLatin1String(c.schema) + QStringLiteral(".tiles"));
    EXPECT_EQ(store.SchemaPrefix(), QLatin1String(c.schema) + QLatin1Char('.'));
    EXPECT_EQ(answering->Queries.size(), c.queried ? 1 : 0);
    // The schema and the table go in as two names.
    EXPECT_EQ(store.SqlTableName(store.GetTable()), QLatin1String(c.schema) + QStringLiteral(".tiles"));
  }
  // The name part is required, and a schema or a catalog after it does not make up for an empty
  // one.
  for (const char *layer : {"", ";geo", ";geo;maps"}) {
    SCOPED_TRACE(layer);
    TTestPixelStore store;
    store.oGisDB = std::make_unique<TCatalogAnsweringEngine>();
    store.FTable = QLatin1String(layer);
    // The exception is caught by hand so that its RefString and message can be checked, and the
    // line after the call fails the test if nothing is thrown.
    try {
      store.SplitTableName();
      ADD_FAILURE() << "no error";
    } catch (const EGIS_Exception &e) {
      EXPECT_EQ(e.RefString, QStringLiteral("Layer"));
      EXPECT_EQ(e.Message(), QStringLiteral("0110 Invalid parameter \"Layer\""));
    }
  }
}

} // namespace

namespace {

TEST_F(PixelStoreNamesTest, PasswordTokensAreResolvedOnceAndCachedUnderTheLayersName)
{
  // The cache is shared by the whole process, so it is emptied before and after the test to keep
  // entries of one test from answering another.
  GisPasswordCache().Clear();
  TTestPixelStore store;
  store.SetName(QStringLiteral("Ortho layer"));
  store.SetPath(ConnectorText(StorePath(QStringLiteral("stores.sqlite")), QStringLiteral("ortho_bmp"),
                              {QStringLiteral("User_Name=<#who#>")}));
  int asked = 0;
  // The handler gets the token without its <# #> marks, and an unexpected token would get an empty
  // answer.
  store.OnPassword = [&](TGIS_Object *sender, const QString &token) {
    ++asked;
    EXPECT_EQ(sender, &store);
    return token == QLatin1String("who") ? QStringLiteral("reader") : QString();
  };
  int dialectChanges = 0;
  store.OnAfterDialectChange = [&](TGIS_FilePixelStoreAbstract2 *) { ++dialectChanges; };
  store.Open();
  EXPECT_EQ(store.SQLParameters().Values(QStringLiteral("User_Name")), QStringLiteral("reader"));
  // One question and one dialect change for the whole of Open: the resolved value replaces the
  // token in the parameters and goes into the cache under the layer's name and the token.
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(dialectChanges, 1);
  EXPECT_EQ(GisPasswordCache().Get(QStringLiteral("Ortho layer"), QStringLiteral("who")), QStringLiteral("reader"));
  // A second store of the layer takes the cached value without asking.
  EXPECT_EQ(store.SupplyPassword(QStringLiteral("who")), QStringLiteral("reader"));
  EXPECT_EQ(asked, 1);
  // Without a handler the token's name is the value; without a name the table is the key.
  TTestPixelStore unnamed;
  // With no name set on this store, FTable serves as the cache key. The fallback value is cached
  // too, as the last check shows.
  unnamed.FTable = QStringLiteral("tiles");
  EXPECT_EQ(unnamed.SupplyPassword(QStringLiteral("pwd")), QStringLiteral("pwd"));
  EXPECT_EQ(GisPasswordCache().Get(QStringLiteral("tiles"), QStringLiteral("pwd")), QStringLiteral("pwd"));
  GisPasswordCache().Clear();
}

// A store whose connector lost its password in a project file asks for it in the store's name; a
// handler that does not know it gives the key back, and the store opens without one.
TEST_F(PixelStoreNamesTest, AStoreThatLostItsPasswordAsksForIt)
{
  GisPasswordCache().Clear();
  TTestPixelStore store;
  store.SetName(QStringLiteral("Ortho layer"));
  store.SetPath(ConnectorText(StorePath(QStringLiteral("stores.sqlite")), QStringLiteral("ortho_bmp"),
                              {QStringLiteral("Password=")}));
  QStringList asked;
  // Returning the key unchanged is how a handler says that it has no password, so the parameter
  // stays empty and the word "Password" is not used as one.
  store.OnPassword = [&](TGIS_Object *sender, const QString &key) {
    EXPECT_EQ(sender, &store);
    asked << key;
    return key;
  };
  store.Open();
  EXPECT_EQ(asked, QStringList{QStringLiteral("Password")});
  EXPECT_EQ(store.SQLParameters().Values(QStringLiteral("Password")), QString());
  // Known to the session, the password is taken from the cache without asking.
  GisPasswordCache().Add(QStringLiteral("Ortho layer"), QStringLiteral("Password"), QStringLiteral("k"));
  TTestPixelStore again;
  again.SetName(QStringLiteral("Ortho layer"));
  again.SetPath(store.Path());
  // The handler still expects the first store as sender, so a question from this store would fail
  // that check as well as raise the count.
  again.OnPassword = store.OnPassword;
  EXPECT_ANY_THROW(again.Open()) << "the unencrypted store refuses a key";
  // The cached value reaches the parameters before the open fails, so it can still be read after
  // the exception.
  EXPECT_EQ(again.SQLParameters().Values(QStringLiteral("Password")), QStringLiteral("k"));
  EXPECT_EQ(asked.size(), 1);
  GisPasswordCache().Clear();
}

} // namespace
