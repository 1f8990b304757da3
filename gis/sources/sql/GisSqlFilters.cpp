/*
 * Rewrites and inspects SQL text token by token, so that what is replaced is decided by token kind
 * and not by plain text search. Replacing and searching for identifiers share one walk, while
 * macro expansion runs its own, because a macro covers more text than its token and reports where
 * to go on. Macro values are computed as a TDateTime and then formatted by a pattern from the
 * dialect. The clock is shared by the whole process.
 */
#include "gis/sources/sql/GisSqlFilters.h"

#include "gis/core/GisTokenizer.h"
#include "gis/core/GisVariant.h"
#include "gis/render/GisStringFormat.h"
#include "gis/sources/sql/GisSqlTokenizer.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <QList>
#include <QRegularExpression>

#include <cmath>

namespace {

// Ties a macro name to the dialect key that holds its pattern; defaultPattern serves when the
// dialect has no value for that key.
struct TMacroKind
{
  const char *name;
  const char *patternKey;
  const char *defaultPattern;
  int maxArguments;  // 0: the macro takes none
};

constexpr TMacroKind kMacros[] = {
    {"date", "$date", "yyyy-MM-dd", 3},
    {"time", "$time", "HH:mm:ss.fff", 4},
    {"datetime", "$datetime", "yyyy-MM-dd HH:mm:ss.fff", 7},
    {"now", "$datetime", "yyyy-MM-dd HH:mm:ss.fff", 0},
    {"today", "$date", "yyyy-MM-dd", 0},
};

// The name comes without its "$" and is compared with regard to case, so "Date" is not found.
const TMacroKind *FindMacro(const QString &name)
{
  for (const TMacroKind &macro : kMacros)
    if (name == QLatin1String(macro.name))
      return &macro;
  return nullptr;
}

// A date and a time of day as one value (the time counts away from zero before 1899-12-30).
TDateTime Combined(TDateTime date, TDateTime time)
{
  // For the day -1 and the time 0.25 the result is -1.25; plain addition would give -0.75, which
  // belongs to another day.
  return date < 0 ? date - time : date + time;
}

// The value of a macro with arguments; false when they do not form a valid date or time.
bool MacroValue(const TMacroKind &macro, QList<int32_t> arguments, TDateTime &value)
{
  if (arguments.isEmpty() || arguments.size() > macro.maxArguments)
    return false;
  const QString name = QLatin1String(macro.name);
  if (name == QLatin1String("time")) {
    // Missing parts count as zero: $time(8,30) is 08:30:00.000.
    while (arguments.size() < 4)
      arguments.append(0);
    return TryEncodeTime(arguments[0], arguments[1], arguments[2], arguments[3], value);
  }
  // Year, month, day, then the time of day for datetime.
  const QList<int32_t> defaults = {0, 1, 1, 0, 0, 0, 0};
  // The list's current size picks the next default, so $datetime(2024,5) is filled up to 2024, 5,
  // 1, 0, 0, 0, 0. The entry for the year is not reached, since an empty list was refused above.
  while (arguments.size() < 7)
    arguments.append(defaults[arguments.size()]);
  TDateTime date = 0;
  TDateTime time = 0;
  if (!TryEncodeDate(arguments[0], arguments[1], arguments[2], date) ||
      !TryEncodeTime(arguments[3], arguments[4], arguments[5], arguments[6], time))
    return false;
  value = Combined(date, time);
  return true;
}

QList<int32_t> MacroArguments(const QString &text)
{
  TGIS_Tokenizer tokenizer;
  tokenizer.ExecuteEx(text, QLatin1Char(','), QLatin1Char('"'));
  QList<int32_t> arguments;
  // Trimming allows blanks around the numbers, as in $date(2024, 5, 1).
  for (const QString &part : tokenizer.Result())
    arguments.append(GisVarToInteger(Variant(Trim(part))));
  return arguments;
}

// Expands the macro whose "$" is at position at into out; returns the position after it.
qsizetype ExpandMacro(const QString &sql, qsizetype at, const TStringList &dialect, QString &out)
{
  qsizetype pos = at + 1;
  const qsizetype nameStart = pos;
  // The first character after "$" is taken into the name whatever it is, so the loop below starts
  // looking for the end only at the second one.
  if (pos < sql.size())
    ++pos;
  while (pos < sql.size() && sql.at(pos) != QLatin1Char('(') && sql.at(pos) != QLatin1Char(' '))
    ++pos;
  const TMacroKind *macro = FindMacro(sql.mid(nameStart, pos - nameStart));
  if (!macro)
    throw EAbort();

  TDateTime value = 0;
  bool valid = false;
  // Macros without arguments leave pos right behind the name, so a blank that follows stays in the
  // text.
  if (macro->maxArguments == 0) {
    const TDateTime now = GisSqlMacroClock()();
    // The whole part of a TDateTime is the day, so truncating leaves midnight.
    value = QLatin1String(macro->name) == QLatin1String("today") ? std::trunc(now) : now;
    valid = true;
  } else if (pos < sql.size()) {
    if (sql.at(pos) != QLatin1Char('('))
      throw EAbort();
    const qsizetype argumentStart = pos + 1;
    // These values hold when no ")" is found: the rest of the text is then taken as arguments, and
    // nothing remains to be scanned after the macro.
    qsizetype argumentEnd = sql.size();
    pos = sql.size();
    if (argumentStart < sql.size()) {
      const qsizetype close = sql.indexOf(QLatin1Char(')'), argumentStart + 1);
      if (close >= 0) {
        argumentEnd = close;
        pos = close + 1;
      }
    }
    valid = MacroValue(*macro, MacroArguments(sql.mid(argumentStart, argumentEnd - argumentStart)), value);
  }
  // An invalid value writes nothing, but pos already lies behind the macro, which is how the macro
  // vanishes from the text.
  if (valid) {
    QString pattern = dialect.Values(QLatin1String(macro->patternKey));
    if (pattern.isEmpty())
      pattern = QLatin1String(macro->defaultPattern);
    out += TGIS_StringFormat::Format(pattern, Variant::FromDate(value));
  }
  return pos;
}

// Calls visit(token) for each token; stops when it returns false.
template <typename TVisit>
void ForEachToken(const QString &sql, TVisit visit)
{
  qsizetype at = 0;
  while (at < sql.size()) {
    const TGIS_SqlToken token = GisSqlNextToken(sql, at, false);
    if (!visit(token))
      return;
    // The walk advances by the token's length alone, so it ends only if each token covers at least
    // one character.
    at += token.Length;
  }
}

} // namespace

QString GisSqlReplaceIdentifier(const QString &sql, const QString &name, const QString &newName)
{
  QString out;
  out.reserve(sql.size());
  ForEachToken(sql, [&](const TGIS_SqlToken &token) {
    const QStringView text = QStringView(sql).mid(token.Start, token.Length);
    // The new name goes straight to the output and is not scanned again, so it may itself contain
    // the old name.
    if (token.Kind == gisSqlTokenIdentifier && GisSqlSameIdentifier(text, name))
      out += newName;
    else
      out += text;
    return true;
  });
  return out;
}

QString GisSqlExpandMacros(const QString &sql, const TStringList &dialect)
{
  QString out;
  out.reserve(sql.size());
  qsizetype at = 0;
  while (at < sql.size()) {
    const TGIS_SqlToken token = GisSqlNextToken(sql, at, true);
    if (token.Kind == gisSqlTokenMacro) {
      // ExpandMacro returns a position in sql, not a length, so it is assigned and not added.
      at = ExpandMacro(sql, at, dialect, out);
      continue;
    }
    out += QStringView(sql).mid(token.Start, token.Length);
    at += token.Length;
  }
  return out;
}

bool GisSqlUsesIdentifiers(const QString &sql, const QString &names)
{
  // Skipping empty parts keeps CR LF from producing empty names; with no names left the answer is
  // false.
  QStringList wanted = names.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts);
  bool found = false;
  ForEachToken(sql, [&](const TGIS_SqlToken &token) {
    if (token.Kind != gisSqlTokenIdentifier)
      return true;
    const QStringView text = QStringView(sql).mid(token.Start, token.Length);
    for (const QString &name : wanted)
      if (GisSqlSameIdentifier(text, name)) {
        found = true;
        // One hit is enough, so the walk stops here.
        return false;
      }
    return true;
  });
  return found;
}

std::function<TDateTime()> &GisSqlMacroClock()
{
  // Assigning to the returned reference changes later expansions of $now and $today. An empty
  // function must not be assigned, as calling it throws.
  static std::function<TDateTime()> clock = [] { return Now(); };
  return clock;
}
