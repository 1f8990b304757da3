#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class TOdbcConnection;
struct TOdbcStatement;

// A read-only data set of one statement over an ODBC connection. Named parameters (":prmNAME")
// become ODBC "?" markers bound as text input; a ":" inside a quoted literal or identifier is
// text. Open raises EDatabaseError when the statement fails; it then holds no rows.
class TOdbcDataSet
{
public:
  explicit TOdbcDataSet(TOdbcConnection *AConnection);
  ~TOdbcDataSet();
  TOdbcDataSet(const TOdbcDataSet &) = delete;
  TOdbcDataSet &operator=(const TOdbcDataSet &) = delete;

  void SetCommandText(const QString &ASQL);
  // Sets (or adds) the value of the named parameter, without the ":".
  void SetParamValue(const QString &AName, const QString &AValue);
  void Open();
  void Close();
  // True when there is no current row.
  bool Eof() const { return FEof; }
  void Next();
  // The current row's column (0-based) as text; empty for NULL.
  QString FieldAsString(int AIndex) const;

private:
  TOdbcConnection *FConnection;
  QString FSQL;
  QStringList FParamNames;
  QStringList FParamValues;
  std::unique_ptr<TOdbcStatement> FStatement;
  bool FEof = true;
  QStringList FRow;
};

// The statement with every ":name" parameter outside quotes replaced by "?", and the names in order;
// a cast ("::name") stays as it is.
QString OdbcPositionalSQL(const QString &ASQL, QStringList &ANames);
