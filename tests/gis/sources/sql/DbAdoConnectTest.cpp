/*
 * Drives TGIS_DbAdo through sqlConnect and sqlBuild and judges it by the exception text it raises
 * and by the files it leaves on disk. The failure tests go through AdoConnectFailure, which uses a
 * new engine for each text. The build test follows one connector from its creation, through
 * reading it back and connecting with its entries, to a second build that must change nothing. No
 * test needs a running database server.
 */
#include "gis/core/GisException.h"
#include "gis/core/GisLayerConnector.h"
#include "gis/sources/sql/GisDbAdo.h"
#include "platform/rtl/StringList.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Connecting the ADO engine: connection strings it refuses before any driver is asked, drivers
// that fail, and the SQLite database it builds for a new connector.

namespace {

// The message of the EGIS_Exception that connecting with the ADO text raises; empty when it
// connects.
QString AdoConnectFailure(const QString &ado)
{
  TGIS_DbAdo engine;
  try {
    engine.sqlConnect(TStringList{QStringLiteral("ADO=") + ado});
  } catch (const EGIS_Exception &error) {
    return error.Message();
  }
  // An unwanted success gives the empty text too, and the callers' check for the 0085 prefix then
  // fails.
  return QString();
}

} // namespace

TEST(GisDbAdoConnect, TextsThatCannotWorkHereGiveTheirReasonAndMakeNoFile)
{
  // The reason is fixed text for the first three cases and, for the rest, the provider, driver or
  // source name from the connection string, which the message has to give back.
  struct Case
  {
    const char *ado;
    const char *reason;
  };
  const Case cases[] = {
      {"Provider=SQLOLEDB;Data Source=127.0.0.1;Integrated Security=SSPI", "Windows authentication is not available"},
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=Layers.mdb",
       "the Microsoft Jet database engine is not available on this system"},
      {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=Layers.accdb",
       "the Microsoft Jet database engine is not available on this system"},
      {"Provider=IBMDADB2;Database=gis", "IBMDADB2"},
      {"Provider=MSDASQL;Driver={No Such Driver 105};Database=x", "No Such Driver 105"},
      {"DSN=no_such_source_105", "no_such_source_105"},
  };
  QTemporaryDir dir;
  const QString saved = QDir::currentPath();
  // A database made under a relative name such as Layers.mdb would land in the current folder, so
  // an empty temporary one shows whether a refusal left a file.
  QDir::setCurrent(dir.path());
  for (const Case &c : cases) {
    const QString message = AdoConnectFailure(QLatin1String(c.ado));
    EXPECT_TRUE(message.startsWith(QStringLiteral("0085 Can not connect to SQL based layer: "))) << message.toStdString();
    EXPECT_TRUE(message.contains(QLatin1String(c.reason))) << message.toStdString();
  }
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
  // The current folder belongs to the whole process, so later tests need it back; an ASSERT in the
  // loop would return before this line.
  QDir::setCurrent(saved);
}

TEST(GisDbAdoConnect, FreeTdsToAClosedPortFailsWithinTheLoginTimeOutWithoutThePassword)
{
  // A port that was free a moment ago: nothing listens on it.
  quint16 port = 0;
  {
    // Port 0 lets the system pick a free one; the probe closes at the end of the block, before the
    // connection is tried.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    port = probe.serverPort();
  }
  const QString password = QStringLiteral("TopSecret-105");
  QElapsedTimer timer;
  timer.start();
  const QString message =
      AdoConnectFailure(QStringLiteral("Provider=SQLOLEDB;Data Source=127.0.0.1,%1;Initial Catalog=gis;User ID=sa;"
                                       "Password=%2")
                            .arg(port)
                            .arg(password));
  EXPECT_LT(timer.elapsed(), 20000);  // the 15 s login time-out and some slack
  EXPECT_TRUE(message.startsWith(QStringLiteral("0085"))) << message.toStdString();
  // ODBC drivers begin their messages with names in brackets, so a bracket shows that the driver's
  // own words were passed on.
  EXPECT_TRUE(message.contains(QLatin1Char('['))) << "the driver's text: " << message.toStdString();
  EXPECT_FALSE(message.contains(password));
}

TEST(GisDbAdoConnect, BuildMakesAnSqliteDatabaseAndItsConnector)
{
  ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
      << "the sqlite3 program is missing (scripts/deps.sh installs it)";
  QTemporaryDir dir;
  const QString connector = dir.filePath(QStringLiteral("roads.divez"));
  TGIS_DbAdo engine;
  engine.sqlBuild(connector, TGIS_Extent{}, gisShapeTypeArc, QStringLiteral("Native"), QString());
  const QString database = dir.filePath(QStringLiteral("Layers.sqlite"));
  ASSERT_TRUE(QFileInfo::exists(database));
  QProcess sqlite3;
  sqlite3.start(QStandardPaths::findExecutable(QStringLiteral("sqlite3")),
                {database, QStringLiteral("PRAGMA schema_version")});
  ASSERT_TRUE(sqlite3.waitForFinished(60000));
  EXPECT_EQ(sqlite3.exitCode(), 0) << sqlite3.readAllStandardError().toStdString();

  TStringList entries;
  // Reads the connector file back into entries, which the checks below and the second engine use.
  EXPECT_EQ(GisSqlConnectionKind(connector, entries), gisSqlConnectionAdo);
  EXPECT_EQ(entries.Values(QStringLiteral("Storage")), QStringLiteral("Native"));
  EXPECT_EQ(entries.Values(QStringLiteral("Layer")), QStringLiteral("ROADS"));
  EXPECT_EQ(entries.Values(QStringLiteral("Dialect")), QStringLiteral("SQLITE"));
  const QString ado = entries.Values(QStringLiteral("ADO"));
  EXPECT_EQ(entries.Values(QStringLiteral("ADO64")), ado);
  EXPECT_TRUE(ado.contains(QStringLiteral("Driver=SQLite3"))) << ado.toStdString();

  // The ADO layer that asked goes on through this engine: the connector opens.
  TGIS_DbAdo layerEngine;
  layerEngine.sqlConnect(entries);
  layerEngine.sqlExec(QStringLiteral("CREATE TABLE ROADS (UID INTEGER)"));
  layerEngine.sqlDisconnect();

  // An existing connector is left alone.
  QFile file(connector);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray written = file.readAll();
  file.close();
  // With the database gone and a different storage name asked for, a build that did not stop at
  // the existing connector would show, either as changed text or as a new database.
  QFile::remove(database);
  engine.sqlBuild(connector, TGIS_Extent{}, gisShapeTypeArc, QStringLiteral("OpenGisBlob"), QStringLiteral("other"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), written);
  EXPECT_FALSE(QFileInfo::exists(database));
}
