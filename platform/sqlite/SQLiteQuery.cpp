#include "platform/sqlite/SQLiteQuery.h"

#include "platform/sqlite/SQLiteDatabase.h"
#include "platform/sqlite/SQLiteError.h"
#include "platform/sqlite/SQLiteStatement.h"

#include <memory>

namespace {

std::unique_ptr<TSQLiteStatement> Prepare(TSQLiteDatabase &connection, const QString &sql,
                                          const std::vector<std::pair<QString, Variant>> &params)
{
  if (!connection.Connected())
    throw ESQLiteError(QStringLiteral("The database is not open"));
  auto statement = std::make_unique<TSQLiteStatement>(connection.Api(), connection.Handle(), sql);
  for (int index = 1; index <= statement->ParameterCount(); ++index) {
    const QString name = statement->ParameterName(index);
    const Variant *value = nullptr;
    for (const auto &param : params)
      if (!name.isEmpty() && param.first.compare(name, Qt::CaseInsensitive) == 0)
        value = &param.second;
    if (!value)
      throw ESQLiteError(QStringLiteral("Parameter '%1' has no value").arg(name.isEmpty() ? QStringLiteral("?") : name));
    statement->Bind(index, *value);
  }
  return statement;
}

} // namespace

TSQLiteQuery::TSQLiteQuery(TSQLiteDatabase &connection) : FConnection(connection) {}

TSQLiteQuery::~TSQLiteQuery() = default;

void TSQLiteQuery::SetSQL(const QString &value)
{
  Close();
  FSQL = value;
}

Variant &TSQLiteQuery::ParamByName(const QString &name)
{
  for (auto &param : FParams)
    if (param.first.compare(name, Qt::CaseInsensitive) == 0)
      return param.second;
  FParams.emplace_back(name, Variant());
  return FParams.back().second;
}

void TSQLiteQuery::Open()
{
  Close();
  std::unique_ptr<TSQLiteStatement> statement = Prepare(FConnection, FSQL, FParams);
  QStringList names;
  for (int column = 0; column < statement->ColumnCount(); ++column)
    names << statement->ColumnName(column);
  std::vector<std::vector<Variant>> rows;
  while (statement->Step()) {
    std::vector<Variant> row;
    row.reserve(size_t(names.size()));
    for (int column = 0; column < names.size(); ++column)
      row.push_back(statement->Column(column));
    rows.push_back(std::move(row));
  }
  FFieldNames = names;
  FRows = std::move(rows);
  FRecNo = 0;
  FActive = true;
}

void TSQLiteQuery::Close()
{
  FActive = false;
  FFieldNames.clear();
  FRows.clear();
  FRecNo = 0;
}

int TSQLiteQuery::ExecSQL()
{
  Close();
  std::unique_ptr<TSQLiteStatement> statement = Prepare(FConnection, FSQL, FParams);
  while (statement->Step()) {
  }
  return FConnection.Api().changes(FConnection.Handle());
}

void TSQLiteQuery::Next()
{
  if (FRecNo < FRows.size())
    ++FRecNo;
}

const Variant &TSQLiteQuery::FieldByName(const QString &name) const
{
  for (qsizetype column = 0; column < FFieldNames.size(); ++column) {
    if (FFieldNames[column].compare(name, Qt::CaseInsensitive) != 0)
      continue;
    if (Eof())
      throw ESQLiteError(QStringLiteral("No current record"));
    return FRows[FRecNo][size_t(column)];
  }
  throw ESQLiteError(QStringLiteral("Field '%1' not found").arg(name));
}
