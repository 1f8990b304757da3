// Reading and writing the rows of the SQL project store over the caller's connection.

#include "services/voxSQLProjectStore.h"

#include "app/voxAppHelper.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/OdbcCommand.h"
#include "platform/db/OdbcDataSet.h"
#include "platform/db/SqlConnection.h"
#include "platform/db/SqlQuery.h"
#include "platform/security/SecretMasking.h"
#include "services/voxConnectionPasswords.h"
#include "services/voxConnectionUtils.h"

#include <QHash>

namespace {

// These names must match the ":prm..." names in the statements without the colon. WriteStoreRowAdo
// looks values up by name, and a name missing from the hash yields an empty string, not an error.
const QString kStoreNameParameter = QStringLiteral("prmSzazDenomination");
const QString kStoreDescriptionParameter = QStringLiteral("prmSzazDescription");
const QString kStoreTextParameter = QStringLiteral("prmSzazProjectFile");

// The password the connection logs in with, so that a message quoting it can be masked.
QString StoreConnectionPassword(const TCustomConnection *AConnection)
{
  QString password;
  // An ADO string may come without its password, so the cached one is put in first and then split
  // off into password; the stripped string itself is dropped. Any other kind of connection leaves
  // password empty.
  if (const auto *ado = dynamic_cast<const TADOConnection *>(AConnection))
    WithoutConnectionPassword(voxWithCachedConnectionPassword(ado->ConnectionString()), &password);
  else if (const auto *dbx = dynamic_cast<const TSQLConnection *>(AConnection))
    password = dbx->Params().Values(QStringLiteral("Password"));
  return password;
}

QString StoreMaskedMessage(const TCustomConnection *AConnection, const QString &AMessage)
{
  return voxMaskedConnectionMessage(AMessage, StoreConnectionPassword(AConnection));
}

bool ReadStoreRowAdo(TADOConnection *AConnection, const QString &AName, QString &AProjectText)
{
  TOdbcDataSet dataSet(AConnection);
  dataSet.SetCommandText(voxProjectStoreSelectStatement);
  dataSet.SetParamValue(kStoreNameParameter, AName);
  dataSet.Open();
  // Being at the end right after Open means no row has the name. AProjectText is left as the
  // caller cleared it.
  if (dataSet.Eof())
    return false;
  AProjectText = dataSet.FieldAsString(0);
  return true;
}

bool ReadStoreRowDbx(TSQLConnection *AConnection, const QString &AName, QString &AProjectText)
{
  TSQLQuery query(AConnection);
  query.SetSQL(voxProjectStoreSelectStatement);
  TParam &name = query.ParamByName(kStoreNameParameter);
  name.DataType = ftWideString;
  name.Value = AName;
  query.Open();
  if (query.Eof())
    return false;
  const Variant text = query.Field(0)->AsVariant();
  // A row whose text is NULL still counts as found: the text comes back empty and the result is
  // true, unlike a missing row.
  AProjectText = text.IsNull() ? QString() : text.AsString();
  return true;
}

int64_t WriteStoreRowAdo(TADOConnection &AConnection, const QString &AStatement, const QHash<QString, QString> &AValues)
{
  TOdbcCommand command(AConnection);
  command.PrepareNamed(AStatement);
  TOdbcValues values;
  // Values are passed by position, so they follow the command's own parameter order. The insert
  // names the project first, while the update names description, text and then the project; the
  // lookup by name serves both.
  for (const QString &name : command.ParamNames())
    values << Variant(AValues.value(name));
  command.Execute(values);
  const int64_t rows = command.RowCount();
  // An exception from Execute leaves before this point, so a failed statement commits nothing.
  // Outside a transaction there is nothing to commit.
  if (AConnection.TransactionDepth() > 0)
    AConnection.Commit();
  return rows;
}

int64_t WriteStoreRowDbx(TSQLConnection &AConnection, const QString &AStatement, const QHash<QString, QString> &AValues)
{
  TSQLQuery query(&AConnection);
  query.SetSQL(AStatement);
  // Binding goes by name, so the unspecified order of the hash does not matter. Unlike the ADO
  // path, no commit follows: a transaction open here stays the caller's to end.
  for (auto value = AValues.begin(); value != AValues.end(); ++value) {
    TParam &parameter = query.ParamByName(value.key());
    parameter.DataType = ftWideString;
    parameter.Value = value.value();
  }
  query.ExecSQL();
  return query.RowsAffected();
}

} // namespace

bool voxIsProjectStoreConnection(const TCustomConnection *AConnection)
{
  // A null pointer fails both casts and so gives false.
  return dynamic_cast<const TADOConnection *>(AConnection) || dynamic_cast<const TSQLConnection *>(AConnection);
}

bool voxProbeProjectStoreConnection(TCustomConnection *AConnection)
{
  QString message;
  switch (TCustomConnectionHelper::CheckConnected(AConnection, false, message)) {
  case voxConnectionDone:
    return true;
  case voxConnectionAborted:
    return false;
  default:
    // The error text may quote the connection string, so it passes through the masking before it
    // is shown.
    voxAppHelper().ShowErrorMessage(
        StoreMaskedMessage(AConnection, QStringLiteral("Can't connect to database! ") + message));
    return false;
  }
}

bool ReadProjectTextFromSQLStore(TCustomConnection *AConnection, const QString &AName, QString &AProjectText)
{
  AProjectText.clear();
  // The kind is checked before the probe, so an unsupported connection is not contacted, and the
  // static_cast below can rely on it.
  if (!AConnection || AName.isEmpty() || !voxIsProjectStoreConnection(AConnection))
    return false;
  if (!voxProbeProjectStoreConnection(AConnection))
    return false;
  try {
    if (auto *ado = dynamic_cast<TADOConnection *>(AConnection))
      return ReadStoreRowAdo(ado, AName, AProjectText);
    return ReadStoreRowDbx(static_cast<TSQLConnection *>(AConnection), AName, AProjectText);
  } catch (const std::exception &) {
    // A store without its table holds no project: the writer then adds the row.
    AProjectText.clear();
    return false;
  }
}

bool ProjectExistsInSQLStore(TCustomConnection *AConnection, const QString &AName)
{
  QString dropped;
  // Reads the whole project text just to drop it, and may show a connection error as any read
  // does.
  return ReadProjectTextFromSQLStore(AConnection, AName, dropped);
}

int64_t voxWriteProjectStoreRow(TCustomConnection *AConnection, bool AReplace, const QString &AName,
                                const QString &ADescription, const QString &AProjectText)
{
  const QHash<QString, QString> values{{kStoreNameParameter, AName},
                                       {kStoreDescriptionParameter, ADescription},
                                       {kStoreTextParameter, AProjectText}};
  // Updating a name that has no row raises nothing and reports 0 rows, so a caller that replaces
  // has to look at the count.
  const QString &statement = AReplace ? voxProjectStoreUpdateStatement : voxProjectStoreInsertStatement;
  try {
    if (auto *ado = dynamic_cast<TADOConnection *>(AConnection))
      return WriteStoreRowAdo(*ado, statement, values);
    if (auto *dbx = dynamic_cast<TSQLConnection *>(AConnection))
      return WriteStoreRowDbx(*dbx, statement, values);
  } catch (const std::exception &error) {
    throw EDatabaseError(StoreMaskedMessage(AConnection, ExceptionMessage(error)));
  }
  // Reached for a null connection or one of another kind, as both casts fail.
  throw EDatabaseError(QStringLiteral("The SQL project store needs an ADO or a dbExpress connection"));
}
