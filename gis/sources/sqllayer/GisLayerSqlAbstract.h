#pragma once

#include "gis/sources/sqllayer/GisLayerVectorSqlAbstract.h"
#include "gis/sources/sql/GisSqliteRTreeLoad.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TGIS_FieldInfo;
class TGIS_SqlLayerProgress;
class TGIS_Shape;

// The native SQL vector layer: a vector layer kept in a fixed set of tables of one database,
// reached through an SQL layer connector. For a layer whose Table is roads:
//   zazGISLayerSQL   one row per layer (name, extent, shape type code, WKT), unique on NAME;
//   roads_GEO        one row per shape: UID, its box, its shape type code, its geometry bytes;
//   roads_FEA        UID and one column per stored field;
//   roads_IDX        the SQLite R-tree of the boxes, kept in step by four triggers (not in the
//                    mobile version);
//   roads_LOG, zazGISLayerLOG   the change log and its switch, when logging is on (SQLite only).
// The 96 templates that make and use them are the storage format; names made from Table reach
// SQL text through the identifier helper and values are bound. On PostgreSQL a layer named
// "roads;gis" keeps these tables, and its own zazGISLayerSQL, in schema gis.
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

  // --- connecting and reading (GisLayerSqlConnect.cpp, GisLayerSqlCursor.cpp) ------------------
  // Reads the connector and connects the engine; a failure becomes the connection error 0085
  // naming the path (or the table) and the engine's text.
  void ReadSqlParameters() override;
  void CloseConnection() override;
  void StampAndReadConfig() override;
  // Closes the reading query and the write tables; the connection stays.
  void Dormant() override;
  // Rebuilds the field list from the columns of the attribute view (uid column hidden).
  virtual void ReadTableStructure();
  // PostgreSQL layer names "name;schema;catalog" into strName, strSchema and strCatalog; a
  // schema the name gives is where the layer's tables and its master table live.
  void ParseQualifiedLayerName();
  // The dialect entry becomes name=value, or goes when the two are equal.
  void SetDialectOverride(const QString &name, const QString &value);
  // Layer names with their kinds (1 point, 2 multipoint, 3 arc, 4 polygon, 5 complex, else 0).
  std::unique_ptr<TStringList> GetAvailableLayers() override;

  std::int32_t CursorOpen() override;
  void CursorClose(std::int32_t cursor) override;
  void CursorFirst(std::int32_t cursor, bool viewerCS, const TGIS_Extent &extent, const QString &query,
                   TGIS_Shape *shape, const QString &de9im, bool skipDeleted) override;
  void CursorNext(std::int32_t cursor) override;
  bool CursorEofInternal(std::int32_t cursor) override;
  TGIS_Shape *CursorShapeInternal(std::int32_t cursor) override;
  using TGIS_LayerVector::GetShape;
  // After a miss the cursor reloads a window of 501 uids from the wanted one.
  TGIS_Shape *GetShape(std::int32_t uid, std::int32_t cursor) override;
  Variant ReadFieldValue(std::int32_t uid, const QString &name, std::int32_t cursor) override;
  // False when the cursor already stands on the uid's row; else reopens it on that row.
  bool QueryShapeByUid(std::int32_t uid, std::int32_t cursor);
  std::int32_t ReadMaxUid();
  // The largest stored uid + 1 (no sequence is used: fromSequence is False).
  std::int32_t GetNextUid(bool &fromSequence);
  std::int32_t GetLastUid() override;
  // Single-user mode counts in memory; every other mode claims the uid with a placeholder row.
  std::int32_t GetNewUid() override;
  // Inserts a placeholder geometry row for the next free uid and returns that uid (-1 on a
  // read-only layer); a uid another writer took first is stepped over, up to 99 attempts.
  std::int32_t ReserveUid();

  // --- writing rows (GisLayerSqlWrite.cpp) ---------------------------------------------------
  // Sets one column of table id's pending row; a value that cannot be bound is logged and raised.
  void WriteTableField(int32_t id, const QString &name, const Variant &value);
  void BeginGlobalUpdate() override;
  void EndGlobalUpdate() override;
  // The statements the engine bindings prepare: values go to ":" + column name markers.
  QString BuildInsertSql(const QString &table) const;
  QString BuildUpdateSql(const QString &table, const QString &uidColumn) const;
  QString BuildSelectSql(const QString &table, const QString &filter) const;
  QString BuildUidFilter(int32_t uid) const;
  // Text-parameter mode (ADO on PostgreSQL and DB2): the table's columns as "name=" lines (the
  // list emptied first; the geometry table's seven, else the uid and every stored field), which
  // the engine's setters fill with the ":NAME" markers of the values they bind.
  void PrepareFieldParams(const QString &table, TStringList &params) const;
  // The INSERT and the UPDATE (of the row whose uid the uid's marker selects) of such a list;
  // names quoted, markers unchanged, columns never set (an empty marker) left out.
  QString BuildInsertSqlFromParams(const QString &table, const TStringList &params) const;
  QString BuildUpdateSqlFromParams(const QString &table, const TStringList &params) const;
  // Neither temporary, deleted nor of the file format (the uid column).
  static bool IsStoredField(const TGIS_FieldInfo &field);

  // A failing cursor statement met while drawing is reported to the viewer once per paint.
  bool Draw() override;
  // Its cursor matches shapes its own way: a selection change always draws it again.
  bool PictureIgnoresSelection() override { return false; }

  // --- whole layers (GisLayerSqlImport.cpp) ----------------------------------------------------
  using TGIS_LayerVector::Build;
  // Creates the storage: with an empty path from the layer's own parameters, else through another
  // layer of this kind, replacing a layer of the same name in the database the path names.
  void Build(const QString &path, const TGIS_Extent &extent, TGIS_ShapeType type, TGIS_DimensionType dim) override;
  // Replaces the content by the shapes of the layer; fields the table cannot hold are refused
  // before anything is dropped. The change log is off while it writes.
  void ImportLayer(TGIS_LayerVector *layer, const TGIS_Extent &extent, TGIS_ShapeType type, const QString &scope,
                   bool truncated) override;
  // Adds the shapes of the layer, and its fields this layer lacks.
  void MergeLayer(TGIS_LayerVector *layer, const TGIS_Extent &extent, TGIS_ShapeType type, const QString &scope,
                  bool truncated, bool restrict) override;
  // A new layer of this class, the one Build into a path works through; nil where the binding
  // builds no storage.
  virtual std::unique_ptr<TGIS_LayerSqlAbstract> CreateLayerOfKind() const;

  // --- saving edits (GisLayerSqlSave.cpp) -----------------------------------------------------
  // The dialect's name length limit (16 when it gives none) and text length limit (1998).
  std::int32_t GetMaxNameLength() override;
  std::int32_t GetMaxTextLength() const;
  // One shape: its geometry row (retried on a uid another writer took) and its attribute row,
  // in one update transaction when the engine has them.
  void WriteShape(TGIS_Shape *shape, bool direct) override;
  // Deletes the uid's two rows; a failure is logged and reaches the caller.
  void DeleteShapeRows(int32_t uid);
  // Adds the columns of new fields, drops those of deleted saved ones, resizes changed texts.
  void UpdateFeaturesStructure(TGIS_LayerVector *source) override;
  // Writes the in-memory edits; shapes a stopped save did not write stay in memory.
  void SaveData() override;
  // Stores the layer's style under the connector's Style name, when it names one.
  void WriteStyleIfUsed(TGIS_LayerVector *layer);
  // The change log: a heading line, then one line per uid (only the heading without logging).
  std::unique_ptr<TStringList> GetLogs();
  // The engine text of the last failed cursor statement of this layer; empty after a good one.
  const QString &LastCursorError() const { return lastCursorError; }

  // --- overrides ----------------------------------------------------------------------------
  QString GetViewFeatures() const override;
  void PrepareSqlTemplates() override;
  void BuildIndexTable() override;
  // The rows of the table; -1 when they cannot be counted.
  std::int64_t CountRows(const QString &table);
  void UpdateLayerInfo(const TGIS_Extent &extent, TGIS_ShapeType type, TGIS_DimensionType dim) override;

  // The SHAPETYPE code: the ordinal for point to multipatch (2 to 7), else 0; plus 1000 for
  // XYZ, 2000 for XYM, 3000 for XYZM.
  static int32_t ShapeTypeCode(TGIS_ShapeType type, TGIS_DimensionType dim);
  // The reverse: types outside 2 to 7 are unknown, dimensions other than 1 to 3 thousands XY.
  static void DecodeShapeTypeCode(int32_t code, TGIS_ShapeType &type, TGIS_DimensionType &dim);

protected:
  // One record per cursor index: the search's state and the reusable shapes refilled per row.
  struct T_cursorSql
  {
    // Defined where the shape kinds are complete.
    T_cursorSql();
    ~T_cursorSql();
    T_cursorSql(T_cursorSql &&) noexcept;
    T_cursorSql &operator=(T_cursorSql &&) noexcept;

    bool inUse = false;
    bool firstRow = false;
    bool eof = true;
    bool localFilter = false;
    bool uidOrder = false;
    TGIS_Shape *currShape = nullptr;
    std::unique_ptr<TGIS_Shape> shpPoint, shpArc, shpPolygon, shpMultiPoint, shpMultiPatch;
    std::int32_t passes = 0;
  };
  T_cursorSql &SqlCursor(std::int32_t cursor);
  // The cursor's reusable shape of the kind; nil for other kinds.
  TGIS_Shape *ReusableShape(std::int32_t cursor, TGIS_ShapeType type);
  // Builds the cursor's current shape from its query row.
  void ReadCursorShape(std::int32_t cursor);
  // Ends the cursor after a failed statement, logging the engine's text once per distinct text.
  void FailCursor(std::int32_t cursor, const QString &message);
  // The uid column qualified by the attribute table's alias (FEA.UID).
  QString QualifiedUidName() const;
  // A table of the layer as a statement's name argument: qualified by the schema the layer's
  // name gives ("roads;gis" keeps roads_GEO in gis), else the name alone.
  TGIS_SqlArg TableArg(const QString &table) const;
  // The attribute view as such an argument: the layer's own attribute table is qualified, a view
  // the connector names goes in as it is written there.
  TGIS_SqlArg ViewArg() const;
  // With a schema named: the statements on the master table name it in that schema (its index
  // name stays bare, as an index lives in the schema of its table).
  void QualifyMasterTableCommands();
  // While the viewer paints: the SQL condition that a row's box is large enough to be drawn
  // (its width plus height above the smart size); empty when no size applies.
  QString SizeFilter() const;

  std::vector<T_cursorSql> cursorSql;
  QString lastCursorError;
  // The failure of a cursor statement during the current paint, reported when the paint ends.
  QString paintError;
  // The open found the layer's master row; without it the layer reads no shapes.
  bool hasLayerRow = false;

  // Reads the connector's switches of this storage (Logging, Style, MobileVersion), after the
  // connector itself has been read.
  void ReadLayerSwitches();
  // Runs the steps in the engine's restructure transaction, committed also after a failure, so
  // that the steps done before it stay.
  void Restructure(const std::function<void()> &steps);
  // Runs command index, any failure swallowed.
  void ExecQuietly(int32_t index, std::initializer_list<TGIS_SqlArg> args);
  // Runs a template whose table may not be there; any other failure reaches the caller.
  void ExecUnlessMissing(int32_t index, std::initializer_list<TGIS_SqlArg> args);
  // A column a row's value is bound to: the name asked for, the marker's name and the width the
  // engine is told.
  struct T_rowColumn
  {
    QString name;
    QString marker;
    int32_t width = 1;
  };
  // What every row of a write names: the tables, the fixed columns of the geometry row (uid,
  // box, type code, geometry) and the column of each field by its index (resolved as
  // WriteTableField resolves the field's new name). Kept while a global update lasts, when
  // neither the tables nor the fields change, so that a write of many rows resolves them once.
  struct T_rowNames
  {
    QString geometryTable;
    QString featuresTable;
    QString viewFeatures;
    QString uidName;
    QString geometryColumn;
    T_rowColumn uid, xMin, xMax, yMin, yMax, shapeType;
    std::vector<T_rowColumn> fieldColumns;
  };
  // The names kept for the global update, else made afresh.
  std::shared_ptr<const T_rowNames> RowNames();
  // The column WriteTableField binds a value of the named column or field to.
  T_rowColumn ResolveColumn(const QString &name);
  // Binds the value to the column of table id's pending row; a value that cannot be bound is
  // logged under the name asked for and raised.
  void BindColumn(int32_t id, const T_rowColumn &column, const Variant &value);
  // Geometry row of the shape under uid on the prepared table 0, then posted.
  void WriteGeometryRow(TGIS_Shape *shape, int32_t uid, const T_rowNames &names);
  // Attribute row of the shape (appended for a new or direct one, else updated when changed).
  void WriteAttributeRow(TGIS_Shape *shape, int32_t uid, bool direct, const T_rowNames &names);
  // Adds the field's column, renaming it up to 255 times when the database refuses the name.
  void AddFeatureColumn(TGIS_FieldInfo &field);
  // Takes back the geometry row of a new shape whose attribute row failed: an appended row is
  // deleted, a claimed one becomes a placeholder again; its own failure is dropped.
  void RemoveGeometryRow(int32_t uid, bool appended);
  // The placeholder values of a claimed uid's geometry row on the prepared table 0, then posted.
  void WritePlaceholderRow(int32_t uid);
  // Connects with the layer's parameters, makes the shared tables (failures tolerated), drops the
  // layer's tables when asked, makes them again and disconnects, also after a failure.
  void BuildStorage(const TGIS_Extent &extent, TGIS_ShapeType type, TGIS_DimensionType dim, bool replace);
  // Raises 0011 for a field of the source the attribute table cannot hold.
  static void CheckStorableFields(TGIS_LayerVector *source);
  // The four box-coordinate indexes of the geometry table. Inserting rows in uid order into
  // them is random access into four B-trees, so an import into tables it made itself creates them
  // after its rows (CREATE INDEX sorts once), with the same templates. The caller runs it in the
  // restructure transaction.
  void CreateBoxIndexes();
  // The box indexes a build left out, in the restructure transaction; nothing when none are.
  void CreatePendingBoxIndexes();
  // Empties the in-memory shapes, the cursors' references and the field list; the layer closed.
  void ForgetContent();
  // The transaction that makes an import all or nothing where the engine has one (SQLite): held
  // by a second layer of this kind on the same storage, so that the layer's own closing and
  // reconnecting while it imports keeps the shared connection, and the layer's transactions nest
  // inside it. Nil where the engine has none (the import then commits as it goes).
  std::unique_ptr<TGIS_LayerSqlAbstract> HoldImportTransaction();
  // Ends the held transaction: commits (raising the engine's failure after rolling back) or rolls
  // back; the layer's own statements are closed first. Nothing without a holder.
  void ReleaseImportTransaction(std::unique_ptr<TGIS_LayerSqlAbstract> &holder, bool commit);
  // Reopens the layer on what its storage holds (failures swallowed), the view restored.
  void ReopenQuietly(const QString &view);
  // Writes the shapes of the source's search that pass the type filter; the extent of those
  // written grows in written (replaced by the first when asked). Returns how many were written.
  std::int32_t WriteSourceShapes(TGIS_LayerVector *source, const TGIS_Extent &extent, TGIS_ShapeType type,
                                 const QString &scope, bool truncated, TGIS_SqlLayerProgress &progress,
                                 TGIS_Extent &written, bool replaceExtent, TGIS_DimensionType &firstDim);
  // A pause below 100 ms before a write retries, different in every process.
  static void RetryPause();
  // The SQLite R-tree table belongs to the layer: an SQLite engine outside the mobile version.
  bool UsesRTreeTable() const;
  // The full WKT of the layer's coordinate system; empty without one.
  QString LayerWKT() const;

  int32_t lastUid = -1;
  int32_t lastNewUid = -1;
  QString strCatalog;
  QString strSchema;
  QString strName;
  // The schema part of a PostgreSQL layer name; empty when the name gives none, and then the
  // names stay unqualified and the server finds them in its default schema, where layers made
  // before schemas were honoured keep their tables.
  QString namedSchema;
  int32_t fixGEOUID = -1;
  bool hasRtree = false;
  bool canSkipField = false;
  TGIS_ShapeType layerstp = gisShapeTypeUnknown;
  bool hasLogging = false;
  bool hasStyle = false;
  bool mobileVersion = false;
  // Set by an import while it builds its tables: the box indexes come after its rows. Pending
  // tells that a build left them out (handed back from the layer that built the storage).
  bool boxIndexesDeferred = false;
  bool boxIndexesPending = false;
  // Set by UpdateFeaturesStructure when it wrote the name map in the transaction of the new
  // columns, so that its caller does not write it (and its backup) a second time.
  bool mapWrittenWithColumns = false;
  // Set by an import held in one transaction while it builds its tables: it writes the name map
  // itself, naming the old columns and the new ones until its commit.
  bool importSwitchesNameMap = false;
  // Kept by an import that writes every row of new tables: the R-tree rows of the geometry rows
  // it wrote, and how many it wrote, so that the R-tree is filled without reading them back.
  std::optional<std::vector<TGIS_SqliteRTreeRow>> importedBoxes;
  // The row names of the global update in progress; empty outside one.
  std::shared_ptr<const T_rowNames> rowNames;
  std::int64_t importedRows = 0;
};
