#pragma once

#include "platform/db/Connection.h"
#include "platform/rtl/StringList.h"

#include <memory>

class TSQLiteDatabase;

// The kinds of database an AnyDAC-style connection reaches; only SQLite is served here.
enum TADRDBMSKind { mkUnknown = 0, mkSQLite = 9 };

// A connection over the program's own SQLite engine (bin/voxDB.so). Params are those of
// TSQLiteDatabase (Database, OpenMode, Password, ...); DriverID "SQLite" makes it an SQLite
// connection, any other driver a connection of no kind that cannot open.
class TADConnection : public TCustomConnection
{
public:
  TADConnection();
  ~TADConnection() override;

  TStringList &Params() { return FParams; }
  const TStringList &Params() const { return FParams; }
  // The engine library, an absolute path.
  QString VendorLib;
  TADRDBMSKind RDBMSKind() const;
  // Runs one statement; EDatabaseError on failure. Opens the connection first. A text of no
  // statement (";") checks that the database answers.
  void ExecSQL(const QString &ASQL);

protected:
  void DoConnect() override;
  void DoDisconnect() override;
  bool GetConnected() const override;

private:
  TStringList FParams;
  std::unique_ptr<TSQLiteDatabase> FDatabase;
};
