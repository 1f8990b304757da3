#pragma once

#include "platform/db/FieldTypes.h"
#include "platform/db/SqlParams.h"
#include "platform/rtl/Variant.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TOdbcCommand;
class TSQLConnection;
class TSQLQuery;

// One column of an open query: its name, field type (from the ODBC SQL type), Size (characters of
// a text, places of a BCD number) and DataSize (the precision of a BCD number, else Size), and
// the current row's value. A field belongs to one opening of its query: a reopened query makes
// new fields, and holders of the old ones see them expire (std::weak_ptr).
class TField
{
public:
  TField(const TSQLQuery &AQuery, int32_t AIndex);

  QString FieldName;
  TFieldType DataType = ftUnknown;
  int16_t SqlType = 0;
  int32_t Size = 0;
  int32_t DataSize = 0;
  int32_t Index() const { return FIndex; }

  // The current row's value as the driver gave it: Null for NULL, bytes for binary columns;
  // empty outside a row.
  Variant AsVariant() const;
  // The bytes of a binary or text value, as a read-only blob stream would give them.
  QByteArray AsBytes() const;

private:
  const TSQLQuery &FQuery;
  int32_t FIndex;
};

// A query object of the dbExpress stand-in over the ODBC statement layer. Setting the SQL text
// parses its ":NAME" parameters into Params (values cleared); Open prepares and runs it with the
// parameters' values bound (never written into the text) and stands on the first row; ExecSQL
// runs a statement without a result. Failures raise EDatabaseError with the driver's text.
class TSQLQuery
{
public:
  explicit TSQLQuery(TSQLConnection *AConnection = nullptr);
  ~TSQLQuery();
  TSQLQuery(const TSQLQuery &) = delete;
  TSQLQuery &operator=(const TSQLQuery &) = delete;

  TSQLConnection *SQLConnection() const { return FConnection; }
  // Binding to another connection closes the query.
  void SetSQLConnection(TSQLConnection *AConnection);

  const QString &SQL() const { return FSQL; }
  // A different text clears the parameters and makes those the text names (without type).
  void SetSQL(const QString &AText);
  TParams &Params() { return FParams; }
  // Values bound in order to the text's parameter markers instead of the named parameters' (the
  // kernel's statements with values); empty to use the named ones. A new text clears them.
  void SetPositionalValues(const QList<Variant> &AValues) { FPositional = AValues; }
  const QList<Variant> &PositionalValues() const { return FPositional; }
  TParam &ParamByName(const QString &AName) { return FParams.ParamByName(AName); }

  void Open();
  void Close();
  void ExecSQL();
  // Rows the last statement changed; -1 before any or when the driver does not tell.
  int64_t RowsAffected() const;
  bool Active() const { return FActive; }
  // Back to the first row (the statement runs again when the query has moved).
  void First();
  void Next();
  bool Eof() const { return !FActive || FEof; }
  bool Bof() const { return FActive && FBof; }
  // True when the open result has no rows.
  bool IsEmpty() const { return FActive && FBof && FEof; }

  int32_t FieldCount() const { return int32_t(FFields.size()); }
  std::shared_ptr<TField> Field(int32_t AIndex) const;
  // Without regard to case; nullptr when none.
  std::shared_ptr<TField> FindField(const QString &AName) const;
  // EDatabaseError "Field 'X' not found" when none.
  std::shared_ptr<TField> FieldByName(const QString &AName) const;

  // For the fields: the current row's value of a column.
  Variant ColumnValue(int32_t AIndex) const;

private:
  void Run(bool AWithResult);
  QList<Variant> BoundValues() const;

  TSQLConnection *FConnection = nullptr;
  QString FSQL;
  TParams FParams;
  QList<Variant> FPositional;
  std::unique_ptr<TOdbcCommand> FCommand;
  std::vector<std::shared_ptr<TField>> FFields;
  bool FActive = false;
  bool FBof = false;
  bool FEof = true;
};
