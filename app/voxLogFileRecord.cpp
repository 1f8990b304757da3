/*
 * Turns log records into text lines and back. Only the title is escaped, because the first lone
 * ">" after the severity ends it, while the description simply takes the rest of the line.
 */
#include "app/voxLogFileRecord.h"


QString LogSeverityName(TvoxLogSeverity severity)
{
  switch (severity) {
  case lsError: return QStringLiteral("Error");
  case lsWarning: return QStringLiteral("Warning");
  case lsInformation: break;
  }
  return QStringLiteral("Information");
}

QString LogFileLine(const TvoxLogFileRecord &record)
{
  QString title = record.Title;
  title.replace(QLatin1Char('>'), QStringLiteral(">>"));
  return QLatin1Char('[') + record.Time + QLatin1Char(']') + LogSeverityName(record.Severity) +
         QLatin1Char('>') + title + QLatin1Char('>') + record.Description + QLatin1Char('\n');
}

bool ParseLogFileLine(const QString &line, TvoxLogFileRecord &record)
{
  QString text = line;
  while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
    text.chop(1);
  const qsizetype open = text.indexOf(QLatin1Char('['));
  const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char(']'), open + 1);
  if (close < 0)
    return false;
  // Cleared only once both brackets are found, so a false result leaves the caller's record as it
  // was.
  record = TvoxLogFileRecord();
  record.Time = text.mid(open + 1, close - open - 1);

  qsizetype at = close + 1;
  qsizetype severityEnd = text.indexOf(QLatin1Char('>'), at);
  if (severityEnd < 0)
    severityEnd = text.size();
  const QString severity = text.mid(at, severityEnd - at);
  record.Severity = severity == QLatin1String("Error")     ? lsError
                    : severity == QLatin1String("Warning") ? lsWarning
                                                           : lsInformation;

  // Without a ">" after the severity this lies past the end, and the title and description stay
  // empty.
  at = severityEnd + 1;
  while (at < text.size()) {
    if (text[at] == QLatin1Char('>')) {
      // In "Error>a>>b>text" the pair adds one ">" to give the title "a>b"; the next, single ">"
      // leaves "text" as the description.
      if (at + 1 < text.size() && text[at + 1] == QLatin1Char('>')) {
        record.Title += QLatin1Char('>');
        at += 2;
        continue;
      }
      record.Description = text.mid(at + 1);
      return true;
    }
    record.Title += text[at++];
  }
  return true;
}
