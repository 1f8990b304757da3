/*
 * Holds one ODBC connection and what is done on it directly: login, nested transactions,
 * statements without rows, and questions to the driver's catalogue. DoConnect builds the
 * environment and connection handles and hands them to FHandles only once the login succeeded, so
 * a present FHandles means a usable connection. Most public methods call Open before they touch
 * the handles, while ending a transaction requires a connection that is already open. Failures are
 * turned into EDatabaseError with the text OdbcDiagnostics gathers from the handle concerned.
 */
#include "platform/db/OdbcConnection.h"

#include "platform/db/OdbcConnectionText.h"
#include "platform/db/OdbcHandles.h"

#include <algorithm>


QString OdbcDiagnostics(short AHandleType, void *AHandle)
{
  QStringList records;
  // Records are numbered from 1, and the first number without a record ends the loop, so a handle
  // without diagnostics gives an empty text.
  for (SQLSMALLINT record = 1;; ++record) {
    SQLWCHAR state[6] = {};
    SQLWCHAR message[1024] = {};
    SQLINTEGER nativeError = 0;
    SQLSMALLINT length = 0;
    const SQLRETURN rc = SQLGetDiagRecW(AHandleType, AHandle, record, state, &nativeError, message,
                                        SQLSMALLINT(std::size(message)), &length);
    if (!SQL_SUCCEEDED(rc))
      break;
    records << QStringLiteral("[%1] %2").arg(OdbcWideToString(state, 5), OdbcWideToString(message, length));
  }
  return records.join(QLatin1Char(' '));
}

TOdbcConnection::TOdbcConnection() = default;

TOdbcConnection::~TOdbcConnection()
{
  // Named with its class because virtual calls no longer reach derived classes while the object is
  // being destroyed.
  TOdbcConnection::DoDisconnect();
}

void *TOdbcConnection::DbcHandle() const
{
  return FHandles ? FHandles->Dbc : nullptr;
}

void TOdbcConnection::DoConnect()
{
  // The handles stay local until the login is through; an exception on the way releases them and
  // leaves FHandles untouched.
  auto handles = std::make_unique<TOdbcHandles>();
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handles->Env)))
    throw EDatabaseError(QStringLiteral("The ODBC environment cannot be created."));
  // The version has to be declared before a connection handle can be allocated from the
  // environment.
  SQLSetEnvAttr(handles->Env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, handles->Env, &handles->Dbc)))
    throw EDatabaseError(OdbcDiagnostics(SQL_HANDLE_ENV, handles->Env));
  // The login timeout takes effect only if it is set before the driver connects. The results are
  // not checked, so a driver that knows neither attribute can still connect.
  SQLSetConnectAttrW(handles->Dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(LoginTimeout)), 0);
  SQLSetConnectAttrW(handles->Dbc, SQL_ATTR_CONNECTION_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(LoginTimeout)),
                     0);
  std::u16string text = OdbcConnectionString().toStdU16String();
  // The driver manager takes a writable, terminated text, hence the copy with a zero at its end.
  std::vector<SQLWCHAR> in(text.begin(), text.end());
  in.push_back(0);
  SQLWCHAR out[1024];
  SQLSMALLINT outLength = 0;
  const SQLRETURN rc = SQLDriverConnectW(handles->Dbc, nullptr, in.data(), SQL_NTS, out, SQLSMALLINT(std::size(out)),
                                         &outLength, SQL_DRIVER_NOPROMPT);
  if (!SQL_SUCCEEDED(rc)) {
    QString message = OdbcDiagnostics(SQL_HANDLE_DBC, handles->Dbc);
    // The driver manager's "not found" names nothing; say which driver or data source it was.
    if (message.contains(QLatin1String("[IM002]")))
      message = OdbcMissingSourceText(OdbcConnectionString()) + QLatin1Char(' ') + message;
    throw EDatabaseError(message.isEmpty() ? QStringLiteral("The connection cannot be opened.") : message);
  }
  handles->Connected = true;
  // A new session begins in autocommit mode, so the depth starts again at 0 along with it.
  FHandles = std::move(handles);
  FTransactionDepth = 0;
}

void TOdbcConnection::DoDisconnect()
{
  FHandles.reset();
  FTransactionDepth = 0;
}

void TOdbcConnection::StartTransaction()
{
  Open();
  // Only the outermost start talks to the driver. The depth grows after the switch succeeded, so a
  // failed start leaves it at 0.
  if (FTransactionDepth == 0 &&
      !SQL_SUCCEEDED(SQLSetConnectAttrW(FHandles->Dbc, SQL_ATTR_AUTOCOMMIT,
                                        reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_AUTOCOMMIT_OFF)), 0)))
    throw EDatabaseError(OdbcDiagnostics(SQL_HANDLE_DBC, FHandles->Dbc));
  ++FTransactionDepth;
}

void TOdbcConnection::Commit()
{
  // Start, Start, Commit, Commit takes the depth through 1, 2 and 1, and only the last Commit
  // reaches the database.
  if (FTransactionDepth > 1) {
    --FTransactionDepth;
    return;
  }
  EndTransaction(SQL_COMMIT);
}

void TOdbcConnection::Rollback()
{
  // The depth is not looked at: an inner rollback also undoes the work of the outer levels, whose
  // own commits then find no transaction of theirs.
  EndTransaction(SQL_ROLLBACK);
}

void TOdbcConnection::EndTransaction(short ACompletion)
{
  if (!GetConnected())
    throw EDatabaseError(QStringLiteral("The connection is closed."));
  // Reset before the outcome is known, so the next StartTransaction begins at the outermost level
  // even after a failure.
  FTransactionDepth = 0;
  const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, FHandles->Dbc, ACompletion);
  // The message is taken before autocommit is switched on again, because that call on the same
  // handle would replace the diagnostics.
  const QString message = SQL_SUCCEEDED(rc) ? QString() : OdbcDiagnostics(SQL_HANDLE_DBC, FHandles->Dbc);
  SQLSetConnectAttrW(FHandles->Dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_AUTOCOMMIT_ON)), 0);
  if (!message.isEmpty())
    throw EDatabaseError(message);
}

bool TOdbcConnection::GetConnected() const
{
  return FHandles && FHandles->Connected;
}

void TOdbcConnection::ExecuteDirect(const QString &ASQL)
{
  Open();
  TOdbcStatementHandle statement(FHandles->Dbc);
  std::u16string text = ASQL.toStdU16String();
  std::vector<SQLWCHAR> sql(text.begin(), text.end());
  sql.push_back(0);
  // The statement handle is local, so it is gone when the method returns or throws, and no result
  // stays open on the connection.
  CheckStatementFault();
  const SQLRETURN rc = SQLExecDirectW(statement.Handle, sql.data(), SQL_NTS);
  // SQL_NO_DATA means that an UPDATE or DELETE matched no row, which is not an error.
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
    throw EDatabaseError(OdbcDiagnostics(SQL_HANDLE_STMT, statement.Handle));
}

namespace {

QString OdbcInfoText(SQLHDBC ADbc, SQLUSMALLINT AInfo)
{
  SQLWCHAR text[256] = {};
  SQLSMALLINT length = 0;
  if (!SQL_SUCCEEDED(SQLGetInfoW(ADbc, AInfo, text, SQLSMALLINT(sizeof(text)), &length)))
    throw EDatabaseError(OdbcDiagnostics(SQL_HANDLE_DBC, ADbc));
  // SQLGetInfoW counts in bytes, not characters: with two-byte units a length of 20 stands for 10.
  return OdbcWideToString(text, length / qsizetype(sizeof(SQLWCHAR)));
}

} // namespace

QString TOdbcConnection::DbmsName()
{
  Open();
  return OdbcInfoText(FHandles->Dbc, SQL_DBMS_NAME);
}

bool TOdbcConnection::HasTable(const QString &ASchema, const QString &ATable)
{
  Open();
  TOdbcStatementHandle statement(FHandles->Dbc);
  std::u16string schemaText = ASchema.toStdU16String();
  std::vector<SQLWCHAR> schema(schemaText.begin(), schemaText.end());
  schema.push_back(0);
  // Every table of the schema, the names compared here: a name given to the catalogue call would
  // be a pattern ("_" matches any character) compared in the driver's own case rules.
  SQLWCHAR *schemaArgument = ASchema.isEmpty() ? nullptr : schema.data();
  const SQLRETURN rc = SQLTablesW(statement.Handle, nullptr, 0, schemaArgument, schemaArgument ? SQL_NTS : 0,
                                  nullptr, 0, nullptr, 0);
  if (!SQL_SUCCEEDED(rc))
    throw EDatabaseError(OdbcDiagnostics(SQL_HANDLE_STMT, statement.Handle));
  constexpr SQLUSMALLINT kTableNameColumn = 3;
  for (;;) {
    const SQLRETURN fetched = SQLFetch(statement.Handle);
    if (fetched == SQL_NO_DATA)
      return false;
    if (!SQL_SUCCEEDED(fetched))
      throw EDatabaseError(OdbcDiagnostics(SQL_HANDLE_STMT, statement.Handle));
    SQLWCHAR name[256] = {};
    SQLLEN length = 0;
    if (!SQL_SUCCEEDED(SQLGetData(statement.Handle, kTableNameColumn, SQL_C_WCHAR, name, sizeof(name), &length)))
      throw EDatabaseError(OdbcDiagnostics(SQL_HANDLE_STMT, statement.Handle));
    // A NULL name has a negative length and an empty one has 0; neither can match, so the row is
    // passed over.
    if (length <= 0)
      continue;
    // The length is that of the full name in bytes, even if it was cut, so it is turned into units
    // and limited to the 255 the buffer can hold beside its terminator.
    const qsizetype units = std::min<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), std::size(name) - 1);
    if (OdbcWideToString(name, units).compare(ATable, Qt::CaseInsensitive) == 0)
      return true;
  }
}

void TOdbcConnection::IdentifierQuotes(QString &AOpen, QString &AClose)
{
  // DbmsName opens the connection, which is why the other branch may use the handles without
  // opening it again.
  if (DbmsName().contains(QLatin1String("SQL Server"), Qt::CaseInsensitive)) {
    AOpen = QStringLiteral("[");
    AClose = QStringLiteral("]");
  } else {
    // ODBC drivers report a single blank when they support no quoting; trimming turns it into the
    // empty text tested below.
    AOpen = AClose = OdbcInfoText(FHandles->Dbc, SQL_IDENTIFIER_QUOTE_CHAR).trimmed();
    // A driver without quoting: the standard's double quote.
    if (AOpen.isEmpty())
      AOpen = AClose = QStringLiteral("\"");
  }
}

QString TOdbcConnection::QuotedIdentifier(const QString &AName)
{
  QString open;
  QString close;
  IdentifierQuotes(open, close);
  QString escaped = AName;
  // Only the closing quote can end the name early, so only it is doubled: with brackets a]b
  // becomes [a]]b], and an opening bracket inside the name stays as it is.
  escaped.replace(close, close + close);
  return open + escaped + close;
}
