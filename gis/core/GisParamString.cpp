/*
 * Turns a stored one-line text into the text it stands for and back, each in a single scan from
 * left to right.
 */
#include "gis/core/GisParamString.h"

QString ParseParamString(const QString &text, const QString &defaultValue)
{
  if (text.isEmpty() || text == QLatin1String("nil"))
    return defaultValue;
  if (text.startsWith(QLatin1Char('@')) && text.size() > 1)
    return text.mid(1);

  QString result;
  result.reserve(text.size());
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    // A final backslash has no partner and is copied; the test also keeps text[i + 1] below within
    // bounds.
    if (c != QLatin1Char('\\') || i + 1 == n) {
      result += c;
      continue;
    }
    const QChar next = text[i + 1];
    if (next == QLatin1Char('n'))
      result += QLatin1String("\r\n");
    else if (next == QLatin1Char('\\'))
      result += QLatin1Char('\\');
    else {
      result += c;
      result += next;
    }
    // Both characters of the pair are used up, so two backslashes followed by "n" give one
    // backslash and an "n", not a line break.
    ++i;
  }
  return result;
}

QString FormatParamString(const QString &text)
{
  QString result;
  result.reserve(text.size() + 8);
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('\r')) {
      result += QLatin1String("\\n");
      if (i + 1 < n && text[i + 1] == QLatin1Char('\n'))
        ++i;
    } else if (c == QLatin1Char('\n')) {
      result += QLatin1String("\\n");
    } else if (c == QLatin1Char('\\')) {
      result += QLatin1String("\\\\");
    } else {
      result += c;
    }
  }
  return result;
}
