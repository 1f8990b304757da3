/*
 * Reads and writes layer tables in an SQLite database through the library's function table. The
 * connection comes from a shared list, and the transaction depth and the note of a lost
 * transaction live on it, so engines sharing it see the same state. Reads use numbered cursors:
 * opening prepares, binds and takes the first step, then callers test for the end, fetch fields
 * and move on. Writes use numbered slots: prepare, set values by marker name, post; in batch mode
 * the statement is kept for the next row. After a rollback by SQLite itself, further work is
 * refused until the transaction is ended.
 */
#include "gis/sources/sql/GisDbSqlite.h"

#include "gis/core/GisException.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisLogging.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/core/GisVariant.h"
#include "gis/sources/sql/GisDbSqliteTypes.h"
#include "gis/sources/sql/GisSqlConnectorFile.h"
#include "gis/sources/sql/GisSqlNames.h"
#include "gis/sources/sql/GisSqliteConnection.h"
#include "gis/sources/sql/GisSqliteRTreeLoad.h"
#include "gis/core/GisMemoryStream.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sqlite/SQLiteError.h"
#include "platform/sqlite/SQLiteLibrary.h"
#include "platform/sqlite/SQLiteStatement.h"

#include <QDateTime>
#include <QFileInfo>

#include <cmath>
#include <limits>

namespace {

// The connector pragmas an SQLite layer may set, with the values each accepts (compared without
// regard to case, written as listed), or any integer when none are listed.
struct TConnectorPragma
{
  const char *name;
  std::initializer_list<const char *> values;
};

const TConnectorPragma kConnectorPragmas[] = {
    {"cache_size", {}},
    {"busy_timeout", {}},
    {"temp_store", {"DEFAULT", "FILE", "MEMORY", "0", "1", "2"}},
    {"journal_mode", {"DELETE", "TRUNCATE", "PERSIST", "MEMORY", "WAL", "OFF"}},
    {"synchronous", {"OFF", "NORMAL", "FULL", "EXTRA", "0", "1", "2", "3"}},
    {"foreign_keys", {"ON", "OFF", "TRUE", "FALSE", "YES", "NO", "0", "1"}},
};

// The statement of a connector pragma, built from the table; empty when name or value is not
// one the table allows.
QString PragmaStatement(const QString &name, const QString &value)
{
  for (const TConnectorPragma &pragma : kConnectorPragmas) {
    if (!SameText(name, QLatin1String(pragma.name)))
      continue;
    const QString pragmaName = QLatin1String(pragma.name);
    if (pragma.values.size() == 0) {
      bool ok = false;
      const int number = value.toInt(&ok);
      return ok ? QStringLiteral("PRAGMA %1 = %2").arg(pragmaName).arg(number) : QString();
    }
    for (const char *allowed : pragma.values)
      if (SameText(value, QLatin1String(allowed)))
        return QStringLiteral("PRAGMA %1 = %2").arg(pragmaName, QLatin1String(allowed));
    return QString();
  }
  return QString();
}

// The engine reads bound data in place, which the caller keeps alive while it is bound.
const sqlite3_destructor_type SqliteStatic = nullptr;

EGIS_Exception ServerError(const QString &text)
{
  return EGIS_Exception(GisLocalizedText(GIS_RS_ERR_SERVER_ERROR), text, 0);
}

// Dates go into the database as ISO text, with ":" whatever the locale says.
QString DateText(TDateTime value)
{
  const QDateTime moment = DateTimeToQDateTime(value);
  // A whole number is midnight and is written as the date alone; a fraction of .5 adds 12:00:00.
  if (value == std::trunc(value))
    return moment.toString(QStringLiteral("yyyy-MM-dd"));
  return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A date read from the database: ISO text first, then the general conversion, else nothing.
Variant DateValue(const QString &text)
{
  if (text.isEmpty())
    return Variant();
  for (const QString &format : {QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
                                QStringLiteral("yyyy-MM-ddTHH:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm"),
                                QStringLiteral("yyyy-MM-dd")}) {
    // A format has to match the whole text, so a plain date passes only the last one and a text
    // with milliseconds only the first.
    const QDateTime moment = QDateTime::fromString(text, format);
    if (moment.isValid())
      return Variant::FromDate(QDateTimeToDateTime(moment));
  }
  try {
    return Variant::FromDate(Variant(text).AsDateTime());
  } catch (const Exception &) {
    return Variant();
  }
}

} // namespace

TGIS_SqliteCursor::TGIS_SqliteCursor() = default;

TGIS_SqliteCursor::~TGIS_SqliteCursor() = default;

// Two write slots exist from the start and PrepareSlot adds more when asked. Cursor 0 is opened at
// once; sqlQueryStructure reads its columns.
TGIS_DbSqlite::TGIS_DbSqlite() : FStmts(2)
{
  cursorOpen(0);
}

TGIS_DbSqlite::~TGIS_DbSqlite()
{
  // Statements go before the connection and the library goes last, since finalizing and closing
  // both call into it. A destructor must not throw, so a failed disconnect is only logged.
  for (int32_t cursor = cursorDB.Count() - 1; cursor >= 0; --cursor)
    cursorClose(cursor);
  FStmts.clear();
  try {
    sqlDisconnect();
  } catch (const Exception &e) {
    qCWarning(GisLog) << "SQLite connection not closed:" << e.Message();
  }
  FinalizeProvider();
}

bool TGIS_DbSqlite::InitializeProvider()
{
  FLibrary = GisLoadSqliteLibrary();
  return TGIS_DbAbstract::InitializeProvider();
}

void TGIS_DbSqlite::FinalizeProvider()
{
  // While a connection handle is held the library has to stay loaded, because closing the handle
  // still needs its functions.
  if (!FDB)
    FLibrary.reset();
  TGIS_DbAbstract::FinalizeProvider();
}

QString TGIS_DbSqlite::GetLastErrorMessage()
{
  // The saved text comes first: sqlQueryMoveNext turns a failed step into the end of the rows, and
  // later calls on the connection may replace SQLite's own message. sqlQueryOpen clears it before
  // preparing a new statement.
  if (!FLastStepError.isEmpty())
    return FLastStepError;
  return FDB ? QString::fromUtf8(FLibrary->Api().errmsg(FDB)) : QString();
}

void TGIS_DbSqlite::Raise(const QString &fallback)
{
  // After a successful call errmsg answers "not an error", which would make a meaningless
  // exception, so the caller's fallback replaces it.
  QString text = FDB ? QString::fromUtf8(FLibrary->Api().errmsg(FDB)) : QString();
  if (text.isEmpty() || text == QLatin1String("not an error"))
    text = fallback;
  throw ServerError(text);
}

void TGIS_DbSqlite::Check(int result, const QString &fallback)
{
  if (result != SQLITE_OK)
    Raise(fallback);
}

void TGIS_DbSqlite::RunPragmas(const TStringList &params)
{
  for (const QString &line : params) {
    QString name;
    QString value;
    // The key line is passed over without a warning, so it is neither run here nor named in the
    // log.
    if (!GisSqlitePragmaLine(line, name, value) || SameText(name, QStringLiteral("key")))
      continue;
    const QString statement = PragmaStatement(name, value);
    if (statement.isEmpty()) {
      // Only the name is logged, cut to 64 characters; the value stays out of the log.
      qCWarning(GisLog) << "SQLite connector pragma skipped:" << name.left(64);
      continue;
    }
    sqlExec(statement);
  }
}

void TGIS_DbSqlite::sqlConnect(const TStringList &_sqlParameters)
{
  // Connecting again gives back the shared connection held so far, which would otherwise stay
  // open for the rest of the run.
  sqlDisconnect();
  if (!FLibrary)
    InitializeProvider();
  const QString path = GisAbsolutePath(QString(), _sqlParameters.Values(QStringLiteral("Sqlite")));
  TGIS_AnyConnection *connection = GisSharedConnectionsInstance().OpenAny(
      _sqlParameters.Values(QStringLiteral("User_Name")), _sqlParameters.Values(QStringLiteral("Password")), path,
      _sqlParameters.Values(QStringLiteral("Schema")), _sqlParameters, GisMakeAnyConnection<TSqliteConnection>);
  FSqliteConnection = dynamic_cast<TSqliteConnection *>(connection);
  // A connection of another class casts to null here. It has been taken from the shared list all
  // the same, so it is given back before raising.
  if (!FSqliteConnection) {
    GisSharedConnectionsInstance().CloseAny(connection);
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_LAYERSQLERROR), path, 0);
  }
  // A copy of the connection's handle, usable only while FSqliteConnection is held; sqlDisconnect
  // clears both together.
  FDB = FSqliteConnection->FDB;
  try {
    RunPragmas(_sqlParameters);
  } catch (...) {
    sqlDisconnect();
    throw;
  }
}

// Cursors keep their names and columns, but without a statement OpenCursor treats them as closed
// and the next sqlQueryOpen prepares again.
void TGIS_DbSqlite::CloseAllStatements()
{
  cursorDB.ForEach([](TGIS_SqliteCursor &cursor) {
    cursor.myQuery.reset();
    cursor.lastStep = 0;
  });
  for (TGIS_SqliteWriteSlot &slot : FStmts)
    slot.Release();
}

void TGIS_DbSqlite::sqlDisconnect()
{
  if (!FSqliteConnection)
    return;
  // No statement of this engine may outlive its connection.
  CloseAllStatements();
  // The members are cleared before the connection is given back, so if CloseAny raises, the engine
  // already counts as disconnected and a second call returns at once.
  TSqliteConnection *connection = FSqliteConnection;
  FSqliteConnection = nullptr;
  FDB = nullptr;
  GisSharedConnectionsInstance().CloseAny(connection);
}

// Raises on each call while the note of a lost transaction stands. The note goes when the
// outermost TransactCommit reports it or sqlTransactRollback is called.
void TGIS_DbSqlite::CheckTransactionHeld() const
{
  if (FSqliteConnection && !FSqliteConnection->LostTransaction.isEmpty())
    throw ServerError(FSqliteConnection->LostTransaction);
}

// BEGIN switches autocommit off, so finding it on while the depth is above 0 shows that the
// transaction has ended without its owner. Only the first reason is kept. An empty note means that
// nothing was lost, hence the stand-by text for a failure without a message.
void TGIS_DbSqlite::NoteFailedStep(const QString &text)
{
  // The engine rolls a transaction back itself on some failures: from then on its statements
  // would commit one by one.
  if (FSqliteConnection && FSqliteConnection->TransactionDepth > 0 && FDB && FLibrary->Api().get_autocommit(FDB) &&
      FSqliteConnection->LostTransaction.isEmpty())
    FSqliteConnection->LostTransaction = text.isEmpty() ? QStringLiteral("the transaction was rolled back") : text;
}

void TGIS_DbSqlite::TransactBegin()
{
  if (!FSqliteConnection)
    Raise(QStringLiteral("Not connected"));
  // SQLite does not nest BEGIN, so only the outermost level sends it and inner ones just count.
  // IMMEDIATE asks for the write lock now, so a busy database fails here instead of at the first
  // write. The depth is raised afterwards, so a failed BEGIN leaves it at 0.
  if (FSqliteConnection->TransactionDepth == 0)
    sqlExec(QStringLiteral("BEGIN IMMEDIATE;"));
  ++FSqliteConnection->TransactionDepth;
}

void TGIS_DbSqlite::TransactCommit()
{
  if (!FSqliteConnection)
    Raise(QStringLiteral("Not connected"));
  // At depth 2 this call only goes down to 1 and sends nothing; the next one sends COMMIT. The
  // count drops before the check, so the level is closed even when the check raises.
  if (FSqliteConnection->TransactionDepth > 1) {
    --FSqliteConnection->TransactionDepth;
    // What the inner part wrote is gone with the transaction.
    CheckTransactionHeld();
    return;
  }
  const QString lost = FSqliteConnection->LostTransaction;
  // No transaction is left to commit. Depth and note are both cleared before raising, so that a
  // new transaction can begin.
  if (!lost.isEmpty()) {
    FSqliteConnection->TransactionDepth = 0;
    FSqliteConnection->LostTransaction.clear();
    throw ServerError(lost);
  }
  try {
    sqlExec(QStringLiteral("COMMIT;"));
  } catch (...) {
    // A commit the engine answered with a rollback ends the transaction; one that left it open
    // (a busy database) waits for its owner's rollback.
    if (FDB && FLibrary->Api().get_autocommit(FDB)) {
      FSqliteConnection->TransactionDepth = 0;
      // The depth was still 1 when the step failed, so NoteFailedStep has recorded this rollback
      // as a loss; left standing, the note would make the next statement raise again.
      FSqliteConnection->LostTransaction.clear();
    }
    throw;
  }
  FSqliteConnection->TransactionDepth = 0;
}

// Uses the same counted transaction, so a bulk start inside an open one adds a level and needs a
// commit of its own.
bool TGIS_DbSqlite::sqlTransactBulkStart()
{
  TransactBegin();
  return true;
}

void TGIS_DbSqlite::sqlTransactRollback()
{
  if (FSqliteConnection) {
    // Ends all levels at once, from depth 3 straight to 0, because SQLite has a single transaction
    // to undo.
    FSqliteConnection->TransactionDepth = 0;
    // The engine rolled it back already.
    if (!FSqliteConnection->LostTransaction.isEmpty()) {
      // ROLLBACK is not sent: Prepare would refuse it while the note stands, and SQLite has no
      // active transaction to roll back.
      FSqliteConnection->LostTransaction.clear();
      return;
    }
  }
  sqlExec(QStringLiteral("ROLLBACK;"));
}

// Cursors, write slots and sqlExec get their statements here, so ESQLiteError is translated in one
// place. The fallback serves when there is no connection or the error has no text.
std::unique_ptr<TSQLiteStatement> TGIS_DbSqlite::Prepare(const QString &sql, const char *fallback)
{
  if (!FDB)
    throw ServerError(QLatin1String(fallback));
  CheckTransactionHeld();
  try {
    return std::make_unique<TSQLiteStatement>(FLibrary->Api(), FDB, sql);
  } catch (const ESQLiteError &e) {
    throw ServerError(e.Message().isEmpty() ? QLatin1String(fallback) : e.Message());
  }
}

// SQLite numbers parameters from 1, so values[0] goes to position 1. It has no date type either,
// so dates are turned into text before binding.
void TGIS_DbSqlite::BindValues(TSQLiteStatement &statement, const TGIS_DbValues &values)
{
  for (qsizetype i = 0; i < values.size(); ++i) {
    const Variant &value = values.at(i);
    try {
      if (value.VarType() == varDate)
        statement.Bind(int(i) + 1, Variant(DateText(value.AsDateTime())));
      else
        statement.Bind(int(i) + 1, value);
    } catch (const ESQLiteError &e) {
      throw ServerError(e.Message());
    }
  }
}

void TGIS_DbSqlite::sqlExec(const QString &_command, const TGIS_DbValues &_values)
{
  if (_command.isEmpty())
    return;
  NotifySQLExecute(_command);
  std::unique_ptr<TSQLiteStatement> statement = Prepare(_command, "Failed to exec command");
  BindValues(*statement, _values);
  try {
    while (statement->Step()) {
    }
  } catch (const ESQLiteError &e) {
    NoteFailedStep(e.Message());
    throw ServerError(e.Message());
  }
}

TGIS_SqliteCursor &TGIS_DbSqlite::Cursor(int32_t cursor)
{
  // An unused number is opened on demand, so callers need not call cursorOpen first.
  if (!cursorDB.InUse(cursor))
    cursorOpen(cursor);
  TGIS_SqliteCursor *record = cursorDB.Find(cursor);
  if (!record)
    throw ServerError(QStringLiteral("Failed to open query"));
  return *record;
}

TGIS_SqliteCursor *TGIS_DbSqlite::OpenCursor(int32_t cursor) const
{
  TGIS_SqliteCursor *record = cursorDB.Find(cursor);
  return record && record->myQuery ? record : nullptr;
}

void TGIS_DbSqlite::sqlQueryOpen(const QString &_query, int32_t _cursor, const TGIS_DbValues &_values)
{
  CheckTransactionHeld();
  TGIS_SqliteCursor &cursor = Cursor(_cursor);
  if (cursor.myQuery && cursor.lastStep != 0) {
    // When RunsQuery accepts the text and values, the held statement is only reset and stepped,
    // without being prepared and described again.
    if (cursor.RunsQuery(_query, _values)) {
      try {
        sqlQueryMoveFirst(_cursor);
        return;
      } catch (const Exception &) {
        // Prepared again below.
      }
    }
    sqlQueryClose(_cursor);
  }
  cursor.lastStep = 0;
  FLastStepError.clear();
  NotifySQLExecute(_query);
  cursor.myQuery = Prepare(_query, "Failed to prepare query");
  try {
    BindValues(*cursor.myQuery, _values);
  } catch (...) {
    // Otherwise the cursor would keep a statement with only some of its values bound, and
    // OpenCursor would take it for open.
    sqlQueryClose(_cursor);
    throw;
  }
  // The first step belongs to opening: the first row is ready before any move, and an empty result
  // shows as SQLITE_DONE at once.
  const int result = cursor.myQuery->StepResult();
  if (result != SQLITE_ROW && result != SQLITE_DONE) {
    // Taken before the cursor is closed, because closing destroys the statement that gives the
    // text.
    const QString text = cursor.myQuery->ErrorText();
    NoteFailedStep(text);
    sqlQueryClose(_cursor);
    throw ServerError(text.isEmpty() ? QStringLiteral("Failed to open query") : text);
  }
  cursor.lastStep = result;
  cursor.oldQuery = _query;
  cursor.oldValues = _values;
  DescribeColumns(cursor);
}

// Has to run after the first step, because column_type looks at the current row. The declared type
// is empty for expressions, which belong to no table column; the value's storage class is handed
// over beside it.
void TGIS_DbSqlite::DescribeColumns(TGIS_SqliteCursor &cursor)
{
  const TSQLiteApi &api = FLibrary->Api();
  sqlite3_stmt *statement = cursor.myQuery->Handle();
  const int count = api.column_count(statement);
  cursor.columns.assign(std::size_t(qMax(count, 0)), TGIS_SqliteCursor::TColumn());
  cursor.names.clear();
  for (int c = 0; c < count; ++c) {
    TGIS_SqliteCursor::TColumn &column = cursor.columns[std::size_t(c)];
    const char *declared = api.column_decltype(statement, c);
    column.declaredType = declared ? QString::fromUtf8(declared) : QString();
    const TGIS_SqliteColumnType type = GisSqliteColumnType(column.declaredType, api.column_type(statement, c));
    column.kind = type.Kind;
    column.width = type.Width;
    column.decimals = type.Decimals;
    const char *name = api.column_name(statement, c);
    cursor.names.append(name ? QString::fromUtf8(name) : QString());
  }
  // CachedColumn trusts any position that is not negative, so those found for the previous query
  // must not carry over to this one.
  cursor.ForgetColumns();
}

void TGIS_DbSqlite::sqlQueryReset(int32_t _cursor)
{
  if (TGIS_SqliteCursor *cursor = cursorDB.Find(_cursor))
    cursor->oldQuery.clear();
}

// Names and columns are left in place, so sqlQueryGetFieldIndex and sqlQueryStructure still answer
// after closing, while reads of values give nothing.
void TGIS_DbSqlite::sqlQueryClose(int32_t _cursor)
{
  TGIS_SqliteCursor *cursor = cursorDB.Find(_cursor);
  if (!cursor)
    return;
  cursor->myQuery.reset();
  cursor->lastStep = 0;
  cursor->stepError.clear();
}

QString TGIS_DbSqlite::sqlQueryStepError(int32_t _cursor)
{
  const TGIS_SqliteCursor *cursor = cursorDB.Find(_cursor);
  return cursor ? cursor->stepError : QString();
}

void TGIS_DbSqlite::sqlQueryMoveFirst(int32_t _cursor)
{
  TGIS_SqliteCursor *cursor = OpenCursor(_cursor);
  if (!cursor)
    return;
  cursor->stepError.clear();
  // Bound values survive a reset, so the query runs again with the same ones. After a failed step
  // reset returns that step's error, which raises here; sqlQueryOpen catches it and prepares
  // afresh.
  Check(FLibrary->Api().reset(cursor->myQuery->Handle()), QStringLiteral("Failed to reset query"));
  sqlQueryMoveNext(_cursor);
}

void TGIS_DbSqlite::sqlQueryMoveNext(int32_t _cursor)
{
  TGIS_SqliteCursor *cursor = OpenCursor(_cursor);
  if (!cursor)
    return;
  const int result = cursor->myQuery->StepResult();
  if (result == SQLITE_ROW || result == SQLITE_DONE) {
    cursor->lastStep = result;
    return;
  }
  // A failed step ends the rows, so that readers stop; the reason stays for GetLastErrorMessage.
  FLastStepError = cursor->myQuery->ErrorText();
  NoteFailedStep(FLastStepError);
  // In the words a failed statement raises with, so that both read as one failure.
  cursor->stepError = ServerError(FLastStepError.isEmpty() ? QStringLiteral("Failed to read the next row")
                                                           : FLastStepError)
                          .Message();
  cursor->lastStep = SQLITE_DONE;
}

// A closed or unknown cursor counts as finished, so a reading loop ends without a check of its
// own.
bool TGIS_DbSqlite::sqlQueryEof(int32_t _cursor)
{
  const TGIS_SqliteCursor *cursor = OpenCursor(_cursor);
  return !cursor || cursor->lastStep != SQLITE_ROW;
}

// Slots only write: sqlTableOpenRead does nothing and sqlTableGetField gives an empty value, so
// there is never a row to read from one.
bool TGIS_DbSqlite::sqlTableEof(int32_t)
{
  return true;
}

int32_t TGIS_DbSqlite::sqlQueryGetFieldIndex(const QString &_name, int32_t _cursor)
{
  const TGIS_SqliteCursor *cursor = cursorDB.Find(_cursor);
  if (!cursor)
    return -1;
  for (qsizetype i = 0; i < cursor->names.size(); ++i)
    if (cursor->names.at(i).compare(_name, Qt::CaseInsensitive) == 0)
      return int32_t(i);
  return -1;
}

// The binding is the plain column position, valid until the cursor runs another query.
int32_t TGIS_DbSqlite::sqlBindField(const QString &_field, int32_t _cursor)
{
  return sqlQueryGetFieldIndex(_field, _cursor);
}

Variant TGIS_DbSqlite::sqlGetBindedField(int32_t _field, bool, int32_t _cursor)
{
  return sqlQueryGetFieldById(_field, _cursor);
}

Variant TGIS_DbSqlite::sqlQueryGetFieldById(int32_t _id, int32_t _cursor)
{
  const TGIS_SqliteCursor *cursor = OpenCursor(_cursor);
  if (!cursor || cursor->lastStep != SQLITE_ROW || _id < 0 || std::size_t(_id) >= cursor->columns.size())
    return Variant();
  try {
    const TSQLiteApi &api = FLibrary->Api();
    sqlite3_stmt *statement = cursor->myQuery->Handle();
    const int32_t kind = cursor->columns[std::size_t(_id)].kind;
    // Strings skip this test, so a NULL text is returned as an empty string, while the other kinds
    // give a Null variant.
    if (kind != gisSqliteKindString && api.column_type(statement, _id) == SQLITE_NULL)
      return Variant::Null();
    const auto text = [&] {
      const unsigned char *value = api.column_text(statement, _id);
      return value ? QString::fromUtf8(reinterpret_cast<const char *>(value)) : QString();
    };
    // The column's kind decides, not the type of the single cell: SQLite converts, so in a number
    // column the text "12" reads as 12 and 2.7 as 2.
    switch (kind) {
    case gisSqliteKindNumber:
      return Variant(int64_t(api.column_int64(statement, _id)));
    case gisSqliteKindFloat:
      return Variant(api.column_double(statement, _id));
    case gisSqliteKindString:
      return Variant(text());
    case gisSqliteKindBlob: {
      const int size = api.column_bytes(statement, _id);
      const void *bytes = api.column_blob(statement, _id);
      if (size < 1 || !bytes)
        return Variant();
      // Copied, because SQLite's pointer does not outlast the next step or reset.
      return Variant::FromBytes(QByteArray(static_cast<const char *>(bytes), size));
    }
    case gisSqliteKindDate:
      return DateValue(text());
    case gisSqliteKindBoolean:
      return Variant(GisVarToBoolean(Variant(text())));
    default:
      return Variant();
    }
  } catch (const Exception &) {
    return Variant();
  }
}

Variant TGIS_DbSqlite::sqlTableGetField(int32_t, const QString &)
{
  return Variant();
}

void TGIS_DbSqlite::sqlQueryStructure(const QString &, const QString &_uidName,
                                      const TGIS_OnLayerAddField &_OnAddField)
{
  // The columns are those described when cursor 0 was last opened, so a query has to be opened on
  // it first. Blobs and unknown kinds are passed over.
  const TGIS_SqliteCursor *cursor = cursorDB.Find(0);
  if (!cursor || !_OnAddField)
    return;
  for (std::size_t c = 0; c < cursor->columns.size(); ++c) {
    const TGIS_SqliteCursor::TColumn &column = cursor->columns[c];
    TGIS_FieldType type;
    switch (column.kind) {
    case gisSqliteKindNumber:
      type = gisFieldTypeNumber;
      break;
    case gisSqliteKindFloat:
      type = gisFieldTypeFloat;
      break;
    case gisSqliteKindString:
      type = gisFieldTypeString;
      break;
    case gisSqliteKindDate:
      type = gisFieldTypeDate;
      break;
    case gisSqliteKindBoolean:
      type = gisFieldTypeBoolean;
      break;
    default:
      continue;
    }
    _OnAddField(_uidName, cursor->names.at(qsizetype(c)), type, column.width, column.decimals, true, 0);
  }
}

// The name is searched once per query and its position kept in the cursor, which saves a search
// for each row. A kept position wins over the name, so one cache must serve the same field
// throughout a query. A missing column leaves the cache negative and is searched again next time.
int32_t TGIS_DbSqlite::CachedColumn(TGIS_SqliteCursor &cursor, int32_t &cache, const QString &name, bool mustExist)
{
  if (cache < 0) {
    for (qsizetype i = 0; i < cursor.names.size(); ++i)
      if (cursor.names.at(i).compare(name, Qt::CaseInsensitive) == 0) {
        cache = int32_t(i);
        break;
      }
  }
  if (cache < 0 && mustExist)
    throw ServerError(QStringLiteral("no such column: %1").arg(name));
  return cache;
}

// Gives 0 when the first name is a column of the query and 1 when it is not; the second name is
// not looked up.
int32_t TGIS_DbSqlite::sqlQueryNameGEOUID(const QString &_field, const QString &, int32_t _cursor)
{
  return sqlQueryGetFieldIndex(_field, _cursor) < 0 ? 1 : 0;
}

Variant TGIS_DbSqlite::sqlQueryGetGEOUID(const QString &_field, int32_t _cursor)
{
  TGIS_SqliteCursor &cursor = Cursor(_cursor);
  return sqlQueryGetGEOUID(CachedColumn(cursor, cursor.fldUID, _field, true), _cursor);
}

// The caller has to be on a row: unlike sqlQueryGetFieldById this does not look at lastStep. A
// NULL reads as 0.
Variant TGIS_DbSqlite::sqlQueryGetGEOUID(int32_t _index, int32_t _cursor)
{
  const TGIS_SqliteCursor *cursor = OpenCursor(_cursor);
  if (!cursor || _index < 0 || std::size_t(_index) >= cursor->columns.size())
    return Variant();
  return Variant(int64_t(FLibrary->Api().column_int64(cursor->myQuery->Handle(), _index)));
}

Variant TGIS_DbSqlite::sqlQueryGetSHAPETYPE(const QString &_field, int32_t _cursor)
{
  TGIS_SqliteCursor &cursor = Cursor(_cursor);
  return sqlQueryGetGEOUID(CachedColumn(cursor, cursor.fldSHAPETYPE, _field, true), _cursor);
}

Variant TGIS_DbSqlite::sqlQueryGetXMIN(const QString &_field, int32_t _cursor)
{
  TGIS_SqliteCursor &cursor = Cursor(_cursor);
  const int32_t index = CachedColumn(cursor, cursor.fldXMIN, _field, true);
  return cursor.myQuery ? Variant(FLibrary->Api().column_double(cursor.myQuery->Handle(), index)) : Variant();
}

Variant TGIS_DbSqlite::sqlQueryGetYMIN(const QString &_field, int32_t _cursor)
{
  TGIS_SqliteCursor &cursor = Cursor(_cursor);
  const int32_t index = CachedColumn(cursor, cursor.fldYMIN, _field, true);
  return cursor.myQuery ? Variant(FLibrary->Api().column_double(cursor.myQuery->Handle(), index)) : Variant();
}

// Returns SQLite's own memory without copying, so the pointer holds only until the cursor moves,
// is reset or closes. _size is written only once the column is found; on an earlier return it
// keeps the caller's value.
const uint8_t *TGIS_DbSqlite::sqlQueryGetGeomPtr(const QString &_field, const QString &_fieldEx, int32_t _cursor,
                                                 int32_t &_size)
{
  TGIS_SqliteCursor *cursor = OpenCursor(_cursor);
  if (!cursor || cursor->lastStep != SQLITE_ROW)
    return nullptr;
  const int32_t index =
      CachedColumn(*cursor, cursor->fldGEOMETRY, _fieldEx.isEmpty() ? _field : _fieldEx, false);
  if (index < 0)
    return nullptr;
  const TSQLiteApi &api = FLibrary->Api();
  // The bytes are asked for before the size, because column_blob may convert the value and the
  // size has to be that of the converted form.
  const void *bytes = api.column_blob(cursor->myQuery->Handle(), index);
  _size = api.column_bytes(cursor->myQuery->Handle(), index);
  return static_cast<const uint8_t *>(bytes);
}

Variant TGIS_DbSqlite::sqlQueryGetGeomVAR(const QString &_field, const QString &_fieldEx, int32_t _cursor, bool)
{
  int32_t size = 0;
  const uint8_t *bytes = sqlQueryGetGeomPtr(_field, _fieldEx, _cursor, size);
  if (!bytes || size < 1)
    return Variant();
  return Variant::FromBytes(QByteArray(reinterpret_cast<const char *>(bytes), size));
}

std::unique_ptr<TGIS_MemoryStream> TGIS_DbSqlite::sqlQueryGetBlob(const QString &_name, int32_t _cursor)
{
  auto stream = std::make_unique<TGIS_MemoryStream>();
  const TGIS_SqliteCursor *cursor = OpenCursor(_cursor);
  const int32_t index = sqlQueryGetFieldIndex(_name, _cursor);
  // The stream is returned empty, never as null, when there is no row, no such column or no data.
  if (!cursor || cursor->lastStep != SQLITE_ROW || index < 0)
    return stream;
  const TSQLiteApi &api = FLibrary->Api();
  const void *bytes = api.column_blob(cursor->myQuery->Handle(), index);
  const int size = api.column_bytes(cursor->myQuery->Handle(), index);
  if (bytes && size > 0)
    stream->Write(bytes, size);
  stream->SetPosition(0);
  return stream;
}

// Positions are remembered for the life of the statement, so later rows skip the text conversion
// and the library call. A name without a marker is remembered too, as 0. Names come without the
// colon: "UID" looks up ":UID".
int TGIS_SqliteWriteSlot::MarkerIndex(const TSQLiteApi &api, const QString &name)
{
  for (const auto &[marker, index] : markers)
    if (marker == name)
      return index;
  const int index = api.bind_parameter_index(statement->Handle(), (QLatin1Char(':') + name).toUtf8().constData());
  markers.emplace_back(name, index);
  return index;
}

void TGIS_SqliteWriteSlot::Release()
{
  // The statement goes first because it may point into the held blobs. The markers are positions
  // in that statement and mean nothing for the next one.
  statement.reset();
  heldBlobs.clear();
  markers.clear();
}

TSQLiteStatement *TGIS_DbSqlite::Slot(int32_t id) const
{
  if (id < 0 || std::size_t(id) >= FStmts.size())
    return nullptr;
  return FStmts[std::size_t(id)].statement.get();
}

// The pointer leads into FStmts, so it must not be kept across a PrepareSlot call, which may
// resize the list.
TGIS_SqliteWriteSlot *TGIS_DbSqlite::WriteSlot(int32_t id)
{
  if (id < 0 || std::size_t(id) >= FStmts.size() || !FStmts[std::size_t(id)].statement)
    return nullptr;
  return &FStmts[std::size_t(id)];
}

void TGIS_DbSqlite::PrepareSlot(int32_t id, const QString &sql, const char *fallback)
{
  NotifySQLExecute(sql);
  if (id < 0)
    throw ServerError(QLatin1String(fallback));
  // Grows just far enough: with 2 slots, number 4 makes 5.
  if (std::size_t(id) >= FStmts.size())
    FStmts.resize(std::size_t(id) + 1);
  // A slot that still holds a statement reuses it and ignores the new text, so sqlTableClose has
  // to come before a different statement.
  if (TGIS_SqliteWriteSlot *slot = WriteSlot(id)) {
    CheckTransactionHeld();
    Check(FLibrary->Api().reset(slot->statement->Handle()), QString());
    // Sets the parameters back to NULL, so a field not set for this row does not inherit the value
    // of the last one.
    Check(FLibrary->Api().clear_bindings(slot->statement->Handle()), QString());
    // Nothing points into the blobs of the last row any more.
    slot->heldBlobs.clear();
    return;
  }
  FStmts[std::size_t(id)].statement = Prepare(sql, fallback);
}

void TGIS_DbSqlite::sqlTableAppend(int32_t _id, const QString &_query)
{
  PrepareSlot(_id, _query, "Failed to prepare table for append");
}

void TGIS_DbSqlite::sqlTableOpenWrite(int32_t _id, const QString &_query)
{
  PrepareSlot(_id, _query, "Failed to prepare table for update");
}

void TGIS_DbSqlite::sqlTableOpenRead(int32_t, const QString &) {}

bool TGIS_DbSqlite::sqlTablePrepared(int32_t _id)
{
  return Slot(_id) != nullptr;
}

void TGIS_DbSqlite::sqlTableClose(int32_t _id)
{
  if (TGIS_SqliteWriteSlot *slot = WriteSlot(_id))
    slot->Release();
}

void TGIS_DbSqlite::sqlTableSetField(int32_t _id, const QString &_name, const Variant &_val, int32_t)
{
  TGIS_SqliteWriteSlot *slot = WriteSlot(_id);
  if (_name.isEmpty() || !slot)
    return;
  const TSQLiteApi &api = FLibrary->Api();
  sqlite3_stmt *handle = slot->statement->Handle();
  const int index = slot->MarkerIndex(api, _name);
  // A field the statement has no marker for is skipped, so callers may offer more fields than it
  // writes.
  if (index < 1)
    return;
  const auto bindText = [&](const QString &text) {
    const QByteArray bytes = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy; the local bytes are gone when the lambda
    // returns.
    return api.bind_text(handle, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
  };
  int result = SQLITE_OK;
  switch (GisVarKind(_val)) {
  case 2:
    result = api.bind_null(handle, index);
    break;
  case 3:
  case 4:
  case 5:
    result = api.bind_int64(handle, index, _val.AsInt64());
    break;
  case 7:
  case 8:
    result = api.bind_double(handle, index, _val.AsDouble());
    break;
  case 9:
    result = bindText(DateText(_val.AsDateTime()));
    break;
  case 10:
    result = api.bind_int(handle, index, _val.AsBoolean() ? 1 : 0);
    break;
  case 11:
  case 12:
    result = bindText(_val.AsString());
    break;
  default:
    if (_val.VarType() == varUInt64) {
      const uint64_t value = _val.AsUInt64();
      // SQLite integers are signed 64-bit, so anything above 9223372036854775807 is stored as
      // decimal text instead of turning negative.
      result = value <= uint64_t(std::numeric_limits<int64_t>::max())
                   ? api.bind_int64(handle, index, int64_t(value))
                   : bindText(QString::number(value));
    }
    break;
  }
  Check(result, QString());
}

void TGIS_DbSqlite::sqlTableSetBlob(int32_t _id, const QString &_name, const Variant &_data, TGIS_MemoryStream *_blob)
{
  TGIS_SqliteWriteSlot *slot = WriteSlot(_id);
  // Stricter than sqlTableSetField: an unprepared slot raises, and so does an unknown marker,
  // whose index 0 makes the bind fail in Check.
  if (!slot)
    throw ServerError(QStringLiteral("Failed to prepare table for append"));
  const TSQLiteApi &api = FLibrary->Api();
  sqlite3_stmt *handle = slot->statement->Handle();
  const int index = slot->MarkerIndex(api, _name);
  int result;
  if (_blob) {
    // Copied by SQLite, so the caller may change or free the stream before the row is posted.
    result = api.bind_blob(handle, index, _blob->Memory(), int(_blob->Size()), SQLITE_TRANSIENT);
  } else if (!_data.IsEmpty() && !_data.IsNull()) {
    // A shared copy of the bytes keeps them alive while bound; the engine reads them in place.
    slot->heldBlobs.push_back(_data.Bytes());
    const QByteArray &bytes = slot->heldBlobs.back();
    result = api.bind_blob(handle, index, bytes.constData(), int(bytes.size()), SqliteStatic);
  } else
    result = api.bind_null(handle, index);
  Check(result, QString());
}

void TGIS_DbSqlite::sqlTablePost(int32_t _id)
{
  // Made for a listener only: an import posts two rows a shape.
  if (OnSQLExecute())
    NotifySQLExecute(QStringLiteral(" Post table ") + QString::number(_id));
  TSQLiteStatement *statement = Slot(_id);
  if (!statement)
    throw ServerError(QStringLiteral("Failed to post table"));
  CheckTransactionHeld();
  const int result = statement->StepResult();
  // The low byte is the primary result code: the extended code 2067 for a unique constraint
  // becomes 19, SQLITE_CONSTRAINT. It is stored before any raise, so IsUniqueConflict can be asked
  // while the exception is handled.
  FLastPostResult = result & 0xFF;
  if (result != SQLITE_ROW && result != SQLITE_DONE) {
    const QString text = statement->ErrorText();
    NoteFailedStep(text);
    // Released in batch mode too, so the slot has to be prepared again after a failure.
    sqlTableClose(_id);
    throw ServerError(text.isEmpty() ? QStringLiteral("Failed to post table") : text);
  }
  if (!InBatchMode())
    sqlTableClose(_id);
}

// The exception itself is not examined: the answer comes from the last sqlTablePost, so ask before
// another post replaces it.
bool TGIS_DbSqlite::IsUniqueConflict(const Exception &) const
{
  return FLastPostResult == SQLITE_CONSTRAINT;
}

bool TGIS_DbSqlite::sqlLoadRTree(const QString &_rtree, const QString &_boxQuery)
{
  if (!FDB)
    return false;
  // The loader gets the raw handle and bypasses Prepare, so the transaction check and the notice
  // to listeners are made here.
  CheckTransactionHeld();
  NotifySQLExecute(_boxQuery);
  return GisSqliteLoadRTree(FLibrary->Api(), FDB, _rtree, _boxQuery);
}

bool TGIS_DbSqlite::sqlLoadRTree(const QString &_rtree, std::vector<TGIS_SqliteRTreeRow> _rows)
{
  if (!FDB)
    return false;
  CheckTransactionHeld();
  return GisSqliteLoadRTree(FLibrary->Api(), FDB, _rtree, std::move(_rows));
}

void TGIS_DbSqlite::sqlBuild(const QString &_path, const TGIS_Extent &, TGIS_ShapeType, const QString &_storage,
                             const QString &_layerName)
{
  if (GisIsSqlLayerConfig(_path))
    return;
  const QString path = GisAbsolutePath(QString(), _path);
  if (QFileInfo::exists(path))
    return;
  // An empty layer name is taken from the file: a connector "roads" in a folder gives the layer
  // roads. The database is always Layers.sqlite beside the connector, so layers built in one
  // folder share it.
  const QString layer = GisSqlSafeName(_layerName.isEmpty() ? GisExtractFileNameNoExt(path) : _layerName);
  const QString database = QFileInfo(path).path() + QStringLiteral("/Layers.sqlite");

  if (!FLibrary)
    InitializeProvider();
  // A handle of its own, so building needs no connection and leaves an open one alone.
  sqlite3 *db = nullptr;
  const TSQLiteApi &api = FLibrary->Api();
  const int opened = api.open_v2(database.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                 nullptr);
  // SQLite usually hands back a handle even when opening fails, so it is closed before the result
  // is judged.
  if (db && api.close(db) != SQLITE_OK)
    throw ServerError(QStringLiteral("failed to close database"));
  // Checked before the connector is written, so a failure leaves no connector file naming a
  // database that could not be opened.
  if (opened != SQLITE_OK)
    throw ServerError(QStringLiteral("failed to create database %1").arg(database));

  // The connector's keys in the order its readers and people expect them.
  GisWriteSqlConnectorFile(path, {QStringLiteral("Storage=") + _storage, QStringLiteral("Layer=") + layer,
                                  QStringLiteral("Dialect=SQLITE"), QStringLiteral("Sqlite=") + database,
                                  QStringLiteral("ENGINEOPTIONS=16")});
}

void TGIS_DbSqlite::cursorOpen(int32_t _cursor)
{
  cursorDB.Open(_cursor);
}

void TGIS_DbSqlite::cursorClose(int32_t _cursor)
{
  // The statement is finalized before the number is given up.
  sqlQueryClose(_cursor);
  cursorDB.Close(_cursor);
}
