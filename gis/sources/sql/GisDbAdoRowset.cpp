/*
 * Gathers the column values of a pending row change and builds the INSERT and UPDATE texts that
 * carry them. Column names are compared without regard to case, and the first match counts. The
 * text builders only join strings: table and filter go in as given, while column names are quoted
 * on the way.
 */
#include "gis/sources/sql/GisDbAdoRowset.h"

#include "gis/sources/sql/GisSqlNames.h"

#include <QRegularExpression>

void TGIS_AdoRowset::ClearValues()
{
  Values.clear();
  Params.Clear();
}

int TGIS_AdoRowset::ColumnIndex(const QString &name) const
{
  for (int c = 0; c < Columns.size(); ++c)
    if (Columns.at(c).Name.compare(name, Qt::CaseInsensitive) == 0)
      return c;
  return -1;
}

QString TGIS_AdoRowset::ColumnName(const QString &name) const
{
  const int column = ColumnIndex(name);
  return column < 0 ? name : Columns.at(column).Name;
}

void TGIS_AdoRowset::SetValue(const QString &name, const Variant &value)
{
  // A column set twice keeps its first place and takes the later value, so it is not listed twice.
  for (auto &entry : Values)
    if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
      entry.second = value;
      return;
    }
  Values.append({name, value});
}

const Variant *TGIS_AdoRowset::FindValue(const QString &name) const
{
  for (const auto &entry : Values)
    if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
      return &entry.second;
  return nullptr;
}

bool GisAdoSplitTableQuery(const QString &query, QString &table, QString &filter)
{
  // The table: quoted parts (which may hold blanks) and plain characters, joined by dots.
  static const QRegularExpression shape(
      QStringLiteral(R"(^\s*SELECT\s+\*\s+FROM\s+((?:"[^"]*"|\[[^\]]*\]|`[^`]*`|[^\s"\[`])+)\s+WHERE\s+(.+?)\s*;?\s*$)"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  // For SELECT * FROM "my table" WHERE UID=5 ; the table is "my table" with its quotes and the
  // filter is UID=5, without the closing semicolon and blanks.
  const QRegularExpressionMatch match = shape.match(query);
  if (!match.hasMatch())
    return false;
  table = match.captured(1);
  filter = match.captured(2);
  return true;
}

QString GisAdoInsertText(const QString &table, const QStringList &columns, const QStringList &markers,
                         const QString &quoteLeft, const QString &quoteRight)
{
  if (columns.isEmpty())
    return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
  QStringList names;
  QStringList values;
  for (qsizetype i = 0; i < columns.size(); ++i) {
    names << GisSqlQuoteColumn(columns.at(i), quoteLeft, quoteRight);
    values << (i < markers.size() ? markers.at(i) : QStringLiteral("?"));
  }
  // One arg call fills all three places, so a "%2" inside a column name is not taken for a place
  // to fill.
  return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
      .arg(table, names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

QString GisAdoUpdateText(const QString &table, const QStringList &columns, const QStringList &markers,
                         const QString &filter, const QString &quoteLeft, const QString &quoteRight)
{
  QStringList sets;
  for (qsizetype i = 0; i < columns.size(); ++i)
    sets << GisSqlQuoteColumn(columns.at(i), quoteLeft, quoteRight) + QLatin1Char('=') +
                (i < markers.size() ? markers.at(i) : QStringLiteral("?"));
  // The SET markers stand before those of the filter, so positional values go columns first, then
  // filter values.
  return QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, sets.join(QStringLiteral(", ")), filter);
}

QString GisAdoParamMarker(const QString &column, int position)
{
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  // UID gives ":UID"; "my col" at position 3 gives ":P3".
  return QLatin1Char(':') + (plain.match(column).hasMatch() ? column : QStringLiteral("P%1").arg(position));
}
