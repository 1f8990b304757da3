/*
 * Rebuilds an SQLite table under its own name with columns dropped or text widths changed. The
 * schema texts are read first, the CREATE TABLE text is split into definitions, and the changed
 * list makes a second table that takes over the rows and then the name. Every check and every read
 * of the schema comes before the first statement that changes anything, because dropping the old
 * table also removes its indexes and triggers from sqlite_master. One transaction encloses the
 * whole sequence, and a failure inside it is raised again under the table's name.
 */
#include "gis/sources/sql/GisSqliteTableRebuild.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/sources/sql/GisDb.h"
#include "gis/sources/sql/GisSqlFormat.h"
#include "gis/sources/sql/GisSqlNames.h"
#include "platform/rtl/Exception.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr int32_t RebuildCursor = 0;

// The words that open a table constraint rather than a column definition.
const QStringList &TableConstraintWords()
{
  // Kept in upper case because GisSqliteDefinitionColumn upper-cases a definition's first word
  // before looking it up here.
  static const QStringList words{QStringLiteral("CONSTRAINT"), QStringLiteral("PRIMARY"), QStringLiteral("UNIQUE"),
                                 QStringLiteral("CHECK"), QStringLiteral("FOREIGN")};
  return words;
}

QString Quoted(const QString &_name) { return GisSqlIdentifier(_name, QStringLiteral("\""), QStringLiteral("\"")); }

// The texts of the first column of every row a query gives.
QStringList QueryTexts(TGIS_DbAbstract &_db, const QString &_sql, const TGIS_DbValues &_values)
{
  // All the rows are collected and the cursor is closed before returning, also after a failure.
  // The callers run one query after another on this same cursor, and SQLite refuses to drop a
  // table while a statement is still reading the schema.
  QStringList texts;
  _db.sqlQueryOpen(_sql, RebuildCursor, _values);
  try {
    while (!_db.sqlQueryEof(RebuildCursor)) {
      texts.append(_db.sqlQueryGetFieldById(0, RebuildCursor).AsString());
      _db.sqlQueryMoveNext(RebuildCursor);
    }
  } catch (...) {
    _db.sqlQueryClose(RebuildCursor);
    throw;
  }
  _db.sqlQueryClose(RebuildCursor);
  return texts;
}


// The definition with its VARCHAR width replaced.
QString Widened(const QString &_definition, int _width)
{
  static const QRegularExpression varchar(QStringLiteral("VARCHAR\\s*\\(\\s*\\d+\\s*\\)"),
                                          QRegularExpression::CaseInsensitiveOption);
  QString changed = _definition;
  // Only the first match is replaced: NAME VARCHAR(20) NOT NULL with a width of 50 becomes NAME
  // VARCHAR(50) NOT NULL, the rest of the definition staying as written. A definition without such
  // a width raises an error instead of passing unchanged.
  const QRegularExpressionMatch match = varchar.match(changed);
  if (!match.hasMatch())
    throw Exception(QStringLiteral("%1 is no text column of a declared width").arg(_definition.trimmed()));
  changed.replace(match.capturedStart(), match.capturedLength(), QStringLiteral("VARCHAR(%1)").arg(_width));
  return changed;
}

// Whether an index's text names one of the columns as a whole word, quoted or not: the index
// of a dropped column goes with it.
bool NamesAnyColumn(const QString &_sql, const QStringList &_columns)
{
  return std::any_of(_columns.begin(), _columns.end(), [&](const QString &column) {
    // Letters, digits, underscore and dollar count as parts of a name, so AGE is found in ("age")
    // but not in PAGE or AGE_2. The name is escaped so that pattern characters in it match
    // literally.
    const QRegularExpression word(QStringLiteral("(^|[^A-Za-z0-9_$])%1($|[^A-Za-z0-9_$])")
                                      .arg(QRegularExpression::escape(column)),
                                  QRegularExpression::CaseInsensitiveOption);
    return word.match(_sql).hasMatch();
  });
}

void RebuildInTransaction(TGIS_DbAbstract &_db, const QString &_table, const TGIS_SqliteColumnChanges &_changes)
{
  const QStringList creates = QueryTexts(
      _db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), {Variant(_table)});
  if (creates.size() != 1)
    throw Exception(QStringLiteral("no such table"));
  // Indexes the engine makes itself (for keys) have no text and come back with the table.
  const auto textsOf = [&](const char *_type) {
    return QueryTexts(_db,
                      QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = ? AND type = ? AND sql IS NOT NULL"),
                      {Variant(_table), Variant(QString::fromLatin1(_type))});
  };
  // These texts must be taken now, as they vanish from sqlite_master with the old table. Indexes
  // that name a dropped column are filtered out, since making them again would fail and undo the
  // whole change.
  QStringList dependents = textsOf("index");
  dependents.removeIf([&](const QString &sql) { return NamesAnyColumn(sql, _changes.Dropped); });
  dependents += textsOf("trigger");

  QStringList definitions;
  QStringList kept;
  QStringList dropped = _changes.Dropped;
  // One pass sorts the definitions: a dropped column is skipped, any other goes into the new
  // table's list, and its quoted name into the list of columns to copy. Table constraints have no
  // column name, so they are carried over but never copied as data.
  for (const QString &definition : GisSqliteTableDefinitions(creates.front())) {
    const QString column = GisSqliteDefinitionColumn(definition);
    const auto isColumn = [&](const QString &name) { return name.compare(column, Qt::CaseInsensitive) == 0; };
    if (!column.isEmpty() && std::any_of(dropped.begin(), dropped.end(), isColumn)) {
      dropped.removeIf(isColumn);
      continue;
    }
    if (!column.isEmpty())
      kept.append(Quoted(column));
    // The keys of Widths are upper case, so the column's name is raised to match; a column without
    // an entry keeps its definition.
    const auto width = _changes.Widths.constFind(column.toUpper());
    definitions.append(width == _changes.Widths.cend() ? definition.trimmed()
                                                       : Widened(definition, width.value()).trimmed());
  }
  // Also reached when the schema text gave no definitions at all, so no empty table is ever
  // created.
  if (kept.isEmpty())
    throw Exception(QStringLiteral("a table keeps at least one column"));

  // The new table needs a name of its own while both exist: roads_FEA is built as
  // roads_FEA~rebuild.
  const QString building = _table + QStringLiteral("~rebuild");
  const QString quote = QStringLiteral("\"");
  const auto statement = [&quote](const char *sqlTemplate, std::initializer_list<TGIS_SqlArg> args) {
    return GisSqlFormat(QString::fromLatin1(sqlTemplate), args, quote, quote, nullptr);
  };
  // The definitions and the kept column names are the table's own, read from its schema and quoted.
  const QString columns = kept.join(QStringLiteral(", "));
  _db.sqlExec(statement("CREATE TABLE %s (%s)",
                        {TGIS_SqlArg::AsName(building), TGIS_SqlArg::AsText(definitions.join(QStringLiteral(", ")))}));
  // Both column lists are the same text, so each value lands in the column of its own name
  // whatever the positions in the old table were.
  _db.sqlExec(statement("INSERT INTO %s (%s) SELECT %s FROM %s",
                        {TGIS_SqlArg::AsName(building), TGIS_SqlArg::AsText(columns), TGIS_SqlArg::AsText(columns),
                         TGIS_SqlArg::AsName(_table)}));
  // The old table has to go before the rename, which needs its name free.
  _db.sqlExec(statement("DROP TABLE %s", {TGIS_SqlArg::AsName(_table)}));
  _db.sqlExec(statement("ALTER TABLE %s RENAME TO %s", {TGIS_SqlArg::AsName(building), TGIS_SqlArg::AsName(_table)}));
  // Run after the rename because these texts name the table by its original name, and after the
  // copy so that each index is built once over all the rows.
  for (const QString &sql : dependents)
    _db.sqlExec(sql);
}

} // namespace

QStringList GisSqliteTableDefinitions(const QString &_createSql)
{
  const qsizetype open = _createSql.indexOf(QLatin1Char('('));
  const qsizetype close = _createSql.lastIndexOf(QLatin1Char(')'));
  if (open < 0 || close <= open)
    return {};
  QStringList parts;
  QString current;
  int depth = 0;
  QChar quote;
  // Commas split only at depth 0 outside quotes: A DECIMAL(10,2), B TEXT gives two parts, the
  // comma in (10,2) being at depth 1. The quote characters stay in the parts, for
  // GisSqliteDefinitionColumn to remove.
  for (qsizetype i = open + 1; i < close; ++i) {
    const QChar c = _createSql.at(i);
    if (!quote.isNull()) {
      // A doubled quote inside a name closes and at once reopens the quoted stretch, so it needs
      // no case of its own here.
      if (c == quote)
        quote = QChar();
    } else if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('`')) {
      quote = c;
    } else if (c == QLatin1Char('[')) {
      quote = QLatin1Char(']');
    } else if (c == QLatin1Char('(')) {
      ++depth;
    } else if (c == QLatin1Char(')')) {
      --depth;
    } else if (c == QLatin1Char(',') && depth == 0) {
      parts.append(current);
      current.clear();
      continue;
    }
    current.append(c);
  }
  // The last definition has no comma after it, so it is added here unless it is blank.
  if (!current.trimmed().isEmpty())
    parts.append(current);
  return parts;
}

QString GisSqliteDefinitionColumn(const QString &_definition)
{
  const QString text = _definition.trimmed();
  if (text.isEmpty())
    return {};
  const QChar first = text.front();
  const QChar closing = first == QLatin1Char('[') ? QLatin1Char(']') : first;
  if (first == QLatin1Char('"') || first == QLatin1Char('`') || first == QLatin1Char('[') ||
      first == QLatin1Char('\'')) {
    // A doubled closing quote stands for one.
    QString name;
    for (qsizetype i = 1; i < text.size(); ++i) {
      if (text.at(i) == closing) {
        // For example "a""b" INTEGER names the column a"b. Square brackets are left out because
        // SQLite has no way to escape a closing bracket inside them.
        if (i + 1 < text.size() && text.at(i + 1) == closing && closing != QLatin1Char(']')) {
          name.append(closing);
          ++i;
          continue;
        }
        return name;
      }
      name.append(text.at(i));
    }
    return name;
  }
  // An unquoted word ends at white space or an opening parenthesis, so CHECK(A > 0) gives CHECK
  // and counts as a constraint. A column quoted as "check" has returned above and stays a column.
  qsizetype end = 0;
  while (end < text.size() && !text.at(end).isSpace() && text.at(end) != QLatin1Char('('))
    ++end;
  const QString word = text.left(end);
  return TableConstraintWords().contains(word.toUpper()) ? QString() : word;
}

void GisSqliteRebuildTable(TGIS_DbAbstract &_db, const QString &_table, const TGIS_SqliteColumnChanges &_changes)
{
  // With nothing to change, no transaction is opened and the table is not touched.
  if (_changes.IsEmpty())
    return;
  try {
    // The engine's own transaction, whatever the connector's restructuring option says.
    _db.sqlTransactBulkStart();
    RebuildInTransaction(_db, _table, _changes);
    // The commit is inside the try, so a commit that fails is rolled back and reported like a
    // failed step.
    _db.sqlTransactBulkCommit();
  } catch (const Exception &e) {
    try {
      // A failure of the rollback is dropped so that the error raised below still carries the text
      // of the first one.
      _db.sqlTransactRollback();
    } catch (const Exception &) {
      // The engine ends a failed transaction itself.
    }
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_SERVER_ERROR),
                         QStringLiteral("%1: the columns could not be changed: %2").arg(_table, e.Message()), 0);
  }
}
