/*
 * Asks the ODBC driver manager for its installed drivers and looks among their names for one that
 * serves SQL Server. Nothing is cached: each call enumerates again with an environment of its own,
 * which TOdbcHandles frees on return.
 */
#include "platform/db/OdbcDrivers.h"

#include "platform/db/OdbcHandles.h"

#include <memory>

QStringList OdbcInstalledDrivers()
{
  QStringList drivers;
  TOdbcHandles handles;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handles.Env)))
    return drivers;
  // The version must be declared before the environment is used further, or the driver manager
  // rejects the enumeration as out of sequence.
  SQLSetEnvAttr(handles.Env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLWCHAR description[512];
  SQLWCHAR attributes[2048];
  SQLSMALLINT descriptionLength = 0;
  SQLSMALLINT attributesLength = 0;
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  while (SQL_SUCCEEDED(SQLDriversW(handles.Env, direction, description, SQLSMALLINT(std::size(description)),
                                   &descriptionLength, attributes, SQLSMALLINT(std::size(attributes)),
                                   &attributesLength))) {
    // The reported length can exceed the buffer when a name is cut off; OdbcWideToString stops at
    // the terminator then.
    drivers << OdbcWideToString(description, descriptionLength);
    direction = SQL_FETCH_NEXT;
  }
  return drivers;
}

bool OdbcHasSqlServerDriver()
{
  for (const QString &driver : OdbcInstalledDrivers())
    if (driver.contains(QStringLiteral("FreeTDS"), Qt::CaseInsensitive) ||
        driver.contains(QStringLiteral("SQL Server"), Qt::CaseInsensitive))
      return true;
  return false;
}
