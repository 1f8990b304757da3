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

  // The operations every engine carries out in its own way, then those of this engine alone.
#include "gis/sources/sql/GisDbEngineOperations.inc"

  Variant sqlQueryGetField(const QString &_name, int32_t _cursor) override;
  // None on a connection of the application.
  bool sqlTransactBulkStart() override;
  void sqlUpdateStart(int32_t _id, const QString &_table) override;
  bool sqlQueryGeometryIsText(int32_t _cursor) override;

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
  // The connection a transaction bracket acts on: nil for the application's.
  TSQLConnection *TransactedConnection() const;
  void TransactBegin() override;
  void TransactCommit() override;

  TSQLConnection *FSharedConnection = nullptr;
  TSQLConnection *myConnection = nullptr;
  TGIS_DbCursorList<TGIS_DbxCursor> cursorDB;
  std::array<std::unique_ptr<TSQLQuery>, 3> myTable;
  std::array<std::unique_ptr<TParams>, 3> myParams;
  QByteArray currPointer;
  Variant varStore;
  bool usedVar = false;
};
