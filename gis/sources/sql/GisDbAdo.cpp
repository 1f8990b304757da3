/*
 * Runs a layer engine's SQL over one ADO connection taken from a shared list, with ODBC commands
 * doing the work. Reads go through numbered cursors: sqlQueryOpen executes a statement and fetches
 * its first row, and the getters then read the current row until sqlQueryEof reports the end.
 * Writes go through numbered table slots: a slot is opened for change or append, gathers named
 * values, and sqlTablePost turns them into one UPDATE or INSERT. sqlInitialize supplies the quote
 * marks for those statements and sqlConnect must succeed before a statement runs. Cursors and
 * slots hold commands made on the connection, so sqlDisconnect closes them before handing it back.
 */
#include "gis/sources/sql/GisDbAdo.h"

#include "gis/core/GisCodePages.h"
#include "gis/core/GisException.h"
#include "gis/core/GisLayerConnector.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisLogging.h"
#include "gis/core/GisMemoryStream.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/core/GisUtilsNumbers.h"
#include "gis/core/GisVariant.h"
#include "gis/sources/sql/GisDbDriverErrors.h"
#include "gis/sources/sql/GisDbFields.h"
#include "gis/sources/sql/GisSharedConnections.h"
#include "gis/sources/sql/GisSqlConnectorFile.h"
#include "gis/sources/sql/GisSqlNames.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/OdbcCommand.h"
#include "platform/db/OdbcConnectionText.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"
#include "platform/security/SecretMasking.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// How a column of each ADO type enters a layer's structure; width -1 takes the column's size.
struct TAdoStructureRow
{
  TAdoDataType type;
  TGIS_FieldType fieldType;
  int32_t width;
};

// sqlQueryStructure scans this table and takes the first row whose type matches. A type without a
// row, such as a binary column, is passed over and never reaches the layer's structure.
constexpr TAdoStructureRow kAdoStructure[] = {
    {adSmallInt, gisFieldTypeNumber, 5},       {adUnsignedSmallInt, gisFieldTypeNumber, 5},
    {adInteger, gisFieldTypeNumber, 10},       {adUnsignedInt, gisFieldTypeNumber, 10},
    {adTinyInt, gisFieldTypeNumber, 3},        {adUnsignedTinyInt, gisFieldTypeNumber, 3},
    {adBigInt, gisFieldTypeNumber, 20},        {adUnsignedBigInt, gisFieldTypeNumber, 20},
    {adSingle, gisFieldTypeFloat, 0},          {adDouble, gisFieldTypeFloat, 0},
    {adCurrency, gisFieldTypeFloat, 0},        {adDecimal, gisFieldTypeFloat, 0},
    {adNumeric, gisFieldTypeFloat, 0},         {adVarNumeric, gisFieldTypeFloat, 0},
    {adDate, gisFieldTypeDate, 0},             {adDBDate, gisFieldTypeDate, 0},
    {adDBTime, gisFieldTypeDate, 0},           {adDBTimeStamp, gisFieldTypeDate, 0},
    {adBoolean, gisFieldTypeBoolean, 0},       {adBSTR, gisFieldTypeString, -1},
    {adGUID, gisFieldTypeString, -1},          {adChar, gisFieldTypeString, -1},
    {adWChar, gisFieldTypeString, -1},         {adVarChar, gisFieldTypeString, -1},
    {adVarWChar, gisFieldTypeString, -1},      {adLongVarChar, gisFieldTypeString, 1999},
    {adLongVarWChar, gisFieldTypeString, 1999},
};

// Narrower than the string rows of the table above: adBSTR, adChar, adWChar and adGUID do not
// count as text here. sqlQueryGeometryIsText relies on it.
bool IsAdoTextType(TAdoDataType type)
{
  return type == adVarWChar || type == adLongVarWChar || type == adVarChar || type == adLongVarChar;
}

TGIS_DbColumnInfo AdoColumn(const TOdbcColumn &column, const Variant &value)
{
  return GisDbColumnFromOdbc(column.Name, column.SqlType, column.Size, column.Digits, value);
}

// The text of a value cut to w characters (whole when w is negative).
QString CutText(const QString &text, int64_t width)
{
  // Counts UTF-16 units: "abcdef" with width 4 gives "abcd", and width 0 gives an empty string.
  return width >= 0 && text.size() > width ? text.left(qsizetype(width)) : text;
}

// Keeps the folder out of the error message that sqlBuild raises.
QString FileName(const QString &path)
{
  return QFileInfo(path).fileName();
}

} // namespace

TGIS_AdoCursor::TGIS_AdoCursor() = default;

TGIS_AdoCursor::~TGIS_AdoCursor() = default;

TGIS_DbAdo::TGIS_DbAdo()
{
  varStore = Variant::FromBytes(QByteArray(1025, '\0'));
  // Cursor 0 exists from the start, because sqlQueryStructure looks at that cursor alone and does
  // not open it. The destructor closes it again.
  cursorOpen(0);
}

// An exception leaving a destructor would end the process, so a failed disconnect is logged
// instead. The message is masked first, as a driver error can repeat parts of the connection text.
TGIS_DbAdo::~TGIS_DbAdo()
{
  try {
    sqlDisconnect();
  } catch (const Exception &e) {
    qCWarning(GisLog) << "ADO connection not closed:" << MaskSecrets(e.Message());
  }
  cursorClose(0);
}

void TGIS_DbAdo::sqlInitialize(const TStringList &_sqlParameters, const TStringList &_sqlDialectList)
{
  // The quote marks are kept for sqlTablePost, which puts them around names when it composes a
  // statement, so this has to run before the first post.
  TGIS_DbAbstract::sqlInitialize(_sqlParameters, _sqlDialectList);
  FQuoteLeft = GisSqlQuoteLeft(_sqlDialectList);
  FQuoteRight = GisSqlQuoteRight(_sqlDialectList);
}

// The single gate to the connection: a call made before sqlConnect or after sqlDisconnect ends in
// a GisDbServerError rather than a null dereference.
TADOConnection &TGIS_DbAdo::Connected() const
{
  if (!myConnection)
    throw GisDbServerError(QStringLiteral("not connected"));
  return *myConnection;
}

void TGIS_DbAdo::sqlConnect(const TStringList &_sqlParameters)
{
  // Overwriting myConnection while it is set would lose the pointer needed to give the old
  // connection back to the shared list.
  sqlDisconnect();
  // A 64-bit process: ADO64 when given.
  QString text = _sqlParameters.Values(QStringLiteral("ADO64"));
  // An ADO64 entry of nothing but blanks counts as not given, and the ADO entry is used.
  if (text.trimmed().isEmpty())
    text = _sqlParameters.Values(QStringLiteral("ADO"));
  // Refused before the shared list is asked, so that nothing (no file either) is made for them.
  const QString problem = AdoConnectionProblem(text);
  if (!problem.isEmpty())
    throw GisDbConnectError(problem);
  // The driver options this engine relies on go into the text, and so into the shared key:
  // engines asking for another cursor mode get a connection of their own.
  const QString options = AdoDriverOptions(text, EngineOptions().ServerCursor);
  // The options need a separator in front: "Driver=X" becomes "Driver=X;" plus the options. The
  // check trims a copy, so a text ending in "; " does not get a second semicolon.
  if (!options.isEmpty()) {
    if (!text.trimmed().endsWith(QLatin1Char(';')))
      text += QLatin1Char(';');
    text += options;
  }
  try {
    myConnection = GisSharedConnectionsInstance().OpenADO(text, QString(), QString(), 0);
  } catch (const Exception &error) {
    myConnection = nullptr;
    throw GisDbConnectError(error.Message());
  }
}

// Safe to call repeatedly, also when nothing is connected: closing an idle cursor or slot does
// nothing harmful, and the null check ends the call.
void TGIS_DbAdo::sqlDisconnect()
{
  for (int32_t cursor = cursorDB.Count() - 1; cursor >= 0; --cursor)
    sqlQueryClose(cursor);
  for (int32_t id = 0; id < int32_t(myTable.size()); ++id)
    sqlTableClose(id);
  if (!myConnection)
    return;
  TADOConnection *connection = myConnection;
  // Cleared before the connection is given back, so that a throwing CloseADO still leaves this
  // object disconnected and a second call cannot return the same connection twice.
  myConnection = nullptr;
  try {
    GisSharedConnectionsInstance().CloseADO(connection);
  } catch (const Exception &error) {
    throw GisDbServerError(error.Message());
  }
}

void TGIS_DbAdo::TransactBegin()
{
  GisDbDriverGuarded([&] { Connected().StartTransaction(); });
}

void TGIS_DbAdo::TransactCommit()
{
  GisDbDriverGuarded([&] { Connected().Commit(); });
}

void TGIS_DbAdo::sqlTransactRollback()
{
  GisDbDriverGuarded([&] { Connected().Rollback(); });
}

// Read cursors

TGIS_AdoCursor &TGIS_DbAdo::Cursor(int32_t cursor)
{
  // Cursors are opened on first use, so callers need not call cursorOpen. A number that cursorDB
  // will not take leaves Find empty-handed and raises the error below.
  if (!cursorDB.InUse(cursor))
    cursorOpen(cursor);
  TGIS_AdoCursor *record = cursorDB.Find(cursor);
  if (!record)
    throw GisDbServerError(QStringLiteral("no cursor %1").arg(cursor));
  return *record;
}

// Unlike Cursor, this never creates a record and gives null for a cursor without a query. The
// readers built on it can therefore treat a closed cursor as an empty result.
TGIS_AdoCursor *TGIS_DbAdo::OpenCursor(int32_t cursor) const
{
  TGIS_AdoCursor *record = cursorDB.Find(cursor);
  return record && record->myQuery ? record : nullptr;
}

// bof means "still on the first row", not "before it". An empty result has bof and eof both true.
// The flag lets sqlQueryOpen and sqlQueryMoveFirst skip running a statement that has not been
// moved through.
void TGIS_DbAdo::ReadFirst(TGIS_AdoCursor &cursor)
{
  cursor.eof = !GisDbDriverGuarded([&] { return cursor.myQuery->Fetch(); });
  cursor.bof = true;
}

// Picks the cheapest way to stand on the first row. The same query with the same values, not yet
// moved, is kept as it is; if it was moved, it is executed again; a different one is closed and
// prepared anew.
void TGIS_DbAdo::sqlQueryOpen(const QString &_query, int32_t _cursor, const TGIS_DbValues &_values)
{
  TGIS_AdoCursor &cursor = Cursor(_cursor);
  if (cursor.myQuery) {
    if (!cursor.RunsQuery(_query, _values)) {
      sqlQueryClose(_cursor);
    } else if (!cursor.bof) {
      // The same query again: back to its first row, without announcing it again.
      try {
        cursor.myQuery->Reexecute();
        ReadFirst(cursor);
      } catch (const Exception &) {
        // A failed repeat is not reported: closing the cursor makes the block below prepare the
        // statement from scratch, and an error there does reach the caller.
        sqlQueryClose(_cursor);
      }
    }
  }
  TGIS_AdoCursor &current = Cursor(_cursor);
  if (!current.myQuery) {
    NotifySQLExecute(_query);
    // The command joins the cursor only once it has executed, so a statement that fails to prepare
    // or execute leaves the cursor closed.
    auto command = std::make_unique<TOdbcCommand>(Connected());
    GisDbDriverGuarded([&] {
      command->PrepareNamed(_query);
      command->Execute(_values);
    });
    current.myQuery = std::move(command);
    ReadFirst(current);
  }
  current.oldQuery = _query;
  current.oldValues = _values;
  // Cached column numbers belong to one result; kept over to another query they could point at the
  // wrong columns.
  current.ForgetColumns();
}

// The query stays open and readable. What goes is the text and values that sqlQueryOpen remembers
// for recognising a repeat.
void TGIS_DbAdo::sqlQueryReset(int32_t _cursor)
{
  if (TGIS_AdoCursor *cursor = cursorDB.Find(_cursor)) {
    cursor->oldQuery.clear();
    cursor->oldValues.clear();
  }
}

// With eof set, a loop that tests sqlQueryEof stops at once. The remembered query text may stay,
// since sqlQueryOpen compares it only while a command is present.
void TGIS_DbAdo::sqlQueryClose(int32_t _cursor)
{
  if (TGIS_AdoCursor *cursor = cursorDB.Find(_cursor)) {
    cursor->myQuery.reset();
    cursor->bof = false;
    cursor->eof = true;
  }
}

// Rows are fetched forwards, so going back means executing the statement again. On the first row
// already, or on a closed cursor, nothing is sent.
void TGIS_DbAdo::sqlQueryMoveFirst(int32_t _cursor)
{
  TGIS_AdoCursor *cursor = OpenCursor(_cursor);
  if (!cursor || cursor->bof)
    return;
  GisDbDriverGuarded([&] { cursor->myQuery->Reexecute(); });
  ReadFirst(*cursor);
}

// For a result of two rows, opening stands on row 1 with bof true, the first call moves to row 2,
// and the second finds no row and sets eof. Further calls change nothing.
void TGIS_DbAdo::sqlQueryMoveNext(int32_t _cursor)
{
  TGIS_AdoCursor *cursor = OpenCursor(_cursor);
  if (!cursor || cursor->eof)
    return;
  cursor->bof = false;
  cursor->eof = !GisDbDriverGuarded([&] { return cursor->myQuery->Fetch(); });
}

// A cursor that was never opened counts as ended, so a reading loop makes no pass.
bool TGIS_DbAdo::sqlQueryEof(int32_t _cursor)
{
  const TGIS_AdoCursor *cursor = OpenCursor(_cursor);
  return !cursor || cursor->eof;
}

// Runs on a command of its own that ends with the call, leaving the cursors' results alone. An
// empty text is dropped before it is announced.
void TGIS_DbAdo::sqlExec(const QString &_command, const TGIS_DbValues &_values)
{
  if (_command.isEmpty())
    return;
  NotifySQLExecute(_command);
  TOdbcCommand command(Connected());
  GisDbDriverGuarded([&] {
    command.PrepareNamed(_command);
    command.Execute(_values);
  });
}

// Gives the value after conversion with the layer's code pages. A column out of range, including
// the -1 of a failed name search, gives an empty Variant and no error.
Variant TGIS_DbAdo::ColumnValue(const TOdbcCommand &command, int column) const
{
  if (column < 0 || column >= command.Columns().size())
    return Variant();
  return GisAdoFieldToVariant(AdoColumn(command.Columns().at(column), command.Value(column)), iCodePage(),
                              iOutCodePage());
}

// -1 stands both for a name that is not in the result and for a closed cursor.
int32_t TGIS_DbAdo::sqlQueryGetFieldIndex(const QString &_name, int32_t _cursor)
{
  const TGIS_AdoCursor *cursor = OpenCursor(_cursor);
  return cursor ? cursor->myQuery->ColumnIndex(_name) : -1;
}

// A value that cannot be read looks the same to the caller as a missing one: both come back as an
// empty Variant.
Variant TGIS_DbAdo::sqlQueryGetFieldById(int32_t _id, int32_t _cursor)
{
  const TGIS_AdoCursor *cursor = OpenCursor(_cursor);
  if (!cursor || cursor->eof)
    return Variant();
  try {
    return ColumnValue(*cursor->myQuery, _id);
  } catch (const Exception &) {
    return Variant();
  }
}

// Returns the column's index as a handle and stores the column's name under it. Binding column 3
// on an empty list grows it to four entries; entries 0 to 2 stay empty, which sqlGetBindedField
// takes as not bound.
int32_t TGIS_DbAdo::sqlBindField(const QString &_field, int32_t _cursor)
{
  const int32_t index = sqlQueryGetFieldIndex(_field, _cursor);
  if (index < 0)
    return -1;
  TGIS_AdoCursor &cursor = Cursor(_cursor);
  if (cursor.bindedFields.size() < std::size_t(index) + 1)
    cursor.bindedFields.resize(std::size_t(index) + 1);
  cursor.bindedFields[std::size_t(index)] = cursor.myQuery->Columns().at(index).Name;
  return index;
}

Variant TGIS_DbAdo::sqlGetBindedField(int32_t _field, bool, int32_t _cursor)
{
  // Columns are found again by name at every read, so a re-bind asks nothing more.
  const TGIS_AdoCursor *cursor = OpenCursor(_cursor);
  if (!cursor || _field < 0 || std::size_t(_field) >= cursor->bindedFields.size() ||
      cursor->bindedFields[std::size_t(_field)].isEmpty() || cursor->eof)
    return Variant();
  try {
    return ColumnValue(*cursor->myQuery, cursor->myQuery->ColumnIndex(cursor->bindedFields[std::size_t(_field)]));
  } catch (const Exception &) {
    return Variant();
  }
}

// Needs a query open on cursor 0, whose columns it describes; no row is read. Without one, or
// without a callback, it returns silently.
void TGIS_DbAdo::sqlQueryStructure(const QString &, const QString &_uidName, const TGIS_OnLayerAddField &_OnAddField)
{
  const TGIS_AdoCursor *cursor = OpenCursor(0);
  if (!cursor || !_OnAddField)
    return;
  for (const TOdbcColumn &column : cursor->myQuery->Columns()) {
    const TAdoDataType type = OdbcSqlTypeToAdoType(column.SqlType);
    for (const TAdoStructureRow &row : kAdoStructure) {
      if (row.type != type)
        continue;
      // The 64-bit column size is forced into the range of the callback's width: 3000000000
      // becomes 2147483647 and a negative size becomes 0.
      const int32_t width = row.width >= 0 ? row.width : int32_t(std::clamp<int64_t>(column.Size, 0, INT32_MAX));
      _OnAddField(_uidName, column.Name, row.fieldType, width, 0, true, 0);
      break;
    }
  }
}

// A negative cache means "not looked up yet". The first hit is stored through the reference, so
// later rows skip the name search, and name is then ignored until the cache is reset. A miss
// leaves the cache negative and throws.
int32_t TGIS_DbAdo::CachedColumn(TGIS_AdoCursor &cursor, int32_t &cache, const QString &name) const
{
  if (cache < 0 && cursor.myQuery)
    cache = cursor.myQuery->ColumnIndex(name);
  if (cache < 0)
    throw GisDbServerError(QStringLiteral("Item cannot be found in the collection: %1").arg(name));
  return cache;
}

// Tells which of two names the result uses: 0 for _field, 1 for _fieldEx. When neither is there,
// CachedColumn throws, and the throwaway index keeps the cursor's own caches untouched.
int32_t TGIS_DbAdo::sqlQueryNameGEOUID(const QString &_field, const QString &_fieldEx, int32_t _cursor)
{
  TGIS_AdoCursor &cursor = Cursor(_cursor);
  if (sqlQueryGetFieldIndex(_field, _cursor) >= 0)
    return 0;
  int32_t probe = -1;
  CachedColumn(cursor, probe, _fieldEx);
  return 1;
}

// The UID column is searched by name once and then read by number. An exception on the way becomes
// -1, so callers must treat that value as "no UID".
Variant TGIS_DbAdo::sqlQueryGetGEOUID(const QString &_field, int32_t _cursor)
{
  try {
    TGIS_AdoCursor &cursor = Cursor(_cursor);
    return ColumnValue(*cursor.myQuery, CachedColumn(cursor, cursor.fldUID, _field));
  } catch (const Exception &) {
    return Variant(-1);
  }
}

// For callers that already know the column's position; the cached UID column is neither used nor
// changed.
Variant TGIS_DbAdo::sqlQueryGetGEOUID(int32_t _index, int32_t _cursor)
{
  const TGIS_AdoCursor *cursor = OpenCursor(_cursor);
  if (!cursor || _index < 0 || _index >= cursor->myQuery->Columns().size())
    return Variant(-1);
  try {
    return ColumnValue(*cursor->myQuery, _index);
  } catch (const Exception &) {
    return Variant(-1);
  }
}

// Hands out the driver's value as it is, without the code page conversion of ColumnValue, and lets
// a missing column throw. The two extent getters below work the same way with caches of their own.
Variant TGIS_DbAdo::sqlQueryGetSHAPETYPE(const QString &_field, int32_t _cursor)
{
  TGIS_AdoCursor &cursor = Cursor(_cursor);
  return cursor.myQuery->Value(CachedColumn(cursor, cursor.fldSHAPETYPE, _field));
}

Variant TGIS_DbAdo::sqlQueryGetXMIN(const QString &_field, int32_t _cursor)
{
  TGIS_AdoCursor &cursor = Cursor(_cursor);
  return cursor.myQuery->Value(CachedColumn(cursor, cursor.fldXMIN, _field));
}

Variant TGIS_DbAdo::sqlQueryGetYMIN(const QString &_field, int32_t _cursor)
{
  TGIS_AdoCursor &cursor = Cursor(_cursor);
  return cursor.myQuery->Value(CachedColumn(cursor, cursor.fldYMIN, _field));
}

// Leaves the geometry in varStore as well as returning it, because sqlQueryGetGeomPtr hands out a
// pointer into that member.
Variant TGIS_DbAdo::sqlQueryGetGeomVAR(const QString &_field, const QString &_fieldEx, int32_t _cursor,
                                       bool _forceValue)
{
  TGIS_AdoCursor &cursor = Cursor(_cursor);
  if (!cursor.myQuery)
    throw GisDbServerError(QStringLiteral("Operation is not allowed when the object is closed."));
  // _fieldEx is tried only when it is given and _field is absent. The choice is made once and then
  // holds for the following rows.
  if (cursor.fldGEOMETRY < 0) {
    if (_fieldEx.isEmpty() || cursor.myQuery->ColumnIndex(_field) >= 0)
      CachedColumn(cursor, cursor.fldGEOMETRY, _field);
    else
      CachedColumn(cursor, cursor.fldGEOMETRY, _fieldEx);
  }
  const int column = cursor.fldGEOMETRY;
  // Unless the value is forced or the server is MySQL, the size is asked first, and a column
  // holding less than one byte comes back as Null without being read.
  if (_forceValue || IsMySql())
    varStore = cursor.myQuery->Value(column);
  else if (cursor.myQuery->ActualSize(column) < 1)
    varStore = Variant::Null();
  else
    varStore = cursor.myQuery->Value(column);
  return varStore;
}

// The pointer leads into varStore, which all cursors share, so it is good only until the next
// geometry read on this object. When the geometry is not binary the result is null and _size keeps
// its old value.
const uint8_t *TGIS_DbAdo::sqlQueryGetGeomPtr(const QString &_field, const QString &_fieldEx, int32_t _cursor,
                                              int32_t &_size)
{
  sqlQueryGetGeomVAR(_field, _fieldEx, _cursor, false);
  if (!varStore.IsByteArray())
    return nullptr;
  _size = int32_t(varStore.Bytes().size());
  return reinterpret_cast<const uint8_t *>(varStore.Bytes().constData());
}

std::unique_ptr<TGIS_MemoryStream> TGIS_DbAdo::sqlQueryGetBlob(const QString &_name, int32_t _cursor)
{
  auto stream = std::make_unique<TGIS_MemoryStream>();
  TGIS_AdoCursor &cursor = Cursor(_cursor);
  if (!cursor.myQuery)
    throw GisDbServerError(QStringLiteral("Operation is not allowed when the object is closed."));
  // The column is looked up afresh on each call, as blobs of different names may be asked of one
  // row.
  int32_t column = -1;
  CachedColumn(cursor, column, _name);
  const Variant value = !IsMySql() && cursor.myQuery->ActualSize(column) < 1 ? Variant::Null()
                                                                            : cursor.myQuery->Value(column);
  if (value.IsByteArray())
    stream->Write(value.Bytes().constData(), value.Bytes().size());
  else if (value.IsText()) {
    // Text is written as UTF-8. A value that is neither bytes nor text, Null included, leaves the
    // stream empty.
    const QByteArray bytes = value.AsString().toUtf8();
    stream->Write(bytes.constData(), bytes.size());
  }
  // Writing moved the position to the end; the caller expects to read from the start.
  stream->SetPosition(0);
  return stream;
}

// Depends on the column cached by sqlQueryGetGeomVAR, so it answers false until a geometry has
// been read from the current result.
bool TGIS_DbAdo::sqlQueryGeometryIsText(int32_t _cursor)
{
  const TGIS_AdoCursor *cursor = OpenCursor(_cursor);
  if (!cursor || cursor->fldGEOMETRY < 0 || cursor->fldGEOMETRY >= cursor->myQuery->Columns().size())
    return false;
  return IsAdoTextType(OdbcSqlTypeToAdoType(cursor->myQuery->Columns().at(cursor->fldGEOMETRY).SqlType));
}

// Table slots

TGIS_AdoRowset *TGIS_DbAdo::Slot(int32_t id)
{
  // Throws for a bad id, whereas sqlTableClose ignores one. The open methods therefore call Slot
  // before they close.
  if (id < 0 || std::size_t(id) >= myTable.size())
    throw GisDbServerError(QStringLiteral("no table slot %1").arg(id));
  return &myTable[std::size_t(id)];
}

// Expects a slot that its caller has just closed. "SELECT * FROM T WHERE ID=5" is split into table
// T and filter ID=5, which sqlTablePost later puts into its UPDATE.
void TGIS_DbAdo::OpenSlotTable(TGIS_AdoRowset &slot, const QString &query, TGIS_AdoRowset::TMode mode,
                               const TGIS_DbValues &filterValues)
{
  QString table;
  QString filter;
  if (!GisAdoSplitTableQuery(query, table, filter))
    throw GisDbServerError(
        QStringLiteral("a table slot takes \"SELECT * FROM <table> WHERE <filter>\", not: %1").arg(query.left(200)));
  NotifySQLExecute(query);
  TADOConnection &connection = Connected();
  // The columns of the table; for a change, also the row it changes.
  auto command = std::make_unique<TOdbcCommand>(connection);
  GisDbDriverGuarded([&] {
    // The condition 1=0 matches no row: the statement serves to learn the columns, and its cursor
    // is closed at once.
    if (mode == TGIS_AdoRowset::Append) {
      command->Prepare(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(table));
      command->Execute();
      command->CloseCursor();
    } else {
      command->PrepareNamed(query);
      command->Execute(filterValues);
    }
  });
  // The slot is filled after the statement has run, so a failure above leaves it closed.
  slot.Mode = mode;
  slot.Table = table;
  slot.Filter = filter;
  slot.FilterValues = filterValues;
  slot.Columns = command->Columns();
  slot.ClearValues();
  // Only a slot open for change keeps its command, because sqlTableGetField reads the present row
  // through it. For an append the command ends here.
  if (mode == TGIS_AdoRowset::Write) {
    slot.OnRow = GisDbDriverGuarded([&] { return command->Fetch(); });
    slot.Rows = std::move(command);
  }
}

// Takes any statement, not just the form OpenSlotTable can split, since nothing will be posted:
// the setters and sqlTablePost refuse a slot in Read mode.
void TGIS_DbAdo::sqlTableOpenRead(int32_t _id, const QString &_query)
{
  TGIS_AdoRowset *slot = Slot(_id);
  sqlTableClose(_id);
  NotifySQLExecute(_query);
  auto command = std::make_unique<TOdbcCommand>(Connected());
  GisDbDriverGuarded([&] {
    command->PrepareNamed(_query);
    command->Execute();
  });
  slot->Mode = TGIS_AdoRowset::Read;
  slot->Columns = command->Columns();
  slot->OnRow = GisDbDriverGuarded([&] { return command->Fetch(); });
  slot->Rows = std::move(command);
}

void TGIS_DbAdo::sqlTableOpenWrite(int32_t _id, const QString &_query)
{
  sqlTableOpenWrite(_id, _query, TGIS_DbValues());
}

void TGIS_DbAdo::sqlTableOpenWrite(int32_t _id, const QString &_query, const TGIS_DbValues &_filterValues)
{
  TGIS_AdoRowset *slot = Slot(_id);
  sqlTableClose(_id);
  OpenSlotTable(*slot, _query, TGIS_AdoRowset::Write, _filterValues);
}

void TGIS_DbAdo::sqlTableAppend(int32_t _id, const QString &_query)
{
  TGIS_AdoRowset *slot = Slot(_id);
  // A slot already open for append keeps its table and columns, which saves a round trip for each
  // new row. _query is not looked at then, so the slot must be closed before appending to another
  // table.
  if (!slot->IsOpen() || slot->Mode != TGIS_AdoRowset::Append) {
    sqlTableClose(_id);
    OpenSlotTable(*slot, _query, TGIS_AdoRowset::Append);
  }
  // A re-read (Requery) would fetch nothing the new row needs: rows are only ever added.
  slot->ClearValues();
}

bool TGIS_DbAdo::sqlTablePrepared(int32_t _id)
{
  return _id >= 0 && std::size_t(_id) < myTable.size() && myTable[std::size_t(_id)].IsOpen();
}

// Has a side effect: a slot that found no row is closed here, and setting or posting values on it
// afterwards is refused. An append slot is never at its end.
bool TGIS_DbAdo::sqlTableEof(int32_t _id)
{
  if (!sqlTablePrepared(_id))
    return true;
  TGIS_AdoRowset &slot = myTable[std::size_t(_id)];
  if (slot.Mode == TGIS_AdoRowset::Append || slot.OnRow)
    return false;
  sqlTableClose(_id);
  return true;
}

void TGIS_DbAdo::sqlTableClose(int32_t _id)
{
  if (_id < 0 || std::size_t(_id) >= myTable.size())
    return;
  TGIS_AdoRowset &slot = myTable[std::size_t(_id)];
  // An unposted change is dropped with the slot.
  slot.ClearValues();
  slot.Rows.reset();
  slot.OnRow = false;
  slot.Columns.clear();
  slot.FilterValues.clear();
  slot.Mode = TGIS_AdoRowset::Closed;
}

Variant TGIS_DbAdo::sqlTableGetField(int32_t _id, const QString &_name)
{
  TGIS_AdoRowset *slot = Slot(_id);
  Variant value;
  TAdoDataType type = adEmpty;
  int16_t scale = 0;
  // A value set but not yet posted wins over the row. It comes back just as it was stored, since
  // type stays adEmpty and the numeric step below is skipped.
  if (const Variant *set = slot->FindValue(_name)) {
    value = *set;
  } else {
    if (!slot->Rows || !slot->OnRow)
      throw GisDbServerError(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    const int column = slot->Rows->ColumnIndex(_name);
    if (column < 0)
      throw GisDbServerError(QStringLiteral("Item cannot be found in the collection: %1").arg(_name));
    value = slot->Rows->Value(column);
    type = OdbcSqlTypeToAdoType(slot->Rows->Columns().at(column).SqlType);
    scale = slot->Rows->Columns().at(column).Digits;
  }
  // Numeric columns come back as plain numbers: 12.50 with scale 2 gives the double 12.5, and 42
  // with scale 0 gives an integer. A whole number that AsInteger refuses falls back to a double.
  if (type != adNumeric || value.IsNull())
    return value;
  if (scale != 0)
    return Variant(value.AsDouble());
  try {
    return Variant(value.AsInteger());
  } catch (const EVariantError &) {
    return Variant(value.AsDouble());
  }
}

bool TGIS_DbAdo::AcceptsValues(const TGIS_AdoRowset &slot) const
{
  // In text-parameter mode a closed slot gathers the values of a statement the layer composes
  // from the slot's column list.
  if (!slot.IsOpen())
    return UseTextParameters() && !slot.Params.IsEmpty();
  return slot.Mode != TGIS_AdoRowset::Read;
}

// Stores one value for sqlTablePost. Outside text-parameter mode the name must be a column of the
// opened table; in that mode the Params list is extended instead, and a marker already there is
// kept when the value is set again.
void TGIS_DbAdo::SetSlotValue(TGIS_AdoRowset &slot, const QString &name, const Variant &value)
{
  if (UseTextParameters()) {
    // The list shows the columns in order; the values go bound, never into the text. A column
    // the layer listed in advance (its INSERT or UPDATE to compose) gets its marker now.
    const qsizetype at = slot.Params.IndexOfName(name);
    // Markers are numbered from 1 by position: with two columns listed, a new one gets number 3,
    // while a listed column at index 0 without a marker gets number 1.
    if (at < 0)
      slot.Params.Add(name + QLatin1Char('=') + GisAdoParamMarker(name, int(slot.Params.Count()) + 1));
    else if (slot.Params.ValueFromIndex(at).isEmpty())
      slot.Params.SetValueFromIndex(at, GisAdoParamMarker(name, int(at) + 1));
  } else if (slot.ColumnIndex(name) < 0) {
    throw GisDbServerError(QStringLiteral("Item cannot be found in the collection: %1").arg(name));
  }
  slot.SetValue(name, value);
}

// Brings the value into a form the column takes before it is stored. An empty name is ignored
// without an error.
void TGIS_DbAdo::sqlTableSetField(int32_t _id, const QString &_name, const Variant &_val, int32_t)
{
  if (_name.isEmpty())
    return;
  TGIS_AdoRowset *slot = Slot(_id);
  if (!AcceptsValues(*slot))
    throw GisDbServerError(QStringLiteral("The table slot %1 is not open for a change.").arg(_id));
  const bool textMode = UseTextParameters();
  const int column = slot->ColumnIndex(_name);
  const TOdbcColumn *info = column >= 0 ? &slot->Columns.at(column) : nullptr;
  // -1 tells CutText to leave the text whole when the column is not known, as on a closed slot in
  // text-parameter mode.
  const int64_t width = info ? info->Size : -1;
  const auto text = [&](const QString &value) { return textMode ? value : CutText(value, width); };
  switch (GisVarKind(_val)) {
  case 2:
    SetSlotValue(*slot, _name, Variant::Null());
    break;
  case 7:
  case 8:
    SetSlotValue(*slot, _name, Variant(GisVarToDouble(_val)));
    break;
  case 9:
    // The floor drops the time of day: 5 March 2024 14:30 is stored as "2024-03-05".
    if (textMode) {
      // The day alone, as the text literal it always was.
      SetSlotValue(*slot, _name, Variant(DateTimeToQDateTime(std::floor(GisVarToDateTime(_val)))
                                             .toString(QStringLiteral("yyyy-MM-dd"))));
    } else {
      SetSlotValue(*slot, _name, _val);
    }
    break;
  case 10:
    // A true boolean is stored only for a boolean column outside text-parameter mode; otherwise
    // the column gets "Y" or "N".
    if (!textMode && info && OdbcSqlTypeToAdoType(info->SqlType) == adBoolean)
      SetSlotValue(*slot, _name, Variant(GisVarToBoolean(_val)));
    else
      SetSlotValue(*slot, _name, Variant(GisVarToBoolean(_val) ? QStringLiteral("Y") : QStringLiteral("N")));
    break;
  case 11:
    SetSlotValue(*slot, _name, Variant(text(textMode ? GisVarToWideCodePage(_val, iOutCodePage()) : _val.AsString())));
    break;
  case 12:
    SetSlotValue(*slot, _name, Variant(text(_val.AsString())));
    break;
  default:
    SetSlotValue(*slot, _name, _val);
    break;
  }
}

// _data comes first, and the stream counts only when _data is empty or Null. Its whole content is
// copied whatever its position, so the caller may free it after the call. With neither, Null is
// stored.
void TGIS_DbAdo::sqlTableSetBlob(int32_t _id, const QString &_name, const Variant &_data, TGIS_MemoryStream *_blob)
{
  TGIS_AdoRowset *slot = Slot(_id);
  if (!AcceptsValues(*slot))
    throw GisDbServerError(QStringLiteral("The table slot %1 is not open for a change.").arg(_id));
  Variant value = _data;
  // Bytes travel as bytes (never as a text literal); a caller holding them in a stream alone
  // gives the stream.
  if ((value.IsEmpty() || value.IsNull()) && _blob)
    value = Variant::FromBytes(QByteArray(static_cast<const char *>(_blob->Memory()), qsizetype(_blob->Size())));
  else if (value.IsEmpty())
    value = Variant::Null();
  SetSlotValue(*slot, _name, value);
}

void TGIS_DbAdo::sqlTablePost(int32_t _id)
{
  NotifySQLExecute(QStringLiteral(" Post table ") + QString::number(_id));
  TGIS_AdoRowset *slot = Slot(_id);
  if (!slot->IsOpen() || slot->Mode == TGIS_AdoRowset::Read)
    throw GisDbServerError(QStringLiteral("The table slot %1 is not open for a change.").arg(_id));
  QStringList columns;
  QStringList markers;
  TGIS_DbValues values;
  // The three lists run in step, so each marker meets its own value when the statement is bound.
  for (const auto &[name, value] : slot->Values) {
    columns << slot->ColumnName(name);
    values << value;
    markers << (UseTextParameters() ? slot->Params.Values(name) : QStringLiteral("?"));
  }
  // An update without changed columns would have an empty SET list, so nothing is sent.
  if (slot->Mode == TGIS_AdoRowset::Write && columns.isEmpty())
    return;
  // The UPDATE's own condition is the slot's: its markers follow those of the changed columns.
  if (slot->Mode == TGIS_AdoRowset::Write)
    values += slot->FilterValues;
  const QString statement =
      slot->Mode == TGIS_AdoRowset::Append
          ? GisAdoInsertText(slot->Table, columns, markers, FQuoteLeft, FQuoteRight)
          : GisAdoUpdateText(slot->Table, columns, markers, slot->Filter, FQuoteLeft, FQuoteRight);
  // The row read for the change is no longer needed and must not hold the table.
  if (slot->Rows)
    slot->Rows->CloseCursor();
  // Must follow the composing above, which reads the gathered values and markers. The slot itself
  // stays open, so an append slot is ready for its next row.
  slot->ClearValues();
  if (UseTextParameters()) {
    sqlExec(statement, values);
    return;
  }
  // The markers here are plain question marks, hence Prepare and not the PrepareNamed that sqlExec
  // uses for named ones.
  TOdbcCommand command(Connected());
  GisDbDriverGuarded([&] {
    command.Prepare(statement);
    command.Execute(values);
  });
}

// In text-parameter mode the result is a quoted SQL literal: O'Brien becomes 'O''Brien', uncut.
// Otherwise it is a bare value cut to the width.
QString TGIS_DbAdo::FormatTextValue(const QString &_text, int32_t _width) const
{
  if (UseTextParameters()) {
    QString quoted = _text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
  }
  return CutText(_text, _width);
}

// Makes a SQLite database and a connector file for a new ADO layer. It does nothing when the path
// asks for another connection kind, already names a layer, or leads to an existing file.
void TGIS_DbAdo::sqlBuild(const QString &_path, const TGIS_Extent &, TGIS_ShapeType, const QString &_storage,
                          const QString &_layerName)
{
  QString layerValue;
  if (GisSqlConfigValue(_path, QStringLiteral("Layer"), layerValue) != gisSqlConnectionAdo || !layerValue.isEmpty())
    return;
  const QString path = GisAbsolutePath(QString(), _path);
  if (QFileInfo::exists(path))
    return;
  const QString layer = GisSqlSafeName(_layerName.isEmpty() ? GisExtractFileNameNoExt(path) : _layerName);
  // The database lies beside the connector file, so layers built in one folder share it:
  // /maps/roads leads to /maps/Layers.sqlite.
  const QString database = QFileInfo(path).absolutePath() + QStringLiteral("/Layers.sqlite");
  const QString text = QStringLiteral("Provider=MSDASQL;") + OdbcConnectionItem(QStringLiteral("Driver"),
                                                                                 QStringLiteral("SQLite3")) +
                       OdbcConnectionItem(QStringLiteral("Database"), database);
  // The driver makes the database file when it first connects.
  try {
    // A private connection, outside the shared list, that exists just long enough for the driver
    // to create the file.
    TADOConnection connection;
    connection.SetConnectionString(text);
    connection.Open();
    connection.Close();
  } catch (const Exception &error) {
    throw GisDbConnectError(error.Message());
  }
  if (!QFileInfo::exists(database))
    throw GisDbConnectError(QStringLiteral("the database %1 was not made").arg(FileName(database)));
  // Written last, so a database that could not be made leaves no connector file behind. Both
  // entries carry the same text, and sqlConnect finds it under either name.
  GisWriteSqlConnectorFile(path, {QStringLiteral("Storage=") + _storage, QStringLiteral("Layer=") + layer,
                                  QStringLiteral("Dialect=SQLITE"), QStringLiteral("ADO=") + text,
                                  QStringLiteral("ADO64=") + text});
}

// The list stays owned by the slot. In text-parameter mode, filling it is what lets a closed slot
// accept values, as AcceptsValues checks.
TStringList *TGIS_DbAdo::sqlGetParams(int32_t _idx)
{
  if (_idx < 0 || std::size_t(_idx) >= myTable.size())
    return nullptr;
  return &myTable[std::size_t(_idx)].Params;
}

void TGIS_DbAdo::cursorOpen(int32_t _cursor)
{
  cursorDB.Open(_cursor);
}

// The query is closed before its record is given up.
void TGIS_DbAdo::cursorClose(int32_t _cursor)
{
  sqlQueryClose(_cursor);
  cursorDB.Close(_cursor);
}
