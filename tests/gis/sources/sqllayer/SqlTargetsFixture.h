#pragma once

// The five places a native SQL layer is kept in the tests: an SQLite file through the SQLite
// engine (the reference), the same kind of file through the SQLite ODBC driver by ADO and by
// dbExpress, and the test PostgreSQL server by ADO and by dbExpress. The countries of the sample
// data are written into each through the layer's own binding, so that reading, searching and
// saving can be compared target by target.

#include "tests/gis/sources/sqllayer/SqlCountriesFixture.h"
#include "tests/support/PostgresServerEnvironment.h"

#include "gis/sources/sqllayer/GisLayerSqlAdo.h"
#include "gis/sources/sqllayer/GisLayerSqlDbx.h"

#include <map>

enum class TSqlTargetEngine { Sqlite, Ado, Dbx };

struct TSqlTarget
{
  const char *Name;
  TSqlTargetEngine Engine;
  bool Postgres;
};

inline const TSqlTarget kSqlTargets[] = {
    {"native SQLite", TSqlTargetEngine::Sqlite, false},
    {"ADO SQLite", TSqlTargetEngine::Ado, false},
    {"dbExpress SQLite", TSqlTargetEngine::Dbx, false},
    {"ADO PostgreSQL", TSqlTargetEngine::Ado, true},
    {"dbExpress PostgreSQL", TSqlTargetEngine::Dbx, true},
};

// The connector entries of the target (without Layer and Storage); SQLite files in the folder.
inline QStringList SqlTargetConnection(const TSqlTarget &target, const QDir &folder)
{
  TPostgresServerEnvironment &server = TPostgresServerEnvironment::Get();
  const QString database = folder.filePath(QStringLiteral("target%1.sqlite").arg(int(target.Engine)));
  if (!target.Postgres) {
    switch (target.Engine) {
    case TSqlTargetEngine::Sqlite:
      return {QStringLiteral("Dialect=SQLITE"), QStringLiteral("Sqlite=") + database};
    case TSqlTargetEngine::Ado:
      return {QStringLiteral("Dialect=SQLITE"), QStringLiteral("ADO=Provider=MSDASQL;Driver=SQLite3;Database=") + database};
    case TSqlTargetEngine::Dbx:
      return {QStringLiteral("Dialect=SQLITE"), QStringLiteral("DriverName=Odbc"), QStringLiteral("Driver=SQLite3"),
              QStringLiteral("Database=") + database};
    }
  }
  if (target.Engine == TSqlTargetEngine::Ado)
    return {QStringLiteral("Dialect=POSTGRESQL"), QStringLiteral("ADO=") + server.AdoConnectionText()};
  return {QStringLiteral("Dialect=POSTGRESQL"),
          QStringLiteral("DriverName=Odbc"),
          QStringLiteral("Driver=PostgreSQL Unicode"),
          QStringLiteral("HostName=") + server.SocketFolder(),
          QStringLiteral("Port=%1").arg(server.Port()),
          QStringLiteral("Database=") + QLatin1String(kTestPgDatabase),
          QStringLiteral("User_Name=") + QLatin1String(kTestPgUser)};
}

// A table name of the target, distinct on the shared server.
inline QString SqlTargetTable(const TSqlTarget &target, const QString &base)
{
  if (!target.Postgres)
    return base;
  return base + (target.Engine == TSqlTargetEngine::Ado ? QStringLiteral("_a") : QStringLiteral("_d"));
}

// Starts the server for the PostgreSQL targets; False (with a failure) when it cannot run.
inline bool SqlTargetReach(const TSqlTarget &target)
{
  if (!target.Postgres)
    return true;
  const QString error = TPostgresServerEnvironment::Get().Start();
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  return error.isEmpty();
}

class SqlTargetsFixture : public LayerSqlRead
{
protected:
  static TPostgresServerEnvironment &PgServer() { return TPostgresServerEnvironment::Get(); }
  QStringList TargetConnection(const TSqlTarget &target) const { return SqlTargetConnection(target, QDir(dir.path())); }
  static QString TargetTable(const TSqlTarget &target, const QString &base = QStringLiteral("countries"))
  {
    return SqlTargetTable(target, base);
  }
  static bool Reach(const TSqlTarget &target) { return SqlTargetReach(target); }

  // The connector file of the layer of the target.
  QString TargetConnector(const TSqlTarget &target, const QString &layer, const QStringList &more = {})
  {
    QStringList lines{QStringLiteral("Storage=Native"), QStringLiteral("Layer=") + layer};
    lines += TargetConnection(target);
    lines += more;
    return WriteConnectorFile(lines.join(QStringLiteral("\r\n")),
                              QStringLiteral("%1.divez").arg(QString(layer).replace(QLatin1Char(';'), QLatin1Char('_'))));
  }

  // The registry's layer of a connector, not opened; nil when no SQL layer class took it.
  static std::unique_ptr<TGIS_LayerSqlAbstract> TargetLayer(const QString &path)
  {
    RegisterBuiltinLayerKinds();
    std::unique_ptr<TGIS_LayerAbstract> made = CreateLayerForPath(QStringLiteral("countries"), path);
    auto *sql = dynamic_cast<TGIS_LayerSqlAbstract *>(made.get());
    if (!sql)
      return nullptr;
    made.release();
    return std::unique_ptr<TGIS_LayerSqlAbstract>(sql);
  }

  // The layer of the target, opened.
  static std::unique_ptr<TGIS_LayerSqlAbstract> OpenTarget(const QString &path)
  {
    std::unique_ptr<TGIS_LayerSqlAbstract> layer = TargetLayer(path);
    if (layer)
      layer->Open();
    return layer;
  }

  // Makes the layer's tables afresh (with a NAME column) and writes the countries into them
  // through the layer's binding, as shapes streamed into the layer are written. A layer whose
  // name gives a schema names it here, for the column added by hand.
  void FillTarget(const QString &path, const QString &schema = QString())
  {
    auto shp = SqlReadOpenShapefile();
    {
      std::unique_ptr<TGIS_LayerSqlAbstract> sql = TargetLayer(path);
      ASSERT_NE(sql, nullptr);
      sql->ReadSqlParameters();
      try {
        sql->CreateLayerMasterTable();
      } catch (const Exception &) {
        // Made before.
      }
      try {
        sql->CreateLogMasterTable();
      } catch (const Exception &) {
      }
      sql->DropLayerTables();
      sql->SetCS(shp->CS());
      sql->CreateLayerTables(shp->Extent(), gisShapeTypePolygon, gisDimensionXY);
      // The test's tables have plain names.
      const QString features = schema.isEmpty() ? sql->TableFeatures() : schema + QLatin1Char('.') + sql->TableFeatures();
      sql->Engine()->sqlExec(QStringLiteral("ALTER TABLE %1 ADD NAME VARCHAR(60)").arg(features), {});
      sql->CloseConnection();
    }
    std::unique_ptr<TGIS_LayerSqlAbstract> sql = OpenTarget(path);
    ASSERT_NE(sql, nullptr);
    // As a save does first: the stored columns' names become the names the rows are written to.
    sql->UpdateFeaturesStructure(sql.get());
    sql->BeginGlobalUpdate();
    for (TGIS_Shape *shape : shp->Loop())
      sql->WriteShape(shape, true);
    sql->EndGlobalUpdate();
    sql->BuildIndexTable();
  }

  // What a layer shows of a shape: its geometry bytes and its NAME.
  static std::pair<QByteArray, QString> ShapeContent(TGIS_LayerVector &layer, int32_t uid)
  {
    TGIS_Shape *shape = layer.GetShape(uid, 0);
    if (!shape)
      return {};
    QByteArray bytes;
    shape->ExportToVAR(bytes);
    return {bytes, shape->GetField(QStringLiteral("NAME")).AsString()};
  }
};
