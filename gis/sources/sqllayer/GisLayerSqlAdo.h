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

  bool PreRecognize(const QString &path, QString &replacement) override;
  std::unique_ptr<TGIS_LayerSqlAbstract> CreateLayerOfKind() const override;
  // For a connector file still to be made: an SQLite database beside it and the connector, then
  // the layer's tables (also when the first step failed, whose error then reaches the caller).
  void Build(const QString &path, const TGIS_Extent &extent, TGIS_ShapeType type, TGIS_DimensionType dim) override;
  using TGIS_LayerSqlBinding::Build;

  void TableAppend(int32_t id, const QString &table) override;
  void TableOpenWrite(int32_t id, const QString &table, const QString &uidColumn, int32_t uid) override;
  void TableSetGeometry(int32_t id, const QString &column, TGIS_Shape *shape) override;
  void TablePost(int32_t id) override;

private:
  // The mode of the last TableAppend (true) or TableOpenWrite (false), for text-parameter posts.
  bool isAppendMode = false;
  // Text-parameter mode: the slot emptied and its column list made.
  void PrepareTextSlot(int32_t id, const QString &table, bool append);
};
