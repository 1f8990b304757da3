#include "gis/core/GisException.h"
#include "gis/sources/sql/GisSharedConnections.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlConnection.h"
#include "tests/support/PostgresServerEnvironment.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>

namespace {

// Counts its opens and closes; fails to open while Params say Fail=1.
class TCountingConnection : public TGIS_AnyConnection
{
public:
  // Static because the list creates the connection objects itself, and the tests read the totals
  // without holding an object.
  static inline int opens = 0;
  static inline int closes = 0;

  void Open() override
  {
    // Counted before the failure, so attempts that fail are included.
    ++opens;
    if (Params.Values(QStringLiteral("Fail")) == QLatin1String("1"))
      throw EGIS_Exception(QStringLiteral("0085 Can not connect to SQL based layer: %s"), QStringLiteral("down"), 0);
  }
  void Close() override { ++closes; }
};

// A connection whose open (Params Gate=open) or close (Gate=close) waits until the gate is
// released, as a server that is slow to answer a login or a logout: counts its opens.
class TGatedConnection : public TGIS_AnyConnection
{
public:
  // The lock guards released and waiting. The counter opens is atomic instead, because Open raises
  // it without taking the lock.
  static inline std::mutex lock;
  static inline std::condition_variable changed;
  static inline bool released = false;
  static inline int waiting = 0;
  static inline std::atomic<int> opens{0};

  static void Reset()
  {
    // The gate stays open once released, so a test that skipped this would find nobody waiting at
    // it.
    std::lock_guard<std::mutex> guard(lock);
    released = false;
    waiting = 0;
    opens = 0;
  }
  static void Release()
  {
    {
      // The flag changes under the lock, so a thread that has just checked it and is about to
      // sleep cannot miss the notification.
      std::lock_guard<std::mutex> guard(lock);
      released = true;
    }
    changed.notify_all();
  }
  // Whether a gated open or close waits within a few seconds.
  static bool SomeoneWaits()
  {
    // The count does not go down after a release, so this also holds if the thread came to the
    // gate before the call. False means that five seconds passed without one.
    std::unique_lock<std::mutex> guard(lock);
    return changed.wait_for(guard, std::chrono::seconds(5), [] { return waiting > 0; });
  }

  void Open() override
  {
    ++opens;
    if (Params.Values(QStringLiteral("Gate")) == QLatin1String("open"))
      Wait();
  }
  void Close() override
  {
    if (Params.Values(QStringLiteral("Gate")) == QLatin1String("close"))
      Wait();
  }

private:
  static void Wait()
  {
    // One condition variable serves both directions: the test waits for the waiting count to rise,
    // the connection for the release. Each side checks its own condition again on waking, so
    // notify_all may wake both.
    std::unique_lock<std::mutex> guard(lock);
    ++waiting;
    changed.notify_all();
    changed.wait(guard, [] { return released; });
  }
};

class GisSharedConnections : public ::testing::Test
{
protected:
  void SetUp() override { TCountingConnection::opens = TCountingConnection::closes = 0; }

  // User and database are fixed, so two calls share a connection unless the password or the schema
  // differs.
  TGIS_AnyConnection *Open(const QString &password, const QString &schema, const TStringList &params = {})
  {
    return list.OpenAny(QStringLiteral("u"), password, QStringLiteral("/data/a.sqlite"), schema, params,
                        GisMakeAnyConnection<TCountingConnection>);
  }

  // A list of its own for each test, separate from the one the whole process uses.
  TGIS_SharedConnections list;
};

// An empty gate matches neither open nor close, so such a connection passes without waiting.
TGIS_AnyConnection *OpenGated(TGIS_SharedConnections &_list, const QString &_database, const QString &_gate)
{
  return _list.OpenAny(QStringLiteral("u"), QString(), _database, QString(),
                       TStringList{QStringLiteral("Gate=") + _gate}, GisMakeAnyConnection<TGatedConnection>);
}

// Whether the step ends within a few seconds while a gated connection waits; the gate is released
// afterwards either way, so that a stalled step ends and the test reports instead of hanging.
bool EndsWhileTheGateIsShut(const std::function<void()> &_step)
{
  // The step runs on its own thread, so that this one can time it and still release the gate if it
  // is stuck.
  std::future<void> done = std::async(std::launch::async, _step);
  const bool ended = done.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
  TGatedConnection::Release();
  // Waits for the step to finish before its captured variables go out of scope, and passes on an
  // exception thrown in it.
  done.get();
  return ended;
}

} // namespace

TEST_F(GisSharedConnections, CountsReferencesAndClosesWithTheLast)
{
  TGIS_AnyConnection *first = Open(QStringLiteral("p"), QString());
  EXPECT_EQ(Open(QStringLiteral("p"), QString()), first);
  EXPECT_EQ(Open(QStringLiteral("p"), QString()), first);
  EXPECT_EQ(TCountingConnection::opens, 1);
  // Three opens gave one login and three references, so it takes three closes to end the
  // connection.
  EXPECT_EQ(list.RefCount(first), 3);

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
  // This connection did not come from the list, so the list must not close it.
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
  EXPECT_THROW(Open(QStringLiteral("p"), QString(), failing), EGIS_Exception);
  EXPECT_EQ(list.Count(), 0);
  // The second attempt must reach the connection again: a failure is not remembered as an entry.
  EXPECT_THROW(Open(QStringLiteral("p"), QString(), failing), EGIS_Exception);
  EXPECT_EQ(TCountingConnection::opens, 2);  // tried again
  // The description is the same as in the failed attempts, only without the Fail line, and now it
  // opens normally.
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
  // Each row differs from the base connection in one respect. Schemas are compared without regard
  // to case, so MAIN meets main, but passwords are not, so P and p are kept apart.
  const Case cases[] = {
      {"other parameters", "p", "", "Layer=b", true},
      {"schema in other case", "p", "MAIN", "", true},
      {"another schema", "p", "aux", "", false},
      {"password in other case", "P", "", "", false},
      {"another password", "q", "", "", false},
  };
  for (const Case &c : cases) {
    // A new list for each row, so that a connection left from an earlier row cannot be matched.
    TGIS_SharedConnections fresh;
    TGIS_AnyConnection *base = fresh.OpenAny(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("/d.sqlite"),
                                             QStringLiteral("main"), TStringList{QStringLiteral("Layer=a")},
                                             GisMakeAnyConnection<TCountingConnection>);
    // An empty schema in the table means the base schema main, which keeps the rows about
    // passwords from differing in the schema as well.
    TGIS_AnyConnection *other = fresh.OpenAny(
        QStringLiteral("u"), QLatin1String(c.password), QStringLiteral("/d.sqlite"),
        QLatin1String(c.schema).isEmpty() ? QStringLiteral("main") : QLatin1String(c.schema),
        TStringList{QLatin1String(c.param)}, GisMakeAnyConnection<TCountingConnection>);
    EXPECT_EQ(base == other, c.shared) << c.what;
  }
}

TEST_F(GisSharedConnections, KeysNeverHoldThePassword)
{
  // The keys are built by static functions, so no connection is needed here.
  const QString any = TGIS_SharedConnections::AnyKey(QStringLiteral("u"), QStringLiteral("Secret7"),
                                                     QStringLiteral("/d.sqlite"), QString());
  const QString ado = TGIS_SharedConnections::AdoKey(QStringLiteral("Provider=SQLOLEDB;PWD=Secret7;Data Source=x"),
                                                     QStringLiteral("u"), QStringLiteral("Secret7"));
  const QString dbx = TGIS_SharedConnections::DbxKey(QStringLiteral("MSSQL"), QString(), QString(), QString(), false,
                                                     TStringList{QStringLiteral("Password=Secret7")});
  // The ADO key is put in capitals, so a search that respected case could overlook the password.
  for (const QString &key : {any, ado, dbx})
    EXPECT_FALSE(key.contains(QStringLiteral("SECRET7"), Qt::CaseInsensitive)) << key.toStdString();
}

TEST_F(GisSharedConnections, JetDataSourcesBecomeAbsolute)
{
  // The quotes around the whole string must go, and the relative world.mdb gets a full path.
  // Otherwise the same name used from two folders would stand for one database.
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
  // The password is given inside the connection string here, not as an argument.
  TADOConnection *ado = list.OpenADO(text + QStringLiteral(";PWD=Key"), QString(), QString(), 0);
  ASSERT_NE(ado, nullptr);
  EXPECT_TRUE(ado->Connected());
  // Outer spaces and the case of the keywords differ, but the password value is the same, so the
  // connection is shared.
  EXPECT_EQ(list.OpenADO(QStringLiteral("  DRIVER=SQLite3;DATABASE=") + database + QStringLiteral(";pwd=Key  "),
                         QString(), QString(), 0),
            ado);
  // Key and key differ only in case, yet they are different passwords and need separate
  // connections.
  TADOConnection *otherPassword = list.OpenADO(text + QStringLiteral(";PWD=key"), QString(), QString(), 0);
  EXPECT_NE(otherPassword, ado);
  EXPECT_EQ(list.RefCount(ado), 2);

  const TStringList params{QStringLiteral("Driver=SQLite3"), QStringLiteral("Database=") + database};
  // The driver name is compared without its outer spaces and without regard to case, so this open
  // and the next one meet.
  TSQLConnection *dbx = list.OpenDBX(QStringLiteral(" SQLite "), QString(), QString(), QString(), false, params);
  ASSERT_NE(dbx, nullptr);
  EXPECT_TRUE(dbx->Connected());
  EXPECT_EQ(list.OpenDBX(QStringLiteral("sqlite"), QString(), QString(), QString(), false, params), dbx);
  // The same description with the flag set must get a connection of its own.
  EXPECT_NE(list.OpenDBX(QStringLiteral("sqlite"), QString(), QString(), QString(), true, params), dbx);
  TStringList withPassword = params;
  withPassword.Add(QStringLiteral("Password=a"));
  TSQLConnection *first = list.OpenDBX(QStringLiteral("sqlite"), QString(), QString(), QString(), false, withPassword);
  // Again only the case of the password changes, this time in the parameter lines.
  withPassword.SetValues(QStringLiteral("Password"), QStringLiteral("A"));
  EXPECT_NE(list.OpenDBX(QStringLiteral("sqlite"), QString(), QString(), QString(), false, withPassword), first);

  list.CloseADO(ado);
  list.CloseADO(ado);
  // Both references are given back and the entry is gone, while the connection with the other
  // password keeps its own.
  EXPECT_EQ(list.RefCount(ado), 0);
  EXPECT_EQ(list.RefCount(otherPassword), 1);
}

// A login that waits on a slow server holds up only the opens of its own description: another
// database opens meanwhile, and a second open of the same description waits for the first and
// shares its connection (one login).
TEST(GisSharedConnectionsLock, ASlowOpenStallsOnlyItsOwnDescription)
{
  TGatedConnection::Reset();
  TGIS_SharedConnections list;
  std::future<TGIS_AnyConnection *> slow =
      std::async(std::launch::async, [&] { return OpenGated(list, QStringLiteral("/data/slow.sqlite"), QStringLiteral("open")); });
  // Makes sure the first login is under way before the second open of the same description starts.
  ASSERT_TRUE(TGatedConnection::SomeoneWaits());
  std::future<TGIS_AnyConnection *> same =
      std::async(std::launch::async, [&] { return OpenGated(list, QStringLiteral("/data/slow.sqlite"), QStringLiteral("open")); });

  TGIS_AnyConnection *other = nullptr;
  // This call also releases the gate at its end, which lets the two waiting opens finish.
  EXPECT_TRUE(EndsWhileTheGateIsShut([&] { other = OpenGated(list, QStringLiteral("/data/other.sqlite"), QString()); }))
      << "another database waited for the slow login";
  // Fetched only after the release, since get would block for as long as the gate is shut.
  TGIS_AnyConnection *first = slow.get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(same.get(), first);
  EXPECT_NE(other, first);
  // Both opens of the slow database hold a reference to the one connection. With the other
  // database, the list has two entries.
  EXPECT_EQ(list.RefCount(first), 2);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(TGatedConnection::opens.load(), 2);  // the slow one and the other, each once
}

// The last close of a connection whose server is slow to let go holds up no other open.
TEST(GisSharedConnectionsLock, ASlowCloseStallsNoOtherOpen)
{
  TGatedConnection::Reset();
  TGIS_SharedConnections list;
  // The gate applies to closing only, so this open returns at once.
  TGIS_AnyConnection *closing = OpenGated(list, QStringLiteral("/data/closing.sqlite"), QStringLiteral("close"));
  std::future<void> closed = std::async(std::launch::async, [&] { list.CloseAny(closing); });
  // From here on the close is known to be stuck inside Close, so the open below really competes
  // with it.
  ASSERT_TRUE(TGatedConnection::SomeoneWaits());
  TGIS_AnyConnection *other = nullptr;
  EXPECT_TRUE(EndsWhileTheGateIsShut([&] { other = OpenGated(list, QStringLiteral("/data/other.sqlite"), QString()); }))
      << "an open waited for another connection's close";
  closed.get();
  EXPECT_NE(other, nullptr);
  // Only the other connection remains, as the closed one has left the list.
  EXPECT_EQ(list.Count(), 1);
}

// A user name and a password given beside the connection string reach the server whole, whatever
// characters they hold: their values are braced, so a ";" or a brace does not end them early.
TEST(GisSharedConnectionsPostgres, PasswordsWithSeparatorsLogIn)
{
  TPostgresServerEnvironment &server = TPostgresServerEnvironment::Get();
  const QString error = server.Start();
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  // Holds a semicolon and both braces. In an ODBC string a closing brace inside a braced value has
  // to be doubled, or the value ends there.
  const QString password = QStringLiteral("semi;colon}brace{x");
  // The role is dropped first, because the server may still have it from an earlier run.
  server.Psql(QStringLiteral("DROP ROLE IF EXISTS braced; CREATE ROLE braced LOGIN PASSWORD '%1'").arg(password));
  const QString text = QStringLiteral("Provider=MSDASQL;Driver={PostgreSQL Unicode};Servername=%1;Port=%2;Database=%3")
                           .arg(server.SocketFolder())
                           .arg(server.Port())
                           .arg(QLatin1String(kTestPgDatabase));
  TGIS_SharedConnections list;
  TADOConnection *ado = nullptr;
  try {
    ado = list.OpenADO(text, QStringLiteral("braced"), password, 0);
  } catch (const Exception &e) {
    FAIL() << e.Message().toStdString();
  }
  ASSERT_NE(ado, nullptr);
  EXPECT_TRUE(ado->Connected());
  // A password cut at its semicolon would be just semi. The server must refuse that one, which
  // shows that it checks passwords and that the login above sent the whole text.
  EXPECT_THROW(list.OpenADO(text, QStringLiteral("braced"), QStringLiteral("semi"), 0), Exception);
  list.CloseADO(ado);
  // The refused login must not have left an entry, so closing the one good connection empties the
  // list.
  EXPECT_EQ(list.Count(), 0);
}
