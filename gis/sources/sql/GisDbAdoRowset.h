#pragma once

#include "platform/db/OdbcCommand.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Variant.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

// One table slot of the ADO engine: what ADO's updatable rowset did, over prepared statements.
// A slot opened for writing or appending knows its table's columns; the setters gather values,
// and a post runs one INSERT or UPDATE with the values bound. A slot opened for reading (and one
// opened for writing) holds the rows of its query.
struct TGIS_AdoRowset
{
  enum TMode { Closed, Read, Write, Append };

  TMode Mode = Closed;
  QString Table;                   // as the query named it
  QString Filter;                  // the WHERE condition of the query
  QList<Variant> FilterValues;     // bound to the condition's "?" markers, in order
  QList<TOdbcColumn> Columns;      // of the table
  std::unique_ptr<TOdbcCommand> Rows;  // the query's rows (Read, Write)
  bool OnRow = false;              // Rows stands on a row
  QList<QPair<QString, Variant>> Values;  // the columns set since the last post, in order
  TStringList Params;              // text-parameter mode: column=marker lines, in order

  bool IsOpen() const { return Mode != Closed; }
  // Forgets the gathered values (a cancelled or posted change).
  void ClearValues();
  // The column of that name (without regard to case); -1 when the table has none.
  int ColumnIndex(const QString &name) const;
  // The table's own spelling of a column found without regard to case, so that a quoted name
  // matches a server that folded the table's unquoted names; the name as given when the table
  // has no such column.
  QString ColumnName(const QString &name) const;
  // Sets (or replaces) a gathered value.
  void SetValue(const QString &name, const Variant &value);
  // The gathered value of a column, or nullptr.
  const Variant *FindValue(const QString &name) const;
};

// Splits "SELECT * FROM <table> WHERE <filter>" (any case, any blanks; the table may be quoted or
// carry a schema); False for a text of any other shape.
bool GisAdoSplitTableQuery(const QString &query, QString &table, QString &filter);
// "INSERT INTO <table> (<columns>) VALUES (<markers>)", or "... DEFAULT VALUES" without columns;
// markers are "?" unless given (text-parameter mode's ":NAME").
QString GisAdoInsertText(const QString &table, const QStringList &columns, const QStringList &markers,
                         const QString &quoteLeft, const QString &quoteRight);
// "UPDATE <table> SET <column>=<marker>, ... WHERE <filter>"; columns are quoted.
QString GisAdoUpdateText(const QString &table, const QStringList &columns, const QStringList &markers,
                         const QString &filter, const QString &quoteLeft, const QString &quoteRight);
// The ":NAME" marker of a column in text-parameter mode: the name itself when it is a plain
// identifier, else ":P" and the column's position (from 1).
QString GisAdoParamMarker(const QString &column, int position);
