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
struct TGIS_SqliteCursor : TGIS_DbCursorQuery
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

  // The operations every engine carries out in its own way, then those of this engine alone.
#include "gis/sources/sql/GisDbEngineOperations.inc"

  // Makes an empty "Layers.sqlite" in the connector's folder and the connector file itself;
  // nothing when the connector file exists or the path is a connector text.
  void sqlBuild(const QString &_path, const TGIS_Extent &_extent, TGIS_ShapeType _type, const QString &_storage,
                const QString &_layerName) override;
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
  // Always one transaction: a rollback undoes SQLite's schema changes too.
  bool sqlTransactBulkStart() override;

  bool IsConnected() const { return FDB != nullptr; }

private:
  TGIS_SqliteCursor &Cursor(int32_t cursor);
  TGIS_SqliteCursor *OpenCursor(int32_t cursor) const;
  TSQLiteStatement *Slot(int32_t id) const;
  TGIS_SqliteWriteSlot *WriteSlot(int32_t id);
  void PrepareSlot(int32_t id, const QString &sql, const char *fallback);
  std::unique_ptr<TSQLiteStatement> Prepare(const QString &sql, const char *fallback);
  void BindValues(TSQLiteStatement &statement, const TGIS_DbValues &values);
  void DescribeColumns(TGIS_SqliteCursor &cursor);
  int32_t CachedColumn(TGIS_SqliteCursor &cursor, int32_t &cache, const QString &name, bool mustExist);
  void Check(int result, const QString &fallback);
  [[noreturn]] void Raise(const QString &fallback);
  void TransactBegin() override;
  void TransactCommit() override;
  // Raises the failure that ended the connection's transaction while its owner still holds it.
  void CheckTransactionHeld() const;
  // Notes a failed step that made the engine end the open transaction.
  void NoteFailedStep(const QString &text);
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
