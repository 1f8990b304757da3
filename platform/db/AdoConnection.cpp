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
    // SQL Server names a port after a comma ("srv,1433"); the ODBC drivers take it as a key.
    if (lower == QStringLiteral("data source") && value.contains(QLatin1Char(','))) {
      result += OdbcConnectionItem(QStringLiteral("Server"), value.section(QLatin1Char(','), 0, 0).trimmed());
      result += OdbcConnectionItem(QStringLiteral("Port"), value.section(QLatin1Char(','), 1).trimmed());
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
