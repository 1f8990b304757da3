/*
 * Fits the SQL layer to dbExpress by handing its base a TGIS_DbDbx and writing rows through
 * prepared statements. BeginGlobalUpdate sets up slot 0 for the geometry table and slot 1 for the
 * features table; TableAppend and TableOpenWrite then give a slot its INSERT or UPDATE text.
 */
#include "gis/sources/sqllayer/GisLayerSqlDbx.h"

#include "gis/core/GisLayerConnector.h"
#include "gis/sources/sql/GisDbDbx.h"

TGIS_LayerSqlDbx::TGIS_LayerSqlDbx() : TGIS_LayerSqlBinding(std::make_unique<TGIS_DbDbx>(), gisSqlConnectionDbx)
{
  // The query's fields move on with the cursor: the shape is built from the current row always.
  rebuildCurrentShape = true;
}

TGIS_LayerSqlDbx::~TGIS_LayerSqlDbx() = default;

std::unique_ptr<TGIS_LayerSqlAbstract> TGIS_LayerSqlDbx::CreateLayerOfKind() const
{
  // The new layer is blank; callers copy parameters, path and name into it.
  return std::make_unique<TGIS_LayerSqlDbx>();
}

TSQLConnection *TGIS_LayerSqlDbx::SharedConnection() const
{
  // The cast relies on the constructor having supplied a TGIS_DbDbx.
  return static_cast<TGIS_DbDbx *>(oGisDb.get())->SharedConnection();
}

void TGIS_LayerSqlDbx::SetSharedConnection(TSQLConnection *value)
{
  static_cast<TGIS_DbDbx *>(oGisDb.get())->SetSharedConnection(value);
}

void TGIS_LayerSqlDbx::BeginGlobalUpdate()
{
  TGIS_LayerSqlBinding::BeginGlobalUpdate();
  oGisDb->sqlUpdateStart(0, BuildSelectSql(TableGeometry(), BuildUidFilter(-1)));
  oGisDb->sqlUpdateStart(1, BuildSelectSql(TableFeatures(), BuildUidFilter(-1)));
}

void TGIS_LayerSqlDbx::TableAppend(int32_t id, const QString &table)
{
  oGisDb->sqlTableAppend(id, BuildInsertSql(table));
}

void TGIS_LayerSqlDbx::TableOpenWrite(int32_t id, const QString &table, const QString &uidColumn, int32_t uid)
{
  oGisDb->sqlTableOpenWrite(id, BuildUpdateSql(table, uidColumn));
  // The uid is a parameter of the UPDATE, so the statement has to be set first.
  oGisDb->sqlTableSetField(id, uidColumn, Variant(uid), 1);
}
