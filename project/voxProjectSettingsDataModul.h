#pragma once

#include "platform/rtl/Variant.h"
#include "platform/sqlite/SQLiteDatabase.h"
#include "platform/sqlite/SQLiteQuery.h"

#include <QLatin1String>
#include <QString>

#include <vector>

// The read-only connection of one window to the program database, with one query. Its user makes
// its own instance, prepares it for the database file, connects, runs SELECT statements through
// adqQuery (values as named parameters), disconnects and frees it. The engine is the program's
// own engine file; the key and the temp_store option are the process-wide values of
// voxOrvandelCartevaCommonUnit.h. While another program holds the file locked, its reads wait up to
// SQLiteBusyTimeoutMs, as the SQLite layers' do, and then fail with the engine's "database is
// locked".
class TvoxProjectSettingsDataModul
{
public:
  // The connection starts with "JournalMode=Off", "StringFormat=Unicode", "OpenMode=ReadOnly"
  // and "DriverID=SQLiteTest"; its engine is the program's folder, the kernel's library
  // subfolder, "/" and the kernel's SQLite library file name.
  TvoxProjectSettingsDataModul();
  ~TvoxProjectSettingsDataModul();
  TvoxProjectSettingsDataModul(const TvoxProjectSettingsDataModul &) = delete;
  TvoxProjectSettingsDataModul &operator=(const TvoxProjectSettingsDataModul &) = delete;

  TSQLiteDatabase &adcConnection() { return FConnection; }
  TSQLiteQuery &adqQuery() { return FQuery; }

  // Checks the database file and completes the connection's parameters: Database, Password
  // (the encryption method and password joined; no such parameter when that is empty) and
  // temp_store within SQLiteAdvanced. Raises "Can't access database: . File name is empty." for
  // an empty name, "Can't access database: <file name without folder>. File not found." for
  // a missing file and "... Not a file." for a folder of that name.
  void PrepareSQLite(const QString &ADBFilename);
  // Opens the connection and gives whether it is open; the engine's errors reach the caller.
  bool Connect();
  void Disconnect();

  // Forwarders: one statement with positional parameters, giving the changed row count or the
  // first column of the first row.
  int ExecSQL(const QString &ASQL, const std::vector<Variant> &AParams = {});
  Variant ExecSQLScalar(const QString &ASQL, const std::vector<Variant> &AParams = {});

private:
  TSQLiteDatabase FConnection;
  TSQLiteQuery FQuery;
};

// The statements the windows run on the program database.
namespace voxProgramDatabaseSQL {
// Every project, newest first.
inline constexpr QLatin1String SelectProjects{"SELECT * FROM voxProject ORDER BY IntID DESC"};
// One project by its identifier, parameter prmExtID.
inline constexpr QLatin1String SelectProject{"SELECT * FROM voxProject WHERE ExtID = :prmExtID"};
// One picture or symbol by its name without extension, parameter prmExtID.
inline constexpr QLatin1String SelectBitmapAndSymbol{
    "SELECT * FROM voxBitmapAndSymbol WHERE ExtID = :prmExtID"};
} // namespace voxProgramDatabaseSQL
