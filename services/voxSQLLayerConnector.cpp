// The embedded connectors the services compose for layers kept in an SQL store.

#include "services/voxLayerKinds.h"

#include "platform/db/AdConnection.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/OdbcConnection.h"
#include "platform/db/SqlConnection.h"
#include "services/voxConnectionUtils.h"
#include "services/voxCoordinateSystemUtils.h"

namespace {

// The two characters that stand for a line break inside an embedded connector.
const QString ConnectorBreak = QStringLiteral("\\n");

// Connection lines become one line: line feeds dropped, carriage returns ";".
QString JoinedConnectionLines(QString AText)
{
  // Dropping the line feeds lets a CR LF pair give one separator: "A=1", CR LF, "B=2" becomes
  // "A=1;B=2". Text that ends in CR LF keeps a trailing ";", which ComposeSQLLayerConnector
  // strips.
  AText.remove(QLatin1Char('\n'));
  AText.replace(QLatin1Char('\r'), QLatin1Char(';'));
  return AText;
}

// Tries the connection classes in turn. ADO and SQLite text gets a key in front, while the
// dbExpress parameters go in as they are; only the ADO branch uses the user name. A null
// connection, another class, or a TADConnection to something other than SQLite gives an empty
// text, on which the caller composes nothing.
QString ConnectionLine(TCustomConnection *AConnection, const QString &AEncryptedUserName,
                       const QString &AEncryptedPassword)
{
  QString text;
  if (auto *ado = dynamic_cast<TADOConnection *>(AConnection)) {
    BuildADOConnectionString(ado, AEncryptedUserName, AEncryptedPassword, text);
    return QStringLiteral("ADO=") + JoinedConnectionLines(text);
  }
  if (auto *dbx = dynamic_cast<TSQLConnection *>(AConnection)) {
    BuildDbxConnectionParams(dbx, AEncryptedPassword, text);
    return JoinedConnectionLines(text);
  }
  if (auto *ad = dynamic_cast<TADConnection *>(AConnection); ad && ad->RDBMSKind() == mkSQLite) {
    GetSQLiteDatabasePath(ad, text);
    return QStringLiteral("Sqlite=") + EscapeTextForConnector(text);
  }
  return QString();
}

struct TSQLStoreDialect
{
  const char *DbmsName;  // the start of the product name the ODBC driver reports
  const char *Dialect;
};

// Matched from the top as prefixes, ignoring case; a product that is not listed is treated as
// "MSSQL".
constexpr TSQLStoreDialect kSQLStoreDialects[] = {
    {"SQLite", "SQLITE"},
    {"PostgreSQL", "POSTGRESQL"},
};

// A text that would start a line of its own inside the connector, and so add keys to it.
bool BreaksConnectorLine(const QString &AText)
{
  return AText.contains(QLatin1Char('\n')) || AText.contains(QLatin1Char('\r')) || AText.contains(ConnectorBreak);
}

} // namespace

QString ComposeSQLLayerConnector(TSQLLayerType ALayerType, const QString &AName, const QString &ADialect,
                                 const QString &AEncryptedUserName, const QString &AEncryptedPassword,
                                 TCustomConnection *AConnection, const QString &AExtraParameters)
{
  // The extra parameters are tested before their commas and semicolons become breaks; afterwards
  // the wanted breaks would fail the same test.
  if (!AConnection || AName.isEmpty() || BreaksConnectorLine(AName) || BreaksConnectorLine(ADialect) ||
      BreaksConnectorLine(AExtraParameters))
    return QString();

  QString storage;
  QString extension;
  switch (ALayerType) {
  case sltLayerTypeVector:
    storage = QStringLiteral("Native");
    extension = QStringLiteral(".divez");
    break;
  case sltLayerTypePixel:
  case sltLayerTypeGrid:
    storage = QStringLiteral("PixelStore2");
    extension = QStringLiteral(".dudiz");
    break;
  default:
    return QString();
  }

  const QString connectionLine = ConnectionLine(AConnection, AEncryptedUserName, AEncryptedPassword);
  if (connectionLine.isEmpty())
    return QString();

  QString extraLines;
  // "A=1,B=2" becomes two connector lines, so a value in it can hold neither a comma nor a
  // semicolon. The closing break keeps LoginPrompt=0 on a line of its own.
  if (!AExtraParameters.isEmpty()) {
    extraLines = AExtraParameters;
    extraLines.replace(QLatin1Char(','), ConnectorBreak);
    extraLines.replace(QLatin1Char(';'), ConnectorBreak);
    extraLines += ConnectorBreak;
  }

  QString connector = QStringLiteral("[VarovEDE Layer]") + ConnectorBreak + QStringLiteral("Storage=") + storage +
                      ConnectorBreak + connectionLine + ConnectorBreak + QStringLiteral("Dialect=") + ADialect +
                      ConnectorBreak + QStringLiteral("Layer=") + AName + ConnectorBreak + extraLines +
                      QStringLiteral("LoginPrompt=0") + ConnectorBreak + extension;
  // Works on the whole connector, not just the connection line: "Layer=roads;" loses its last
  // semicolon, while "Layer=roads;gis" keeps the one before the schema.
  connector.replace(QLatin1Char(';') + ConnectorBreak, ConnectorBreak);
  return connector;
}

// The product name is read only from an open ODBC connection. A closed or null one also yields
// "MSSQL", so connect first where the real dialect matters.
QString voxSQLDialectOfConnection(TCustomConnection *AConnection)
{
  if (auto *odbc = dynamic_cast<TOdbcConnection *>(AConnection); odbc && odbc->Connected()) {
    const QString product = odbc->DbmsName();
    for (const TSQLStoreDialect &known : kSQLStoreDialects)
      if (product.startsWith(QLatin1String(known.DbmsName), Qt::CaseInsensitive))
        return QLatin1String(known.Dialect);
  }
  return QStringLiteral("MSSQL");
}
