#include "gis/core/GisTokenizer.h"

#include "platform/rtl/SysUtils.h"

namespace {

const QChar cApostrophe = QLatin1Char('\'');
const QChar cDoubleQuote = QLatin1Char('"');
const QChar cTab = QLatin1Char('\t');
const QChar cSpace = QLatin1Char(' ');

// Control characters and the space (code 1 to 32); NUL is not one.
bool IsBlank(QChar c)
{
  return c.unicode() >= 1 && c.unicode() <= 32;
}

} // namespace

QString GisDequote(const QString &text, QChar quote)
{
  const QString s = Trim(text);
  if (s.isEmpty() || s.front() != quote || s.back() != quote)
    return s;
  // A lone quote character is both the first and the last one: nothing is left.
  return s.size() >= 2 ? s.mid(1, s.size() - 2) : QString();
}

void TGIS_Tokenizer::Reset()
{
  FResult.Clear();
  FIndex = 0;
}

QString TGIS_Tokenizer::CurrentToken() const
{
  if (FIndex < 0 || FIndex >= FResult.Count())
    return QString();
  return FResult[FIndex];
}

void TGIS_Tokenizer::AddToken(const QString &token)
{
  QString s = Trim(token);
  if (!s.isEmpty() && s.front() == s.back() && (s.front() == cApostrophe || s.front() == cDoubleQuote)) {
    const QString single(s.front());
    // A token of one quote character loses it as well (first and last are the same one).
    s = s.size() >= 2 ? s.mid(1, s.size() - 2) : QString();
    s.replace(single + single, single);
  }
  FResult.Add(s);
}

void TGIS_Tokenizer::Execute(const QString &text, const QString &delimiters, bool honourQuotes)
{
  Reset();
  sQuote.clear();
  sDblQuote.clear();

  const QString s = Trim(text);
  const qsizetype n = s.size();
  QString token;
  bool inQuotes = false;
  qsizetype i = 0;
  while (i < n) {
    const QChar c = s[i];
    if (honourQuotes && c == cDoubleQuote) {
      inQuotes = !inQuotes;
      token += c;
      ++i;
    } else if (!inQuotes && delimiters.contains(c)) {
      if (!token.isEmpty())
        AddToken(token);
      token.clear();
      ++i;
      while (i < n && (delimiters.contains(s[i]) || s[i] == cSpace || s[i] == cTab))
        ++i;
    } else {
      token += c;
      ++i;
    }
  }
  if (!token.isEmpty())
    AddToken(token);
}

QString TGIS_Tokenizer::QuotedField(const QString &text, qsizetype &at) const
{
  const QChar quote = sQuote.front();
  const qsizetype n = text.size();
  const qsizetype start = at + 1;
  qsizetype end = n;  // a missing closing quote takes the rest of the text
  bool doubled = false;
  qsizetype i = start;
  while (i < n) {
    if (text[i] != quote) {
      ++i;
    } else if (i + 1 < n && text[i + 1] == quote) {
      doubled = true;
      i += 2;
    } else {
      end = i;
      break;
    }
  }
  at = end < n ? end + 1 : n;
  QString field = text.mid(start, end - start);
  if (doubled)
    field = Trim(field).replace(sDblQuote, sQuote);
  return field;
}

void TGIS_Tokenizer::ExecuteEx(const QString &text, QChar delimiter, QChar quote)
{
  Reset();
  sQuote = QString(quote);
  sDblQuote = sQuote + sQuote;

  // With the tab as delimiter the tab separates fields and is never skipped as a blank.
  const auto isBlank = [delimiter](QChar c) { return IsBlank(c) && !(delimiter == cTab && c == cTab); };
  const bool delimiterIsBlank = isBlank(delimiter);
  const qsizetype n = text.size();
  qsizetype i = 0;
  const auto skipBlanks = [&] {
    while (i < n && isBlank(text[i]))
      ++i;
  };

  skipBlanks();
  while (i < n) {
    QString field;
    if (text[i] == quote) {
      field = QuotedField(text, i);
    } else {
      const qsizetype start = i;
      while (i < n && text[i] != delimiter)
        ++i;
      qsizetype end = i;
      // Blanks at the end go, tabs stay (a tab may be data in a field).
      while (end > start && IsBlank(text[end - 1]) && text[end - 1] != cTab)
        --end;
      field = text.mid(start, end - start);
    }
    FResult.Add(field);

    skipBlanks();
    if (i >= n)
      break;
    if (text[i] == delimiter) {
      if (i == n - 1)
        FResult.Add(QString());
      ++i;
      skipBlanks();
    } else if (!delimiterIsBlank) {
      // Something other than a delimiter after a quoted field: the text is malformed.
      FResult.Clear();
      return;
    }
  }
}
