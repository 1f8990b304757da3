#pragma once

#include "gis/sources/GisLayerVectorSqlAbstract.h"

#include <functional>

// The native SQL vector layer: a vector layer kept in a fixed set of tables of one database,
// reached through an SQL layer connector. For a layer whose Table is roads:
//   zazGISLayerSQL   one row per layer (name, extent, shape type code, WKT), unique on NAME;
//   roads_GEO        one row per shape: UID, its box, its shape type code, its geometry bytes;
//   roads_FEA        UID and one column per stored field;
//   roads_IDX        the SQLite R-tree of the boxes, kept in step by four triggers (not in the
//                    mobile version);
//   roads_LOG, zazGISLayerLOG   the change log and its switch, when logging is on (SQLite only).
// The 96 templates that make and use them are the storage format; names made from Table reach
// SQL text through the identifier helper and values are bound.
//
// An engine binding implements the seven operations of the binding contract and creates the
// engine; table id 0 is the geometry table and 1 the attribute table.
class TGIS_LayerSqlAbstract : public TGIS_LayerVectorSqlAbstract
{
public:
  TGIS_LayerSqlAbstract();
  ~TGIS_LayerSqlAbstract() override;

  // --- properties -----------------------------------------------------------------------
  QString TableMaster() const { return GetSqlCommand(54); }
  QString TableGeometry() const { return Table() + QLatin1Char('_') + GetSqlCommand(68); }
  QString TableFeatures() const { return Table() + QLatin1Char('_') + GetSqlCommand(69); }
  QString TableIndex() const { return Table() + QLatin1Char('_') + GetSqlCommand(70); }
  QString TableLog() const { return Table() + QLatin1Char('_') + GetSqlCommand(71); }
  bool HasLogging() const { return hasLogging; }
  bool HasStyle() const { return hasStyle; }
  bool MobileVersion() const { return mobileVersion; }

  // --- virtual operations, in slot order: the binding contract ------------------------------
  // Prepares table id for a new row of the named table.
  virtual void TableAppend(int32_t id, const QString &table) = 0;
  // Prepares table id for updating the row whose uid column holds uid.
  virtual void TableOpenWrite(int32_t id, const QString &table, const QString &uidColumn, int32_t uid) = 0;
  // The named column of the pending row gets the shape's geometry bytes.
  virtual void TableSetGeometry(int32_t id, const QString &column, TGIS_Shape *shape) = 0;
  // Builds the cursor's current shape from its query row's geometry column.
  virtual void QueryGetGeometry(int32_t uid, TGIS_ShapeType type, int32_t cursor, TGIS_DimensionType dim) = 0;
  virtual Variant QueryGetGeoUid(int32_t cursor) = 0;
  virtual void TablePost(int32_t id) = 0;
  virtual QString QueryNameGeoUid(int32_t cursor) = 0;
  // --- the schema ---------------------------------------------------------------------------
  // zazGISLayerSQL and its index; failures reach the caller.
  virtual void CreateLayerMasterTable();
  virtual void CreateLogMasterTable();
  virtual void CreateStyleTableIfUsed();
  virtual void EnableLoggingInternal();
  virtual void DisableLoggingInternal();
  // The layer's tables, indexes, master row and log objects (not the R-tree triggers).
  virtual void CreateLayerTables(const TGIS_Extent &extent, TGIS_ShapeType type, TGIS_DimensionType dim);
  // Every step runs, whatever failed before it.
  virtual void DropLayerTables();
  virtual void EnableLogging() { EnableLoggingInternal(); }
  virtual void DisableLogging() { DisableLoggingInternal(); }

  // --- overrides ----------------------------------------------------------------------------
  QString GetViewFeatures() const override;
  void PrepareSqlTemplates() override;
  void BuildIndexTable() override;
  void UpdateLayerInfo(const TGIS_Extent &extent, TGIS_ShapeType type, TGIS_DimensionType dim) override;

  // The SHAPETYPE code: the ordinal for point to multipatch (2 to 7), else 0; plus 1000 for
  // XYZ, 2000 for XYM, 3000 for XYZM.
  static int32_t ShapeTypeCode(TGIS_ShapeType type, TGIS_DimensionType dim);
  // The reverse: types outside 2 to 7 are unknown, dimensions other than 1 to 3 thousands XY.
  static void DecodeShapeTypeCode(int32_t code, TGIS_ShapeType &type, TGIS_DimensionType &dim);

protected:
  // Reads the connector's switches of this storage (Logging, Style, MobileVersion), after the
  // connector itself has been read.
  void ReadLayerSwitches();
  // Runs the steps in the engine's restructure transaction, committed also after a failure, so
  // that the steps done before it stay.
  void Restructure(const std::function<void()> &steps);
  // Runs command index, any failure swallowed.
  void ExecQuietly(int32_t index, std::initializer_list<TGIS_SqlArg> args);
  // The SQLite R-tree table belongs to the layer: an SQLite engine outside the mobile version.
  bool UsesRTreeTable() const;
  // The full WKT of the layer's coordinate system; empty without one.
  QString LayerWKT() const;

  int32_t lastUid = -1;
  int32_t lastNewUid = -1;
  QString strCatalog;
  QString strSchema;
  QString strName;
  int32_t fixGEOUID = -1;
  bool hasRtree = false;
  bool canSkipField = false;
  TGIS_ShapeType layerstp = gisShapeTypeUnknown;
  bool hasLogging = false;
  bool hasStyle = false;
  bool mobileVersion = false;
};
