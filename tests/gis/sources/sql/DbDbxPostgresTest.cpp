/*
 * Writes, reads and reconnects through the dbExpress engine on a running PostgreSQL server, with
 * Psql as the independent reader. Connector builds the parameter list, and Engine turns it into a
 * connected engine whose statements are gathered in executed. Writing here takes one
 * sqlUpdateStart with a SELECT, then append, set and post for each row. The server is shared, so
 * the test that stops it starts it again.
 */
#include "gis/core/GisException.h"
#include "gis/sources/sql/GisDbDbx.h"
#include "platform/db/SqlConnection.h"
#include "platform/rtl/StringList.h"
#include "tests/support/PostgresServerEnvironment.h"

#include <gtest/gtest.h>

// What the dbExpress engine does on the test PostgreSQL server in particular: the text-parameter
// mode of the PostgreSQL dialect, credentials, and a server that stops while connected.

namespace {

class GisDbDbxPostgres : public ::testing::Test
{
protected:
  void SetUp() override
  {
    const QString error = server().Start();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  }

  static TPostgresServerEnvironment &server() { return TPostgresServerEnvironment::Get(); }

  // Builds Name=Value entries for the ODBC driver. The password entry is left out when the
  // password is empty, as it is for the default user.
  static TStringList Connector(const QString &user = QLatin1String(kTestPgUser), const QString &password = QString())
  {
    TStringList params;
    params.Add(QStringLiteral("DriverName=Odbc"));
    params.Add(QStringLiteral("Driver=PostgreSQL Unicode"));
    // The host is given as a folder: the PostgreSQL client library takes a host that starts with a
    // slash as the place of a Unix socket.
    params.Add(QStringLiteral("HostName=") + server().SocketFolder());
    params.Add(QStringLiteral("Port=%1").arg(server().Port()));
    params.Add(QStringLiteral("Database=") + QLatin1String(kTestPgDatabase));
    params.Add(QStringLiteral("User_Name=") + user);
    if (!password.isEmpty())
      params.Add(QStringLiteral("Password=") + password);
    return params;
  }

  std::unique_ptr<TGIS_DbDbx> Engine(const QString &dialect, const TStringList &connector = Connector())
  {
    auto engine = std::make_unique<TGIS_DbDbx>();
    engine->SetCurrentSQLDialect(dialect);
    // The callback points into the fixture, so the engine must be gone before the test ends.
    engine->SetOnSQLExecute([this](const QString &text) { executed << text; });
    engine->sqlConnect(connector);
    return engine;
  }

  QStringList executed;
};

} // namespace

TEST_F(GisDbDbxPostgres, TextParameterModeStoresValuesUnchanged)
{
  server().Psql(QStringLiteral("DROP TABLE IF EXISTS dbx_text; CREATE TABLE dbx_text (id integer, note varchar(40))"));
  const QString texts[] = {QStringLiteral("O'Brien"), QStringLiteral("C:\\temp\\new\\x27"),
                           QStringLiteral("'); DROP TABLE dbx_text; --")};
  std::unique_ptr<TGIS_DbDbx> engine = Engine(QStringLiteral("POSTGRESQL"));
  // Switched on by hand here, after the connect, so the test does not depend on what the dialect
  // chooses.
  engine->SetUseTextParameters(true);
  // Called once before the appends, with a query that finds no rows but names the table to be
  // written.
  engine->sqlUpdateStart(0, QStringLiteral("SELECT * FROM dbx_text WHERE 1=0"));
  int id = 0;
  for (const QString &text : texts) {
    // The markers carry the names that sqlTableSetField uses below, so the two have to agree.
    engine->sqlTableAppend(0, QStringLiteral("INSERT INTO dbx_text (id, note) VALUES (:id, :note)"));
    engine->sqlTableSetField(0, QStringLiteral("id"), Variant(++id), 0);
    engine->sqlTableSetField(0, QStringLiteral("note"), Variant(text), 0);
    engine->sqlTablePost(0);
  }
  // Psql sees the rows although the test calls no commit and leaves the slot open.
  EXPECT_EQ(server().Psql(QStringLiteral("SELECT note FROM dbx_text ORDER BY id")),
            QStringList(std::begin(texts), std::end(texts)).join(QLatin1Char('\n')));
  EXPECT_TRUE(executed.filter(QStringLiteral("O'Brien")).isEmpty());
}

TEST_F(GisDbDbxPostgres, AWrongPasswordIsRefusedAndNeverShown)
{
  std::unique_ptr<TGIS_DbDbx> right =
      Engine(QString(), Connector(QLatin1String(kTestPgPasswordUser), QLatin1String(kTestPgPassword)));
  // Fatal, because the next line goes through the pointer.
  ASSERT_NE(right->Connection(), nullptr);
  EXPECT_TRUE(right->Connection()->Connected());
  const QString wrong = QStringLiteral("Wrong-Secret-42");
  try {
    Engine(QString(), Connector(QLatin1String(kTestPgPasswordUser), wrong));
    ADD_FAILURE() << "connected with a wrong password";
  } catch (const EGIS_Exception &error) {
    EXPECT_TRUE(error.Message().startsWith(QStringLiteral("0085"))) << error.Message().toStdString();
    EXPECT_TRUE(error.Message().contains(QStringLiteral("password authentication failed")))
        << error.Message().toStdString();
    EXPECT_FALSE(error.Message().contains(wrong));
  }
}

// The engine is disconnected explicitly after the loss, and the same object then connects again.
TEST_F(GisDbDbxPostgres, AStoppedServerFailsTheQueryAndTheEngineConnectsAgain)
{
  std::unique_ptr<TGIS_DbDbx> engine = Engine(QString());
  engine->sqlQueryOpen(QStringLiteral("SELECT 1 AS one"), 0);
  EXPECT_EQ(engine->sqlQueryGetField(QStringLiteral("one"), 0).AsInteger(), 1);
  server().Stop();
  try {
    // A different text from the open query, so that the engine has to go to the server.
    engine->sqlQueryOpen(QStringLiteral("SELECT 2 AS two"), 0);
    ADD_FAILURE() << "a query ran without a server";
  } catch (const EGIS_Exception &error) {
    EXPECT_TRUE(error.Message().startsWith(QStringLiteral("0171"))) << error.Message().toStdString();
  }
  try {
    engine->sqlDisconnect();
  } catch (const EGIS_Exception &) {
    // Closing a connection whose server has gone may report it; the engine is disconnected anyway.
  }
  // Must hold whether or not the disconnect threw, since the engine is used again below.
  EXPECT_EQ(engine->Connection(), nullptr);
  // The server is still down, so connecting fails; the failed attempt must not spoil the one after
  // the restart.
  EXPECT_THROW(engine->sqlConnect(Connector()), EGIS_Exception);
  ASSERT_TRUE(server().Start().isEmpty());
  engine->sqlConnect(Connector());
  engine->sqlQueryOpen(QStringLiteral("SELECT 2 AS two"), 0);
  EXPECT_EQ(engine->sqlQueryGetField(QStringLiteral("two"), 0).AsInteger(), 2);
}
