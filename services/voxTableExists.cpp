// Whether a table exists in the database behind a connection.

#include "services/voxConnectionUtils.h"

#include "app/voxAppHelper.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/OdbcDataSet.h"
#include "platform/db/SqlConnection.h"
#include "platform/security/SecretMasking.h"

namespace {

// A name of letters, digits and underscores that does not begin with a digit: it can neither end
// the statement nor add one, and unquoted it resolves as the store's own unquoted statements do
// (PostgreSQL folds such names to lower case).
bool IsPlainTableName(const QString &AName)
{
  if (AName.isEmpty() || AName.front().isDigit())
    return false;
  for (const QChar c : AName)
    if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_'))
      return false;
  return true;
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
  try {
    // Any other name is quoted as the database quotes identifiers, so that it cannot end the
    // statement or add one.
    const QString table = IsPlainTableName(ATableName) ? ATableName : AConnection->QuotedIdentifier(ATableName);
    dataSet.SetCommandText(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE 1 = 2"));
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
