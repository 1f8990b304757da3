#pragma once

#include "gis/sources/sql/GisDb.h"
#include "gis/sources/sql/GisDbCursors.h"
#include "gis/sources/sql/GisSqliteRTreeLoad.h"

#include <QByteArray>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class TSQLiteLibrary;
struct TSQLiteApi;
class TSQLiteStatement;
class TSqliteConnection;
struct sqlite3;

// One read cursor of the SQLite engine.
struct TGIS_SqliteCursor
{
  struct TColumn
  {
    int32_t kind = 0;  // TGIS_SqliteColumnKind
    QString declaredType;
    int32_t width = 0;
    int32_t decimals = 0;
  };

  TGIS_SqliteCursor();
  ~TGIS_SqliteCursor();

  bool curInUse = false;
  std::unique_ptr<TSQLiteStatement> myQuery;
  // Why the rows ended early: the engine's text of a failed step, empty while none failed.
  QString stepError;
  int32_t lastStep = 0;  // 100 a row is current, 101 at the end, 0 closed
  std::vector<TColumn> columns;
  QStringList names;
  QString oldQuery;
  TGIS_DbValues oldValues;
  int32_t fldUID = -1;
  int32_t fldGEOMETRY = -1;
  int32_t fldSHAPETYPE = -1;
  int32_t fldXMIN = -1;
  int32_t fldYMIN = -1;
};

// A write statement of a table slot. A row binds the same markers every time: each marker's
// number is looked up in the statement once, and the blobs bound to it are held here instead of
// being copied by the engine, until the statement is reset for the next row or closed.
struct TGIS_SqliteWriteSlot
{
  std::vector<QByteArray> heldBlobs;
  std::vector<std::pair<QString, int>> markers;
  std::unique_ptr<TSQLiteStatement> statement;  // last: finalized before the blobs it points to go

  // The statement's number of the marker ":" followed by the name; below 1 when it has none.
  int MarkerIndex(const TSQLiteApi &api, const QString &name);
  // Unbound and reset for the next row.
  void Release();
};

// The engine of SQLite databases, over the run-time loaded engine library and one shared
// connection per database file, user, password and schema. Statements are prepared one at a
// time (never several in one text); values are bound. Failures raise EGIS_Exception 0171 with the
// engine's text (0085 while connecting).
class TGIS_DbSqlite : public TGIS_DbAbstract
{
public:
  TGIS_DbSqlite();
  ~TGIS_DbSqlite() override;

  void sqlConnect(const TStringList &_sqlParameters) override;
  void sqlDisconnect() override;
  void sqlTransactUpdateStart() override;
  void sqlTransactUpdateCommit() override;
  void sqlTransactGlobalUpdateStart() override;
  void sqlTransactGlobalUpdateCommit() override;
  void sqlTransactRestructStart() override;
  void sqlTransactRestructCommit() override;
  void sqlTransactRollback() override;
  void sqlQueryClose(int32_t _cursor) override;
  void sqlTableClose(int32_t _id) override;
  void sqlTablePost(int32_t _id) override;
  void sqlTableOpenRead(int32_t _id, const QString &_query) override;
  using TGIS_DbAbstract::sqlTableOpenWrite;
  void sqlTableOpenWrite(int32_t _id, const QString &_query) override;
  void sqlTableAppend(int32_t _id, const QString &_query) override;
  bool sqlTablePrepared(int32_t _id) override;
  void sqlQueryOpen(const QString &_query, int32_t _cursor) override;
  void sqlQueryReset(int32_t _cursor) override;
  void sqlExec(const QString &_command) override;
  void sqlQueryMoveFirst(int32_t _cursor) override;
  void sqlQueryMoveNext(int32_t _cursor) override;
  bool sqlQueryEof(int32_t _cursor) override;
  bool sqlTableEof(int32_t _id) override;
  int32_t sqlQueryGetFieldIndex(const QString &_name, int32_t _cursor) override;
  Variant sqlQueryGetField(const QString &_name, int32_t _cursor) override;
  Variant sqlQueryGetFieldById(int32_t _id, int32_t _cursor) override;
  Variant sqlTableGetField(int32_t _id, const QString &_name) override;
  void sqlTableSetField(int32_t _id, const QString &_name, const Variant &_val, int32_t _defSize) override;
  Variant sqlGetBindedField(int32_t _field, bool _rebindFields, int32_t _cursor) override;
  void sqlQueryStructure(const QString &_tableName, const QString &_uidName,
                         const TGIS_OnLayerAddField &_OnAddField) override;
  int32_t sqlQueryNameGEOUID(const QString &_field, const QString &_fieldEx, int32_t _cursor) override;
  Variant sqlQueryGetGEOUID(const QString &_field, int32_t _cursor) override;
  Variant sqlQueryGetGEOUID(int32_t _index, int32_t _cursor) override;
  Variant sqlQueryGetSHAPETYPE(const QString &_field, int32_t _cursor) override;
  Variant sqlQueryGetXMIN(const QString &_field, int32_t _cursor) override;
  Variant sqlQueryGetYMIN(const QString &_field, int32_t _cursor) override;
  Variant sqlQueryGetGeomVAR(const QString &_field, const QString &_fieldEx, int32_t _cursor,
                             bool _forceValue) override;
  std::unique_ptr<TGIS_MemoryStream> sqlQueryGetBlob(const QString &_name, int32_t _cursor) override;
  const uint8_t *sqlQueryGetGeomPtr(const QString &_field, const QString &_fieldEx, int32_t _cursor,
                                    int32_t &_size) override;
  TGIS_Object *sqlQueryGetGeomObj(const QString &_field, int32_t _cursor) override;
  void sqlTableSetGeometry(int32_t _id, const QString &_name, const Variant &_data,
                           TGIS_MemoryStream *_blob) override;
  void sqlTableSetGeometry(int32_t _id, const QString &_name, TGIS_Object *_data) override;
  void sqlTableSetBlob(int32_t _id, const QString &_name, const Variant &_data, TGIS_MemoryStream *_blob) override;
  void sqlQueryUnPrepareGetGeom() override;
  int32_t sqlBindField(const QString &_field, int32_t _cursor) override;
  // Makes an empty "Layers.sqlite" in the connector's folder and the connector file itself;
  // nothing when the connector file exists or the path is a connector text.
  void sqlBuild(const QString &_path, const TGIS_Extent &_extent, TGIS_ShapeType _type, const QString &_storage,
                const QString &_layerName) override;
  void sqlUpdateStart(int32_t _id, const QString &_table) override;
  TStringList *sqlGetParams(int32_t _idx) override;
  void sqlTableCreateParam(int32_t _id, const QString &_name, TGIS_DataType _type, TGIS_SubDataType _subtype,
                           int32_t _size) override;
  bool sqlQueryGeometryIsText(int32_t _cursor) override;
  void cursorOpen(int32_t _cursor) override;
  void cursorClose(int32_t _cursor) override;
  bool InitializeProvider() override;
  void FinalizeProvider() override;
  // The message of the last failed step while moving, else the engine's last message.
  QString GetLastErrorMessage() override;
  // The last post of a row broke a constraint (a uid another writer took first).
  bool IsUniqueConflict(const Exception &_failure) const override;
  // Fills the empty R-tree table named _rtree with the id and box rows of _boxQuery in one pass
  // (GisSqliteRTreeLoad.h); false, with nothing written, when it cannot.
  bool sqlLoadRTree(const QString &_rtree, const QString &_boxQuery);
  // The same from rows known already (an import's, collected as it wrote them).
  bool sqlLoadRTree(const QString &_rtree, std::vector<TGIS_SqliteRTreeRow> _rows);
  QString sqlQueryStepError(int32_t _cursor) override;
  bool sqlTransactBulkStart() override;
  void sqlTransactBulkCommit() override;
  void sqlExec(const QString &_command, const TGIS_DbValues &_values) override;
  void sqlQueryOpen(const QString &_query, int32_t _cursor, const TGIS_DbValues &_values) override;

  bool IsConnected() const { return FDB != nullptr; }

private:
  TGIS_SqliteCursor &Cursor(int32_t cursor);
  TGIS_SqliteCursor *OpenCursor(int32_t cursor) const;
  TSQLiteStatement *Slot(int32_t id) const;
  TGIS_SqliteWriteSlot *WriteSlot(int32_t id);
  void PrepareSlot(int32_t id, const QString &sql, const char *fallback);
  std::unique_ptr<TSQLiteStatement> Prepare(const QString &sql, const char *fallback);
  void BindValues(TSQLiteStatement &statement, const TGIS_DbValues &values);
  void BindBlob(int32_t id, const QString &name, const Variant &data, TGIS_MemoryStream *blob);
  void DescribeColumns(TGIS_SqliteCursor &cursor);
  int32_t CachedColumn(TGIS_SqliteCursor &cursor, int32_t &cache, const QString &name, bool mustExist);
  void Check(int result, const QString &fallback);
  [[noreturn]] void Raise(const QString &fallback);
  void Begin();
  void Commit();
  void RunPragmas(const TStringList &params);
  void CloseAllStatements();

  std::shared_ptr<TSQLiteLibrary> FLibrary;
  sqlite3 *FDB = nullptr;
  TSqliteConnection *FSqliteConnection = nullptr;
  TGIS_DbCursorList<TGIS_SqliteCursor> cursorDB;
  std::vector<TGIS_SqliteWriteSlot> FStmts;
  QString FLastStepError;
  // The primary result code of the last post.
  int FLastPostResult = 0;
};
