/*
 * Checks how the module opens the program's SQLite database and reads from it, using the engine
 * library from the build's folder. MakeProgramDatabase writes a small file with that engine;
 * Module then makes a module and lets PrepareSQLite turn the file name and the global settings
 * into connection parameters, and Connect opens the connection. The settings for temporary storage
 * and encryption are read while preparing, so a test sets them, and creates the file, before it
 * calls Module. The fixture resets these settings after each test because they are shared by the
 * whole process.
 */
#include "project/voxProjectSettingsDataModul.h"

#include "app/voxProgramFile.h"
#include "gis/core/GisUtilsSystem.h"
#include "gis/sources/sql/GisDbSqliteLibrary.h"
#include "platform/rtl/Exception.h"
#include "platform/sqlite/SQLiteBusyTimeout.h"
#include "project/voxOrvandelCartevaCommonUnit.h"
#include "tests/support/SQLiteLockHolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// CARTEVA_BIN_DIR has to be defined as a quoted string, since the compiler joins the two literals
// into one path.
const QString EngineFile = QStringLiteral(CARTEVA_BIN_DIR "/voxDB.so");

// Gives the message as text so that one comparison covers both a wrong message and no failure at
// all. An exception of another type is not caught here and fails the test.
QString FailureOf(const std::function<void()> &action)
{
  try {
    action();
  } catch (const Exception &e) {
    return e.Message();
  }
  return QStringLiteral("no failure");
}

// A program database made through the engine, keyed when a key is given.
void MakeProgramDatabase(const QString &fileName, const QString &key)
{
  // None of the module's read-only parameters are set on this connection, so it can create the
  // file and write to it.
  TSQLiteDatabase db;
  db.SetVendorLib(EngineFile);
  db.Params().Add(QStringLiteral("Database=") + fileName);
  if (!key.isEmpty())
    db.Params().Add(QStringLiteral("Password=") + key);
  db.Open();
  // The script's tables, without its sample collection (whose texts hold ";" of their own).
  QFile script(QStringLiteral(CARTEVA_SOURCE_DIR "/data/carteva.sql"));
  // ASSERT_TRUE works only in a function returning void, and it leaves just this helper: the
  // calling test carries on.
  ASSERT_TRUE(script.open(QIODevice::ReadOnly));
  // Splitting at every semicolon also cuts through the sample texts, which does no harm because
  // only pieces that begin with CREATE TABLE are run. Comment lines are dropped first, since one
  // standing before a statement would hide that beginning.
  for (const QString &statement : QString::fromUtf8(script.readAll()).split(QLatin1Char(';'))) {
    QString sql;
    for (const QString &line : statement.split(QLatin1Char('\n')))
      if (!line.trimmed().startsWith(QStringLiteral("--")))
        sql += line + QLatin1Char('\n');
    if (sql.trimmed().startsWith(QStringLiteral("CREATE TABLE")))
      db.ExecSQL(sql);
  }
  const QString insertProject =
      QStringLiteral("INSERT INTO voxProject (IntID, ExtID, Description, Project) VALUES (?, ?, ?, ?)");
  db.ExecSQL(insertProject, {Variant(1), Variant(QStringLiteral("A1")), Variant(QStringLiteral("Rivers")),
                             Variant(QStringLiteral("{\"Chapters\":{}}"))});
  // The apostrophe in the ExtID checks that values are bound and come back unchanged.
  db.ExecSQL(insertProject, {Variant(2), Variant(QStringLiteral("it's")), Variant(QStringLiteral("Roads")),
                             Variant(QStringLiteral("{}"))});
  // The length 9 is given because the data ends in a zero byte, at which a plain C string would
  // stop.
  db.ExecSQL(QStringLiteral("INSERT INTO voxBitmapAndSymbol (ExtID, Resource) VALUES (?, ?)"),
             {Variant(QStringLiteral("north")), Variant::FromBytes(QByteArray("\x89PNG\r\n\x1a\n\x00", 9))});
}

class ProjectSettingsDataModul : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A fatal failure in SetUp keeps the test body from running without a folder.
    ASSERT_TRUE(folder.isValid());
    fileName = folder.filePath(QStringLiteral("carteva.db"));
    // The value turns up in the expected parameters as temp_store=MEMORY.
    SQLiteTempStore() = QStringLiteral("MEMORY");
  }
  void TearDown() override
  {
    SQLiteTempStore() = QStringLiteral("FILE");
    DBEncryptionMethod().clear();
    DBEncryptionPassword().clear();
  }

  // A module prepared for the test database, on the engine the build made.
  std::unique_ptr<TvoxProjectSettingsDataModul> Module()
  {
    auto module = std::make_unique<TvoxProjectSettingsDataModul>();
    // A new module points to a library under the program's own folder, so the path is replaced
    // before anything connects.
    module->adcConnection().SetVendorLib(EngineFile);
    module->PrepareSQLite(fileName);
    return module;
  }

  // Removes the folder and its databases when the fixture is destroyed, after the modules local to
  // the test are gone.
  QTemporaryDir folder;
  QString fileName;
};

QStringList SettingsLines(const TStringList &list)
{
  return list.Lines();
}

} // namespace

TEST_F(ProjectSettingsDataModul, StartsReadOnlyOnTheProgramsEngine)
{
  TvoxProjectSettingsDataModul m;
  // The order counts: preparing keeps these four entries in front, and the tests below repeat them
  // before their own.
  EXPECT_EQ(SettingsLines(m.adcConnection().Params()),
            (QStringList{"JournalMode=Off", "StringFormat=Unicode", "OpenMode=ReadOnly", "DriverID=SQLiteTest"}));
  EXPECT_EQ(m.adcConnection().VendorLib(),
            ActualExePath() + GisLibrarySubfolder32() + QLatin1Char('/') + GisSqliteLibraryName());
}

TEST_F(ProjectSettingsDataModul, PreparingChecksTheFileAndCompletesTheParameters)
{
  TvoxProjectSettingsDataModul module;
  // The messages name only the file, without its folder, as the two cases after this one show.
  EXPECT_EQ(FailureOf([&] { module.PrepareSQLite(QString()); }),
            QStringLiteral("Can't access database: . File name is empty."));
  EXPECT_EQ(FailureOf([&] { module.PrepareSQLite(folder.filePath(QStringLiteral("none.db"))); }),
            QStringLiteral("Can't access database: none.db. File not found."));
  // A folder with the expected name exists, so it passes the check for existence and has to be
  // caught by a separate one.
  ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("folder.db")));
  EXPECT_EQ(FailureOf([&] { module.PrepareSQLite(folder.filePath(QStringLiteral("folder.db"))); }),
            QStringLiteral("Can't access database: folder.db. Not a file."));

  MakeProgramDatabase(fileName, QString());
  const QString other = folder.filePath(QStringLiteral("other.db"));
  ASSERT_TRUE(QFile::copy(fileName, other));
  const QStringList base{"JournalMode=Off", "StringFormat=Unicode", "OpenMode=ReadOnly", "DriverID=SQLiteTest"};
  struct Case
  {
    const char *name;
    QStringList extra;        // parameters before preparing
    const char *method;
    const char *password;
    QStringList expected;     // after base
  };
  // The order of the entries is part of the expectation. A password or an empty SQLiteAdvanced
  // already present is filled in where it stands, ahead of Database. A SQLiteAdvanced with content
  // moves behind Database and ends in a semicolon: temp_store=FILE;cache_size=100 becomes
  // temp_store=MEMORY;cache_size=100; with the other option kept.
  const Case cases[] = {
      {"plain", {}, "", "", {"Database=" + fileName, "SQLiteAdvanced=temp_store=MEMORY"}},
      {"keyed", {}, "aes-256:", "pw", {"Database=" + fileName, "Password=aes-256:pw", "SQLiteAdvanced=temp_store=MEMORY"}},
      {"stale password removed", {"Password=old"}, "", "", {"Database=" + fileName, "SQLiteAdvanced=temp_store=MEMORY"}},
      {"password replaced", {"Password=old"}, "", "new", {"Password=new", "Database=" + fileName, "SQLiteAdvanced=temp_store=MEMORY"}},
      {"one other option", {"SQLiteAdvanced=cache_size=100"}, "", "",
       {"Database=" + fileName, "SQLiteAdvanced=cache_size=100;temp_store=MEMORY;"}},
      {"temp_store replaced", {"SQLiteAdvanced=temp_store=FILE;cache_size=100"}, "", "",
       {"Database=" + fileName, "SQLiteAdvanced=temp_store=MEMORY;cache_size=100;"}},
      {"empty options", {"SQLiteAdvanced="}, "", "", {"SQLiteAdvanced=temp_store=MEMORY", "Database=" + fileName}},
      {"database replaced", {"Database=" + other}, "", "", {"Database=" + fileName, "SQLiteAdvanced=temp_store=MEMORY"}},
  };
  for (const Case &c : cases) {
    TvoxProjectSettingsDataModul m;
    for (const QString &param : c.extra)
      m.adcConnection().Params().Add(param);
    // Both settings are assigned for each case, even when empty, so that nothing from the case
    // before carries over.
    DBEncryptionMethod() = QString::fromUtf8(c.method);
    DBEncryptionPassword() = QString::fromUtf8(c.password);
    m.PrepareSQLite(fileName);
    EXPECT_EQ(SettingsLines(m.adcConnection().Params()), base + c.expected) << c.name;
  }
}

TEST_F(ProjectSettingsDataModul, PreparingTwiceKeepsOneDatabaseAndOneOptionList)
{
  MakeProgramDatabase(fileName, QString());
  const QString other = folder.filePath(QStringLiteral("other.db"));
  ASSERT_TRUE(QFile::copy(fileName, other));
  TvoxProjectSettingsDataModul module;
  DBEncryptionPassword() = QStringLiteral("pw");
  module.PrepareSQLite(fileName);
  DBEncryptionPassword().clear();
  // The second call has to drop the password, since none is set now, and replace the file instead
  // of adding a second Database entry. The option list is no longer empty, so it is rebuilt and
  // gains its closing semicolon, with temp_store still in it once.
  module.PrepareSQLite(other);
  EXPECT_EQ(SettingsLines(module.adcConnection().Params()),
            (QStringList{"JournalMode=Off", "StringFormat=Unicode", "OpenMode=ReadOnly", "DriverID=SQLiteTest",
                         "Database=" + other, "SQLiteAdvanced=temp_store=MEMORY;"}));
}

TEST_F(ProjectSettingsDataModul, ReadsTheProgramDatabaseWithBoundValuesOnly)
{
  MakeProgramDatabase(fileName, QString());
  auto module = Module();
  ASSERT_TRUE(module->Connect());
  // SQLite reports 2 for MEMORY, which shows that the option reached the engine and not just the
  // parameter list.
  EXPECT_EQ(module->ExecSQLScalar(QStringLiteral("PRAGMA temp_store")).AsInteger(), 2);

  TSQLiteQuery &query = module->adqQuery();
  query.SetSQL(voxProgramDatabaseSQL::SelectProjects);
  query.Open();
  QStringList order;
  for (; !query.Eof(); query.Next())
    order << query.FieldByName(QStringLiteral("ExtID")).AsString() + QLatin1Char(':') +
                 query.FieldByName(QStringLiteral("Description")).AsString();
  // The row inserted second comes first, so the list does not follow the order of insertion.
  EXPECT_EQ(order, (QStringList{"it's:Roads", "A1:Rivers"}));

  query.SetSQL(voxProgramDatabaseSQL::SelectProject);
  query.ParamByName(QStringLiteral("prmExtID")) = Variant(QStringLiteral("A1"));
  query.Open();
  ASSERT_EQ(query.RecordCount(), 1);
  EXPECT_EQ(query.FieldByName(QStringLiteral("Project")).AsString(), QStringLiteral("{\"Chapters\":{}}"));
  // Opening again after changing the parameter runs the query anew. As a bound value the quotes
  // are ordinary characters and no ExtID equals the whole text; pasted into the SQL, they would
  // turn it into a condition that is true for every row.
  query.ParamByName(QStringLiteral("prmExtID")) = Variant(QStringLiteral("A1' OR '1'='1"));
  query.Open();
  EXPECT_EQ(query.RecordCount(), 0);

  query.SetSQL(voxProgramDatabaseSQL::SelectBitmapAndSymbol);
  query.ParamByName(QStringLiteral("prmExtID")) = Variant(QStringLiteral("north"));
  query.Open();
  ASSERT_EQ(query.RecordCount(), 1);
  // Comparing all nine bytes shows that the value is not cut at its final zero.
  EXPECT_EQ(query.FieldByName(QStringLiteral("Resource")).Bytes(), QByteArray("\x89PNG\r\n\x1a\n\x00", 9));

  // The program database is only read.
  EXPECT_EQ(FailureOf([&] { module->ExecSQL(QStringLiteral("DELETE FROM voxProject")); }),
            QStringLiteral("attempt to write a readonly database"));
  // Disconnecting also closes the query that was still open on the connection.
  module->Disconnect();
  EXPECT_FALSE(module->adcConnection().Connected());
  EXPECT_FALSE(query.Active());
}

// Another program holding the program database (a collection tool writing it) delays its reads as it
// delays the layers', both the first read of a connection and a query on an open one; past the
// wait the engine's reason reaches the caller.
TEST_F(ProjectSettingsDataModul, ReadsWaitForAnotherProgramsLockAndNameItPastTheWait)
{
  MakeProgramDatabase(fileName, QString());
  EXPECT_EQ(TvoxProjectSettingsDataModul().adcConnection().BusyTimeoutMs(), SQLiteBusyTimeoutMs);
  {
    // The lock is taken before the module connects, so the first read has to wait for it. That
    // works only while the default wait is longer than the 1500 given to the holder.
    TSQLiteLockHolder holder(fileName, 1500);
    ASSERT_TRUE(holder.Locked());
    auto module = Module();
    ASSERT_TRUE(module->Connect());
    EXPECT_EQ(module->ExecSQLScalar(QStringLiteral("SELECT count(*) FROM voxProject")).AsInteger(), 2);
    EXPECT_TRUE(holder.Released(10000));
  }
  {
    // The order is reversed here: the connection is open before the lock begins, so it is the
    // query that waits.
    auto module = Module();
    ASSERT_TRUE(module->Connect());
    TSQLiteLockHolder holder(fileName, 1500);
    ASSERT_TRUE(holder.Locked());
    TSQLiteQuery &query = module->adqQuery();
    query.SetSQL(voxProgramDatabaseSQL::SelectBitmapAndSymbol);
    query.ParamByName(QStringLiteral("prmExtID")) = Variant(QStringLiteral("north"));
    query.Open();
    EXPECT_EQ(query.RecordCount(), 1);
    EXPECT_TRUE(holder.Released(10000));
  }
  // The holder gets 30000 and the connection waits only 200 ms, so the lock cannot end first and
  // the failure is certain to appear.
  TSQLiteLockHolder holder(fileName, 30000);
  ASSERT_TRUE(holder.Locked());
  auto module = Module();
  // Set before Connect, because connecting already reads the file and runs into the lock.
  module->adcConnection().SetBusyTimeoutMs(200);
  EXPECT_EQ(FailureOf([&] { module->Connect(); }), QStringLiteral("database is locked"));
  EXPECT_FALSE(module->adcConnection().Connected());
}

TEST_F(ProjectSettingsDataModul, AnEncryptedProgramDatabaseOpensWithTheConfiguredKey)
{
  const QString method = QStringLiteral("aes-256:");
  // The quote, the semicolon and the dashes each have a meaning in SQL, so the key opens the file
  // only if it reaches the engine unaltered.
  const QString password = QStringLiteral("s3cr'et;--");
  // The key is the method and the password joined, the same form that PrepareSQLite puts into the
  // Password parameter.
  MakeProgramDatabase(fileName, method + password);

  DBEncryptionMethod() = method;
  DBEncryptionPassword() = password;
  auto module = Module();
  ASSERT_TRUE(module->Connect());
  EXPECT_EQ(module->ExecSQLScalar(QStringLiteral("SELECT count(*) FROM voxProject")).AsInteger(), 2);
  module->Disconnect();

  DBEncryptionPassword() = QStringLiteral("wrong");
  // A changed password needs a newly prepared module, since the parameters are filled in while
  // preparing.
  module = Module();
  const QString failure = FailureOf([&] { module->Connect(); });
  EXPECT_EQ(failure, QStringLiteral("file is encrypted or is not a database"));
  EXPECT_FALSE(module->adcConnection().Connected());

  // With no key at all the engine gives the same message as with a wrong one, so the text does not
  // tell the two apart.
  DBEncryptionMethod().clear();
  DBEncryptionPassword().clear();
  module = Module();
  EXPECT_EQ(FailureOf([&] { module->Connect(); }), QStringLiteral("file is encrypted or is not a database"));
}

TEST_F(ProjectSettingsDataModul, OpensADatabaseKeyedWithTheCommandLineTool)
{
  QProcess tool;
  // With -bail the tool stops at the first error, so that the exit code checked below reveals a
  // failed statement.
  tool.start(QStringLiteral(CARTEVA_SQLCIPHER), {QStringLiteral("-bail"), fileName});
  ASSERT_TRUE(tool.waitForStarted());
  // The key has to be set before the first access to the database. SQL doubles a quote inside a
  // string, so 'pw''x' stands for pw'x, the password set further down.
  tool.write("PRAGMA key = 'aes-256:pw''x';\n"
             ".read " CARTEVA_SOURCE_DIR "/data/carteva.sql\n"
             "INSERT INTO voxProject (ExtID, Description) VALUES ('P1', 'Keyed');\n");
  // The end of the input makes the tool quit; without it the wait below would run into its time
  // limit.
  tool.closeWriteChannel();
  ASSERT_TRUE(tool.waitForFinished());
  ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

  DBEncryptionMethod() = QStringLiteral("aes-256:");
  DBEncryptionPassword() = QStringLiteral("pw'x");
  auto module = Module();
  ASSERT_TRUE(module->Connect());
  // The script is run in full here, so the row is picked by its ExtID instead of relying on the
  // number of projects.
  EXPECT_EQ(module->ExecSQLScalar(QStringLiteral("SELECT Description FROM voxProject WHERE ExtID = 'P1'")).AsString(),
            QStringLiteral("Keyed"));
}

TEST_F(ProjectSettingsDataModul, TheBuildsProgramDatabaseHoldsTheSampleProjectAndItsHatch)
{
  // Replaces the fixture's file name before Module uses it. The test needs the finished database
  // in the build's folder, which the module opens read-only.
  fileName = QStringLiteral(CARTEVA_BIN_DIR "/carteva.db");
  auto module = Module();
  ASSERT_TRUE(module->Connect());
  TSQLiteQuery &query = module->adqQuery();
  query.SetSQL(voxProgramDatabaseSQL::SelectProjects);
  query.Open();
  ASSERT_EQ(query.RecordCount(), 1);
  EXPECT_EQ(query.FieldByName(QStringLiteral("ExtID")).AsString(), QStringLiteral("World"));
  EXPECT_EQ(query.FieldByName(QStringLiteral("Description")).AsString(), QStringLiteral("World"));
  // Checks the names and the order of the columns, so a column added to the query or moved in it
  // shows up here.
  EXPECT_EQ(query.FieldNames(), (QStringList{"IntID", "ExtID", "Description", "Project"}));
  // The one picture is the hatch that the "South America" view fills the countries with.
  EXPECT_EQ(module->ExecSQLScalar(QStringLiteral("SELECT group_concat(ExtID) FROM voxBitmapAndSymbol")).AsString(),
            QStringLiteral("hatch"));
}
