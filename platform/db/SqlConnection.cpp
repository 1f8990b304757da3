/*
 * Turns dbExpress-style settings into an ODBC connection text and leaves the connecting itself to
 * TOdbcConnection. DoConnect first asks DriverProblem whether a driver can be chosen, and raises
 * its text if not.
 */
#include "platform/db/SqlConnection.h"

#include "platform/db/AdoConnection.h"
#include "platform/db/Connection.h"
#include "platform/db/OdbcConnectionText.h"

#include <array>

namespace {

// The parameter lines that reach the ODBC driver, and their ODBC keys; the others (driver
// libraries, blob sizes, prompts) only concern the client side.
constexpr std::array<std::pair<const char *, const char *>, 6> DbxToOdbcKeys = {{
    {"Driver", "DRIVER"},
    {"HostName", "Server"},
    {"Port", "Port"},
    {"Database", "Database"},
    {"User_Name", "UID"},
    {"Password", "PWD"},
}};

} // namespace

namespace {

bool IsSqlServerDriverName(const QString &name)
{
  return name.startsWith(QStringLiteral("MSSQL"), Qt::CaseInsensitive);
}

} // namespace

void TSQLConnection::Assign(const TSQLConnection &ASource)
{
  // Clearing FParams below would empty the source too if both were the same object.
  if (&ASource == this)
    return;
  DriverName = ASource.DriverName;
  GetDriverFunc = ASource.GetDriverFunc;
  LibraryName = ASource.LibraryName;
  VendorLib = ASource.VendorLib;
  LoginPrompt = ASource.LoginPrompt;
  LoginTimeout = ASource.LoginTimeout;
  FParams.Clear();
  FParams.AddStrings(ASource.FParams);
}

// A Driver entry that is not blank is accepted whatever DriverName says; without one, the name
// must begin with MSSQL in any case.
QString TSQLConnection::DriverProblem() const
{
  if (!FParams.Values(QStringLiteral("Driver")).trimmed().isEmpty() || IsSqlServerDriverName(DriverName))
    return QString();
  return QStringLiteral("dbExpress driver %1 has no ODBC counterpart on this system; add a Driver entry")
      .arg(DriverName);
}

void TSQLConnection::DoConnect()
{
  const QString problem = DriverProblem();
  if (!problem.isEmpty())
    throw EDatabaseError(problem);
  TOdbcConnection::DoConnect();
}

// Items follow the order of DbxToOdbcKeys, not that of the parameter lines. Port=1433 before
// HostName=db1 still gives "Server=db1;Port=1433;".
QString TSQLConnection::OdbcConnectionString() const
{
  QString result;
  if (FParams.Values(QStringLiteral("Driver")).isEmpty() && IsSqlServerDriverName(DriverName))
    result += OdbcConnectionItem(QStringLiteral("DRIVER"), SqlServerOdbcDriverName());
  for (const auto &[dbxKey, odbcKey] : DbxToOdbcKeys) {
    // Testing the index rather than the value tells an absent line, which adds no item, from one
    // that is present.
    const qsizetype index = FParams.IndexOfName(QLatin1String(dbxKey));
    if (index >= 0)
      result += OdbcConnectionItem(QLatin1String(odbcKey), FParams.ValueFromIndex(index));
  }
  return result;
}
