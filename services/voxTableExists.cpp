// Whether a table exists in the database behind a connection.

#include "services/voxConnectionUtils.h"

#include "gis/sources/sql/GisSqlFormat.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/OdbcDataSet.h"
#include "platform/db/SqlConnection.h"

namespace {

bool TableExistsOverOdbc(TOdbcConnection *AConnection, const QString &ATableName)
{
  if (!AConnection || ATableName.isEmpty())
    return false;
  if (!TCustomConnectionHelper::CheckConnectedShowingFailure(AConnection))
    return false;
  TOdbcDataSet dataSet(AConnection);
  try {
    // A plain name resolves as the store's own unquoted statements do (PostgreSQL folds it to lower
    // case); any other is quoted as the database quotes identifiers, so that it cannot end the
    // statement or add one.
    QString quoteLeft;
    QString quoteRight;
    AConnection->IdentifierQuotes(quoteLeft, quoteRight);
    dataSet.SetCommandText(GisSqlFormat(QStringLiteral("SELECT * FROM %s WHERE 1 = 2"),
                                        {TGIS_SqlArg::AsName(ATableName)}, quoteLeft, quoteRight, nullptr));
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
