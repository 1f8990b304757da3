/*
 * Keeps one changeable engine library name, created on first call.
 */
#include "gis/sources/sql/GisDbSqliteLibrary.h"

QString &GisSqliteLibraryName()
{
  static QString name = QStringLiteral("sqlite3.so");
  return name;
}
