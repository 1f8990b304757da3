#pragma once

#include "gis/sources/sqllayer/GisLayerSqlBinding.h"

// The native SQL layer over the SQLite engine: the connectors of SQLite kind (3) with the
// Native storage. Rows are written through the engine's prepared statements of table slots 0
// (geometry) and 1 (attributes), kept from row to row in batch mode; geometry goes in as the
// byte-array form. Building a layer makes its database and connector file when they are missing.
class TGIS_LayerSqlSqlite : public TGIS_LayerSqlBinding
{
public:
  TGIS_LayerSqlSqlite();
  ~TGIS_LayerSqlSqlite() override;

  std::unique_ptr<TGIS_LayerSqlAbstract> CreateLayerOfKind() const override;

  void TableAppend(int32_t id, const QString &table) override;
  void TableOpenWrite(int32_t id, const QString &table, const QString &uidColumn, int32_t uid) override;
};
