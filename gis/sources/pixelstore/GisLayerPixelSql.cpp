/*
 * Forwards statements, cursor resets and the SQL event to whatever Engine() returns, asking for it
 * anew on each call because a derived layer may keep its engine elsewhere. Without an engine
 * ExecuteSQL throws, while the other methods do nothing or return an empty event.
 */
#include "gis/sources/pixelstore/GisLayerPixelSql.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"

TGIS_LayerPixelSqlAbstract::TGIS_LayerPixelSqlAbstract() = default;

TGIS_LayerPixelSqlAbstract::~TGIS_LayerPixelSqlAbstract() = default;

bool TGIS_LayerPixelSqlAbstract::ExecuteSQL(const QString &_sql)
{
  TGIS_DbAbstract *engine = Engine();
  if (!engine)
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_LAYERSQLERROR), Table(), 0);
  try {
    // Only EGIS_Exception is translated below; an exception of another type passes through
    // unchanged.
    engine->sqlExec(_sql);
  } catch (const EGIS_Exception &e) {
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_SQLQUERY), e.Message(), 0);
  }
  return true;
}

void TGIS_LayerPixelSqlAbstract::ResetDataset()
{
  if (TGIS_DbAbstract *engine = Engine())
    engine->sqlQueryReset(0);
}

TGetStrProc TGIS_LayerPixelSqlAbstract::OnSQLExecute() const
{
  TGIS_DbAbstract *engine = Engine();
  return engine ? engine->OnSQLExecute() : TGetStrProc();
}

void TGIS_LayerPixelSqlAbstract::SetOnSQLExecute(const TGetStrProc &_value)
{
  if (TGIS_DbAbstract *engine = Engine())
    engine->SetOnSQLExecute(_value);
}
