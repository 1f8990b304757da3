/*
 * Runs TOdbcCommand against real PostgreSQL and SQLite databases, and checks the functions that
 * judge statement texts and translate ADO connection strings into ODBC ones. A command is prepared
 * once, executed with a list of values in parameter order, and then read row by row with Fetch and
 * Value. Transactions belong to the connection, so commands on it take part in whatever
 * transaction is open. Tables on the PostgreSQL server outlive a connection, so the tests drop
 * their own before creating them.
 */
#include "platform/db/AdoConnection.h"
#include "platform/db/Connection.h"
#include "platform/db/OdbcCommand.h"
#include "platform/db/OdbcDataSet.h"
#include "platform/rtl/DateTime.h"
#include "tests/support/PostgresServerEnvironment.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/db/OdbcHandles.h"

namespace {

// A connection to the test server through psqlODBC.
std::unique_ptr<TADOConnection> PostgresConnection()
{
  auto connection = std::make_unique<TADOConnection>();
  // The driver options are worked out from the connection text and appended to it. Passing false
  // leaves UseDeclareFetch at 0.
  connection->SetConnectionString(TPostgresServerEnvironment::Get().AdoConnectionText() +
                                  AdoDriverOptions(TPostgresServerEnvironment::Get().AdoConnectionText(), false));
  return connection;
}

// Gives each PostgreSQL test a running server and a fresh connection. A fatal failure in SetUp
// makes GoogleTest skip the test body, so the bodies can use the connection without checking it.
class OdbcCommandOnPostgres : public ::testing::Test
{
protected:
  void SetUp() override
  {
    const QString error = TPostgresServerEnvironment::Get().Start();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    connection = PostgresConnection();
  }

  std::unique_ptr<TADOConnection> connection;
};

} // namespace

TEST_F(OdbcCommandOnPostgres, TypedValuesRoundTripThroughBoundParameters)
{
  struct Case
  {
    const char *what;
    const char *column;  // the column's type
    Variant value;
    int16_t sqlType;     // as the driver describes the column
  };
  QByteArray bytes;
  for (int i = 0; i < 256; ++i)
    bytes.append(char(i));
  // The values are chosen so that a detour through a narrower type shows. 9007199254740993 is 2^53
  // + 1, which a double cannot hold; 0.1 + 0.2 needs 17 digits; U+1F30D takes a surrogate pair in
  // UTF-16; and the binary value holds each byte from 0 to 255, zero included.
  const Case cases[] = {
      {"32-bit integer", "integer", Variant(int32_t(-2147483647)), SQL_INTEGER},
      {"64-bit integer", "bigint", Variant(int64_t(9007199254740993LL)), SQL_BIGINT},
      {"double", "double precision", Variant(0.1 + 0.2), SQL_FLOAT},
      {"UTF-16 text", "text", Variant(QStringLiteral("Zürich \u65e5\u672c \U0001F30D")), SQL_WLONGVARCHAR},
      {"timestamp", "timestamp", Variant::FromDate(EncodeDate(2020, 1, 31) + EncodeTime(10, 30, 15, 250)),
       SQL_TYPE_TIMESTAMP},
      {"boolean", "boolean", Variant(true), SQL_BIT},
      {"binary", "bytea", Variant::FromBytes(bytes), SQL_LONGVARBINARY},
      {"null", "integer", Variant::Null(), SQL_INTEGER},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The table is made anew for each case because its column type changes, and so that the SELECT
    // finds exactly one row.
    connection->ExecuteDirect(QStringLiteral("DROP TABLE IF EXISTS odbc_values"));
    connection->ExecuteDirect(QStringLiteral("CREATE TABLE odbc_values (v %1)").arg(QLatin1String(c.column)));
    TOdbcCommand insert(*connection);
    insert.Prepare(QStringLiteral("INSERT INTO odbc_values (v) VALUES (?)"));
    insert.Execute({c.value});
    EXPECT_EQ(insert.RowCount(), 1);
    TOdbcCommand select(*connection);
    select.Prepare(QStringLiteral("SELECT v FROM odbc_values"));
    select.Execute();
    ASSERT_EQ(select.Columns().size(), 1);
    EXPECT_EQ(select.Columns().at(0).SqlType, c.sqlType);
    ASSERT_TRUE(select.Fetch());
    const Variant read = select.Value(0);
    // Null comes first, since its text would not tell it from an empty value. Dates and bytes have
    // comparisons of their own, and the rest are compared as text, which lets the driver return
    // another numeric type for the same value.
    if (c.value.IsNull()) {
      EXPECT_TRUE(read.IsNull());
    } else if (c.value.VarType() == varDate) {
      // Date values count days, so 1e-8 is about 0.9 milliseconds: rounding is forgiven, but
      // losing the 250 milliseconds is not.
      EXPECT_NEAR(read.AsDateTime(), c.value.AsDateTime(), 1e-8);
    } else if (c.value.IsByteArray()) {
      EXPECT_EQ(read.Bytes(), c.value.Bytes());
    } else {
      EXPECT_EQ(read.AsString(), c.value.AsString());
    }
    EXPECT_FALSE(select.Fetch());
  }
}

TEST_F(OdbcCommandOnPostgres, LongTextsAndExactNumbersComeWhole)
{
  connection->ExecuteDirect(QStringLiteral("DROP TABLE IF EXISTS odbc_long"));
  connection->ExecuteDirect(QStringLiteral("CREATE TABLE odbc_long (t text, n numeric(38), d numeric(12,3))"));
  QString text;
  // With the ending below this makes 300003 characters, meant to be far more than one read of a
  // column delivers, so the pieces have to be joined without loss. The é makes the length in UTF-8
  // differ from the length in characters.
  for (int i = 0; i < 300000; ++i)
    text += QChar(u'a' + i % 26);
  text += QStringLiteral("\u00e9nd");
  TOdbcCommand insert(*connection);
  insert.Prepare(QStringLiteral("INSERT INTO odbc_long VALUES (?, 12345678901234567890123456789, 123456789.125)"));
  insert.Execute({Variant(text)});
  TOdbcCommand select(*connection);
  select.Prepare(QStringLiteral("SELECT t, n, d FROM odbc_long"));
  select.Execute();
  ASSERT_TRUE(select.Fetch());
  EXPECT_EQ(select.Value(0).AsString(), text);
  // Beyond a 64-bit integer: a double.
  EXPECT_EQ(select.Value(1).VarType(), varDouble);
  // A double keeps about 17 significant digits, so the 29-digit number comes back rounded. The
  // value below is exact, because .125 is one eighth.
  EXPECT_DOUBLE_EQ(select.Value(1).AsDouble(), 1.2345678901234568e28);
  EXPECT_DOUBLE_EQ(select.Value(2).AsDouble(), 123456789.125);
  EXPECT_EQ(select.Columns().at(2).Digits, 3);
}

TEST_F(OdbcCommandOnPostgres, NamedParametersAndCasts)
{
  TOdbcCommand select(*connection);
  // Only :b and :a are parameters. The double colon is a PostgreSQL cast, and ':x' is text inside
  // quotes. Names are listed in the order they appear, not by alphabet.
  select.PrepareNamed(QStringLiteral("SELECT :b::integer + :a::integer AS s, ':x' AS t"));
  EXPECT_EQ(select.ParamNames(), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
  // Values go by that order: 40 to b and 2 to a.
  select.Execute({Variant(40), Variant(2)});
  ASSERT_TRUE(select.Fetch());
  EXPECT_EQ(select.Value(0).AsInteger(), 42);
  EXPECT_EQ(select.Value(1).AsString(), QStringLiteral(":x"));
  // A rewind runs the statement again with the same values.
  select.Reexecute();
  ASSERT_TRUE(select.Fetch());
  EXPECT_EQ(select.Value(0).AsInteger(), 42);
}

TEST_F(OdbcCommandOnPostgres, ASecondStatementInOneTextIsRefused)
{
  connection->ExecuteDirect(QStringLiteral("DROP TABLE IF EXISTS odbc_victim"));
  connection->ExecuteDirect(QStringLiteral("CREATE TABLE odbc_victim (i integer)"));
  TOdbcCommand command(*connection);
  // Both calls stand in the block because the refusal may come from either one.
  EXPECT_THROW(
      {
        command.Prepare(QStringLiteral("SELECT ?; DROP TABLE odbc_victim"));
        command.Execute({Variant(1)});
      },
      EDatabaseError);
  // The count can be read only while the table exists, so "0" proves that the DROP never ran.
  EXPECT_EQ(TPostgresServerEnvironment::Get().Psql(QStringLiteral("SELECT count(*) FROM odbc_victim")),
            QStringLiteral("0"));
}

TEST_F(OdbcCommandOnPostgres, TransactionsNestOnTheConnection)
{
  connection->ExecuteDirect(QStringLiteral("DROP TABLE IF EXISTS odbc_tx"));
  connection->ExecuteDirect(QStringLiteral("CREATE TABLE odbc_tx (i integer)"));
  TOdbcCommand insert(*connection);
  // Prepared before the first transaction and used until the end: starting, committing and rolling
  // back must leave a prepared command usable.
  insert.Prepare(QStringLiteral("INSERT INTO odbc_tx VALUES (?)"));
  connection->StartTransaction();
  connection->StartTransaction();
  EXPECT_EQ(connection->TransactionDepth(), 2);
  insert.Execute({Variant(1)});
  connection->Commit();  // the inner one: nothing is committed yet
  // Psql looks from outside this connection and sees committed rows only, so the row stays
  // invisible until the outer Commit.
  EXPECT_EQ(TPostgresServerEnvironment::Get().Psql(QStringLiteral("SELECT count(*) FROM odbc_tx")),
            QStringLiteral("0"));
  connection->Commit();
  EXPECT_EQ(TPostgresServerEnvironment::Get().Psql(QStringLiteral("SELECT count(*) FROM odbc_tx")),
            QStringLiteral("1"));
  connection->StartTransaction();
  connection->StartTransaction();
  insert.Execute({Variant(2)});
  // One Rollback undoes both levels and takes the depth from 2 to 0, where Commit goes down one
  // level at a time. Row 2 is lost and row 3 is committed on its own, which leaves "1,3".
  connection->Rollback();  // at any depth
  EXPECT_EQ(connection->TransactionDepth(), 0);
  insert.Execute({Variant(3)});  // autocommit again
  EXPECT_EQ(TPostgresServerEnvironment::Get().Psql(QStringLiteral("SELECT string_agg(i::text, ',' ORDER BY i) FROM odbc_tx")),
            QStringLiteral("1,3"));
}

TEST(OdbcStatementTexts, OneStatementPerText)
{
  struct Case
  {
    const char *sql;
    bool single;
  };
  // A semicolon counts only outside quotes, brackets and comments. One at the end may be followed
  // by spaces or a comment, but not by another semicolon: "SELECT 1;;" is refused. A doubled
  // quote, as in 'it''s; fine', does not end the text.
  const Case cases[] = {
      {"SELECT 1", true},
      {"SELECT 1;", true},
      {"SELECT 1 ; -- done\n", true},
      {"SELECT ';' AS a, \"b;c\", [d;e] FROM t", true},
      {"SELECT 'it''s; fine'", true},
      {"SELECT 1 /* ; */", true},
      {"SELECT 1; DROP TABLE t", false},
      {"SELECT 1;;", false},
      {"INSERT INTO t VALUES ('x'); --", true},
      {"INSERT INTO t VALUES ('x'); DELETE FROM t; --'", false},
      // Read with backslash escapes the quote would be inside: counted as two statements.
      {"SELECT 'a\\'; DROP TABLE t; --'", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(OdbcIsSingleStatement(QLatin1String(c.sql)), c.single) << c.sql;
}

TEST(OdbcCommandOnSqlite, ColumnsAreDescribedAndRowsCounted)
{
  QTemporaryDir dir;
  TADOConnection connection;
  connection.SetConnectionString(QStringLiteral("Driver=SQLite3;Database=") + dir.filePath(QStringLiteral("a.sqlite")));
  connection.ExecuteDirect(QStringLiteral("CREATE TABLE t (id INTEGER, name VARCHAR(10), data BLOB)"));
  TOdbcCommand insert(connection);
  insert.Prepare(QStringLiteral("INSERT INTO t VALUES (?, ?, ?)"));
  // Row i gets a blob of i bytes, which the reading loop below relies on.
  for (int i = 1; i <= 3; ++i)
    insert.Execute({Variant(i), Variant(QStringLiteral("n%1").arg(i)), Variant::FromBytes(QByteArray(i, 'x'))});
  TOdbcCommand update(connection);
  update.Prepare(QStringLiteral("UPDATE t SET name = ? WHERE id >= ?"));
  // Ids 2 and 3 match the condition, so two rows are counted.
  update.Execute({Variant(QStringLiteral("z")), Variant(2)});
  EXPECT_EQ(update.RowCount(), 2);
  TOdbcCommand select(connection);
  select.Prepare(QStringLiteral("SELECT * FROM t ORDER BY id"));
  select.Execute();
  ASSERT_EQ(select.Columns().size(), 3);
  EXPECT_EQ(select.Columns().at(1).Name, QStringLiteral("name"));
  EXPECT_EQ(select.Columns().at(1).Size, 10);
  // The column was created as "data"; the lookup ignores case and counts from 0.
  EXPECT_EQ(select.ColumnIndex(QStringLiteral("DATA")), 2);
  int rows = 0;
  // The rows come ordered by id, so the running count is also the expected blob length: 1, 2, then
  // 3 bytes.
  while (select.Fetch()) {
    ++rows;
    EXPECT_EQ(select.Value(2).Bytes().size(), rows);
    EXPECT_EQ(select.ActualSize(2), rows);
  }
  EXPECT_EQ(rows, 3);
}

TEST(OdbcConnectionTexts, SqlServerStringsBecomeFreeTdsStrings)
{
  struct Case
  {
    const char *ado;
    const char *odbc;
  };
  // A SQL Server provider selects the FreeTDS driver and its key names. "srv,1444" is split into
  // Server and Port, and Persist Security Info is dropped. Braces stay where the value needs them,
  // as in {a;b}, and go where it does not. With MSDASQL the provider is removed and the ODBC keys
  // pass through; a string without a provider only gains its closing semicolon.
  const Case cases[] = {
      {"Provider=SQLOLEDB.1;Data Source=srv;Initial Catalog=gis;User ID=sa;Password=p",
       "DRIVER=FreeTDS;Server=srv;Database=gis;UID=sa;PWD=p;"},
      {"Provider=SQLNCLI11;Data Source=srv,1444;Initial Catalog=gis", "DRIVER=FreeTDS;Server=srv;Port=1444;Database=gis;"},
      {"Provider=MSOLEDBSQL;Data Source=10.0.0.1;Persist Security Info=False;Application Name=Carteva",
       "DRIVER=FreeTDS;Server=10.0.0.1;APP=Carteva;"},
      {"Provider=SQLOLEDB;Data Source=srv;Password={a;b}", "DRIVER=FreeTDS;Server=srv;PWD={a;b};"},
      {"Provider=MSDASQL;Driver={PostgreSQL Unicode};Servername=/tmp/x;Database=d",
       "Driver=PostgreSQL Unicode;Servername=/tmp/x;Database=d;"},
      {"DSN=gis;UID=u", "DSN=gis;UID=u;"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ConnectionStringToOdbc(QLatin1String(c.ado)), QLatin1String(c.odbc)) << c.ado;
}

TEST(OdbcConnectionTexts, TextsThatCannotWorkHereAreNamed)
{
  struct Case
  {
    const char *ado;
    const char *problem;  // empty: none
  };
  // Windows authentication is found in both spellings, the OLE DB key and the ODBC one, but
  // Integrated Security=False is no problem. Jet is recognised by its provider names and also by
  // the Access driver behind MSDASQL. Another provider without an ODBC counterpart is quoted by
  // name.
  const Case cases[] = {
      {"Provider=SQLOLEDB;Data Source=srv;Integrated Security=SSPI", "Windows authentication is not available"},
      {"Driver=FreeTDS;Server=srv;Trusted_Connection=Yes", "Windows authentication is not available"},
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=Layers.mdb",
       "the Microsoft Jet database engine is not available on this system"},
      {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=c:\\a.accdb",
       "the Microsoft Jet database engine is not available on this system"},
      {"Provider=MSDASQL;Driver={Microsoft Access Driver (*.mdb)};DBQ=a.mdb",
       "the Microsoft Jet database engine is not available on this system"},
      {"Provider=OraOLEDB.Oracle;Data Source=orcl", "the OLE DB provider \"OraOLEDB.Oracle\" has no ODBC counterpart on this system"},
      {"Provider=SQLOLEDB;Data Source=srv;Integrated Security=False", ""},
      {"Provider=MSDASQL;Driver=SQLite3;Database=a.sqlite", ""},
      {"Driver={PostgreSQL Unicode};Servername=h", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(AdoConnectionProblem(QLatin1String(c.ado)), QLatin1String(c.problem)) << c.ado;
}

TEST(OdbcConnectionTexts, PsqlOdbcGetsTheOptionsTheEngineReliesOn)
{
  const QString text = QStringLiteral("Provider=MSDASQL;Driver={PostgreSQL Unicode};Servername=h");
  // The driver is recognised although the text is still in ADO form, with a provider in front. The
  // second argument changes only UseDeclareFetch here; for a driver other than psqlODBC the result
  // is empty.
  EXPECT_EQ(AdoDriverOptions(text, false), QStringLiteral("UseServerSidePrepare=1;BoolsAsChar=0;UseDeclareFetch=0;"));
  EXPECT_TRUE(AdoDriverOptions(text, true).contains(QStringLiteral("UseDeclareFetch=1;")));
  EXPECT_TRUE(AdoDriverOptions(QStringLiteral("Driver=SQLite3;Database=a"), true).isEmpty());
}

TEST(OdbcConnectionTexts, AnUnknownDriverOrDataSourceIsNamed)
{
  // The first text names a driver and the second a data source. Neither exists, and the error has
  // to carry the missing name.
  for (const char *text : {"Driver={No Such Driver 7};Server=x", "DSN=no_such_source_7"}) {
    TADOConnection connection;
    connection.SetConnectionString(QLatin1String(text));
    try {
      connection.Open();
      ADD_FAILURE() << "opened " << text;
    } catch (const EDatabaseError &error) {
      EXPECT_TRUE(error.Message().contains(QStringLiteral("No Such Driver 7")) ||
                  error.Message().contains(QStringLiteral("no_such_source_7")))
          << error.Message().toStdString();
    }
  }
}
