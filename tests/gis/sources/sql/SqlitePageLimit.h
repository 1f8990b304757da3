#pragma once

#include "gis/sources/sql/GisDbSqlite.h"
#include "platform/rtl/StringList.h"

#include <QString>

// A real full disk for an SQLite file: holds the file's shared connection, which every layer and
// store of the file then uses too, and limits it to the pages the file has now plus the spare
// ones. Beyond them the engine fails a write as it fails one on a full disk, and ends the
// transaction as it then does.
class TSqlitePageLimit
{
public:
  TSqlitePageLimit(const QString &database, int spare)
  {
    TStringList params;
    params.Add(QStringLiteral("Sqlite=") + database);
    FEngine.sqlConnect(params);
    FEngine.sqlQueryOpen(QStringLiteral("PRAGMA page_count"), 0);
    const int64_t pages = FEngine.sqlQueryGetFieldById(0, 0).AsInt64();
    FEngine.sqlQueryClose(0);
    FEngine.sqlExec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + spare), {});
  }
  ~TSqlitePageLimit() { FEngine.sqlDisconnect(); }
  TSqlitePageLimit(const TSqlitePageLimit &) = delete;
  TSqlitePageLimit &operator=(const TSqlitePageLimit &) = delete;

private:
  TGIS_DbSqlite FEngine;
};
