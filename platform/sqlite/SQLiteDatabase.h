#pragma once

#include "platform/rtl/StringList.h"
#include "platform/rtl/Variant.h"

#include <QString>

#include <memory>
#include <vector>

class TSQLiteLibrary;
struct TSQLiteApi;
struct sqlite3;

// A connection to one SQLite database, described by Name=Value parameters as a data-access
// component keeps them:
//   Database        the database file;
//   OpenMode        ReadOnly, ReadWrite, or CreateUTF8 / CreateUTF16 (the default: read and
//                   write, made when missing);
//   Password        the key of an encrypted database, handed to the engine's key function
//                   before anything else is read (never as SQL text);
//   JournalMode     Delete, Truncate, Persist, Memory, WAL or Off;
//   SQLiteAdvanced  engine options "name=value" separated by ";": temp_store (Default, File,
//                   Memory, 0 to 2), cache_size and busy_timeout (integers);
//   StringFormat, DriverID  accepted; texts are always Unicode and the engine is VendorLib.
// Option values are checked against these lists and written by the connection itself, so no
// parameter text ever becomes part of a statement. The engine library is loaded from
// VendorLib, an absolute path, when the connection opens.
class TSQLiteDatabase
{
public:
  TSQLiteDatabase();
  ~TSQLiteDatabase();
  TSQLiteDatabase(const TSQLiteDatabase &) = delete;
  TSQLiteDatabase &operator=(const TSQLiteDatabase &) = delete;

  TStringList &Params() { return FParams; }
  const TStringList &Params() const { return FParams; }
  const QString &VendorLib() const { return FVendorLib; }
  void SetVendorLib(const QString &value) { FVendorLib = value; }
  // How long the engine waits for a lock another program holds, from the first read of the file
  // on (0, the default: no wait); a busy_timeout of SQLiteAdvanced, applied later, overrides it.
  int BusyTimeoutMs() const { return FBusyTimeoutMs; }
  void SetBusyTimeoutMs(int value) { FBusyTimeoutMs = value; }

  // Opens the database; ESQLiteError when the engine does not load, the parameters are not
  // valid, or the file cannot be opened or read with the key given (a wrong key reads as
  // "file is encrypted or is not a database"). Nothing when already open.
  void Open();
  void Close();
  bool Connected() const { return FDB != nullptr; }

  // Runs one statement with positional parameters and gives the number of rows it changed.
  int ExecSQL(const QString &sql, const std::vector<Variant> &params = {});
  // The first column of the first row of one statement; Null when there is no row.
  Variant ExecSQLScalar(const QString &sql, const std::vector<Variant> &params = {});

  // For statements of the same connection; only while Connected.
  const TSQLiteApi &Api() const;
  sqlite3 *Handle() const { return FDB; }

private:
  void Configure();

  TStringList FParams;
  QString FVendorLib;
  int FBusyTimeoutMs = 0;
  std::shared_ptr<TSQLiteLibrary> FLibrary;
  sqlite3 *FDB = nullptr;
};
