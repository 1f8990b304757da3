#pragma once

#include "gis/core/GisBaseObject.h"
#include "gis/vector/GisFieldInfo.h"
#include "gis/core/GisLayerModes.h"
#include "gis/core/GisShapeTypes.h"
#include "gis/core/GisTypes.h"
#include "platform/rtl/Variant.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class Exception;

class TGIS_MemoryStream;
class TStringList;

// The types of statement parameters a layer may declare (sqlTableCreateParam).
enum TGIS_DataType : std::uint8_t {
  gisDataTypeUnknown,
  gisDataTypeString,
  gisDataTypeBoolean,
  gisDataTypeSmallInt,
  gisDataTypeInteger,
  gisDataTypeLargeInt,
  gisDataTypeFloat,
  gisDataTypeDateTime,
  gisDataTypeMemo,
  gisDataTypeBlob,
  gisDataTypeObject,
};

enum TGIS_SubDataType : std::uint8_t {
  gisSubDataTypeUnknown,
  gisSubDataTypeSdoGeometry,
  gisSubDataTypeSqlGeometry,
  gisSubDataTypeSqlGeography,
};

// One column of a query's structure: (uid name, name, type, width, decimals, saved, binary).
using TGIS_OnLayerAddField = std::function<void(const QString &uidName, const QString &name, TGIS_FieldType type,
                                                int32_t width, int32_t decimals, bool saved, int32_t binary)>;
using TGetStrProc = std::function<void(const QString &text)>;
// Values bound, in order, to the "?" markers of a statement.
using TGIS_DbValues = QList<Variant>;

// The engine option bits of a connector's or dialect's ENGINEOPTIONS.
struct TGIS_DbEngineOptions
{
  int32_t Value = 0;
  bool UpdateTransact = false;        // 1
  bool Requery = false;               // 2
  bool RestructTransact = false;      // 4
  bool ServerCursor = false;          // 8
  bool GlobalUpdateTransact = false;  // 16
};

// The one interface through which SQL-backed layers reach their database. The layer builds every
// statement itself; an engine adds connection handling, binding, value conversion, cursors and
// transaction brackets. Read cursors are numbered from 0 (cursor 0 lives as long as the engine);
// rows are written through the table slots 0 to 2. Database NULL reads as Null, a failed read as
// an empty variant, geometry and blobs as byte arrays holding exactly the value's bytes.
class TGIS_DbAbstract : public TGIS_ObjectDisposable
{
public:
  TGIS_DbAbstract();
  ~TGIS_DbAbstract() override;

  // Takes the engine options, dialect, multi-user mode and longest name from the connector's
  // entries and the dialect's.
  virtual void sqlInitialize(const TStringList &_sqlParameters, const TStringList &_sqlDialectList);
  virtual void sqlConnect(const TStringList &_sqlParameters) = 0;
  virtual void sqlDisconnect() = 0;
  // The brackets the connector's engine options ask for (UpdateTransact, GlobalUpdateTransact,
  // RestructTransact); each starts or commits the engine's transaction when its option is set.
  virtual void sqlTransactUpdateStart();
  virtual void sqlTransactUpdateCommit();
  virtual void sqlTransactGlobalUpdateStart();
  virtual void sqlTransactGlobalUpdateCommit();
  virtual void sqlTransactRestructStart();
  virtual void sqlTransactRestructCommit();
  virtual void sqlTransactRollback() = 0;
  virtual void sqlQueryClose(int32_t _cursor) = 0;
  virtual void sqlTableClose(int32_t _id) = 0;
  virtual void sqlTablePost(int32_t _id) = 0;
  virtual void sqlTableOpenRead(int32_t _id, const QString &_query) = 0;
  virtual void sqlTableOpenWrite(int32_t _id, const QString &_query) = 0;
  virtual void sqlTableAppend(int32_t _id, const QString &_query) = 0;
  // A slot for changing the row that "SELECT * FROM <table> WHERE <filter>" selects, the filter's
  // "?" markers taking the values in order, when the row is read and when its change is posted.
  // Only engines that write through rowsets take values; the others refuse any.
  virtual void sqlTableOpenWrite(int32_t _id, const QString &_query, const TGIS_DbValues &_filterValues);
  virtual bool sqlTablePrepared(int32_t _id) = 0;
  // Runs the query and stands on its first row; the same text on an open cursor rewinds.
  virtual void sqlQueryOpen(const QString &_query, int32_t _cursor);
  virtual void sqlQueryReset(int32_t _cursor) = 0;
  virtual void sqlExec(const QString &_command);
  virtual void sqlQueryMoveFirst(int32_t _cursor) = 0;
  virtual void sqlQueryMoveNext(int32_t _cursor) = 0;
  virtual bool sqlQueryEof(int32_t _cursor) = 0;
  virtual bool sqlTableEof(int32_t _id) = 0;
  virtual int32_t sqlQueryGetFieldIndex(const QString &_name, int32_t _cursor) = 0;
  // The column of that name (sqlQueryGetFieldIndex) read by sqlQueryGetFieldById; empty when none.
  virtual Variant sqlQueryGetField(const QString &_name, int32_t _cursor);
  virtual Variant sqlQueryGetFieldById(int32_t _id, int32_t _cursor) = 0;
  virtual Variant sqlTableGetField(int32_t _id, const QString &_name) = 0;
  virtual void sqlTableSetField(int32_t _id, const QString &_name, const Variant &_val, int32_t _defSize) = 0;
  virtual Variant sqlGetBindedField(int32_t _field, bool _rebindFields, int32_t _cursor) = 0;
  virtual void sqlQueryStructure(const QString &_tableName, const QString &_uidName,
                                 const TGIS_OnLayerAddField &_OnAddField) = 0;
  virtual int32_t sqlQueryNameGEOUID(const QString &_field, const QString &_fieldEx, int32_t _cursor) = 0;
  virtual Variant sqlQueryGetGEOUID(const QString &_field, int32_t _cursor) = 0;
  virtual Variant sqlQueryGetGEOUID(int32_t _index, int32_t _cursor) = 0;
  virtual Variant sqlQueryGetSHAPETYPE(const QString &_field, int32_t _cursor) = 0;
  virtual Variant sqlQueryGetXMIN(const QString &_field, int32_t _cursor) = 0;
  virtual Variant sqlQueryGetYMIN(const QString &_field, int32_t _cursor) = 0;
  virtual Variant sqlQueryGetGeomVAR(const QString &_field, const QString &_fieldEx, int32_t _cursor,
                                     bool _forceValue) = 0;
  // A new stream owned by the caller, at position 0.
  virtual std::unique_ptr<TGIS_MemoryStream> sqlQueryGetBlob(const QString &_name, int32_t _cursor) = 0;
  // Valid until sqlQueryUnPrepareGetGeom, the next geometry read or the next move of the cursor.
  virtual const uint8_t *sqlQueryGetGeomPtr(const QString &_field, const QString &_fieldEx, int32_t _cursor,
                                            int32_t &_size) = 0;
  // No engine here reads or writes geometry as objects: nil, and nothing written.
  virtual TGIS_Object *sqlQueryGetGeomObj(const QString &_field, int32_t _cursor);
  // Geometry bytes go in as any blob does (sqlTableSetBlob).
  virtual void sqlTableSetGeometry(int32_t _id, const QString &_name, const Variant &_data,
                                   TGIS_MemoryStream *_blob);
  virtual void sqlTableSetGeometry(int32_t _id, const QString &_name, TGIS_Object *_data);
  virtual void sqlTableSetBlob(int32_t _id, const QString &_name, const Variant &_data,
                               TGIS_MemoryStream *_blob) = 0;
  virtual void sqlQueryUnPrepareGetGeom();
  virtual int32_t sqlBindField(const QString &_field, int32_t _cursor) = 0;
  // Makes the database and connector file a new layer's path names; the base makes nothing.
  virtual void sqlBuild(const QString &_path, const TGIS_Extent &_extent, TGIS_ShapeType _type,
                        const QString &_storage, const QString &_layerName);
  // Prepares a slot's parameters from the columns of a table; the base needs none.
  virtual void sqlUpdateStart(int32_t _id, const QString &_table);
  // The text-parameter list of a slot; nil where the engine keeps none.
  virtual TStringList *sqlGetParams(int32_t _idx);
  // Declared parameter types are not needed by the engines here: values carry their own.
  virtual void sqlTableCreateParam(int32_t _id, const QString &_name, TGIS_DataType _type,
                                   TGIS_SubDataType _subtype, int32_t _size);
  // Whether the geometry column of the cursor holds text; false where the engine cannot tell.
  virtual bool sqlQueryGeometryIsText(int32_t _cursor);
  virtual void cursorOpen(int32_t _cursor) = 0;
  virtual void cursorClose(int32_t _cursor) = 0;
  // The prefixed parameter name, cut to NameMaxLength characters.
  virtual QString safeParam(const QString &_param);
  // Whether the connector is of the connection kind and the storage kind (without regard to case).
  virtual bool PreRecognize(const QString &_path, const QString &_storage, int32_t _sqlType);
  virtual bool InitializeProvider();
  virtual void FinalizeProvider();
  virtual QString GetLastErrorMessage();
  // Whether the failure is a uniqueness or other integrity conflict (another writer took the key
  // first): ODBC engines tell it by the SQLSTATE class 23 in the diagnostic text.
  virtual bool IsUniqueConflict(const Exception &_failure) const;
  // Whether the failure says that the table the statement names is not there (a drop of what
  // was never made): by SQLSTATE 42S02 or 42P01 in an ODBC diagnostic text, or in SQLite's own
  // words, which its engine and its ODBC driver (state HY000) both give.
  bool IsMissingTable(const Exception &_failure) const;
  // The failure that ended the rows of the cursor's query before their end (a step that failed
  // while reading or rewinding); empty when the rows ended normally or the engine raises instead.
  virtual QString sqlQueryStepError(int32_t _cursor);
  // A bracket around a bulk write that no reader can use half done (a pixel store's tiles and
  // levels): one transaction whatever the connector's options, so that the database syncs once
  // instead of once per statement. Nested in (and nesting) the update transactions of the same
  // connection. True when a transaction was started; engines without it start nothing and their
  // statements commit as before. sqlTransactRollback ends it after a failed commit. The base
  // starts one where a rollback undoes schema changes.
  virtual bool sqlTransactBulkStart();
  virtual void sqlTransactBulkCommit();
  // Whether a rollback undoes the tables made and dropped in the transaction too (PostgreSQL,
  // SQLite). Elsewhere a schema change commits on its own or is not known here to be undone, so
  // a bulk write through another engine there holds no transaction.
  bool UndoesSchemaChanges() const { return FisPostgreSql || FisSqlite; }

  // With values bound in order to the statement's "?" markers; OnSQLExecute gets the text with
  // its markers, never the values. A rewind needs the same text and the same values.
  virtual void sqlExec(const QString &_command, const TGIS_DbValues &_values) = 0;
  virtual void sqlQueryOpen(const QString &_query, int32_t _cursor, const TGIS_DbValues &_values) = 0;

  void SetCurrentSQLDialect(const QString &_value);
  void SetEngineOptions(int32_t _value);

  const QString &CurrentSQLDialect() const { return FDialect; }
  bool IsPostgreSql() const { return FisPostgreSql; }
  void SetIsPostgreSql(bool _value) { FisPostgreSql = _value; }
  bool IsOracle() const { return FisOracle; }
  bool IsMySql() const { return FisMySql; }
  bool IsMsSql() const { return FisMsSql; }
  bool IsMsJet() const { return FisMsJet; }
  bool IsDb2() const { return FisDb2; }
  bool IsInterbase() const { return FisInterbase; }
  bool IsSqlite() const { return FisSqlite; }
  bool IsInformix() const { return FisInformix; }
  bool IsSybase() const { return FisSybase; }
  int32_t iCodePage() const { return FiCodePage; }
  void SetiCodePage(int32_t _value) { FiCodePage = _value; }
  int32_t iOutCodePage() const { return FiOutCodePage; }
  void SetiOutCodePage(int32_t _value) { FiOutCodePage = _value; }
  const TGIS_DbEngineOptions &EngineOptions() const { return FEngineOptions; }
  TGIS_MultiUser MultiUserMode() const { return FMultiUserMode; }
  bool IsProviderInitialized() const { return FIsInitializedProvider; }
  const QString &ParameterPrefix() const { return FParameterPrefix; }
  void SetParameterPrefix(const QString &_value) { FParameterPrefix = _value; }
  int32_t NameMaxLength() const { return FNameMaxLength; }
  bool UseTextParameters() const { return FUseTextParameters; }
  void SetUseTextParameters(bool _value) { FUseTextParameters = _value; }
  bool InBatchMode() const { return FInBatchMode; }
  void SetInBatchMode(bool _value) { FInBatchMode = _value; }
  const TGetStrProc &OnSQLExecute() const { return FOnSQLExecute; }
  void SetOnSQLExecute(const TGetStrProc &_value) { FOnSQLExecute = _value; }

protected:
  // Tells OnSQLExecute, when assigned, of a text about to run.
  void NotifySQLExecute(const QString &_text) const;
  // The engine's transaction on its connection, which every bracket above starts and commits.
  virtual void TransactBegin() = 0;
  virtual void TransactCommit() = 0;

private:
  QString FDialect;
  bool FisPostgreSql = false;
  bool FisOracle = false;
  bool FisMySql = false;
  bool FisMsSql = false;
  bool FisMsJet = false;
  bool FisDb2 = false;
  bool FisInterbase = false;
  bool FisSqlite = false;
  bool FisInformix = false;
  bool FisSybase = false;
  int32_t FiCodePage = 0;
  int32_t FiOutCodePage = 0;
  TGIS_DbEngineOptions FEngineOptions;
  TGIS_MultiUser FMultiUserMode = gisDefault;
  bool FIsInitializedProvider = false;
  QString FParameterPrefix = QStringLiteral(":");
  int32_t FNameMaxLength = 0;
  bool FUseTextParameters = false;
  bool FInBatchMode = false;
  TGetStrProc FOnSQLExecute;
};
