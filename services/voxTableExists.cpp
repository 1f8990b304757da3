// Whether a table exists in the database behind a connection.

#include "services/voxConnectionUtils.h"

#include "app/voxAppHelper.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/OdbcDataSet.h"
#include "platform/db/SqlConnection.h"
#include "platform/security/SecretMasking.h"

namespace {

// The name as a bracketed identifier, so that no name can end the statement or add one.
QString QuotedTableName(const QString &AName)
{
  QString escaped = AName;
  escaped.replace(QLatin1Char(']'), QStringLiteral("]]"));
  return QLatin1Char('[') + escaped + QLatin1Char(']');
}

bool TableExistsOverOdbc(TOdbcConnection *AConnection, const QString &ATableName)
{
  if (!AConnection || ATableName.isEmpty())
    return false;
  QString message;
  const int checked = TCustomConnectionHelper::CheckConnected(AConnection, false, message);
  if (checked == voxConnectionAborted)
    return false;
  if (checked == voxConnectionFailed) {
    voxAppHelper().ShowErrorMessage(MaskSecrets(QStringLiteral("Can't connect to database! ") + message));
    return false;
  }
  TOdbcDataSet dataSet(AConnection);
  dataSet.SetCommandText(QStringLiteral("SELECT * FROM ") + QuotedTableName(ATableName) +
                         QStringLiteral(" WHERE 1 = 2"));
  try {
    dataSet.Open();
    return true;
  } catch (const std::exception &) {
    return false;
  }
}

} // namespace

bool TableExistsDbx(TSQLConnection *AConnection, const QString &ATableName)
{
  return TableExistsOverOdbc(AConnection, ATableName);
}

bool TableExistsAdo(TADOConnection *AConnection, const QString &ATableName)
{
  return TableExistsOverOdbc(AConnection, ATableName);
}
