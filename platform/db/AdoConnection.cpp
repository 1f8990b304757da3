/*
 * Opens an OLE DB style connection string through ODBC by rewriting it in stages. DoConnect()
 * checks the form of the string, replaces a "File Name" item by what the file holds, lets
 * OnWillConnect change the text, refuses what cannot work here, and only then translates the keys
 * and hands over to TOdbcConnection. The helpers split the text into key and value items and
 * compare them without regard to case. The translated text lives in FConnectingOdbcText just for
 * the time of the connect.
 */
#include "platform/db/AdoConnection.h"

#include "platform/db/DataLinkFile.h"
#include "platform/db/OdbcConnectionText.h"

#include <QHash>

namespace {

// OLE DB keys and the ODBC keys they become; an empty ODBC key drops the item.
const QHash<QString, QString> &OleDbToOdbcKeys()
{
  // The keys are in lower case because ConnectionStringToOdbc() lowers an item's key before
  // looking it up.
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
  // Only the beginning is compared, so names with a version suffix match too, such as
  // "SQLNCLI11.1".
  const QString provider = AProvider.trimmed().toUpper();
  return provider.startsWith(QStringLiteral("SQLOLEDB")) || provider.startsWith(QStringLiteral("SQLNCLI")) ||
         provider.startsWith(QStringLiteral("MSOLEDBSQL"));
}

bool IsPassThroughProvider(const QString &AProvider)
{
  return AProvider.trimmed().toUpper().startsWith(QStringLiteral("MSDASQL"));
}

bool IsJetProvider(const QString &AProvider)
{
  const QString provider = AProvider.trimmed().toUpper();
  return provider.startsWith(QStringLiteral("MICROSOFT.JET.OLEDB")) ||
         provider.startsWith(QStringLiteral("MICROSOFT.ACE.OLEDB"));
}

bool IsAccessFile(const QString &APath)
{
  const QString path = APath.trimmed().toLower();
  return path.endsWith(QStringLiteral(".mdb")) || path.endsWith(QStringLiteral(".accdb"));
}

bool IsYes(const QString &AValue)
{
  const QString value = AValue.trimmed().toLower();
  return value == QStringLiteral("sspi") || value == QStringLiteral("yes") || value == QStringLiteral("true");
}

} // namespace

QString AdoConnectionProblem(const QString &AConnectionString)
{
  // The first item with a problem decides the message; later ones are not looked at.
  for (const auto &[key, value] : SplitConnectionText(AConnectionString)) {
    const QString lower = key.toLower();
    if ((lower == QStringLiteral("integrated security") || lower == QStringLiteral("trusted_connection")) &&
        IsYes(value))
      return QStringLiteral("Windows authentication is not available");
    // This has to come before the general provider test below, which would also refuse a Jet
    // provider but with the less specific message.
    if ((lower == QStringLiteral("provider") && IsJetProvider(value)) ||
        ((lower == QStringLiteral("data source") || lower == QStringLiteral("dbq")) && IsAccessFile(value)) ||
        (lower == QStringLiteral("driver") && value.contains(QStringLiteral("Microsoft Access"), Qt::CaseInsensitive)))
      return QStringLiteral("the Microsoft Jet database engine is not available on this system");
    if (lower == QStringLiteral("provider") && !IsSqlServerProvider(value) && !IsPassThroughProvider(value))
      return QStringLiteral("the OLE DB provider \"%1\" has no ODBC counterpart on this system").arg(value.trimmed());
  }
  return QString();
}

QString AdoDriverOptions(const QString &AConnectionString, bool AServerCursor)
{
  for (const auto &[key, value] : SplitConnectionText(AConnectionString)) {
    // The first Driver item settles the answer, and a text without one gets no options.
    if (key.compare(QLatin1String("driver"), Qt::CaseInsensitive) != 0)
      continue;
    if (!value.contains(QLatin1String("postgres"), Qt::CaseInsensitive) &&
        !value.contains(QLatin1String("psqlodbc"), Qt::CaseInsensitive))
      return QString();
    return QStringLiteral("UseServerSidePrepare=1;BoolsAsChar=0;") +
           (AServerCursor ? QStringLiteral("UseDeclareFetch=1;Fetch=1000;") : QStringLiteral("UseDeclareFetch=0;"));
  }
  return QString();
}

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
      // A provider item never reaches the result under its own name. A SQL Server one turns into
      // the DRIVER item; for MSDASQL nothing is added, and the string's own Driver or DSN item has
      // to name the driver.
      if (IsSqlServerProvider(value))
        result += OdbcConnectionItem(QStringLiteral("DRIVER"), SqlServerOdbcDriverName());
      continue;
    }
    // SQL Server names a port after a comma ("srv,1433"); the ODBC drivers take it as a key.
    if (lower == QStringLiteral("data source") && value.contains(QLatin1Char(','))) {
      // Handled ahead of the key table, which would put the whole value into Server. "srv,1433" is
      // cut at the first comma into Server "srv" and Port "1433".
      result += OdbcConnectionItem(QStringLiteral("Server"), value.section(QLatin1Char(','), 0, 0).trimmed());
      result += OdbcConnectionItem(QStringLiteral("Port"), value.section(QLatin1Char(','), 1).trimmed());
      continue;
    }
    const auto mapped = OleDbToOdbcKeys().constFind(lower);
    // A key the table does not know passes unchanged, whereas one listed with an empty name is
    // dropped.
    if (mapped == OleDbToOdbcKeys().constEnd())
      result += OdbcConnectionItem(key, value);
    else if (!mapped->isEmpty())
      result += OdbcConnectionItem(*mapped, value);
  }
  return result;
}

QString ResolveDataLinkFileName(const QString &AConnectionString)
{
  const TConnectionTextItems items = SplitConnectionText(AConnectionString);
  TConnectionTextItems others;
  QString fileName;
  for (const auto &item : items) {
    // Simplifying the key makes "File  Name" with extra blanks match as well. If several items
    // name a file, the last one counts.
    if (item.first.simplified().compare(QLatin1String("file name"), Qt::CaseInsensitive) == 0)
      fileName = item.second;
    else
      others.append(item);
  }
  // Returned untouched instead of being joined again from its items, so a string without a file
  // keeps its exact text.
  if (fileName.isEmpty())
    return AConnectionString;
  if (fileName.endsWith(QLatin1String(".dsn"), Qt::CaseInsensitive)) {
    // The file's items, as ODBC's FILEDSN would take them; the string's own come after.
    return JoinConnectionText(ReadOdbcDataSourceFile(fileName) + others);
  }
  const QString held = ReadDataLinkFile(fileName);
  // The string from the file gets the same check of its form that DoConnect() gives the
  // connection's own, and the message names the file so that the user knows which text is wrong.
  const QString problem = ConnectionTextProblem(held);
  if (!problem.isEmpty())
    throw EDatabaseError(QStringLiteral("The data link file \"%1\": %2").arg(fileName, problem));
  return others.isEmpty() ? held : held + QLatin1Char(';') + JoinConnectionText(others);
}

QString TADOConnection::OdbcConnectionString() const
{
  // While DoConnect() runs this is the resolved text, including what OnWillConnect added; at other
  // times it is derived from the stored string, without reading a data-link file.
  return FConnectingOdbcText.isEmpty() ? ConnectionStringToOdbc(FConnectionString) : FConnectingOdbcText;
}

void TADOConnection::DoConnect()
{
  // The form is checked first because resolving the file name already splits the text into items.
  QString problem = ConnectionTextProblem(FConnectionString);
  if (!problem.isEmpty())
    throw EDatabaseError(problem);
  QString text = ResolveDataLinkFileName(FConnectionString);
  if (OnWillConnect)
    OnWillConnect(*this, text);
  // Judged after the file is read and the handler has run, so a provider or data source that comes
  // from either of them is covered too.
  problem = AdoConnectionProblem(text);
  if (!problem.isEmpty())
    throw EDatabaseError(problem);
  FConnectingOdbcText = ConnectionStringToOdbc(text);
  // Clears the text when the scope ends, also when connecting throws, so a password supplied by
  // the handler does not stay in the object.
  struct TForgetConnectingText
  {
    QString &Text;
    ~TForgetConnectingText() { Text.clear(); }
  } forget{FConnectingOdbcText};
  TOdbcConnection::DoConnect();
}
