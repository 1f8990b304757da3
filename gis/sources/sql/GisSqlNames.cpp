/*
 * Turns arbitrary text into names that can stand in an SQL statement, and tests the connector
 * entries that replace type words. Two quoting paths exist side by side: GisSqlQuoteName knows no
 * dialect and falls back to square brackets, while GisSqlIdentifier hands names that are reserved
 * or not plain to GisSqlQuoteColumn with the dialect's quotes. They differ on what is plain: only
 * the first lets "@", "#", "$" and "." through bare. GisSqlSafeNameEx quotes nothing; it rewrites
 * the text or makes up a name.
 */
#include "gis/sources/sql/GisSqlNames.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisUtilsFileNames.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSet>

#include <atomic>

namespace {

bool IsUpperAscii(QChar c)
{
  return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

bool IsAsciiLetter(QChar c)
{
  return IsUpperAscii(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool IsAsciiDigit(QChar c)
{
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A number for a made-up name that no earlier one in this process had: the millisecond tick
// count plus a counter, so two names made within one millisecond still differ.
quint64 UniqueNameNumber()
{
  static std::atomic<quint64> counter{0};
  // The wall clock is read once, at the first call; later ticks come from the elapsed timer, so a
  // system clock set back during the run does not bring old numbers back.
  static const qint64 start = QDateTime::currentMSecsSinceEpoch();
  static QElapsedTimer timer = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return quint64(start + timer.elapsed()) + counter.fetch_add(1);
}

// A plain name as the quoting helper keeps it: a letter, then letters, digits, "@", "#", "$",
// "." and "_".
bool IsPlainQuotableName(const QString &name)
{
  // Starts at the second character, as the first has the stricter test below. That test reads
  // position 0, so the name must not be empty; GisSqlQuoteName returns earlier for an empty one.
  for (qsizetype i = 1; i < name.size(); ++i) {
    const QChar c = name.at(i);
    if (!(IsAsciiLetter(c) || IsAsciiDigit(c) || c == QLatin1Char('@') || c == QLatin1Char('#') ||
          c == QLatin1Char('$') || c == QLatin1Char('.') || c == QLatin1Char('_')))
      return false;
  }
  return IsAsciiLetter(name.at(0));
}

// A name whole in its quotes: the first closing quote after the opening one ends the name.
bool IsWholeQuotedName(const QString &name, QChar closing)
{
  // A doubled quote inside stops the search early: in "a""b" the first hit is at 2, not at 5, so
  // the name is not whole and gets brackets.
  return name.size() >= 2 && name.indexOf(closing, 1) == name.size() - 1;
}

bool IsPlainIdentifier(const QString &name)
{
  if (name.isEmpty() || !(IsAsciiLetter(name.at(0)) || name.at(0) == QLatin1Char('_')))
    return false;
  for (const QChar c : name)
    if (!(IsAsciiLetter(c) || IsAsciiDigit(c) || c == QLatin1Char('_')))
      return false;
  return true;
}

// The connector entries that replace type words of the statement templates.
constexpr const char *kTypeWordKeys[] = {
    "ALTER", "VARCHAR_LEN", "VARCHAR_TYPE", "VARCHAR(2048)", "BIGINT", "LOGICAL", "BLOB", "CLOB", "AS", "DESC_IB",
    "VARCHAR", "BYTE", "DOUBLE", "DATE", "COUNTER", "DESC", "DROP COLUMN", "INTEGER", "SMALLINT",
};

bool IsTypeWordText(const QString &value)
{
  // An empty value passes, and so does "VARCHAR(255)". A quote, a semicolon or a hyphen fails, so
  // a value cannot open a literal, end the statement or start a "--" comment.
  for (const QChar c : value)
    if (!(IsAsciiLetter(c) || IsAsciiDigit(c) || c == QLatin1Char('_') || c == QLatin1Char(' ') ||
          c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char(',') || c == QLatin1Char('.')))
      return false;
  return true;
}

QString QuoteOrDefault(const TStringList &dialect, const char *key)
{
  const QString quote = dialect.Values(QLatin1String(key));
  return quote.isEmpty() ? QStringLiteral("\"") : quote;
}

} // namespace

QString GisSqlSafeNameEx(const QString &text, const QString &prefix)
{
  if (text.isEmpty())
    return QString();
  const QString upper = UpperCase(text);
  QString result;
  result.reserve(upper.size());
  int replaced = 0;
  for (qsizetype i = 0; i < upper.size(); ++i) {
    const QChar c = upper.at(i);
    // A digit or "_" in first place counts as replaced, even though "_" only gives way to itself.
    const bool kept = IsUpperAscii(c) || (i > 0 && (IsAsciiDigit(c) || c == QLatin1Char('_')));
    result += kept ? c : QLatin1Char('_');
    if (!kept)
      ++replaced;
  }
  // Exactly a quarter still passes. "RUE 12" has 6 characters with 1 replaced, and 1.5 >= 1 gives
  // "RUE_12"; "1AB" has 3 with 1 replaced, and 0.75 < 1 gives a made-up name.
  if (double(upper.size()) / 4 >= replaced)
    return result;
  return prefix + QLatin1Char('_') + QString::number(UniqueNameNumber(), 16).toUpper();
}

QString GisSqlSafeName(const QString &text)
{
  return GisSqlSafeNameEx(text, QStringLiteral("NAME"));
}

QString GisSqlQuoteName(const QString &name)
{
  const QString t = Trim(name);
  if (t.isEmpty())
    return t;
  const QChar first = t.at(0);
  if (first == QLatin1Char('"') && IsWholeQuotedName(t, QLatin1Char('"')))
    return t;
  if (first == QLatin1Char('[') && IsWholeQuotedName(t, QLatin1Char(']')))
    return t;
  if (IsAsciiLetter(first) && IsPlainQuotableName(t))
    return t;
  return QLatin1Char('[') + QString(t).replace(QLatin1Char(']'), QStringLiteral("]]")) + QLatin1Char(']');
}

QString GisSqlUnquoteName(const QString &name)
{
  if (name.size() >= 2 && name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
    return name.mid(1, name.size() - 2);
  return name;
}

QString GisAddDbPrefix(const QString &name)
{
  return QStringLiteral("db.") + name;
}

QString GisRemoveDbPrefix(const QString &name)
{
  if (name.size() >= 3 && SameText(name.left(3), QStringLiteral("db.")))
    return name.mid(3, 1024);
  return name;
}

QString GisSqlQuoteLeft(const TStringList &dialect)
{
  return QuoteOrDefault(dialect, "QUOTE LEFT");
}

QString GisSqlQuoteRight(const TStringList &dialect)
{
  return QuoteOrDefault(dialect, "QUOTE RIGHT");
}

bool GisSqlIsReservedWord(const QString &name)
{
  // Built once and searched in capitals, so a word listed in lower case would not be found.
  static const QSet<QString> words = {
#include "gis/sources/sql/GisSqlReservedWords.inc"
  };
  return words.contains(UpperCase(name));
}

QString GisSqlQuoteColumn(const QString &name, const QString &quoteLeft, const QString &quoteRight)
{
  // Only the closing quote could end the name early, so only it is doubled: between "[" and "]"
  // the name a]b becomes [a]]b].
  return quoteLeft + QString(name).replace(quoteRight, quoteRight + quoteRight) + quoteRight;
}

QString GisSqlIdentifier(const QString &name, const QString &quoteLeft, const QString &quoteRight)
{
  // A dot is not plain, so "dbo.T" becomes one quoted name, not a schema and a table; such parts
  // must come in separately.
  if (IsPlainIdentifier(name) && !GisSqlIsReservedWord(name))
    return name;
  return GisSqlQuoteColumn(name, quoteLeft, quoteRight);
}

QString GisSqlIdentifier(const QString &name, const TStringList &dialect)
{
  return GisSqlIdentifier(name, GisSqlQuoteLeft(dialect), GisSqlQuoteRight(dialect));
}

QStringList GisSqlIdentifierParts(const QString &names, const TStringList &dialect)
{
  QStringList parts;
  // Empty parts are kept, so positions stay fixed: "T;;C" gives three entries, the middle one a
  // bare pair of quotes.
  for (const QString &part : names.split(QLatin1Char(';')))
    parts.append(GisSqlIdentifier(part, dialect));
  return parts;
}

void GisSqlCheckTypeWords(const TStringList &connector)
{
  for (const char *key : kTypeWordKeys) {
    const QString name = QLatin1String(key);
    if (connector.IndexOfName(name) >= 0 && !IsTypeWordText(connector.Values(name)))
      throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_BADPARAM), name, 0);
  }
}

bool GisSqlIsTypeWordKey(const QString &name)
{
  for (const char *key : kTypeWordKeys)
    if (SameText(name, QLatin1String(key)))
      return true;
  return false;
}

QString GisJetConnectionString(const QString &path)
{
  return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") +
         GisExtractFileName(GisResolveAliases(path));
}
