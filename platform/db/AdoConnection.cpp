#include "platform/db/AdoConnection.h"

#include "platform/db/OdbcConnectionText.h"

#include <QHash>

namespace {

// OLE DB keys and the ODBC keys they become; an empty ODBC key drops the item.
const QHash<QString, QString> &OleDbToOdbcKeys()
{
  static const QHash<QString, QString> keys = {
      {QStringLiteral("data source"), QStringLiteral("Server")},
      {QStringLiteral("initial catalog"), QStringLiteral("Database")},
      {QStringLiteral("user id"), QStringLiteral("UID")},
      {QStringLiteral("password"), QStringLiteral("PWD")},
      {QStringLiteral("application name"), QStringLiteral("APP")},
      {QStringLiteral("persist security info"), QString()},
  };
  return keys;
}

bool IsSqlServerProvider(const QString &AProvider)
{
  const QString provider = AProvider.trimmed().toUpper();
  return provider.startsWith(QStringLiteral("SQLOLEDB")) || provider.startsWith(QStringLiteral("SQLNCLI")) ||
         provider.startsWith(QStringLiteral("MSOLEDBSQL"));
}

} // namespace

QString SqlServerOdbcDriverName()
{
  return QStringLiteral("FreeTDS");
}

QString ConnectionStringToOdbc(const QString &AConnectionString)
{
  QString result;
  for (const auto &[key, value] : SplitConnectionText(AConnectionString)) {
    const QString lower = key.toLower();
    if (lower == QStringLiteral("provider")) {
      if (IsSqlServerProvider(value))
        result += OdbcConnectionItem(QStringLiteral("DRIVER"), SqlServerOdbcDriverName());
      continue;
    }
    const auto mapped = OleDbToOdbcKeys().constFind(lower);
    if (mapped == OleDbToOdbcKeys().constEnd())
      result += OdbcConnectionItem(key, value);
    else if (!mapped->isEmpty())
      result += OdbcConnectionItem(*mapped, value);
  }
  return result;
}

QString TADOConnection::OdbcConnectionString() const
{
  return ConnectionStringToOdbc(FConnectionString);
}
