/*
 * Turns a field name into text for an attribute query, leaving it bare, bracketing it or
 * double-quoting it according to the characters it holds.
 */
#include "gis/vector/GisQueryFieldName.h"

namespace {

bool IsPlainQueryIdentifier(const QString &name)
{
  if (name.isEmpty())
    return false;
  for (qsizetype i = 0; i < name.size(); ++i) {
    const QChar c = name.at(i);
    // The query reader starts a bare name with a letter only; an underscore or a digit may follow.
    const bool letter = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
    const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!letter && !((digit || c == QLatin1Char('_')) && i > 0))
      return false;
  }
  return true;
}

} // namespace

QString GisQueryFieldName(const QString &name, bool *ok)
{
  if (ok)
    *ok = true;
  if (IsPlainQueryIdentifier(name))
    return name;
  const bool bracket = name.contains(QLatin1Char(']'));
  const bool quote = name.contains(QLatin1Char('"'));
  if (bracket && quote) {
    if (ok)
      *ok = false;
    return QString();
  }
  // Brackets would end early at the "]" inside such a name, so a]b is written as "a]b" in double
  // quotes.
  if (bracket)
    return QLatin1Char('"') + name + QLatin1Char('"');
  // An empty name is not plain either, so it comes out as [] with ok left true.
  return QLatin1Char('[') + name + QLatin1Char(']');
}
