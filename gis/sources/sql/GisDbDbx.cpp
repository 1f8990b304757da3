/*
 * Runs a layer's reads and writes over a dbExpress connection, either the engine's own or one lent
 * to it. Reads go through numbered cursors, each with its own query, and keep the fields they
 * found until the next sqlQueryOpen. Writes go through table slots: sqlUpdateStart learns the
 * column types, sqlTableAppend or sqlTableOpenWrite prepares the statement from them,
 * sqlTableSetField and sqlTableSetBlob fill its parameters, and sqlTablePost runs it. CursorQuery
 * and SlotQuery attach the connection in use at each access, and DbxGuarded turns refused values
 * into the engine's server error.
 */
#include "gis/sources/sql/GisDbDbx.h"

#include "gis/core/GisException.h"
#include "gis/core/GisLogging.h"
#include "gis/core/GisMemoryStream.h"
#include "gis/core/GisUtilsNumbers.h"
#include "gis/core/GisVariant.h"
#include "gis/sources/sql/GisDbDriverErrors.h"
#include "gis/sources/sql/GisDbFields.h"
#include "gis/sources/sql/GisSharedConnections.h"
#include "platform/db/OdbcConnectionText.h"
#include "platform/db/SqlConnection.h"
#include "platform/db/SqlQuery.h"
#include "platform/rtl/StringList.h"
#include "platform/security/SecretMasking.h"

#include <algorithm>

namespace {

// A driver call, as every engine over a driver guards it; a value its parameter cannot take fails
// the same way.
template <typename TCall>
auto DbxGuarded(TCall call) -> decltype(call())
{
  // The result type is that of the call itself, so a call returning a TParam & hands on the
  // reference and the caller changes the real parameter, not a copy.
  try {
    return GisDbDriverGuarded(call);
  } catch (const EVariantError &error) {
    throw GisDbServerError(error.Message());
  }
}

// Texts longer than this cannot go into an Oracle CLOB parameter as a string.
constexpr qsizetype kDbxOraClobChars = 4000;

// How a column of each field type enters a layer's structure; width -1 takes the field's size.
struct TDbxStructureRow
{
  TFieldType type;
  TGIS_FieldType fieldType;
  int32_t width;
  int32_t decimals;
};

// sqlQueryStructure takes the row whose type matches, and a column of a type not listed here is
// left out of the structure. An ftInteger column enters as a number of width 18 without decimals;
// an ftString column of size 50 has width -1 here and so enters with 50.
constexpr TDbxStructureRow kDbxStructure[] = {
    {ftString, gisFieldTypeString, -1, 0},    {ftFixedChar, gisFieldTypeString, -1, 0},
    {ftWideString, gisFieldTypeString, -1, 0}, {ftSmallint, gisFieldTypeNumber, 18, 0},
    {ftInteger, gisFieldTypeNumber, 18, 0},   {ftWord, gisFieldTypeNumber, 18, 0},
    {ftAutoInc, gisFieldTypeNumber, 18, 0},   {ftLargeint, gisFieldTypeNumber, 18, 0},
    {ftBoolean, gisFieldTypeBoolean, 0, 0},   {ftFloat, gisFieldTypeNumber, 20, 8},
    {ftCurrency, gisFieldTypeNumber, 20, 8},  {ftBCD, gisFieldTypeNumber, 20, 8},
    {ftFMTBcd, gisFieldTypeNumber, 20, 8},    {ftDate, gisFieldTypeDate, 0, 0},
    {ftTime, gisFieldTypeDate, 0, 0},         {ftDateTime, gisFieldTypeDate, 0, 0},
    {ftTimeStamp, gisFieldTypeDate, 0, 0},    {ftMemo, gisFieldTypeString, 1999, 0},
    {ftFmtMemo, gisFieldTypeString, 1999, 0}, {ftOraClob, gisFieldTypeString, 1999, 0},
};

bool IsDbxBcdType(TFieldType type)
{
  return type == ftBCD || type == ftFMTBcd;
}

// The value a double is stored with on MySQL: its 14-significant-digit text read back.
double DbxMySqlDouble(double value)
{
  // For example 0.30000000000000004 is written as 0.3 and read back as 0.3.
  return GisStrToFloatAnySep(QString::asprintf("%.14g", value));
}

// Sets a parameter's value, refusing at once one its type cannot take (rather than at the post).
void DbxAssignChecked(TParam &param, const Variant &value)
{
  // The value is stored before it is checked, so a refused one is still in the parameter when the
  // exception leaves. BoundValue is called only for that exception; its result is dropped.
  param.Value = value;
  param.BoundValue();
}

// The names that mark a parameter line of a dbExpress connection.
bool IsDbxParameterName(const QString &name)
{
  static const QStringList names = {QStringLiteral("DriverName"), QStringLiteral("Driver"),
                                    QStringLiteral("HostName"),   QStringLiteral("Database"),
                                    QStringLiteral("User_Name")};
  return names.contains(name.trimmed(), Qt::CaseInsensitive);
}

// The connector's entries without Layer. A connector composed from a connection holds its
// parameter lines as one entry joined by ";" ("DriverName=X;Database=Y;..."): such an entry gives
// its items back as entries of their own.
TStringList DbxDriverParams(const TStringList &connector)
{
  TStringList params;
  for (qsizetype i = 0; i < connector.Count(); ++i) {
    const QString name = connector.Names(i);
    if (name.compare(QStringLiteral("Layer"), Qt::CaseInsensitive) == 0)
      continue;
    const QString line = connector[i];
    const TConnectionTextItems items =
        line.contains(QLatin1Char(';')) ? SplitConnectionText(line) : TConnectionTextItems();
    // An entry is taken apart only if it has several items, each with a key, and the first key is
    // one of the known names. "DriverName=X;Database=Y" becomes two entries, while "Password=a;b"
    // stays whole, because Password is not such a name and the semicolon may belong to the value.
    const bool joined = items.size() > 1 && std::all_of(items.begin(), items.end(), [](const auto &item) {
                          return !item.first.isEmpty();
                        }) && std::any_of(items.begin(), items.end(), [](const auto &item) {
                          return IsDbxParameterName(item.first);
                        }) && IsDbxParameterName(items.first().first);
    if (!joined) {
      params.Add(line);
      continue;
    }
    // Layer can also sit inside a joined entry, where the test on the entry's own name does not
    // see it.
    for (const auto &[key, value] : items)
      if (key.compare(QStringLiteral("Layer"), Qt::CaseInsensitive) != 0)
        params.Add(key + QLatin1Char('=') + value);
  }
  return params;
}

} // namespace

TGIS_DbxCursor::TGIS_DbxCursor() = default;

TGIS_DbxCursor::~TGIS_DbxCursor() = default;

TGIS_DbDbx::TGIS_DbDbx()
{
  // The slots get their queries and definitions here because later code uses both pointers without
  // testing them.
  for (std::size_t i = 0; i < myTable.size(); ++i) {
    myTable[i] = std::make_unique<TSQLQuery>();
    myParams[i] = std::make_unique<TParams>();
  }
  varStore = Variant::FromBytes(QByteArray(1025, '\0'));
  cursorOpen(0);
}

TGIS_DbDbx::~TGIS_DbDbx()
{
  // An exception must not leave a destructor, so a failing close is only logged, with secrets
  // masked.
  try {
    sqlDisconnect();
  } catch (const Exception &e) {
    qCWarning(GisLog) << "dbExpress connection not closed:" << MaskSecrets(e.Message());
  }
  cursorClose(0);
}

// A lent connection goes before the engine's own; the result is nullptr when there is neither.
TSQLConnection *TGIS_DbDbx::Connection() const
{
  return FSharedConnection ? FSharedConnection : myConnection;
}

// These are the column definitions learnt by BuildTableParams, not the parameters of the slot's
// statement. They live apart from the query, so they outlast sqlTableClose.
TParams &TGIS_DbDbx::SlotParams(int32_t _id)
{
  if (_id < 0 || std::size_t(_id) >= myParams.size())
    throw GisDbServerError(QStringLiteral("no table slot %1").arg(_id));
  return *myParams[std::size_t(_id)];
}

// The reference is good only until sqlTableClose, which puts a new query object in the slot.
TSQLQuery &TGIS_DbDbx::SlotQuery(int32_t _id)
{
  if (_id < 0 || std::size_t(_id) >= myTable.size())
    throw GisDbServerError(QStringLiteral("no table slot %1").arg(_id));
  TSQLQuery &query = *myTable[std::size_t(_id)];
  query.SetSQLConnection(Connection());
  return query;
}

// A number not in use is opened on demand. A negative number cannot be opened, so it finds no
// record and raises.
TGIS_DbxCursor &TGIS_DbDbx::Cursor(int32_t cursor)
{
  if (!cursorDB.InUse(cursor))
    cursorOpen(cursor);
  TGIS_DbxCursor *record = cursorDB.Find(cursor);
  if (!record)
    throw GisDbServerError(QStringLiteral("no cursor %1").arg(cursor));
  return *record;
}

TSQLQuery &TGIS_DbDbx::CursorQuery(int32_t cursor)
{
  TGIS_DbxCursor &record = Cursor(cursor);
  // A cursor kept over a reconnection follows the connection in use.
  record.myQuery->SetSQLConnection(Connection());
  return *record.myQuery;
}

// Connection

void TGIS_DbDbx::sqlConnect(const TStringList &_sqlParameters)
{
  if (FSharedConnection) {
    // Binding cursor 0 and the slots to it (nothing for those already bound) is all there is.
    CursorQuery(0);
    for (int32_t id = 0; id < int32_t(myTable.size()); ++id)
      SlotQuery(id);
    return;
  }
  if (!myConnection || !myConnection->Connected()) {
    const TStringList params = DbxDriverParams(_sqlParameters);
    const QString prompt = params.Values(QStringLiteral("LoginPrompt"));
    // Only "1", or "yes" in any case, asks for a prompt; "true" does not.
    const bool loginPrompt = prompt == QStringLiteral("1") || prompt.toUpper() == QStringLiteral("YES");
    if (myConnection) {
      TSQLConnection *stale = myConnection;
      // The member is cleared before the close, so a close that fails cannot leave the engine
      // holding the old connection. The failure is logged and the new connection is still tried.
      myConnection = nullptr;
      try {
        GisSharedConnectionsInstance().CloseDBX(stale);
      } catch (const Exception &error) {
        qCWarning(GisLog) << "dbExpress connection not closed:" << MaskSecrets(error.Message());
      }
    }
    try {
      myConnection = GisSharedConnectionsInstance().OpenDBX(
          params.Values(QStringLiteral("DriverName")), params.Values(QStringLiteral("GetDriverFunc")),
          params.Values(QStringLiteral("VendorLib")), params.Values(QStringLiteral("LibraryName")), loginPrompt,
          params);
    } catch (const Exception &error) {
      myConnection = nullptr;
      throw GisDbConnectError(error.Message());
    }
    // A count of 1 means this engine is the sole holder, so engines that join the same connection
    // later do not repeat the warning.
    if (loginPrompt && GisSharedConnectionsInstance().RefCount(myConnection) == 1)
      qCWarning(GisLog) << "dbExpress connector asks for a login prompt; none is shown here, the connector's "
                           "credentials are used as they are";
  }
  // This also runs when the connection was already up, so connecting again drops the rows of
  // cursor 0 and whatever the slots had prepared.
  sqlQueryClose(0);
  for (int32_t id = 0; id < int32_t(myTable.size()); ++id)
    sqlTableClose(id);
}

void TGIS_DbDbx::sqlDisconnect()
{
  // Queries are dropped and detached before the connection is given back, so none of them refers
  // to it afterwards. A lent connection is only detached from cursor 0 and the slots; closing it
  // is left to its owner.
  sqlQueryClose(0);
  if (TGIS_DbxCursor *cursor = cursorDB.Find(0))
    cursor->myQuery->SetSQLConnection(nullptr);
  for (int32_t id = 0; id < int32_t(myTable.size()); ++id) {
    sqlTableClose(id);
    myTable[std::size_t(id)]->SetSQLConnection(nullptr);
  }
  if (FSharedConnection || !myConnection)
    return;
  // The other cursors keep their queries, but not on a connection that may be gone.
  cursorDB.ForEach([](TGIS_DbxCursor &cursor) {
    // The list also holds unused records that fill the gap below a higher cursor, and cursorOpen
    // gives a query only to the cursor it opens.
    if (cursor.myQuery)
      cursor.myQuery->SetSQLConnection(nullptr);
  });
  TSQLConnection *connection = myConnection;
  myConnection = nullptr;
  try {
    GisSharedConnectionsInstance().CloseDBX(connection);
  } catch (const Exception &error) {
    throw GisDbServerError(error.Message());
  }
}

// There are three outcomes: nullptr for a lent connection, which makes begin and commit do
// nothing; an exception when not connected; otherwise the engine's own connection.
TSQLConnection *TGIS_DbDbx::TransactedConnection() const
{
  // A connection of the application takes no transaction of this engine's.
  if (FSharedConnection)
    return nullptr;
  if (!myConnection)
    throw GisDbServerError(QStringLiteral("not connected"));
  return myConnection;
}

void TGIS_DbDbx::TransactBegin()
{
  if (TSQLConnection *connection = TransactedConnection())
    DbxGuarded([&] { connection->StartTransaction(); });
}

void TGIS_DbDbx::TransactCommit()
{
  if (TSQLConnection *connection = TransactedConnection())
    DbxGuarded([&] { connection->Commit(); });
}

bool TGIS_DbDbx::sqlTransactBulkStart()
{
  // A connection lent by another layer takes no transaction of this one's.
  return !FSharedConnection && TGIS_DbAbstract::sqlTransactBulkStart();
}

// Unlike begin and commit, a rollback without a connection does nothing instead of raising, so it
// can be called while cleaning up after a failure.
void TGIS_DbDbx::sqlTransactRollback()
{
  if (FSharedConnection || !myConnection)
    return;
  DbxGuarded([&] { myConnection->Rollback(); });
}

// Read cursors

void TGIS_DbDbx::sqlQueryOpen(const QString &_query, int32_t _cursor, const TGIS_DbValues &_values)
{
  TSQLQuery *query = &CursorQuery(_cursor);
  // The same text with the same values only rewinds the result, and not even that when it still
  // stands on the first row. Another text or other values close it, and so does a failed rewind,
  // after which the statement runs anew below.
  if (query->Active()) {
    if (Cursor(_cursor).oldQuery != _query || query->PositionalValues() != _values) {
      sqlQueryClose(_cursor);
    } else if (!query->Bof()) {
      try {
        query->First();
      } catch (const Exception &) {
        sqlQueryClose(_cursor);
      }
    }
  }
  // Fetched again because sqlQueryClose replaces the query object, which would leave the earlier
  // pointer dangling.
  query = &CursorQuery(_cursor);
  if (!query->Active()) {
    NotifySQLExecute(_query);
    query->SetSQL(_query);
    query->SetPositionalValues(_values);
    DbxGuarded([&] { query->Open(); });
  }
  TGIS_DbxCursor &cursor = Cursor(_cursor);
  cursor.oldQuery = _query;
  // The cached fields belong to the previous result or name its columns, so each is looked up
  // again at the first read after an opening.
  cursor.fldUID.reset();
  cursor.fldSHAPETYPE.reset();
  cursor.fldXMIN.reset();
  cursor.fldYMIN.reset();
  cursor.fldGEOMETRY.reset();
}

void TGIS_DbDbx::sqlQueryReset(int32_t _cursor)
{
  // With the remembered text gone, the next sqlQueryOpen of the same statement no longer matches
  // and runs it anew instead of rewinding.
  if (TGIS_DbxCursor *cursor = cursorDB.Find(_cursor))
    cursor->oldQuery.clear();
}

void TGIS_DbDbx::sqlQueryClose(int32_t _cursor)
{
  // Only the query is replaced. The names in bindedFields stay, so sqlGetBindedField can rebind
  // them to the next result.
  if (TGIS_DbxCursor *cursor = cursorDB.Find(_cursor))
    cursor->myQuery = std::make_unique<TSQLQuery>(Connection());
}

void TGIS_DbDbx::sqlQueryMoveFirst(int32_t _cursor)
{
  TSQLQuery &query = CursorQuery(_cursor);
  DbxGuarded([&] { query.First(); });
}

void TGIS_DbDbx::sqlQueryMoveNext(int32_t _cursor)
{
  TSQLQuery &query = CursorQuery(_cursor);
  DbxGuarded([&] { query.Next(); });
}

bool TGIS_DbDbx::sqlQueryEof(int32_t _cursor)
{
  // Find is used rather than Cursor, so asking about a number that is not in use does not open it;
  // it just counts as at the end.
  const TGIS_DbxCursor *cursor = cursorDB.Find(_cursor);
  return !cursor || !cursor->myQuery->Active() || cursor->myQuery->Eof();
}

// Statements with "?" markers are not this engine's: values travel as named parameters.
void TGIS_DbDbx::sqlExec(const QString &_command, const TGIS_DbValues &_values)
{
  if (_command.isEmpty())
    return;
  NotifySQLExecute(_command);
  TSQLConnection *connection = Connection();
  if (!connection)
    throw GisDbServerError(QStringLiteral("not connected"));
  // Without values the text goes straight to the connection; with values a temporary query binds
  // them by position.
  if (_values.isEmpty()) {
    DbxGuarded([&] { connection->ExecuteDirect(_command); });
    return;
  }
  TSQLQuery statement(connection);
  statement.SetSQL(_command);
  statement.SetPositionalValues(_values);
  DbxGuarded([&] { statement.ExecSQL(); });
}

Variant TGIS_DbDbx::FieldVariant(const TField &field) const
{
  // For BCD columns Size holds the number of decimals, which BuildTableParams likewise reads as
  // the scale; other types pass 0.
  const int16_t scale = IsDbxBcdType(field.DataType) ? int16_t(field.Size) : int16_t(0);
  return GisDbFieldToVariant(GisDbColumnFromOdbc(field.FieldName, field.SqlType, field.DataSize, scale,
                                                 field.AsVariant()),
                             iCodePage(), iOutCodePage());
}

int32_t TGIS_DbDbx::sqlQueryGetFieldIndex(const QString &_name, int32_t _cursor)
{
  const auto field = CursorQuery(_cursor).FindField(_name);
  return field ? field->Index() : -1;
}

Variant TGIS_DbDbx::sqlQueryGetField(const QString &_name, int32_t _cursor)
{
  // A failure, a missing column included, gives an empty Variant, so the caller cannot tell it
  // from a column without a value by an exception.
  try {
    return FieldVariant(*CursorQuery(_cursor).FieldByName(_name));
  } catch (const Exception &) {
    return Variant();
  }
}

Variant TGIS_DbDbx::sqlQueryGetFieldById(int32_t _id, int32_t _cursor)
{
  try {
    const auto field = CursorQuery(_cursor).Field(_id);
    return field ? FieldVariant(*field) : Variant();
  } catch (const Exception &) {
    return Variant();
  }
}

int32_t TGIS_DbDbx::sqlBindField(const QString &_field, int32_t _cursor)
{
  const auto field = CursorQuery(_cursor).FindField(_field);
  if (!field)
    return -1;
  TGIS_DbxCursor &cursor = Cursor(_cursor);
  const std::size_t index = std::size_t(field->Index());
  // The list is indexed by column number. Binding column 4 first makes five entries, and 0 to 3
  // keep an empty name, which rebinding skips.
  if (cursor.bindedFields.size() < index + 1)
    cursor.bindedFields.resize(index + 1);
  cursor.bindedFields[index] = {field, field->FieldName};
  return field->Index();
}

Variant TGIS_DbDbx::sqlGetBindedField(int32_t _field, bool _rebindFields, int32_t _cursor)
{
  TSQLQuery &query = CursorQuery(_cursor);
  TGIS_DbxCursor &cursor = Cursor(_cursor);
  // Fields are found again by name, yet each keeps its place in the list. The number sqlBindField
  // returned therefore stays valid even if the column has moved in the new result. A bound name
  // missing from the new result raises.
  if (_rebindFields)
    for (auto &binded : cursor.bindedFields)
      if (!binded.sName.isEmpty())
        binded.oField = DbxGuarded([&] { return query.FieldByName(binded.sName); });
  if (_field < 0 || std::size_t(_field) >= cursor.bindedFields.size())
    return Variant();
  // A field of an earlier opening of the query has expired: nothing to read until rebound.
  const auto field = cursor.bindedFields[std::size_t(_field)].oField.lock();
  if (!field || query.IsEmpty())
    return Variant();
  return FieldVariant(*field);
}

void TGIS_DbDbx::sqlQueryStructure(const QString &, const QString &_uidName, const TGIS_OnLayerAddField &_OnAddField)
{
  if (!_OnAddField)
    return;
  // The columns come from the result already open on cursor 0; the query text passed in is not run
  // here.
  TSQLQuery &query = CursorQuery(0);
  for (int32_t i = 0; i < query.FieldCount(); ++i) {
    const auto field = query.Field(i);
    for (const TDbxStructureRow &row : kDbxStructure) {
      if (row.type != field->DataType)
        continue;
      _OnAddField(_uidName, field->FieldName, row.fieldType, row.width >= 0 ? row.width : field->Size, row.decimals,
                  true, 0);
      break;
    }
  }
}

int32_t TGIS_DbDbx::sqlQueryNameGEOUID(const QString &_field, const QString &_fieldEx, int32_t _cursor)
{
  const TSQLQuery &query = CursorQuery(_cursor);
  // Gives 1 only when the first name is missing and the second is there. When neither exists the
  // answer is 0, as if the first were present.
  return !query.FindField(_field) && query.FindField(_fieldEx) ? 1 : 0;
}

Variant TGIS_DbDbx::sqlQueryGetGEOUID(const QString &_field, int32_t _cursor)
{
  try {
    TGIS_DbxCursor &cursor = Cursor(_cursor);
    // Both overloads share fldUID, so the first lookup after an opening settles the column for the
    // rest of that result, whatever name or index later calls pass.
    if (!cursor.fldUID)
      cursor.fldUID = CursorQuery(_cursor).FieldByName(_field);
    return cursor.fldUID->AsVariant();
  } catch (const Exception &) {
    return Variant(-1);
  }
}

Variant TGIS_DbDbx::sqlQueryGetGEOUID(int32_t _index, int32_t _cursor)
{
  try {
    TGIS_DbxCursor &cursor = Cursor(_cursor);
    if (!cursor.fldUID)
      cursor.fldUID = CursorQuery(_cursor).Field(_index);
    // An index without a field leaves the cache empty and gives -1, the same answer as a failure.
    return cursor.fldUID ? cursor.fldUID->AsVariant() : Variant(-1);
  } catch (const Exception &) {
    return Variant(-1);
  }
}

namespace {

Variant DbxCachedFieldValue(TSQLQuery &query, std::shared_ptr<TField> &cache, const QString &name)
{
  // One guard covers both the lookup and the read. Unlike the GEOUID readers, a missing column
  // raises here instead of giving a default.
  return DbxGuarded([&] {
    if (!cache)
      cache = query.FieldByName(name);
    return cache->AsVariant();
  });
}

} // namespace

Variant TGIS_DbDbx::sqlQueryGetSHAPETYPE(const QString &_field, int32_t _cursor)
{
  return DbxCachedFieldValue(CursorQuery(_cursor), Cursor(_cursor).fldSHAPETYPE, _field);
}

Variant TGIS_DbDbx::sqlQueryGetXMIN(const QString &_field, int32_t _cursor)
{
  return DbxCachedFieldValue(CursorQuery(_cursor), Cursor(_cursor).fldXMIN, _field);
}

Variant TGIS_DbDbx::sqlQueryGetYMIN(const QString &_field, int32_t _cursor)
{
  return DbxCachedFieldValue(CursorQuery(_cursor), Cursor(_cursor).fldYMIN, _field);
}

// Geometry and blobs

std::shared_ptr<TField> TGIS_DbDbx::GeometryField(TGIS_DbxCursor &cursor, const QString &field,
                                                  const QString &fieldEx)
{
  // A non-empty fieldEx takes the place of field. The cursor's query is used as it stands, so
  // callers run CursorQuery first to open the cursor and attach the connection.
  if (!cursor.fldGEOMETRY)
    cursor.fldGEOMETRY = DbxGuarded([&] { return cursor.myQuery->FieldByName(fieldEx.isEmpty() ? field : fieldEx); });
  return cursor.fldGEOMETRY;
}

Variant TGIS_DbDbx::sqlQueryGetGeomVAR(const QString &_field, const QString &_fieldEx, int32_t _cursor, bool)
{
  usedVar = true;
  CursorQuery(_cursor);
  const QByteArray bytes = GeometryField(Cursor(_cursor), _field, _fieldEx)->AsBytes();
  // An empty geometry gives Null and leaves varStore with the previous one.
  if (bytes.isEmpty())
    return Variant::Null();
  varStore = Variant::FromBytes(bytes);
  return varStore;
}

// The bytes stay in an engine-owned buffer until the next geometry read or the engine's end.
const uint8_t *TGIS_DbDbx::sqlQueryGetGeomPtr(const QString &_field, const QString &_fieldEx, int32_t _cursor,
                                              int32_t &_size)
{
  usedVar = false;
  CursorQuery(_cursor);
  currPointer = GeometryField(Cursor(_cursor), _field, _fieldEx)->AsBytes();
  _size = int32_t(currPointer.size());
  // An empty QByteArray still has a non-null data pointer, so emptiness is tested to give nullptr
  // along with a size of 0.
  return currPointer.isEmpty() ? nullptr : reinterpret_cast<const uint8_t *>(currPointer.constData());
}

std::unique_ptr<TGIS_MemoryStream> TGIS_DbDbx::sqlQueryGetBlob(const QString &_name, int32_t _cursor)
{
  TSQLQuery &query = CursorQuery(_cursor);
  const QByteArray bytes = DbxGuarded([&] { return query.FieldByName(_name)->AsBytes(); });
  auto stream = std::make_unique<TGIS_MemoryStream>();
  stream->Write(bytes.constData(), bytes.size());
  // Writing leaves the position at the end, so it is set back for the caller to read from the
  // start.
  stream->SetPosition(0);
  return stream;
}

bool TGIS_DbDbx::sqlQueryGeometryIsText(int32_t _cursor)
{
  // The answer rests on the cached geometry field, so it is false until a geometry has been read
  // since the query was opened.
  const TGIS_DbxCursor *cursor = cursorDB.Find(_cursor);
  if (!cursor || !cursor->fldGEOMETRY)
    return false;
  const TFieldType type = cursor->fldGEOMETRY->DataType;
  return type == ftString || type == ftFixedChar || type == ftWideString;
}

// Table slots

void TGIS_DbDbx::sqlTableOpenRead(int32_t _id, const QString &_query)
{
  TSQLQuery &slot = SlotQuery(_id);
  NotifySQLExecute(_query);
  slot.SetSQL(_query);
  DbxGuarded([&] { slot.Open(); });
}

namespace {

// PostgreSQL's numbered markers ("$1", outside quotes) name the slot's parameter definitions by
// position, as the columns of its table come: each becomes that definition's ":NAME" marker, so
// that its value is bound by name like every other. A number without a definition stays.
QString DbxNamedNumberedMarkers(const QString &query, const TParams &definitions)
{
  if (!query.contains(QLatin1Char('$')))
    return query;
  QString result;
  QChar quote;
  // With definitions UID and NAME, "SET NAME=$2 WHERE UID=$1" becomes "SET NAME=:NAME WHERE
  // UID=:UID". A doubled quote inside a literal closes and reopens it, so the scan stays in step.
  // A "$" right after a letter, digit or underscore is part of an identifier and is left alone.
  for (qsizetype i = 0; i < query.size(); ++i) {
    const QChar c = query[i];
    if (!quote.isNull()) {
      if (c == quote)
        quote = QChar();
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      quote = c;
    } else if (c == QLatin1Char('$') && i + 1 < query.size() && query[i + 1].isDigit() &&
               (i == 0 || !(query[i - 1].isLetterOrNumber() || query[i - 1] == QLatin1Char('_')))) {
      // All digits are taken together, so "$12" is not read as "$1" followed by 2. A number too
      // large for an int converts to 0 and stays as written.
      qsizetype end = i + 1;
      while (end < query.size() && query[end].isDigit())
        ++end;
      const int number = query.mid(i + 1, end - i - 1).toInt();
      if (number >= 1 && number <= definitions.Count()) {
        result += QLatin1Char(':') + definitions[number - 1].Name;
        // The loop's own increment then steps to the first character after the number.
        i = end - 1;
        continue;
      }
    }
    result += c;
  }
  return result;
}

} // namespace

void TGIS_DbDbx::PrepareSlotText(int32_t id, const QString &query, bool missingRaises)
{
  TSQLQuery &slot = SlotQuery(id);
  // The same text keeps the statement and its parameters' definitions; another replaces both.
  slot.SetSQL(DbxNamedNumberedMarkers(query, SlotParams(id)) + QStringLiteral("\r\n"));
  NotifySQLExecute(query);
  TParams &definitions = SlotParams(id);
  TParams &params = slot.Params();
  for (int32_t i = 0; i < params.Count(); ++i) {
    TParam &param = params[i];
    // With no definitions an append leaves its parameters untyped. An open for writing raises at
    // its first parameter instead, so a statement with parameters needs sqlUpdateStart before it.
    // The ParamByName call below serves only to raise the error for the missing name.
    if (definitions.Count() > 0 || missingRaises) {
      TParam *definition = definitions.FindParam(param.Name);
      if (definition)
        param.Assign(*definition);
      else if (missingRaises)
        DbxGuarded([&]() -> void { definitions.ParamByName(param.Name); });
    }
    // A definition may carry the value of the row BuildTableParams read. Clearing it keeps a
    // column that is never set from being posted with that row's value.
    param.Clear();
  }
}

void TGIS_DbDbx::sqlTableAppend(int32_t _id, const QString &_query)
{
  PrepareSlotText(_id, _query, false);
}

void TGIS_DbDbx::sqlTableOpenWrite(int32_t _id, const QString &_query)
{
  PrepareSlotText(_id, _query, true);
}

void TGIS_DbDbx::sqlTablePost(int32_t _id)
{
  NotifySQLExecute(QStringLiteral(" Post table ") + QString::number(_id));
  TSQLQuery &slot = SlotQuery(_id);
  // Values are not cleared here, so when the slot is posted again for another row, each parameter
  // should be set anew or the slot prepared again.
  DbxGuarded([&] { slot.ExecSQL(); });
}

bool TGIS_DbDbx::sqlTablePrepared(int32_t _id)
{
  // sqlTableClose puts in a query without text, so a closed slot counts as not prepared.
  return !SlotQuery(_id).SQL().isEmpty();
}

bool TGIS_DbDbx::sqlTableEof(int32_t _id)
{
  TSQLQuery &slot = SlotQuery(_id);
  if (!slot.Active())
    return true;
  if (!slot.Eof())
    return false;
  // Reaching the end closes the slot as a side effect: its rows can no longer be read, and further
  // calls answer True because it is no longer active.
  sqlTableClose(_id);
  return true;
}

void TGIS_DbDbx::sqlTableClose(int32_t _id)
{
  // A slot number out of range is ignored here, whereas SlotQuery raises for it.
  if (_id < 0 || std::size_t(_id) >= myTable.size())
    return;
  myTable[std::size_t(_id)] = std::make_unique<TSQLQuery>(Connection());
}

Variant TGIS_DbDbx::sqlTableGetField(int32_t _id, const QString &_name)
{
  TSQLQuery &slot = SlotQuery(_id);
  return DbxGuarded([&] { return slot.FieldByName(_name)->AsVariant(); });
}

QString TGIS_DbDbx::FormatTextValue(const QString &_text, int32_t _width) const
{
  if (_text.isEmpty())
    return _text;
  // With width 3, O'Neil gives O'N outside text-parameter mode and the uncut O''Neil in it. Quotes
  // around the value are not added.
  if (UseTextParameters()) {
    QString doubled = _text;
    return doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
  }
  return _width >= 0 ? _text.left(_width) : _text;
}

void TGIS_DbDbx::sqlTableSetField(int32_t _id, const QString &_name, const Variant &_val, int32_t)
{
  if (_name.isEmpty())
    return;
  TSQLQuery &slot = SlotQuery(_id);
  TParam &param = DbxGuarded([&]() -> TParam & { return slot.ParamByName(_name); });
  const bool textMode = UseTextParameters();
  DbxGuarded([&] {
    // The kind of the value picks the conversion: doubles, booleans and texts are adapted to the
    // parameter, and anything else is assigned as it is.
    switch (GisVarKind(_val)) {
    case 7:
    case 8: {
      const double value = GisVarToDouble(_val);
      DbxAssignChecked(param, Variant(IsMySql() ? DbxMySqlDouble(value) : value));
      break;
    }
    case 10: {
      // Only a parameter declared Boolean takes the value itself; for any other type it becomes
      // "Y" or "N".
      if (param.DataType == ftBoolean) {
        DbxAssignChecked(param, _val);
        break;
      }
      const QString flag = GisVarToBoolean(_val) ? QStringLiteral("Y") : QStringLiteral("N");
      try {
        DbxAssignChecked(param, Variant(flag));
      } catch (const Exception &) {
        // A parameter that cannot take the text takes it as a text parameter.
        param.DataType = ftString;
        param.Value = Variant(flag);
      }
      break;
    }
    case 11:
    case 12: {
      const QString text = _val.AsString();
      switch (param.DataType) {
      case ftOraClob:
        // The type is changed first so that the text is bound as a string, which limits it to 4000
        // characters: of 5000 the last 1000 are dropped.
        param.DataType = ftString;
        DbxAssignChecked(param, Variant(text.left(kDbxOraClobChars)));
        break;
      // These types take the whole text; it is not cut to the parameter's size.
      case ftBlob:
      case ftMemo:
      case ftWideMemo:
        DbxAssignChecked(param, Variant(text));
        break;
      // A parameter of size 10 takes the first 10 characters of a 12-character text, or all 12 in
      // text-parameter mode.
      default:
        // Bound values are never escaped; a parameter without a declared size takes any length.
        DbxAssignChecked(param, Variant(textMode || param.Size <= 0 ? text : text.left(param.Size)));
        break;
      }
      break;
    }
    default:
      DbxAssignChecked(param, _val);
      break;
    }
  });
}

void TGIS_DbDbx::sqlTableSetBlob(int32_t _id, const QString &_name, const Variant &_data, TGIS_MemoryStream *_blob)
{
  TSQLQuery &slot = SlotQuery(_id);
  TParam &param = DbxGuarded([&]() -> TParam & { return slot.ParamByName(_name); });
  // The stream comes first, then a byte array, then any other value as UTF-8 text; an empty or
  // Null value leaves no bytes. The stream is copied whole whatever its position, so the caller
  // may free it after the call.
  QByteArray bytes;
  if (_blob)
    bytes = QByteArray(static_cast<const char *>(_blob->Memory()), qsizetype(_blob->Size()));
  else if (_data.IsByteArray())
    bytes = _data.Bytes();
  else if (!_data.IsEmpty() && !_data.IsNull())
    bytes = DbxGuarded([&] { return _data.AsString().toUtf8(); });
  // The blob type is set here whatever type the definition gave the parameter.
  param.LoadFromBytes(bytes, IsOracle() ? ftOraBlob : ftBlob);
}

void TGIS_DbDbx::BuildTableParams(int32_t _id)
{
  TParams &definitions = SlotParams(_id);
  // Definitions of a previous table are dropped first. The new ones follow the column order, which
  // is what the numbered "$1" markers count on.
  definitions.Clear();
  TSQLQuery &slot = SlotQuery(_id);
  for (int32_t i = 0; i < slot.FieldCount(); ++i) {
    const auto field = slot.Field(i);
    TParam &param = definitions.CreateParam(field->FieldName, field->DataType);
    param.Bound = true;
    // A BCD column keeps its precision in DataSize and its decimals in Size, and its definition
    // carries no value. Other columns use Size as the length and take the current row's value.
    if (IsDbxBcdType(field->DataType)) {
      param.Size = field->DataSize;
      param.NumericScale = field->Size;
      param.Clear();
    } else {
      param.Size = field->Size;
      param.Value = field->AsVariant();
    }
  }
}

void TGIS_DbDbx::sqlUpdateStart(int32_t _id, const QString &_table)
{
  if (_table.isEmpty())
    return;
  // The text passed as _table is run as a query, only to learn its columns. The slot is closed
  // again on success and on failure alike, while the definitions stay for the statement prepared
  // next. An empty text leaves earlier definitions untouched.
  try {
    sqlTableOpenRead(_id, _table);
    BuildTableParams(_id);
  } catch (...) {
    sqlTableClose(_id);
    throw;
  }
  sqlTableClose(_id);
}

void TGIS_DbDbx::cursorOpen(int32_t _cursor)
{
  // Opening a number already in use replaces its record, so its rows, cached fields and bindings
  // are lost. A negative number is ignored, and Find then returns nullptr.
  cursorDB.Open(_cursor);
  if (TGIS_DbxCursor *cursor = cursorDB.Find(_cursor))
    cursor->myQuery = std::make_unique<TSQLQuery>(Connection());
}

void TGIS_DbDbx::cursorClose(int32_t _cursor)
{
  // Later use of the number through Cursor opens it afresh.
  cursorDB.Close(_cursor);
}
