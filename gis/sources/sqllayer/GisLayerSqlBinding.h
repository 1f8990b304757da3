#pragma once

#include "gis/sources/sqllayer/GisLayerSqlAbstract.h"

// What the engine bindings of the native SQL layer (SQLite, ADO, dbExpress) do alike: field
// binding forwarded to the engine, the cursor's shape built from its row's geometry bytes, and
// the uid column of a query (plain UID, or FEA.UID for joined results), settled once per open.
// Each binding creates its engine and writes rows in its own way.
class TGIS_LayerSqlBinding : public TGIS_LayerSqlAbstract
{
public:
  TGIS_LayerSqlBinding();
  ~TGIS_LayerSqlBinding() override;

  std::int32_t BindField(const QString &name, std::int32_t cursor) override;
  Variant ReadBoundFieldValue(TGIS_Shape *shape, std::int32_t binding, std::int32_t cursor) override;
  void QueryGetGeometry(int32_t uid, TGIS_ShapeType type, int32_t cursor, TGIS_DimensionType dim) override;
  Variant QueryGetGeoUid(int32_t cursor) override;
  QString QueryNameGeoUid(int32_t cursor) override;

protected:
  // Whether QueryGetGeometry builds the shape again when the cursor already has one (the
  // dbExpress binding does, as its fields may have moved on).
  bool rebuildCurrentShape = false;
};
