#pragma once

#include "gis/sources/sqllayer/GisLayerSqlBinding.h"

// The native SQL layer over the ADO engine: the connectors of ADO kind (1) with the Native
// storage (SQL Server through FreeTDS, PostgreSQL through psqlODBC, any ODBC source). Rows are
// written through the engine's table slots: a rowset of the table for a new row (filtered on
// uid -1, so that it holds none) or for the row of a uid. In text-parameter mode (the PostgreSQL
// and DB2 dialects) the layer composes the INSERT or UPDATE itself from the slot's column list,
// whose ":NAME" markers take the values the setters bound.
class TGIS_LayerSqlAdo : public TGIS_LayerSqlBinding
{
public:
  TGIS_LayerSqlAdo();
  ~TGIS_LayerSqlAdo() override;

  std::unique_ptr<TGIS_LayerSqlAbstract> CreateLayerOfKind() const override;

  void TableAppend(int32_t id, const QString &table) override;
  void TableOpenWrite(int32_t id, const QString &table, const QString &uidColumn, int32_t uid) override;
  void TablePost(int32_t id) override;

private:
  // The mode of the last TableAppend (true) or TableOpenWrite (false), for text-parameter posts.
  bool isAppendMode = false;
  // Text-parameter mode: the slot emptied and its column list made.
  void PrepareTextSlot(int32_t id, const QString &table, bool append);
};
