#pragma once

// A native SQL layer over the SQLite engine for the tests of the layer base and the schema: the
// binding contract is not used by these operations, so its members refuse to run.

#include "gis/core/GisException.h"
#include "gis/sources/sql/GisDbSqlite.h"
#include "gis/sources/sql/GisDbSqliteLibrary.h"
#include "gis/sources/sqllayer/GisLayerSqlAbstract.h"
#include "gis/sources/sql/GisSqlFormat.h"
#include "platform/rtl/Exception.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The SQLite engine that records its statements instead of running them, for the texts of
// dialects no test server speaks.
class TRecordingSqliteEngine : public TGIS_DbSqlite
{
public:
  using TGIS_DbSqlite::sqlExec;
  void sqlExec(const QString &command, const TGIS_DbValues &) override { NotifySQLExecute(command); }
};

class TTestSqlLayer : public TGIS_LayerSqlAbstract
{
public:
  explicit TTestSqlLayer(std::unique_ptr<TGIS_DbAbstract> engine = std::make_unique<TGIS_DbSqlite>())
  {
    oGisDb = std::move(engine);
  }

  // Reads the connector and connects, as the storage's connecting does.
  void ReadSqlParameters() override
  {
    ReadConnectorParameters(true);
    ReadLayerSwitches();
    ++Connects;
    oGisDb->sqlConnect(FSQLParameters);
  }
  void CloseConnection() override
  {
    oGisDb->sqlQueryClose(0);
    oGisDb->sqlTableClose(0);
    oGisDb->sqlTableClose(1);
    oGisDb->sqlDisconnect();
  }
  // Reads the connector without connecting (for the recording engine).
  void ReadConnectorOnly()
  {
    ReadConnectorParameters(true);
    ReadLayerSwitches();
  }

  void TableAppend(int32_t, const QString &) override { Refuse(); }
  void TableOpenWrite(int32_t, const QString &, const QString &, int32_t) override { Refuse(); }
  void TableSetGeometry(int32_t, const QString &, TGIS_Shape *) override { Refuse(); }
  void QueryGetGeometry(int32_t, TGIS_ShapeType, int32_t, TGIS_DimensionType) override { Refuse(); }
  Variant QueryGetGeoUid(int32_t) override { Refuse(); }
  void TablePost(int32_t) override { Refuse(); }
  QString QueryNameGeoUid(int32_t) override { Refuse(); }
  std::unique_ptr<TStringList> GetAvailableLayers() override { Refuse(); }

  // A statement of the layer's templates, run or opened on query 0.
  void Exec(int32_t index, std::initializer_list<TGIS_SqlArg> args) { ExecCommand(index, args); }
  void Open(int32_t index, std::initializer_list<TGIS_SqlArg> args) { OpenCommand(index, args); }
  QString Format(const QString &sqlTemplate, std::initializer_list<TGIS_SqlArg> args) const
  {
    return FormatSql(sqlTemplate, args);
  }
  void SetReadOnly(bool value) { FIsReadOnly = value; }

  int Connects = 0;

private:
  [[noreturn]] static void Refuse() { throw Exception(QStringLiteral("not part of the schema tests")); }
};

// A temporary folder with the engine library set up, and helpers over the sqlite3 program.
class SqlLayerFixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    savedLibrary = GisSqliteLibraryName();
    GisSqliteLibraryName() = QStringLiteral(CARTEVA_BIN_DIR "/voxDB.so");
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        << "the sqlite3 program is missing (scripts/deps.sh installs it)";
  }
  void TearDown() override { GisSqliteLibraryName() = savedLibrary; }

  QString Database(const QString &name = QStringLiteral("layers.sqlite")) const { return dir.filePath(name); }

  // The connector text of a layer of the database, one entry a line.
  static QString Connector(const QString &database, const QString &layer, const QStringList &more = {},
                           const QString &dialect = QStringLiteral("SQLITE"))
  {
    QStringList lines{QStringLiteral("Storage=Native"), QStringLiteral("Layer=") + layer,
                      QStringLiteral("Dialect=") + dialect, QStringLiteral("Sqlite=") + database};
    lines += more;
    return lines.join(QStringLiteral("\r\n"));
  }

  // A connected layer over the SQLite engine; statements recorded into executed when given.
  std::unique_ptr<TTestSqlLayer> OpenLayer(const QString &connector, QStringList *executed = nullptr)
  {
    auto layer = std::make_unique<TTestSqlLayer>();
    layer->SetPath(connector);
    if (executed)
      layer->SetOnSQLExecute([executed](const QString &text) { executed->append(text); });
    layer->ReadSqlParameters();
    return layer;
  }

  // The output of the sqlite3 program for the statements, trailing line break cut.
  static QString Sqlite3(const QString &database, const QString &sql)
  {
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {database, sql});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()).trimmed();
  }

  static QString ReadFixture(const QString &name)
  {
    QFile file(QStringLiteral(CARTEVA_SOURCE_DIR "/tests/fixtures/sql/") + name);
    if (!file.open(QIODevice::ReadOnly))
      return QStringLiteral("missing fixture ") + name;
    return QString::fromUtf8(file.readAll());
  }

  QTemporaryDir dir;
  QString savedLibrary;
};
