#pragma once

#include <QStringList>

// The names of the ODBC drivers unixODBC lists (odbcinst.ini); empty when none or no driver manager.
QStringList OdbcInstalledDrivers();
// Whether one of them serves SQL Server (FreeTDS, or a driver named for SQL Server).
bool OdbcHasSqlServerDriver();
