/*
 * Drives TGIS_DbSqlite against real database files in a temporary folder and checks the results
 * from both sides: through the engine's own cursors and through the separate sqlite3 program. A
 * test builds connector lines with Connector, passes them to Connect, which loads the library,
 * sets the dialect and opens the database, and then works with numbered cursors. Two pieces of
 * state belong to the whole process, the library name and the list of shared connections. The
 * fixture therefore restores the name after each test, and several tests check that the list is
 * empty once their engines are gone.
 */
#include "gis/core/GisException.h"
#include "gis/sources/sql/GisDbSqlite.h"
#include "gis/sources/sql/GisDbSqliteLibrary.h"
#include "gis/sources/sql/GisSharedConnections.h"
#include "gis/sources/sql/GisSqlDialects.h"
#include "gis/core/GisMemoryStream.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs a command-line database tool on a file; its output with the trailing line break cut.
QString RunDbTool(const QString &program, const QString &database, const QString &sql, int *exitCode = nullptr)
{
  // The file and the SQL go as separate arguments without a shell, so quotes and semicolons in the
  // SQL reach the tool unchanged.
  QProcess process;
  process.start(program, {database, sql});
  process.waitForFinished(60000);
  if (exitCode)
    *exitCode = process.exitCode();
  // Standard error is appended to standard output, so when the tool fails its message takes the
  // place of the expected rows and shows up in the failed comparison.
  return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()).trimmed();
}

QString Sqlite3Program()
{
  // The result is empty when the program is not on the search path, which SetUp turns into a
  // failure with a hint.
  return QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
}

// Each test gets its own instance, hence its own folder, so file names may repeat between tests.
class GisDbSqliteEngine : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // GisSqliteLibraryName gives a reference to a setting of the whole process. The old value is
    // saved before the assertion below, because TearDown runs even when SetUp fails and would
    // otherwise write back an empty name.
    savedLibrary = GisSqliteLibraryName();
    GisSqliteLibraryName() = QStringLiteral(CARTEVA_BIN_DIR "/voxDB.so");
    ASSERT_FALSE(Sqlite3Program().isEmpty()) << "the sqlite3 program is missing (scripts/deps.sh installs it)";
  }
  void TearDown() override { GisSqliteLibraryName() = savedLibrary; }

  QString PathOf(const QString &name) const { return dir.filePath(name); }

  QString Sqlite3(const QString &database, const QString &sql) const
  {
    return RunDbTool(Sqlite3Program(), database, sql);
  }

  // A database made by the sqlite3 program.
  QString MakeDatabase(const QString &name, const QString &sql) const
  {
    // The tables are made by a separate program, so the starting contents do not depend on the
    // engine being tested.
    const QString path = PathOf(name);
    Sqlite3(path, sql);
    return path;
  }

  // Builds the connector lines of a native SQLite layer. The extra lines come after the three
  // fixed ones, in the order given.
  static TStringList Connector(const QString &database, const QStringList &more = {})
  {
    TStringList params{QStringLiteral("Storage=Native"), QStringLiteral("Dialect=SQLITE"),
                       QStringLiteral("Sqlite=") + database};
    for (const QString &line : more)
      params.Add(line);
    return params;
  }

  // An engine connected by the connector, recording the texts it runs.
  std::unique_ptr<TGIS_DbSqlite> Connect(const TStringList &params, QStringList *executed = nullptr)
  {
    // If a later step throws, the unique_ptr destroys the half-connected engine on the way out.
    // The tests that expect an empty connection list after a failed connect rely on this.
    auto engine = std::make_unique<TGIS_DbSqlite>();
    if (executed)
      engine->SetOnSQLExecute([executed](const QString &text) { executed->append(text); });
    // The library is loaded first, then the engine gets its parameters and dialect, and only then
    // does it connect.
    engine->InitializeProvider();
    TStringList dialect;
    dialect.SetText(GisSqlDialectDefinition(QStringLiteral("SQLITE")));
    engine->sqlInitialize(params, dialect);
    engine->sqlConnect(params);
    return engine;
  }

  // The message must begin with the error number and hold the text anywhere after that. Exceptions
  // of another type are not caught here and fail the test through the framework.
  static void ExpectError(const std::function<void()> &call, const char *number, const QString &text)
  {
    try {
      call();
      ADD_FAILURE() << "no error, expected " << number << " " << text.toStdString();
    } catch (const EGIS_Exception &e) {
      EXPECT_TRUE(e.Message().startsWith(QLatin1String(number))) << e.Message().toStdString();
      EXPECT_TRUE(e.Message().contains(text)) << e.Message().toStdString();
    }
  }

  // Removes the folder with its files when the fixture is destroyed, which is after the engines
  // local to a test body have closed them.
  QTemporaryDir dir;
  QString savedLibrary;
};

} // namespace

TEST_F(GisDbSqliteEngine, KeyGoesToTheEngineNeverIntoSql)
{
  const QString database = PathOf(QStringLiteral("secret.db"));
  // Inside an SQL literal a quote is doubled, so 'k''q' sets the three-character key k'q.
  RunDbTool(QStringLiteral(CARTEVA_SQLCIPHER), database,
            QStringLiteral("PRAGMA key = 'k''q'; CREATE TABLE t(a TEXT); INSERT INTO t VALUES('inside');"));
  int exitCode = 0;
  const QString plainRead = RunDbTool(Sqlite3Program(), database, QStringLiteral("SELECT a FROM t"), &exitCode);
  // The plain program must fail on the file. This proves that the database really is encrypted,
  // without which the checks below would show nothing.
  EXPECT_NE(exitCode, 0);
  EXPECT_FALSE(plainRead.contains(QStringLiteral("inside")));

  for (const QString &keyLine : {QStringLiteral("Password=k'q"), QStringLiteral("PRAGMA key = 'k''q'")}) {
    QStringList executed;
    auto engine = Connect(Connector(database, {keyLine}), &executed);
    engine->sqlQueryOpen(QStringLiteral("SELECT a FROM t"), 0);
    // The column is declared as a and asked for as A, so the lookup must ignore case.
    EXPECT_EQ(engine->sqlQueryGetField(QStringLiteral("A"), 0), Variant("inside")) << keyLine.toStdString();
    for (const QString &text : executed)
      EXPECT_FALSE(text.contains(QStringLiteral("k'q")) || text.contains(QStringLiteral("key"), Qt::CaseInsensitive))
          << text.toStdString();
  }
  // A wrong key and a missing key give the same error, and it must come from the connect itself,
  // not from the first query.
  ExpectError([&] { Connect(Connector(database, {QStringLiteral("Password=wrong")})); }, "0085",
              QStringLiteral("file is encrypted or is not a database"));
  ExpectError([&] { Connect(Connector(database)); }, "0085", QStringLiteral("file is encrypted or is not a database"));
  // The engines of the loop are gone and the failed connects must not have left an entry behind.
  EXPECT_EQ(GisSharedConnectionsInstance().Count(), 0);
}

TEST_F(GisDbSqliteEngine, OnlyListedPragmaLinesInCapitalsRun)
{
  const QString database = MakeDatabase(QStringLiteral("p.db"), QStringLiteral("CREATE TABLE t(a);"));
  QStringList executed;
  auto engine = Connect(Connector(database, {QStringLiteral("PRAGMA cache_size = 1234"),
                                             QStringLiteral("pragma busy_timeout=77"),
                                             QStringLiteral("PRAGMA writable_schema=1"),
                                             QStringLiteral("PRAGMA cache_size=5; DROP TABLE t"),
                                             QStringLiteral("PRAGMA journal_mode=wal")}),
                        &executed);
  // The cache_size line runs as written, while journal_mode=wal is run in a normalized form, with
  // spaces and the mode in capitals.
  EXPECT_EQ(executed, (QStringList{"PRAGMA cache_size = 1234", "PRAGMA journal_mode = WAL"}));
  engine->sqlQueryOpen(QStringLiteral("PRAGMA cache_size"), 0);
  // Still 1234, so the cache_size=5 part of the rejected line was not run on its own either.
  EXPECT_EQ(engine->sqlQueryGetFieldById(0, 0), Variant(int64_t(1234)));
  // The query succeeds only if the table is still there, so the DROP TABLE did not run. The count
  // is 0 because no row was inserted.
  engine->sqlQueryOpen(QStringLiteral("SELECT count(*) FROM t"), 0);
  EXPECT_EQ(engine->sqlQueryGetFieldById(0, 0), Variant(int64_t(0)));
}

TEST_F(GisDbSqliteEngine, EnginesShareOneConnection)
{
  const QString database = MakeDatabase(QStringLiteral("s.db"), QStringLiteral("CREATE TABLE t(a); INSERT INTO t VALUES(5);"));
  auto first = Connect(Connector(database));
  // The Layer line differs, yet both engines must get the same connection: it says what to read,
  // not which database to open.
  auto second = Connect(Connector(database, {QStringLiteral("Layer=other")}));
  EXPECT_EQ(GisSharedConnectionsInstance().Count(), 1);
  // Connected again, an engine holds one reference still: the connection closes with the last engine.
  first->sqlConnect(Connector(database));
  // The first engine has to be usable after connecting a second time, before it is dropped.
  first->sqlQueryOpen(QStringLiteral("SELECT a FROM t"), 0);
  // The second engine must go on reading although the engine that opened the connection is gone.
  first.reset();
  second->sqlQueryOpen(QStringLiteral("SELECT a FROM t"), 0);
  EXPECT_EQ(second->sqlQueryGetField(QStringLiteral("a"), 0), Variant(int64_t(5)));
  second.reset();
  // Had the repeated connect taken a second reference, two engines would have left one behind and
  // the count would be 1 here.
  EXPECT_EQ(GisSharedConnectionsInstance().Count(), 0);
}

TEST_F(GisDbSqliteEngine, ReadOnlyConnectorsNeitherWriteNorCreate)
{
  const QString database = MakeDatabase(QStringLiteral("r.db"), QStringLiteral("CREATE TABLE t(a);"));
  // Connecting succeeds, and only the write fails, with 0171. The other connector below spells the
  // value in small letters, so both spellings must count.
  auto engine = Connect(Connector(database, {QStringLiteral("ReadOnly=TRUE")}));
  ExpectError([&] { engine->sqlExec(QStringLiteral("INSERT INTO t VALUES(1)")); }, "0171", QStringLiteral("readonly"));
  engine.reset();

  // By default SQLite creates a file that does not exist. A read-only connector must report the
  // missing file instead and leave the folder as it was.
  const QString missing = PathOf(QStringLiteral("missing.db"));
  ExpectError([&] { Connect(Connector(missing, {QStringLiteral("ReadOnly=true")})); }, "0085",
              QStringLiteral("file not found"));
  EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(GisDbSqliteEngine, CursorsReuseTheirStatements)
{
  const QString database = MakeDatabase(QStringLiteral("c.db"),
                                        QStringLiteral("CREATE TABLE t(a); INSERT INTO t VALUES(1); INSERT INTO t VALUES(2);"));
  QStringList executed;
  auto engine = Connect(Connector(database), &executed);
  const QString select = QStringLiteral("SELECT a FROM t ORDER BY a");
  engine->sqlQueryOpen(select, 0);
  // Opening a query already stands on the first row, so a single step leads to the second row with
  // the value 2.
  engine->sqlQueryMoveNext(0);
  EXPECT_EQ(engine->sqlQueryGetFieldById(0, 0), Variant(int64_t(2)));
  engine->sqlQueryOpen(select, 0);  // rewound, not prepared again
  EXPECT_EQ(engine->sqlQueryGetFieldById(0, 0), Variant(int64_t(1)));
  // The recorder sees the text when the statement is prepared, so one entry for two opens shows
  // that the statement was reused.
  EXPECT_EQ(executed.count(select), 1);
  // A reset gives up the statement, so the same text has to be prepared again and is recorded a
  // second time.
  engine->sqlQueryReset(0);
  engine->sqlQueryOpen(select, 0);
  EXPECT_EQ(executed.count(select), 2);
  engine->sqlQueryOpen(QStringLiteral("SELECT a FROM t WHERE a > ?"), 0, {Variant(5)});
  EXPECT_TRUE(engine->sqlQueryEof(0));  // no rows: at its end at once
  // At the end of a result a field reads as an empty Variant rather than raising an error.
  EXPECT_EQ(engine->sqlQueryGetFieldById(0, 0), Variant());
  EXPECT_EQ(engine->sqlQueryGetFieldById(7, 0), Variant());  // beyond the result
  // Same text, new parameter. The reused statement must take the new value and forget that it was
  // at its end: with 1 in place of 5, the row holding 2 qualifies.
  engine->sqlQueryOpen(QStringLiteral("SELECT a FROM t WHERE a > ?"), 0, {Variant(1)});
  EXPECT_EQ(engine->sqlQueryGetFieldById(0, 0), Variant(int64_t(2)));
}

TEST_F(GisDbSqliteEngine, StructureFollowsTheDeclaredTypes)
{
  // Each column declares a different type. The row matters as well, because a column whose
  // declaration does not settle the type is judged by the value stored in it.
  const QString database = MakeDatabase(
      QStringLiteral("types.db"),
      QStringLiteral("CREATE TABLE t(s SMALLINT, s16 INT16, ti TINYINT, i INTEGER, b BIGINT, n NUMERIC(12,3), "
                     "v VARCHAR(40), vd VARCHAR, nc NCHAR, tx TEXT, ty TYNITEXT, bl BLOB, u UNSIGNED BIG INT, "
                     "d DATE, l BOOLEAN);"
                     "INSERT INTO t VALUES(1,2,3,4,5,6.5,'a','b','c','d','e',x'01',7,'2020-01-31',1);"));
  auto engine = Connect(Connector(database));
  // The added expression has no declared type at all, so its type can only come from the value
  // 1.5, which makes it a float.
  engine->sqlQueryOpen(QStringLiteral("SELECT *, 1.5 AS expr FROM t"), 0);
  QStringList reported;
  engine->sqlQueryStructure(QStringLiteral("t"), QStringLiteral("UID"),
                            [&](const QString &uid, const QString &name, TGIS_FieldType type, int32_t width,
                                int32_t decimals, bool saved, int32_t binary) {
                              EXPECT_EQ(uid, QStringLiteral("UID"));
                              EXPECT_TRUE(saved);
                              EXPECT_EQ(binary, 0);
                              // Joins name, type number, width and decimals into one text, so that
                              // a single list comparison checks the columns together with their
                              // order.
                              reported.append(QStringLiteral("%1 %2 %3 %4").arg(name).arg(int(type)).arg(width).arg(decimals));
                            });
  const QString number = QString::number(int(gisFieldTypeNumber));
  const QString text = QString::number(int(gisFieldTypeString));
  // NUMERIC(12,3) gives width 12 and 3 decimals and VARCHAR(40) gives 40, while VARCHAR without a
  // length falls back to 255.
  const QStringList expected = {
      "s " + number + " 5 0",    "s16 " + number + " 5 0", "ti " + number + " 3 0", "i " + number + " 10 0",
      "b " + number + " 20 0",   "n " + number + " 12 3",  "v " + text + " 40 0",   "vd " + text + " 255 0",
      "nc " + text + " 1 0",     "tx " + text + " 1999 0", "ty " + text + " 255 0", "u " + number + " 0 0",
      "d " + QString::number(int(gisFieldTypeDate)) + " 10 0", "l " + QString::number(int(gisFieldTypeBoolean)) + " 0 0",
      "expr " + QString::number(int(gisFieldTypeFloat)) + " 0 0",
  };
  EXPECT_EQ(reported, expected);  // the blob column is not reported
  // Values follow the declared type too: the stored text 2020-01-31 comes back as a date and the
  // stored 1 as true.
  EXPECT_EQ(engine->sqlQueryGetField(QStringLiteral("d"), 0).VarType(), varDate);
  EXPECT_EQ(engine->sqlQueryGetField(QStringLiteral("l"), 0), Variant(true));
}

TEST_F(GisDbSqliteEngine, ValuesWrittenReadBackWithTheSqliteProgram)
{
  const QString database = MakeDatabase(QStringLiteral("v.db"),
                                        QStringLiteral("CREATE TABLE v(d DATE, day DATE, s TEXT, b BLOB, n INTEGER, "
                                                       "c REAL, big TEXT);"));
  // A default-constructed QLocale is a copy of the current default, kept here to be restored
  // below.
  const QLocale saved;
  // German writes a decimal comma. If the locale leaked into the written values, 12.3456 would be
  // stored as 12,3456.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  auto engine = Connect(Connector(database));
  // The name D is also the beginning of DAY, so parameters have to be matched by their whole
  // names.
  engine->sqlTableAppend(1, QStringLiteral("INSERT INTO v VALUES(:D, :DAY, :S, :B, :N, :C, :BIG)"));
  // A date with a time keeps the time when stored, and the one below without a time is stored as
  // the bare date.
  engine->sqlTableSetField(1, QStringLiteral("D"), Variant::FromDate(EncodeDate(2020, 1, 31) + EncodeTime(10, 30, 0, 0)), 0);
  engine->sqlTableSetField(1, QStringLiteral("DAY"), Variant::FromDate(EncodeDate(2020, 2, 1)), 0);
  // An unset Variant and an explicit Null are both stored as SQL NULL.
  engine->sqlTableSetField(1, QStringLiteral("S"), Variant(), 0);
  engine->sqlTableSetField(1, QStringLiteral("N"), Variant::Null(), 0);
  engine->sqlTableSetField(1, QStringLiteral("C"), Variant::FromCurrency(12.3456), 0);
  // The largest unsigned 64-bit number exceeds SQLite's signed integers, so it must arrive with
  // all its 20 digits as text.
  engine->sqlTableSetField(1, QStringLiteral("BIG"), Variant(uint64_t(18446744073709551615ull)), 0);
  engine->sqlTableSetField(1, QStringLiteral("MISSING"), Variant(1), 0);  // no such parameter: nothing
  engine->sqlTableSetBlob(1, QStringLiteral("B"), Variant::FromBytes(QByteArray("\x01\x02\xff", 3)), nullptr);
  // Unlike a plain field, which is skipped when the parameter does not exist, a blob for an
  // unknown parameter is an error.
  ExpectError([&] { engine->sqlTableSetBlob(1, QStringLiteral("MISSING"), Variant::FromBytes("x"), nullptr); },
              "0171", QStringLiteral("range"));
  engine->sqlTablePost(1);
  // Posting also ends the statement, so the next row needs a new sqlTableAppend.
  EXPECT_FALSE(engine->sqlTablePrepared(1));
  QLocale::setDefault(saved);

  // The sqlite3 program separates columns with a bar. typeof tells a real NULL from an empty text,
  // which would print alike.
  EXPECT_EQ(Sqlite3(database, QStringLiteral("SELECT typeof(d), d, day, typeof(s), hex(b), typeof(n), c, big FROM v")),
            QStringLiteral("text|2020-01-31 10:30:00|2020-02-01|null|0102FF|null|12.3456|18446744073709551615"));

  engine->sqlQueryOpen(QStringLiteral("SELECT s, n, b FROM v"), 0);
  // A NULL in a text column reads as an empty string, while in the integer column below it stays
  // Null.
  EXPECT_EQ(engine->sqlQueryGetField(QStringLiteral("s"), 0), Variant(QString()));
  EXPECT_TRUE(engine->sqlQueryGetField(QStringLiteral("n"), 0).IsNull());
  EXPECT_EQ(engine->sqlQueryGetGeomVAR(QStringLiteral("b"), QString(), 0, false),
            Variant::FromBytes(QByteArray("\x01\x02\xff", 3)));
  EXPECT_EQ(engine->sqlQueryGetBlob(QStringLiteral("b"), 0)->Size(), 3);
  EXPECT_TRUE(engine->sqlQueryGetField(QStringLiteral("nothing"), 0).IsEmpty());
}

TEST_F(GisDbSqliteEngine, NestedBracketsCommitOnceAndRollBackWhole)
{
  const QString database = MakeDatabase(QStringLiteral("tx.db"), QStringLiteral("CREATE TABLE t(a INTEGER);"));
  QStringList executed;
  auto engine = Connect(Connector(database, {QStringLiteral("ENGINEOPTIONS=17")}), &executed);
  // The global bracket is the outermost one. The thousand inner brackets only nest in it and must
  // not begin or commit anything themselves.
  engine->sqlTransactGlobalUpdateStart();
  for (int i = 0; i < 1000; ++i) {
    engine->sqlTransactUpdateStart();
    engine->sqlExec(QStringLiteral("INSERT INTO t VALUES(?)"), {Variant(i)});
    engine->sqlTransactUpdateCommit();
  }
  engine->sqlTransactGlobalUpdateCommit();
  EXPECT_EQ(executed.count(QStringLiteral("BEGIN IMMEDIATE;")), 1);
  EXPECT_EQ(executed.count(QStringLiteral("COMMIT;")), 1);
  // Another process does the counting, so it sees only what has really been committed.
  EXPECT_EQ(Sqlite3(database, QStringLiteral("SELECT count(*) FROM t")), QStringLiteral("1000"));

  engine->sqlTransactGlobalUpdateStart();
  engine->sqlTransactUpdateStart();
  engine->sqlExec(QStringLiteral("DELETE FROM t"));
  // Rolls back from two levels deep. The whole transaction is undone and no commit follows for
  // either level.
  engine->sqlTransactRollback();
  EXPECT_EQ(Sqlite3(database, QStringLiteral("SELECT count(*) FROM t")), QStringLiteral("1000"));
  // A new bracket after the rollback starts afresh.
  engine->sqlTransactUpdateStart();
  // If the old nesting depth had survived the rollback, the commit below would be taken for an
  // inner one and the other process would still count 1000 rows.
  engine->sqlExec(QStringLiteral("DELETE FROM t"));
  engine->sqlTransactUpdateCommit();
  EXPECT_EQ(Sqlite3(database, QStringLiteral("SELECT count(*) FROM t")), QStringLiteral("0"));
}

TEST_F(GisDbSqliteEngine, BuildMakesOneDatabasePerFolder)
{
  // Building needs neither InitializeProvider nor a connection beforehand, so a bare engine is
  // used.
  TGIS_DbSqlite engine;
  const QString roads = PathOf(QStringLiteral("roads.divez"));
  engine.sqlBuild(roads, TGIS_Extent{0, 0, 1, 1}, gisShapeTypeArc, QStringLiteral("Native"), QString());
  // The database lies beside the layer file under a fixed name that does not depend on the layer.
  const QString database = PathOf(QStringLiteral("Layers.sqlite"));
  EXPECT_TRUE(QFile::exists(database));
  QFile file(roads);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QString text = QString::fromUtf8(file.readAll());
  // The file may start with a byte order mark, which would otherwise stick to the first line and
  // spoil the comparison.
  if (text.startsWith(QChar(0xFEFF)))
    text.remove(0, 1);
  const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
  file.close();
  // No layer name was given, so it is taken from the file name in capitals: roads.divez becomes
  // ROADS.
  EXPECT_EQ(lines, (QStringList{"[VarovEDE Layer]", "Storage=Native", "Layer=ROADS", "Dialect=SQLITE",
                                "Sqlite=" + database, "ENGINEOPTIONS=16"}));

  const QByteArray before = [&] {
    QFile again(roads);
    again.open(QIODevice::ReadOnly);
    return again.readAll();
  }();
  // The layer file exists already. Building again with another storage and name must leave it
  // unchanged byte for byte.
  engine.sqlBuild(roads, TGIS_Extent{}, gisShapeTypeArc, QStringLiteral("Other"), QStringLiteral("x"));
  QFile again(roads);
  ASSERT_TRUE(again.open(QIODevice::ReadOnly));
  EXPECT_EQ(again.readAll(), before);

  const QString rivers = PathOf(QStringLiteral("rivers.divez"));
  // A second layer in the same folder uses the database that is already there, as the file list
  // below shows.
  engine.sqlBuild(rivers, TGIS_Extent{}, gisShapeTypeArc, QStringLiteral("Native"), QStringLiteral("Big rivers"));
  EXPECT_EQ(QDir(dir.path()).entryList({"*.sqlite"}), QStringList{"Layers.sqlite"});
}

TEST_F(GisDbSqliteEngine, BadDatabasesAndTextsFailClearly)
{
  const QString truncated = PathOf(QStringLiteral("truncated.db"));
  MakeDatabase(QStringLiteral("truncated.db"), QStringLiteral("CREATE TABLE t(a); INSERT INTO t VALUES(1);"));
  QFile file(truncated);
  // An SQLite file starts with a header of 100 bytes, so what remains is a valid beginning without
  // a complete page.
  ASSERT_TRUE(file.resize(100));
  const QString random = PathOf(QStringLiteral("random.db"));
  QFile noise(random);
  ASSERT_TRUE(noise.open(QIODevice::WriteOnly));
  // The bytes look random but are the same on each run: they start with 13, then (7919 + 13) % 251
  // = 151.
  for (int i = 0; i < 4096; ++i)
    noise.putChar(char((i * 7919 + 13) % 251));
  noise.close();
  // The third path is a folder, not a file.
  for (const QString &path : {truncated, random, dir.path()}) {
    try {
      auto engine = Connect(Connector(path));
      // SQLite reads a file late, so some damage shows only at the first query. Hence both the
      // connect error 0085 and the statement error 0171 are accepted.
      engine->sqlQueryOpen(QStringLiteral("SELECT * FROM t"), 0);
      ADD_FAILURE() << "opened " << path.toStdString();
    } catch (const EGIS_Exception &e) {
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("0085")) || e.Message().startsWith(QStringLiteral("0171")))
          << e.Message().toStdString();
    }
  }
  EXPECT_EQ(GisSharedConnectionsInstance().Count(), 0);

  // An empty file is an empty database.
  const QString empty = PathOf(QStringLiteral("empty.db"));
  // Opening for writing creates the file, and the temporary QFile closes it at the end of the
  // statement.
  QFile(empty).open(QIODevice::WriteOnly);
  auto engine = Connect(Connector(empty));
  // A text with two statements must be refused as a whole, not cut after the first.
  ExpectError([&] { engine->sqlExec(QStringLiteral("CREATE TABLE a(x); DROP TABLE a")); }, "0171",
              QStringLiteral("more than one statement"));
  ExpectError([&] { engine->sqlQueryOpen(QStringLiteral("SELECT * FROM nowhere"), 0); }, "0171",
              QStringLiteral("no such table: nowhere"));
  // Nothing was appended on cursor 2, so there is no statement to post.
  ExpectError([&] { engine->sqlTablePost(2); }, "0171", QStringLiteral("Failed to post table"));
  engine.reset();

  // The name is used when the provider is initialized, so the error must come from that call and
  // name the file. TearDown puts the old name back.
  GisSqliteLibraryName() = PathOf(QStringLiteral("nothing.so"));
  ExpectError([] { TGIS_DbSqlite().InitializeProvider(); }, "0030", QStringLiteral("nothing.so"));
}

TEST_F(GisDbSqliteEngine, LargeBlobsTravelWhole)
{
  const QString database = MakeDatabase(QStringLiteral("blob.db"), QStringLiteral("CREATE TABLE g(geom BLOB);"));
  auto engine = Connect(Connector(database));
  TGIS_MemoryStream stream;
  // 104857600 bytes. Only the first and last bytes are marked, which is enough to notice a blob
  // that is cut or shifted.
  stream.SetSize(100 * 1024 * 1024);
  stream.Memory()[0] = 'A';
  stream.Memory()[stream.Size() - 1] = 'Z';
  engine->sqlTableAppend(0, QStringLiteral("INSERT INTO g VALUES(:GEOM)"));
  // The geometry comes from the stream, and the Variant beside it stays empty.
  engine->sqlTableSetGeometry(0, QStringLiteral("GEOM"), Variant(), &stream);
  engine->sqlTablePost(0);
  // The stream is emptied only after the post. From here on the bytes can come from nowhere but
  // the database.
  stream.SetSize(0);
  engine->sqlQueryOpen(QStringLiteral("SELECT geom FROM g"), 0);
  int32_t size = 0;
  // Hands out a pointer to the bytes and their number through the last argument. The query names
  // the column in small letters, this call in capitals.
  const uint8_t *bytes = engine->sqlQueryGetGeomPtr(QStringLiteral("GEOM"), QString(), 0, size);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(size, 100 * 1024 * 1024);
  EXPECT_EQ(bytes[0], 'A');
  EXPECT_EQ(bytes[size - 1], 'Z');
}

TEST_F(GisDbSqliteEngine, KeysNeedAnEngineThatEncrypts)
{
  // Debian's plain SQLite library has every entry point but the key function.
  const QString database = MakeDatabase(QStringLiteral("plain.db"), QStringLiteral("CREATE TABLE t(a);"));
  GisSqliteLibraryName() = QStringLiteral("/usr/lib/x86_64-linux-gnu/libsqlite3.so.0");
  // The missing key function matters only once a connector brings a key, and it is reported under
  // the connect error 0085.
  ExpectError([&] { Connect(Connector(database, {QStringLiteral("Password=k")})); }, "0085",
              QStringLiteral("the database engine cannot open encrypted databases"));
  EXPECT_EQ(GisSharedConnectionsInstance().Count(), 0);
  auto engine = Connect(Connector(database));  // without a key it serves
  engine->sqlQueryOpen(QStringLiteral("SELECT count(*) FROM t"), 0);
  EXPECT_EQ(engine->sqlQueryGetFieldById(0, 0), Variant(int64_t(0)));
}
