#pragma once

#include "platform/db/Connection.h"

#include <memory>

struct TOdbcHandles;

// A connection through unixODBC. The kinds say how their own texts become an ODBC connection
// string; the login waits at most LoginTimeout seconds, so that a dead server fails instead of
// hanging. No prompt is ever shown.
class TOdbcConnection : public TCustomConnection
{
public:
  TOdbcConnection();
  ~TOdbcConnection() override;

  // Seconds the driver may wait for the server at login.
  int LoginTimeout = 15;

  // The ODBC connection string the kind's settings give.
  virtual QString OdbcConnectionString() const = 0;
  // Runs one statement that returns no rows; EDatabaseError on failure. Opens the connection first.
  void ExecuteDirect(const QString &ASQL);

  // The database product the driver reports ("Microsoft SQL Server", "PostgreSQL", "SQLite"...);
  // opens the connection first.
  QString DbmsName();
  // The name as one quoted identifier of this database, so that no name can end a statement:
  // brackets for SQL Server, else the driver's quote character, doubled inside the name.
  QString QuotedIdentifier(const QString &AName);
  // The quotes that QuotedIdentifier puts around a name, for the kernel's SQL names to use.
  void IdentifierQuotes(QString &AOpen, QString &AClose);
  // Whether the database holds a table of this name (compared without regard to case, as servers
  // fold unquoted names) in the schema; an empty schema looks in every schema. Asked through the
  // driver's own catalogue, so that a table that is missing is told apart from a statement that
  // failed; EDatabaseError when the catalogue cannot be read. Opens the connection first.
  bool HasTable(const QString &ASchema, const QString &ATable);

  // For data sets of this connection; only while connected.
  void *DbcHandle() const;

  // Manual-commit transactions, counted on the connection so that engines sharing it nest: the
  // first start turns autocommit off, the commit matching it ends the transaction (SQLEndTran)
  // and turns autocommit on again; a rollback ends the transaction at any depth.
  void StartTransaction();
  void Commit();
  void Rollback();
  int TransactionDepth() const { return FTransactionDepth; }

protected:
  void DoConnect() override;
  void DoDisconnect() override;
  bool GetConnected() const override;

private:
  void EndTransaction(short ACompletion);

  std::unique_ptr<TOdbcHandles> FHandles;
  int FTransactionDepth = 0;
};

// The text of the ODBC diagnostics of a handle ("[state] message", one per record, joined by
// blanks); empty when there are none.
QString OdbcDiagnostics(short AHandleType, void *AHandle);
