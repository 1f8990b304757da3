#pragma once

#include "gis/sources/sqllayer/GisLayerSqlBinding.h"

class TSQLConnection;

// The native SQL layer over the dbExpress engine: the connectors of dbExpress kind (2) with the
// Native storage. Rows are written through the INSERT and UPDATE statements of the engine's
// table slots, whose named parameters a global update prepares from the tables' columns.
class TGIS_LayerSqlDbx : public TGIS_LayerSqlBinding
{
public:
  TGIS_LayerSqlDbx();
  ~TGIS_LayerSqlDbx() override;

  std::unique_ptr<TGIS_LayerSqlAbstract> CreateLayerOfKind() const override;
  // Both write slots learn their tables' columns before rows are written.
  void BeginGlobalUpdate() override;

  void TableAppend(int32_t id, const QString &table) override;
  void TableOpenWrite(int32_t id, const QString &table, const QString &uidColumn, int32_t uid) override;

  // A connection of the application the layer uses as it is (nil: the shared list's).
  TSQLConnection *SharedConnection() const;
  void SetSharedConnection(TSQLConnection *value);
};
