/*
 * Checks how a list shares open connections: which requests get the same connection, how
 * references are counted, when a connection closes and what its key may contain. The tests of
 * OpenAny pass a factory for TCountingConnection, so opens and closes show in static counters
 * without a database; the fixture sets the counters to zero before each test. The key tests call
 * the static key builders directly, and the ODBC test opens a real SQLite file. An open that finds
 * its key adds a reference, and each close takes one away until the last closes the connection.
 */
#include "gis/core/GisException.h"
#include "gis/sources/GisSharedConnections.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlConnection.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Counts its opens and closes; fails to open while Params say Fail=1.
class TCountingConnection : public TGIS_AnyConnection
{
public:
  // Static because the list makes the connections itself through the factory; the counts can also
  // be read after the list has dropped a connection.
  static inline int opens = 0;
  static inline int closes = 0;

  void Open() override
  {
    // Counted before the check for failure, so a refused open counts too.
    // FailedOpenLeavesTheListAsItWas relies on this when it expects 2.
    ++opens;
    if (Params.Values(QStringLiteral("Fail")) == QLatin1String("1"))
      throw EGIS_Exception(QStringLiteral("0085 Can not connect to SQL based layer: %s"), QStringLiteral("down"), 0);
  }
  void Close() override { ++closes; }
};

class GisSharedConnections : public ::testing::Test
{
protected:
  void SetUp() override { TCountingConnection::opens = TCountingConnection::closes = 0; }

  // User and path are fixed, so password and schema are what can tell two requests apart. The
  // parameters reach the connection but do not decide sharing, as KeysOfAnyConnection shows.
  TGIS_AnyConnection *Open(const QString &password, const QString &schema, const TStringList &params = {})
  {
    return list.OpenAny(QStringLiteral("u"), password, QStringLiteral("/data/a.sqlite"), schema, params,
                        GisMakeAnyConnection<TCountingConnection>);
  }

  TGIS_SharedConnections list;
};

} // namespace

TEST_F(GisSharedConnections, CountsReferencesAndClosesWithTheLast)
{
  TGIS_AnyConnection *first = Open(QStringLiteral("p"), QString());
  EXPECT_EQ(Open(QStringLiteral("p"), QString()), first);
  EXPECT_EQ(Open(QStringLiteral("p"), QString()), first);
  EXPECT_EQ(TCountingConnection::opens, 1);
  EXPECT_EQ(list.RefCount(first), 3);

  // Two of three references go and the connection stays open; only the third close calls Close and
  // removes the entry.
  list.CloseAny(first);
  list.CloseAny(first);
  EXPECT_EQ(list.RefCount(first), 1);
  EXPECT_EQ(TCountingConnection::closes, 0);
  list.CloseAny(first);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(TCountingConnection::closes, 1);
  list.CloseAny(first);  // no longer in the list: nothing happens
  list.CloseAny(nullptr);
  EXPECT_EQ(TCountingConnection::closes, 1);
}

TEST_F(GisSharedConnections, CloseBeforeAnyOpenDoesNothing)
{
  // This connection never came from the list, so CloseAny must leave it alone: being listed
  // decides, not merely being a valid pointer.
  TCountingConnection stray;
  list.CloseAny(&stray);
  list.CloseADO(nullptr);
  list.CloseDBX(nullptr);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(TCountingConnection::closes, 0);
}

TEST_F(GisSharedConnections, FailedOpenLeavesTheListAsItWas)
{
  const TStringList failing{QStringLiteral("Fail=1")};
  // A failed open must leave no entry, or the second call would find the key and return a
  // connection that never opened. The parameters are not in the key, so the successful open at the
  // end asks for the very key that failed before.
  EXPECT_THROW(Open(QStringLiteral("p"), QString(), failing), EGIS_Exception);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_THROW(Open(QStringLiteral("p"), QString(), failing), EGIS_Exception);
  EXPECT_EQ(TCountingConnection::opens, 2);  // tried again
  EXPECT_NE(Open(QStringLiteral("p"), QString()), nullptr);
  EXPECT_EQ(list.Count(), 1);
}

TEST_F(GisSharedConnections, KeysOfAnyConnection)
{
  struct Case
  {
    const char *what;
    const char *password;
    const char *schema;
    const char *param;
    bool shared;
  };
  // Each row is compared with a connection opened with password "p", schema "main" and parameter
  // "Layer=a". An empty schema here is replaced by "main" below, so the first row differs in its
  // parameters alone.
  const Case cases[] = {
      {"other parameters", "p", "", "Layer=b", true},
      {"schema in other case", "p", "MAIN", "", true},
      {"another schema", "p", "aux", "", false},
      {"password in other case", "P", "", "", false},
      {"another password", "q", "", "", false},
  };
  for (const Case &c : cases) {
    // A new list for each row, so that no connection from an earlier row can be matched.
    TGIS_SharedConnections fresh;
    TGIS_AnyConnection *base = fresh.OpenAny(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("/d.sqlite"),
                                             QStringLiteral("main"), TStringList{QStringLiteral("Layer=a")},
                                             GisMakeAnyConnection<TCountingConnection>);
    TGIS_AnyConnection *other = fresh.OpenAny(
        QStringLiteral("u"), QLatin1String(c.password), QStringLiteral("/d.sqlite"),
        QLatin1String(c.schema).isEmpty() ? QStringLiteral("main") : QLatin1String(c.schema),
        TStringList{QLatin1String(c.param)}, GisMakeAnyConnection<TCountingConnection>);
    EXPECT_EQ(base == other, c.shared) << c.what;
  }
}

TEST_F(GisSharedConnections, KeysNeverHoldThePassword)
{
  const QString any = TGIS_SharedConnections::AnyKey(QStringLiteral("u"), QStringLiteral("Secret7"),
                                                     QStringLiteral("/d.sqlite"), QString());
  const QString ado = TGIS_SharedConnections::AdoKey(QStringLiteral("Provider=SQLOLEDB;PWD=Secret7;Data Source=x"),
                                                     QStringLiteral("u"), QStringLiteral("Secret7"));
  const QString dbx = TGIS_SharedConnections::DbxKey(QStringLiteral("MSSQL"), QString(), QString(), QString(), false,
                                                     TStringList{QStringLiteral("Password=Secret7")});
  // The password came in as an argument, inside the connection string and as a parameter. The
  // search ignores case because key text is put in upper case, which would hide a leaked password
  // from an exact search.
  for (const QString &key : {any, ado, dbx})
    EXPECT_FALSE(key.contains(QStringLiteral("SECRET7"), Qt::CaseInsensitive)) << key.toStdString();
}

TEST_F(GisSharedConnections, JetDataSourcesBecomeAbsolute)
{
  // The key loses the surrounding quotes, turns to upper case and has the relative file name
  // replaced by a path that starts at the root.
  const QString key = TGIS_SharedConnections::AdoKey(
      QStringLiteral("\"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=world.mdb\""), QString(), QString());
  EXPECT_TRUE(key.startsWith(QStringLiteral("PROVIDER=MICROSOFT.JET.OLEDB.4.0;DATA SOURCE=/"))) << key.toStdString();
  EXPECT_TRUE(key.contains(QStringLiteral("/WORLD.MDB"))) << key.toStdString();
}

TEST_F(GisSharedConnections, OdbcConnectionsShareByTheirTexts)
{
  // Through the SQLite ODBC driver Debian registers as "SQLite3".
  QTemporaryDir dir;
  const QString database = dir.filePath(QStringLiteral("odbc.db"));
  const QString text = QStringLiteral("Driver=SQLite3;Database=") + database;
  TADOConnection *ado = list.OpenADO(text + QStringLiteral(";PWD=Key"), QString(), QString(), 0);
  ASSERT_NE(ado, nullptr);
  EXPECT_TRUE(ado->Connected());
  // Outer blanks and the case of the keywords differ, yet the connection is shared. The value of
  // PWD keeps its case: "key" instead of "Key" below opens another one.
  EXPECT_EQ(list.OpenADO(QStringLiteral("  DRIVER=SQLite3;DATABASE=") + database + QStringLiteral(";pwd=Key  "),
                         QString(), QString(), 0),
            ado);
  TADOConnection *otherPassword = list.OpenADO(text + QStringLiteral(";PWD=key"), QString(), QString(), 0);
  EXPECT_NE(otherPassword, ado);
  EXPECT_EQ(list.RefCount(ado), 2);

  const TStringList params{QStringLiteral("Driver=SQLite3"), QStringLiteral("Database=") + database};
  // The driver name is compared without its blanks and case, so " SQLite " and "sqlite" share. The
  // boolean argument belongs to the key: true gives a separate connection.
  TSQLConnection *dbx = list.OpenDBX(QStringLiteral(" SQLite "), QString(), QString(), QString(), false, params);
  ASSERT_NE(dbx, nullptr);
  EXPECT_TRUE(dbx->Connected());
  EXPECT_EQ(list.OpenDBX(QStringLiteral("sqlite"), QString(), QString(), QString(), false, params), dbx);
  EXPECT_NE(list.OpenDBX(QStringLiteral("sqlite"), QString(), QString(), QString(), true, params), dbx);
  TStringList withPassword = params;
  withPassword.Add(QStringLiteral("Password=a"));
  TSQLConnection *first = list.OpenDBX(QStringLiteral("sqlite"), QString(), QString(), QString(), false, withPassword);
  // Replaces the value in the same list, so the two requests differ only by "a" and "A" in the
  // password.
  withPassword.SetValues(QStringLiteral("Password"), QStringLiteral("A"));
  EXPECT_NE(list.OpenDBX(QStringLiteral("sqlite"), QString(), QString(), QString(), false, withPassword), first);

  // Two closes answer the two opens that returned this connection. RefCount then gives 0 for a
  // connection no longer listed, and the one with the other password keeps its own reference.
  list.CloseADO(ado);
  list.CloseADO(ado);
  EXPECT_EQ(list.RefCount(ado), 0);
  EXPECT_EQ(list.RefCount(otherPassword), 1);
}
