#include "platform/security/SecretMasking.h"

#include <QRegularExpression>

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

// The text with the value of every password key replaced by the given text; empty values stay.
QString ReplaceSecretValues(const QString &text, const QString &replacement)
{
  static const QRegularExpression key(QStringLiteral("(?:password|pwd)\\s*="),
                                      QRegularExpression::CaseInsensitiveOption);
  QString result;
  qsizetype copied = 0;
  qsizetype from = 0;
  while (true) {
    const QRegularExpressionMatch match = key.match(text, from);
    if (!match.hasMatch())
      break;
    qsizetype start = match.capturedEnd();
    while (start < text.size() && text[start] == QLatin1Char(' '))
      ++start;
    qsizetype end;
    const QChar first = start < text.size() ? text[start] : QChar();
    if (first == QLatin1Char('{') || first == QLatin1Char('"') || first == QLatin1Char('\'')) {
      const QChar close = first == QLatin1Char('{') ? QLatin1Char('}') : first;
      end = EnclosedEnd(text, start, close);
      ++start;  // the braces or quotes stay
    } else {
      end = start;
      while (end < text.size() && text[end] != QLatin1Char(';') && text[end] != QLatin1Char('\r') &&
             text[end] != QLatin1Char('\n'))
        ++end;
    }
    if (end > start) {
      result += QStringView(text).mid(copied, start - copied);
      result += replacement;
      copied = end;
    }
    from = std::max(end, start);
  }
  result += QStringView(text).mid(copied);
  return result;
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
