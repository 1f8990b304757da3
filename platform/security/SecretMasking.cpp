#include "platform/security/SecretMasking.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>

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

// One value of a password key: where it starts and ends in the text (braces or quotes excluded),
// the character that closes it when it is enclosed in them (none otherwise), and whether the key
// is "Password" or "PWD" itself rather than a longer name ending in it ("EncryptionPassword").
struct TSecretValue
{
  qsizetype Start;
  qsizetype End;
  QChar Close;
  bool PlainKey;
};

// Calls visit for the value of every password key of the text, in order.
void ForEachSecretValue(const QString &text, const std::function<void(const TSecretValue &)> &visit)
{
  static const QRegularExpression key(QStringLiteral("(?:password|pwd)\\s*="),
                                      QRegularExpression::CaseInsensitiveOption);
  qsizetype from = 0;
  while (true) {
    const QRegularExpressionMatch match = key.match(text, from);
    if (!match.hasMatch())
      break;
    const qsizetype before = match.capturedStart() - 1;
    const bool plainKey = before < 0 || text[before] == QLatin1Char(';') || text[before].isSpace();
    qsizetype start = match.capturedEnd();
    while (start < text.size() && text[start] == QLatin1Char(' '))
      ++start;
    qsizetype end;
    const QChar first = start < text.size() ? text[start] : QChar();
    QChar close;
    if (first == QLatin1Char('{') || first == QLatin1Char('"') || first == QLatin1Char('\'')) {
      close = first == QLatin1Char('{') ? QLatin1Char('}') : first;
      end = EnclosedEnd(text, start, close);
      ++start;  // the braces or quotes stay
    } else {
      end = start;
      while (end < text.size() && text[end] != QLatin1Char(';') && text[end] != QLatin1Char('\r') &&
             text[end] != QLatin1Char('\n'))
        ++end;
    }
    visit(TSecretValue{start, end, close, plainKey});
    from = std::max(end, start);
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
  QString result = ReplaceSecretValues(text, Mask);
  // The password of a web address ("scheme://user:password@host").
  static const QRegularExpression userInfo(QStringLiteral(R"((://[^/@\s:]*:)[^/@\s]*@)"));
  result.replace(userInfo, QStringLiteral("\\1***@"));
  return result;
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
    if (value.End > value.Start || !value.PlainKey)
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
