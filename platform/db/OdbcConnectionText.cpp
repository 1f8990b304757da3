/*
 * Reads and writes connection texts of the form "key=value;key=value", in which a value may stand
 * in quotes or braces. SplitConnectionText is lenient: it skips what it cannot use and returns the
 * items in their order. ConnectionTextProblem walks the text by the same rules but reports the
 * first malformed place instead. OdbcConnectionItem and JoinConnectionText go the other way and
 * put braces around values that need them.
 */
#include "platform/db/OdbcConnectionText.h"

TConnectionTextItems SplitConnectionText(const QString &AText)
{
  TConnectionTextItems items;
  qsizetype i = 0;
  const qsizetype n = AText.size();
  while (i < n) {
    const qsizetype equals = AText.indexOf(QLatin1Char('='), i);
    const qsizetype semicolon = AText.indexOf(QLatin1Char(';'), i);
    // The next "=" belongs to a later item if a ";" comes before it. In "A;B=1" the item A is
    // dropped and the scan goes on at B.
    if (equals < 0 || (semicolon >= 0 && semicolon < equals)) {
      // An item without "=": nothing to keep.
      if (semicolon < 0)
        break;
      i = semicolon + 1;
      continue;
    }
    const QString key = AText.mid(i, equals - i).trimmed();
    qsizetype j = equals + 1;
    while (j < n && AText[j] == QLatin1Char(' '))
      ++j;
    QString value;
    // A null character stands for a value that is missing at the end of the text; it matches no
    // quote, so the plain branch yields an empty value.
    const QChar open = j < n ? AText[j] : QChar();
    const QChar close = open == QLatin1Char('{') ? QLatin1Char('}') : open;
    if (open == QLatin1Char('"') || open == QLatin1Char('\'') || open == QLatin1Char('{')) {
      ++j;
      while (j < n) {
        if (AText[j] == close) {
          // A doubled closing character stands for one that belongs to the value: {a}}b} gives
          // a}b. A quote that is not closed takes everything up to the end.
          if (j + 1 < n && AText[j + 1] == close) {
            value += close;
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        value += AText[j++];
      }
      // The search starts behind the closing quote, so a ";" inside the quotes does not end the
      // item. Text between the closing quote and the next ";" is ignored.
      const qsizetype end = AText.indexOf(QLatin1Char(';'), j);
      i = end < 0 ? n : end + 1;
    } else {
      const qsizetype end = AText.indexOf(QLatin1Char(';'), j);
      value = AText.mid(j, (end < 0 ? n : end) - j).trimmed();
      i = end < 0 ? n : end + 1;
    }
    // An item such as "=x" has no key and is left out. Repeated keys are all kept, in their order.
    if (!key.isEmpty())
      items.append({key, value});
  }
  return items;
}

QString OdbcConnectionItem(const QString &AKey, const QString &AValue)
{
  // Blanks at either end need braces as well, since a plain value is trimmed when it is read.
  const bool braced = AValue.contains(QLatin1Char(';')) || AValue.contains(QLatin1Char('{')) ||
                      AValue.contains(QLatin1Char('}')) || AValue != AValue.trimmed();
  if (!braced)
    return AKey + QLatin1Char('=') + AValue + QLatin1Char(';');
  QString escaped = AValue;
  // Inside braces only the closing one is doubled: the value a}b under the key K is written as
  // K={a}}b};.
  escaped.replace(QLatin1Char('}'), QStringLiteral("}}"));
  return AKey + QStringLiteral("={") + escaped + QStringLiteral("};");
}

QString OdbcMissingSourceText(const QString &AOdbcText)
{
  // The first DRIVER or DSN item in the order of the text decides, whichever of the two it is.
  for (const auto &[key, value] : SplitConnectionText(AOdbcText)) {
    if (key.compare(QLatin1String("DRIVER"), Qt::CaseInsensitive) == 0)
      return QStringLiteral("The ODBC driver \"%1\" is not installed.").arg(value);
    if (key.compare(QLatin1String("DSN"), Qt::CaseInsensitive) == 0)
      return QStringLiteral("The ODBC data source \"%1\" is not defined.").arg(value);
  }
  return QStringLiteral("The connection names no ODBC driver or data source.");
}

// Returns an empty text when nothing is wrong, otherwise a message for the first problem. The
// messages never quote the connection string, which may contain a password.
QString ConnectionTextProblem(const QString &AText)
{
  qsizetype i = 0;
  const qsizetype n = AText.size();
  while (i < n) {
    const qsizetype equals = AText.indexOf(QLatin1Char('='), i);
    const qsizetype semicolon = AText.indexOf(QLatin1Char(';'), i);
    if (equals < 0 || (semicolon >= 0 && semicolon < equals)) {
      const qsizetype end = semicolon < 0 ? n : semicolon;
      // Blank items, as in "A=1;;B=2" or after a last ";", are accepted; only one with text in it
      // is a problem.
      if (!AText.mid(i, end - i).trimmed().isEmpty())
        return QStringLiteral("The connection string is malformed: an item has no \"=\".");
      i = end + 1;
      continue;
    }
    qsizetype j = equals + 1;
    while (j < n && AText[j] == QLatin1Char(' '))
      ++j;
    const QChar open = j < n ? AText[j] : QChar();
    // A plain value cannot be malformed, so it is skipped up to its ";". Quotes further inside it
    // have no special meaning.
    if (open != QLatin1Char('"') && open != QLatin1Char('\'') && open != QLatin1Char('{')) {
      const qsizetype end = AText.indexOf(QLatin1Char(';'), j);
      i = end < 0 ? n : end + 1;
      continue;
    }
    const QChar close = open == QLatin1Char('{') ? QLatin1Char('}') : open;
    bool closed = false;
    for (++j; j < n; ++j) {
      if (AText[j] != close)
        continue;
      // Both characters of a doubled closing mark are passed over, so the scan stays inside the
      // value.
      if (j + 1 < n && AText[j + 1] == close) {
        ++j;
        continue;
      }
      closed = true;
      ++j;
      break;
    }
    if (!closed)
      return QStringLiteral("The connection string is malformed: a quote or brace is not closed.");
    const qsizetype end = AText.indexOf(QLatin1Char(';'), j);
    // Only blanks may stand between the closing mark and the next ";". K="a" ; passes, K="a"b;
    // does not.
    if (!AText.mid(j, (end < 0 ? n : end) - j).trimmed().isEmpty())
      return QStringLiteral("The connection string is malformed: text follows a closing quote or brace.");
    i = end < 0 ? n : end + 1;
  }
  return QString();
}

QString JoinConnectionText(const TConnectionTextItems &AItems)
{
  // Each item brings its own ";", so the text ends with one, and an empty list gives an empty
  // text.
  QString text;
  for (const auto &[key, value] : AItems)
    text += OdbcConnectionItem(key, value);
  return text;
}
