/*
 * Runs a parameterised statement through a TOdbcCommand and exposes the result as a forward cursor
 * with field objects. SetSQL derives the parameters from the text, Run prepares when needed, binds
 * and executes, and Next fetches. Fields store no values: they ask the query for the current row
 * by column index. The prepared command outlives Close and is dropped only when the text or the
 * connection changes.
 */
#include "platform/db/SqlQuery.h"

#include "platform/db/Connection.h"
#include "platform/db/OdbcCommand.h"
#include "platform/db/OdbcDataSet.h"
#include "platform/db/SqlConnection.h"

#include <algorithm>
#include <climits>

namespace {

int32_t ClampedFieldSize(int64_t size)
{
  return int32_t(std::clamp<int64_t>(size, 0, INT32_MAX));
}

} // namespace

TField::TField(const TSQLQuery &AQuery, int32_t AIndex) : FQuery(AQuery), FIndex(AIndex) {}

Variant TField::AsVariant() const
{
  return FQuery.ColumnValue(FIndex);
}

// NULL and an empty value both give an empty array; a value that is not bytes is taken as text and
// encoded as UTF-8.
QByteArray TField::AsBytes() const
{
  const Variant value = AsVariant();
  if (value.IsByteArray())
    return value.Bytes();
  if (value.IsEmpty() || value.IsNull())
    return QByteArray();
  return value.AsString().toUtf8();
}

TSQLQuery::TSQLQuery(TSQLConnection *AConnection) : FConnection(AConnection) {}

TSQLQuery::~TSQLQuery() = default;

void TSQLQuery::SetSQLConnection(TSQLConnection *AConnection)
{
  if (AConnection == FConnection)
    return;
  Close();
  // The command was built on the old connection. The text and the parameters stay, and the next
  // run prepares them again.
  FCommand.reset();
  FConnection = AConnection;
}

void TSQLQuery::SetSQL(const QString &AText)
{
  // Setting the same text again keeps the parameter values, the open result and the prepared
  // command.
  if (AText == FSQL)
    return;
  Close();
  FCommand.reset();
  FSQL = AText;
  FParams.Clear();
  FPositional.clear();
  QStringList names;
  // Only the names are wanted; the rewritten text is discarded and PrepareNamed later receives the
  // original.
  OdbcPositionalSQL(AText, names);
  for (const QString &name : names)
    FParams.CreateParam(name);
}

QList<Variant> TSQLQuery::BoundValues() const
{
  // Positional values win as soon as there is one, and the named parameters are then not looked
  // at.
  if (!FPositional.isEmpty())
    return FPositional;
  QList<Variant> values;
  // ParamByName has no const form; the parameters are only read here.
  auto &params = const_cast<TParams &>(FParams);
  for (const QString &name : FCommand->ParamNames())
    values << params.ParamByName(name).BoundValue();
  return values;
}

void TSQLQuery::Run(bool AWithResult)
{
  if (!FConnection)
    throw EDatabaseError(QStringLiteral("The query has no connection"));
  if (FSQL.trimmed().isEmpty())
    throw EDatabaseError(QStringLiteral("The query has no SQL text"));
  // The old cursor and fields go before anything can fail, so a failed run leaves the query
  // inactive.
  Close();
  if (!FCommand || !FCommand->Prepared()) {
    FCommand = std::make_unique<TOdbcCommand>(*FConnection);
    FCommand->PrepareNamed(FSQL);
  }
  FCommand->Execute(BoundValues());
  if (!AWithResult) {
    FCommand->CloseCursor();
    return;
  }
  const QList<TOdbcColumn> &columns = FCommand->Columns();
  for (int32_t i = 0; i < int32_t(columns.size()); ++i) {
    const TOdbcColumn &column = columns.at(i);
    auto field = std::make_shared<TField>(*this, i);
    field->FieldName = column.Name;
    field->SqlType = column.SqlType;
    field->DataType = OdbcSqlTypeToFieldType(column.SqlType);
    const bool bcd = field->DataType == ftBCD || field->DataType == ftFMTBcd;
    // For a BCD column of precision 18 with 4 decimal places, Size is 4 and DataSize 18; other
    // types get the column size in both.
    field->Size = bcd ? column.Digits : ClampedFieldSize(column.Size);
    field->DataSize = ClampedFieldSize(column.Size);
    FFields.push_back(std::move(field));
  }
  FActive = true;
  FEof = !FCommand->Fetch();
  // Bof is set even without rows; Bof and Eof together are what IsEmpty reports.
  FBof = true;
}

void TSQLQuery::Open()
{
  Run(true);
}

void TSQLQuery::ExecSQL()
{
  Run(false);
}

int64_t TSQLQuery::RowsAffected() const
{
  return FCommand ? FCommand->RowCount() : -1;
}

void TSQLQuery::Close()
{
  if (FActive && FCommand)
    FCommand->CloseCursor();
  FFields.clear();
  FActive = false;
  FBof = false;
  FEof = true;
}

void TSQLQuery::First()
{
  // While Bof holds, Next has not moved the cursor, so the statement need not run again.
  if (!FActive || FBof)
    return;
  FCommand->Reexecute();
  FEof = !FCommand->Fetch();
  FBof = true;
}

void TSQLQuery::Next()
{
  if (!FActive || FEof)
    return;
  // Cleared even if no row follows, so a result of one row that has been read through is not taken
  // for an empty one.
  FBof = false;
  FEof = !FCommand->Fetch();
}

std::shared_ptr<TField> TSQLQuery::Field(int32_t AIndex) const
{
  if (AIndex < 0 || AIndex >= FieldCount())
    return nullptr;
  return FFields[std::size_t(AIndex)];
}

std::shared_ptr<TField> TSQLQuery::FindField(const QString &AName) const
{
  for (const auto &field : FFields)
    if (field->FieldName.compare(AName, Qt::CaseInsensitive) == 0)
      return field;
  return nullptr;
}

std::shared_ptr<TField> TSQLQuery::FieldByName(const QString &AName) const
{
  if (auto field = FindField(AName))
    return field;
  throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(AName));
}

Variant TSQLQuery::ColumnValue(int32_t AIndex) const
{
  if (!FActive || FEof || !FCommand)
    return Variant();
  return FCommand->Value(AIndex);
}
