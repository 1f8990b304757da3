#pragma once

#include "gis/sources/sqllayer/GisLayerSqlAbstract.h"

// What the engine bindings of the native SQL layer (SQLite, ADO, dbExpress) do alike: the
// connectors they recognise (their connection kind with the Native storage), a new layer's files
// made by the engine, field binding forwarded to the engine, the cursor's shape built from its
// row's geometry bytes, geometry written as its bytes, and the uid column of a query (plain UID,
// or FEA.UID for joined results), settled once per open. Each binding gives its engine and opens
// the rows it writes in its own way.
class TGIS_LayerSqlBinding : public TGIS_LayerSqlAbstract
{
public:
  // The binding over the engine, for the connectors of the connection kind (gisSqlConnection...).
  TGIS_LayerSqlBinding(std::unique_ptr<TGIS_DbAbstract> engine, int32_t connectionKind);
  ~TGIS_LayerSqlBinding() override;

  bool PreRecognize(const QString &path, QString &replacement) override;
  using TGIS_LayerSqlAbstract::Build;
  // The engine makes the files the path names when they are missing (an SQLite database and the
  // connector; nothing where the engine makes none), then the layer's tables are made, also when
  // the first step failed, whose error then reaches the caller.
  void Build(const QString &path, const TGIS_Extent &extent, TGIS_ShapeType type, TGIS_DimensionType dim) override;
  // The shape's bytes bound as binary, in every parameter mode.
  void TableSetGeometry(int32_t id, const QString &column, TGIS_Shape *shape) override;
  void TablePost(int32_t id) override;

  std::int32_t BindField(const QString &name, std::int32_t cursor) override;
  Variant ReadBoundFieldValue(TGIS_Shape *shape, std::int32_t binding, std::int32_t cursor) override;
  void QueryGetGeometry(int32_t uid, TGIS_ShapeType type, int32_t cursor, TGIS_DimensionType dim) override;
  Variant QueryGetGeoUid(int32_t cursor) override;
  QString QueryNameGeoUid(int32_t cursor) override;

protected:
  // Whether QueryGetGeometry builds the shape again when the cursor already has one (the
  // dbExpress binding does, as its fields may have moved on).
  bool rebuildCurrentShape = false;

private:
  int32_t FConnectionKind;
};
