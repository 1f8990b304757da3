#pragma once

#include "platform/db/OdbcConnection.h"
#include "platform/rtl/StringList.h"

// The dbExpress stand-in: parameter lines (HostName, Database, User_Name, Password, Port, and an
// optional ODBC Driver) opened through ODBC; a DriverName beginning with "MSSQL" selects the SQL
// Server driver, any other needs a Driver entry (DriverProblem). GetDriverFunc, VendorLib and
// LibraryName name libraries of other systems: kept for the connection's identity, never loaded.
// LoginPrompt is kept too, but no prompt is ever shown: missing credentials fail the connection.
class TSQLConnection : public TOdbcConnection
{
public:
  TStringList &Params() { return FParams; }
  const TStringList &Params() const { return FParams; }
  QString DriverName;
  QString GetDriverFunc;
  QString VendorLib;
  QString LibraryName;
  bool LoginPrompt = false;

  // Takes the other connection's settings (driver names, libraries, login wait, parameters); the
  // connection must be closed.
  void Assign(const TSQLConnection &ASource);

  // Why the settings cannot open through ODBC ("dbExpress driver X has no ODBC counterpart on
  // this system; add a Driver entry"); empty when they can.
  QString DriverProblem() const;

  QString OdbcConnectionString() const override;

protected:
  void DoConnect() override;

private:
  TStringList FParams;
};
