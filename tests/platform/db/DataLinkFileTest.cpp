/*
 * Follows a connection string through data link files: it is written as a .udl file, read back,
 * checked for form and used to open a database. A "FILE NAME=" string given to TADOConnection is
 * resolved when the connection opens, from a UTF-16 .udl file or the [ODBC] section of a .dsn
 * file. Files that cannot be used and malformed strings must end in EDatabaseError with the
 * connection left closed. The files and SQLite databases live in a temporary directory per test;
 * the last test also needs the PostgreSQL test server.
 */
#include "platform/db/AdoConnection.h"
#include "platform/db/DataLinkFile.h"
#include "platform/db/OdbcConnectionText.h"
#include "platform/db/OdbcDataSet.h"
#include "tests/support/PostgresServerEnvironment.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Returns void because the ASSERT macros leave the function with a plain return. A failure here
// therefore ends only this helper; the calling test is marked failed but runs on.
void WriteDataLinkTestFile(const QString &APath, const QByteArray &ABytes)
{
  QFile file(APath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(ABytes), ABytes.size());
}

QByteArray Utf16LeWithBom(const QString &AText)
{
  // The length is given because the mark is raw bytes, not text. The code units are then copied as
  // they lie in memory, two bytes each, which is UTF-16LE on a little-endian host.
  QByteArray bytes("\xFF\xFE", 2);
  bytes.append(reinterpret_cast<const char *>(AText.utf16()), AText.size() * 2);
  return bytes;
}

} // namespace

TEST(DataLinkFiles, AWrittenFileReadsBackAsItsConnectionString)
{
  QTemporaryDir dir;
  const QString text = QStringLiteral("Driver=SQLite3;Database=/tmp/Zürich {x};");
  const QByteArray bytes = DataLinkFileBytes(text);
  // The usual form: a byte-order mark, then UTF-16LE lines ending in CR LF.
  EXPECT_TRUE(bytes.startsWith(QByteArray("\xFF\xFE[\0o\0l\0e\0d\0b\0]\0\r\0\n\0", 20)));
  // The helper puts a byte-order mark in front, and mid(2) cuts it off again, since this line
  // stands in the middle of the file.
  EXPECT_TRUE(bytes.contains(Utf16LeWithBom(QStringLiteral("; Everything after this line is an OLE DB initstring\r\n"))
                                 .mid(2)));
  const QString path = dir.filePath(QStringLiteral("a.udl"));
  WriteDataLinkTestFile(path, bytes);
  // The ü and the braces in the path show that neither the encoding nor the reader alters
  // characters of the value.
  EXPECT_EQ(ReadDataLinkFile(path), text);
}

TEST(DataLinkFiles, FilesThatCannotServeAreRefusedWithTheirName)
{
  QTemporaryDir dir;
  struct Case
  {
    const char *what;
    QByteArray bytes;
    const char *reason;
  };
  // The first five faults lie in the bytes or in a missing third line: 00 D8 is the unit U+D800
  // without its partner, and the truncated file stops inside the comment line. The huge file is
  // well formed, but 9 + 40000 characters and the mark make 80020 bytes, which is over the
  // reader's limit.
  const Case cases[] = {
      {"empty", QByteArray(), "is empty"},
      {"UTF-8 text", QByteArray("[oledb]\r\n; c\r\nDriver=SQLite3;\r\n"), "is not UTF-16 text"},
      {"an odd number of bytes", Utf16LeWithBom(QStringLiteral("[oledb]\r\nX=1")) + 'x', "is not UTF-16 text"},
      {"a lone surrogate", Utf16LeWithBom(QStringLiteral("[oledb]\r\nX=")) + QByteArray("\x00\xD8", 2),
       "is not UTF-16 text"},
      {"truncated after the section", Utf16LeWithBom(QStringLiteral("[oledb]\r\n; Everything after")),
       "holds no connection string"},
      {"no section", Utf16LeWithBom(QStringLiteral("Driver=SQLite3;\r\n")), "holds no connection string"},
      {"huge", Utf16LeWithBom(QStringLiteral("[oledb]\r\n") + QString(40000, QLatin1Char('x'))), "is too large"},
  };
  for (const Case &c : cases) {
    const QString path = dir.filePath(QStringLiteral("bad.udl"));
    WriteDataLinkTestFile(path, c.bytes);
    // A try block instead of EXPECT_THROW, because the message is examined too: it has to give
    // both the reason and the path of the file.
    try {
      ReadDataLinkFile(path);
      ADD_FAILURE() << c.what << " was read";
    } catch (const EDatabaseError &error) {
      EXPECT_TRUE(error.Message().contains(QLatin1String(c.reason))) << c.what << ": " << error.Message().toStdString();
      EXPECT_TRUE(error.Message().contains(path)) << c.what;
    }
  }
  EXPECT_THROW(ReadDataLinkFile(dir.filePath(QStringLiteral("missing.udl"))), EDatabaseError);
}

TEST(DataLinkFiles, MalformedConnectionStringsAreNamedWithoutTheirValues)
{
  struct Case
  {
    const char *text;
    bool malformed;
  };
  // Semicolons inside braces or quotes belong to the value, and a doubled closing mark stands for
  // one: {a;b}}c} is a;b}c. Empty parts between semicolons are allowed. The malformed texts have
  // an unclosed brace, an unclosed quote, text after a closing quote, and a part with no equals
  // sign.
  const Case cases[] = {
      {"", false},
      {"Driver=SQLite3;Database=a.db;", false},
      {"Driver={PostgreSQL Unicode};PWD={a;b}}c};", false},
      {"Password=\"it\"\"s\";User ID=x", false},
      {" ; ;Driver=x", false},
      {"Driver={PostgreSQL Unicode;PWD=Secret7", true},
      {"Password=\"Secret7;User ID=x", true},
      {"Password='Secret7'x;User ID=x", true},
      {"Secret7", true},
  };
  for (const Case &c : cases) {
    const QString problem = ConnectionTextProblem(QString::fromUtf8(c.text));
    EXPECT_EQ(!problem.isEmpty(), c.malformed) << c.text;
    // The problem text may end up in a message or log, so it must not repeat the password, even
    // where the parser stopped inside it.
    EXPECT_FALSE(problem.contains(QLatin1String("Secret7"))) << c.text;
  }
  TADOConnection connection;
  // Setting the string does not throw; the missing brace is reported when the connection is
  // opened.
  connection.SetConnectionString(QStringLiteral("Driver={SQLite3;Database=x"));
  EXPECT_THROW(connection.Open(), EDatabaseError);
  EXPECT_FALSE(connection.Connected());
}

TEST(DataLinkFiles, TheAdoConnectionOpensTheDatabaseAFileNames)
{
  QTemporaryDir dir;
  const QString database = dir.filePath(QStringLiteral("store.sqlite"));
  {
    // The block closes this connection before the data link is tried. ExecuteDirect is called
    // without Open, so the connection opens itself on first use.
    TADOConnection maker;
    maker.SetConnectionString(QStringLiteral("Driver=SQLite3;Database=") + database);
    maker.ExecuteDirect(QStringLiteral("CREATE TABLE t (name TEXT)"));
    maker.ExecuteDirect(QStringLiteral("INSERT INTO t VALUES ('through the file')"));
    EXPECT_EQ(maker.DbmsName(), QStringLiteral("SQLite"));
  }
  const QString udl = dir.filePath(QStringLiteral("store.udl"));
  WriteDataLinkTestFile(udl, DataLinkFileBytes(QStringLiteral("Driver=SQLite3;Database=") + database));
  TADOConnection connection;
  QString seen;
  // The handler gets the text the connection is about to use, after the file has been read, so it
  // shows what "FILE NAME=" was resolved to.
  connection.OnWillConnect = [&seen](TADOConnection &, QString &AText) { seen = AText; };
  connection.SetConnectionString(QStringLiteral("FILE NAME=") + udl);
  TOdbcDataSet dataSet(&connection);
  dataSet.SetCommandText(QStringLiteral("SELECT name FROM t"));
  // Opening the data set opens its connection as well; nothing else in this test does so for it.
  dataSet.Open();
  ASSERT_FALSE(dataSet.Eof());
  EXPECT_EQ(dataSet.FieldAsString(0), QStringLiteral("through the file"));
  EXPECT_EQ(seen, QStringLiteral("Driver=SQLite3;Database=") + database);
  // The string the connection keeps is the one it was given.
  EXPECT_EQ(connection.ConnectionString(), QStringLiteral("FILE NAME=") + udl);

  TADOConnection missing;
  // The keyword is spelled in another case than above and must still be recognised, so that the
  // missing file is what makes Open fail.
  missing.SetConnectionString(QStringLiteral("File Name=") + dir.filePath(QStringLiteral("none.udl")));
  EXPECT_THROW(missing.Open(), EDatabaseError);
  EXPECT_FALSE(missing.Connected());
}

TEST(DataLinkFiles, ADsnFileConnectsWithItsOdbcSection)
{
  QTemporaryDir dir;
  const QString database = dir.filePath(QStringLiteral("dsn.sqlite"));
  const QString dsn = dir.filePath(QStringLiteral("store.dsn"));
  WriteDataLinkTestFile(dsn, ("[ODBC]\nDRIVER=SQLite3\nDatabase=" + database + "\n").toUtf8());
  // The lines of the [ODBC] section are joined with semicolons, and what followed the file name in
  // the original string comes after them: DRIVER and Database from the file, then Timeout=5.
  EXPECT_EQ(ResolveDataLinkFileName(QStringLiteral("FILE NAME=") + dsn + QStringLiteral(";Timeout=5")),
            QStringLiteral("DRIVER=SQLite3;Database=") + database + QStringLiteral(";Timeout=5;"));
  TADOConnection connection;
  connection.SetConnectionString(QStringLiteral("FILE NAME=") + dsn);
  connection.ExecuteDirect(QStringLiteral("CREATE TABLE t (a INTEGER)"));
  // SQLite creates its file when the table is written, so the file's existence proves that the
  // Database line of the .dsn was used.
  EXPECT_TRUE(QFile::exists(database));

  const QString empty = dir.filePath(QStringLiteral("empty.dsn"));
  WriteDataLinkTestFile(empty, QByteArray());
  const QString noSection = dir.filePath(QStringLiteral("cut.dsn"));
  WriteDataLinkTestFile(noSection, "DRIVER=SQLite3\n");
  // An empty file, a file whose keys stand outside a section, and a file that does not exist are
  // refused alike.
  for (const QString &bad : {empty, noSection, dir.filePath(QStringLiteral("missing.dsn"))}) {
    TADOConnection refused;
    refused.SetConnectionString(QStringLiteral("FILE NAME=") + bad);
    EXPECT_THROW(refused.Open(), EDatabaseError) << bad.toStdString();
  }
}

TEST(DataLinkFiles, IdentifiersAreQuotedAsTheDatabaseQuotesThem)
{
  // Start returns an error text, empty on success.
  ASSERT_TRUE(TPostgresServerEnvironment::Get().Start().isEmpty());
  TADOConnection postgres;
  postgres.SetConnectionString(TPostgresServerEnvironment::Get().AdoConnectionText());
  EXPECT_EQ(postgres.DbmsName(), QStringLiteral("PostgreSQL"));
  // A quote inside the name is doubled, so a"b becomes "a""b".
  EXPECT_EQ(postgres.QuotedIdentifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
  QTemporaryDir dir;
  TADOConnection sqlite;
  sqlite.SetConnectionString(QStringLiteral("Driver=SQLite3;Database=") + dir.filePath(QStringLiteral("q.sqlite")));
  // Unquoted, the quote and semicolon in this name would end the identifier early and break the
  // statement. Reading the name back from sqlite_master shows it was stored unchanged.
  sqlite.ExecuteDirect(QStringLiteral("CREATE TABLE ") + sqlite.QuotedIdentifier(QStringLiteral("x\"; y")) +
                       QStringLiteral(" (a INTEGER)"));
  TOdbcDataSet dataSet(&sqlite);
  dataSet.SetCommandText(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
  dataSet.Open();
  ASSERT_FALSE(dataSet.Eof());
  EXPECT_EQ(dataSet.FieldAsString(0), QStringLiteral("x\"; y"));
}
