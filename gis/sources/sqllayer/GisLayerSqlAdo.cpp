/*
 * Writes layer rows through the ADO engine in one of two ways, chosen by UseTextParameters. With
 * rowsets, the table is opened on a filtered SELECT and the engine posts the row. With text
 * parameters, opening only empties the slot and fills its column list; TablePost later turns that
 * list and the bound values into one statement. An open must therefore come before the setters,
 * and the setters before the post.
 */
#include "gis/sources/sqllayer/GisLayerSqlAdo.h"

#include "gis/core/GisLayerConnector.h"
#include "gis/sources/sql/GisDbAdo.h"
#include "platform/db/OdbcDataSet.h"
#include "platform/rtl/StringList.h"

#include <QHash>

TGIS_LayerSqlAdo::TGIS_LayerSqlAdo() : TGIS_LayerSqlBinding(std::make_unique<TGIS_DbAdo>(), gisSqlConnectionAdo)
{
  canSkipField = true;
}

TGIS_LayerSqlAdo::~TGIS_LayerSqlAdo() = default;

std::unique_ptr<TGIS_LayerSqlAbstract> TGIS_LayerSqlAdo::CreateLayerOfKind() const
{
  return std::make_unique<TGIS_LayerSqlAdo>();
}

void TGIS_LayerSqlAdo::PrepareTextSlot(int32_t id, const QString &table, bool append)
{
  // TablePost reads this flag to choose INSERT or UPDATE, so the last open decides for whichever
  // slot is posted next.
  isAppendMode = append;
  // The values of an earlier row must not reach this one.
  oGisDb->sqlTableClose(id);
  if (TStringList *params = oGisDb->sqlGetParams(id))
    PrepareFieldParams(table, *params);
}

void TGIS_LayerSqlAdo::TableAppend(int32_t id, const QString &table)
{
  if (oGisDb->UseTextParameters()) {
    PrepareTextSlot(id, table, true);
    return;
  }
  isAppendMode = true;
  oGisDb->sqlTableAppend(id, BuildSelectSql(table, BuildUidFilter(-1)));
}

void TGIS_LayerSqlAdo::TableOpenWrite(int32_t id, const QString &table, const QString &, int32_t uid)
{
  if (oGisDb->UseTextParameters()) {
    PrepareTextSlot(id, table, false);
    return;
  }
  isAppendMode = false;
  oGisDb->sqlTableOpenWrite(id, BuildSelectSql(table, BuildUidFilter(uid)));
}

void TGIS_LayerSqlAdo::TablePost(int32_t id)
{
  if (!oGisDb->UseTextParameters()) {
    oGisDb->sqlTablePost(id);
    return;
  }
  TStringList *params = oGisDb->sqlGetParams(id);
  // A slot without a column list has nothing to compose, so the post ends without running a
  // statement.
  if (!params)
    return;
  // Slot 0 holds the geometry row; any other id is taken as the features row.
  const QString table = id == 0 ? TableGeometry() : TableFeatures();
  const QString statement =
      isAppendMode ? BuildInsertSqlFromParams(table, *params) : BuildUpdateSqlFromParams(table, *params);
  // The markers' values, in the order the statement names them.
  QHash<QString, Variant> byMarker;
  for (qsizetype i = 0; i < params->Count(); ++i) {
    const QString marker = params->ValueFromIndex(i);
    // The leading colon is dropped and the name upper-cased, so ":Name" is stored as NAME and is
    // found whatever case the statement uses. Columns with an empty marker bind nothing.
    if (!marker.isEmpty())
      byMarker.insert(marker.mid(1).toUpper(), oGisDb->sqlTableGetField(id, params->Names(i)));
  }
  QStringList order;
  OdbcPositionalSQL(statement, order);
  TGIS_DbValues values;
  // A name with no stored value is bound as null, which keeps the later values in their positions.
  for (const QString &name : order)
    values << byMarker.value(name.toUpper(), Variant::Null());
  // The values are already copied into the list, so the slot can be emptied before the statement
  // runs.
  oGisDb->sqlTableClose(id);
  oGisDb->sqlExec(statement, values);
}
