#pragma once

#include "gis/sources/sqllayer/GisLayerSqlBinding.h"

// The native SQL layer over the SQLite engine: the connectors of SQLite kind (3) with the
// Native storage. Rows are written through the engine's prepared statements of table slots 0
// (geometry) and 1 (attributes); geometry goes in as the byte-array form.
class TGIS_LayerSqlSqlite : public TGIS_LayerSqlBinding
{
public:
  TGIS_LayerSqlSqlite();
  ~TGIS_LayerSqlSqlite() override;

  bool PreRecognize(const QString &path, QString &replacement) override;

  using TGIS_LayerSqlAbstract::Build;
  // Creates the database and the connector file the path names when they are missing, then the
  // layer's tables (also when creating the files failed).
  void Build(const QString &path, const TGIS_Extent &extent, TGIS_ShapeType type, TGIS_DimensionType dim) override;
  std::unique_ptr<TGIS_LayerSqlAbstract> CreateLayerOfKind() const override;

  void TableAppend(int32_t id, const QString &table) override;
  void TableOpenWrite(int32_t id, const QString &table, const QString &uidColumn, int32_t uid) override;
  void TableSetGeometry(int32_t id, const QString &column, TGIS_Shape *shape) override;
  void TablePost(int32_t id) override;
};
