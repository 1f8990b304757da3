#pragma once

#include "platform/db/OdbcConnection.h"
#include "platform/rtl/StringList.h"

// The dbExpress stand-in: parameter lines (HostName, Database, User_Name, Password, Port, and an
// optional ODBC Driver) opened through ODBC; DriverName "MSSQL" selects the SQL Server driver.
class TSQLConnection : public TOdbcConnection
{
public:
  TStringList &Params() { return FParams; }
  const TStringList &Params() const { return FParams; }
  QString DriverName;
  QString GetDriverFunc;
  QString VendorLib;
  QString LibraryName;

  QString OdbcConnectionString() const override;

private:
  TStringList FParams;
};
