#pragma once

#include "platform/db/OdbcConnection.h"

// The ADO stand-in: an OLE DB style connection string ("Provider=SQLOLEDB;Data Source=...;...")
// opened through ODBC. On open its keys map to ODBC ones (ConnectionStringToOdbc).
class TADOConnection : public TOdbcConnection
{
public:
  QString ConnectionString() const { return FConnectionString; }
  void SetConnectionString(const QString &AValue) { FConnectionString = AValue; }
  // Runs a command that returns no rows.
  void Execute(const QString &ACommand) { ExecuteDirect(ACommand); }

  QString OdbcConnectionString() const override;

private:
  QString FConnectionString;
};

// The ODBC form of an OLE DB style connection string: Provider=SQLOLEDB (or SQLNCLI*, MSOLEDBSQL)
// becomes the FreeTDS driver, Data Source Server ("srv,1433" Server and Port), Initial Catalog Database, User ID UID, Password
// PWD, Application Name APP; Persist Security Info is dropped; other keys pass as they are. Values
// holding ";" or braces are braced.
QString ConnectionStringToOdbc(const QString &AConnectionString);
// The ODBC driver that serves SQL Server.
QString SqlServerOdbcDriverName();
