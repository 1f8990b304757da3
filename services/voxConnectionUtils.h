#pragma once

#include "platform/db/Connection.h"

#include <QPointer>
#include <QString>
#include <QThread>

class TADConnection;
class TADOConnection;
class TSQLConnection;

// What the connection operations answer (the dialog results they borrow).
inline constexpr int voxConnectionDone = 6;
inline constexpr int voxConnectionAborted = 3;
inline constexpr int voxConnectionFailed = 7;

namespace TCustomConnectionHelper {
// Opens the connection: 6 opened, 7 failed (the error shown, the connection closed). An ADO
// connection without a connection string is not tried (7, no message). With the please-wait window
// the open runs from a worker behind it; 3 when the person aborted.
int voxOpen(TCustomConnection *AConnection, bool AShowPleaseWait);
// Probes whether the connection is alive, with one retry: 6 alive, 7 failed (AErrorMessage tells
// why, the connection closed), 3 aborted in the please-wait window ("User abort.").
int CheckConnected(TCustomConnection *AConnection, bool AShowPleaseWait, QString &AErrorMessage);
// CheckConnected without the please-wait window, for a caller about to read over the connection:
// true when alive; a failure shows "Can't connect to database! " and the error (masked).
bool CheckConnectedShowingFailure(TCustomConnection *AConnection);
} // namespace TCustomConnectionHelper

// The workers behind the please-wait window. Each hands its call to the user-interface thread and
// waits for it, so the connection is used on that thread only. Created suspended (not started);
// the caller owns them unless the window took one over after an abort.
class TCustomConnectionOpenThread : public QThread
{
public:
  explicit TCustomConnectionOpenThread(TCustomConnection *AConnection);
  int ReturnValue = voxConnectionFailed;

protected:
  void run() override;

private:
  // Cleared when the connection goes while an abandoned worker still waits to use it.
  QPointer<TCustomConnection> FCustomConnection;
};

class TCustomConnectionCheckConnectedThread : public QThread
{
public:
  explicit TCustomConnectionCheckConnectedThread(TCustomConnection *AConnection);
  int ReturnValue = voxConnectionFailed;
  QString ErrorMessage() const { return FErrorMessage; }

protected:
  void run() override;

private:
  // Cleared when the connection goes while an abandoned worker still waits to use it.
  QPointer<TCustomConnection> FCustomConnection;
  QString FErrorMessage;
};

// Whether the table exists (a query that reads no row succeeds); a failed connection shows
// "Can't connect to database! " and the error. The name is quoted as an identifier.
bool TableExistsDbx(TSQLConnection *AConnection, const QString &ATableName);
bool TableExistsAdo(TADOConnection *AConnection, const QString &ATableName);

// The connection's parameter lines (CR LF) with LoginPrompt=0, its driver names and user, and the
// deciphered password when one is given. The text holds credentials in the clear.
void BuildDbxConnectionParams(TSQLConnection *AConnection, const QString &AEncryptedPassword, QString &AText);
// The connection string as lines (CR LF) with the program's name as "Application Name" and the
// deciphered user name and password when given. The text holds credentials in the clear.
void BuildADOConnectionString(TADOConnection *AConnection, const QString &AEncryptedUserName,
                              const QString &AEncryptedPassword, QString &AText);
// Equal texts, or the same keys (synonyms such as Server and Data Source taken as one) with the
// same values: the password's compared exactly, every other value without regard to case.
bool SameADOConnectionString(const QString &A, const QString &B);
// Whether an ODBC driver for SQL Server is installed.
bool IsADOAvailable();
// The database file of an SQLite connection; empty for any other.
void GetSQLiteDatabasePath(TADConnection *AConnection, QString &APath);

// The last ADO connection an SQL dialog opened, as one line ending in ";", with no password or
// user name: what the next dialog starts from.
QString &LastADOConnectionString();
// Remembers the connection's string in LastADOConnectionString, without its credentials.
void RememberLastADOConnection(TADOConnection *AConnection);
