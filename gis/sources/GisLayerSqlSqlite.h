#pragma once

#include "gis/sources/GisLayerSqlAbstract.h"

// The native SQL layer over the SQLite engine: the connectors of SQLite kind (3) with the
// Native storage. Rows are written through the engine's prepared statements of table slots 0
// (geometry) and 1 (attributes); geometry goes in as the byte-array form.
class TGIS_LayerSqlSqlite : public TGIS_LayerSqlAbstract
{
public:
  TGIS_LayerSqlSqlite();
  ~TGIS_LayerSqlSqlite() override;

  bool PreRecognize(const QString &path, QString &replacement) override;
  std::int32_t BindField(const QString &name, std::int32_t cursor) override;
  Variant ReadBoundFieldValue(TGIS_Shape *shape, std::int32_t binding, std::int32_t cursor) override;

  using TGIS_LayerSqlAbstract::Build;
  // Creates the database and the connector file the path names when they are missing, then the
  // layer's tables (also when creating the files failed).
  void Build(const QString &path, const TGIS_Extent &extent, TGIS_ShapeType type, TGIS_DimensionType dim) override;
  std::unique_ptr<TGIS_LayerSqlAbstract> CreateLayerOfKind() const override;

  void TableAppend(int32_t id, const QString &table) override;
  void TableOpenWrite(int32_t id, const QString &table, const QString &uidColumn, int32_t uid) override;
  void TableSetGeometry(int32_t id, const QString &column, TGIS_Shape *shape) override;
  void QueryGetGeometry(int32_t uid, TGIS_ShapeType type, int32_t cursor, TGIS_DimensionType dim) override;
  Variant QueryGetGeoUid(int32_t cursor) override;
  void TablePost(int32_t id) override;
  QString QueryNameGeoUid(int32_t cursor) override;
};
