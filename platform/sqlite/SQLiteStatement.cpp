#include "platform/sqlite/SQLiteStatement.h"

#include "platform/sqlite/SQLiteError.h"
#include "platform/system/FaultInjection.h"

TSQLiteStatement::TSQLiteStatement(const TSQLiteApi &api, sqlite3 *db, const QString &sql) : FApi(api), FDB(db)
{
  const QByteArray text = sql.toUtf8();
  const char *tail = nullptr;
  if (FApi.prepare_v2(FDB, text.constData(), int(text.size()) + 1, &FStmt, &tail) != SQLITE_OK)
    Raise();
  if (!FStmt)
    throw ESQLiteError(QStringLiteral("The SQL text holds no statement"));
  if (tail && !QByteArray(tail).trimmed().isEmpty()) {
    FApi.finalize(FStmt);
    throw ESQLiteError(QStringLiteral("The SQL text holds more than one statement"));
  }
}

TSQLiteStatement::~TSQLiteStatement()
{
  FApi.finalize(FStmt);
}

void TSQLiteStatement::Raise() const
{
  const QString message = QString::fromUtf8(FApi.errmsg(FDB));
  if (FStmt)
    FApi.finalize(FStmt);
  throw ESQLiteError(message);
}

int TSQLiteStatement::ParameterCount() const
{
  return FApi.bind_parameter_count(FStmt);
}

QString TSQLiteStatement::ParameterName(int index) const
{
  const char *name = FApi.bind_parameter_name(FStmt, index);
  return name ? QString::fromUtf8(name + 1) : QString();
}

void TSQLiteStatement::Bind(int index, const Variant &value)
{
  int result;
  if (value.IsNull() || value.IsEmpty()) {
    result = FApi.bind_null(FStmt, index);
  } else if (value.VarType() == varBoolean) {
    result = FApi.bind_int64(FStmt, index, value.AsBoolean() ? 1 : 0);
  } else if (value.IsIntegral()) {
    result = FApi.bind_int64(FStmt, index, value.AsInt64());
  } else if (value.IsFloat() || value.VarType() == varCurrency || value.VarType() == varDate) {
    result = FApi.bind_double(FStmt, index, value.AsDouble());
  } else if (value.IsByteArray()) {
    const QByteArray &bytes = value.Bytes();
    result = FApi.bind_blob(FStmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
  } else {
    const QByteArray text = value.AsString().toUtf8();
    result = FApi.bind_text(FStmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
  }
  if (result != SQLITE_OK)
    throw ESQLiteError(QString::fromUtf8(FApi.errmsg(FDB)));
}

bool TSQLiteStatement::Step()
{
  const int result = StepResult();
  if (result == SQLITE_ROW)
    return true;
  if (result == SQLITE_DONE)
    return false;
  throw ESQLiteError(ErrorText());
}

int TSQLiteStatement::StepResult()
{
  const bool endsTransaction = FaultStrikes(TFaultKind::Statement);
  FFaulted = endsTransaction || FaultStrikes(TFaultKind::StatementKeepingTransaction);
  if (!FFaulted)
    return FApi.step(FStmt);
  // The statement ran nothing, so nothing of its own is left to undo. The engine rolls back the
  // transaction of a failed one-step statement itself, aborting the other statements' reads.
  if (endsTransaction && !FApi.get_autocommit(FDB))
    FApi.exec(FDB, "ROLLBACK", nullptr, nullptr, nullptr);
  return SQLITE_FULL;
}

QString TSQLiteStatement::ErrorText() const
{
  // The engine's own words for the error a struck fault stands for.
  if (FFaulted)
    return QStringLiteral("database or disk is full");
  return QString::fromUtf8(FApi.errmsg(FDB));
}

int TSQLiteStatement::ColumnCount() const
{
  return FApi.column_count(FStmt);
}

QString TSQLiteStatement::ColumnName(int column) const
{
  return QString::fromUtf8(FApi.column_name(FStmt, column));
}

Variant TSQLiteStatement::Column(int column) const
{
  switch (FApi.column_type(FStmt, column)) {
  case SQLITE_INTEGER:
    return Variant(int64_t(FApi.column_int64(FStmt, column)));
  case SQLITE_FLOAT:
    return Variant(FApi.column_double(FStmt, column));
  case SQLITE_TEXT: {
    const auto *text = reinterpret_cast<const char *>(FApi.column_text(FStmt, column));
    return Variant(QString::fromUtf8(text, FApi.column_bytes(FStmt, column)));
  }
  case SQLITE_BLOB: {
    const auto *data = static_cast<const char *>(FApi.column_blob(FStmt, column));
    return Variant::FromBytes(QByteArray(data, FApi.column_bytes(FStmt, column)));
  }
  default:
    return Variant::Null();
  }
}
