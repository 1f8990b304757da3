/*
 * Adapts TSQLiteDatabase to the common connection interface. The engine object exists only between
 * a successful DoConnect() and DoDisconnect(), and its ESQLiteError is passed on as EDatabaseError
 * with the same message when opening or running a statement.
 */
#include "platform/db/AdConnection.h"

#include "platform/sqlite/SQLiteDatabase.h"
#include "platform/sqlite/SQLiteError.h"

TADConnection::TADConnection() = default;

TADConnection::~TADConnection()
{
  // The base destructor does not disconnect, and by then this class's override could no longer be
  // reached.
  TADConnection::DoDisconnect();
}

TADRDBMSKind TADConnection::RDBMSKind() const
{
  return FParams.Values(QStringLiteral("DriverID")).compare(QStringLiteral("SQLite"), Qt::CaseInsensitive) == 0
             ? mkSQLite
             : mkUnknown;
}

void TADConnection::DoConnect()
{
  if (RDBMSKind() != mkSQLite)
    throw EDatabaseError(QStringLiteral("The connection names no database kind it can open."));
  auto database = std::make_unique<TSQLiteDatabase>();
  database->Params() = FParams;
  database->SetVendorLib(VendorLib);
  try {
    database->Open();
  } catch (const ESQLiteError &error) {
    throw EDatabaseError(error.Message());
  }
  // Stored only after Open() succeeded, so a failed open leaves FDatabase null and GetConnected()
  // false.
  FDatabase = std::move(database);
}

void TADConnection::DoDisconnect()
{
  if (FDatabase)
    FDatabase->Close();
  FDatabase.reset();
}

bool TADConnection::GetConnected() const
{
  return FDatabase && FDatabase->Connected();
}

void TADConnection::ExecSQL(const QString &ASQL)
{
  Open();
  try {
    // A text of no statement (";") asks only whether the database answers; the engine itself
    // refuses to run an empty statement.
    QString statement = ASQL;
    // The semicolons are removed only for this test: "; ;" becomes blank and runs SELECT 1, while
    // any other text reaches the engine unchanged.
    statement.remove(QLatin1Char(';'));
    if (statement.trimmed().isEmpty())
      FDatabase->ExecSQLScalar(QStringLiteral("SELECT 1"));
    else
      FDatabase->ExecSQL(ASQL);
  } catch (const ESQLiteError &error) {
    throw EDatabaseError(error.Message());
  }
}
