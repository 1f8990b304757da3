#pragma once

#include "platform/db/OdbcConnection.h"

#include <functional>

// The ADO stand-in: an OLE DB style connection string ("Provider=SQLOLEDB;Data Source=...;...")
// opened through ODBC. On open its keys map to ODBC ones (ConnectionStringToOdbc); a "File Name"
// item names a data-link file whose connection string takes its place (for a ".dsn" file the items
// of its "[ODBC]" section, as ODBC's FILEDSN takes them), the string's other items added after it.
class TADOConnection : public TOdbcConnection
{
public:
  QString ConnectionString() const { return FConnectionString; }
  void SetConnectionString(const QString &AValue) { FConnectionString = AValue; }
  // Runs a command that returns no rows.
  void Execute(const QString &ACommand) { ExecuteDirect(ACommand); }

  // Called at each open with the connection string as resolved (a data-link file read); what the
  // handler makes of it is opened, and kept only while the driver connects (a password supplied
  // here stays out of ConnectionString).
  std::function<void(TADOConnection &, QString &AConnectionString)> OnWillConnect;

  QString OdbcConnectionString() const override;

protected:
  // Refuses, before any driver is asked, a text that cannot work here (malformed, a data-link file
  // that cannot be read, AdoConnectionProblem).
  void DoConnect() override;

private:
  QString FConnectionString;
  // The ODBC text of the open under way; empty otherwise.
  QString FConnectingOdbcText;
};

// The connection string with a "File Name" item resolved: a ".udl" file's string followed by the
// other items, or for a ".dsn" file its "[ODBC]" items and the other items. The string as
// it is when it names no file. EDatabaseError when the file cannot serve (ReadDataLinkFile).
QString ResolveDataLinkFileName(const QString &AConnectionString);

// The ODBC form of an OLE DB style connection string: Provider=SQLOLEDB (or SQLNCLI*, MSOLEDBSQL)
// becomes the FreeTDS driver, Data Source Server ("srv,1433" Server and Port), Initial Catalog Database, User ID UID, Password
// PWD, Application Name APP; Persist Security Info is dropped; other keys pass as they are. Values
// holding ";" or braces are braced.
QString ConnectionStringToOdbc(const QString &AConnectionString);
// The ODBC driver that serves SQL Server.
QString SqlServerOdbcDriverName();

// Why an OLE DB style connection string cannot be opened on this system, empty when it can:
// Windows authentication (Integrated Security=SSPI, Trusted_Connection=yes), a Jet or ACE
// database (their providers, an ".mdb" or ".accdb" data source, the Access ODBC driver), and a
// provider with no ODBC counterpart (all but the SQL Server providers and MSDASQL), named.
QString AdoConnectionProblem(const QString &AConnectionString);
// The driver options the ADO engine relies on, as connection items to append: for psqlODBC
// statements prepared on the server (so that a text of two statements is refused), booleans as
// booleans, and the declare/fetch mode (rows fetched as they are read) when a server cursor is
// asked for; nothing for other drivers.
QString AdoDriverOptions(const QString &AConnectionString, bool AServerCursor);
