/*
 * Cuts SQL text into tokens, one for each call and with no state between calls: the caller goes on
 * at Start + Length until the text ends. The first character alone picks the kind, and the helpers
 * then find where the token stops. A token is at least one character long, so such a loop always
 * ends.
 */
#include "gis/sources/sql/GisSqlTokenizer.h"

namespace {

bool IsAsciiLetter(char16_t c)
{
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool IsDigit(char16_t c)
{
  return c >= u'0' && c <= u'9';
}

bool StartsIdentifier(char16_t c)
{
  return c >= 128 || c == u'"' || c == u'[' || IsAsciiLetter(c);
}

bool ContinuesIdentifier(char16_t c)
{
  // "_", "#", "$" and "@" continue an identifier but do not start one: "A_B" is one token, "_B" is
  // two.
  return c >= 128 || IsAsciiLetter(c) || IsDigit(c) || c == u'#' || c == u'$' || c == u'.' || c == u'_' ||
         c == u'@';
}

bool ContinuesNumber(char16_t c)
{
  // A sign is not part of a number: "1.5E-3" gives "1.5E", "-" and "3".
  return c >= 128 || IsDigit(c) || c == u'.' || c == u'E' || c == u'e';
}

bool IsOperator(char16_t c)
{
  return c == u'*' || c == u'+' || c == u'-' || c == u'/' || c == u'<' || c == u'=' || c == u'>';
}

// The end of a run of characters for which the predicate holds, from position at.
template <typename TPredicate>
qsizetype RunEnd(const QString &sql, qsizetype at, TPredicate holds)
{
  while (at < sql.size() && holds(sql.at(at).unicode()))
    ++at;
  return at;
}

// Just past the closing character, or the end of the text.
qsizetype PastClosing(const QString &sql, qsizetype from, QChar closing)
{
  const qsizetype found = sql.indexOf(closing, from);
  return found < 0 ? sql.size() : found + 1;
}

// Just past a literal's closing quote: a doubled quote belongs to the literal.
qsizetype PastLiteral(const QString &sql, qsizetype from)
{
  qsizetype at = from;
  while (true) {
    const qsizetype found = sql.indexOf(QLatin1Char('\''), at);
    if (found < 0)
      return sql.size();
    // In 'it''s' the quote at 3 has a twin at 4, so the search goes on from 5 and ends at 7, past
    // the quote at 6.
    if (found + 1 < sql.size() && sql.at(found + 1) == QLatin1Char('\'')) {
      at = found + 2;
      continue;
    }
    return found + 1;
  }
}

} // namespace

TGIS_SqlToken GisSqlNextToken(const QString &sql, qsizetype at, bool macros)
{
  const char16_t c = sql.at(at).unicode();
  const auto token = [at](TGIS_SqlTokenKind kind, qsizetype end) { return TGIS_SqlToken{kind, at, end - at}; };
  if (c == u' ')
    return token(gisSqlTokenBlank, at + 1);
  if (StartsIdentifier(c)) {
    if (c == u'"')
      return token(gisSqlTokenQuotedIdentifier, PastClosing(sql, at + 1, QLatin1Char('"')));
    if (c == u'[')
      return token(gisSqlTokenQuotedIdentifier, PastClosing(sql, at + 1, QLatin1Char(']')));
    return token(gisSqlTokenIdentifier, RunEnd(sql, at + 1, ContinuesIdentifier));
  }
  // Reached only for a "$" that starts a token; in "A$B" the identifier has already taken it.
  if (macros && c == u'$')
    return token(gisSqlTokenMacro, at + 1);
  // After a closing bracket a dot lands here: "[t].NAME" gives "[t]", the number "." and "NAME".
  if (c == u'.' || IsDigit(c))
    return token(gisSqlTokenNumber, RunEnd(sql, at + 1, ContinuesNumber));
  if (c == u'\'')
    return token(gisSqlTokenLiteral, PastLiteral(sql, at + 1));
  // "=-1" gives "=", "-" and "1", but a run begun by another operator takes "=" and a sign along:
  // "<=-" is one token.
  if (IsOperator(c))
    return token(gisSqlTokenOperator, c == u'=' ? at + 1 : RunEnd(sql, at + 1, IsOperator));
  if (c == u'(' || c == u')')
    return token(gisSqlTokenParenthesis, at + 1);
  return token(gisSqlTokenOther, at + 1);
}

bool GisSqlSameIdentifier(QStringView a, QStringView b)
{
  if (a.size() != b.size())
    return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    char16_t x = a.at(i).unicode();
    char16_t y = b.at(i).unicode();
    if (x >= u'a' && x <= u'z')
      x = char16_t(x - 32);
    if (y >= u'a' && y <= u'z')
      y = char16_t(y - 32);
    if (x != y)
      return false;
  }
  return true;
}
