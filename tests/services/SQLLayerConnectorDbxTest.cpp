/*
 * Makes a small SQLite database with the sqlite3 program, composes a connector from a dbExpress
 * connection to it, and reads the rows back through the engine. The connector text must first be
 * recognised as a dbExpress one, which also fills the list of parameters the engine connects with.
 */
#include "services/voxLayerKinds.h"

#include "gis/core/GisLayerConnector.h"
#include "gis/sources/sql/GisDbDbx.h"
#include "platform/db/SqlConnection.h"
#include "platform/rtl/StringList.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A connector the services compose from an application's dbExpress connection opens through the
// dbExpress engine.

TEST(SQLLayerConnectorDbx, AComposedConnectorOpensThroughTheEngine)
{
  const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
  ASSERT_FALSE(sqlite3.isEmpty()) << "the sqlite3 program is missing (scripts/deps.sh installs it)";
  QTemporaryDir dir;
  const QString database = dir.filePath(QStringLiteral("store.sqlite"));
  // The database is made by a separate program, so the rows read later don't depend on the engine
  // under test having written them.
  QProcess process;
  process.start(sqlite3, {database, QStringLiteral("CREATE TABLE roads (id integer, name text); "
                                                   "INSERT INTO roads VALUES (1, 'Main'), (2, 'High');")});
  ASSERT_TRUE(process.waitForFinished(60000));
  ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

  TSQLConnection application;
  application.DriverName = QStringLiteral("Odbc");
  // Database comes last because the path is appended to the text.
  application.Params().SetText(QStringLiteral("DriverName=Odbc\nDriver=SQLite3\nDatabase=") + database);
  const QString composed = ComposeSQLLayerConnector(sltLayerTypeVector, QStringLiteral("roads"),
                                                    QStringLiteral("SQLITE"), QString(), QString(), &application,
                                                    QString());
  ASSERT_FALSE(composed.isEmpty());

  TStringList connector;
  ASSERT_EQ(GisSqlConnectionKind(composed, connector), int32_t(gisSqlConnectionDbx)) << composed.toStdString();
  TGIS_DbDbx engine;
  engine.sqlConnect(connector);
  // Ordering by id fixes the row order that the list comparison below relies on.
  engine.sqlQueryOpen(QStringLiteral("SELECT id, name FROM roads ORDER BY id"), 0);
  QStringList rows;
  for (; !engine.sqlQueryEof(0); engine.sqlQueryMoveNext(0))
    rows << engine.sqlQueryGetField(QStringLiteral("name"), 0).AsString();
  EXPECT_EQ(rows, QStringList({QStringLiteral("Main"), QStringLiteral("High")}));
}
