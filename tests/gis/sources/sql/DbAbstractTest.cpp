/*
 * Checks what the base of the SQL engines does on its own: reading options and dialects, cutting
 * parameter names, recognizing connectors and numbering cursors. TDbTestEngine makes the abstract
 * class usable by answering the SQL calls with nothing, while its cursor calls go to a real
 * TGIS_DbCursorList. Settings enter through sqlInitialize, which takes the connector's entries and
 * then the dialect's, or through SetCurrentSQLDialect, and are read back through the getters. Each
 * test builds its own engine; where one engine runs through several cases, later cases meet the
 * state earlier ones left.
 */
#include "gis/sources/sql/GisDb.h"
#include "gis/sources/sql/GisDbCursors.h"
#include "gis/sources/sql/GisSqlDialects.h"
#include "gis/core/GisMemoryStream.h"
#include "platform/rtl/StringList.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct TDbTestCursor
{
  bool curInUse = false;
};

// An engine with nothing behind it: what the base does on its own, and the cursor list engines
// keep.
class TDbTestEngine : public TGIS_DbAbstract
{
public:
  // Cursor 0 is open for the whole life of the engine, so the count starts at 1 and the list
  // cannot shrink to nothing while a test closes other cursors. The virtual calls here and in the
  // destructor run this class's own overrides, and FCursors is alive in both bodies.
  TDbTestEngine() { cursorOpen(0); }
  ~TDbTestEngine() override { cursorClose(0); }

  int32_t CursorCount() const { return FCursors.Count(); }
  bool CursorInUse(int32_t cursor) const { return FCursors.InUse(cursor); }

  void sqlConnect(const TStringList &) override {}
  void sqlDisconnect() override {}
  void sqlTransactUpdateStart() override {}
  void sqlTransactUpdateCommit() override {}
  void sqlTransactGlobalUpdateStart() override {}
  void sqlTransactGlobalUpdateCommit() override {}
  void sqlTransactRestructStart() override {}
  void sqlTransactRestructCommit() override {}
  void sqlTransactRollback() override {}
  void sqlQueryClose(int32_t) override {}
  void sqlTableClose(int32_t) override {}
  void sqlTablePost(int32_t) override {}
  void sqlTableOpenRead(int32_t, const QString &) override {}
  void sqlTableOpenWrite(int32_t, const QString &) override {}
  void sqlTableAppend(int32_t, const QString &) override {}
  bool sqlTablePrepared(int32_t) override { return false; }
  void sqlQueryOpen(const QString &, int32_t) override {}
  void sqlQueryReset(int32_t) override {}
  void sqlExec(const QString &) override {}
  void sqlQueryMoveFirst(int32_t) override {}
  void sqlQueryMoveNext(int32_t) override {}
  bool sqlQueryEof(int32_t) override { return true; }
  bool sqlTableEof(int32_t) override { return true; }
  int32_t sqlQueryGetFieldIndex(const QString &, int32_t) override { return -1; }
  Variant sqlQueryGetField(const QString &, int32_t) override { return Variant(); }
  Variant sqlQueryGetFieldById(int32_t, int32_t) override { return Variant(); }
  Variant sqlTableGetField(int32_t, const QString &) override { return Variant(); }
  void sqlTableSetField(int32_t, const QString &, const Variant &, int32_t) override {}
  Variant sqlGetBindedField(int32_t, bool, int32_t) override { return Variant(); }
  void sqlQueryStructure(const QString &, const QString &, const TGIS_OnLayerAddField &) override {}
  int32_t sqlQueryNameGEOUID(const QString &, const QString &, int32_t) override { return 1; }
  Variant sqlQueryGetGEOUID(const QString &, int32_t) override { return Variant(-1); }
  Variant sqlQueryGetGEOUID(int32_t, int32_t) override { return Variant(-1); }
  Variant sqlQueryGetSHAPETYPE(const QString &, int32_t) override { return Variant(); }
  Variant sqlQueryGetXMIN(const QString &, int32_t) override { return Variant(); }
  Variant sqlQueryGetYMIN(const QString &, int32_t) override { return Variant(); }
  Variant sqlQueryGetGeomVAR(const QString &, const QString &, int32_t, bool) override { return Variant(); }
  std::unique_ptr<TGIS_MemoryStream> sqlQueryGetBlob(const QString &, int32_t) override
  {
    return std::make_unique<TGIS_MemoryStream>();
  }
  const uint8_t *sqlQueryGetGeomPtr(const QString &, const QString &, int32_t, int32_t &) override { return nullptr; }
  TGIS_Object *sqlQueryGetGeomObj(const QString &, int32_t) override { return nullptr; }
  void sqlTableSetGeometry(int32_t, const QString &, const Variant &, TGIS_MemoryStream *) override {}
  void sqlTableSetGeometry(int32_t, const QString &, TGIS_Object *) override {}
  void sqlTableSetBlob(int32_t, const QString &, const Variant &, TGIS_MemoryStream *) override {}
  void sqlQueryUnPrepareGetGeom() override {}
  int32_t sqlBindField(const QString &, int32_t) override { return -1; }
  void sqlBuild(const QString &, const TGIS_Extent &, TGIS_ShapeType, const QString &, const QString &) override {}
  void sqlUpdateStart(int32_t, const QString &) override {}
  TStringList *sqlGetParams(int32_t) override { return nullptr; }
  void sqlTableCreateParam(int32_t, const QString &, TGIS_DataType, TGIS_SubDataType, int32_t) override {}
  bool sqlQueryGeometryIsText(int32_t) override { return false; }
  void cursorOpen(int32_t _cursor) override { FCursors.Open(_cursor); }
  void cursorClose(int32_t _cursor) override { FCursors.Close(_cursor); }
  void sqlExec(const QString &, const TGIS_DbValues &) override {}
  void sqlQueryOpen(const QString &, int32_t, const TGIS_DbValues &) override {}

protected:
  void TransactBegin() override {}
  void TransactCommit() override {}

private:
  TGIS_DbCursorList<TDbTestCursor> FCursors;
};

TStringList DialectList(const QString &name)
{
  TStringList list;
  list.SetText(GisSqlDialectDefinition(name));
  return list;
}

} // namespace

// No sqlInitialize runs here, so these are the values an engine has before it sees a connector or
// a dialect. The one cursor comes from the constructor of TDbTestEngine, not from the base.
TEST(GisDbAbstract, StartsWithColonPrefixAndNothingElse)
{
  TDbTestEngine engine;
  EXPECT_EQ(engine.ParameterPrefix(), QStringLiteral(":"));
  EXPECT_FALSE(engine.UseTextParameters());
  EXPECT_FALSE(engine.InBatchMode());
  EXPECT_EQ(engine.EngineOptions().Value, 0);
  EXPECT_EQ(engine.NameMaxLength(), 0);
  EXPECT_EQ(engine.MultiUserMode(), gisDefault);
  EXPECT_EQ(engine.CurrentSQLDialect(), QString());
  EXPECT_EQ(engine.CursorCount(), 1);
  EXPECT_TRUE(engine.CursorInUse(0));
}

// The value is a sum of bits: 1 is the update transaction, 2 requery, 8 the server cursor, and 4
// and 16 the restructuring and global update transactions. So 20 = 16 + 4 switches on the last two
// and nothing else, while 31 = 1 + 2 + 4 + 8 + 16 switches on all five.
TEST(GisDbAbstract, ConnectorEngineOptionsWinOverTheDialects)
{
  // A missing entry and an empty one both count as a readable 0, so ORACLE's 1 does not replace
  // them.
  struct Case
  {
    const char *connectorLine;  // nil: no ENGINEOPTIONS entry
    int32_t value;
    bool update, restruct, global;
  };
  // ORACLE's dialect gives 1, which applies only when the connector's value is unreadable.
  const Case cases[] = {
      {nullptr, 0, false, false, false},
      {"ENGINEOPTIONS=", 0, false, false, false},
      {"ENGINEOPTIONS=nil", 1, true, false, false},
      {"ENGINEOPTIONS=abc", 1, true, false, false},
      {"ENGINEOPTIONS=20", 20, false, true, true},
      {"ENGINEOPTIONS=31", 31, true, true, true},
  };
  for (const Case &c : cases) {
    TDbTestEngine engine;
    TStringList connector{QStringLiteral("Storage=Native"), QStringLiteral("MultiUserMode=SingleUser")};
    if (c.connectorLine)
      connector.Add(QLatin1String(c.connectorLine));
    engine.sqlInitialize(connector, DialectList(QStringLiteral("ORACLE")));
    const TGIS_DbEngineOptions &options = engine.EngineOptions();
    SCOPED_TRACE(c.connectorLine ? c.connectorLine : "(none)");
    EXPECT_EQ(options.Value, c.value);
    EXPECT_EQ(options.UpdateTransact, c.update);
    EXPECT_EQ(options.RestructTransact, c.restruct);
    EXPECT_EQ(options.GlobalUpdateTransact, c.global);
    EXPECT_EQ(options.Requery, bool(c.value & 2));
    EXPECT_EQ(options.ServerCursor, bool(c.value & 8));
    EXPECT_TRUE(engine.IsOracle());
    EXPECT_EQ(engine.CurrentSQLDialect(), QStringLiteral("ORACLE"));
    EXPECT_EQ(engine.NameMaxLength(), 30);
    EXPECT_EQ(engine.MultiUserMode(), gisSingleUser);
  }
}

// Names are matched for flags as they are written, yet the stored name is put in upper case:
// "oracle" reads back as ORACLE but leaves IsOracle false, and "postgresql" leaves text parameters
// off. MSSQLCE and SAPDB are kept as names without a flag of their own.
TEST(GisDbAbstract, DialectNameSetsExactlyItsFlag)
{
  using Flag = bool (TGIS_DbAbstract::*)() const;
  struct Case
  {
    const char *name;
    Flag flag;  // nil: no flag
    bool textParameters;
  };
  const Case cases[] = {
      {"POSTGRESQL", &TGIS_DbAbstract::IsPostgreSql, true}, {"ORACLE", &TGIS_DbAbstract::IsOracle, false},
      {"MYSQL", &TGIS_DbAbstract::IsMySql, false},           {"MSSQL", &TGIS_DbAbstract::IsMsSql, false},
      {"MSJET", &TGIS_DbAbstract::IsMsJet, false},           {"DB2", &TGIS_DbAbstract::IsDb2, true},
      {"INTERBASE", &TGIS_DbAbstract::IsInterbase, false},   {"SQLITE", &TGIS_DbAbstract::IsSqlite, false},
      {"INFORMIX", &TGIS_DbAbstract::IsInformix, false},     {"SYBASE", &TGIS_DbAbstract::IsSybase, false},
      {"MSSQLCE", nullptr, false},                           {"SAPDB", nullptr, false},
      {"oracle", nullptr, false},                            {"postgresql", nullptr, false},
  };
  const Flag allFlags[] = {&TGIS_DbAbstract::IsPostgreSql, &TGIS_DbAbstract::IsOracle, &TGIS_DbAbstract::IsMySql,
                           &TGIS_DbAbstract::IsMsSql,      &TGIS_DbAbstract::IsMsJet,  &TGIS_DbAbstract::IsDb2,
                           &TGIS_DbAbstract::IsInterbase,  &TGIS_DbAbstract::IsSqlite, &TGIS_DbAbstract::IsInformix,
                           &TGIS_DbAbstract::IsSybase};
  TDbTestEngine engine;
  for (const Case &c : cases) {
    // Each value after one that switched text parameters on, so a switch back off shows.
    engine.SetCurrentSQLDialect(QStringLiteral("DB2"));
    engine.SetCurrentSQLDialect(QLatin1String(c.name));
    SCOPED_TRACE(c.name);
    EXPECT_EQ(engine.CurrentSQLDialect(), QString::fromLatin1(c.name).toUpper());
    EXPECT_EQ(engine.UseTextParameters(), c.textParameters);
    // A null flag in the table equals none of the pointers, so all ten calls must then answer
    // false.
    for (const Flag flag : allFlags)
      EXPECT_EQ((engine.*flag)(), flag == c.flag);
  }
}

// The limit counts the prefix as well as the name. With 18, the colon leaves 17 characters, so
// WKB_GEOMETRY_PARAMETER ends after PARA; with 10, it leaves nine, ABCDEFGHI. Shorter names such
// as UID pass whole.
TEST(GisDbAbstract, SafeParamCutsToTheLongestName)
{
  TDbTestEngine engine;
  // Before sqlInitialize the limit is 0, which cuts away even the colon.
  EXPECT_EQ(engine.safeParam(QStringLiteral("GEOMETRY")), QString());

  engine.sqlInitialize(TStringList{}, DialectList(QStringLiteral("DB2")));
  EXPECT_EQ(engine.NameMaxLength(), 18);
  EXPECT_EQ(engine.safeParam(QStringLiteral("WKB_GEOMETRY_PARAMETER")), QStringLiteral(":WKB_GEOMETRY_PARA"));
  EXPECT_EQ(engine.safeParam(QStringLiteral("UID")), QStringLiteral(":UID"));

  // A hand-made dialect shows that the limit is read from MAX_NAMELENGTH, and that a second
  // sqlInitialize replaces the limit of the first.
  TStringList dialect{QStringLiteral("ENGINE=X"), QStringLiteral("MAX_NAMELENGTH=10")};
  engine.sqlInitialize(TStringList{}, dialect);
  EXPECT_EQ(engine.safeParam(QStringLiteral("ABCDEFGHIJKL")), QStringLiteral(":ABCDEFGHI"));
}

// A match needs both the storage name, compared without regard to case, and an entry that belongs
// to the asked kind: ADO for 1, DriverName for 2, Sqlite for 3. The fourth case has the right
// storage but asks for kind 1 with only a Sqlite entry, so it is refused.
TEST(GisDbAbstract, PreRecognizeReadsStorageAndOpenGisKinds)
{
  struct Case
  {
    const char *connector;
    const char *storage;
    int32_t kind;
    bool expected;
  };
  // The doubled backslash puts a backslash and the letter n into the text, not a line break; that
  // is how these inline connectors separate their entries.
  const Case cases[] = {
      {"Sqlite=a.sqlite\\nLayer=roads\\nDialect=SQLITE", "Native", 3, false},  // no Storage: not inline
      {"Storage=Native\\nSqlite=a.sqlite", "Native", 3, true},
      {"Storage=native\\nSqlite=a.sqlite", "Native", 3, true},
      {"Storage=Native\\nSqlite=a.sqlite", "Native", 1, false},
      {"Storage=Native\\nADO=Provider", "Native", 1, true},
      {"Storage=PixelStore2\\nDriverName=PG", "PIXELSTORE2", 2, true},
      {"Storage=PixelStore2\\nDriverName=PG", "Native", 2, false},
  };
  TDbTestEngine engine;
  for (const Case &c : cases)
    EXPECT_EQ(engine.PreRecognize(QLatin1String(c.connector), QLatin1String(c.storage), c.kind), c.expected)
        << c.connector;
}

// These files have no Storage entry, so the number in OpenGIS names the storage: 1 is OpenGisBlob,
// 2 OpenGisNormalized, 3 Geomedia. Without the entry, or with a number outside these such as 7,
// the storage counts as Native. All cases ask for kind 3, which the Sqlite entry meets.
TEST(GisDbAbstract, PreRecognizeOfConnectorFilesFallsBackOnOpenGis)
{
  QTemporaryDir dir;
  struct Case
  {
    const char *entries;
    const char *storage;
    bool expected;
  };
  const Case cases[] = {
      {"Sqlite=a.sqlite\n", "Native", true},
      {"Sqlite=a.sqlite\nOpenGIS=3\n", "Geomedia", true},
      {"Sqlite=a.sqlite\nOpenGIS=3\n", "Native", false},
      {"Sqlite=a.sqlite\nOpenGIS=1\n", "OpenGisBlob", true},
      {"Sqlite=a.sqlite\nOpenGIS=2\n", "opengisnormalized", true},
      {"Sqlite=a.sqlite\nOpenGIS=7\n", "Native", true},
  };
  TDbTestEngine engine;
  int n = 0;
  for (const Case &c : cases) {
    const QString path = dir.filePath(QStringLiteral("layer%1.divez").arg(++n));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("[VarovEDE Layer]\n") + c.entries);
    // Closing writes out the buffered text; without it PreRecognize could find an empty file.
    file.close();
    EXPECT_EQ(engine.PreRecognize(path, QLatin1String(c.storage), 3), c.expected) << c.entries;
  }
}

// A cursor's number is its place in the list, so the list is as long as the highest open number
// plus one, and closing trims unused slots only from the end.
TEST(GisDbAbstract, CursorListGrowsAndShrinksFromTheEnd)
{
  TDbTestEngine engine;
  engine.cursorOpen(3);
  EXPECT_EQ(engine.CursorCount(), 4);
  EXPECT_FALSE(engine.CursorInUse(1));
  EXPECT_FALSE(engine.CursorInUse(2));
  EXPECT_TRUE(engine.CursorInUse(3));

  engine.cursorOpen(1);
  engine.cursorClose(1);
  EXPECT_EQ(engine.CursorCount(), 4);  // 3 still in use
  // Once 3 is free, slots 3, 2 and 1 are all unused at the end and go together; cursor 0, opened
  // by the constructor, stops the trimming at a count of 1.
  engine.cursorClose(3);
  EXPECT_EQ(engine.CursorCount(), 1);
  EXPECT_TRUE(engine.CursorInUse(0));

  engine.cursorClose(7);  // never opened: nothing happens
  engine.cursorClose(-1);
  EXPECT_EQ(engine.CursorCount(), 1);
}

// The base has no driver to load: InitializeProvider answers true and sets the flag,
// FinalizeProvider clears it, and no error text is left behind.
TEST(GisDbAbstract, ProviderFlagFollowsInitializeAndFinalize)
{
  TDbTestEngine engine;
  EXPECT_FALSE(engine.IsProviderInitialized());
  EXPECT_TRUE(engine.InitializeProvider());
  EXPECT_TRUE(engine.IsProviderInitialized());
  engine.FinalizeProvider();
  EXPECT_FALSE(engine.IsProviderInitialized());
  EXPECT_EQ(engine.GetLastErrorMessage(), QString());
}
