/*
 * Runs one prepared ODBC statement from text to rows. Prepare refuses texts of several statements,
 * opens the connection and leaves a statement handle; Execute binds the values to it and passes on
 * to Reexecute, which runs it and has Describe list the result columns. Fetch then reads each row
 * whole into FRow through ReadColumn, and Value and ActualSize look only at that copy. The bound
 * parameter bytes stay in the private part between runs, because the driver reads them at each
 * execution and not when they are bound.
 */
#include "platform/db/OdbcCommand.h"

#include "platform/db/Connection.h"
#include "platform/db/OdbcConnection.h"
#include "platform/db/OdbcDataSet.h"
#include "platform/db/OdbcHandles.h"
#include "platform/rtl/DateTime.h"

#include <QByteArray>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Values are read in parts: a first of this many bytes, then (long values) parts of a megabyte.
constexpr SQLLEN kFirstChunkBytes = 1 << 14;
// A buffer that has grown to this size is not shrunk, so later columns and rows of the statement
// start with the large part at once.
constexpr SQLLEN kChunkBytes = 1 << 20;

// One bound parameter: its bytes and length indicator must live until the statement ran.
struct TOdbcParam
{
  // The driver is given the address of these bytes and of the indicator, so neither may move or
  // change between binding and execution.
  QByteArray Data;
  SQLLEN Indicator = 0;
};

bool IsBinaryType(int sqlType)
{
  return sqlType == SQL_BINARY || sqlType == SQL_VARBINARY || sqlType == SQL_LONGVARBINARY;
}

// An exact number's text: a 64-bit integer when it has no places and fits, else a double (values
// of numeric(38) beyond 64 bits among them).
Variant ExactNumber(const QByteArray &text, int16_t digits)
{
  // Blanks around the digits are cut first. "42" without places becomes the integer 42, "12.50"
  // with two places the double 12.5, and 9223372036854775808, one beyond the 64-bit range, falls
  // through to the double.
  const QByteArray trimmed = text.trimmed();
  if (digits == 0) {
    bool ok = false;
    const qlonglong value = trimmed.toLongLong(&ok);
    if (ok)
      return Variant(int64_t(value));
  }
  bool ok = false;
  const double value = trimmed.toDouble(&ok);
  // Text that is no number at all is handed on as text, so the value is not lost.
  return ok ? Variant(value) : Variant(QString::fromLatin1(trimmed));
}

TDateTime FromTimestamp(const SQL_TIMESTAMP_STRUCT &stamp)
{
  // A date that cannot be encoded counts as day zero, which leaves the time of day alone as the
  // value.
  TDateTime date = 0;
  TDateTime time = 0;
  if (!TryEncodeDate(stamp.year, stamp.month, stamp.day, date))
    date = 0;
  TryEncodeTime(stamp.hour, stamp.minute, stamp.second, int(stamp.fraction / 1000000), time);
  // The fraction of a TDateTime counts away from zero, also before day zero. Day -1 at 06:00 is
  // therefore -1 - 0.25 = -1.25, where adding would give -0.75.
  return date < 0 ? date - time : date + time;
}

SQL_TIMESTAMP_STRUCT ToTimestamp(TDateTime value)
{
  int year, month, day, hour, minute, second, millisecond;
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, minute, second, millisecond);
  SQL_TIMESTAMP_STRUCT stamp{};
  stamp.year = SQLSMALLINT(year);
  stamp.month = SQLUSMALLINT(month);
  stamp.day = SQLUSMALLINT(day);
  stamp.hour = SQLUSMALLINT(hour);
  stamp.minute = SQLUSMALLINT(minute);
  stamp.second = SQLUSMALLINT(second);
  // ODBC counts the fraction in nanoseconds: 123 milliseconds become 123000000. FromTimestamp
  // divides by the same factor and so drops everything finer than a millisecond.
  stamp.fraction = SQLUINTEGER(millisecond) * 1000000u;
  return stamp;
}

template <typename T>
QByteArray BytesOf(const T &value)
{
  // The bytes are copied into an array that owns them, so the caller may pass a temporary and
  // still bind the result.
  return QByteArray(reinterpret_cast<const char *>(&value), sizeof(T));
}

} // namespace

// Walks the text once, stepping over comments and quoted parts, and fails at the first character
// of substance after a ";". "SELECT 1; -- done" passes, "SELECT 1; SELECT 2" fails at the second
// S, and so does "SELECT 1;;", as the second ";" counts as substance too.
bool OdbcIsSingleStatement(const QString &ASQL)
{
  bool ended = false;  // a ";" was seen outside quotes and comments
  const qsizetype n = ASQL.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = ASQL[i];
    if (c == QLatin1Char('-') && i + 1 < n && ASQL[i + 1] == QLatin1Char('-')) {
      while (i < n && ASQL[i] != QLatin1Char('\n'))
        ++i;
      continue;
    }
    if (c == QLatin1Char('/') && i + 1 < n && ASQL[i + 1] == QLatin1Char('*')) {
      const qsizetype end = ASQL.indexOf(QStringLiteral("*/"), i + 2);
      // The index is left on the "/" that ends the comment and the loop steps past it. A comment
      // that is not closed swallows the rest of the text.
      i = end < 0 ? n : end + 1;
      continue;
    }
    if (c.isSpace())
      continue;
    // This test stands before the one for ";" and the one for quotes, so that either of them after
    // the end also counts as a second statement.
    if (ended)
      return false;
    if (c == QLatin1Char(';')) {
      ended = true;
      continue;
    }
    // A bracket closes with its counterpart, the other quotes with themselves. In 'it''s' the scan
    // ends at the second quote, and the third opens a new quoted part at once, so the doubled
    // quote needs no case of its own.
    const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
      // A doubled closing character stays inside; an unclosed quote runs to the end.
      const qsizetype end = ASQL.indexOf(close, i + 1);
      i = end < 0 ? n : end;
    }
  }
  return true;
}

struct TOdbcCommand::TPrivate
{
  // Empty until a text was prepared, and again after a failed Prepare; Prepared tests just this.
  std::unique_ptr<TOdbcStatementHandle> Statement;
  // Sized once per Execute before the first binding, because growing it later would move the
  // indicators the driver points to.
  std::vector<TOdbcParam> Params;
  // Set by Describe when the statement gave columns. Fetch and CloseCursor leave the handle alone
  // without it.
  bool HasResult = false;
  bool OnRow = false;
  std::vector<char> Buffer;

  SQLHSTMT Handle() const { return Statement ? Statement->Handle : SQL_NULL_HSTMT; }
};

TOdbcCommand::TOdbcCommand(TOdbcConnection &AConnection) : FConnection(AConnection), d(std::make_unique<TPrivate>())
{
}

TOdbcCommand::~TOdbcCommand() = default;

// Call it directly after the failed ODBC call: the next call on the same handle replaces the
// diagnostics that are read here.
void TOdbcCommand::Raise() const
{
  const QString text = d->Statement ? OdbcDiagnostics(SQL_HANDLE_STMT, d->Handle()) : QString();
  throw EDatabaseError(text.isEmpty() ? QStringLiteral("The statement failed.") : text);
}

bool TOdbcCommand::Prepared() const
{
  return d->Statement != nullptr;
}

void TOdbcCommand::Prepare(const QString &ASQL)
{
  // The old statement and everything read from it go first, so a failure further down leaves the
  // command unprepared and not with a former statement under the new text.
  d->Statement.reset();
  d->HasResult = d->OnRow = false;
  FColumns.clear();
  FRow.clear();
  FSQL = ASQL;
  // Checked before the connection is opened, so a refused text costs no login.
  if (!OdbcIsSingleStatement(ASQL))
    throw EDatabaseError(QStringLiteral("A statement text may hold one statement only."));
  FConnection.Open();
  auto statement = std::make_unique<TOdbcStatementHandle>(FConnection.DbcHandle());
  if (statement->Handle == SQL_NULL_HSTMT)
    throw EDatabaseError(OdbcDiagnostics(SQL_HANDLE_DBC, FConnection.DbcHandle()));
  d->Statement = std::move(statement);
  const std::u16string text = ASQL.toStdU16String();
  if (!SQL_SUCCEEDED(SQLPrepareW(d->Handle(), reinterpret_cast<SQLWCHAR *>(const_cast<char16_t *>(text.c_str())),
                                 SQLINTEGER(text.size())))) {
    // The message has to be fetched before the handle is released, since the diagnostics belong to
    // the handle.
    const QString message = OdbcDiagnostics(SQL_HANDLE_STMT, d->Handle());
    d->Statement.reset();
    throw EDatabaseError(message.isEmpty() ? QStringLiteral("The statement cannot be prepared.") : message);
  }
}

void TOdbcCommand::PrepareNamed(const QString &ASQL)
{
  QStringList names;
  // The names come back in the order of the markers, which is the order Execute expects for its
  // values.
  const QString positional = OdbcPositionalSQL(ASQL, names);
  Prepare(positional);
  FParamNames = names;
}

void TOdbcCommand::Execute(const TOdbcValues &AValues)
{
  if (!d->Statement)
    throw EDatabaseError(QStringLiteral("The statement is not prepared."));
  // The order matters here: the cursor is closed and the old bindings are dropped before the
  // parameter list is replaced, as the handle would otherwise still point into freed memory.
  CloseCursor();
  SQLHSTMT handle = d->Handle();
  SQLFreeStmt(handle, SQL_RESET_PARAMS);
  d->Params.assign(std::size_t(AValues.size()), TOdbcParam());
  for (qsizetype i = 0; i < AValues.size(); ++i) {
    const Variant &value = AValues.at(i);
    TOdbcParam &param = d->Params[std::size_t(i)];
    // A wide text is the default. The cases below change it where needed, and a Null goes out as a
    // text parameter whose indicator alone says that there is no value.
    SQLSMALLINT cType = SQL_C_WCHAR;
    SQLSMALLINT sqlType = SQL_WVARCHAR;
    SQLULEN size = 1;
    SQLSMALLINT digits = 0;
    switch (value.VarType()) {
    case varEmpty:
    case varNull:
      param.Indicator = SQL_NULL_DATA;
      break;
    case varBoolean:
      cType = SQL_C_BIT;
      sqlType = SQL_BIT;
      param.Data = BytesOf<unsigned char>(value.AsBoolean() ? 1 : 0);
      break;
    case varShortInt:
    case varByte:
    case varSmallint:
    case varWord:
    case varInteger:
      cType = SQL_C_SLONG;
      sqlType = SQL_INTEGER;
      size = 10;
      param.Data = BytesOf<SQLINTEGER>(value.AsInteger());
      break;
    case varLongWord:
    case varInt64:
      cType = SQL_C_SBIGINT;
      sqlType = SQL_BIGINT;
      size = 19;
      param.Data = BytesOf<SQLBIGINT>(value.AsInt64());
      break;
    case varSingle:
    case varDouble:
    case varCurrency:
      cType = SQL_C_DOUBLE;
      sqlType = SQL_DOUBLE;
      size = 15;
      param.Data = BytesOf<double>(value.AsDouble());
      break;
    case varDate:
      cType = SQL_C_TYPE_TIMESTAMP;
      sqlType = SQL_TYPE_TIMESTAMP;
      // The width of a timestamp with three decimals, yyyy-mm-dd hh:mm:ss.mmm, which matches the
      // milliseconds ToTimestamp keeps.
      size = 23;
      digits = 3;
      param.Data = BytesOf(ToTimestamp(value.AsDateTime()));
      break;
    case varByteArray:
      cType = SQL_C_BINARY;
      sqlType = SQL_LONGVARBINARY;
      param.Data = value.Bytes();
      // The declared size is at least 1, also for an empty array; the indicator still tells the
      // true length of 0.
      size = SQLULEN(std::max<qsizetype>(param.Data.size(), 1));
      break;
    default:
      // An unsigned value goes out as a signed 64-bit integer while it fits. From
      // 9223372036854775808 on it takes the text path below, which keeps all its digits.
      if (value.VarType() == varUInt64 && value.AsUInt64() <= uint64_t(std::numeric_limits<int64_t>::max())) {
        cType = SQL_C_SBIGINT;
        sqlType = SQL_BIGINT;
        size = 19;
        param.Data = BytesOf<SQLBIGINT>(SQLBIGINT(value.AsUInt64()));
        break;
      }
      {
        const QString text = value.AsString();
        // Drivers pass texts on as C strings: a NUL would silently end the stored text there.
        if (text.contains(QChar(0)))
          throw EDatabaseError(QStringLiteral("Parameter %1 holds a NUL character, which a text cannot store.")
                                   .arg(i + 1));
        param.Data = QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        // The size counts UTF-16 units while the data holds bytes: "abc" has size 3 and 6 bytes. A
        // text of 4000 units is still bound as the short type, one of 4001 as the long type.
        size = SQLULEN(std::max<qsizetype>(text.size(), 1));
        // Drivers keep long texts apart from short ones.
        if (text.size() > 4000)
          sqlType = SQL_WLONGVARCHAR;
      }
      break;
    }
    // The indicator is the length in bytes, so no terminator is needed. The Null marker set above
    // must not be overwritten by the length 0 of its empty data.
    if (param.Indicator != SQL_NULL_DATA)
      param.Indicator = SQLLEN(param.Data.size());
    // An empty buffer still needs an address.
    if (param.Data.isEmpty())
      param.Data.reserve(2);
    // ODBC numbers parameters from 1. The call stores the two addresses only; the values are read
    // when SQLExecute runs.
    const SQLRETURN rc = SQLBindParameter(handle, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, cType, sqlType, size, digits,
                                          param.Data.data(), SQLLEN(param.Data.size()), &param.Indicator);
    if (!SQL_SUCCEEDED(rc))
      Raise();
  }
  FValues = AValues;
  Reexecute();
}

// Nothing is bound here: the handle still points to the parameters of the last Execute, and the
// driver reads them again. The cursor has to be closed first, since a statement with an open
// result cannot be executed.
void TOdbcCommand::Reexecute()
{
  if (!d->Statement)
    throw EDatabaseError(QStringLiteral("The statement is not prepared."));
  CloseCursor();
  CheckStatementFault();
  const SQLRETURN rc = SQLExecute(d->Handle());
  // SQL_NO_DATA is the answer of an UPDATE or DELETE that matched no row, which is a success.
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
    Raise();
  SQLLEN rows = -1;
  if (!SQL_SUCCEEDED(SQLRowCount(d->Handle(), &rows)))
    rows = -1;
  FRowCount = rows;
  Describe();
}

void TOdbcCommand::Describe()
{
  FColumns.clear();
  SQLSMALLINT count = 0;
  SQLNumResultCols(d->Handle(), &count);
  // A statement without columns, such as an INSERT, leaves the list empty, and Fetch then returns
  // false without asking the driver.
  d->HasResult = count > 0;
  for (SQLUSMALLINT c = 1; c <= count; ++c) {
    SQLWCHAR name[256] = {};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
    if (!SQL_SUCCEEDED(SQLDescribeColW(d->Handle(), c, name, SQLSMALLINT(std::size(name)), &nameLength, &type, &size,
                                       &digits, &nullable)))
      Raise();
    TOdbcColumn column;
    // The driver reports the full length even when the name was cut to the buffer. A name of 300
    // units is therefore read as the 255 that fit beside the terminator.
    column.Name = OdbcWideToString(name, std::min<qsizetype>(nameLength, qsizetype(std::size(name)) - 1));
    column.SqlType = type;
    // A size beyond the signed range is stored as -1 and not as some wrapped number.
    column.Size = size > SQLULEN(std::numeric_limits<int64_t>::max()) ? -1 : int64_t(size);
    column.Digits = digits;
    FColumns << column;
  }
}

void TOdbcCommand::CloseCursor()
{
  // Closing drops the pending rows but keeps the prepared text and the bindings, which is what
  // lets Reexecute follow.
  if (d->Statement && d->HasResult)
    SQLFreeStmt(d->Handle(), SQL_CLOSE);
  d->HasResult = false;
  d->OnRow = false;
  FRow.clear();
}

bool TOdbcCommand::Fetch()
{
  // The old row is cleared before anything can fail or end, so Value gives an empty variant after
  // the last row.
  FRow.clear();
  d->OnRow = false;
  if (!d->Statement || !d->HasResult)
    return false;
  const SQLRETURN rc = SQLFetch(d->Handle());
  if (rc == SQL_NO_DATA)
    return false;
  if (!SQL_SUCCEEDED(rc))
    Raise();
  // The columns are read from left to right, because many drivers hand out data in ascending order
  // only.
  for (int c = 0; c < FColumns.size(); ++c)
    FRow << ReadColumn(c);
  d->OnRow = true;
  return true;
}

Variant TOdbcCommand::ReadColumn(int AColumn)
{
  SQLHSTMT handle = d->Handle();
  const SQLUSMALLINT number = SQLUSMALLINT(AColumn + 1);
  const TOdbcColumn &column = FColumns.at(AColumn);
  SQLLEN indicator = 0;
  // SQL_NO_DATA passes, as the loop for long values below needs it as its end signal.
  const auto check = [&](SQLRETURN rc) {
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
      Raise();
    return rc;
  };
  switch (column.SqlType) {
  case SQL_SMALLINT:
  case SQL_INTEGER:
  case SQL_TINYINT: {
    // For a NULL the driver sets only the indicator and leaves the value alone, so the indicator
    // decides in each of these cases before the value is used.
    SQLINTEGER value = 0;
    check(SQLGetData(handle, number, SQL_C_SLONG, &value, 0, &indicator));
    return indicator == SQL_NULL_DATA ? Variant::Null() : Variant(int32_t(value));
  }
  case SQL_BIGINT: {
    SQLBIGINT value = 0;
    check(SQLGetData(handle, number, SQL_C_SBIGINT, &value, 0, &indicator));
    return indicator == SQL_NULL_DATA ? Variant::Null() : Variant(int64_t(value));
  }
  case SQL_REAL:
  case SQL_FLOAT:
  case SQL_DOUBLE: {
    double value = 0;
    check(SQLGetData(handle, number, SQL_C_DOUBLE, &value, 0, &indicator));
    return indicator == SQL_NULL_DATA ? Variant::Null() : Variant(value);
  }
  case SQL_BIT: {
    unsigned char value = 0;
    check(SQLGetData(handle, number, SQL_C_BIT, &value, 0, &indicator));
    return indicator == SQL_NULL_DATA ? Variant::Null() : Variant(value != 0);
  }
  case SQL_DECIMAL:
  case SQL_NUMERIC: {
    // Read as text because a double would round long numbers before ExactNumber could choose the
    // fitting type.
    char text[128] = {};
    check(SQLGetData(handle, number, SQL_C_CHAR, text, sizeof(text), &indicator));
    return indicator == SQL_NULL_DATA ? Variant::Null() : ExactNumber(QByteArray(text), column.Digits);
  }
  case SQL_TYPE_DATE:
  case SQL_TYPE_TIMESTAMP:
  case SQL_DATE:
  case SQL_TIMESTAMP: {
    // A plain date is asked for as a timestamp too; the conversion gives it a time of midnight.
    SQL_TIMESTAMP_STRUCT value{};
    check(SQLGetData(handle, number, SQL_C_TYPE_TIMESTAMP, &value, sizeof(value), &indicator));
    return indicator == SQL_NULL_DATA ? Variant::Null() : Variant::FromDate(FromTimestamp(value));
  }
  case SQL_TYPE_TIME:
  case SQL_TIME: {
    SQL_TIME_STRUCT value{};
    check(SQLGetData(handle, number, SQL_C_TYPE_TIME, &value, sizeof(value), &indicator));
    TDateTime time = 0;
    TryEncodeTime(value.hour, value.minute, value.second, 0, time);
    return indicator == SQL_NULL_DATA ? Variant::Null() : Variant::FromDate(time);
  }
  default:
    break;
  }
  // Texts (and types of no other kind) as UTF-16, binary values as bytes, both part by part.
  const bool binary = IsBinaryType(column.SqlType);
  const SQLSMALLINT cType = binary ? SQL_C_BINARY : SQL_C_WCHAR;
  // The driver ends each part of a text with a terminator that is not part of the value, so that
  // much room is lost in every part.
  const SQLLEN terminator = binary ? 0 : SQLLEN(sizeof(SQLWCHAR));
  QByteArray bytes;
  // One buffer per statement, grown for long values only.
  std::vector<char> &buffer = d->Buffer;
  if (buffer.size() < std::size_t(kFirstChunkBytes))
    buffer.resize(std::size_t(kFirstChunkBytes));
  bool isNull = false;
  for (;;) {
    const SQLLEN capacity = SQLLEN(buffer.size());
    const SQLRETURN rc = check(SQLGetData(handle, number, cType, buffer.data(), capacity, &indicator));
    if (rc == SQL_NO_DATA)
      break;
    if (indicator == SQL_NULL_DATA) {
      isNull = true;
      break;
    }
    const SQLLEN room = capacity - terminator;
    // The indicator tells what was left before this call, not what arrived. With two-byte units, a
    // text of 10000 units reports 20000 bytes; the first part of 16384 yields 16382, and the
    // second call reports and yields the remaining 3618.
    const SQLLEN got = indicator == SQL_NO_TOTAL || indicator > room ? room : indicator;
    bytes.append(buffer.data(), got);
    // Plain success means the rest of the value fitted; a cut part comes back as success with
    // information, and the loop goes on.
    if (rc == SQL_SUCCESS)
      break;
    // Growing is harmless at this point, as the part just read was already appended to the result.
    if (buffer.size() < std::size_t(kChunkBytes))
      buffer.resize(std::size_t(kChunkBytes));
  }
  if (isNull)
    return Variant::Null();
  if (binary)
    return Variant::FromBytes(bytes);
  return Variant(QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2));
}

int TOdbcCommand::ColumnIndex(const QString &AName) const
{
  // With several columns of the same name the first one is found.
  for (int c = 0; c < FColumns.size(); ++c)
    if (FColumns.at(c).Name.compare(AName, Qt::CaseInsensitive) == 0)
      return c;
  return -1;
}

const Variant &TOdbcCommand::Value(int AColumn) const
{
  // One shared empty variant lets the method return a reference for an index outside the row. A
  // reference into the row itself holds only until the next Fetch, CloseCursor or execution.
  static const Variant empty;
  return AColumn >= 0 && AColumn < FRow.size() ? FRow.at(AColumn) : empty;
}

int64_t TOdbcCommand::ActualSize(int AColumn) const
{
  const Variant &value = Value(AColumn);
  if (value.IsByteArray())
    return value.Bytes().size();
  if (value.IsNull() || value.IsEmpty())
    return 0;
  if (value.IsText())
    return value.AsString().size() * 2;
  // Numbers, booleans and dates all count as 8 bytes, whatever the width of their column.
  return 8;
}
