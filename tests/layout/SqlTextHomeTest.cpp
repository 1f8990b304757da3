// SQL text has one home (gis/sources/sql: GisSqlFormat and GisSqlNames): a statement that puts a
// name or a value into its text does so through it, so that every name is quoted for its dialect and
// every value is bound. A statement literal composed with "+" or QString::arg elsewhere fails here,
// unless the same statement goes through the home, or its file is one of the few that compose SQL
// only from text the program itself fixed (each named below with the reason).

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The folders of program code (tests build their SQL as fixtures, freely).
const QStringList SqlTextFolders = {QStringLiteral("platform"), QStringLiteral("gis"),      QStringLiteral("app"),
                                    QStringLiteral("project"),  QStringLiteral("services"), QStringLiteral("ui"),
                                    QStringLiteral("shell"),    QStringLiteral("tools")};

// The calls of the home through which a statement's names and values go.
const QRegularExpression SqlHomeCall(
    QStringLiteral(R"re(\b(GisSqlFormat|GisSqlIdentifier|GisSqlQuoteColumn|GisSqlExpandTemplate)\s*\()re"));

// The files that compose statement text outside the home, and why no name or value of the outside
// world reaches it there.
const QHash<QString, QString> SqlTextExceptions = {
    {QStringLiteral("gis/sources/sql/GisSqlFormat.cpp"), QStringLiteral("the home itself")},
    {QStringLiteral("gis/sources/sql/GisSqlNames.cpp"), QStringLiteral("the home itself")},
    {QStringLiteral("gis/sources/sql/GisDbAdo.cpp"),
     QStringLiteral("a table slot reads its columns with the table text of its caller's statement")},
    {QStringLiteral("gis/sources/sql/GisDbAdoRowset.cpp"),
     QStringLiteral("a table slot's INSERT and UPDATE: the caller's table text, columns through GisSqlQuoteColumn")},
    {QStringLiteral("gis/sources/sql/GisDbSqlite.cpp"),
     QStringLiteral("connector PRAGMA lines (which take no parameters): names from a fixed list, checked values")},
    {QStringLiteral("gis/sources/sql/GisSqliteConnection.cpp"), QStringLiteral("a PRAGMA with the program's number")},
    {QStringLiteral("platform/sqlite/SQLiteDatabase.cpp"),
     QStringLiteral("PRAGMA lines: names from a fixed list, checked values")},
    {QStringLiteral("services/voxSQLProjectDialog.cpp"),
     QStringLiteral("type words from the program's own table of databases")}};

// "file:line" of every statement literal composed outside the home.
QStringList SqlTextComposedOutsideHome(const QString &root)
{
  static const QRegularExpression statementStart(
      QStringLiteral(R"re((?<![\\\w])"\s*(SELECT|INSERT|UPDATE|DELETE|CREATE|DROP|ALTER|PRAGMA|REPLACE)\b)re"));
  static const QRegularExpression literal(QStringLiteral(R"re("(?:[^"\\\n]|\\.)*")re"));
  static const QRegularExpression composing(QStringLiteral(R"re(\.arg\(|(?<!\+)\+(?!\+))re"));
  QStringList found;
  for (const QString &folder : SqlTextFolders) {
    QDirIterator it(root + QLatin1Char('/') + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      const QString relative = QDir(root).relativeFilePath(path);
      if (SqlTextExceptions.contains(relative))
        continue;
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly))
        continue;
      const QString text = QString::fromUtf8(file.readAll());
      for (auto match = statementStart.globalMatch(text); match.hasNext();) {
        const qsizetype at = match.next().capturedStart();
        // The statement of code around the literal: from the last ";", "{" or "}" before it to the
        // next ";".
        qsizetype begin = 0;
        for (const QChar end : {QLatin1Char(';'), QLatin1Char('{'), QLatin1Char('}')})
          begin = std::max(begin, text.lastIndexOf(end, at) + 1);
        qsizetype finish = text.indexOf(QLatin1Char(';'), at);
        if (finish < 0)
          finish = text.size();
        const QString statement = text.mid(begin, finish - begin);
        if (QString(statement).replace(literal, QStringLiteral("\"\"")).contains(composing) &&
            !statement.contains(SqlHomeCall))
          found << relative + QLatin1Char(':') + QString::number(text.left(at).count(QLatin1Char('\n')) + 1);
      }
    }
  }
  found.sort();
  return found;
}

void WriteSqlTextFile(const QString &path, const QByteArray &text)
{
  QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

} // namespace

TEST(SqlTextHome, NamesAndValuesReachSqlTextOnlyThroughTheHome)
{
  const QStringList found = SqlTextComposedOutsideHome(QStringLiteral(CARTEVA_SOURCE_DIR));
  EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

// The check itself: concatenated and QString::arg statements are found; statements filled by the
// home, plain statements, messages that quote a statement, fixed text split over lines, the listed
// files and test code pass.
TEST(SqlTextHome, TheCheckFindsStatementsComposedOutsideTheHome)
{
  QTemporaryDir root;
  WriteSqlTextFile(root.filePath(QStringLiteral("services/Bad.cpp")),
                   "void A(Db &db, const QString &table)\n{\n"
                   "  db.Exec(QStringLiteral(\"SELECT * FROM \") + table);\n"
                   "  db.Exec(QStringLiteral(\"DELETE FROM %1 WHERE UID = %2\")\n      .arg(table).arg(7));\n}\n");
  WriteSqlTextFile(root.filePath(QStringLiteral("gis/sources/sqllayer/Good.cpp")),
                   "void B(Db &db, const QString &table, int uid)\n{\n"
                   "  db.Exec(GisSqlFormat(QStringLiteral(\"DELETE FROM %s WHERE UID = %s\"),\n"
                   "                       {TGIS_SqlArg::AsName(table), TGIS_SqlArg::AsValue(uid)}, l, r, &v));\n"
                   "  db.Exec(QStringLiteral(\"SELECT count(*) \"\n                         \"FROM zazGISLayerSQL\"));\n"
                   "  Log(QStringLiteral(\"a slot takes \\\"SELECT * FROM <table>\\\", not: \") + text);\n"
                   "  for (int i = 0; i < 3; ++i) db.Exec(\"VACUUM\");\n}\n");
  WriteSqlTextFile(root.filePath(QStringLiteral("platform/sqlite/SQLiteDatabase.cpp")),
                   "QString P(int n) { return QStringLiteral(\"PRAGMA cache_size = %1\").arg(n); }\n");
  WriteSqlTextFile(root.filePath(QStringLiteral("tests/services/FixtureTest.cpp")),
                   "void C(Db &db, const QString &t) { db.Exec(\"DROP TABLE \" + t); }\n");
  EXPECT_EQ(SqlTextComposedOutsideHome(root.path()),
            (QStringList{QStringLiteral("services/Bad.cpp:3"), QStringLiteral("services/Bad.cpp:4")}));
}
