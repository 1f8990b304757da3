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
struct TGIS_AdoCursor : TGIS_DbCursorQuery
{
  TGIS_AdoCursor();
  ~TGIS_AdoCursor();

  bool curInUse = false;
  std::unique_ptr<TOdbcCommand> myQuery;  // open while it holds a result
  bool bof = false;     // on the first row, not moved since the query ran
  bool eof = true;      // no current row
  std::vector<QString> bindedFields;  // column number -> name, for sqlGetBindedField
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

  // The operations every engine carries out in its own way, then those of this engine alone.
#include "gis/sources/sql/GisDbEngineOperations.inc"

  void sqlInitialize(const TStringList &_sqlParameters, const TStringList &_sqlDialectList) override;
  void sqlTableOpenWrite(int32_t _id, const QString &_query, const TGIS_DbValues &_filterValues) override;
  // For a connector file still to be made: an SQLite database "Layers.sqlite" beside it and the
  // connector (Dialect SQLITE, ADO and ADO64 the SQLite ODBC driver's text for it); nothing when
  // the file exists or the path is not such a connector.
  void sqlBuild(const QString &_path, const TGIS_Extent &_extent, TGIS_ShapeType _type, const QString &_storage,
                const QString &_layerName) override;
  TStringList *sqlGetParams(int32_t _idx) override;
  bool sqlQueryGeometryIsText(int32_t _cursor) override;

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
  void TransactBegin() override;
  void TransactCommit() override;

  TADOConnection *myConnection = nullptr;
  TGIS_DbCursorList<TGIS_AdoCursor> cursorDB;
  std::array<TGIS_AdoRowset, 3> myTable;
  Variant varStore;
  QString FQuoteLeft = QStringLiteral("\"");
  QString FQuoteRight = QStringLiteral("\"");
};
