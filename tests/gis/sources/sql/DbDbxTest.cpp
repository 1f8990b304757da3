/*
 * Drives TGIS_DbDbx against real databases and checks what it stores, reads back and refuses. The
 * parameterised fixture builds connector lines for the source at hand, connects an engine from
 * them and collects the texts the engine reports as executed. Writing goes through numbered table
 * slots, in the order prepare a statement, set its fields, post; reading goes through an opened
 * query that is stepped to its end. A second, plain fixture works on an SQLite file alone and
 * covers connector handling, connection sharing, text formatting and the precision of doubles.
 * Some of its cases question the file with the sqlite3 program, so the engine's own reading cannot
 * hide a wrong write.
 */
#include "gis/core/GisException.h"
#include "gis/core/GisMemoryStream.h"
#include "gis/sources/sql/GisDbDbx.h"
#include "gis/sources/sql/GisSharedConnections.h"
#include "platform/db/SqlConnection.h"
#include "platform/db/SqlQuery.h"
#include "platform/rtl/StringList.h"
#include "tests/support/PostgresServerEnvironment.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The dbExpress engine's cases on each source it reaches through ODBC: an SQLite file through the
// SQLite ODBC driver (DriverName=Odbc, Driver=SQLite3) and the test PostgreSQL server through
// psqlODBC (Driver=PostgreSQL Unicode).

namespace {

// Picks the branch of SetUp that builds the connector lines.
enum TDbxSourceKind { dbxSourceSqlite, dbxSourcePostgres };

// One row of the source table. The two type words are spliced into CREATE TABLE texts, because the
// databases do not share a name for a double or a binary column.
struct TDbxSourceCase
{
  // Becomes the suffix of the test's name, so it must be unique and made of letters and digits
  // only.
  const char *name;
  TDbxSourceKind kind;
  const char *doubleType;
  const char *blobType;
};

// Runs one statement through the sqlite3 program and returns what it printed. Error output is
// joined to the answer, so a failing statement shows up in the caller's comparison instead of
// looking like an empty result.
QString DbxSqlite3Answer(const QString &database, const QString &sql)
{
  QProcess process;
  process.start(QStandardPaths::findExecutable(QStringLiteral("sqlite3")), {database, sql});
  // The output is collected after the process has ended; the wait for that is limited to one
  // minute.
  process.waitForFinished(60000);
  return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()).trimmed();
}

// GoogleTest builds a new fixture for each test and each source, so the folder, the connector, the
// list of reported texts and the engine are not carried over from one test to the next.
class GisDbDbxCases : public ::testing::TestWithParam<TDbxSourceCase>
{
protected:
  // Completes the connector before MakeEngine reads it. A failed ASSERT here returns at once, and
  // GoogleTest then skips the body of the test, so no case runs with a null engine after such a
  // failure.
  void SetUp() override
  {
    connector << QStringLiteral("DriverName=Odbc");
    if (GetParam().kind == dbxSourcePostgres) {
      TPostgresServerEnvironment &server = TPostgresServerEnvironment::Get();
      // Start answers with an error text that is empty on success. The socket folder and the port
      // are asked for only after it.
      const QString error = server.Start();
      ASSERT_TRUE(error.isEmpty()) << error.toStdString();
      // The host is the folder of the server's Unix socket, not a network name. The port is still
      // needed, since PostgreSQL makes it part of the socket file's name.
      connector << QStringLiteral("Driver=PostgreSQL Unicode") << QStringLiteral("HostName=") + server.SocketFolder()
                << QStringLiteral("Port=%1").arg(server.Port())
                << QStringLiteral("Database=") + QLatin1String(kTestPgDatabase)
                << QStringLiteral("User_Name=") + QLatin1String(kTestPgUser);
    } else {
      ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
          << "the sqlite3 program is missing (scripts/deps.sh installs it)";
      connector << QStringLiteral("Driver=SQLite3") << QStringLiteral("Database=") + DatabasePath();
    }
    engine = MakeEngine();
  }

  // Connects a further engine with the fixture's connector, plus any extra lines at its end.
  // Engines made from equal lines can share one connection, as LoginPromptIsSetByYesOrOne shows.
  // The dialect and the callback are set before connecting.
  std::unique_ptr<TGIS_DbDbx> MakeEngine(const QString &dialect = QString(), const QStringList &extra = {})
  {
    auto made = std::make_unique<TGIS_DbDbx>();
    made->SetCurrentSQLDialect(dialect);
    // The lambda holds the fixture's this pointer and appends to executed, so an engine made here
    // must not outlive the fixture.
    made->SetOnSQLExecute([this](const QString &text) { executed << text; });
    TStringList params;
    for (const QString &line : connector + extra)
      params.Add(line);
    made->sqlConnect(params);
    return made;
  }

  // The file name can be fixed because the folder is a temporary one of this test alone.
  QString DatabasePath() const { return dir.filePath(QStringLiteral("dbx.sqlite")); }

  // Drops the table first: the PostgreSQL server serves more than one test, and a table left there
  // by an earlier run would make CREATE TABLE fail.
  void MakeTable(const QString &name, const QString &columns)
  {
    engine->sqlExec(QStringLiteral("DROP TABLE IF EXISTS ") + name);
    // Both arguments go in with one arg call, so a percent sign followed by a digit inside columns
    // would not be taken for a place marker.
    engine->sqlExec(QStringLiteral("CREATE TABLE %1 (%2)").arg(name, columns));
  }

  QString Type(const char *word) const { return QLatin1String(word); }

  // Deletes the folder with the SQLite file when the fixture goes.
  QTemporaryDir dir;
  // Lines of the form Name=Value. ASuppliedConnectionIsLeftToTheApplication also feeds them to a
  // connection of its own.
  QStringList connector;
  // Statements and messages in the order the engines of this fixture report them.
  QStringList executed;
  // Declared last and therefore destroyed first, while the folder of its database and the list its
  // callback writes to still exist.
  std::unique_ptr<TGIS_DbDbx> engine;
};

// PostgreSQL has no types called DOUBLE or BLOB, hence the separate words. Another source needs a
// row here and its own branch in SetUp.
const TDbxSourceCase kDbxSources[] = {
    {"Sqlite", dbxSourceSqlite, "DOUBLE", "BLOB"},
    {"Postgres", dbxSourcePostgres, "double precision", "bytea"},
};

} // namespace

// The last argument names each instance after its row, which gives names ending in /Sqlite and
// /Postgres instead of /0 and /1.
INSTANTIATE_TEST_SUITE_P(Sources, GisDbDbxCases, ::testing::ValuesIn(kDbxSources),
                         [](const auto &info) { return std::string(info.param.name); });

// Follows the whole write path in slot 0 and reads the rows back: sqlUpdateStart learns the
// columns, sqlTableAppend prepares the insert, sqlTableSetField fills parameters by name and
// sqlTablePost executes. Slot 1 then shows that an update through sqlTableOpenWrite depends on the
// definitions of sqlUpdateStart.
TEST_P(GisDbDbxCases, RowsWrittenThroughSlotsReadBack)
{
  MakeTable(QStringLiteral("dbx_rows"), QStringLiteral("id integer, name varchar(20), v %1").arg(Type(GetParam().doubleType)));
  // The condition 1=0 yields no rows, yet the result still describes its columns, and that is all
  // the call needs.
  engine->sqlUpdateStart(0, QStringLiteral("SELECT * FROM dbx_rows WHERE 1=0"));
  // The definitions come from the columns; the slot is closed again.
  ASSERT_EQ(engine->SlotParams(0).Count(), 3);
  // Index 1 is the name column, and 20 comes from varchar(20). This size is what cuts the texts
  // below.
  EXPECT_EQ(engine->SlotParams(0)[1].Size, 20);
  EXPECT_FALSE(engine->sqlTablePrepared(0));
  const QString insert = QStringLiteral("INSERT INTO dbx_rows (id, name, v) VALUES (:id, :name, :v)");
  // For id 1 the text has 27 characters; the first 20 are "name 1 and more than", so " twenty" is
  // lost. The doubles 1.5, 3 and 4.5 are exact in binary, which allows a comparison as text.
  for (int id = 1; id <= 3; ++id) {
    engine->sqlTableAppend(0, insert);
    engine->sqlTableSetField(0, QStringLiteral("id"), Variant(id), 0);
    // Texts are cut to the column's size outside text-parameter mode.
    engine->sqlTableSetField(0, QStringLiteral("name"), Variant(QStringLiteral("name %1 and more than twenty").arg(id)), 0);
    engine->sqlTableSetField(0, QStringLiteral("v"), Variant(id * 1.5), 0);
    engine->sqlTablePost(0);
  }
  // The callback receives the insert's own text and, for the post, a separate message that begins
  // with a blank.
  EXPECT_TRUE(executed.contains(insert));
  EXPECT_TRUE(executed.contains(QStringLiteral(" Post table 0")));
  engine->sqlQueryOpen(QStringLiteral("SELECT id, name, v FROM dbx_rows ORDER BY id"), 0);
  QStringList rows;
  // Reads by name and by position: "ID" finds the column id, so case does not matter, and position
  // 2 is v because positions count from 0.
  for (; !engine->sqlQueryEof(0); engine->sqlQueryMoveNext(0))
    rows << QStringLiteral("%1|%2|%3")
                .arg(engine->sqlQueryGetField(QStringLiteral("ID"), 0).AsInteger())
                .arg(engine->sqlQueryGetField(QStringLiteral("name"), 0).AsString())
                .arg(engine->sqlQueryGetFieldById(2, 0).AsDouble());
  EXPECT_EQ(rows.join(QLatin1Char(',')),
            QStringLiteral("1|name 1 and more than|1.5,2|name 2 and more than|3,3|name 3 and more than|4.5"));
  // The same text again rewinds; a missing field reads empty.
  engine->sqlQueryOpen(QStringLiteral("SELECT id, name, v FROM dbx_rows ORDER BY id"), 0);
  // The loop above left the query at its end, so reading id 1 proves the rewind.
  EXPECT_EQ(engine->sqlQueryGetField(QStringLiteral("id"), 0).AsInteger(), 1);
  EXPECT_TRUE(engine->sqlQueryGetField(QStringLiteral("nothing"), 0).IsEmpty());
  EXPECT_EQ(engine->sqlQueryGetFieldIndex(QStringLiteral("V"), 0), 2);
  EXPECT_EQ(engine->sqlQueryGetFieldIndex(QStringLiteral("nothing"), 0), -1);
  // Two opens but one reported execution: the second open of the same text did not execute the
  // statement again.
  EXPECT_EQ(executed.filter(QStringLiteral("ORDER BY id")).size(), 1);
  // A row changed through sqlTableOpenWrite, whose parameters sqlUpdateStart must have prepared.
  try {
    engine->sqlTableOpenWrite(1, QStringLiteral("UPDATE dbx_rows SET name = :name WHERE id = :id"));
    ADD_FAILURE() << "slot 1 has no definitions";
  } catch (const EGIS_Exception &error) {
    EXPECT_TRUE(error.Message().contains(QStringLiteral("Parameter 'name' not found"))) << error.Message().toStdString();
  }
  engine->sqlUpdateStart(1, QStringLiteral("SELECT * FROM dbx_rows WHERE 1=0"));
  engine->sqlTableOpenWrite(1, QStringLiteral("UPDATE dbx_rows SET name = :name WHERE id = :id"));
  // The apostrophe is given as it is, not doubled, because the value travels as a parameter and
  // not inside the statement's text.
  engine->sqlTableSetField(1, QStringLiteral("name"), Variant(QStringLiteral("O'Brien")), 0);
  engine->sqlTableSetField(1, QStringLiteral("id"), Variant(2), 0);
  engine->sqlTablePost(1);
  engine->sqlQueryOpen(QStringLiteral("SELECT name FROM dbx_rows WHERE id = 2"), 0);
  EXPECT_EQ(engine->sqlQueryGetField(QStringLiteral("name"), 0).AsString(), QStringLiteral("O'Brien"));
}

// Appending with an unchanged text keeps the statement and its parameter definitions and only
// clears the values; another text replaces the parameters altogether.
TEST_P(GisDbDbxCases, AppendKeepsTheStatementOfTheSameText)
{
  MakeTable(QStringLiteral("dbx_append"), QStringLiteral("a integer, b varchar(10)"));
  const QString first = QStringLiteral("INSERT INTO dbx_append (a, b) VALUES (:a, :b)");
  engine->sqlTableAppend(0, first);
  // The reference is kept across all the appends below, so the checks see what each one did to the
  // same query object.
  TSQLQuery &slot = engine->SlotQuery(0);
  // The statement reads back with a line end added, as a list of lines gives its text.
  EXPECT_EQ(slot.SQL(), first + QStringLiteral("\r\n"));
  ASSERT_EQ(slot.Params().Count(), 2);
  // A definition given by hand shows whether the statement's parameters are kept.
  slot.ParamByName(QStringLiteral("a")).DataType = ftLargeint;
  // Fills the first row, (7, 'x').
  engine->sqlTableSetField(0, QStringLiteral("a"), Variant(7), 0);
  engine->sqlTableSetField(0, QStringLiteral("b"), Variant(QStringLiteral("x")), 0);
  engine->sqlTablePost(0);
  engine->sqlTableAppend(0, first);
  // The type set by hand is still there, so the parameters were not built anew, while both values
  // are empty again.
  EXPECT_EQ(slot.ParamByName(QStringLiteral("a")).DataType, ftLargeint);
  EXPECT_TRUE(slot.ParamByName(QStringLiteral("a")).Value.IsEmpty());
  EXPECT_TRUE(slot.ParamByName(QStringLiteral("b")).Value.IsEmpty());
  // A cleared value is stored as NULL.
  engine->sqlTableSetField(0, QStringLiteral("a"), Variant(8), 0);
  // Only a was set since the append, so this posts the row (8, NULL). Without the clearing, the
  // 'x' of the first row would be stored a second time.
  engine->sqlTablePost(0);
  // This insert is never posted; it serves only to show the parameters of a new text.
  engine->sqlTableAppend(0, QStringLiteral("INSERT INTO dbx_append (b) VALUES (:b)"));
  ASSERT_EQ(slot.Params().Count(), 1);
  EXPECT_EQ(slot.Params()[0].Name, QStringLiteral("b"));
  // No sqlUpdateStart has run for this slot, so nothing supplies a type for the new parameter.
  EXPECT_EQ(slot.Params()[0].DataType, ftUnknown);
  // The parameter a went with the old statement, so setting it is now an error.
  EXPECT_THROW(engine->sqlTableSetField(0, QStringLiteral("a"), Variant(1), 0), EGIS_Exception);
  engine->sqlQueryOpen(QStringLiteral("SELECT a, b FROM dbx_append ORDER BY a"), 0);
  EXPECT_EQ(engine->sqlQueryGetField(QStringLiteral("a"), 0).AsInteger(), 7);
  EXPECT_EQ(engine->sqlQueryGetField(QStringLiteral("b"), 0).AsString(), QStringLiteral("x"));
  engine->sqlQueryMoveNext(0);
  EXPECT_EQ(engine->sqlQueryGetField(QStringLiteral("a"), 0).AsInteger(), 8);
  EXPECT_TRUE(engine->sqlQueryGetField(QStringLiteral("b"), 0).IsNull());
}

// The table stays empty, so whatever is reported comes from the description of the columns and not
// from values.
TEST_P(GisDbDbxCases, StructureReportsColumnsByFieldType)
{
  MakeTable(QStringLiteral("dbx_structure"),
            QStringLiteral("n integer, t varchar(30), d %1, day date").arg(Type(GetParam().doubleType)));
  engine->sqlQueryOpen(QStringLiteral("SELECT * FROM dbx_structure"), 0);
  QStringList reported;
  // The second argument is handed back unchanged as uid with each column, which is why each
  // expected line begins with UID.
  engine->sqlQueryStructure(QStringLiteral("dbx_structure"), QStringLiteral("UID"),
                            [&](const QString &uid, const QString &name, TGIS_FieldType type, int32_t width,
                                int32_t decimals, bool saved, int32_t binary) {
                              reported << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                                              .arg(uid, name)
                                              .arg(int(type))
                                              .arg(width)
                                              .arg(decimals)
                                              .arg(saved)
                                              .arg(binary);
                            });
  // Both sources must give the same lines in column order, although their double types have
  // different names. For t that is width 30 from varchar(30), 0 decimals, saved 1 and binary 0; an
  // integer counts as a number of width 18 without decimals, a double as one of width 20 with 8.
  EXPECT_EQ(reported, QStringList({QStringLiteral("UID n %1 18 0 1 0").arg(int(gisFieldTypeNumber)),
                                   QStringLiteral("UID t %1 30 0 1 0").arg(int(gisFieldTypeString)),
                                   QStringLiteral("UID d %1 20 8 1 0").arg(int(gisFieldTypeNumber)),
                                   QStringLiteral("UID day %1 0 0 1 0").arg(int(gisFieldTypeDate))}));
}

// Stores three binary values and reads them back as a variant, as a pointer with a size and as a
// stream. Together they cover bytes of every value, an empty value and one of 10 MiB.
TEST_P(GisDbDbxCases, GeometryAndBlobsReadWhole)
{
  MakeTable(QStringLiteral("dbx_geometry"), QStringLiteral("id integer, geom %1").arg(Type(GetParam().blobType)));
  QByteArray geometry(300, '\0');
  // Since 7 is odd, the products run through all 256 byte values before repeating, zero included:
  // byte 37 is 259 - 256 = 3. Treating the value as text or stopping at a zero byte would
  // therefore show.
  for (int i = 0; i < geometry.size(); ++i)
    geometry[i] = char(i * 7);
  QByteArray large(10 * 1024 * 1024, '\0');
  // Marks one byte in every 4099. As 4099 is no multiple of a power-of-two block size, a block
  // that is lost or repeated would shift the marks and fail the comparison.
  for (int i = 0; i < large.size(); i += 4099)
    large[i] = char(i);
  const QString insert = QStringLiteral("INSERT INTO dbx_geometry (id, geom) VALUES (:id, :geom)");
  // The index serves as the id: 0 is the pattern, 1 the empty value, 2 the large one.
  const QList<QByteArray> values = {geometry, QByteArray(), large};
  for (int id = 0; id < values.size(); ++id) {
    engine->sqlTableAppend(0, insert);
    engine->sqlTableSetField(0, QStringLiteral("id"), Variant(id), 0);
    // The large value arrives through a stream with an empty variant, the other two as bytes with
    // a null stream, so both ways in are used.
    if (id == 2) {
      TGIS_MemoryStream stream;
      stream.Write(large.constData(), large.size());
      // The stream is destroyed at the end of this block, before sqlTablePost runs, so the
      // parameter must not depend on it after this call.
      engine->sqlTableSetBlob(0, QStringLiteral("geom"), Variant(), &stream);
    } else {
      engine->sqlTableSetGeometry(0, QStringLiteral("geom"), Variant::FromBytes(values[id]), nullptr);
    }
    // Both setters must leave the parameter typed as a blob, whichever way the bytes came.
    EXPECT_EQ(engine->SlotQuery(0).ParamByName(QStringLiteral("geom")).DataType, ftBlob);
    engine->sqlTablePost(0);
  }
  // The slot still holds the insert, whose parameters are id and geom only.
  EXPECT_THROW(engine->sqlTableSetBlob(0, QStringLiteral("nothing"), Variant::FromBytes(geometry), nullptr),
               EGIS_Exception);
  engine->sqlQueryOpen(QStringLiteral("SELECT id, geom FROM dbx_geometry ORDER BY id"), 0);
  const Variant first = engine->sqlQueryGetGeomVAR(QStringLiteral("geom"), QString(), 0, false);
  ASSERT_TRUE(first.IsByteArray());
  EXPECT_EQ(first.Bytes(), geometry);
  // Starts at -1 so that the check shows the call has written the size.
  int32_t size = -1;
  const uint8_t *bytes = engine->sqlQueryGetGeomPtr(QStringLiteral("geom"), QString(), 0, size);
  ASSERT_EQ(size, 300);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(bytes), size), geometry);
  EXPECT_FALSE(engine->sqlQueryGeometryIsText(0));
  engine->sqlQueryMoveNext(0);
  // Row 1 was given an empty byte array, and it reads as null in both forms: a null variant here,
  // and a null pointer with size 0 below.
  EXPECT_TRUE(engine->sqlQueryGetGeomVAR(QStringLiteral("geom"), QString(), 0, false).IsNull());
  EXPECT_EQ(engine->sqlQueryGetGeomPtr(QStringLiteral("geom"), QString(), 0, size), nullptr);
  // Held 300 from the first row, so the call must reset it even when there are no bytes.
  EXPECT_EQ(size, 0);
  engine->sqlQueryMoveNext(0);
  const std::unique_ptr<TGIS_MemoryStream> blob = engine->sqlQueryGetBlob(QStringLiteral("geom"), 0);
  // Fatal on purpose: the comparison below is worth making only when the sizes agree.
  ASSERT_EQ(blob->Size(), large.size());
  EXPECT_EQ(QByteArray(static_cast<const char *>(blob->Memory()), qsizetype(blob->Size())), large);
  // A missing column is an error here, unlike sqlQueryGetField, which reads a missing field as
  // empty.
  EXPECT_THROW(engine->sqlQueryGetBlob(QStringLiteral("nothing"), 0), EGIS_Exception);
  // The geometry column of another name (the "Ex" form) is an error when missing.
  engine->sqlQueryOpen(QStringLiteral("SELECT id FROM dbx_geometry"), 0);
  EXPECT_THROW(engine->sqlQueryGetGeomVAR(QStringLiteral("geom"), QString(), 0, false), EGIS_Exception);
}

// Covers fields bound for quick access, how long a binding lasts, and the getters of special
// columns, which differ in how they take a missing name.
TEST_P(GisDbDbxCases, BoundFieldsAreFoundAgainByName)
{
  MakeTable(QStringLiteral("dbx_bind"), QStringLiteral("uid integer, name varchar(10), shp integer"));
  // The values go by column position: uid 5, name 'five', shp 3.
  engine->sqlExec(QStringLiteral("INSERT INTO dbx_bind VALUES (5, 'five', 3)"));
  engine->sqlQueryOpen(QStringLiteral("SELECT uid, name FROM dbx_bind"), 0);
  // Returns the column's position in the select, here 1, ignoring case, and -1 for an unknown
  // name.
  EXPECT_EQ(engine->sqlBindField(QStringLiteral("NAME"), 0), 1);
  EXPECT_EQ(engine->sqlBindField(QStringLiteral("nothing"), 0), -1);
  EXPECT_EQ(engine->sqlGetBindedField(1, false, 0).AsString(), QStringLiteral("five"));
  // Column 0 exists but was never bound, so with false as the second argument nothing is read.
  EXPECT_TRUE(engine->sqlGetBindedField(0, false, 0).IsEmpty());
  EXPECT_EQ(engine->sqlQueryGetGEOUID(QStringLiteral("uid"), 0).AsInteger(), 5);
  // Tells which of the two names the query has, not where the column stands: gid is missing and
  // uid is found, hence 1, although uid is column 0. When the first name is there the answer is 0.
  EXPECT_EQ(engine->sqlQueryNameGEOUID(QStringLiteral("gid"), QStringLiteral("uid"), 0), 1);
  EXPECT_EQ(engine->sqlQueryNameGEOUID(QStringLiteral("uid"), QStringLiteral("name"), 0), 0);
  // The columns of the new text are in another order: the old field has gone with the old query.
  engine->sqlQueryOpen(QStringLiteral("SELECT shp, name, uid FROM dbx_bind"), 0);
  // The name column is at position 1 in both selects, so an empty answer can only mean that the
  // binding ended with the old query.
  EXPECT_TRUE(engine->sqlGetBindedField(1, false, 0).IsEmpty());
  // With true the column is read by its position, without a binding.
  EXPECT_EQ(engine->sqlGetBindedField(1, true, 0).AsString(), QStringLiteral("five"));
  EXPECT_EQ(engine->sqlQueryGetSHAPETYPE(QStringLiteral("shp"), 0).AsInteger(), 3);
  // PostgreSQL tables have a hidden system column xmin, but the select does not list it, so the
  // field is missing on both sources. This getter throws, whereas sqlQueryGetGEOUID below answers
  // -1.
  EXPECT_THROW(engine->sqlQueryGetXMIN(QStringLiteral("xmin"), 0), EGIS_Exception);
  EXPECT_EQ(engine->sqlQueryGetGEOUID(QStringLiteral("nothing"), 0).AsInteger(), -1);
  // An empty result reads nothing.
  engine->sqlQueryOpen(QStringLiteral("SELECT shp, name, uid FROM dbx_bind WHERE uid < 0"), 0);
  // The only row has uid 5, so nothing matches and the query is at its end from the start.
  EXPECT_TRUE(engine->sqlQueryEof(0));
  EXPECT_TRUE(engine->sqlGetBindedField(1, true, 0).IsEmpty());
}

// Slot 0 holds a prepared insert while slot 1 is read to its end. Slot 1 must release itself there
// without disturbing the insert that is still waiting.
TEST_P(GisDbDbxCases, TheEndOfSlotOneClosesOnlySlotOne)
{
  MakeTable(QStringLiteral("dbx_slots"), QStringLiteral("id integer"));
  engine->sqlExec(QStringLiteral("INSERT INTO dbx_slots VALUES (1)"));
  engine->sqlTableAppend(0, QStringLiteral("INSERT INTO dbx_slots (id) VALUES (:id)"));
  engine->sqlTableOpenRead(1, QStringLiteral("SELECT id FROM dbx_slots"));
  EXPECT_EQ(engine->sqlTableGetField(1, QStringLiteral("id")).AsInteger(), 1);
  EXPECT_FALSE(engine->sqlTableEof(1));
  // Steps the slot's query past its only row directly.
  engine->SlotQuery(1).Next();
  EXPECT_TRUE(engine->sqlTableEof(1));
  // Having reported the end, slot 1 is no longer prepared; a caller that wants to read again has
  // to open it again.
  EXPECT_FALSE(engine->sqlTablePrepared(1));
  EXPECT_TRUE(engine->sqlTablePrepared(0));
  engine->sqlTableSetField(0, QStringLiteral("id"), Variant(2), 0);
  engine->sqlTablePost(0);
  // One row came from sqlExec and one from slot 0. The alias gives the count the same column name
  // on both sources.
  engine->sqlQueryOpen(QStringLiteral("SELECT count(*) AS n FROM dbx_slots"), 0);
  EXPECT_EQ(engine->sqlQueryGetField(QStringLiteral("n"), 0).AsInteger(), 2);
}

// A connection set from outside is used but not managed: the engine neither starts nor ends
// transactions on it, and neither disconnecting nor destroying the engine closes it.
TEST_P(GisDbDbxCases, ASuppliedConnectionIsLeftToTheApplication)
{
  MakeTable(QStringLiteral("dbx_supplied"), QStringLiteral("id integer"));
  // Declared before the engine that borrows it, so it is still alive when that engine is
  // destroyed.
  TSQLConnection application;
  application.DriverName = QStringLiteral("Odbc");
  for (const QString &line : connector)
    application.Params().Add(line);
  application.Open();
  auto supplied = std::make_unique<TGIS_DbDbx>();
  supplied->SetEngineOptions(1 | 4 | 16);
  supplied->SetSharedConnection(&application);
  // The list is empty because the supplied connection is already open and no connector is needed.
  supplied->sqlConnect(TStringList());
  EXPECT_EQ(supplied->Connection(), &application);
  supplied->sqlTransactUpdateStart();
  supplied->sqlTransactRestructStart();
  supplied->sqlTransactGlobalUpdateStart();
  // TransactionsOfTheSharedConnection also sets option 1, and there sqlTransactUpdateStart raises
  // the depth to 1. Here the depth stays 0 after three start calls.
  EXPECT_EQ(application.TransactionDepth(), 0);
  supplied->sqlTableAppend(0, QStringLiteral("INSERT INTO dbx_supplied (id) VALUES (:id)"));
  supplied->sqlTableSetField(0, QStringLiteral("id"), Variant(1), 0);
  supplied->sqlTablePost(0);
  // Comes after the post on purpose: if it reached the connection's transaction, the row counted
  // below could be missing.
  supplied->sqlTransactRollback();
  supplied->sqlTransactUpdateCommit();
  supplied->sqlDisconnect();
  EXPECT_TRUE(application.Connected());
  // Destroys the engine, a second chance for it to close a connection that is not its own.
  supplied.reset();
  EXPECT_TRUE(application.Connected());
  // Nothing was rolled back: the row is there.
  engine->sqlQueryOpen(QStringLiteral("SELECT count(*) AS n FROM dbx_supplied"), 0);
  EXPECT_EQ(engine->sqlQueryGetField(QStringLiteral("n"), 0).AsInteger(), 1);
  application.Close();
}

// The counterpart of the supplied connection: the engine manages the transaction itself. A row is
// written and rolled back, a second one written and committed.
TEST_P(GisDbDbxCases, TransactionsOfTheSharedConnection)
{
  MakeTable(QStringLiteral("dbx_transact"), QStringLiteral("id integer"));
  // Built from the same connector lines as the fixture's engine, so the two can share a
  // connection.
  std::unique_ptr<TGIS_DbDbx> writer = MakeEngine();
  writer->SetEngineOptions(1);
  writer->sqlTransactUpdateStart();
  EXPECT_EQ(writer->Connection()->TransactionDepth(), 1);
  writer->sqlTableAppend(0, QStringLiteral("INSERT INTO dbx_transact (id) VALUES (:id)"));
  writer->sqlTableSetField(0, QStringLiteral("id"), Variant(1), 0);
  writer->sqlTablePost(0);
  writer->sqlTransactRollback();
  // The rollback ended the first transaction, so a new one has to be started before the next row.
  writer->sqlTransactUpdateStart();
  writer->sqlTableAppend(0, QStringLiteral("INSERT INTO dbx_transact (id) VALUES (:id)"));
  writer->sqlTableSetField(0, QStringLiteral("id"), Variant(2), 0);
  writer->sqlTablePost(0);
  writer->sqlTransactUpdateCommit();
  EXPECT_EQ(writer->Connection()->TransactionDepth(), 0);
  engine->sqlQueryOpen(QStringLiteral("SELECT id FROM dbx_transact"), 0);
  // The first row read is id 2, and the end follows at once, so the rolled back id 1 was not
  // stored.
  EXPECT_EQ(engine->sqlQueryGetField(QStringLiteral("id"), 0).AsInteger(), 2);
  engine->sqlQueryMoveNext(0);
  EXPECT_TRUE(engine->sqlQueryEof(0));
}

// The type of a parameter decides how a value is converted when it is set, and setting it may
// change that type. The types are given by hand here to reach each conversion.
TEST_P(GisDbDbxCases, ParameterTypesDecideWhatIsBound)
{
  MakeTable(QStringLiteral("dbx_types"), QStringLiteral("id integer, flag varchar(1), note varchar(5000)"));
  const QString insert = QStringLiteral("INSERT INTO dbx_types (id, flag, note) VALUES (:id, :flag, :note)");
  engine->sqlTableAppend(0, insert);
  TSQLQuery &slot = engine->SlotQuery(0);
  // A CLOB parameter takes the first 4,000 characters as a string.
  slot.ParamByName(QStringLiteral("note")).DataType = ftOraClob;
  // A Boolean for an integer parameter falls back to the text Y or N.
  slot.ParamByName(QStringLiteral("flag")).DataType = ftInteger;
  slot.ParamByName(QStringLiteral("id")).DataType = ftInteger;
  // The 5,000 characters fit the column, so only the parameter's limit can shorten them. The cut
  // falls where the letters change: 4,000 times a remains, and a single b would betray a wrong
  // length.
  const QString text = QString(4000, QLatin1Char('a')) + QString(1000, QLatin1Char('b'));
  engine->sqlTableSetField(0, QStringLiteral("note"), Variant(text), 0);
  EXPECT_EQ(slot.ParamByName(QStringLiteral("note")).DataType, ftString);
  EXPECT_EQ(slot.ParamByName(QStringLiteral("note")).Value.AsString(), text.left(4000));
  engine->sqlTableSetField(0, QStringLiteral("flag"), Variant(true), 0);
  // The parameter was ftInteger; storing the flag as text changes its type too, and the row reads
  // back Y.
  EXPECT_EQ(slot.ParamByName(QStringLiteral("flag")).DataType, ftString);
  // A text an integer parameter cannot take is a clear error, before anything is posted.
  try {
    engine->sqlTableSetField(0, QStringLiteral("id"), Variant(QStringLiteral("twelve")), 0);
    ADD_FAILURE() << "an integer parameter took a word";
  } catch (const EGIS_Exception &error) {
    // The message begins with the error's number and also names the parameter.
    EXPECT_TRUE(error.Message().startsWith(QStringLiteral("0171"))) << error.Message().toStdString();
    EXPECT_TRUE(error.Message().contains(QStringLiteral("id"))) << error.Message().toStdString();
  }
  // The same parameter accepts a text that is a number, and the failed attempt above has not
  // spoiled the slot, which still posts.
  engine->sqlTableSetField(0, QStringLiteral("id"), Variant(QStringLiteral("12")), 0);
  engine->sqlTablePost(0);
  engine->sqlQueryOpen(QStringLiteral("SELECT id, flag, note FROM dbx_types"), 0);
  EXPECT_EQ(engine->sqlQueryGetField(QStringLiteral("id"), 0).AsInteger(), 12);
  EXPECT_EQ(engine->sqlQueryGetField(QStringLiteral("flag"), 0).AsString(), QStringLiteral("Y"));
  EXPECT_EQ(engine->sqlQueryGetField(QStringLiteral("note"), 0).AsString(), text.left(4000));
  // A name the statement lacks: the parameter-not-found error.
  try {
    engine->sqlTableSetField(0, QStringLiteral("other"), Variant(1), 0);
    ADD_FAILURE() << "a missing parameter was set";
  } catch (const EGIS_Exception &error) {
    EXPECT_TRUE(error.Message().contains(QStringLiteral("Parameter 'other' not found")))
        << error.Message().toStdString();
  }
  // A null name is passed over without an error, unlike the unknown name above.
  engine->sqlTableSetField(0, QString(), Variant(1), 0);
}

// sqlUpdateStart must leave its slot closed even when its select fails, and the connection must
// remain usable afterwards.
TEST_P(GisDbDbxCases, AFailingSelectStillClosesTheSlot)
{
  // Puts a statement into the slot so that there is something to close. Its table does not exist,
  // but nothing is posted.
  engine->sqlTableAppend(2, QStringLiteral("INSERT INTO nowhere (a) VALUES (:a)"));
  EXPECT_THROW(engine->sqlUpdateStart(2, QStringLiteral("SELECT * FROM no_such_table WHERE 1=0")), EGIS_Exception);
  EXPECT_FALSE(engine->sqlTablePrepared(2));
  // Without a select text the call has no columns to learn and returns without an error.
  engine->sqlUpdateStart(2, QString());
  // The engine goes on working.
  engine->sqlQueryOpen(QStringLiteral("SELECT 1 AS one"), 0);
  EXPECT_EQ(engine->sqlQueryGetField(QStringLiteral("one"), 0).AsInteger(), 1);
}

namespace {

// Offers a folder and connector lines but no engine. Each test creates its own, since several need
// more than one or need to see a connection fail.
class GisDbDbxSqlite : public ::testing::Test
{
protected:
  QString DatabasePath() const { return dir.filePath(QStringLiteral("dbx.sqlite")); }
  // Gives the three lines that reach the SQLite file, followed by the extra ones.
  TStringList Connector(const QStringList &extra = {}) const
  {
    TStringList params;
    for (const QString &line : QStringList{QStringLiteral("DriverName=Odbc"), QStringLiteral("Driver=SQLite3"),
                                           QStringLiteral("Database=") + DatabasePath()} +
                                   extra)
      params.Add(line);
    return params;
  }

  QTemporaryDir dir;
};

} // namespace

// Checks first how the value of LoginPrompt is read, then that engines share a connection only
// when their prompt settings agree.
TEST_F(GisDbDbxSqlite, LoginPromptIsSetByYesOrOne)
{
  struct TPromptCase
  {
    const char *value;
    bool prompt;
  };
  // Accepted are yes in any case and exactly 1. The word true does not count, and neither does 1
  // with a blank before it, so the value is not trimmed.
  const TPromptCase cases[] = {{"yes", true}, {"YES", true}, {"Yes", true}, {"1", true},  {"0", false},
                               {"no", false}, {"true", false}, {"", false},  {" 1", false}};
  for (const TPromptCase &item : cases) {
    SCOPED_TRACE(item.value);
    // Lives for one turn only, so these engines no longer count as users of a connection when the
    // references are counted below.
    TGIS_DbDbx engine;
    engine.sqlConnect(Connector({QStringLiteral("LoginPrompt=") + QLatin1String(item.value)}));
    ASSERT_NE(engine.Connection(), nullptr);
    EXPECT_EQ(engine.Connection()->LoginPrompt, item.prompt);
  }
  // The flag is part of the sharing key; without it the rest is shared.
  TGIS_DbDbx asking;
  TGIS_DbDbx silent;
  TGIS_DbDbx silentToo;
  asking.sqlConnect(Connector({QStringLiteral("LoginPrompt=yes")}));
  silent.sqlConnect(Connector({QStringLiteral("LoginPrompt=0")}));
  silentToo.sqlConnect(Connector({QStringLiteral("LoginPrompt=0")}));
  EXPECT_NE(asking.Connection(), silent.Connection());
  EXPECT_EQ(silent.Connection(), silentToo.Connection());
  // The two references are silent and silentToo.
  EXPECT_EQ(GisSharedConnectionsInstance().RefCount(silent.Connection()), 2);
  // Gives up one of the two references; the connection must stay open for the other engine.
  silent.sqlDisconnect();
  EXPECT_TRUE(silentToo.Connection()->Connected());
}

// Under the MYSQL dialect a double is rounded before it is bound, under SQLITE it is stored
// unchanged. The sum 0.1 + 0.2 shows the difference: its excess over 0.3 lies beyond the
// fourteenth digit.
TEST_F(GisDbDbxSqlite, MySqlDoublesAreStoredWithFourteenDigits)
{
  struct TDialectCase
  {
    const char *dialect;
    // What sqlite3 prints for the two comparisons, its columns joined by a bar: "1|0" means equal
    // to 0.3 and not equal to the sum.
    const char *stored;
  };
  // Whether the stored value is the double nearest to 0.3 or the sum's own (0.30000000000000004).
  const TDialectCase cases[] = {{"MYSQL", "1|0"}, {"SQLITE", "0|1"}};
  QStringList printed;
  int id = 0;
  for (const TDialectCase &item : cases) {
    SCOPED_TRACE(item.dialect);
    TGIS_DbDbx engine;
    engine.SetCurrentSQLDialect(QLatin1String(item.dialect));
    engine.sqlConnect(Connector());
    // Both turns use the same file, so the table is there already in the second one; the growing
    // id keeps their rows apart.
    engine.sqlExec(QStringLiteral("CREATE TABLE IF NOT EXISTS dbx_double (id integer, v DOUBLE)"));
    engine.sqlTableAppend(0, QStringLiteral("INSERT INTO dbx_double (id, v) VALUES (:id, :v)"));
    engine.sqlTableSetField(0, QStringLiteral("id"), Variant(++id), 0);
    engine.sqlTableSetField(0, QStringLiteral("v"), Variant(0.1 + 0.2), 0);
    engine.sqlTablePost(0);
    // Disconnects before another process reads the file, so the answer does not depend on a
    // connection that is still open.
    engine.sqlDisconnect();
    EXPECT_EQ(DbxSqlite3Answer(DatabasePath(),
                               QStringLiteral("SELECT v = 0.3, v = 0.1 + 0.2 FROM dbx_double WHERE id = %1").arg(id)),
              QLatin1String(item.stored));
    // The format %.17g passes through arg untouched, because a Qt place marker needs a digit after
    // the percent sign.
    printed << DbxSqlite3Answer(DatabasePath(), QStringLiteral("SELECT printf('%.17g', v) FROM dbx_double WHERE id = %1")
                                                    .arg(id));
  }
  // The first text belongs to the MYSQL row and the last to the SQLITE row; if they were equal,
  // the dialect would have had no effect.
  EXPECT_NE(printed.first(), printed.last());
}

// FormatTextValue works without a connection. In text mode it doubles apostrophes and ignores the
// width; otherwise it leaves apostrophes alone and cuts to the width.
TEST_F(GisDbDbxSqlite, TextValuesAreFormattedByTheMode)
{
  struct TFormatCase
  {
    bool textMode;
    const char *text;
    // Outside text mode -1 means no limit and 0 leaves nothing. With width 3, O'Brien becomes O'B
    // there, but O''Brien in text mode.
    int width;
    const char *shown;
  };
  const TFormatCase cases[] = {
      {true, "O'Brien", 3, "O''Brien"}, {true, "", 3, ""},     {true, "a'b'c", -1, "a''b''c"},
      {false, "O'Brien", 3, "O'B"},     {false, "abc", 0, ""}, {false, "abc", -1, "abc"},
  };
  TGIS_DbDbx engine;
  for (const TFormatCase &item : cases) {
    SCOPED_TRACE(item.text);
    engine.SetUseTextParameters(item.textMode);
    EXPECT_EQ(engine.FormatTextValue(QLatin1String(item.text), item.width), QLatin1String(item.shown));
  }
}

// A failed connect must give a numbered error that names the cause without showing the password,
// leave no connection behind and allow a later connect on the same engine.
TEST_F(GisDbDbxSqlite, ConnectionFailuresAreMaskedAndTheEngineRecovers)
{
  struct TFailureCase
  {
    const char *what;
    QStringList connector;
    const char *contains;
  };
  const TFailureCase cases[] = {
      {"no Driver entry",
       {QStringLiteral("DriverName=Oracle"), QStringLiteral("Database=x"), QStringLiteral("Password=Hidden-77")},
       "dbExpress driver Oracle has no ODBC counterpart on this system; add a Driver entry"},
      {"a driver that is not installed",
       {QStringLiteral("DriverName=Odbc"), QStringLiteral("Driver=No Such Driver"), QStringLiteral("Database=x"),
        QStringLiteral("Password=Hidden-77")},
       "No Such Driver"},
  };
  // One engine goes through all the failures and then the good connect, so leftovers of an earlier
  // attempt would show.
  TGIS_DbDbx engine;
  for (const TFailureCase &item : cases) {
    SCOPED_TRACE(item.what);
    TStringList params;
    for (const QString &line : item.connector)
      params.Add(line);
    try {
      engine.sqlConnect(params);
      ADD_FAILURE() << "connected";
    } catch (const EGIS_Exception &error) {
      EXPECT_TRUE(error.Message().startsWith(QStringLiteral("0085"))) << error.Message().toStdString();
      EXPECT_TRUE(error.Message().contains(QLatin1String(item.contains))) << error.Message().toStdString();
      // The password stands among the connector lines of each case, so a message that repeated the
      // lines would be caught here.
      EXPECT_FALSE(error.Message().contains(QStringLiteral("Hidden-77")));
    }
    EXPECT_EQ(engine.Connection(), nullptr);
  }
  // The same engine now gets a complete connector, and the select proves that the connection
  // works.
  engine.sqlConnect(Connector());
  engine.sqlQueryOpen(QStringLiteral("SELECT 3 AS three"), 0);
  EXPECT_EQ(engine.sqlQueryGetField(QStringLiteral("three"), 0).AsInteger(), 3);
}

// The engine must take such a line apart, use its entries for the connection and keep the layer's
// own entries out of it.
TEST_F(GisDbDbxSqlite, AJoinedParameterLineReachesTheDriver)
{
  // A connector composed from a connection keeps its parameter lines on one line, joined by ";".
  TStringList params;
  params.Add(QStringLiteral("Storage=Native"));
  // Some of the joined entries have a name but no value, and these must not prevent the
  // connection.
  params.Add(QStringLiteral("DriverName=Odbc;Driver=SQLite3;Database=") + DatabasePath() +
             QStringLiteral(";LoginPrompt=0;GetDriverFunc=;VendorLib=;LibraryName=;User_Name="));
  params.Add(QStringLiteral("Layer=roads"));
  TGIS_DbDbx engine;
  engine.sqlConnect(params);
  engine.sqlExec(QStringLiteral("CREATE TABLE joined (id integer)"));
  // The file at DatabasePath contains the new table, so the Database entry from the middle of the
  // line was the one used.
  EXPECT_EQ(DbxSqlite3Answer(DatabasePath(), QStringLiteral("SELECT name FROM sqlite_master")), QStringLiteral("joined"));
  // The value ends at the separator instead of running on to the end of the line.
  EXPECT_EQ(engine.Connection()->Params().Values(QStringLiteral("Driver")), QStringLiteral("SQLite3"));
  EXPECT_EQ(engine.Connection()->Params().IndexOfName(QStringLiteral("Layer")), -1);
}
