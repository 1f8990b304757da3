/*
 * Drives the ADO engine against a running PostgreSQL server and compares the result with what a
 * separate Psql call reports. The tests that need a table build it with Psql, get connected
 * engines from the fixture's Engine helper, and then work through numbered slots: open or append,
 * set fields, post, close. Tables outlive a test, so they are dropped and created anew before use.
 * The server object is shared by the tests, so SetUp calls Start before each one, and the test
 * that stops the server starts it again itself.
 */
#include "gis/core/GisException.h"
#include "gis/sources/sql/GisDbAdo.h"
#include "gis/sources/sql/GisSharedConnections.h"
#include "platform/db/AdoConnection.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"
#include "tests/support/PostgresServerEnvironment.h"

#include <gtest/gtest.h>

// What the ADO engine does on the test PostgreSQL server in particular: the text-parameter mode
// of the PostgreSQL dialect, the structure of a table, transactions on the shared connection,
// and failures of the server and of credentials.

namespace {

// GoogleTest builds a new fixture object for each test, so executed starts empty, while the server
// behind server() carries over from one test to the next.
class GisDbAdoPostgres : public ::testing::Test
{
protected:
  // Start answers with an error text, empty on success. A fatal failure here keeps the test body
  // from running, so no test goes on without a server.
  void SetUp() override
  {
    const QString error = server().Start();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  }

  static TPostgresServerEnvironment &server() { return TPostgresServerEnvironment::Get(); }

  // Returns an engine that is already connected, or lets the exception of sqlConnect through,
  // which the password test relies on. The default connection text is asked for again at each
  // call.
  std::unique_ptr<TGIS_DbAdo> Engine(const QString &dialect, int options = 0,
                                     const QString &ado = server().AdoConnectionText())
  {
    auto engine = std::make_unique<TGIS_DbAdo>();
    engine->SetCurrentSQLDialect(dialect);
    // The options are set before the connect because they can decide which connection the engine
    // gets: an engine with 8 does not share the one used by an engine with 0.
    engine->SetEngineOptions(options);
    // The callback holds a pointer to the fixture, so an engine must not outlive the test that
    // made it.
    engine->SetOnSQLExecute([this](const QString &text) { executed << text; });
    engine->sqlConnect(TStringList{QStringLiteral("ADO=") + ado});
    return engine;
  }

  // Collects the statement texts reported by the engines of one test, in order, across several
  // engines if the test makes more than one.
  QStringList executed;
};

} // namespace

// Sends three awkward texts through posted rows and reads them back with Psql, once for each way
// the server can read backslashes in plain string literals.
TEST_F(GisDbAdoPostgres, TextParameterModeStoresValuesUnchanged)
{
  server().Psql(QStringLiteral("DROP TABLE IF EXISTS ado_text; CREATE TABLE ado_text "
                               "(id integer, name varchar(10), flag char(1), day date, note text)"));
  // The first text holds a quote. The second holds \t, \n and \x27, which a server that reads
  // escapes would turn into a tab, a line break and a quote. The third would end a literal and
  // start a new statement if it were pasted in unquoted.
  const QString texts[] = {QStringLiteral("O'Brien"), QStringLiteral("C:\\temp\\new\\x27"),
                           QStringLiteral("'); DROP TABLE ado_text; --")};
  for (const bool conformingStrings : {true, false}) {
    SCOPED_TRACE(conformingStrings);
    // Leaves just this round's three rows for the checks below, with ids 1 to 3 again.
    server().Psql(QStringLiteral("TRUNCATE ado_text"));
    std::unique_ptr<TGIS_DbAdo> engine = Engine(QStringLiteral("POSTGRESQL"));
    // The mode comes on with the POSTGRESQL dialect; nothing here calls SetUseTextParameters.
    ASSERT_TRUE(engine->UseTextParameters());
    // The setting belongs to a session, so it has to go through the engine's own connection. Set
    // through Psql, it would not reach the session that does the inserts.
    engine->sqlExec(QStringLiteral("SET standard_conforming_strings = %1")
                        .arg(conformingStrings ? QStringLiteral("on") : QStringLiteral("off")));
    int id = 0;
    for (const QString &text : texts) {
      // The condition 1=0 matches no row, so the query yields the table's columns without any
      // data, which is enough to append.
      engine->sqlTableAppend(0, QStringLiteral("SELECT * FROM ado_text WHERE 1=0"));
      engine->sqlTableSetField(0, QStringLiteral("id"), Variant(++id), 0);
      engine->sqlTableSetField(0, QStringLiteral("note"), Variant(text), 0);
      engine->sqlTableSetField(0, QStringLiteral("name"), Variant::Null(), 0);
      // A boolean written to a character column is stored as Y, as the check below shows.
      engine->sqlTableSetField(0, QStringLiteral("flag"), Variant(true), 0);
      // The value carries 10:30 as its time, and the date column keeps just 2020-01-31.
      engine->sqlTableSetField(0, QStringLiteral("day"),
                               Variant::FromDate(EncodeDate(2020, 1, 31) + EncodeTime(10, 30, 0, 0)), 0);
      // The list shows the columns in order, with markers for the values.
      EXPECT_EQ(engine->sqlGetParams(0)->Text(),
                QStringLiteral("id=:id\r\nnote=:note\r\nname=:name\r\nflag=:flag\r\nday=:day\r\n"));
      engine->sqlTablePost(0);
    }
    engine->sqlTableClose(0);
    EXPECT_EQ(server().Psql(QStringLiteral("SELECT note FROM ado_text ORDER BY id")),
              QStringList(std::begin(texts), std::end(texts)).join(QLatin1Char('\n')));
    // DISTINCT folds equal rows together, so a single line of output shows that the three rows
    // agree: name is NULL, flag is Y and the day has lost its time.
    EXPECT_EQ(server().Psql(QStringLiteral("SELECT DISTINCT name IS NULL, flag, day FROM ado_text")),
              QStringLiteral("t|Y|2020-01-31"));
  }
  // What the statement showed has its markers, never the values.
  EXPECT_FALSE(executed.filter(QStringLiteral("VALUES (:id, :note, :name, :flag, :day)")).isEmpty());
  // The filter matches parts of a text, so an empty result means that no reported statement of
  // either round contained the value.
  EXPECT_TRUE(executed.filter(QStringLiteral("O'Brien")).isEmpty());
}

// Formatting needs no connection: one unconnected engine is switched between the modes from case
// to case.
TEST_F(GisDbAdoPostgres, TextValuesAreFormattedByTheMode)
{
  struct Case
  {
    bool textMode;
    const char *text;
    int32_t width;
    const char *shown;
  };
  // In text mode the value is quoted, inner quotes are doubled and the width is ignored, so
  // O'Brien with width 3 stays whole. In the other mode nothing is quoted and the width cuts: 3
  // gives O'B, 0 gives an empty text, 10 leaves abc as it is, and -1 means no limit.
  const Case cases[] = {
      {true, "O'Brien", 3, "'O''Brien'"}, {true, "", 0, "''"},          {false, "O'Brien", 3, "O'B"},
      {false, "abc", -1, "abc"},          {false, "abc", 0, ""},         {false, "abc", 10, "abc"},
  };
  TGIS_DbAdo engine;
  for (const Case &c : cases) {
    engine.SetUseTextParameters(c.textMode);
    EXPECT_EQ(engine.FormatTextValue(QLatin1String(c.text), c.width), QLatin1String(c.shown)) << c.text;
  }
}

// Opens a query in slot 0 and has the engine describe its columns through a callback, then
// compares the collected lines with the expected list, order included.
TEST_F(GisDbAdoPostgres, StructureReportsTheColumnKinds)
{
  server().Psql(QStringLiteral(
      "DROP TABLE IF EXISTS ado_kinds; CREATE TABLE ado_kinds (a smallint, b integer, c bigint, d real, "
      "e double precision, f numeric(12,3), g boolean, h date, i timestamp, j varchar(40), k text, l bytea)"));
  std::unique_ptr<TGIS_DbAdo> engine = Engine(QString());
  engine->sqlQueryOpen(QStringLiteral("SELECT * FROM ado_kinds"), 0);
  QStringList reported;
  engine->sqlQueryStructure(QStringLiteral("ado_kinds"), QStringLiteral("UID"),
                            [&](const QString &uid, const QString &name, TGIS_FieldType type, int32_t width,
                                int32_t decimals, bool saved, int32_t binary) {
                              // The uid name passed in comes back unchanged with each reported
                              // column.
                              EXPECT_EQ(uid, QStringLiteral("UID"));
                              // Zero decimals are reported even for f, declared as numeric(12,3),
                              // so its scale does not show in the structure.
                              EXPECT_EQ(decimals, 0);
                              EXPECT_TRUE(saved);
                              EXPECT_EQ(binary, 0);
                              reported << QStringLiteral("%1:%2:%3").arg(name).arg(int(type)).arg(width);
                            });
  // Builds the same name:type:width text as the callback, so one list comparison covers names,
  // kinds, widths and order.
  const auto kind = [](const char *name, TGIS_FieldType type, int width) {
    return QStringLiteral("%1:%2:%3").arg(QLatin1String(name)).arg(int(type)).arg(width);
  };
  // The table has twelve columns but eleven are expected: the bytea column l is not reported as a
  // field. The unbounded text column k gets the width 1999, while j keeps its declared 40.
  EXPECT_EQ(reported, (QStringList{kind("a", gisFieldTypeNumber, 5), kind("b", gisFieldTypeNumber, 10),
                                   kind("c", gisFieldTypeNumber, 20), kind("d", gisFieldTypeFloat, 0),
                                   kind("e", gisFieldTypeFloat, 0), kind("f", gisFieldTypeFloat, 0),
                                   kind("g", gisFieldTypeBoolean, 0), kind("h", gisFieldTypeDate, 0),
                                   kind("i", gisFieldTypeDate, 0), kind("j", gisFieldTypeString, 40),
                                   kind("k", gisFieldTypeString, 1999)}));
}

// Reads one row through a query slot and then through a table slot, to show that both paths give
// numeric columns as doubles.
TEST_F(GisDbAdoPostgres, ValuesReadBack)
{
  server().Psql(QStringLiteral(
      "DROP TABLE IF EXISTS ado_read; CREATE TABLE ado_read (f numeric(12,3), n numeric(38), g boolean, h date); "
      "INSERT INTO ado_read VALUES (1.5, 123456789012345678901234567890, true, '2020-01-31')"));
  std::unique_ptr<TGIS_DbAdo> engine = Engine(QString());
  engine->sqlQueryOpen(QStringLiteral("SELECT * FROM ado_read"), 0);
  EXPECT_DOUBLE_EQ(engine->sqlQueryGetField(QStringLiteral("f"), 0).AsDouble(), 1.5);
  // Beyond a 64-bit integer: a double.
  EXPECT_DOUBLE_EQ(engine->sqlQueryGetField(QStringLiteral("n"), 0).AsDouble(), 1.2345678901234568e29);
  EXPECT_EQ(engine->sqlQueryGetField(QStringLiteral("g"), 0), Variant(true));
  // A date column has no time part, so the value equals the bare encoded day.
  EXPECT_DOUBLE_EQ(engine->sqlQueryGetField(QStringLiteral("h"), 0).AsDateTime(), EncodeDate(2020, 1, 31));
  // Table slot 1 is opened while query slot 0 still holds its rows.
  engine->sqlTableOpenRead(1, QStringLiteral("SELECT * FROM ado_read"));
  EXPECT_EQ(engine->sqlTableGetField(1, QStringLiteral("f")).VarType(), varDouble);
  EXPECT_EQ(engine->sqlTableGetField(1, QStringLiteral("n")).VarType(), varDouble);
}

TEST_F(GisDbAdoPostgres, AServerCursorReadsEveryRow)
{
  // Rows fetched as they are read (the driver's declare/fetch mode), on a connection of its own.
  std::unique_ptr<TGIS_DbAdo> plain = Engine(QString());
  std::unique_ptr<TGIS_DbAdo> engine = Engine(QString(), 8);
  // Both engines are alive at this point, so different pointers mean two connections open at once.
  EXPECT_NE(engine->Connection(), plain->Connection());
  engine->sqlQueryOpen(QStringLiteral("SELECT g FROM generate_series(1, 5000) AS g ORDER BY g"), 0);
  int64_t sum = 0;
  int rows = 0;
  for (; !engine->sqlQueryEof(0); engine->sqlQueryMoveNext(0)) {
    // The sum is kept beside the count because a count alone would miss a row read twice in place
    // of another. For 1 to 5000 it is 12502500.
    sum += engine->sqlQueryGetField(QStringLiteral("g"), 0).AsInt64();
    ++rows;
  }
  EXPECT_EQ(rows, 5000);
  EXPECT_EQ(sum, 5000 * 5001 / 2);
  // The loop has run to the end, so this checks that the cursor can go back to its first row after
  // the last one was read.
  engine->sqlQueryMoveFirst(0);
  EXPECT_EQ(engine->sqlQueryGetField(QStringLiteral("g"), 0).AsInteger(), 1);
}

// Posts two rows inside a transaction and rolls them back, then commits a third, with Psql as the
// outside reader that sees committed rows.
TEST_F(GisDbAdoPostgres, ARollbackAfterTwoPostsLeavesNoRows)
{
  server().Psql(QStringLiteral("DROP TABLE IF EXISTS ado_tx; CREATE TABLE ado_tx (id integer)"));
  std::unique_ptr<TGIS_DbAdo> engine = Engine(QString(), 1);
  engine->sqlTransactUpdateStart();
  for (int i = 1; i <= 2; ++i) {
    engine->sqlTableAppend(0, QStringLiteral("SELECT * FROM ado_tx WHERE 1=0"));
    engine->sqlTableSetField(0, QStringLiteral("id"), Variant(i), 0);
    engine->sqlTablePost(0);
  }
  engine->sqlTransactRollback();
  EXPECT_EQ(server().Psql(QStringLiteral("SELECT count(*) FROM ado_tx")), QStringLiteral("0"));
  // Committed, the rows stay.
  engine->sqlTransactUpdateStart();
  engine->sqlTableAppend(0, QStringLiteral("SELECT * FROM ado_tx WHERE 1=0"));
  engine->sqlTableSetField(0, QStringLiteral("id"), Variant(3), 0);
  engine->sqlTablePost(0);
  engine->sqlTransactUpdateCommit();
  // The count is 1 and not 3: the two rows rolled back earlier do not return with the later
  // commit.
  EXPECT_EQ(server().Psql(QStringLiteral("SELECT count(*) FROM ado_tx")), QStringLiteral("1"));
}

TEST_F(GisDbAdoPostgres, TwoEnginesOfOneConnectorShareOneConnection)
{
  std::unique_ptr<TGIS_DbAdo> first = Engine(QString());
  std::unique_ptr<TGIS_DbAdo> second = Engine(QString());
  // Checked first because two null pointers would also compare equal on the next line.
  ASSERT_NE(first->Connection(), nullptr);
  EXPECT_EQ(first->Connection(), second->Connection());
  // One reference for each of the two engines. An engine left over from elsewhere on the same
  // connection would raise the number.
  EXPECT_EQ(GisSharedConnectionsInstance().RefCount(first->Connection()), 2);
  // The transaction depth is the connection's: the two engines nest.
  server().Psql(QStringLiteral("DROP TABLE IF EXISTS ado_share; CREATE TABLE ado_share (id integer)"));
  first->SetEngineOptions(1);
  second->SetEngineOptions(1);
  // The depth goes to 1 here and to 2 with the second start. The second engine's commit takes it
  // back to 1, so the row stays invisible from outside, and the first engine's commit brings it to
  // 0 and makes the row visible.
  first->sqlTransactUpdateStart();
  second->sqlTransactUpdateStart();
  second->sqlExec(QStringLiteral("INSERT INTO ado_share VALUES (1)"));
  second->sqlTransactUpdateCommit();
  EXPECT_EQ(server().Psql(QStringLiteral("SELECT count(*) FROM ado_share")), QStringLiteral("0"));
  first->sqlTransactUpdateCommit();
  EXPECT_EQ(server().Psql(QStringLiteral("SELECT count(*) FROM ado_share")), QStringLiteral("1"));
  // A second statement in one text is refused by the server.
  EXPECT_THROW(first->sqlExec(QStringLiteral("SELECT 1; DROP TABLE ado_share")), EGIS_Exception);
  // The table still exists with its row, so the DROP in the refused text did not take effect.
  EXPECT_EQ(server().Psql(QStringLiteral("SELECT count(*) FROM ado_share")), QStringLiteral("1"));
}

TEST_F(GisDbAdoPostgres, AWrongPasswordIsRefusedAndNeverShown)
{
  // The right password connects; a wrong one rides on nobody's connection.
  std::unique_ptr<TGIS_DbAdo> right =
      Engine(QString(), 0, server().AdoConnectionText(QLatin1String(kTestPgPasswordUser), QLatin1String(kTestPgPassword)));
  // This connection stays open during the attempt below, which uses the same user with another
  // password and must not be handed the open one.
  EXPECT_TRUE(right->IsConnected());
  // An unusual text, so that finding it in the message could not be a coincidence.
  const QString wrong = QStringLiteral("Wrong-Secret-42");
  try {
    Engine(QString(), 0, server().AdoConnectionText(QLatin1String(kTestPgPasswordUser), wrong));
    ADD_FAILURE() << "connected with a wrong password";
  } catch (const EGIS_Exception &error) {
    EXPECT_TRUE(error.Message().startsWith(QStringLiteral("0085"))) << error.Message().toStdString();
    // These are the server's own words, which shows that the attempt got as far as the password
    // check.
    EXPECT_TRUE(error.Message().contains(QStringLiteral("password authentication failed")))
        << error.Message().toStdString();
    EXPECT_FALSE(error.Message().contains(wrong));
  }
}

// Takes one engine through a working query, a stopped server, a failed reconnect and a successful
// one, without calling sqlDisconnect in between.
TEST_F(GisDbAdoPostgres, AStoppedServerFailsTheQueryAndTheEngineConnectsAgain)
{
  std::unique_ptr<TGIS_DbAdo> engine = Engine(QString());
  engine->sqlQueryOpen(QStringLiteral("SELECT 1 AS one"), 0);
  EXPECT_EQ(engine->sqlQueryGetField(QStringLiteral("one"), 0).AsInteger(), 1);
  server().Stop();
  try {
    // The text differs from the query already open in this slot, because repeating the same text
    // rewinds the open rows instead of running the query again.
    engine->sqlQueryOpen(QStringLiteral("SELECT 2 AS two"), 0);
    ADD_FAILURE() << "a query ran without a server";
  } catch (const EGIS_Exception &error) {
    // Either code is accepted: the loss may be reported as a failed statement or as a failed
    // connection.
    EXPECT_TRUE(error.Message().startsWith(QStringLiteral("0171")) || error.Message().startsWith(QStringLiteral("0085")))
        << error.Message().toStdString();
    EXPECT_TRUE(error.Message().contains(QLatin1Char('['))) << "the driver's text: " << error.Message().toStdString();
  }
  EXPECT_THROW(engine->sqlConnect(TStringList{QStringLiteral("ADO=") + server().AdoConnectionText()}), EGIS_Exception);
  // Start has to succeed before the engine can reconnect, so a failure ends the test here.
  ASSERT_TRUE(server().Start().isEmpty());
  engine->sqlConnect(TStringList{QStringLiteral("ADO=") + server().AdoConnectionText()});
  engine->sqlQueryOpen(QStringLiteral("SELECT 2 AS two"), 0);
  EXPECT_EQ(engine->sqlQueryGetField(QStringLiteral("two"), 0).AsInteger(), 2);
}

TEST_F(GisDbAdoPostgres, BadValuesGiveClearErrors)
{
  server().Psql(QStringLiteral("DROP TABLE IF EXISTS ado_bad; CREATE TABLE ado_bad (id integer, t text)"));
  std::unique_ptr<TGIS_DbAdo> engine = Engine(QString());
  engine->sqlTableAppend(0, QStringLiteral("SELECT * FROM ado_bad WHERE 1=0"));
  // PostgreSQL text cannot hold the zero character. Setting the field is accepted; the error comes
  // with the post.
  engine->sqlTableSetField(0, QStringLiteral("t"), Variant(QStringLiteral("nul") + QChar(0) + QStringLiteral("inside")), 0);
  try {
    engine->sqlTablePost(0);
    ADD_FAILURE() << "a text with a NUL character was stored";
  } catch (const EGIS_Exception &error) {
    EXPECT_TRUE(error.Message().startsWith(QStringLiteral("0171"))) << error.Message().toStdString();
  }
  // A column the table lacks.
  engine->sqlTableAppend(0, QStringLiteral("SELECT * FROM ado_bad WHERE 1=0"));
  // An unknown column is refused when the field is set, before any post, and the slot has taken a
  // new append after the failed one.
  EXPECT_THROW(engine->sqlTableSetField(0, QStringLiteral("missing"), Variant(1), 0), EGIS_Exception);
  // Closing without a post drops the started row, so the table stays empty.
  engine->sqlTableClose(0);
  EXPECT_EQ(server().Psql(QStringLiteral("SELECT count(*) FROM ado_bad")), QStringLiteral("0"));
}

TEST_F(GisDbAdoPostgres, ColumnsNamedInAnyCaseAreWrittenUnderTheTablesOwnSpelling)
{
  // The server folded the unquoted names to lower case and kept the quoted one as written; the
  // caller names them in upper case, as the layer's templates do.
  for (const QString &dialect : {QStringLiteral("POSTGRESQL"), QString()}) {
    SCOPED_TRACE(dialect.toStdString());
    server().Psql(QStringLiteral("DROP TABLE IF EXISTS ado_case; CREATE TABLE ado_case "
                                 "(ROW_NAME varchar(64), \"MixedData\" text); "
                                 "INSERT INTO ado_case VALUES ('bystander', 'kept')"));
    std::unique_ptr<TGIS_DbAdo> engine = Engine(dialect);
    // The one row in the table has a name, so this condition finds nothing and serves as the empty
    // rowset for the append.
    engine->sqlTableAppend(0, QStringLiteral("SELECT * FROM ado_case WHERE ROW_NAME IS NULL"));
    engine->sqlTableSetField(0, QStringLiteral("ROW_NAME"), Variant(QStringLiteral("named")), 0);
    engine->sqlTableSetField(0, QStringLiteral("MIXEDDATA"), Variant(QStringLiteral("first")), 0);
    engine->sqlTablePost(0);
    // The question mark is filled from the list, so the slot holds just the row appended above.
    engine->sqlTableOpenWrite(0, QStringLiteral("SELECT * FROM ado_case WHERE ROW_NAME = ?"),
                              {Variant(QStringLiteral("named"))});
    engine->sqlTableSetField(0, QStringLiteral("MIXEDDATA"), Variant(QStringLiteral("second")), 0);
    engine->sqlTablePost(0);
    engine->sqlTableClose(0);
    // The bystander row must still say kept, which shows that the update reached the filtered row
    // alone.
    EXPECT_EQ(server().Psql(QStringLiteral("SELECT row_name, \"MixedData\" FROM ado_case ORDER BY row_name")),
              QStringLiteral("bystander|kept\nnamed|second"));
  }
}
