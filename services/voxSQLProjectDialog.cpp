/*
 * Fills the list of stored projects and deletes the focused one. PrepareListQuery tests for the
 * table, makes it when the subclass asks for that, and hands over the subclass's query only once
 * the table is there. DeleteFocusedRow removes the project through whichever of the ADO or
 * dbExpress connections is in use, then takes its row off the list.
 */
#include "services/voxSQLProjectDialog.h"

#include "platform/db/AdoConnection.h"
#include "platform/db/OdbcCommand.h"
#include "platform/db/SqlConnection.h"
#include "platform/db/SqlQuery.h"

namespace {

// The table name is also spelled out in the DELETE and CREATE statements below, so all of them
// must change together.
const QString kProjectTableName = QStringLiteral("zazGISProject");
const QString kProjectDeleteStatement =
    QStringLiteral("DELETE FROM zazGISProject WHERE SzazDenomination = :prmSzazDenomination");

struct TProjectTableDialect
{
  const char *DbmsName;  // as the ODBC driver names the product (start of the name)
  const char *NameType;
  const char *DescriptionType;
  const char *ProjectType;
  const char *IndexKind;
  const char *IndexOrder;
};

constexpr TProjectTableDialect kProjectTableDialects[] = {
    {"Microsoft SQL Server", "nvarchar(260)", "nvarchar(2000)", "nvarchar(max)", "UNIQUE NONCLUSTERED", " ASC"},
    {"SQLite", "varchar(260)", "varchar(2000)", "text", "UNIQUE", ""},
    {"PostgreSQL", "varchar(260)", "varchar(2000)", "text", "UNIQUE", ""},
};

} // namespace

// The first dialect whose name starts the product name wins. The table comes before its index,
// since the caller runs the statements in order. For SQL Server the second reads "CREATE UNIQUE
// NONCLUSTERED INDEX zazGISProject_IDX_1 ON zazGISProject (SzazDenomination ASC)".
QStringList voxProjectTableStatements(const QString &ADbmsName)
{
  for (const TProjectTableDialect &dialect : kProjectTableDialects) {
    if (!ADbmsName.startsWith(QLatin1String(dialect.DbmsName), Qt::CaseInsensitive))
      continue;
    return {QStringLiteral("CREATE TABLE zazGISProject (SzazDenomination %1 NOT NULL, SzazDescription %2 NULL, "
                           "SzazProjectFile %3 NOT NULL )")
                .arg(QLatin1String(dialect.NameType), QLatin1String(dialect.DescriptionType),
                     QLatin1String(dialect.ProjectType)),
            QStringLiteral("CREATE %1 INDEX zazGISProject_IDX_1 ON zazGISProject (SzazDenomination%2)")
                .arg(QLatin1String(dialect.IndexKind), QLatin1String(dialect.IndexOrder))};
  }
  return {};
}

TvoxSQLProjectDialog::TvoxSQLProjectDialog(QWidget *AOwner)
    : TvoxSQLStoreDialog(AOwner, QStringLiteral("Description")), cdsGISProject(&List())
{
}

bool TvoxSQLProjectDialog::PrepareListQuery(QString &AQuery)
{
  TOdbcConnection *connection = ActiveConnection();
  bool exists = TableExists(kProjectTableName);
  // A connection that failed the test has been reported there: nothing is made on it.
  if (!exists && CreatesMissingTable() && connection->Connected()) {
    for (const QString &statement : voxProjectTableStatements(connection->DbmsName()))
      connection->ExecuteDirect(statement);
    // Tested again rather than assumed: an unknown product gives no statements, so the table is
    // still missing and the result stays false.
    exists = TableExists(kProjectTableName);
  }
  if (exists)
    AQuery = ListQuery();
  return exists;
}

void TvoxSQLProjectDialog::DeleteFocusedRow()
{
  const int row = FocusedListRow();
  if (!List().Active() || row < 0)
    return;
  const QString name = List().Row(row).Denomination;
  if (!AskToDelete(name))
    return;
  try {
    if (auto *ado = dynamic_cast<TADOConnection *>(SQLConnection())) {
      TOdbcCommand command(*ado);
      // The name is bound as a parameter, so a quote in it needs no escaping.
      command.PrepareNamed(kProjectDeleteStatement);
      command.Execute({Variant(name)});
    } else if (auto *dbx = dynamic_cast<TSQLConnection *>(SQLConnection())) {
      TSQLQuery query(dbx);
      query.SetSQL(kProjectDeleteStatement);
      TParam &parameter = query.ParamByName(QStringLiteral("prmSzazDenomination"));
      parameter.DataType = ftWideString;
      parameter.Value = name;
      query.ExecSQL();
    }
  } catch (const std::exception &error) {
    ShowMaskedError(error);
    // The row stays listed, because the delete did not go through.
    return;
  }
  // Only this row goes; the list is not read again.
  List().RemoveRow(row);
}
