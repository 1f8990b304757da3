#pragma once

#include "platform/rtl/Variant.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class TSQLiteDatabase;

// A query over a connection in the way a data-access query component is used: the statement
// text, named parameters (":prmExtID" is set as ParamByName("prmExtID")), Open fetches every row
// at once, and the rows are walked with Eof and Next while fields are read by name.
class TSQLiteQuery
{
public:
  explicit TSQLiteQuery(TSQLiteDatabase &connection);
  ~TSQLiteQuery();
  TSQLiteQuery(const TSQLiteQuery &) = delete;
  TSQLiteQuery &operator=(const TSQLiteQuery &) = delete;

  const QString &SQL() const { return FSQL; }
  // Closes the query; parameter values are kept.
  void SetSQL(const QString &value);

  // The value of a named parameter (letter case ignored), made empty on first use.
  Variant &ParamByName(const QString &name);
  void ClearParams() { FParams.clear(); }

  // Runs the statement on the open connection and fetches all its rows; every named parameter
  // of the statement must have a value. ESQLiteError otherwise, or with the engine's message.
  void Open();
  void Close();
  bool Active() const { return FActive; }
  // Runs a statement without rows and gives the number of rows it changed.
  int ExecSQL();

  int RecordCount() const { return int(FRows.size()); }
  bool Eof() const { return FRecNo >= FRows.size(); }
  void First() { FRecNo = 0; }
  void Next();
  const QStringList &FieldNames() const { return FFieldNames; }
  // The current row's value of the field (letter case ignored); ESQLiteError "Field '<name>'
  // not found", or "No current record" at the end.
  const Variant &FieldByName(const QString &name) const;

private:
  TSQLiteDatabase &FConnection;
  QString FSQL;
  std::vector<std::pair<QString, Variant>> FParams;
  bool FActive = false;
  QStringList FFieldNames;
  std::vector<std::vector<Variant>> FRows;
  size_t FRecNo = 0;
};
