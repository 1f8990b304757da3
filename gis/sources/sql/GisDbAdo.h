#pragma once

#include "gis/sources/sql/GisDb.h"
#include "gis/sources/sql/GisDbAdoRowset.h"
#include "gis/sources/sql/GisDbCursors.h"

#include <array>
#include <memory>
#include <vector>

class TADOConnection;
class TOdbcCommand;

// One read cursor of the ADO engine.
struct TGIS_AdoCursor
{
  TGIS_AdoCursor();
  ~TGIS_AdoCursor();

  bool curInUse = false;
  std::unique_ptr<TOdbcCommand> myQuery;  // open while it holds a result
  bool bof = false;     // on the first row, not moved since the query ran
  bool eof = true;      // no current row
  std::vector<QString> bindedFields;  // column number -> name, for sqlGetBindedField
  QString oldQuery;
  TGIS_DbValues oldValues;
  int32_t fldUID = -1;
  int32_t fldSHAPETYPE = -1;
  int32_t fldXMIN = -1;
  int32_t fldYMIN = -1;
  int32_t fldGEOMETRY = -1;
};

// The engine of databases reached through ADO connectors (SQL Server behind FreeTDS, and any ODBC
// source through its driver), over one shared ODBC connection per connection string. Every
// statement is prepared and its values bound; the engine adds no SQL text of its own except the
// INSERT and UPDATE of a table slot's post and the column probe of its table. Driver failures
// raise EGIS_Exception 0171 (0085 while connecting) with the driver's text, passwords masked.
class TGIS_DbAdo : public TGIS_DbAbstract
{
public:
  TGIS_DbAdo();
  ~TGIS_DbAdo() override;

  void sqlInitialize(const TStringList &_sqlParameters, const TStringList &_sqlDialectList) override;
  void sqlConnect(const TStringList &_sqlParameters) override;
  void sqlDisconnect() override;
  void sqlTransactUpdateStart() override;
  void sqlTransactUpdateCommit() override;
  void sqlTransactGlobalUpdateStart() override;
  void sqlTransactGlobalUpdateCommit() override;
  void sqlTransactRestructStart() override;
  void sqlTransactRestructCommit() override;
  void sqlTransactRollback() override;
  bool sqlTransactBulkStart() override;
  void sqlTransactBulkCommit() override;
  void sqlQueryClose(int32_t _cursor) override;
  void sqlTableClose(int32_t _id) override;
  void sqlTablePost(int32_t _id) override;
  void sqlTableOpenRead(int32_t _id, const QString &_query) override;
  void sqlTableOpenWrite(int32_t _id, const QString &_query) override;
  void sqlTableOpenWrite(int32_t _id, const QString &_query, const TGIS_DbValues &_filterValues) override;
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
  // For a connector file still to be made: an SQLite database "Layers.sqlite" beside it and the
  // connector (Dialect SQLITE, ADO and ADO64 the SQLite ODBC driver's text for it); nothing when
  // the file exists or the path is not such a connector.
  void sqlBuild(const QString &_path, const TGIS_Extent &_extent, TGIS_ShapeType _type, const QString &_storage,
                const QString &_layerName) override;
  void sqlUpdateStart(int32_t _id, const QString &_table) override;
  TStringList *sqlGetParams(int32_t _idx) override;
  void sqlTableCreateParam(int32_t _id, const QString &_name, TGIS_DataType _type, TGIS_SubDataType _subtype,
                           int32_t _size) override;
  bool sqlQueryGeometryIsText(int32_t _cursor) override;
  void cursorOpen(int32_t _cursor) override;
  void cursorClose(int32_t _cursor) override;
  void sqlExec(const QString &_command, const TGIS_DbValues &_values) override;
  void sqlQueryOpen(const QString &_query, int32_t _cursor, const TGIS_DbValues &_values) override;

  // The text of a value as a statement would show it: in text-parameter mode quoted, with every
  // single quote doubled, never cut; otherwise cut to _width characters (whole when negative).
  QString FormatTextValue(const QString &_text, int32_t _width) const;

  bool IsConnected() const { return myConnection != nullptr; }
  TADOConnection *Connection() const { return myConnection; }

private:
  TGIS_AdoCursor &Cursor(int32_t cursor);
  TGIS_AdoCursor *OpenCursor(int32_t cursor) const;
  TGIS_AdoRowset *Slot(int32_t id);
  TADOConnection &Connected() const;
  void OpenSlotTable(TGIS_AdoRowset &slot, const QString &query, TGIS_AdoRowset::TMode mode,
                     const TGIS_DbValues &filterValues = {});
  bool AcceptsValues(const TGIS_AdoRowset &slot) const;
  void SetSlotValue(TGIS_AdoRowset &slot, const QString &name, const Variant &value);
  void ReadFirst(TGIS_AdoCursor &cursor);
  int32_t CachedColumn(TGIS_AdoCursor &cursor, int32_t &cache, const QString &name) const;
  Variant ColumnValue(const TOdbcCommand &command, int column) const;
  void Begin();
  void Commit();

  TADOConnection *myConnection = nullptr;
  TGIS_DbCursorList<TGIS_AdoCursor> cursorDB;
  std::array<TGIS_AdoRowset, 3> myTable;
  Variant varStore;
  QString FQuoteLeft = QStringLiteral("\"");
  QString FQuoteRight = QStringLiteral("\"");
};
