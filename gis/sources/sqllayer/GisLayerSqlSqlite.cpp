/*
 * Binds the SQL layer to a SQLite engine and opens a table slot for an insert or an update.
 * Statement text is built only when the slot holds no prepared statement; otherwise an empty text
 * is passed. The caller then binds the columns and posts the row.
 */
#include "gis/sources/sqllayer/GisLayerSqlSqlite.h"

#include "gis/core/GisLayerConnector.h"
#include "gis/sources/sql/GisDbSqlite.h"

TGIS_LayerSqlSqlite::TGIS_LayerSqlSqlite()
    : TGIS_LayerSqlBinding(std::make_unique<TGIS_DbSqlite>(), gisSqlConnectionSqlite)
{
}

TGIS_LayerSqlSqlite::~TGIS_LayerSqlSqlite() = default;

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
  // BuildUpdateSql picks the row by the uid column's marker, so the uid is bound on both paths: a
  // kept statement serves a different row each time.
  oGisDb->sqlTableSetField(id, uidColumn, Variant(uid), 1);
}
