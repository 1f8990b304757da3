#pragma once

#include "gis/sources/sql/GisSharedConnections.h"

#include <QString>

#include <memory>

class TSQLiteLibrary;
struct sqlite3;

// The SQLite engine library named by GisSqliteLibraryName, by GisLoadLibrary's rules (an absolute
// name as it is, a bare name only from the program's library folder). EGIS_Exception 0030 naming
// the file and the reason (a missing entry point included) when it does not load.
std::shared_ptr<TSQLiteLibrary> GisLoadSqliteLibrary();

// A connector line "PRAGMA name = value" (the word in exactly these capitals at the line's
// start): its trimmed name and value. False for any other line.
bool GisSqlitePragmaLine(const QString &line, QString &name, QString &value);

// The shared connection of SQLite layers: Server is the absolute database path. Params may hold
// ReadOnly=TRUE and the key (Password or a "PRAGMA key" line), which goes to the engine's key
// function before the first read, never into SQL text. A read-only connection needs an existing
// file; any other creates a missing one. Failures raise EGIS_Exception 0085 with the engine's text.
class TSqliteConnection : public TGIS_AnyConnection
{
public:
  TSqliteConnection();
  ~TSqliteConnection() override;

  void Open() override;
  // Raises 0085 and keeps the handle when the engine refuses (statements still open).
  void Close() override;

  sqlite3 *FDB = nullptr;
  // Transactions belong to the connection, shared by its engines: a nested start only counts,
  // the commit of the outermost one commits, a rollback ends them all.
  int32_t TransactionDepth = 0;
  // The failure with which the engine ended the open transaction itself (a full disk, an I/O
  // error). Until the transaction's owner ends it too, no statement runs: none may run outside it.
  QString LostTransaction;
  const std::shared_ptr<TSQLiteLibrary> &Library() const { return FLibrary; }

  // The key a connector gives: its Password, else the value of its "PRAGMA key" line (single
  // quotes around it removed, doubled ones inside made single).
  static QString ConnectorKey(const TStringList &params);

private:
  void ApplyKey(const QString &key);
  [[noreturn]] void Fail(const QString &fallback);

  std::shared_ptr<TSQLiteLibrary> FLibrary;
};
