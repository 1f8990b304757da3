/*
 * Checks the SQL dialect texts that GisSqlDialectDefinition returns, first the built-in ones and
 * then those read from a file in the program's folder. The expected built-in values stand in one
 * table with a row for each key and a column for each dialect, and the first test compares it with
 * the definitions in both directions. The later tests run on a fixture that points the program's
 * folder at a temporary one, write files named after a dialect there, and look at which text comes
 * back. That folder is global state, so the fixture has to put the old value back.
 */
#include "gis/core/GisException.h"
#include "gis/sources/sql/GisSqlDialects.h"
#include "platform/rtl/StringList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The dialects in the columns of the table below.
const char *const kDialectColumns[15] = {"MSJET",  "MSSQL",      "MSSQLCE",      "INTERBASE", "MYSQL",
                                         "DB2",    "ORACLE",     "INFORMIX",     "ADVANTAGE", "SAPDB",
                                         "POSTGRESQL", "BLACKFISHSQL", "SQLITE", "SYBASE",    "INTERSYSTEMS"};

// One key and its value in each dialect. The position in values is the position in
// kDialectColumns, so a new dialect has to be added at the same place in both. A row with too few
// values still compiles: the rest become nil and are then checked as missing entries.
struct DialectKeyRow
{
  const char *key;
  // Nil and "" differ: "" expects the key to be there with an empty value. DESC, for example, is
  // "" for ORACLE but nil for DB2, whose text must not hold the key at all.
  const char *values[15];  // nil: the dialect has no such entry
};

// One-letter names keep the wide rows readable. They are undefined again right after the table, so
// that they cannot replace an X or Q in the code below.
#define X nullptr
#define Q "\""

// clang-format off
const DialectKeyRow kDialectKeys[] = {
  //                 MSJET  MSSQL  MSSQLCE  INTERBASE  MYSQL  DB2  ORACLE  INFORMIX  ADVANTAGE  SAPDB  POSTGRESQL  BLACKFISHSQL  SQLITE  SYBASE  INTERSYSTEMS
  {"ENGINE", {"MSJET", "MSSQL", "MSSQLCE", "INTERBASE", "MYSQL", "DB2", "ORACLE", "INFORMIX", "ADVANTAGE", "SAPDB", "POSTGRESQL", "BLACKFISHSQL", "SQLITE", "SYBASE", "INTERSYSTEMS"}},
  {"ALTER", {"ALTER COLUMN", "ALTER COLUMN", "ALTER COLUMN", X, X, X, "MODIFY", "MODIFY", X, X, X, X, X, "ALTER COLUMN", "ALTER COLUMN"}},
  {"VARCHAR_LEN", {"", "", "", "", "", "SET DATA TYPE", "", " ", "", "", "", "", X, "", ""}},
  {"VARCHAR_TYPE", {"", "", "", "", "", "", " CHAR", "", "", "", "", "", "", "", ""}},
  {"VARCHAR(2048)", {"MEMO", "NVARCHAR(2048)", "NVARCHAR(2048)", X, X, X, X, "CHAR(2048)", X, X, X, X, X, "LONG VARCHAR", "TEXT"}},
  {"BIGINT", {"DOUBLE", X, X, "DOUBLE PRECISION", X, X, "NUMERIC(18,0)", "INTEGER", X, X, X, "DOUBLE PRECISION", "INTEGER", "BIGINT", "DOUBLE"}},
  {"LOGICAL", {"CHAR(1)", "CHAR(1)", "CHAR(1)", "CHAR(1)", "CHAR(1)", "CHAR(1)", "CHAR(1)", "CHAR(1)", "CHAR(1)", "CHAR(1)", "CHAR(1)", "CHAR(1)", "BOOL", "CHAR(1)", "CHAR(1)"}},
  {"BLOB", {"LONGBINARY", "IMAGE", "IMAGE", X, "MEDIUMBLOB", "BLOB(50 K)", X, "BYTE", X, "LONG BYTE", "BYTEA", "VARBINARY", X, "LONG BINARY", "IMAGE"}},
  {"CLOB", {"TEXT", "NVARCHAR(MAX)", "NVARCHAR(MAX)", "BLOB SUB_TYPE TEXT", X, X, X, "TEXT", X, X, "TEXT", "VARCHAR", "TEXT", "LONG VARCHAR", "TEXT"}},
  {"AS", {"AS", "AS", "AS", " ", " ", " ", " ", "AS", " ", " ", "AS", " ", " ", "AS", "AS"}},
  {"DESC_IB", {"", "", "", "DESC", "", "", "", "", "", "", "", "", "", "", ""}},
  {"MAX_NAMELENGTH", {"64", "64", "64", "32", "64", "18", "30", "18", "32", "32", "63", "32", "32", "29", "64"}},
  {"MAX_TEXTLENGTH", {"255", "", "", "", "", "", "", "", "", "", "", "", "", "", "255"}},
  {"QUOTE LEFT", {"[", "[", "[", Q, "`", Q, Q, Q, Q, Q, Q, Q, Q, Q, Q}},
  {"QUOTE RIGHT", {"]", "]", "]", Q, "`", Q, Q, Q, Q, Q, Q, Q, Q, Q, Q}},
  {"ENGINEOPTIONS", {"0", "0", "0", "4", "0", "0", "1", "0", "0", "0", "0", "4", "0", "0", "0"}},
  {"$date", {"#MM/dd/yyyy#", "'yyyy-MM-dd'", "'yyyy-MM-dd'", "'yyyy-MM-dd'", "'yyyy-MM-dd'", "'yyyy-MM-dd'", "'yyyy-MM-dd'", "'yyyy-MM-dd'", "'yyyy-MM-dd'", "'yyyy-MM-dd'", "'yyyy-MM-dd'", "'yyyy-MM-dd'", "'yyyy-MM-dd'", "'yyyy/MM/dd'", "#MM/dd/yyyy#"}},
  {"$time", {"#HH:mm:ss.fff#", "'HH:mm:ss.fff'", "'HH:mm:ss.fff'", "'HH:mm:ss.fff'", "'HH:mm:ss.fff'", "'HH:mm:ss.fff'", "'HH:mm:ss.fff'", "'HH:mm:ss.fff'", "'HH:mm:ss.fff'", "'HH:mm:ss.fff'", "'HH:mm:ss.fff'", "'HH:mm:ss.fff'", "'HH:mm:ss.fff'", "'HH:mm:ss.fff'", "#HH:mm:ss.fff#"}},
  {"$datetime", {"#MM/dd/yyyy HH:mm:ss.fff#", "'yyyy-MM-dd HH:mm:ss.fff'", "'yyyy-MM-dd HH:mm:ss.fff'", "'yyyy-MM-dd HH:mm:ss.fff'", "'yyyy-MM-dd HH:mm:ss.fff'", "'yyyy-MM-dd HH:mm:ss.fff'", "'yyyy-MM-dd HH:mm:ss.fff'", "'yyyy-MM-dd HH:mm:ss.fff'", "'yyyy-MM-dd HH:mm:ss.fff'", "'yyyy-MM-dd HH:mm:ss.fff'", "'yyyy-MM-dd HH:mm:ss.fff'", "'yyyy-MM-dd HH:mm:ss.fff'", "'yyyy-MM-dd HH:mm:ss.fff'", "'yyyy/MM/dd HH:mm:ss.fff'", "#MM/dd/yyyy HH:mm:ss.fff#"}},
  {"VARCHAR", {X, "NVARCHAR", "NVARCHAR", X, X, X, X, X, X, X, X, X, X, X, X}},
  {"BYTE", {X, "SMALLINT", "SMALLINT", X, X, X, X, X, X, X, X, X, X, X, X}},
  {"DOUBLE", {X, "DOUBLE PRECISION", "FLOAT", "DOUBLE PRECISION", "DOUBLE PRECISION", X, "DOUBLE PRECISION", "DOUBLE PRECISION", X, "FLOAT(38)", "DOUBLE PRECISION", "DOUBLE PRECISION", X, X, X}},
  {"DATE", {X, "DATETIME", "DATETIME", X, X, X, X, "DATETIME", X, X, X, X, X, X, X}},
  {"COUNTER", {X, "INTEGER IDENTITY(1,1)", "INTEGER IDENTITY(1,1)", X, X, X, X, X, X, X, X, X, X, X, X}},
  {"DESC", {X, X, X, "", X, X, "", X, X, X, "", "", "", X, X}},
  {"DROP COLUMN", {X, X, X, "DROP", X, X, X, X, X, X, X, X, X, X, X}},
  {"_IDX_", {X, X, X, X, X, "_", X, X, X, X, X, X, X, X, X}},
  {"INTEGER", {X, X, X, X, X, X, "NUMERIC(9,0)", X, X, X, X, X, X, X, X}},
  {"UID", {X, X, X, X, X, X, "FUID", X, "FUID", "FUID", X, X, X, X, X}},
  {":WKB_GEOMETRY", {X, X, X, X, X, X, "empty_blob()", X, X, X, X, X, X, X, X}},
  {":GEOMETRY", {X, X, X, X, X, X, "empty_blob()", X, X, X, X, X, X, X, X}},
  {":CELL", {X, X, X, X, X, X, "empty_blob()", X, X, X, X, X, X, X, X}},
  {"SMALLINT", {X, X, X, X, X, X, X, X, "INTEGER", X, X, X, X, X, X}},
  {"XMIN", {X, X, X, X, X, X, X, X, X, X, "_xmin", X, X, X, X}},
  {"XMAX", {X, X, X, X, X, X, X, X, X, X, "_xmax", X, X, X, X}},
  {"YMIN", {X, X, X, X, X, X, X, X, X, X, "_ymin", X, X, X, X}},
  {"YMAX", {X, X, X, X, X, X, X, X, X, X, "_ymax", X, X, X, X}},
};
// clang-format on
#undef X
#undef Q

// Splits a definition into its lines, so that the tests can look keys up by name in the
// "key=value" entries.
TStringList DialectLines(const QString &text)
{
  TStringList lines;
  lines.SetText(text);
  return lines;
}

// Replaces what the file held before, which lets a test write the same path several times. The
// bytes go out untranslated because the file is not opened in text mode, and they are on disk when
// the function returns, since the QFile closes as it goes out of scope. ASSERT_TRUE leaves just
// this function: after a failed open the calling test runs on.
void WriteFileBytes(const QString &path, const QByteArray &bytes)
{
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Points the program's folder at a temporary one for the time of a test.
class GisSqlDialectFiles : public ::testing::Test
{
protected:
  // The folder function gives a reference, so its value can be read and then overwritten. It must
  // be saved before the assignment.
  void SetUp() override
  {
    saved = GisSqlDialectProgramFolder();
    GisSqlDialectProgramFolder() = dir.path();
  }
  // Runs after a failed assertion as well, so a broken test does not leave later ones looking in a
  // deleted folder.
  void TearDown() override { GisSqlDialectProgramFolder() = saved; }

  // Made anew for each test and deleted with the fixture, so files written by one test are not
  // found by the next.
  QTemporaryDir dir;
  QString saved;
};

} // namespace

TEST(GisSqlDialects, EveryKeyOfEveryBuiltInDialect)
{
  // A row added to or dropped from the table by mistake stops the test here, before the
  // comparison.
  ASSERT_EQ(std::size(kDialectKeys), 37u);
  ASSERT_EQ(GisSqlBuiltInDialects().size(), 15);
  for (int column = 0; column < 15; ++column) {
    const QString dialect = QLatin1String(kDialectColumns[column]);
    // The order of the built-in list is checked too, not just its content.
    EXPECT_EQ(GisSqlBuiltInDialects().at(column), dialect);
    const QString text = GisSqlDialectDefinition(dialect);
    const TStringList lines = DialectLines(text);
    int present = 0;
    for (const DialectKeyRow &row : kDialectKeys) {
      const QString key = QLatin1String(row.key);
      const char *expected = row.values[column];
      // Names the dialect and key in a failure message, which otherwise would show the two values
      // alone.
      SCOPED_TRACE((dialect + QLatin1Char(' ') + key).toStdString());
      if (!expected) {
        EXPECT_LT(lines.IndexOfName(key), 0);
        continue;
      }
      ++present;
      // Checked before the value, as a missing key and an empty value could look alike in the
      // comparison below.
      ASSERT_GE(lines.IndexOfName(key), 0);
      EXPECT_EQ(lines.Values(key), QString::fromLatin1(expected));
    }
    // Finds keys the table does not know, and keys given twice. SQLITE, for example, has 16 values
    // that are not nil, so its text must have exactly 16 lines.
    EXPECT_EQ(lines.Count(), present) << dialect.toStdString();
    // Fails a text whose line breaks are all bare line feeds.
    EXPECT_FALSE(text.contains(QLatin1Char('\n')) && !text.contains(QStringLiteral("\r\n")));
  }
}

TEST(GisSqlDialects, NamesCompareWithoutCase)
{
  EXPECT_EQ(GisSqlDialectDefinition(QStringLiteral("mssql")), GisSqlDialectDefinition(QStringLiteral("MSSQL")));
  // The value comes from the definition, so it stays in upper case however the caller spells the
  // name.
  EXPECT_EQ(DialectLines(GisSqlDialectDefinition(QStringLiteral("sqlite"))).Values(QStringLiteral("ENGINE")),
            QStringLiteral("SQLITE"));
}

TEST_F(GisSqlDialectFiles, UnknownNamesAndPathsAreUnsupported)
{
  // A file beside the program must not make a path into a dialect.
  WriteFileBytes(dir.filePath(QStringLiteral("MSSQL")), "ENGINE=MSSQL\r\nBLOB=FILE\r\n");
  const QString absolute = dir.filePath(QStringLiteral("MSSQL"));
  // An unknown word, a null name, a relative path, the full path of the file just written, a name
  // with a blank, and a valid name with a line feed after it. The full path is the sharpest case,
  // since opening it as given would succeed.
  for (const QString &name : {QStringLiteral("ACCESS"), QString(), QStringLiteral("../MSSQL"), absolute,
                              QStringLiteral("MS SQL"), QStringLiteral("MSSQL\n")}) {
    // Caught by hand instead of with EXPECT_THROW because the message and RefString are looked at.
    // ADD_FAILURE does not end the test, so the remaining names are still tried.
    try {
      GisSqlDialectDefinition(name);
      ADD_FAILURE() << "accepted " << name.toStdString();
    } catch (const EGIS_Exception &e) {
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("0146"))) << e.Message().toStdString();
      EXPECT_EQ(e.RefString, name);
      // Holds for the null name in any case, as every string contains the empty one.
      EXPECT_TRUE(e.Message().contains(name));
    }
  }
}

TEST_F(GisSqlDialectFiles, FileBesideTheProgramReplacesTheBuiltInText)
{
  WriteFileBytes(dir.filePath(QStringLiteral("MSSQL")), "ENGINE=MSSQL\nBLOB=VARBINARY(MAX)\n");
  // The file replaces the whole text: no other built-in MSSQL key is mixed in. Its line feeds come
  // back as CR LF, and the break after the last line is gone. The name asked for is in lower case,
  // so the lookup must find MSSQL even where file names are case-sensitive.
  EXPECT_EQ(GisSqlDialectDefinition(QStringLiteral("mssql")), QStringLiteral("ENGINE=MSSQL\r\nBLOB=VARBINARY(MAX)"));
  // A user dialect of its own name.
  WriteFileBytes(dir.filePath(QStringLiteral("MY_DB2")), "ENGINE=DB2\r\n");
  // MY_DB2 is no built-in name, and it is accepted because the file exists.
  EXPECT_EQ(GisSqlDialectDefinition(QStringLiteral("My_Db2")), QStringLiteral("ENGINE=DB2"));
}

TEST_F(GisSqlDialectFiles, UnusableFilesGiveTheBuiltInText)
{
  // Taken from the built-in function, so the expected text does not depend on the files written
  // below.
  const QString builtIn = GisSqlBuiltInDialect(QStringLiteral("SQLITE"));
  struct Case
  {
    const char *what;
    QByteArray bytes;
  };
  // The binary case needs its length of 16, which is 13 characters of text and three control
  // bytes; without it the array would end at the NUL. The huge one has 15 + 71680 bytes and begins
  // with a valid line, so its start alone does not show that it is unusable.
  const Case cases[] = {
      {"empty", QByteArray()},
      {"binary", QByteArray("ENGINE=SQLITE\0\x01\x02", 16)},
      {"huge", QByteArray("ENGINE=SQLITE\r\n") + QByteArray(70 * 1024, 'x')},
  };
  const QString path = dir.filePath(QStringLiteral("SQLITE"));
  for (const Case &c : cases) {
    WriteFileBytes(path, c.bytes);
    EXPECT_EQ(GisSqlDialectDefinition(QStringLiteral("SQLITE")), builtIn) << c.what;
  }
  // The file has to go first, since a folder cannot be made under a name already taken.
  QFile::remove(path);
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("SQLITE")));
  EXPECT_EQ(GisSqlDialectDefinition(QStringLiteral("SQLITE")), builtIn) << "folder";
  // Asked directly, the loader gives an empty string for the folder and not the built-in text.
  EXPECT_EQ(GisLoadSqlDialectFile(QStringLiteral("SQLDialect"), QStringLiteral("SQLITE")), QString());
}
