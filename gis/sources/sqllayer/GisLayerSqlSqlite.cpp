#include "gis/sources/sqllayer/GisLayerSqlSqlite.h"

#include "gis/sources/sql/GisDbSqlite.h"
#include "gis/vector/GisShape.h"

namespace {

// The connection kind of SQLite connectors.
constexpr int32_t SqliteConnectionKind = 3;

} // namespace

TGIS_LayerSqlSqlite::TGIS_LayerSqlSqlite() { oGisDb = std::make_unique<TGIS_DbSqlite>(); }

TGIS_LayerSqlSqlite::~TGIS_LayerSqlSqlite() = default;

bool TGIS_LayerSqlSqlite::PreRecognize(const QString &path, QString &)
{
  return oGisDb->PreRecognize(path, QStringLiteral("Native"), SqliteConnectionKind);
}

void TGIS_LayerSqlSqlite::Build(const QString &path, const TGIS_Extent &extent, TGIS_ShapeType type,
                                TGIS_DimensionType dim)
{
  try {
    oGisDb->sqlBuild(path, extent, type, QStringLiteral("Native"), Name());
  } catch (...) {
    TGIS_LayerSqlAbstract::Build(path, extent, type, dim);
    throw;
  }
  TGIS_LayerSqlAbstract::Build(path, extent, type, dim);
}

std::unique_ptr<TGIS_LayerSqlAbstract> TGIS_LayerSqlSqlite::CreateLayerOfKind() const
{
  return std::make_unique<TGIS_LayerSqlSqlite>();
}

void TGIS_LayerSqlSqlite::TableAppend(int32_t id, const QString &table)
{
  // In batch mode the engine keeps the slot's statement: it is bound again, not prepared again.
  if (oGisDb->sqlTablePrepared(id))
    oGisDb->sqlTableAppend(id, QString());
  else
    oGisDb->sqlTableAppend(id, BuildInsertSql(table));
}

void TGIS_LayerSqlSqlite::TableOpenWrite(int32_t id, const QString &table, const QString &uidColumn, int32_t uid)
{
  if (oGisDb->sqlTablePrepared(id))
    oGisDb->sqlTableOpenWrite(id, QString());
  else
    oGisDb->sqlTableOpenWrite(id, BuildUpdateSql(table, uidColumn));
  oGisDb->sqlTableSetField(id, uidColumn, Variant(uid), 1);
}

void TGIS_LayerSqlSqlite::TableSetGeometry(int32_t id, const QString &column, TGIS_Shape *shape)
{
  QByteArray bytes;
  shape->ExportToVAR(bytes);
  oGisDb->sqlTableSetGeometry(id, column, Variant::FromBytes(bytes), nullptr);
}

void TGIS_LayerSqlSqlite::TablePost(int32_t id) { oGisDb->sqlTablePost(id); }
