/*
 * Runs the SQLite wrapper against the real engine library and a real file in a temporary folder.
 * The first tests load the library by itself and compare the exact error text for paths and files
 * that do not load. Those that need data let MakeTable write two rows through a connection of its
 * own, which is gone when it returns, and then read them through a second connection, so what they
 * check has been through the file. The engine path and the parameters must be set before Open,
 * where bad ones are reported. Expected failures are compared as text.
 */
#include "platform/sqlite/SQLiteDatabase.h"
#include "platform/sqlite/SQLiteError.h"
#include "platform/sqlite/SQLiteLibrary.h"
#include "platform/sqlite/SQLiteQuery.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// CARTEVA_BIN_DIR has to be a string literal, as it is joined to the name at compile time, and an
// absolute path, as Load refuses others.
const QString EngineFile = QStringLiteral(CARTEVA_BIN_DIR "/voxDB.so");

// Turns the outcome of an action into text, so one EXPECT_EQ covers both a wrong message and a
// missing failure. Only ESQLiteError is caught; another exception leaves the function and fails
// the test.
QString FailureOf(const std::function<void()> &action)
{
  try {
    action();
  } catch (const ESQLiteError &e) {
    return e.Message();
  }
  return QStringLiteral("no failure");
}

class SQLiteDatabaseTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(folder.isValid());
    // Only the name is made here. The file appears when a connection creates it, and the last test
    // relies on its absence.
    fileName = folder.filePath(QStringLiteral("test.db"));
  }

  // A connection to the test file with the given extra parameters.
  std::unique_ptr<TSQLiteDatabase> Connection(std::initializer_list<QString> params)
  {
    auto db = std::make_unique<TSQLiteDatabase>();
    db->SetVendorLib(EngineFile);
    db->Params().Add(QStringLiteral("Database=") + fileName);
    for (const QString &param : params)
      db->Params().Add(param);
    // Returned unopened, so a test can still change the library or run Open inside FailureOf.
    return db;
  }

  // Writes the rows the tests count on. The inserts leave out id, so SQLite numbers them 1 and 2.
  // A password among the parameters makes the new file an encrypted one.
  void MakeTable(std::initializer_list<QString> params = {})
  {
    auto db = Connection(params);
    db->Open();
    db->ExecSQL(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, amount REAL, data BLOB)"));
    // The name would end the string and drop the table if it were pasted into the SQL; bound, it
    // is plain text. The blob needs its explicit length 3, since it begins with a zero byte at
    // which a C string would end.
    db->ExecSQL(QStringLiteral("INSERT INTO t (name, amount, data) VALUES (?, ?, ?)"),
                {Variant(QStringLiteral("it's; DROP TABLE t; --")), Variant(2.5), Variant::FromBytes(QByteArray("\x00\x01\xff", 3))});
    // The second row covers non-ASCII text, an integer bound to a REAL column and a null blob.
    db->ExecSQL(QStringLiteral("INSERT INTO t (name, amount, data) VALUES (?, ?, ?)"),
                {Variant(QStringLiteral("Łódź")), Variant(int64_t(7)), Variant::Null()});
  }

  QTemporaryDir folder;
  QString fileName;
};

} // namespace

TEST(SQLiteLibrary, LoadsTheEngineByItsAbsolutePathAndBindsItsEntryPoints)
{
  // Starts filled to show that a successful Load empties it.
  QString error = QStringLiteral("stale");
  const std::shared_ptr<TSQLiteLibrary> library = TSQLiteLibrary::Load(EngineFile, error);
  ASSERT_TRUE(library) << error.toStdString();
  EXPECT_TRUE(error.isEmpty());
  EXPECT_EQ(library->Version(), QStringLiteral("3.15.2"));
  EXPECT_TRUE(library->CanApplyKey());
}

TEST(SQLiteLibrary, ReportsWhyAFileDoesNotLoad)
{
  QTemporaryDir folder;
  const QString garbage = folder.filePath(QStringLiteral("voxDB.so"));
  QFile file(garbage);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(4096, 'x'));
  // Closing writes out what QFile still buffers; Load must find all 4096 bytes, enough to be
  // judged by their header and not by their length.
  file.close();

  struct Case { QString path; QString expected; };
  // A bare name and a relative path are both refused before any search, so neither the loader's
  // search path nor the current folder decides which engine is used.
  const Case cases[] = {
      {QStringLiteral("voxDB.so"), QStringLiteral("The library path is not absolute (errno 22)")},
      {QStringLiteral("bin/voxDB.so"), QStringLiteral("The library path is not absolute (errno 22)")},
      {folder.filePath(QStringLiteral("missing.so")),
       QStringLiteral("cannot open shared object file: No such file or directory (errno 2)")},
      {garbage, QStringLiteral("invalid ELF header (errno 8)")},
  };
  for (const Case &c : cases) {
    QString error;
    EXPECT_FALSE(TSQLiteLibrary::Load(c.path, error)) << c.path.toStdString();
    EXPECT_EQ(error, c.expected) << c.path.toStdString();
  }
}

// The loader maps a library's segments from the file; in a cut copy they reach past its end, and
// touching them would kill the process with SIGBUS. The cut must be found before loading.
TEST(SQLiteLibrary, ACutCopyOfTheEngineIsTooShortNotACrash)
{
  QFile engine(EngineFile);
  ASSERT_TRUE(engine.open(QIODevice::ReadOnly));
  const QByteArray image = engine.readAll();
  // Keeps the fixed lengths below real cuts: the longest is 900 KiB, and the image must be longer
  // than that.
  ASSERT_GT(image.size(), 900 * 1024);
  QTemporaryDir folder;
  const QString copy = folder.filePath(QStringLiteral("voxDB.so"));
  auto writeCopy = [&](qsizetype length) {
    // Each copy becomes a new file. Truncating in place would cut the pages of an earlier copy if
    // that were still mapped.
    QFile::remove(copy);
    QFile file(copy);
    return file.open(QIODevice::WriteOnly) && file.write(image.left(length)) == length;
  };

  // Inside the file header, inside the program headers, and in the segments from near the
  // start to near the end.
  for (const qsizetype length : {qsizetype(40), qsizetype(100), qsizetype(3 * 1024), qsizetype(64 * 1024),
                                 qsizetype(300 * 1024), qsizetype(900 * 1024), image.size() - 4096}) {
    ASSERT_TRUE(writeCopy(length));
    QString error;
    EXPECT_FALSE(TSQLiteLibrary::Load(copy, error)) << length;
    EXPECT_EQ(error, QStringLiteral("file too short (errno 8)")) << length;
  }

  // The whole image loads from the same path, so the refusals above came from the cut and not from
  // the place or the name.
  ASSERT_TRUE(writeCopy(image.size()));
  QString error;
  EXPECT_TRUE(TSQLiteLibrary::Load(copy, error)) << error.toStdString();
}

TEST_F(SQLiteDatabaseTest, ValuesTravelAsBoundParametersAndComeBackTyped)
{
  MakeTable();
  auto db = Connection({QStringLiteral("OpenMode=ReadOnly")});
  db->Open();
  TSQLiteQuery query(*db);
  query.SetSQL(QStringLiteral("SELECT * FROM t WHERE name = :prmName"));
  // Parameter names match without regard to case: PRMNAME fills :prmName. Field names do too, as
  // ID finds id below.
  query.ParamByName(QStringLiteral("PRMNAME")) = Variant(QStringLiteral("it's; DROP TABLE t; --"));
  query.Open();
  ASSERT_EQ(query.RecordCount(), 1);
  EXPECT_EQ(query.FieldNames(), (QStringList{"id", "name", "amount", "data"}));
  EXPECT_EQ(query.FieldByName(QStringLiteral("ID")).VarType(), varInt64);
  EXPECT_EQ(query.FieldByName(QStringLiteral("amount")).AsDouble(), 2.5);
  EXPECT_EQ(query.FieldByName(QStringLiteral("data")).Bytes(), QByteArray("\x00\x01\xff", 3));

  // The same query object takes a new statement while the old result is open. Descending order
  // puts row 2, with the null blob, first.
  query.SetSQL(QStringLiteral("SELECT name, data FROM t ORDER BY id DESC"));
  query.Open();
  ASSERT_FALSE(query.Eof());
  EXPECT_EQ(query.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("Łódź"));
  EXPECT_TRUE(query.FieldByName(QStringLiteral("data")).IsNull());
  // The first Next goes from row 2 to row 1, the second past the end.
  query.Next();
  query.Next();
  EXPECT_TRUE(query.Eof());
  EXPECT_EQ(FailureOf([&] { query.FieldByName(QStringLiteral("name")); }), QStringLiteral("No current record"));
  // An unknown name is reported as such even with no current record, so the name is looked up
  // before the row.
  EXPECT_EQ(FailureOf([&] { query.FieldByName(QStringLiteral("nothing")); }),
            QStringLiteral("Field 'nothing' not found"));
  EXPECT_EQ(db->ExecSQLScalar(QStringLiteral("SELECT count(*) FROM t")).AsInteger(), 2);
}

TEST_F(SQLiteDatabaseTest, StatementsThatCannotRunAreRefused)
{
  MakeTable();
  auto db = Connection({QStringLiteral("OpenMode=ReadOnly")});
  db->Open();
  TSQLiteQuery query(*db);
  struct Case { const char *sql; const char *expected; };
  // A second statement is refused, not ignored, and a parameter without a value is an error, not a
  // null. The last two messages are the engine's own.
  const Case cases[] = {
      {"SELECT 1; DROP TABLE t", "The SQL text holds more than one statement"},
      {"SELECT * FROM t WHERE id = :prmID", "Parameter 'prmID' has no value"},
      {"SELECT * FROM t WHERE id = ?", "Parameter '?' has no value"},
      {"SELECT * FROM nothing", "no such table: nothing"},
      {"DELETE FROM t", "attempt to write a readonly database"},
  };
  for (const Case &c : cases) {
    // One query serves all the cases, so a failed Open must leave it fit for the next statement.
    query.SetSQL(QString::fromUtf8(c.sql));
    EXPECT_EQ(FailureOf([&] { query.Open(); }), QString::fromUtf8(c.expected)) << c.sql;
  }
  EXPECT_EQ(db->ExecSQLScalar(QStringLiteral("SELECT count(*) FROM t")).AsInteger(), 2);
}

TEST_F(SQLiteDatabaseTest, AnEncryptedDatabaseOpensOnlyWithItsKey)
{
  const QString key = QStringLiteral("aes-256:k'ey; PRAGMA x");
  MakeTable({QStringLiteral("Password=") + key});

  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray content = file.readAll();
  // A plain SQLite file begins with this text. The second search looks for part of the first row's
  // name, which would be readable in an unencrypted file.
  EXPECT_FALSE(content.startsWith("SQLite format 3"));
  EXPECT_FALSE(content.contains("DROP TABLE"));

  for (const QString &wrong : {QString(), QStringLiteral("aes-256:other")}) {
    auto db = Connection({QStringLiteral("OpenMode=ReadOnly"), QStringLiteral("Password=") + wrong});
    // Open itself must report the wrong key and leave the connection closed, not leave the
    // discovery to the first query.
    const QString failure = FailureOf([&] { db->Open(); });
    EXPECT_EQ(failure, QStringLiteral("file is encrypted or is not a database"));
    EXPECT_FALSE(db->Connected());
  }
  auto db = Connection({QStringLiteral("OpenMode=ReadOnly"), QStringLiteral("Password=") + key});
  db->Open();
  EXPECT_EQ(db->ExecSQLScalar(QStringLiteral("SELECT name FROM t WHERE id = ?"), {Variant(2)}).AsString(),
            QStringLiteral("Łódź"));
}

TEST_F(SQLiteDatabaseTest, OptionsBecomeSettingsOnlyFromTheirLists)
{
  MakeTable();
  {
    // The parameter's name ends at the first "="; the rest is a list split at ";", and the empty
    // piece after the last ";" is ignored.
    auto db = Connection({QStringLiteral("JournalMode=Off"), QStringLiteral("SQLiteAdvanced=cache_size=123;temp_store=memory;")});
    db->Open();
    // SQLite answers temp_store as a number, 2 for memory. These settings are read back through
    // the connection that made them, as another would not show them.
    EXPECT_EQ(db->ExecSQLScalar(QStringLiteral("PRAGMA temp_store")).AsInteger(), 2);
    EXPECT_EQ(db->ExecSQLScalar(QStringLiteral("PRAGMA cache_size")).AsInteger(), 123);
    EXPECT_EQ(db->ExecSQLScalar(QStringLiteral("PRAGMA journal_mode")).AsString(), QStringLiteral("off"));
  }
  struct Case { const char *param; const char *expected; };
  // Names and values are checked whole against what is allowed. Splitting "temp_store=MEMORY; DROP
  // TABLE t" leaves a second piece with its leading space, hence the two spaces in the message.
  // JournalMode is not split, so "Off;x" is one bad value.
  const Case cases[] = {
      {"SQLiteAdvanced=temp_store=MEMORY; DROP TABLE t", "Unsupported SQLite option:  DROP TABLE t"},
      {"SQLiteAdvanced=temp_store=2 OR 1", "Unsupported value for SQLite option temp_store: 2 OR 1"},
      {"SQLiteAdvanced=cache_size=x", "Unsupported value for SQLite option cache_size: x"},
      {"SQLiteAdvanced=key=abc", "Unsupported SQLite option: key"},
      {"JournalMode=Off;x", "Unsupported value for SQLite option journal_mode: Off;x"},
      {"OpenMode=Exclusive", "Unsupported SQLite open mode: Exclusive"},
  };
  for (const Case &c : cases) {
    auto db = Connection({QString::fromUtf8(c.param)});
    EXPECT_EQ(FailureOf([&] { db->Open(); }), QString::fromUtf8(c.expected)) << c.param;
    EXPECT_FALSE(db->Connected());
  }
  auto db = Connection({});
  db->Open();
  EXPECT_EQ(db->ExecSQLScalar(QStringLiteral("SELECT count(*) FROM t")).AsInteger(), 2);
}

TEST_F(SQLiteDatabaseTest, AConnectionNeedsItsEngineAndAFile)
{
  auto db = Connection({});
  db->SetVendorLib(QStringLiteral("voxDB.so"));
  // The message joins the path as given with the reason from TSQLiteLibrary::Load.
  EXPECT_EQ(FailureOf([&] { db->Open(); }),
            QStringLiteral("Can't load database driver: voxDB.so - The library path is not absolute (errno 22)"));
  // No table was made, so the file does not exist, and a read-only open must fail without creating
  // it.
  db = Connection({QStringLiteral("OpenMode=ReadOnly")});
  EXPECT_EQ(FailureOf([&] { db->Open(); }), QStringLiteral("unable to open database file"));
  EXPECT_FALSE(QFile::exists(fileName));
}
