#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class TGIS_DbAbstract;

// Column changes that SQLite's ALTER TABLE cannot make on every engine we may load: dropping a
// column (no DROP COLUMN before 3.35) and changing a text column's declared width (never). The
// table is rebuilt the way SQLite documents for schema changes: a new table of the changed shape,
// the rows copied, the old table dropped, the new one renamed to its name, its indexes and
// triggers made again, all in one transaction. A failure rolls the whole change back and raises
// an error naming the table; the table is then exactly as it was.
struct TGIS_SqliteColumnChanges
{
  QStringList Dropped;        // column names, compared without regard to case
  QMap<QString, int> Widths;  // text column name (upper case) -> its new VARCHAR width

  bool IsEmpty() const { return Dropped.isEmpty() && Widths.isEmpty(); }
};

void GisSqliteRebuildTable(TGIS_DbAbstract &_db, const QString &_table, const TGIS_SqliteColumnChanges &_changes);

// The column definitions and table constraints of a CREATE TABLE text, as written between its
// outermost parentheses (split at the commas outside parentheses and quotes); empty when the text
// has no such list.
QStringList GisSqliteTableDefinitions(const QString &_createSql);
// The column a definition names (unquoted); empty for a table constraint.
QString GisSqliteDefinitionColumn(const QString &_definition);
