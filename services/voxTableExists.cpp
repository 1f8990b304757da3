// Whether a table exists in the database behind a connection.

#include "services/voxConnectionUtils.h"

#include "app/voxAppHelper.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/OdbcDataSet.h"
#include "platform/db/SqlConnection.h"
#include "platform/security/SecretMasking.h"

namespace {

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
  try {
    // Quoted as the database quotes identifiers, so that no name can end the statement or add one.
    dataSet.SetCommandText(QStringLiteral("SELECT * FROM ") + AConnection->QuotedIdentifier(ATableName) +
                           QStringLiteral(" WHERE 1 = 2"));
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
