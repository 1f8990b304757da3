/*
 * Runs one SQL statement through an ODBC connection and hands its rows out as text, one row at a
 * time. Open rewrites the named parameters to markers, prepares, binds and executes, then calls
 * Next to load the first row. Next reads the whole row into FRow, so FieldAsString never touches
 * the driver. Command text and parameter values must be set before Open, which copies the values
 * into the statement.
 */
#include "platform/db/OdbcDataSet.h"

#include "platform/db/Connection.h"
#include "platform/db/OdbcConnection.h"
#include "platform/db/OdbcHandles.h"

#include <vector>

// The statement of an open data set and the bound parameter texts, which must outlive execution.
struct TOdbcStatement
{
  explicit TOdbcStatement(void *ADbc) : Statement(ADbc) {}
  TOdbcStatementHandle Statement;
  std::vector<std::u16string> Values;
  std::vector<SQLLEN> Lengths;
  SQLSMALLINT Columns = 0;
};

// Copies the text character by character while tracking the quote that is open. "a = :x AND b =
// ':y'" gives "a = ? AND b = ':y'" with the one name x. A name used twice yields two markers and
// two entries, so names and markers always pair by position.
QString OdbcPositionalSQL(const QString &ASQL, QStringList &ANames)
{
  ANames.clear();
  QString result;
  QChar quote;
  for (qsizetype i = 0; i < ASQL.size(); ++i) {
    const QChar c = ASQL[i];
    if (!quote.isNull()) {
      // A doubled quote inside a literal closes it and reopens it at once, so 'it''s :x' is copied
      // whole.
      result += c;
      if (c == quote)
        quote = QChar();
      continue;
    }
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
      quote = c == QLatin1Char('[') ? QLatin1Char(']') : c;
      result += c;
      continue;
    }
    // A cast ("value::integer") is no parameter.
    if (c == QLatin1Char(':') && i + 1 < ASQL.size() && ASQL[i + 1] == QLatin1Char(':')) {
      result += QStringLiteral("::");
      ++i;
      continue;
    }
    // A colon followed by a digit, a blank or the end of the text falls through and is copied.
    if (c == QLatin1Char(':') && i + 1 < ASQL.size() && (ASQL[i + 1].isLetter() || ASQL[i + 1] == QLatin1Char('_'))) {
      qsizetype end = i + 1;
      while (end < ASQL.size() && (ASQL[end].isLetterOrNumber() || ASQL[end] == QLatin1Char('_')))
        ++end;
      ANames << ASQL.mid(i + 1, end - i - 1);
      result += QLatin1Char('?');
      // The loop's own increment then lands on the first character after the name.
      i = end - 1;
      continue;
    }
    result += c;
  }
  return result;
}

TOdbcDataSet::TOdbcDataSet(TOdbcConnection *AConnection) : FConnection(AConnection) {}

// Defined here because the unique_ptr member needs the complete TOdbcStatement to delete it.
TOdbcDataSet::~TOdbcDataSet() = default;

void TOdbcDataSet::SetCommandText(const QString &ASQL)
{
  Close();
  FSQL = ASQL;
}

void TOdbcDataSet::SetParamValue(const QString &AName, const QString &AValue)
{
  const qsizetype index = FParamNames.indexOf(AName, Qt::CaseInsensitive);
  if (index >= 0) {
    FParamValues[index] = AValue;
  } else {
    FParamNames << AName;
    FParamValues << AValue;
  }
}

void TOdbcDataSet::Open()
{
  // The new statement stays local until it has executed, so a throw on the way leaves the data set
  // closed, with Eof true.
  Close();
  FConnection->Open();
  auto statement = std::make_unique<TOdbcStatement>(FConnection->DbcHandle());
  SQLHSTMT handle = statement->Statement.Handle;
  QStringList names;
  const std::u16string sql = OdbcPositionalSQL(FSQL, names).toStdU16String();
  // Binding stores the address of each text and length, and the driver reads them at SQLExecute.
  // Without the reservation a growing vector would move its strings and leave earlier bindings
  // pointing at freed memory.
  statement->Values.reserve(names.size());
  statement->Lengths.resize(names.size());
  if (!SQL_SUCCEEDED(SQLPrepareW(handle, reinterpret_cast<SQLWCHAR *>(const_cast<char16_t *>(sql.c_str())),
                                 SQLINTEGER(sql.size()))))
    throw EDatabaseError(OdbcDiagnostics(SQL_HANDLE_STMT, handle));
  for (qsizetype i = 0; i < names.size(); ++i) {
    const qsizetype index = FParamNames.indexOf(names[i], Qt::CaseInsensitive);
    if (index < 0)
      throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(names[i]));
    statement->Values.push_back(FParamValues[index].toStdU16String());
    std::u16string &value = statement->Values.back();
    statement->Lengths[i] = SQLLEN(value.size() * sizeof(char16_t));
    // Markers count from 1. The column size is in characters and at least 1, since a size of 0 may
    // be refused for an empty text, while the length is in bytes: "abc" binds with 3 and 6.
    const SQLRETURN rc =
        SQLBindParameter(handle, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                         std::max<SQLULEN>(value.size(), 1), 0, value.data(), statement->Lengths[i], &statement->Lengths[i]);
    if (!SQL_SUCCEEDED(rc))
      throw EDatabaseError(OdbcDiagnostics(SQL_HANDLE_STMT, handle));
  }
  if (!SQL_SUCCEEDED(SQLExecute(handle)))
    throw EDatabaseError(OdbcDiagnostics(SQL_HANDLE_STMT, handle));
  // Columns is 0 for a statement without a result set, and Next then stops before fetching.
  SQLNumResultCols(handle, &statement->Columns);
  FStatement = std::move(statement);
  Next();
}

void TOdbcDataSet::Close()
{
  FStatement.reset();
  FEof = true;
  FRow.clear();
}

void TOdbcDataSet::Next()
{
  FRow.clear();
  FEof = true;
  if (!FStatement || FStatement->Columns == 0)
    return;
  SQLHSTMT handle = FStatement->Statement.Handle;
  if (!SQL_SUCCEEDED(SQLFetch(handle)))
    return;
  for (SQLUSMALLINT column = 1; column <= FStatement->Columns; ++column) {
    QString value;
    SQLWCHAR buffer[512];
    // A long value arrives in pieces, each call continuing where the last one stopped. With 1200
    // characters the pieces are 511, 511 and 178; the last returns plain SQL_SUCCESS and ends the
    // loop. NULL leaves the value empty.
    for (;;) {
      SQLLEN indicator = 0;
      const SQLRETURN rc = SQLGetData(handle, column, SQL_C_WCHAR, buffer, sizeof(buffer), &indicator);
      if (!SQL_SUCCEEDED(rc) || indicator == SQL_NULL_DATA)
        break;
      // One unit of the buffer goes to the terminator. The indicator gives the bytes left before
      // this call, not those delivered, so it is capped at what fits.
      const qsizetype available = qsizetype(std::size(buffer)) - 1;
      const qsizetype length = indicator == SQL_NO_TOTAL || indicator / qsizetype(sizeof(SQLWCHAR)) > available
                                   ? available
                                   : indicator / qsizetype(sizeof(SQLWCHAR));
      value += OdbcWideToString(buffer, length);
      if (rc != SQL_SUCCESS_WITH_INFO)
        break;
    }
    FRow << value;
  }
  FEof = false;
}

QString TOdbcDataSet::FieldAsString(int AIndex) const
{
  return AIndex >= 0 && AIndex < FRow.size() ? FRow[AIndex] : QString();
}
