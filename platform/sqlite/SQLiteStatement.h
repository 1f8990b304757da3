#pragma once

#include "platform/rtl/Variant.h"
#include "platform/sqlite/SQLiteApi.h"

#include <QString>

// One prepared statement of an open database, finalized with the object. Values only ever reach
// the statement as bound parameters.
class TSQLiteStatement
{
public:
  // Prepares the text, which must hold exactly one statement; ESQLiteError with the engine's
  // message when it does not compile or holds more than one.
  TSQLiteStatement(const TSQLiteApi &api, sqlite3 *db, const QString &sql);
  ~TSQLiteStatement();
  TSQLiteStatement(const TSQLiteStatement &) = delete;
  TSQLiteStatement &operator=(const TSQLiteStatement &) = delete;

  int ParameterCount() const;
  // The name of the 1-based parameter without its ":", "@" or "$"; empty for a "?" parameter.
  QString ParameterName(int index) const;
  // Binds a value to the 1-based parameter: null and empty as NULL, integers and booleans (1, 0)
  // as integers, floats, currency and dates as reals, byte arrays as blobs, texts as text.
  void Bind(int index, const Variant &value);

  // Runs the statement up to its next row; true while a row is current, false at its end.
  // ESQLiteError with the engine's message when the step fails.
  bool Step();
  // One step: SQLITE_ROW, SQLITE_DONE or the engine's error code. A statement fault armed
  // through the fault seam fails the step as a full disk would, without running it, and ends
  // the transaction as the engine then does (FaultInjection.h).
  int StepResult();
  // The message of the last failed step.
  QString ErrorText() const;

  int ColumnCount() const;
  QString ColumnName(int column) const;
  // The current row's value: an Int64, a Double, a text, a byte array or Null.
  Variant Column(int column) const;

  // The prepared statement, for the engine calls this class does not wrap.
  sqlite3_stmt *Handle() const { return FStmt; }

private:
  [[noreturn]] void Raise() const;

  const TSQLiteApi &FApi;
  sqlite3 *FDB;
  sqlite3_stmt *FStmt = nullptr;
  bool FFaulted = false;
};
