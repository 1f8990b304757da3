/*
 * Checks the helpers that open, probe and describe database connections. The fixture writes an
 * SQLite file through the program's engine and reads it back over ODBC, so the layer and table
 * lookups run against a real store. Two connection subclasses override DoConnect to force a first
 * failure or an abort at a known moment. A message recorder stands in for the dialogs, which lets
 * the tests tell a reported failure from a silent one. The remaining tests compare connection
 * texts as they are built, remembered, matched and turned into ODBC form.
 */
#include "services/voxConnectionUtils.h"

#include "app/voxAppHelper.h"
#include "app/voxCipher.h"
#include "app/voxMessageDialog.h"
#include "app/voxPleaseWaitForm.h"
#include "platform/db/AdConnection.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/OdbcDrivers.h"
#include "platform/db/SqlConnection.h"
#include "services/voxLayerKinds.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The path is fixed at build time from the binary folder, so the engine library has to be there
// before the SQLite connections here can open.
const QString ConnectionTestEngine = QStringLiteral(CARTEVA_BIN_DIR "/voxDB.so");

// An SQLite connection over the program's own engine.
void MakeSQLiteConnection(TADConnection &AConnection, const QString &ADatabase)
{
  AConnection.VendorLib = ConnectionTestEngine;
  AConnection.Params().SetText(QStringLiteral("DriverID=SQLite\nDatabase=") + ADatabase);
}

// A store database made through the program's engine, read through ODBC's own SQLite driver.
class SQLStoreDatabase : public ::testing::Test
{
protected:
  // Runs before each test of the fixture; a failed ASSERT here also keeps the test body from
  // running.
  void SetUp() override
  {
    ASSERT_TRUE(folder.isValid());
    path = folder.filePath(QStringLiteral("store.db"));
    MakeSQLiteConnection(engine, path);
    engine.ExecSQL(QStringLiteral("CREATE TABLE zazGISLayerSQL (NAME TEXT)"));
    engine.ExecSQL(QStringLiteral("INSERT INTO zazGISLayerSQL VALUES ('roads')"));
    // The doubled quote is SQL's escape: the stored name is o'brien.
    engine.ExecSQL(QStringLiteral("INSERT INTO zazGISLayerSQL VALUES ('o''brien')"));
    // A plain table for the existence tests, and the one that the DROP TABLE texts name.
    engine.ExecSQL(QStringLiteral("CREATE TABLE x (a INTEGER)"));
    ado.SetConnectionString(QStringLiteral("Driver=SQLite3;Database=") + path);
  }

  // Members are destroyed in reverse order, so both connections are gone before the folder removes
  // itself and the database file.
  QTemporaryDir folder;
  QString path;
  TADConnection engine;  // stays open while ODBC reads the same file
  TADOConnection ado;
};

// Opens by failing the first time: a probe that fails once, then works.
class TFlakyConnection : public TADConnection
{
public:
  // Counts the calls of DoConnect, the failing one included.
  int Attempts = 0;

protected:
  void DoConnect() override
  {
    // The counter goes up before the comparison: call 1 throws without reaching the engine, call 2
    // sees the value 2 and really connects.
    if (++Attempts == 1)
      throw EDatabaseError(QStringLiteral("first attempt fails"));
    TADConnection::DoConnect();
  }
};

// Presses Abort in the please-wait window while the connection is being opened.
class TAbortingConnection : public TADConnection
{
public:
  // Proves that the window was found and clicked, so an aborted result can't come from something
  // else.
  bool Pressed = false;

protected:
  void DoConnect() override
  {
    // With no active modal window the cast gives null and the connection opens as usual.
    if (auto *form = dynamic_cast<TvoxPleaseWaitForm *>(QApplication::activeModalWidget())) {
      form->btnAbort->click();
      Pressed = true;
    }
    // The opening goes on after the click, so the abort has to win even where the database itself
    // would have opened.
    TADConnection::DoConnect();
  }
};

} // namespace

TEST_F(SQLStoreDatabase, LayerNamesInTheStore)
{
  // Collects the message boxes, so a test can check what was reported, or that nothing was.
  TvoxMessageDialogRecorder boxes;
  EXPECT_TRUE(LayerExistsInSQLStore(&ado, QStringLiteral("roads"), sltLayerTypeVector));
  // The name reaches the function with a single quote and has to match the stored row, which needs
  // the quote escaped in the query.
  EXPECT_TRUE(LayerExistsInSQLStore(&ado, QStringLiteral("o'brien"), sltLayerTypeVector));
  EXPECT_FALSE(LayerExistsInSQLStore(&ado, QStringLiteral("rivers"), sltLayerTypeVector));
  // Pasted unescaped into a condition, this text would be true for each row and the answer would
  // turn to true. Taken as a name, it matches nothing.
  EXPECT_FALSE(LayerExistsInSQLStore(&ado, QStringLiteral("roads' OR '1'='1"), sltLayerTypeVector));
  // The pixel store's catalogue is missing: not found, and nothing to report.
  EXPECT_FALSE(LayerExistsInSQLStore(&ado, QStringLiteral("roads"), sltLayerTypePixel));
  // The vector catalogue does hold roads, so this kind is not a search through both stores.
  EXPECT_FALSE(LayerExistsInSQLStore(&ado, QStringLiteral("roads"), sltLayerTypeAll));
  // Other connection kinds are not read.
  EXPECT_FALSE(LayerExistsInSQLStore(&engine, QStringLiteral("roads"), sltLayerTypeVector));

  TSQLConnection dbx;
  // DriverName stays unset; the ODBC driver comes from the parameter list instead.
  dbx.Params().SetText(QStringLiteral("Driver=SQLite3\nDatabase=") + path);
  EXPECT_TRUE(LayerExistsInSQLStore(&dbx, QStringLiteral("roads"), sltLayerTypeVector));
  // Adds the text of an unexpected box to the failure, where a bare count would hide the reason.
  for (const auto &box : boxes.Records())
    ADD_FAILURE() << box.Text.toStdString();
}

TEST_F(SQLStoreDatabase, TableTestsQuoteTheName)
{
  TvoxMessageDialogRecorder boxes;
  EXPECT_TRUE(TableExistsAdo(&ado, QStringLiteral("x")));
  EXPECT_TRUE(TableExistsAdo(&ado, QStringLiteral("zazGISLayerSQL")));
  EXPECT_FALSE(TableExistsAdo(&ado, QStringLiteral("nope")));
  // The closing bracket would end a bracketed name early and let the rest run as a statement. The
  // later check that x still exists shows that the DROP did not run.
  EXPECT_FALSE(TableExistsAdo(&ado, QStringLiteral("a]; DROP TABLE x; --")));
  EXPECT_FALSE(TableExistsAdo(&ado, QString()));
  EXPECT_TRUE(TableExistsAdo(&ado, QStringLiteral("x")));
  // The lookups over ODBC must not disturb the engine's own open connection to the same file.
  EXPECT_EQ(engine.Connected(), true);

  TSQLConnection dbx;
  dbx.Params().SetText(QStringLiteral("Driver=SQLite3\nDatabase=") + path);
  EXPECT_TRUE(TableExistsDbx(&dbx, QStringLiteral("x")));
  EXPECT_FALSE(TableExistsDbx(&dbx, QStringLiteral("x]; DROP TABLE x")));
  EXPECT_TRUE(TableExistsDbx(&dbx, QStringLiteral("x")));
  // A table that is missing is an ordinary answer and raises no box.
  EXPECT_TRUE(boxes.Records().empty());
}

TEST(ConnectionUtils, FailedConnectionsAreReported)
{
  TvoxMessageDialogRecorder boxes;
  TADOConnection dead;
  // The driver does not exist, so opening fails at once. The password is there to check that it
  // stays out of the message.
  dead.SetConnectionString(QStringLiteral("Driver=CartevaNoSuchDriver;Database=x;Password=Hidden1"));
  EXPECT_FALSE(LayerExistsInSQLStore(&dead, QStringLiteral("roads"), sltLayerTypeVector));
  EXPECT_FALSE(TableExistsAdo(&dead, QStringLiteral("x")));
  // Each of the two lookups reports its own failed connection, so two calls give two boxes.
  ASSERT_EQ(boxes.Records().size(), 2u);
  for (const TvoxRecordedDialog &box : boxes.Records()) {
    EXPECT_TRUE(box.Text.startsWith(QStringLiteral("Can't connect to database! ["))) << box.Text.toStdString();
    EXPECT_EQ(box.DlgType, mtError);
    EXPECT_FALSE(box.Text.contains(QStringLiteral("Hidden1")));
  }

  // A server that does not answer (nothing listens on port 1) fails; it does not hang.
  TADOConnection noServer;
  noServer.SetConnectionString(QStringLiteral("Provider=SQLOLEDB;Data Source=127.0.0.1;Port=1;Initial Catalog=gis"));
  QString message;
  // CheckConnected hands the error text back through its last parameter. The flag before it
  // chooses the please-wait window, which is off here.
  EXPECT_EQ(TCustomConnectionHelper::CheckConnected(&noServer, false, message), voxConnectionFailed);
  EXPECT_FALSE(message.isEmpty());

  // Drops the boxes recorded so far, so the single one counted next belongs to voxOpen.
  boxes.Clear();
  EXPECT_EQ(TCustomConnectionHelper::voxOpen(&dead, false), voxConnectionFailed);
  ASSERT_EQ(boxes.Records().size(), 1u);
  EXPECT_EQ(boxes.Records()[0].Buttons, TMsgDlgButtons(mbClose));
  EXPECT_FALSE(dead.Connected());
}

TEST(ConnectionUtils, AnAdoConnectionWithoutAStringIsNotTried)
{
  TvoxMessageDialogRecorder boxes;
  TADOConnection empty;
  // Without a connection string voxOpen returns failure and shows no box, unlike the failed driver
  // in the test above.
  EXPECT_EQ(TCustomConnectionHelper::voxOpen(&empty, false), voxConnectionFailed);
  EXPECT_TRUE(boxes.Records().empty());
  QString message = QStringLiteral("earlier");
  EXPECT_EQ(TCustomConnectionHelper::CheckConnected(&empty, false, message), voxConnectionFailed);
  // The old text is left alone: nothing was tried, so there is no new error to give.
  EXPECT_EQ(message, QStringLiteral("earlier"));
  EXPECT_FALSE(TableExistsAdo(&empty, QStringLiteral("x")));
  ASSERT_EQ(boxes.Records().size(), 1u);
  // The table lookup still reports, but with no error text there are no square brackets after the
  // sentence.
  EXPECT_EQ(boxes.Records()[0].Text, QStringLiteral("Can't connect to database! "));
}

TEST(ConnectionUtils, ProbeRetriesOnce)
{
  QTemporaryDir folder;
  TFlakyConnection flaky;
  MakeSQLiteConnection(flaky, folder.filePath(QStringLiteral("flaky.db")));
  // Starts with an old text, so success is seen to clear it.
  QString message = QStringLiteral("earlier");
  EXPECT_EQ(TCustomConnectionHelper::CheckConnected(&flaky, false, message), voxConnectionDone);
  // The first attempt throws and the second connects, so one probe makes two attempts and the
  // first error does not reach the caller.
  EXPECT_EQ(flaky.Attempts, 2);
  EXPECT_TRUE(message.isEmpty());

  TADConnection broken;
  // SQLite can create a missing file but not the missing folders above it, so the retry fails as
  // well.
  MakeSQLiteConnection(broken, folder.filePath(QStringLiteral("no/such/folder.db")));
  EXPECT_EQ(TCustomConnectionHelper::CheckConnected(&broken, false, message), voxConnectionFailed);
  EXPECT_FALSE(message.isEmpty());
  EXPECT_FALSE(broken.Connected());
}

TEST(ConnectionUtils, BehindThePleaseWaitWindow)
{
  TvoxMessageDialogRecorder boxes;
  QTemporaryDir folder;
  TADConnection sqlite;
  MakeSQLiteConnection(sqlite, folder.filePath(QStringLiteral("wait.db")));
  EXPECT_EQ(TCustomConnectionHelper::voxOpen(&sqlite, true), voxConnectionDone);
  EXPECT_TRUE(sqlite.Connected());
  QString message = QStringLiteral("earlier");
  // The connection is already open from the call above; the probe has to accept that and still
  // clear the message.
  EXPECT_EQ(TCustomConnectionHelper::CheckConnected(&sqlite, true, message), voxConnectionDone);
  EXPECT_TRUE(message.isEmpty());

  TADOConnection empty;
  // The window does not change the rule for an empty connection string: failure, and no box.
  EXPECT_EQ(TCustomConnectionHelper::voxOpen(&empty, true), voxConnectionFailed);
  EXPECT_TRUE(boxes.Records().empty());
}

TEST(ConnectionUtils, AbortingThePleaseWaitWindow)
{
  QTemporaryDir folder;
  {
    TAbortingConnection opening;
    MakeSQLiteConnection(opening, folder.filePath(QStringLiteral("abort.db")));
    // Aborting has its own result, apart from failure, and leaves the connection closed.
    EXPECT_EQ(TCustomConnectionHelper::voxOpen(&opening, true), voxConnectionAborted);
    EXPECT_TRUE(opening.Pressed);
    EXPECT_FALSE(opening.Connected());
  }
  {
    TAbortingConnection checking;
    MakeSQLiteConnection(checking, folder.filePath(QStringLiteral("abort.db")));
    QString message;
    EXPECT_EQ(TCustomConnectionHelper::CheckConnected(&checking, true, message), voxConnectionAborted);
    // CheckConnected also puts the abort into words, as its callers get a message along with the
    // result.
    EXPECT_EQ(message, QStringLiteral("User abort."));
    EXPECT_FALSE(checking.Connected());
  }
  // Abandoned workers end and free themselves.
  for (int i = 0; i < 20; ++i) {
    // Twenty rounds of 5 ms give the workers at least 100 ms to finish.
    QThread::msleep(5);
    QCoreApplication::processEvents();
    // Outside a running event loop processEvents does not carry out deferred deletions, so they
    // are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST(ConnectionUtils, ConnectionTexts)
{
  const QString mask = voxAppHelper().AESEncryptionMask();
  TADOConnection ado;
  struct TCase
  {
    const char *ConnectionString;
    const char *User;
    const char *Password;
    const char *Expected;
  };
  // The application name is set to the expected one whether the string had none or named Other. A
  // user already present is replaced where it stands (case 4, ahead of the application name),
  // while a new user and password go to the end (case 3).
  const TCase cases[] = {
      {"Provider=SQLOLEDB;Data Source=srv", "", "",
       "Provider=SQLOLEDB\r\nData Source=srv\r\nApplication Name=test_services\r\n"},
      {"Provider=SQLOLEDB;application name=Other;", "", "", "Provider=SQLOLEDB\r\nApplication Name=test_services\r\n"},
      {"Provider=SQLOLEDB", "bob", "pw", "Provider=SQLOLEDB\r\nApplication Name=test_services\r\nUSER ID=bob\r\nPASSWORD=pw\r\n"},
      {"Provider=SQLOLEDB;User ID=old", "bob", "", "Provider=SQLOLEDB\r\nUSER ID=bob\r\nApplication Name=test_services\r\n"},
  };
  for (const TCase &c : cases) {
    ado.SetConnectionString(QString::fromLatin1(c.ConnectionString));
    const auto cipher = [&](const char *APlain) {
      // An empty credential is passed on as an empty string, not as the cipher of one; that is
      // what leaves the USER ID and PASSWORD lines out of the first case.
      return *APlain ? EncryptStringAES(mask, QString::fromLatin1(APlain)) : QString();
    };
    QString text;
    BuildADOConnectionString(&ado, cipher(c.User), cipher(c.Password), text);
    EXPECT_EQ(text, QString::fromLatin1(c.Expected)) << c.ConnectionString;
  }

  ado.SetConnectionString(QStringLiteral("Provider=SQLOLEDB;Data Source=srv;Password=secret;PWD=other"));
  RememberLastADOConnection(&ado);
  // Both spellings of the password, Password and PWD, are dropped before the string is remembered,
  // and the application name is added.
  EXPECT_EQ(LastADOConnectionString(), QStringLiteral("Provider=SQLOLEDB;Data Source=srv;Application Name=test_services;"));

  TADConnection sqlite;
  // A path left from before must be cleared when the connection names no database, and likewise
  // for a null connection below.
  QString path = QStringLiteral("stale");
  GetSQLiteDatabasePath(&sqlite, path);
  EXPECT_TRUE(path.isEmpty());
  sqlite.Params().SetText(QStringLiteral("DriverID=SQLite\nDatabase=/data/gis.db"));
  GetSQLiteDatabasePath(&sqlite, path);
  EXPECT_EQ(path, QStringLiteral("/data/gis.db"));
  GetSQLiteDatabasePath(nullptr, path);
  EXPECT_TRUE(path.isEmpty());
}

TEST(ConnectionUtils, SameAdoConnectionStrings)
{
  struct TCase
  {
    const char *A;
    const char *B;
    bool Same;
  };
  // The order of the parts, the case of keys and a closing semicolon do not matter, and Server,
  // Database, UID and PWD count as their longer forms. Values ignore case except for the password:
  // Secret and secret differ. A part present on one side alone makes the strings differ, and a
  // semicolon inside quotes belongs to the value.
  const TCase cases[] = {
      {"Provider=SQLOLEDB;Data Source=srv", "Provider=SQLOLEDB;Data Source=srv", true},
      {"Provider=SQLOLEDB;Data Source=SRV", "provider=sqloledb;data source=srv", true},
      {"Data Source=srv;Initial Catalog=gis", "Initial Catalog=gis;Data Source=srv;", true},
      {"Data Source=srv;Initial Catalog=gis;User ID=bob", "Server=srv;Database=gis;UID=BOB", true},
      {"Data Source=srv;Password=Secret", "Data Source=srv;PWD=Secret", true},
      {"Data Source=srv;Password=Secret", "Data Source=srv;Password=secret", false},
      {"Data Source=srv", "Data Source=srv;Initial Catalog=gis", false},
      {"Data Source=srv;Initial Catalog=a", "Data Source=srv;Initial Catalog=b", false},
      {"Data Source=\"a;b\"", "Data Source=\"A;B\"", true},
  };
  for (const TCase &c : cases)
    EXPECT_EQ(SameADOConnectionString(QString::fromLatin1(c.A), QString::fromLatin1(c.B)), c.Same) << c.A << " | " << c.B;
}

TEST(ConnectionUtils, OdbcTextsOfTheConnectionKinds)
{
  // Parts without an ODBC counterpart, such as Persist Security Info, are left out. A value
  // holding a brace is wrapped in braces with the closing one doubled: a}b becomes {a}}b}.
  EXPECT_EQ(ConnectionStringToOdbc(QStringLiteral(
                "Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=srv;Initial Catalog=gis;User ID=bob;"
                "Password=a}b;Application Name=x")),
            QStringLiteral("DRIVER=FreeTDS;Server=srv;Database=gis;UID=bob;PWD={a}}b};APP=x;"));
  // The quotes are taken off and braces take over protecting the semicolon. Without a Provider no
  // DRIVER part is written.
  EXPECT_EQ(ConnectionStringToOdbc(QStringLiteral("Data Source=srv;Password=\"p;w}\"")),
            QStringLiteral("Server=srv;PWD={p;w}}};"));
  // A port written after a comma moves into a part of its own, without the space.
  EXPECT_EQ(ConnectionStringToOdbc(QStringLiteral("Data Source=srv, 1433")), QStringLiteral("Server=srv;Port=1433;"));

  TSQLConnection dbx;
  dbx.DriverName = QStringLiteral("MSSQL");
  dbx.Params().SetText(QStringLiteral("HostName=srv\nDatabase=gis\nUser_Name=bob\nPassword=pw\nBlobSize=-1"));
  // BlobSize is a setting of the connection component and does not reach the ODBC text.
  EXPECT_EQ(dbx.OdbcConnectionString(), QStringLiteral("DRIVER=FreeTDS;Server=srv;Database=gis;UID=bob;PWD=pw;"));

  // The dependencies install FreeTDS, the driver that serves SQL Server, beside the SQLite driver.
  EXPECT_TRUE(OdbcInstalledDrivers().contains(QStringLiteral("SQLite3")));
  EXPECT_TRUE(IsADOAvailable());
}
