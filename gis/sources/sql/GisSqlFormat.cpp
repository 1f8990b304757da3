/*
 * Builds SQL commands from templates in two ways. GisSqlFormat fills % places with typed
 * arguments, choosing the quoting from the argument's kind and from the quotes the template has
 * open at that point, and collects bound values in a list. The other way works with named values:
 * GisSqlTemplateValues prepares them, and GisSqlExpandTemplate inserts them and then repairs
 * quoted names that the template continues with a suffix. Both ways must end with one quoted
 * identifier where a template glues text to a name.
 */
#include "gis/sources/sql/GisSqlFormat.h"

#include "gis/core/GisTemplate.h"
#include "gis/core/GisUtilsNumbers.h"
#include "gis/sources/sql/GisSqlNames.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>

namespace {

// ASCII only: an accented letter ends a name here.
bool IsNameChar(QChar c)
{
  return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
         (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
}

bool IsSqlTemplateDigits(const QString &text)
{
  for (const QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
      return false;
  return !text.isEmpty();
}

// The letter after "%" does not choose the formatting; the argument's kind does. There is no
// escape for "%": in "%%s" the first sign is copied and the rest is a place.
bool IsPlace(const QString &text, qsizetype i)
{
  if (text.at(i) != QLatin1Char('%') || i + 1 >= text.size())
    return false;
  const QChar kind = text.at(i + 1);
  return kind == QLatin1Char('s') || kind == QLatin1Char('S') || kind == QLatin1Char('d');
}

// The closing character of a quote the template opens with c; a null character for none.
QChar ClosingQuote(QChar c)
{
  if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
    return c;
  if (c == QLatin1Char('['))
    return QLatin1Char(']');
  return QChar();
}

// Copies the template character by character and remembers in closing which quote is open. An
// object serves one Run, since result and closing are not reset. The template and the quote
// strings are held by reference and must outlive it.
class TSqlFormatter
{
public:
  TSqlFormatter(const QString &sqlTemplate, const QString &quoteLeft, const QString &quoteRight,
                TGIS_DbValues *values)
      : tmpl(sqlTemplate), left(quoteLeft), right(quoteRight), bound(values)
  {
  }

  QString Run(std::initializer_list<TGIS_SqlArg> args)
  {
    auto arg = args.begin();
    for (qsizetype i = 0; i < tmpl.size(); ++i) {
      const QChar c = tmpl.at(i);
      if (IsPlace(tmpl, i)) {
        if (arg == args.end())
          throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(tmpl));
        // Place returns the last index it used up, because the loop's own step then moves to the
        // next character.
        i = Place(*arg++, i);
        continue;
      }
      result += c;
      // A doubled quote inside a literal closes it and opens it again at once, so the state is
      // right after the pair.
      if (closing.isNull())
        closing = ClosingQuote(c);
      else if (c == closing)
        closing = QChar();
    }
    if (arg != args.end())
      throw EConvertError(QStringLiteral("Format '%1' has fewer places than arguments").arg(tmpl));
    return result;
  }

private:
  // Fills the place at i; the index of its last character.
  qsizetype Place(const TGIS_SqlArg &arg, qsizetype i)
  {
    const qsizetype after = i + 2;
    const bool inSingle = closing == QLatin1Char('\'');
    // A place that is the whole of a '...' literal.
    const bool wholeLiteral = inSingle && i > 0 && tmpl.at(i - 1) == QLatin1Char('\'') && after < tmpl.size() &&
                              tmpl.at(after) == QLatin1Char('\'');
    switch (arg.Kind()) {
    case TGIS_SqlArg::Name:
      // Inside quotes the template supplies the marks, so only the closing one is doubled: in [%s]
      // the name a]b becomes a]]b.
      if (!closing.isNull()) {
        const QString quote(closing);
        result += QString(arg.String()).replace(quote, quote + quote);
        return after - 1;
      }
      return PlaceName(arg.String(), after);
    case TGIS_SqlArg::Value:
    case TGIS_SqlArg::Marker: {
      const QString marker = arg.Kind() == TGIS_SqlArg::Value ? QStringLiteral("?") : arg.String();
      if (arg.Kind() == TGIS_SqlArg::Value) {
        if (!bound)
          throw EConvertError(QStringLiteral("Format '%1' binds a value without a value list").arg(tmpl));
        // Values are appended as their places are met, so the list has the same order as the "?"
        // marks in the command.
        bound->append(arg.BoundValue());
      }
      if (wholeLiteral) {
        // A marker within quotes would be plain text, so the literal's quotes go: the opening one
        // is cut from the result, and returning after skips the closing one. Thus "NAME = '%s'"
        // becomes "NAME = ?".
        result.chop(1);
        closing = QChar();
        result += marker;
        return after;
      }
      if (closing.isNull()) {
        result += marker;
        return after - 1;
      }
      // Part of a longer literal: a bound value cannot go there; it is written safely instead.
      if (arg.Kind() == TGIS_SqlArg::Value)
        bound->removeLast();
      // With the template "LIKE '%s%'" and the value O'Neil, the place is followed by "%" and not
      // by a quote, so the command reads LIKE 'O''Neil%' and the list is as it was before.
      result += QString(arg.Kind() == TGIS_SqlArg::Value ? arg.BoundValue().AsString() : arg.String())
                    .replace(QLatin1Char('\''), QStringLiteral("''"));
      return after - 1;
    }
    case TGIS_SqlArg::Literal:
      // Inside '...' only the content is written; elsewhere the literal brings its own quotes.
      if (inSingle)
        result += QString(arg.String()).replace(QLatin1Char('\''), QStringLiteral("''"));
      else
        result += GisSqlStringLiteral(arg.String());
      return after - 1;
    // Goes in without quoting or doubling, so it must already be valid SQL at that spot.
    case TGIS_SqlArg::Text:
      result += arg.String();
      return after - 1;
    }
    return after - 1;
  }

  // A name outside quotes, joined with the name characters that touch the place.
  qsizetype PlaceName(const QString &name, qsizetype after)
  {
    // The characters before the place are already in the result. For "IDX_%s_FEA" and roads,
    // prefix is 4, the suffix is "_FEA", and IDX_roads_FEA is treated as one identifier.
    qsizetype prefix = 0;
    while (prefix < result.size() && IsNameChar(result.at(result.size() - 1 - prefix)))
      ++prefix;
    qsizetype end = after;
    while (end < tmpl.size() && IsNameChar(tmpl.at(end)) && !IsPlace(tmpl, end))
      ++end;
    const QString whole = result.right(prefix) + name + tmpl.mid(after, end - after);
    // The prefix is part of whole, so it is removed here to avoid writing it twice.
    result.chop(prefix);
    result += GisSqlIdentifier(whole, left, right);
    return end - 1;
  }

  const QString &tmpl;
  const QString &left;
  const QString &right;
  TGIS_DbValues *bound;
  QString result;
  QChar closing;
};

} // namespace

TGIS_SqlArg TGIS_SqlArg::AsFloat(double value)
{
  // Fifteen digits read back as the same double for most values; those they would round (an
  // extent of 179.90000046736787) take seventeen, so a stored extent or window is the one given.
  QString text = GisFloatToStrDot(value);
  // NaN is unequal even to itself, so without the finite check it would always be formatted a
  // second time.
  if (std::isfinite(value) && StrToFloat(text, QLatin1Char('.')) != value)
    text = FloatToStrGeneral(value, 17, QLatin1Char('.'));
  return TGIS_SqlArg(Text, text);
}

QString GisSqlFormat(const QString &sqlTemplate, std::initializer_list<TGIS_SqlArg> args, const QString &quoteLeft,
                     const QString &quoteRight, TGIS_DbValues *values)
{
  // The value list is appended to and not cleared, so parts of one command can share it if they
  // are formatted in the order in which they are joined.
  return TSqlFormatter(sqlTemplate, quoteLeft, quoteRight, values).Run(args);
}

QString GisSqlStringLiteral(const QString &text)
{
  return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

QString GisSqlJoinNameSuffixes(const QString &command, const QString &name, const QString &quoteLeft,
                               const QString &quoteRight)
{
  // Expansion can leave a suffix outside the quotes, as in "my roads"_FEA. Here quoted has 10
  // characters and the scan runs on to 14, so the whole stretch is replaced by the quoted form of
  // my roads_FEA.
  const QString quoted = GisSqlQuoteColumn(name, quoteLeft, quoteRight);
  QString result = command;
  for (qsizetype at = result.indexOf(quoted); at >= 0; at = result.indexOf(quoted, at + 1)) {
    qsizetype end = at + quoted.size();
    while (end < result.size() && IsNameChar(result.at(end)))
      ++end;
    // No name character follows, so the name is complete and stays as it is.
    if (end == at + quoted.size())
      continue;
    const QString joined = GisSqlQuoteColumn(name + result.mid(at + quoted.size(), end - at - quoted.size()),
                                             quoteLeft, quoteRight);
    result.replace(at, end - at, joined);
  }
  return result;
}

TGIS_SqlTemplateValues GisSqlTemplateValues(const TStringList &connector, const TStringList &dialect,
                                            const QString &quoteLeft, const QString &quoteRight)
{
  TGIS_SqlTemplateValues result;
  for (qsizetype i = 0; i < connector.Count(); ++i) {
    const QString name = connector.Names(i);
    const QString value = connector.ValueFromIndex(i);
    if (name.isEmpty())
      continue;
    // Numbers such as 4326 and values of type word keys are not names; quoting them would turn
    // them into identifiers.
    const bool asWritten = value.isEmpty() || GisSqlIsTypeWordKey(name) || IsSqlTemplateDigits(value);
    const QString identifier = asWritten ? value : GisSqlIdentifier(value, quoteLeft, quoteRight);
    // Only names changed by quoting need the later repair; an unquoted roads followed by _FEA
    // already reads as one name.
    if (identifier != value)
      result.QuotedNames.append(value);
    result.Values.Add(name + QLatin1Char('=') + identifier);
  }
  // Dialect entries are added without any quoting, after those of the connector.
  result.Values.AddStrings(dialect);
  return result;
}

QString GisSqlExpandTemplate(const QString &sqlTemplate, const TGIS_SqlTemplateValues &values,
                             const QString &quoteLeft, const QString &quoteRight)
{
  // Expansion has to come first, since the loop searches for the quoted names it puts in. The
  // quote marks must be those given to GisSqlTemplateValues, or the names would not be found.
  QString command = GisExpandTemplate(sqlTemplate, &values.Values, false);
  for (const QString &name : values.QuotedNames)
    command = GisSqlJoinNameSuffixes(command, name, quoteLeft, quoteRight);
  return command;
}
