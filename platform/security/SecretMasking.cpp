#include "platform/security/SecretMasking.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

const QString Mask = QStringLiteral("***");

// The end of a value enclosed by open ... close starting at from (the opening character), a
// doubled closing character counting as part of the value; the text's end when unterminated.
qsizetype EnclosedEnd(const QString &text, qsizetype from, QChar close)
{
  qsizetype i = from + 1;
  while (i < text.size()) {
    if (text[i] == close) {
      if (i + 1 < text.size() && text[i + 1] == close) {
        i += 2;
        continue;
      }
      return i;
    }
    ++i;
  }
  return text.size();
}

// Where a secret stands: the value of a connection text's key ("Password=", "PWD="), of an
// address's query parameter ("?PASS=", "&PASSWORD=", "&PWD="), or the password of an address's
// user part ("scheme://user:password@host").
enum class TSecretKind { Connection, Query, UserInfo };

// One secret value: where it starts and ends in the text (braces or quotes excluded), the
// character that closes it when it is enclosed in them (none otherwise), whether the key is
// "Password" or "PWD" itself rather than a longer name ending in it ("EncryptionPassword"), and
// its kind.
struct TSecretValue
{
  qsizetype Start;
  qsizetype End;
  QChar Close;
  bool PlainKey;
  TSecretKind Kind;
};

bool EndsQueryValue(QChar c)
{
  return c == QLatin1Char('&') || c == QLatin1Char('#') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

bool EndsConnectionValue(QChar c)
{
  return c == QLatin1Char(';') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// The value of a connection text's key from start (blanks skipped): to the next ";" or line end,
// or enclosed in braces or quotes.
TSecretValue ConnectionValue(const QString &text, qsizetype start, bool plainKey)
{
  while (start < text.size() && text[start] == QLatin1Char(' '))
    ++start;
  const QChar first = start < text.size() ? text[start] : QChar();
  if (first == QLatin1Char('{') || first == QLatin1Char('"') || first == QLatin1Char('\'')) {
    const QChar close = first == QLatin1Char('{') ? QLatin1Char('}') : first;
    // The braces or quotes stay.
    return TSecretValue{start + 1, EnclosedEnd(text, start, close), close, plainKey, TSecretKind::Connection};
  }
  qsizetype end = start;
  while (end < text.size() && !EndsConnectionValue(text[end]))
    ++end;
  return TSecretValue{start, end, QChar(), plainKey, TSecretKind::Connection};
}

// The secret values of the text, in order.
std::vector<TSecretValue> SecretValues(const QString &text)
{
  // "pass" alone is a key of addresses only; the longer names come first, so that they are taken whole.
  static const QRegularExpression key(QStringLiteral("(password|pwd|pass)\\s*="),
                                      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression userInfo(QStringLiteral(R"(://[^/@\s:?#]*:([^/@\s?#]*)@)"));
  std::vector<TSecretValue> values;
  for (QRegularExpressionMatchIterator it = userInfo.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    values.push_back(TSecretValue{match.capturedStart(1), match.capturedEnd(1), QChar(), false, TSecretKind::UserInfo});
  }
  qsizetype from = 0;
  while (true) {
    const QRegularExpressionMatch match = key.match(text, from);
    if (!match.hasMatch())
      break;
    const QChar before = match.capturedStart() > 0 ? text[match.capturedStart() - 1] : QChar();
    const bool query = before == QLatin1Char('?') || before == QLatin1Char('&');
    from = match.capturedEnd();
    if (query) {
      qsizetype end = match.capturedEnd();
      while (end < text.size() && !EndsQueryValue(text[end]))
        ++end;
      values.push_back(TSecretValue{match.capturedEnd(), end, QChar(), false, TSecretKind::Query});
      from = end;
      continue;
    }
    if (match.captured(1).compare(QLatin1String("pass"), Qt::CaseInsensitive) == 0)
      continue;
    const bool plainKey = before.isNull() || before == QLatin1Char(';') || before.isSpace();
    const TSecretValue value = ConnectionValue(text, match.capturedEnd(), plainKey);
    values.push_back(value);
    from = std::max(value.End, value.Start);
  }
  std::sort(values.begin(), values.end(),
            [](const TSecretValue &a, const TSecretValue &b) { return a.Start < b.Start; });
  return values;
}

// Calls visit for every secret value of the text, in order; values inside one already visited
// (a key inside an address's password) are skipped.
void ForEachSecretValue(const QString &text, const std::function<void(const TSecretValue &)> &visit)
{
  qsizetype covered = 0;
  for (const TSecretValue &value : SecretValues(text)) {
    if (value.Start < covered)
      continue;
    visit(value);
    covered = std::max(value.End, value.Start);
  }
}

// The text with the value of every password key replaced by the given text; empty values stay.
QString ReplaceSecretValues(const QString &text, const QString &replacement)
{
  QString result;
  qsizetype copied = 0;
  ForEachSecretValue(text, [&](const TSecretValue &value) {
    if (value.End <= value.Start)
      return;
    result += QStringView(text).mid(copied, value.Start - copied);
    result += replacement;
    copied = value.End;
  });
  result += QStringView(text).mid(copied);
  return result;
}

// A password as the value of a key: inside braces or quotes with their closing character doubled;
// otherwise put in braces where it would end early at a ";" or be read as enclosed.
QString SecretAsValue(const QString &password, QChar close)
{
  QString value = password;
  if (!close.isNull())
    return value.replace(close, QString(2, close));
  const bool needsBraces = password.contains(QLatin1Char(';')) || password.startsWith(QLatin1Char('{')) ||
                           password.startsWith(QLatin1Char('"')) || password.startsWith(QLatin1Char('\'')) ||
                           password.startsWith(QLatin1Char(' '));
  if (!needsBraces)
    return value;
  return QLatin1Char('{') + value.replace(QLatin1Char('}'), QStringLiteral("}}")) + QLatin1Char('}');
}

} // namespace

QString MaskSecrets(const QString &text)
{
  return ReplaceSecretValues(text, Mask);
}

QString EmptySecrets(const QString &text)
{
  return ReplaceSecretValues(text, QString());
}

QString FillEmptySecrets(const QString &text, const std::function<QString()> &ask)
{
  QString result;
  qsizetype copied = 0;
  bool asked = false;
  QString password;
  ForEachSecretValue(text, [&](const TSecretValue &value) {
    if (value.End > value.Start || !value.PlainKey || value.Kind != TSecretKind::Connection)
      return;
    if (!asked) {
      asked = true;
      password = ask();
      // A line break would end the value and add keys of its own to the connection text.
      password.remove(QLatin1Char('\r'));
      password.remove(QLatin1Char('\n'));
    }
    if (password.isEmpty())
      return;
    result += QStringView(text).mid(copied, value.Start - copied);
    result += SecretAsValue(password, value.Close);
    copied = value.End;
  });
  result += QStringView(text).mid(copied);
  return result;
}
