#pragma once

#include "platform/rtl/Variant.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class TOdbcConnection;

// One column of a result as the driver describes it (SQLDescribeColW).
struct TOdbcColumn
{
  QString Name;
  int16_t SqlType = 0;   // SQL_INTEGER, SQL_WVARCHAR, ...
  int64_t Size = 0;      // characters of a text column, precision of a number
  int16_t Digits = 0;    // decimal places of an exact number
};

// Values bound in order to the "?" markers of a statement.
using TOdbcValues = QList<Variant>;

// Whether the text holds one statement at most: a ";" outside quotes and comments may only be
// followed by blanks and comments. Drivers differ in what they do with a second statement (some
// run it), so a text holding one is refused before any driver sees it. A backslash does not
// escape a quote here, so a text a server could read either way counts as two statements.
bool OdbcIsSingleStatement(const QString &ASQL);

// One prepared statement of an ODBC connection: SQLPrepareW, never a direct execution of composed
// text, and never a text of two statements (OdbcIsSingleStatement). Values
// are bound by their variant type: 32- and 64-bit integers, doubles, UTF-16 texts, timestamps,
// booleans, byte arrays, Null. Rows are read whole at each fetch (long values chunk by chunk), so
// columns may be read in any order. Failures raise EDatabaseError with the driver's text.
class TOdbcCommand
{
public:
  explicit TOdbcCommand(TOdbcConnection &AConnection);
  ~TOdbcCommand();
  TOdbcCommand(const TOdbcCommand &) = delete;
  TOdbcCommand &operator=(const TOdbcCommand &) = delete;

  // Prepares a statement with "?" markers; the connection is opened first.
  void Prepare(const QString &ASQL);
  // Prepares a statement with ":NAME" parameters (OdbcPositionalSQL); Execute then takes the
  // values in the order of ParamNames.
  void PrepareNamed(const QString &ASQL);
  const QStringList &ParamNames() const { return FParamNames; }
  bool Prepared() const;
  const QString &SQL() const { return FSQL; }

  // Binds the values and runs the statement; an open result is closed first. The columns of a
  // result are described afterwards. A text holding a NUL character is refused.
  void Execute(const TOdbcValues &AValues = {});
  // Runs the statement again with the values of the last Execute (a rewind).
  void Reexecute();
  // Reads the next row; False at the end (and for a statement without a result).
  bool Fetch();
  // Ends the result, keeping the prepared statement.
  void CloseCursor();

  const QList<TOdbcColumn> &Columns() const { return FColumns; }
  int ColumnIndex(const QString &AName) const;  // without regard to case; -1 when none
  // The current row's value of a column: Null for a database NULL, an empty variant outside a
  // row. Exact numbers without places are 64-bit integers, or doubles beyond that range.
  const Variant &Value(int AColumn) const;
  // The bytes of the value (texts as UTF-16 code units' count times two); 0 for Null.
  int64_t ActualSize(int AColumn) const;
  // Rows the last statement changed (SQLRowCount); -1 when the driver does not tell.
  int64_t RowCount() const { return FRowCount; }

private:
  struct TPrivate;
  void Describe();
  Variant ReadColumn(int AColumn);
  [[noreturn]] void Raise() const;

  TOdbcConnection &FConnection;
  std::unique_ptr<TPrivate> d;
  QString FSQL;
  QStringList FParamNames;
  QList<TOdbcColumn> FColumns;
  QList<Variant> FRow;
  TOdbcValues FValues;
  int64_t FRowCount = -1;
};
