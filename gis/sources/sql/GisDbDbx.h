#pragma once

#include "gis/sources/sql/GisDb.h"
#include "gis/sources/sql/GisDbCursors.h"
#include "platform/db/FieldTypes.h"

#include <QByteArray>

#include <array>
#include <memory>
#include <vector>

class TField;
class TParams;
class TSQLConnection;
class TSQLQuery;

// One read cursor of the dbExpress engine.
struct TGIS_DbxCursor
{
  TGIS_DbxCursor();
  ~TGIS_DbxCursor();

  // A bound column: its field of one opening of the query (expired once the query reopens) and
  // its name, to find it again.
  struct TBinded
  {
    std::weak_ptr<TField> oField;
    QString sName;
  };

  bool curInUse = false;
  std::unique_ptr<TSQLQuery> myQuery;
  std::vector<TBinded> bindedFields;  // index = column number
  QString oldQuery;
  std::shared_ptr<TField> fldUID;
  std::shared_ptr<TField> fldSHAPETYPE;
  std::shared_ptr<TField> fldXMIN;
  std::shared_ptr<TField> fldYMIN;
  std::shared_ptr<TField> fldGEOMETRY;
};

// The engine of databases reached through dbExpress connectors (DriverName, HostName, Database,
// User_Name, ... with an ODBC Driver entry, or MSSQL through the SQL Server driver). Reads go
// through query objects, writes through the statements of three table slots with named
// parameters, prepared from the parameter definitions sqlUpdateStart takes from a table's
// columns. The engine issues no SQL of its own. Connections come from the shared list, unless the
// application supplies one (SharedConnection), which the engine never opens, closes or gives back
// and on which it starts no transaction. Driver failures raise EGIS_Exception 0171 (0085 while
// connecting) with the driver's text, passwords masked.
class TGIS_DbDbx : public TGIS_DbAbstract
{
public:
  TGIS_DbDbx();
  ~TGIS_DbDbx() override;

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
  // The bytes stay in an engine-owned buffer until the next geometry read or the engine's end.
  const uint8_t *sqlQueryGetGeomPtr(const QString &_field, const QString &_fieldEx, int32_t _cursor,
                                    int32_t &_size) override;
  TGIS_Object *sqlQueryGetGeomObj(const QString &_field, int32_t _cursor) override;
  void sqlTableSetGeometry(int32_t _id, const QString &_name, const Variant &_data,
                           TGIS_MemoryStream *_blob) override;
  void sqlTableSetGeometry(int32_t _id, const QString &_name, TGIS_Object *_data) override;
  void sqlTableSetBlob(int32_t _id, const QString &_name, const Variant &_data, TGIS_MemoryStream *_blob) override;
  void sqlQueryUnPrepareGetGeom() override;
  int32_t sqlBindField(const QString &_field, int32_t _cursor) override;
  void sqlBuild(const QString &_path, const TGIS_Extent &_extent, TGIS_ShapeType _type, const QString &_storage,
                const QString &_layerName) override;
  void sqlUpdateStart(int32_t _id, const QString &_table) override;
  TStringList *sqlGetParams(int32_t _idx) override;
  void sqlTableCreateParam(int32_t _id, const QString &_name, TGIS_DataType _type, TGIS_SubDataType _subtype,
                           int32_t _size) override;
  bool sqlQueryGeometryIsText(int32_t _cursor) override;
  void cursorOpen(int32_t _cursor) override;
  void cursorClose(int32_t _cursor) override;
  // Statements with "?" markers are not this engine's: values travel as named parameters.
  void sqlExec(const QString &_command, const TGIS_DbValues &_values) override;
  void sqlQueryOpen(const QString &_query, int32_t _cursor, const TGIS_DbValues &_values) override;

  // The text of a value as a statement would show it: in text-parameter mode every single quote
  // doubled (no enclosing quotes, never cut); otherwise cut to _width characters (whole when
  // negative). Only for what OnSQLExecute shows: bound values are never escaped.
  QString FormatTextValue(const QString &_text, int32_t _width) const;
  // The slot's parameter definitions from the columns of its open query: BCD columns by their
  // size and scale, the others as the columns describe them.
  void BuildTableParams(int32_t _id);

  // A connection of the application, used as it is (nil for the shared list's).
  TSQLConnection *SharedConnection() const { return FSharedConnection; }
  void SetSharedConnection(TSQLConnection *_value) { FSharedConnection = _value; }
  // The connection in use: the supplied one, else the shared list's; nil when disconnected.
  TSQLConnection *Connection() const;
  // The parameter definitions sqlUpdateStart prepared for a slot.
  TParams &SlotParams(int32_t _id);
  TSQLQuery &SlotQuery(int32_t _id);

private:
  TGIS_DbxCursor &Cursor(int32_t cursor);
  TSQLQuery &CursorQuery(int32_t cursor);
  void ResetSlotQuery(int32_t id);
  void PrepareSlotText(int32_t id, const QString &query, bool missingRaises);
  std::shared_ptr<TField> GeometryField(TGIS_DbxCursor &cursor, const QString &field, const QString &fieldEx);
  Variant FieldVariant(const TField &field) const;
  void Transact(bool gate, bool start);

  TSQLConnection *FSharedConnection = nullptr;
  TSQLConnection *myConnection = nullptr;
  TGIS_DbCursorList<TGIS_DbxCursor> cursorDB;
  std::array<std::unique_ptr<TSQLQuery>, 3> myTable;
  std::array<std::unique_ptr<TParams>, 3> myParams;
  QByteArray currPointer;
  Variant varStore;
  bool usedVar = false;
};
