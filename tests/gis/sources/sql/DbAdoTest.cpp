/*
 * Runs one set of tests over several ADO sources and checks the stored data with a command-line
 * tool that bypasses the engine. The test parameter picks the connection text in SetUp and the
 * dialect in MakeEngine. The tests then make tables through the engine, write through table slots,
 * read through query slots and compare with Check, branching on the source where answers differ. A
 * last test outside that set writes the same text through the ADO and the SQLite engine into one
 * database file.
 */
#include "gis/core/GisException.h"
#include "gis/core/GisMemoryStream.h"
#include "gis/sources/sql/GisDbAdo.h"
#include "gis/sources/sql/GisDbSqlite.h"
#include "gis/sources/sql/GisDbSqliteLibrary.h"
#include "platform/rtl/StringList.h"
#include "tests/support/PostgresServerEnvironment.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The engine cases run on each source the ADO engine reaches: an SQLite file through the SQLite
// ODBC driver (as itself and as a MySQL source, whose branches read values whole), and the test
// PostgreSQL server through psqlODBC as a plain ODBC source.

namespace {

// The first two kinds open the same sort of SQLite file through the same driver; they differ in
// the dialect given to the engine.
enum TAdoSourceKind { adoSourceSqlite, adoSourceSqliteAsMySql, adoSourcePostgres };

struct TAdoSourceCase
{
  // Becomes the last part of the test's name, so it may hold just letters, digits and underscores.
  const char *name;
  TAdoSourceKind kind;
};

// Runs the sqlite3 program on a database file and returns what it printed. Error output is
// appended, so a failing statement shows up as text in the comparison instead of as an empty
// answer.
QString AdoSqlite3Answer(const QString &database, const QString &sql)
{
  QProcess process;
  process.start(QStandardPaths::findExecutable(QStringLiteral("sqlite3")), {database, sql});
  process.waitForFinished(60000);
  // Trimming takes off the line break after the last row, so expected texts can end with their
  // last value.
  return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()).trimmed();
}

class GisDbAdoCases : public ::testing::TestWithParam<TAdoSourceCase>
{
protected:
  // The connector must be filled before MakeEngine runs, since the engine connects with it. For
  // the SQLite kinds the sqlite3 program is looked for first, because Check depends on it.
  void SetUp() override
  {
    if (GetParam().kind == adoSourcePostgres) {
      const QString error = TPostgresServerEnvironment::Get().Start();
      ASSERT_TRUE(error.isEmpty()) << error.toStdString();
      connector.Add(QStringLiteral("ADO=") + TPostgresServerEnvironment::Get().AdoConnectionText());
    } else {
      ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
          << "the sqlite3 program is missing (scripts/deps.sh installs it)";
      connector.Add(QStringLiteral("ADO=Provider=MSDASQL;Driver=SQLite3;Database=") + DatabasePath());
    }
    engine = MakeEngine();
  }

  // Builds a further engine on the same connector, so a test can replace the fixture's engine with
  // one that has other options.
  std::unique_ptr<TGIS_DbAdo> MakeEngine(int options = 0)
  {
    auto made = std::make_unique<TGIS_DbAdo>();
    // The PostgreSQL source gets an empty dialect, which makes it a plain ODBC source to the
    // engine.
    made->SetCurrentSQLDialect(GetParam().kind == adoSourceSqliteAsMySql ? QStringLiteral("MYSQL")
                               : GetParam().kind == adoSourceSqlite      ? QStringLiteral("SQLITE")
                                                                         : QString());
    made->SetEngineOptions(options);
    made->SetOnSQLExecute([this](const QString &text) { executed << text; });
    made->sqlConnect(connector);
    return made;
  }

  // The folder is new for each test, so an SQLite database starts out without tables.
  QString DatabasePath() const { return dir.filePath(QStringLiteral("cases.sqlite")); }

  // A fresh table of this name (the server keeps its tables between tests).
  void MakeTable(const QString &name, const QString &columns)
  {
    engine->sqlExec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(name));
    engine->sqlExec(QStringLiteral("CREATE TABLE %1 (%2)").arg(name, columns));
    // Drops the two statements above from the record, so that tests counting statements see just
    // their own.
    executed.clear();
  }

  // The answer of the source's own command-line tool.
  QString Check(const QString &sql) const
  {
    // Both tools print columns separated by a bar and rows by a line break, so one expected text
    // often serves for all sources. Boolean results differ: t from PostgreSQL, 1 from SQLite.
    if (GetParam().kind == adoSourcePostgres)
      return TPostgresServerEnvironment::Get().Psql(sql);
    return AdoSqlite3Answer(DatabasePath(), sql);
  }

  QTemporaryDir dir;
  TStringList connector;
  QStringList executed;
  // Declared last, so it is destroyed first: the engine lets go of the database before the folder
  // is removed, and executed still exists while the engine closes.
  std::unique_ptr<TGIS_DbAdo> engine;
};

} // namespace

// Opening a query whose text is already open in the slot rewinds it without running it again,
// until sqlQueryReset makes the slot forget it.
TEST_P(GisDbAdoCases, TheSameQueryTwiceRunsOnceUntilReset)
{
  MakeTable(QStringLiteral("ado_rewind"), QStringLiteral("id INTEGER"));
  engine->sqlExec(QStringLiteral("INSERT INTO ado_rewind VALUES (1)"));
  engine->sqlExec(QStringLiteral("INSERT INTO ado_rewind VALUES (2)"));
  executed.clear();
  const QString query = QStringLiteral("SELECT id FROM ado_rewind ORDER BY id");
  engine->sqlQueryOpen(query, 0);
  // Moves to the second row, so the later read of 1 can come only from a rewind.
  engine->sqlQueryMoveNext(0);
  // The column is named ID here and id further down; both find it.
  EXPECT_EQ(engine->sqlQueryGetField(QStringLiteral("ID"), 0).AsInteger(), 2);
  engine->sqlQueryOpen(query, 0);
  EXPECT_EQ(executed.size(), 1);
  // Rewound to the first row.
  EXPECT_EQ(engine->sqlQueryGetField(QStringLiteral("id"), 0).AsInteger(), 1);
  engine->sqlQueryReset(0);
  engine->sqlQueryOpen(query, 0);
  // Two entries: the first open and the one after the reset. The repeat in between added none.
  EXPECT_EQ(executed, (QStringList{query, query}));
  int rows = 0;
  for (; !engine->sqlQueryEof(0); engine->sqlQueryMoveNext(0))
    ++rows;
  EXPECT_EQ(rows, 2);
}

// Posts three rows with the same append query under two option values and expects the same record
// of statements and the same data from both.
TEST_P(GisDbAdoCases, AppendWithAndWithoutRequeryStoresEveryRow)
{
  for (const int options : {0, 2}) {
    SCOPED_TRACE(options);
    // The new engine is connected before the assignment releases the old one, so both exist for a
    // moment.
    engine = MakeEngine(options);
    MakeTable(QStringLiteral("ado_append"), QStringLiteral("id INTEGER, name VARCHAR(20)"));
    const QString query = QStringLiteral("SELECT * FROM ado_append WHERE 1=0");
    for (int i = 1; i <= 3; ++i) {
      // Called for each row with the same text, yet the query is reported once: the later calls
      // reuse the open rowset.
      engine->sqlTableAppend(0, query);
      engine->sqlTableSetField(0, QStringLiteral("id"), Variant(i), 0);
      engine->sqlTableSetField(0, QStringLiteral("name"), Variant(QStringLiteral("row %1").arg(i)), 0);
      engine->sqlTablePost(0);
    }
    engine->sqlTableClose(0);
    // The rowset was opened once and posted three times.
    EXPECT_EQ(executed.count(query), 1);
    // Counts entries equal to the whole text, so the leading space belongs to it.
    EXPECT_EQ(executed.count(QStringLiteral(" Post table 0")), 3);
    EXPECT_EQ(Check(QStringLiteral("SELECT count(*), max(name) FROM ado_append")), QStringLiteral("3|row 3"));
  }
}

// Writes two rows through one slot and checks how values are cut, converted and left out according
// to the column they go to.
TEST_P(GisDbAdoCases, WrittenValuesFollowTheColumnRules)
{
  MakeTable(QStringLiteral("ado_rules"), QStringLiteral("id INTEGER, name VARCHAR(10), flag CHAR(1), note VARCHAR(40)"));
  engine->sqlTableAppend(0, QStringLiteral("SELECT * FROM ado_rules WHERE 1=0"));
  engine->sqlTableSetField(0, QStringLiteral("id"), Variant(1), 0);
  // The column's size counts, the caller's size does not.
  engine->sqlTableSetField(0, QStringLiteral("name"), Variant(QStringLiteral("abcdefghijklmnopqrst")), 40);
  engine->sqlTableSetField(0, QStringLiteral("flag"), Variant(true), 0);
  engine->sqlTableSetField(0, QStringLiteral("note"), Variant::Null(), 0);
  engine->sqlTablePost(0);
  engine->sqlTableAppend(0, QStringLiteral("SELECT * FROM ado_rules WHERE 1=0"));
  engine->sqlTableSetField(0, QStringLiteral("id"), Variant(2), 0);
  // Name and note are not set for this row. They are stored as NULL and do not carry over from the
  // row before.
  engine->sqlTableSetField(0, QStringLiteral("flag"), Variant(false), 0);
  engine->sqlTableSetField(0, QString(), Variant(7), 0);  // no name: nothing
  engine->sqlTablePost(0);
  engine->sqlTableClose(0);
  // In the second line the name and its length are both NULL and print as nothing, hence the three
  // bars after 2.
  EXPECT_EQ(Check(QStringLiteral("SELECT id, name, length(name), flag, note IS NULL FROM ado_rules ORDER BY id")),
            GetParam().kind == adoSourcePostgres ? QStringLiteral("1|abcdefghij|10|Y|t\n2|||N|t")
                                                 : QStringLiteral("1|abcdefghij|10|Y|1\n2|||N|1"));
}

// Opens existing rows for writing in slot 1, where the condition of the query decides which row a
// post changes.
TEST_P(GisDbAdoCases, AChangedRowIsUpdatedThroughItsFilter)
{
  MakeTable(QStringLiteral("ado_update"), QStringLiteral("id INTEGER, name VARCHAR(10)"));
  engine->sqlExec(QStringLiteral("INSERT INTO ado_update VALUES (1, 'one')"));
  engine->sqlExec(QStringLiteral("INSERT INTO ado_update VALUES (2, 'two')"));
  engine->sqlTableOpenWrite(1, QStringLiteral("SELECT * FROM ado_update WHERE id=2"));
  EXPECT_FALSE(engine->sqlTableEof(1));
  EXPECT_EQ(engine->sqlTableGetField(1, QStringLiteral("NAME")).AsString(), QStringLiteral("two"));
  engine->sqlTableSetField(1, QStringLiteral("name"), Variant(QStringLiteral("deux")), 0);
  engine->sqlTablePost(1);
  engine->sqlTableClose(1);
  // Row 1 keeps its name, so the post changed the filtered row alone.
  EXPECT_EQ(Check(QStringLiteral("SELECT name FROM ado_update ORDER BY id")), QStringLiteral("one\ndeux"));
  // A filter that finds nothing: the slot is at its end, and closes.
  engine->sqlTableOpenWrite(1, QStringLiteral("SELECT * FROM ado_update WHERE id=3"));
  EXPECT_TRUE(engine->sqlTableEof(1));
  // An open that finds no row does not leave the slot prepared, so there is nothing to set or
  // post.
  EXPECT_FALSE(engine->sqlTablePrepared(1));
}

// Stores an empty geometry and one of three bytes, then reads both back through the query slot.
TEST_P(GisDbAdoCases, ZeroLengthGeometryReadsAsNull)
{
  MakeTable(QStringLiteral("ado_geometry"),
            GetParam().kind == adoSourcePostgres ? QStringLiteral("uid INTEGER, geom BYTEA")
                                                 : QStringLiteral("uid INTEGER, geom BLOB"));
  engine->sqlTableAppend(0, QStringLiteral("SELECT * FROM ado_geometry WHERE 1=0"));
  engine->sqlTableSetField(0, QStringLiteral("uid"), Variant(1), 0);
  engine->sqlTableSetGeometry(0, QStringLiteral("geom"), Variant::FromBytes(QByteArray()), nullptr);
  engine->sqlTablePost(0);
  engine->sqlTableAppend(0, QStringLiteral("SELECT * FROM ado_geometry WHERE 1=0"));
  engine->sqlTableSetField(0, QStringLiteral("uid"), Variant(2), 0);
  engine->sqlTableSetGeometry(0, QStringLiteral("geom"), Variant::FromBytes(QByteArray("\x01\x02\x03", 3)), nullptr);
  engine->sqlTablePost(0);
  engine->sqlTableClose(0);

  engine->sqlQueryOpen(QStringLiteral("SELECT uid, geom FROM ado_geometry ORDER BY uid"), 0);
  // No real length is negative, so a size that is still -7 after the call shows that the engine
  // did not touch it.
  int32_t size = -7;
  // With a null result the size says nothing, so callers have to test the pointer before they use
  // the size.
  const uint8_t *bytes = engine->sqlQueryGetGeomPtr(QStringLiteral("geom"), QString(), 0, size);
  if (GetParam().kind == adoSourceSqliteAsMySql) {
    // The MySQL branch takes the value whole: an empty array, not Null.
    EXPECT_NE(bytes, nullptr);
    EXPECT_EQ(size, 0);
  } else {
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(size, -7);  // left as it was
    EXPECT_TRUE(engine->sqlQueryGetGeomVAR(QStringLiteral("geom"), QString(), 0, false).IsNull());
  }
  // Ends the work on the first row's geometry before the cursor moves on to the next row.
  engine->sqlQueryUnPrepareGetGeom();
  engine->sqlQueryMoveNext(0);
  bytes = engine->sqlQueryGetGeomPtr(QStringLiteral("geom"), QString(), 0, size);
  ASSERT_NE(bytes, nullptr);
  // The size now comes from the engine: 3, and the bytes must match one by one.
  EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(bytes), size), QByteArray("\x01\x02\x03", 3));
  EXPECT_FALSE(engine->sqlQueryGeometryIsText(0));
}

// The slots are numbered 0 to 2. A number on either side of that range gives a null pointer and
// not an exception.
TEST_P(GisDbAdoCases, ParameterListsExistForTheThreeSlotsOnly)
{
  EXPECT_EQ(engine->sqlGetParams(3), nullptr);
  EXPECT_EQ(engine->sqlGetParams(-1), nullptr);
  for (int slot = 0; slot < 3; ++slot)
    EXPECT_NE(engine->sqlGetParams(slot), nullptr);
}

// Writes 10485760 random bytes through table slot 2 and reads them back as a stream.
TEST_P(GisDbAdoCases, ATenMegabyteBlobRoundTripsByteForByte)
{
  MakeTable(QStringLiteral("ado_blob"),
            GetParam().kind == adoSourcePostgres ? QStringLiteral("id INTEGER, data BYTEA")
                                                 : QStringLiteral("id INTEGER, data BLOB"));
  QByteArray blob(10 * 1024 * 1024, '\0');
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  QRandomGenerator random(105);
  // Fills 2621440 words of four bytes, which covers the blob exactly. Random data of this size is
  // practically certain to contain zero bytes, where a text-like transfer would stop early.
  random.fillRange(reinterpret_cast<quint32 *>(blob.data()), blob.size() / 4);
  engine->sqlTableAppend(2, QStringLiteral("SELECT * FROM ado_blob WHERE 1=0"));
  engine->sqlTableSetField(2, QStringLiteral("id"), Variant(1), 0);
  engine->sqlTableSetBlob(2, QStringLiteral("data"), Variant::FromBytes(blob), nullptr);
  engine->sqlTablePost(2);
  engine->sqlTableClose(2);
  engine->sqlQueryOpen(QStringLiteral("SELECT data FROM ado_blob WHERE id=1"), 0);
  const std::unique_ptr<TGIS_MemoryStream> stream = engine->sqlQueryGetBlob(QStringLiteral("data"), 0);
  // Has to be fatal: the comparison below reads as many bytes as the blob has, and a shorter
  // stream would be read past its end.
  ASSERT_EQ(stream->Size(), blob.size());
  // The stream comes back at its start, ready to be read without a seek.
  EXPECT_EQ(stream->Position(), 0);
  // The array borrows the stream's memory without a copy. Comparing inside EXPECT_TRUE keeps
  // GoogleTest from printing both ten-megabyte values on a failure.
  EXPECT_TRUE(QByteArray::fromRawData(static_cast<const char *>(stream->Memory()), blob.size()) == blob);
  EXPECT_EQ(Check(QStringLiteral("SELECT length(data) FROM ado_blob")), QString::number(blob.size()));
}

TEST_P(GisDbAdoCases, TableSlotsTakeOneQueryShapeOnly)
{
  MakeTable(QStringLiteral("ado_shape"), QStringLiteral("id INTEGER"));
  // Each text misses the accepted form, SELECT * FROM a table with a WHERE, in one way: a column
  // list in place of the star, another kind of statement, and no condition.
  for (const char *query : {"SELECT id FROM ado_shape WHERE 1=0", "DELETE FROM ado_shape",
                            "SELECT * FROM ado_shape"}) {
    EXPECT_THROW(engine->sqlTableAppend(0, QLatin1String(query)), EGIS_Exception) << query;
    // A refused query must not leave the slot half open for a later field or post.
    EXPECT_FALSE(engine->sqlTablePrepared(0));
  }
  EXPECT_EQ(Check(QStringLiteral("SELECT count(*) FROM ado_shape")), QStringLiteral("0"));
}

// Covers the lookups by column name and how they answer when the column is missing, which differs
// from method to method.
TEST_P(GisDbAdoCases, BoundFieldsAndUidsReadByName)
{
  MakeTable(QStringLiteral("ado_bind"), QStringLiteral("uid INTEGER, name VARCHAR(10), minx DOUBLE PRECISION"));
  // The three values fill the question marks in order.
  engine->sqlExec(QStringLiteral("INSERT INTO ado_bind VALUES (?, ?, ?)"),
                  {Variant(7), Variant(QStringLiteral("seven")), Variant(1.5)});
  engine->sqlQueryOpen(QStringLiteral("SELECT uid, name, minx FROM ado_bind"), 0);
  // The result is the column's position counted from 0, so name is 1 in uid, name, minx. Case does
  // not matter, and an unknown column gives -1.
  EXPECT_EQ(engine->sqlBindField(QStringLiteral("NAME"), 0), 1);
  EXPECT_EQ(engine->sqlBindField(QStringLiteral("missing"), 0), -1);
  EXPECT_EQ(engine->sqlGetBindedField(1, true, 0).AsString(), QStringLiteral("seven"));
  // With false as the second argument the result is an empty value, even though column 0 holds 7.
  EXPECT_TRUE(engine->sqlGetBindedField(0, false, 0).IsEmpty());
  EXPECT_EQ(engine->sqlQueryGetGEOUID(QStringLiteral("uid"), 0).AsInteger(), 7);
  // Slot 1 has no open query in this test, and the answer is -1 instead of an exception.
  EXPECT_EQ(engine->sqlQueryGetGEOUID(QStringLiteral("nouid"), 1).AsInteger(), -1);
  EXPECT_DOUBLE_EQ(engine->sqlQueryGetXMIN(QStringLiteral("minx"), 0).AsDouble(), 1.5);
  // A missing extent column throws, unlike a missing uid above or a missing field below.
  EXPECT_THROW(engine->sqlQueryGetYMIN(QStringLiteral("miny"), 0), EGIS_Exception);
  // The first name is tried before the second: uid is found at 0, gid is missing so name gives 1,
  // and with neither present the call throws.
  EXPECT_EQ(engine->sqlQueryNameGEOUID(QStringLiteral("uid"), QStringLiteral("name"), 0), 0);
  EXPECT_EQ(engine->sqlQueryNameGEOUID(QStringLiteral("gid"), QStringLiteral("name"), 0), 1);
  EXPECT_THROW(engine->sqlQueryNameGEOUID(QStringLiteral("gid"), QStringLiteral("fid"), 0), EGIS_Exception);
  EXPECT_TRUE(engine->sqlQueryGetField(QStringLiteral("missing"), 0).IsEmpty());
}

// The name of each case ends the name of its tests, so a run can be limited to one source with a
// filter on PostgresOdbc, for example.
INSTANTIATE_TEST_SUITE_P(Sources, GisDbAdoCases,
                         ::testing::Values(TAdoSourceCase{"SqliteOdbc", adoSourceSqlite},
                                           TAdoSourceCase{"SqliteOdbcAsMySql", adoSourceSqliteAsMySql},
                                           TAdoSourceCase{"PostgresOdbc", adoSourcePostgres}),
                         [](const ::testing::TestParamInfo<TAdoSourceCase> &info) { return info.param.name; });

// Where the engines differ: the SQLite engine binds a text whole, the ADO engine cuts it to the
// column's size.
TEST(GisDbAdoAndSqlite, OnlyTheAdoEngineCutsTextsToTheColumnSize)
{
  QTemporaryDir dir;
  const QString database = dir.filePath(QStringLiteral("both.sqlite"));
  AdoSqlite3Answer(database, QStringLiteral("CREATE TABLE t (id INTEGER, name VARCHAR(10))"));

  TGIS_DbAdo ado;
  ado.SetCurrentSQLDialect(QStringLiteral("SQLITE"));
  // Unlike the fixture's text, this one names no provider and still connects.
  ado.sqlConnect(TStringList{QStringLiteral("ADO=Driver=SQLite3;Database=") + database});
  ado.sqlTableAppend(0, QStringLiteral("SELECT * FROM t WHERE 1=0"));
  ado.sqlTableSetField(0, QStringLiteral("id"), Variant(1), 0);
  ado.sqlTableSetField(0, QStringLiteral("name"), Variant(QStringLiteral("abcdefghijklmnopqrst")), 0);
  ado.sqlTablePost(0);
  // Closes the ADO connection before the second engine opens the same file.
  ado.sqlDisconnect();

  // The function returns a reference to a setting shared by the whole process, so the old value is
  // kept and put back for later tests.
  const QString savedLibrary = GisSqliteLibraryName();
  GisSqliteLibraryName() = QStringLiteral(CARTEVA_BIN_DIR "/voxDB.so");
  {
    // The inner block ends this engine's life before the library name is restored.
    TGIS_DbSqlite sqlite;
    sqlite.SetCurrentSQLDialect(QStringLiteral("SQLITE"));
    sqlite.sqlConnect(TStringList{QStringLiteral("Sqlite=") + database});
    // This engine's append takes an INSERT with named markers, where the ADO engine takes a SELECT
    // that finds no rows.
    sqlite.sqlTableAppend(0, QStringLiteral("INSERT INTO t (id, name) VALUES (:id, :name)"));
    sqlite.sqlTableSetField(0, QStringLiteral("id"), Variant(2), 0);
    sqlite.sqlTableSetField(0, QStringLiteral("name"), Variant(QStringLiteral("abcdefghijklmnopqrst")), 0);
    sqlite.sqlTablePost(0);
  }
  GisSqliteLibraryName() = savedLibrary;
  // SQLite itself does not enforce the 10 in VARCHAR(10), so the cut in row 1 is the work of the
  // ADO path, and row 2 keeps its 20 letters.
  EXPECT_EQ(AdoSqlite3Answer(database, QStringLiteral("SELECT id, name FROM t ORDER BY id")),
            QStringLiteral("1|abcdefghij\n2|abcdefghijklmnopqrst"));
}
